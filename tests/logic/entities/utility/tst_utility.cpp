// The multiroom, heating, cooling, electricity and gas groups and the pool
// kind: class ids, the state topics over a Tolvex broker, and the factory
// on a project that holds a pool.
#include "utilitytesting.h"

#include "../modeltesting.h"
#include "bam/projectindex.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/kindrules.h"

#include "support/messagecapture.h"

#include <QtTest>

#include <memory>

using namespace UtilityTesting;
using TestSupport::MessageCapture;

class TestUtility : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { EntityOptions::setProvider(nullptr); }

    // One row per kind: its creator, its class id, and no couple.
    void kindsAreComplete_data()
    {
        using S = Bam::SubgineryType;
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("classId");
        const QVector<QPair<S::Enum, int>> rows{{S::Multiroom, 1030000}, {S::Heating, 1121000},
                                                {S::Cooling, 1122000},   {S::Electricity, 1123000},
                                                {S::Gas, 1124000}};
        for (const auto &row : rows)
            QTest::newRow(QMetaEnum::fromType<S::Enum>().valueToKey(row.first)) << int(row.first) << row.second;
    }
    void kindsAreComplete()
    {
        QFETCH(int, type);
        QFETCH(int, classId);
        const auto kind = Bam::SubgineryType::Enum(type);
        const QString className = subgineryRule(kind).className;
        QVERIFY(EntityCreators::global().has(className));
        QVERIFY(subgineryCoupleRule(kind).className.isEmpty());
        RecordingManager session;
        const auto record = groupRecord(40, QMetaEnum::fromType<Bam::SubgineryType::Enum>().valueToKey(type));
        std::unique_ptr<SubgineryObject> group(makeGroup(className, *record, &session));
        QVERIFY(group);
        QCOMPARE(group->classId(), classId);
        QCOMPARE(group->type(), kind);
        QVERIFY(!group->isValid());
    }

    // Over a Tolvex broker the first user asks for the topics and the last
    // gives them back, whatever the settings say by then; any other source
    // only counts.
    void stateTopics_data()
    {
        QTest::addColumn<int>("projectSrc");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<bool>("follows");
        QTest::newRow("Tolvex broker") << int(EntityOptions::MQTT) << true << true;
        QTest::newRow("Zenkot broker") << int(EntityOptions::MQTT) << false << false;
        QTest::newRow("demo") << int(EntityOptions::Demo) << true << false;
        QTest::newRow("Nesk") << int(EntityOptions::Nesk) << true << false;
    }
    void stateTopics()
    {
        QFETCH(int, projectSrc);
        QFETCH(bool, tolvex);
        QFETCH(bool, follows);
        EntityOptions::setProvider([=] {
            EntityOptions options;
            options.projectSrc = projectSrc;
            options.useTolvexProto = tolvex;
            return options;
        });
        RecordingManager session;
        auto topics = QSharedPointer<RecordingTopics>::create();
        session.topics = topics;
        for (const char *type : {"Gas", "Heating"}) {
            topics->subscribed.clear();
            topics->unsubscribed.clear();
            const auto record = groupRecord(40, type, 9);
            std::unique_ptr<SubgineryObject> group(makeGroup(QString(type) + "Object", *record, &session));
            QVERIFY(group);
            QCOMPARE(group->subscribe(), 1);
            QCOMPARE(group->subscribe(), 2);
            QCOMPARE(topics->subscribed.isEmpty(), !follows);
            const QStringList asked = topics->subscribed;
            // The settings flip before the last user leaves: what was taken
            // is given back all the same, and nothing else.
            EntityOptions::setProvider([=] {
                EntityOptions options;
                options.projectSrc = follows ? int(EntityOptions::Demo) : int(EntityOptions::MQTT);
                options.useTolvexProto = true;
                return options;
            });
            QCOMPARE(group->unsubscribe(), 1);
            QVERIFY(topics->unsubscribed.isEmpty());
            QCOMPARE(group->unsubscribe(), 0);
            QCOMPARE(topics->unsubscribed, asked);
            QCOMPARE(topics->subscribed, asked);
            EntityOptions::setProvider([=] {
                EntityOptions options;
                options.projectSrc = projectSrc;
                options.useTolvexProto = tolvex;
                return options;
            });
        }
    }

    // A pool is reported and left out; the rest of the project loads.
    void poolIsLeftOut()
    {
        EntityOptions::setProvider([] { return EntityOptions(); });
        ModelTesting::ProjectJson project;
        project.engineries = {ModelTesting::enginery(14, "Pool"), ModelTesting::enginery(15, "AudioRenderer")};
        project.subgineries = {ModelTesting::subginery(40, "Heating", 1, {14}),
                               ModelTesting::subginery(41, "Multiroom", 1, {15})};
        RecordingManager session;
        QSharedDataPointer<Bam::Root> root = project.root();
        const Bam::ProjectIndex index(root, QString());
        MessageCapture capture;
        FRLEntities entities(&session, nullptr, nullptr, project.id, EntityCreators::global());
        entities.build(*root, index);
        QVERIFY(!entities.findEnginery(14));
        QCOMPARE(capture.countContaining(QtDebugMsg, "Unknown enginery type:"), 2);
        QCOMPARE(capture.count(QtDebugMsg, "Enginery not found: 14"), 1);
        QCOMPARE(capture.count(QtDebugMsg, "Enginery not found: 15"), 1);
        QCOMPARE(entities.subgineries().size(), 2);
        for (const auto &group : entities.subgineries())
            QVERIFY(group->children().isEmpty());
        // The class exists, with a meta-object of its own.
        QCOMPARE(QString(PoolObject::staticMetaObject.className()), QStringLiteral("Quor::Ferlo::Logic::Entities::PoolObject"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestUtility)
#include "tst_utility.moc"
