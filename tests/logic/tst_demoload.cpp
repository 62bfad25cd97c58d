// The embedded demo project loaded as the program loads it at first start:
// through the in-process gateway, the guest logged in, with the creators the
// program has. Every record whose class has a creator becomes one object;
// every other record is reported once as an unknown kind, and only the
// classes listed below may still lack a creator. The gateway joins the
// DALI-2 instances on one bus address under one header.
#include "uisessiontesting.h"

#include "bam/root.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/dali2binding.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/ews/ewsdemoobject.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/hardware/daligearcouple.h"
#include "logic/entities/hardware/daligearobject.h"
#include "logic/entities/hardware/servers.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/ialertcontroller.h"
#include "logic/entities/lbkcreators.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/media/handlingobject.h"
#include "logic/entities/subgineryobject.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/variablemanager.h"
#include "synchronizer/zlxclient.h"
#include "zenkot/classid.h"
#include "zenkot/units/jilbkdali.h"

#include "support/messagecapture.h"

#include <QMetaEnum>
#include <QRegularExpression>
#include <QtTest>

using namespace UiSessionTesting;
using namespace Quor::Ferlo::Logic::Entities;
using TestSupport::MessageCapture;

namespace {

// Client classes of the demo's records that no equipment family registers
// yet, by the family that will. A class here that gains a creator is held to
// the creator rule at once (its records must build); the test then names it
// as one to drop from this list. Kinds without any client class are never
// allowed: the demo must not contain them.
const QSet<QString> &pendingClasses()
{
    static const QSet<QString> names;
    return names;
}

// Kinds that get no live object by design (the access group's door and
// turnstile; a pool and the climate group's stove, which the client
// reports; the Vantoro tunable white, which neither side serves).
const QSet<QString> &withoutObjects()
{
    static const QSet<QString> names{"enginery kind Door", "enginery kind Turnstile", "enginery kind Pool",
                                     "enginery kind Stove", "provider kind VantoroTunableWhite"};
    return names;
}

// A record as the factory sees it: its section word (as in "Unknown <section>
// type:"), its id and kind, and the class it names ("" when none).
struct Record
{
    QString section;
    int id = 0;
    QString kind;
    QString className;
    bool built = false;
};

template<typename E>
QString keyOf(E type)
{
    const char *key = QMetaEnum::fromType<E>().valueToKey(int(type));
    return key ? QString::fromLatin1(key) : QString::number(int(type));
}

template<typename E>
Record record(const char *section, int id, E type, const KindRule &rule, bool hasCreator)
{
    return Record{QLatin1String(section), id, keyOf(type), rule.className,
                  rule.action == KindRule::Build && hasCreator};
}

// What the client factory makes of every record of root; Silent kinds are left out.
QVector<Record> expectedRecords(const Bam::Root &root, const EntityCreators &creators)
{
    const EntityOptions options = EntityOptions::current();
    QVector<Record> records;
    for (const auto &r : root.providers) {
        const KindRule rule = providerRule(r->type);
        if (rule.action != KindRule::Silent)
            records << record("provider", r->id, r->type, rule, creators.providers.contains(rule.className));
    }
    for (const auto &r : root.managers) {
        const KindRule rule = managerRule(r->type, options);
        if (rule.action != KindRule::Silent)
            records << record("manager", r->id, r->type, rule, creators.managers.contains(rule.className));
    }
    for (const auto &r : root.servers) {
        const KindRule rule = serverRule(r->type);
        records << record("server", r->id, r->type, rule, creators.servers.contains(rule.className));
    }
    using E = Bam::EngineryType;
    for (const auto &r : root.engineries) {
        KindRule rule = engineryRule(r->type, options);
        // The post-passes build these whatever the kind table's action.
        if (r->type == E::LightingArea || r->type == E::DoorPhone || r->type == E::VentilationUnit)
            rule.action = KindRule::Build;
        records << record("enginery", r->id, r->type, rule, creators.has(rule.className));
    }
    for (const auto &r : root.subgineries) {
        KindRule rule = subgineryRule(r->type);
        if (r->type == Bam::SubgineryType::Air) {
            rule.action = KindRule::Build;
            rule.className = QStringLiteral("AirObject");
        }
        records << record("subginery", r->id, r->type, rule, creators.has(rule.className));
    }
    return records;
}

QString recordName(const QString &section, int id)
{
    return section + ' ' + QString::number(id);
}

template<typename T>
QStringList idsOf(const QString &section, const QVector<QSharedPointer<T>> &objects)
{
    QStringList ids;
    for (const auto &object : objects)
        ids << recordName(section, object->id());
    return ids;
}

} // namespace

class TestDemoLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As the program starts: demo sources answer through the gateway-side model.
        LbkEntities::install();
    }

    void guestReachesActive()
    {
        MessageCapture messages;
        SessionFixture f;
        // From the archive's delivery on, only the client side builds: the
        // gateway's own reports come before it.
        connect(f.session.get(), &LKiroUISession::projectStatusChanged, this, [&messages](ProjectStatus::Enum s) {
            if (s == ProjectStatus::Loading)
                messages.clear();
        });
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        f.start({{"type", "embedded"}, {"path", "://Project1"}});
        QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, 60000);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.display.of("users"), QStringList{"users guest,operator"});
        QCOMPARE(f.session->getUserId(), 701);

        const FRLEntities &entities = *f.session->entities();
        const QVector<Record> records = expectedRecords(*f.session->root(), entities.creators());
        QVERIFY(!records.isEmpty());

        // One object per record whose class has a creator.
        QStringList expectedBuilt;
        QStringList expectedUnknown;
        QMap<QString, QString> notAllowed; // class -> the first record naming it
        for (const Record &r : records) {
            if (r.built) {
                expectedBuilt << recordName(r.section, r.id);
            } else {
                expectedUnknown << recordName(r.section, r.id);
                const QString name = r.className.isEmpty() ? r.section + " kind " + r.kind : r.className;
                if (!pendingClasses().contains(name) && !withoutObjects().contains(name) && !notAllowed.contains(name))
                    notAllowed.insert(name, QStringLiteral("%1 %2").arg(r.section).arg(r.id));
            }
        }
        QStringList built = idsOf("provider", entities.providers());
        built += idsOf("manager", entities.managers());
        built += idsOf("server", entities.servers());
        built += idsOf("enginery", entities.engineries());
        built += idsOf("subginery", entities.subgineries());
        built.sort();
        expectedBuilt.sort();
        QCOMPARE(built, expectedBuilt);
        // Records without a creator: each reported once, and only for a pending class.
        QStringList refused;
        for (auto it = notAllowed.cbegin(); it != notAllowed.cend(); ++it)
            refused << QStringLiteral("%1 (%2)").arg(it.key(), it.value());
        QVERIFY2(refused.isEmpty(), qPrintable("no creator for: " + refused.join(", ")));

        static const QRegularExpression unknown(QStringLiteral("^Unknown (\\w+) type: .* (-?\\d+)$"));
        QStringList reported;
        for (const QString &text : messages.texts(QtDebugMsg)) {
            const QRegularExpressionMatch match = unknown.match(text);
            if (text.startsWith(QLatin1String("Unknown ")))
                QVERIFY2(match.hasMatch(), qPrintable(text));
            if (match.hasMatch())
                reported << recordName(match.captured(1), match.captured(2).toInt());
        }
        reported.sort();
        expectedUnknown.sort();
        QCOMPARE(reported, expectedUnknown);
        // The access group's door and turnstile have no live objects.
        QVERIFY(reported.contains(recordName("enginery", 316)) && reported.contains(recordName("enginery", 317)));

        // With its DALI devices built, the open-space area finds the lamps
        // and sensors that share them.
        const auto *area = qobject_cast<LightingAreaObject *>(entities.enginery(206).data());
        QVERIFY(area);
        QCOMPARE(area->providers().size(), 6);
        QCOMPARE(area->lightEngineryIds(), (QSet<int>{201, 202, 203}));
        QCOMPARE(area->lightSensorEngineryIds(), QSet<int>{204});
        QCOMPARE(area->presenceSensorEngineryIds(), QSet<int>{205});

        // The entrance lists its cameras by name, whatever their ids.
        const auto *entrance = qobject_cast<HandlingObject *>(entities.subginery(407).data());
        QVERIFY(entrance);
        QStringList cameras;
        for (const CameraObject *camera : entrance->cameras())
            cameras << camera->name();
        QCOMPARE(cameras, (QStringList{"Courtyard camera", "Entrance camera"}));

        // Pending classes that gained a creator: the list can shrink.
        QStringList landed;
        for (const QString &name : pendingClasses()) {
            if (entities.creators().has(name))
                landed << name;
        }
        if (!landed.isEmpty())
            QWARN(qPrintable("classes with creators now, to drop from the pending list: " + landed.join(", ")));
    }

    // The logins and the configuration pin a new user is told: the guest
    // without a password, the operator with "demo2016", the pin 2580 that
    // unlocks the configurator; a wrong password or pin is refused.
    void demoLoginsAndPin()
    {
        SessionFixture f;
        f.display.tries = {{1, QStringLiteral("demo2015")}, {1, QStringLiteral("demo2016")}};
        f.start({{"type", "embedded"}, {"path", "://Project1"}});
        QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, 60000);
        QCOMPARE(f.display.of("users"), QStringList{"users guest,operator"});
        QCOMPARE(f.display.lastNeedsPassword, (QList<bool>{false, true}));
        QCOMPARE(f.display.of("wrong").size(), 1);
        QCOMPARE(f.session->getUserId(), 702);
        BamConfigurator *configurator = f.session->bamCfg();
        QVERIFY(configurator);
        QVERIFY(!configurator->unlock(QStringLiteral("2581")));
        QVERIFY(configurator->unlock(QStringLiteral("2580")));
    }

    // Both demo Exchange managers (the project's and the completion's) poll
    // once the project is live; with 7 warning days the demo password,
    // 30 days from expiry, raises no warning.
    void demoExchangeManagersPoll()
    {
        struct CountingAlerts : Quor::Ferlo::Logic::IAlertController
        {
            void addRawMessage(IAlertNode *, const QString &, bool, const QString &, const QDateTime &,
                               const QDateTime &) override { ++messages; }
            void addKeyMessage(IAlertNode *, const QString &, bool, const QString &, const QDateTime &,
                               const QDateTime &) override { ++messages; }
            void messageAccepted(IAlertNode *, const QString &) override {}
            void deleteMessage(IAlertNode *, const QString &) override {}
            void clear() override {}
            int messages = 0;
        } alerts;
        MessageCapture messages;
        SessionFixture f;
        f.start({{"type", "embedded"}, {"path", "://Project1"}});
        QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, 60000);
        QVector<EwsDemoObject *> exchange;
        for (const auto &manager : f.session->entities()->managers()) {
            if (manager->record().type == Bam::ManagerType::Ews)
                exchange << qobject_cast<EwsDemoObject *>(manager.data());
        }
        QCOMPARE(exchange.size(), 2);
        // The completion's manager and its server carry names, as the
        // project's do (the hardware pages show them).
        QStringList names;
        for (EwsDemoObject *manager : qAsConst(exchange)) {
            names << manager->name();
            const auto server = f.session->entities()->server(manager->record().serverID);
            QVERIFY(server);
            names << server->name();
        }
        names.sort();
        QCOMPARE(names, (QStringList{"Controller", "Demo Exchange", "Demo Exchange server", "Exchange"}));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(QtInfoMsg, " end [fillData]"), 2, 10000);
        for (EwsDemoObject *manager : qAsConst(exchange)) {
            QVERIFY(manager && manager->running);
            QCOMPARE(manager->daysToPasswordExpirationWarning(), quint8(7));
            manager->setAlertHandler(&alerts);
            manager->fillAccountData(false);
            manager->setAlertHandler(nullptr);
        }
        QCOMPARE(alerts.messages, 0);
    }

    // After the load the mediators ask the demo's lines for their bus state
    // and the Nesk server for its properties: the in-process gateway answers
    // from its couples, and the client's gear and server hold their values.
    void mediatorsReadTheDemoHardware()
    {
        MessageCapture messages;
        SessionFixture f;
        f.start({{"type", "embedded"}, {"path", "://Project1"}});
        QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, 60000);
        auto *client = dynamic_cast<Synchronizer::ZlxClient *>(f.session->session().client().data());
        QVERIFY(client && client->device());
        auto *model = dynamic_cast<LbkEntities *>(client->device()->entities().data());
        QVERIFY(model);
        const QSharedPointer<FRLEntities> entities = f.session->entities();
        QVERIFY(entities);
        QCOMPARE(entities->daliMediators().size(), 3);
        QCOMPARE(entities->neskMediators().size(), 1);

        // The DALI line's dimmer (101) and the Ostrel line's (1051).
        for (int id : {101, 1051}) {
            auto *gear = dynamic_cast<JointDaliDmRlObject *>(entities->provider(id).data());
            auto *couple = dynamic_cast<JointDaliDmRlCouple *>(model->provider(id).data());
            QVERIFY2(gear && couple, qPrintable(QString::number(id)));
            QTRY_VERIFY_WITH_TIMEOUT(gear->maxLevelRaw()->stored().isValid(), 20000);
            QVERIFY(gear->gtin()->stored().isValid() && gear->types()->stored().isValid());
            QCOMPARE(gear->gtin()->stored().value, couple->gtin());
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(gear->types()->stored().value.constData()),
                                gear->types()->stored().value.size()),
                     couple->types());
            QCOMPARE(gear->maxLevelRaw()->stored().value, couple->maxLevelRaw());
        }

        auto *server = dynamic_cast<NeskObject *>(entities->server(12).data());
        auto *serverCouple = dynamic_cast<NeskCouple *>(model->server(12).data());
        QVERIFY(server && serverCouple);
        QTRY_VERIFY_WITH_TIMEOUT(server->properties()->stored().isValid(), 20000);
        QCOMPARE(server->properties()->stored().value, serverCouple->properties());
        // Every scanned device found a provider that takes all of its data.
        QCOMPARE(messages.countContaining(QtWarningMsg, "unexpected scan data"), 0);
        QCOMPARE(messages.countContaining(QtWarningMsg, "Bus state data is empty"), 0);
    }

    // The demo's DALI-2 light sensor, presence sensor and push button sit
    // on one bus address, as the Ostrel line's two sensor instances do on
    // theirs: the gateway joins each device's instances under one header.
    void dali2InstancesShareOneHeader()
    {
        SessionFixture f;
        f.start({{"type", "embedded"}, {"path", "://Project1"}});
        QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, 60000);

        auto *client = dynamic_cast<Synchronizer::ZlxClient *>(f.session->session().client().data());
        QVERIFY(client && client->device());
        auto *model = dynamic_cast<LbkEntities *>(client->device()->entities().data());
        QVERIFY(model);

        using P = Bam::ProviderType;
        const QSet<P::Enum> instanceKinds{P::DaliLightSensor, P::DaliPresenceSensor, P::DaliPushButton,
                                          P::OstrelDaliLightSensor, P::OstrelDaliPresenceSensor};
        // Per line: the plain DALI multisensor and the Ostrel sensor device.
        QMap<int, QVector<Dali2PvdCouple *>> instances;
        QMap<int, QSet<P::Enum>> kinds;
        for (const auto &r : f.session->root()->providers) {
            if (!instanceKinds.contains(r->type))
                continue;
            auto *instance = dynamic_cast<Dali2PvdCouple *>(model->provider(r->id).data());
            QVERIFY2(instance, qPrintable(QString::number(r->id)));
            instances[r->managerID] << instance;
            kinds[r->managerID] << r->type;
        }
        QCOMPARE(instances.keys(), (QList<int>{21, 927}));
        QCOMPARE(kinds[21], (QSet<P::Enum>{P::DaliLightSensor, P::DaliPresenceSensor, P::DaliPushButton}));
        QCOMPARE(kinds[927], (QSet<P::Enum>{P::OstrelDaliLightSensor, P::OstrelDaliPresenceSensor}));
        QSet<JointDali2Header *> headers;
        for (auto line = instances.cbegin(); line != instances.cend(); ++line) {
            JointDali2Header *header = line->first()->header();
            QVERIFY(header);
            headers << header;
            for (Dali2PvdCouple *instance : *line)
                QCOMPARE(instance->header(), header);
            QCOMPARE(int(header->instanceCount()), line->size());
            // The device is addressed on its own, not as a group or broadcast.
            QCOMPARE(line->first()->headerDescriptor().binding, Bam::BusBinding::Device);
        }
        QCOMPARE(headers.size(), 2);

        // Every DALI line's bus unit answers from the gateway model's start,
        // with no subscription from outside.
        for (const auto &line : QVector<QPair<int, int>>{{21, 32090001}, {22, 31080001}, {927, 31090001}}) {
            const QSharedPointer<ManagerCouple> couple = model->manager(line.first);
            QVERIFY2(couple && dynamic_cast<Zenkot::JILbkDaliManager *>(couple.data()),
                     qPrintable(QString::number(line.first)));
            QVERIFY(couple->variableManager()->reader({line.first, line.second}));
        }
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestDemoLoad)
#include "tst_demoload.moc"
