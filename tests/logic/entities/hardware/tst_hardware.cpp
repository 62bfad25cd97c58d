// DALI-1 gear and DALI-2 input instances on both sides: the client-side
// objects that mirror a device (registration, received binding, local
// setters, teardown), the demo couples that play it (start values, answers,
// binding, the shared device header of DALI-2 instances), and the gear's
// answers through the gateway service on a packed fixture.
#include "hardwaretesting.h"

#include "app/monotonicclock.h"
#include "logic/entities/dali2binding.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/hardware/combisensors.h"
#include "logic/entities/hardware/dali2couples.h"
#include "logic/entities/hardware/dali2objects.h"
#include "logic/entities/hardware/daligearcouple.h"
#include "logic/entities/hardware/daligearobject.h"
#include "logic/entities/hardware/dalimanagers.h"
#include "logic/entities/hardware/vantorogear.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/lbkentities.h"
#include "synchronizer/gatewaytesting.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/variablemanager.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/tooltesting.h"
#include "synchronizer/zlxclient.h"
#include "zenkot/busdata.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"
#include "zenkot/flagsdata.h"
#include "zenkot/idxvaldata.h"
#include "zenkot/itemfactories.h"
#include "zenkot/valvectordata.h"

#include "support/privatebroker.h"
#include "support/tempenvironment.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace HardwareTesting;
using GatewayTesting::Packet;
using Synchronizer::LKiroPacketType;
using Synchronizer::PacketIO;
using BusBinding = Bam::BusBinding;

namespace {

// The gear units of a device class id, the tunable-white part's included.
QVector<int> tunableWhiteKeys(int classId)
{
    // A class id leaves its last two digits free for a unit, so a key is a plain sum: 32090500 +
    // 91 gives 32090591. The list holds 25 units. objectRegistersWhileUsed counts how many of
    // these keys have a reader and compares that with the size of the list, so a listed unit the
    // object fails to register breaks the test, while an extra unit that is not listed here goes
    // unnoticed.
    QVector<int> keys;
    for (int unit : {12, 13, 14, 16, 18, 20, 22, 24, 26, 28, 29, 30, 31, 41, 42, 43, 44, 45, 46, 81, 82, 83, 91, 92, 93})
        keys << classId + unit;
    return keys;
}

// A topic manager that also tells, as a topic goes, whether probe still is registered.
class ProbingTopics : public RecordingTopics
{
public:
    // Records the topics through the base class first, then asks the probe at once, still inside
    // the call that drops the topic. The answer therefore shows the session as it is at that very
    // moment, which is how the tests tell whether the readers are removed before or after the
    // topic.
    void unsubscribeRemote(const QStringList &topics) override
    {
        RecordingTopics::unsubscribeRemote(topics);
        // An empty std::function throws when called, so a test that sets no probe still gets a
        // plain recording manager.
        if (probe)
            registeredAtUnsubscribe << probe();
    }
    // Set by the test after the object exists. The lambdas capture locals of the test by
    // reference, so they are good only while that test function runs.
    std::function<bool()> probe;
    // One entry per unsubscribeRemote call made while a probe is set. The tests compare the whole
    // vector with a single true, which checks both the order of the teardown and that the topic
    // was dropped once.
    QVector<bool> registeredAtUnsubscribe;
};

// Used for failure messages. A JSON document takes an array or an object at its top level, so a
// bare value is wrapped in an array first: the number 85 is printed as [85].
QString text(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// Builds the expected side of the address comparisons. A broadcast address is expected with the
// number 255, as in address(BusBinding::Broadcast, 255), so passing 0 there would not describe the
// same address.
Zenkot::BusAddress address(BusBinding::Enum binding, quint8 number)
{
    return Zenkot::BusAddress(binding, number);
}

// The payload comes back as a raw pointer that the caller has to place. jsonOf deletes it after
// reading the value, which suits expected values; a payload meant for delivery is handed on to the
// item instead. One payload must not serve both purposes, so vantoroGear makes its fade rate 7
// twice.
template<typename E>
Zenkot::SynDataBase *enumData(E value)
{
    return Zenkot::makeEnumData(value, Zenkot::enumKeyPrefix<E>());
}

// How many units are registered under id in the class id range of kind.
int registeredUnits(RecordingManager &session, int id, int kind)
{
    // Here kind is a class id and not an enum value: 31080300 probes the ids 31080301 to 31080399.
    // The device's own id is left out, so the result counts units alone. Units a device keeps in
    // another hundred are not seen, which matters for the Vantoro relay, whose units sit at
    // 310802xx under the class id 31080100.
    int count = 0;
    for (int unit = kind + 1; unit < kind + 100; ++unit)
        count += session.variableManager()->reader({id, unit}) ? 1 : 0;
    return count;
}

// The server a line hangs under (its topics run from the server down).
class LineServer : public ServerObjTemplate<Bam::Attributes>
{
public:
    using ServerObjTemplate::ServerObjTemplate;
    // The server serves here as an owner that lends its id to the topics of its lines, such as
    // AppServer/3 in the expected topic, and it has no units of its own to number. Zero is also
    // what the kinds in classIds report when they have no id.
    int classId() const override { return 0; }
};

QExplicitlySharedDataPointer<Bam::Manager> lineRecord(int id, Bam::ManagerType::Enum type, int server = 3)
{
    QJsonObject json = entityJson(id, keyOf(type), QStringLiteral("Line %1").arg(id));
    json.insert("serverID", server);
    return record<Bam::Manager>(json);
}

// A scan is a run action on the line's bus id, not on the id of the line itself: 31080001 for a
// Vantoro line whose own class id is 31080000. The payload goes into the item through request, so
// the caller must neither delete it nor use it for a second item.
Zenkot::SynItem *scanRequest(int id, int classId, quint32 index)
{
    auto *payload = new Zenkot::BusSaveRequestData;
    payload->index = index;
    payload->command = Zenkot::BusCommand::scan;
    return request(Zenkot::Action::run, id, classId, payload);
}

// The sent items of one action, in order.
QVector<const Zenkot::SynItem *> sentOf(const RecordingManager &session, Zenkot::Action::Enum action)
{
    // The pointers are borrowed from the shared pointers in session.sent and hold just as long as
    // that list keeps its items. After a clear the result has to be fetched again, as
    // lineCoupleScansItsProviders does with found between its two scans.
    QVector<const Zenkot::SynItem *> items;
    for (const auto &item : session.sent) {
        if (item->action == action)
            items << item.data();
    }
    return items;
}

} // namespace

// QTest::addColumn and QFETCH carry a column's value through the meta-type system, so the expected
// address in objectFollowsReceivedBinding needs this declaration. It has to stand at global scope,
// outside the unnamed namespace, and before the first use of the type.
Q_DECLARE_METATYPE(Zenkot::BusAddress)

class TestHardware : public QObject
{
    Q_OBJECT

    MonotonicClock m_clock;
    // Holds the packed fixture for as long as the test object lives; QTemporaryDir removes the
    // directory when it is destroyed.
    QTemporaryDir m_dir;
    // Path of the archive packed in initTestCase. Two tests depend on it: lineStateOverTheBroker
    // publishes the file as the project, and gearAnswersThroughTheGatewayService opens it
    // directly.
    QString m_archive;

    // Every gateway-side model here uses the program's own couples.
    static QVector<Dali2PvdCouple *> buildInstances(LbkEntities &model, const QVector<const Bam::Provider *> &records)
    {
        // Builds the records in the order given, and that order matters: instances on the same
        // device receive their indexes from it, so records 31, 32 and 33 become 0, 1 and 2. The
        // returned pointers are borrowed from the model and must not outlive it. The dynamic_cast
        // leaves a null entry in the vector for a record whose couple is not a DALI-2 one.
        LbkEntities::Excluded excluded;
        QVector<Dali2PvdCouple *> couples;
        for (const Bam::Provider *record : records) {
            model.buildProvider(record, excluded);
            couples << dynamic_cast<Dali2PvdCouple *>(model.provider(record->id).data());
        }
        return couples;
    }

private slots:
    void initTestCase()
    {
        // The clock is installed before a session or a model is created, and it is a member of the
        // test object. cleanupTestCase therefore has to take it out again, or the static pointer
        // would outlive the clock it points to.
        MonotonicClock::setInstance(&m_clock);
        m_archive = m_dir.filePath("daligear.kpz");
        // Packs the fixture directory with the program's own tool. QtTest runs no test function
        // once initTestCase has failed, so a broken tool shows up here and not as a puzzling
        // timeout in the tests that load the archive.
        QVERIFY(ToolTesting::runTool(QStringLiteral(KPZ_TOOL),
                                     {"pack", QStringLiteral(FIXTURE_DIR "/daligear"), m_archive}));
        // These are the session options for the whole run. lineStateOverTheBroker replaces them
        // for its own session and puts this same provider back at its end; a further test that
        // needs other options should do likewise.
        Synchronizer::SessionOptions::setProvider([] { return GatewayTesting::zenkotOptions(); });
    }
    void cleanupTestCase()
    {
        // The factory is installed by gearAnswersThroughTheGatewayService and taken out here. It
        // and the two settings below are static, so without this reset they would stay in force
        // after the test object is gone.
        Synchronizer::QZlxService::setGatewayModelFactory(nullptr);
        Synchronizer::SessionOptions::setProvider(nullptr);
        MonotonicClock::setInstance(nullptr);
    }

    // Every kind of the family has its object and, where the gateway plays
    // it, its couple (KNX lives on the client only; the Vantoro tunable
    // white has neither).
    void kindsAreComplete_data()
    {
        using M = Bam::ManagerType;
        using S = Bam::ServerType;
        // Values of three different enums share the int column, so a number says nothing without
        // its section: the test function uses that word to choose the enum to cast back to and the
        // pair of rule functions to ask.
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("object");
        QTest::addColumn<bool>("couple");
        // The row names come from keyOf, so a failing row names its type directly. A new type that
        // has both an object and a couple belongs in this list; the two rows after it hold the
        // types that lack one or both.
        for (P::Enum type : {P::DaliDimmer, P::DaliRelay, P::DaliTunableWhite, P::DaliRgbwaf, P::DaliEmergency,
                             P::OstrelDaliDimmer, P::OstrelDaliRelay, P::OstrelDaliTunableWhite, P::DaliLightSensor,
                             P::OstrelDaliLightSensor, P::DaliPresenceSensor, P::OstrelDaliPresenceSensor,
                             P::DaliPushButton, P::VantoroDimmer, P::VantoroRelay, P::VantoroCombiLight,
                             P::VantoroCombiPresence, P::OstrelDaliCombiLight, P::OstrelDaliCombiPresence,
                             P::ObrikDimmer})
            QTest::newRow(qPrintable(keyOf(type))) << "provider" << int(type) << true << true;
        for (P::Enum type : {P::KnxDimmer, P::KnxRelay, P::KnxMotor, P::KnxTemperatureSensor})
            QTest::newRow(qPrintable(keyOf(type))) << "provider" << int(type) << true << false;
        QTest::newRow("VantoroTunableWhite") << "provider" << int(P::VantoroTunableWhite) << false << false;
        for (M::Enum type : {M::Dali, M::Vantoro, M::OstrelDali, M::Obrik})
            QTest::newRow(qPrintable(keyOf(type))) << "manager" << int(type) << true << true;
        QTest::newRow("Knx") << "manager" << int(M::Knx) << true << false;
        for (S::Enum type : {S::Nesk, S::Tolvex})
            QTest::newRow(qPrintable(keyOf(type))) << "server" << int(type) << true << true;
    }
    void kindsAreComplete()
    {
        QFETCH(QString, section);
        QFETCH(int, type);
        QFETCH(bool, object);
        QFETCH(bool, couple);
        KindRule client, gateway;
        // The object and the couple of a type come from two separate rule functions, and the type
        // is handed to both. The manager rule for the client also takes the current entity
        // options, whereas the one for the gateway depends on the type alone.
        if (section == "server") {
            client = serverRule(Bam::ServerType::Enum(type));
            gateway = serverCoupleRule(Bam::ServerType::Enum(type));
        } else if (section == "manager") {
            client = managerRule(Bam::ManagerType::Enum(type), EntityOptions::current());
            gateway = managerCoupleRule(Bam::ManagerType::Enum(type));
        } else {
            client = providerRule(P::Enum(type));
            gateway = providerCoupleRule(P::Enum(type));
        }
        // Both halves are needed: the rule must say Build, and a creator must be registered under
        // the class name the rule gives. A rule that names an unregistered class counts as false.
        // The comparison works in both directions, so the VantoroTunableWhite row fails as soon as
        // that type gains a complete object or couple.
        QCOMPARE(client.action == KindRule::Build && EntityCreators::global().has(client.className), object);
        QCOMPARE(gateway.action == KindRule::Build && CoupleCreators::global().has(gateway.className), couple);
    }

    // Class ids by provider type on both sides: the device's, a sample of
    // its units' (registered under the entity), and the part of its type.
    // A kind built for a type it does not serve has no id at all.
    void classIds_data()
    {
        // Each row names a class by its kind, to which the test adds "Object" and "Couple", and
        // then the type of the record it is built for. Both sides must report the same class id.
        // The units are full ids and not offsets, since not all of them are the class id plus a
        // two-digit number.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("classId");
        QTest::addColumn<QVector<int>>("units");
        QTest::addColumn<QString>("part");
        const QString gear = QStringLiteral("JointDaliDmRl");
        QTest::newRow("DaliDimmer") << gear << int(P::DaliDimmer) << 32090100 << QVector<int>{32090114, 32090126}
                                    << "";
        QTest::newRow("DaliRelay") << gear << int(P::DaliRelay) << 32090200 << QVector<int>{32090218} << "";
        QTest::newRow("DaliTunableWhite") << gear << int(P::DaliTunableWhite) << 32090500
                                          << QVector<int>{32090591, 32090592, 32090593} << "tunableWhite";
        QTest::newRow("DaliRgbwaf") << gear << int(P::DaliRgbwaf) << 32090900 << QVector<int>{32090991, 32090945}
                                    << "rgbwaf";
        QTest::newRow("DaliEmergency") << gear << int(P::DaliEmergency) << 32091000
                                       << QVector<int>{32091095, 32091093, 32091070, 32091099} << "emergency";
        QTest::newRow("OstrelDaliDimmer") << gear << int(P::OstrelDaliDimmer) << 31090100 << QVector<int>{31090141}
                                          << "";
        QTest::newRow("OstrelDaliRelay") << gear << int(P::OstrelDaliRelay) << 31090200 << QVector<int>{31090218}
                                         << "";
        QTest::newRow("OstrelDaliTunableWhite") << gear << int(P::OstrelDaliTunableWhite) << 31090500
                                                << QVector<int>{31090596, 31090598, 31090583} << "tunableWhite";
        QTest::newRow("DaliLightSensor") << "JointDali2LS" << int(P::DaliLightSensor) << 32090600
                                         << QVector<int>{32090641, 32090662, 32090612} << "";
        QTest::newRow("OstrelDaliLightSensor") << "JointDali2LS" << int(P::OstrelDaliLightSensor) << 31090600
                                               << QVector<int>{31090630, 31090623} << "";
        QTest::newRow("DaliPresenceSensor") << "JointDali2PS" << int(P::DaliPresenceSensor) << 32090700
                                            << QVector<int>{32090762, 32090732} << "";
        QTest::newRow("OstrelDaliPresenceSensor") << "JointDali2PS" << int(P::OstrelDaliPresenceSensor)
                                                  << 31090700 << QVector<int>{31090762, 31090732} << "";
        QTest::newRow("DaliPushButton") << "JointDali2Btn" << int(P::DaliPushButton) << 32090800
                                        << QVector<int>{32090862, 32090829, 32090802} << "";
        // The push button classes do not look at the type of their record: built for a light
        // sensor record they still report 32090800 and register their units there. The light and
        // presence sensors differ, as their rows at the end of the table expect 0 for a foreign
        // type.
        QTest::newRow("push button of any type") << "JointDali2Btn" << int(P::DaliLightSensor) << 32090800
                                                 << QVector<int>{32090862} << "";
        QTest::newRow("VantoroDimmer") << "VantoroDmRl" << int(P::VantoroDimmer) << 31080100
                                       << QVector<int>{31080111, 31080112, 31080130, 31080131} << "";
        // The relay shares the class id 31080100 with the dimmer, yet its units are in the next
        // hundred: 31080211 and not 31080111. Code that computes a unit from classId() plus an
        // offset would reach the dimmer's ids, so the test lists the units in full.
        QTest::newRow("VantoroRelay") << "VantoroDmRl" << int(P::VantoroRelay) << 31080100
                                      << QVector<int>{31080211, 31080212, 31080230, 31080231} << "";
        QTest::newRow("VantoroCombiLight") << "VantoroCL" << int(P::VantoroCombiLight) << 31080300
                                           << QVector<int>{31080311, 31080312, 31080318} << "";
        QTest::newRow("VantoroCombiPresence") << "VantoroCP" << int(P::VantoroCombiPresence) << 31080400
                                              << QVector<int>{31080411, 31080415, 31080418} << "";
        QTest::newRow("OstrelDaliCombiLight") << "OstrelDaliCL" << int(P::OstrelDaliCombiLight) << 31090300
                                              << QVector<int>{31090341, 31090346, 31090381, 31090383, 31090317}
                                              << "";
        QTest::newRow("OstrelDaliCombiPresence") << "OstrelDaliCP" << int(P::OstrelDaliCombiPresence) << 31090400
                                                 << QVector<int>{31090442, 31090482, 31090412, 31090418} << "";
        // From here on the rows pair a class with a type it does not serve. The expected id is 0
        // and the unit list is empty, which leads the test into its separate checks for a missing
        // id.
        QTest::newRow("Vantoro gear of another type") << "VantoroDmRl" << int(P::VantoroCombiLight) << 0
                                                      << QVector<int>() << "";
        QTest::newRow("gear of another type") << gear << int(P::KnxDimmer) << 0 << QVector<int>() << "";
        QTest::newRow("light sensor of another type") << "JointDali2LS" << int(P::DaliPresenceSensor) << 0
                                                      << QVector<int>() << "";
        QTest::newRow("presence sensor of another type") << "JointDali2PS" << int(P::OstrelDaliLightSensor) << 0
                                                         << QVector<int>() << "";
    }
    void classIds()
    {
        QFETCH(QString, kind);
        QFETCH(int, type);
        QFETCH(int, classId);
        QFETCH(QVector<int>, units);
        QFETCH(QString, part);
        // A KNX record has attributes of its own kind.
        const auto record = providerRecord(7, P::Enum(type),
                                           type == P::KnxDimmer           ? QJsonObject()
                                           : kind.startsWith("Vantoro") ? QJsonObject{{"channel", 4}}
                                                                        : binding(BusBinding::Device, 4));

        // Object and couple get a session each, since both would register readers under the same
        // ids for entity 7. The object registers when it is first subscribed, which is why the
        // count of 1 is checked before its units are looked up; the couple needs no such call and
        // has its own units from construction on.
        RecordingManager objectSession;
        std::unique_ptr<ProviderObject> object(makeObject(kind + "Object", *record, &objectSession));
        QVERIFY(object);
        QCOMPARE(object->classId(), classId);
        QCOMPARE(object->subscribe(), 1);
        RecordingManager coupleSession;
        std::unique_ptr<ProviderCouple> couple(makeCouple(kind + "Couple", *record, &coupleSession));
        QVERIFY(couple);
        QCOMPARE(couple->classId(), classId);
        // A DALI-2 instance serves its device's units once it has a header.
        Dali2HeaderMap headers;
        // The header takes the map by reference, so the map has to be declared first. For gear and
        // combined sensors the cast below gives null and the header stays unused; for a DALI-2
        // instance, ids such as 32090641 have no reader until attachHeader has run.
        JointDali2Header header(&coupleSession, headers);
        if (auto *instance = dynamic_cast<Dali2PvdCouple *>(couple.get()))
            instance->attachHeader(&header);

        // The same list is checked on both sides. The unit's number is passed as the failure
        // message because the loop would otherwise report one and the same line for whichever id
        // is missing.
        for (RecordingManager *session : {&objectSession, &coupleSession}) {
            for (int unit : units)
                QVERIFY2(session->variableManager()->reader({7, unit}), qPrintable(QString::number(unit)));
        }
        // Without a class id nothing may be registered under 0, and the units must not fall back
        // to their bare offset: for bindingDevice() the sum would be 0 + 82 = 82, but 0 is
        // expected. The couple has no state items either, as there is no id to send them under.
        if (classId == 0) {
            QVERIFY(!objectSession.variableManager()->reader({7, 0}));
            QVERIFY(!coupleSession.variableManager()->reader({7, 0}));
            if (auto *gearObject = dynamic_cast<JointDaliDmRlObject *>(object.get())) {
                QCOMPARE(gearObject->types()->classId(), 0);
                QCOMPARE(gearObject->bindingDevice()->classId(), 0);
            }
            if (auto *instance = dynamic_cast<Dali2PvdObject *>(object.get()))
                QCOMPARE(instance->gtin()->classId(), 0);
            QVERIFY(couple->stateItems().isEmpty());
        }

        // The three flags are derived from a single name, so a row expects one part or none:
        // "tunableWhite" demands that part and null for rgbwaf and emergency, and an empty name
        // demands null for all three. Object and couple choose their part separately, hence the
        // check on both.
        if (auto *gearObject = dynamic_cast<JointDaliDmRlObject *>(object.get())) {
            auto *gearCouple = dynamic_cast<JointDaliDmRlCouple *>(couple.get());
            QVERIFY(gearCouple);
            QCOMPARE(gearObject->tunableWhite() != nullptr, part == "tunableWhite");
            QCOMPARE(gearObject->rgbwaf() != nullptr, part == "rgbwaf");
            QCOMPARE(gearObject->emergency() != nullptr, part == "emergency");
            QCOMPARE(gearCouple->tunableWhite() != nullptr, part == "tunableWhite");
            QCOMPARE(gearCouple->rgbwaf() != nullptr, part == "rgbwaf");
            QCOMPARE(gearCouple->emergency() != nullptr, part == "emergency");
        }
        object->unsubscribe();
    }

    // Two users register the units once; the second leaving drops the
    // "/#" topic first, then the units.
    void objectRegistersWhileUsed()
    {
        // The topic manager is put into the session before the object exists, so that its first
        // subscription is already recorded.
        RecordingManager session;
        auto topics = QSharedPointer<ProbingTopics>::create();
        session.topics = topics;
        const auto record = providerRecord(9, P::DaliTunableWhite, binding(BusBinding::Group, 2));
        JointDaliDmRlObject object(record.data(), &session);
        const QVector<int> keys = tunableWhiteKeys(32090500);
        // Looks the keys up anew at each call and keeps no result, so the same lambda serves the
        // checks below and the probe inside unsubscribeRemote.
        auto registered = [&session, &keys] {
            int count = 0;
            for (int key : keys)
                count += session.variableManager()->reader({9, key}) ? 1 : 0;
            return count;
        };
        // True while the full set of 25 readers is in place. If the object removed even one reader
        // before its topic, the probe would record false and the comparison with a single true
        // further down would fail.
        topics->probe = [&registered, &keys] { return registered() == keys.size(); };

        QCOMPARE(registered(), 0);
        QCOMPARE(object.subscribe(), 1);
        QCOMPARE(registered(), keys.size());
        QCOMPARE(object.subscribe(), 2);
        QCOMPARE(topics->subscribed.size(), 1);
        QVERIFY(topics->subscribed.first().endsWith("/9/#"));
        // subscribe and unsubscribe return the number of users left. The step from 2 to 1 must
        // change nothing, neither readers nor topics; the step from 1 to 0 does the whole
        // teardown.
        QCOMPARE(object.unsubscribe(), 1);
        QCOMPARE(registered(), keys.size());
        QVERIFY(topics->unsubscribed.isEmpty());
        QCOMPARE(object.unsubscribe(), 0);
        QCOMPARE(topics->unsubscribed, topics->subscribed);
        QCOMPARE(topics->registeredAtUnsubscribe, QVector<bool>{true});
        QCOMPARE(registered(), 0);
    }

    // A received BindingGroup or BindingDevice moves the object's own bus
    // address at once; a received Binding moves nothing; the project's
    // record is never written. Without attributes the address stays broadcast.
    void objectFollowsReceivedBinding_data()
    {
        // The unit numbers depend on the kind. Gear and the Ostrel combined sensors use 81 for the
        // binding kind, 82 for the device and 83 for the group, whereas a DALI-2 instance takes
        // its device at 12, as in 32090712, and its group at 13.
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("value");
        QTest::addColumn<Zenkot::BusAddress>("after");
        QTest::newRow("instance, device 17") << int(P::DaliPresenceSensor) << binding(BusBinding::Device, 4)
                                             << 32090712 << 17 << address(BusBinding::Device, 17);
        QTest::newRow("gear, group 5") << int(P::DaliDimmer) << binding(BusBinding::Group, 3) << 32090183 << 5
                                       << address(BusBinding::Group, 5);
        // The number that counts is the one the current binding kind uses. The gear is bound to
        // group 3, so device byte 9 leaves the address at group 3.
        QTest::newRow("gear, device byte while grouped") << int(P::DaliDimmer) << binding(BusBinding::Group, 3)
                                                         << 32090182 << 9 << address(BusBinding::Group, 3);
        QTest::newRow("gear, binding kind") << int(P::DaliDimmer) << binding(BusBinding::Group, 3) << 32090181
                                            << int(BusBinding::Device) << address(BusBinding::Group, 3);
        QTest::newRow("instance without attributes") << int(P::DaliLightSensor) << QJsonObject() << 32090612 << 9
                                                     << address(BusBinding::Broadcast, 255);
        QTest::newRow("combi light, device 17") << int(P::OstrelDaliCombiLight) << binding(BusBinding::Device, 4)
                                                << 31090382 << 17 << address(BusBinding::Device, 17);
        QTest::newRow("combi presence, binding kind") << int(P::OstrelDaliCombiPresence)
                                                      << binding(BusBinding::Device, 4) << 31090481
                                                      << int(BusBinding::Group) << address(BusBinding::Device, 4);
        QTest::newRow("combi presence, group 6") << int(P::OstrelDaliCombiPresence) << binding(BusBinding::Group, 2)
                                                 << 31090483 << 6 << address(BusBinding::Group, 6);
    }
    void objectFollowsReceivedBinding()
    {
        QFETCH(int, type);
        QFETCH(QJsonObject, attributes);
        QFETCH(int, unit);
        QFETCH(int, value);
        QFETCH(Zenkot::BusAddress, after);
        RecordingManager session;
        const auto record = providerRecord(5, P::Enum(type), attributes);
        std::unique_ptr<ProviderObject> object(makeObject(providerRule(P::Enum(type)).className, *record, &session));
        QVERIFY(object);
        object->subscribe();
        auto *device = dynamic_cast<Zenkot::JIFRLDaliDevice *>(object.get());
        QVERIFY(device);
        // The last two digits choose the payload: 32090181 % 100 is 81, the binding kind, which
        // travels as an enum, while device and group numbers travel as a plain quint8. For the
        // kind the test also reads the unit's stored value, since it must be taken in even though
        // the address stays where it was.
        if (unit % 100 == 81) {
            auto *state = request(Zenkot::Action::state, 5, unit,
                                  Zenkot::makeEnumData(BusBinding::Enum(value), Zenkot::enumKeyPrefix<BusBinding::Enum>()));
            deliver(session, state);
            auto *binder = dynamic_cast<Zenkot::JIFRLOstrelDaliBinder *>(object.get());
            QCOMPARE(int(binder->binding()->stored().value), value);
        } else {
            deliver(session, Zenkot::makeStateItem<quint8>(quint8(value), new Zenkot::Address(5, unit)));
        }
        QCOMPARE(device->busAddress(), after);
        // The record is compared with the JSON it was built from. A key that is absent there reads
        // as 0 through toInt, so for a binding to device 4 the record must still show group 0.
        // Rows without attributes have nothing to compare.
        if (!attributes.isEmpty()) {
            const auto *original = dynamic_cast<const Bam::DaliBindDesc *>(record->attributes().constData());
            QCOMPARE(original->group, quint8(attributes.value("group").toInt()));
            QCOMPARE(original->device, quint8(attributes.value("device").toInt()));
        }
        // Taking in a received state sends nothing back; an echo would appear here as a sent item.
        QVERIFY(session.sent.isEmpty());
        object->unsubscribe();
    }

    // Setters store a confirmed local value: valid, no time stamp, announced
    // on every call (the same value too), nothing sent.
    void settersStoreLocally()
    {
        RecordingManager session;
        const auto gearRecord = providerRecord(3, P::DaliEmergency, binding(BusBinding::Device, 3));
        JointDaliDmRlObject gear(gearRecord.data(), &session);
        const auto buttonRecord = providerRecord(4, P::DaliPushButton, binding(BusBinding::Device, 6));
        JointDali2BtnObject button(buttonRecord.data(), &session);

        // Runs one setter twice with the same value and expects two signals of each sort, so a
        // setter that skipped an unchanged value would fail. The spies are created per call and
        // start at zero. A failed QCOMPARE returns from this lambda alone: the test is marked as
        // failed, but the checks after it still run.
        auto check = [&session](IStoredChannel *unit, const std::function<void()> &set) {
            QSignalSpy changed(unit, &QMutable::changed);
            QSignalSpy permanent(unit, &IStoredChannel::permanent);
            set();
            set();
            QCOMPARE(changed.count(), 2);
            QCOMPARE(changed.first().first().toBool(), true);
            QCOMPARE(permanent.count(), 2);
            QVERIFY(session.sent.isEmpty());
        };
        check(gear.minLevelRaw(), [&gear] { gear.setMinLevelRaw(40); });
        QVERIFY(gear.minLevelRaw()->stored().isValid());
        QVERIFY(gear.minLevelRaw()->stored().timestamp().isNull());
        QCOMPARE(gear.minLevelRaw()->stored().value, quint8(40));
        check(gear.gtin(), [&gear] { gear.setGtin(QStringLiteral("4000")); });
        QCOMPARE(gear.gtin()->stored().value, QString("4000"));
        // An empty list is a value like any other: after the call the unit is valid and empty,
        // which differs from a unit that was never set and is not valid.
        check(gear.types(), [&gear] { gear.setTypes({}); });
        QVERIFY(gear.types()->stored().isValid());
        QVERIFY(gear.types()->stored().value.isEmpty());
        check(button.lastEvent(), [&button] { button.setLastEvent(Zenkot::PBEvent::ButtonReleased); });
        QVERIFY(button.lastEvent()->stored().isValid());
        check(button.instancesNumber(), [&button] { button.setInstancesNumber(3); });
        QCOMPARE(button.instancesNumber()->stored().value, quint16(3));
    }

    // The part goes first and once, before the gear's own units, and every
    // reader with it.
    void gearTeardown()
    {
        RecordingManager session;
        const auto record = providerRecord(8, P::OstrelDaliTunableWhite, binding(BusBinding::Device, 8));
        auto *object = new JointDaliDmRlObject(record.data(), &session);
        object->subscribe();
        // Filled by the destroyed signals. Because the complete list is compared, a part deleted
        // twice would show up as an additional entry, and a part that is leaked as a missing one.
        QStringList order;
        // tunableWhite() hands out an interface pointer that does not itself convert to QObject,
        // so the cast goes by way of the real object. It must happen before the delete, and the
        // result serves just to connect the signal.
        auto *part = dynamic_cast<QObject *>(object->tunableWhite());
        QVERIFY(part);
        connect(part, &QObject::destroyed, this, [&order] { order << "part"; });
        connect(object->types(), &QObject::destroyed, this, [&order] { order << "types"; });
        connect(object->gtin(), &QObject::destroyed, this, [&order] { order << "gtin"; });
        // The object is deleted while it is still subscribed, so its destructor has to take the
        // readers out. The two lookups that follow cover both owners: 31090596 belongs to the
        // tunable white part, 31090112 to the gear itself.
        delete object;
        QCOMPARE(order, QStringList({"part", "gtin", "types"}));
        QVERIFY(!session.variableManager()->reader({8, 31090596}));
        QVERIFY(!session.variableManager()->reader({8, 31090112}));
    }

    // A gear couple's binding: initial state items by kind, and a set of
    // BindingDevice moves its bus address (only its own record copy); its
    // short address never moves.
    void gearCoupleBinding()
    {
        // The couples here share one session and differ by entity id: 21 bound to a group, 22 to
        // broadcast, 23 to a device.
        RecordingManager session;
        const auto grouped = providerRecord(21, P::DaliDimmer, binding(BusBinding::Group, 3));
        JointDaliDmRlCouple group(grouped.data(), &session);
        // The caller owns the returned items, hence the qDeleteAll after each use. Their order is
        // fixed: first the binding kind at 81, then the number at 82 for a device or 83 for a
        // group. A broadcast binding has no number, which leaves one item.
        QVector<Zenkot::SynItem *> items = group.stateItems();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->address()->classId, 32090181);
        QCOMPARE(items[0]->action, Zenkot::Action::state);
        QCOMPARE(items[0]->data()->save().value("value").toString(), QString("Group"));
        QCOMPARE(items[1]->address()->classId, 32090183);
        QCOMPARE(items[1]->data()->save().value("value").toInt(), 3);
        qDeleteAll(items);
        const auto broadcast = providerRecord(22, P::DaliRelay, binding(BusBinding::Broadcast));
        JointDaliDmRlCouple all(broadcast.data(), &session);
        items = all.stateItems();
        QCOMPARE(items.size(), 1);
        qDeleteAll(items);

        const auto device = providerRecord(23, P::DaliRgbwaf, binding(BusBinding::Device, 5));
        JointDaliDmRlCouple couple(device.data(), &session);
        QCOMPARE(couple.busAddress(), address(BusBinding::Device, 5));
        // The set for unit 82 changes three things that are checked in turn: the bus address, the
        // device byte, and the items of a later stateItems call, which now carry 12. The record
        // passed in still says 5, so other users of that record are not affected.
        deliver(session, GatewayTesting::setItem(23, 32090982, Zenkot::makeAtomData<quint8>(12), QUuid::createUuid()));
        QCOMPARE(couple.busAddress(), address(BusBinding::Device, 12));
        QCOMPARE(couple.bindingDevice(), quint8(12));
        QCOMPARE(dynamic_cast<const Bam::DaliBindDesc *>(device->attributes().constData())->device, quint8(5));
        items = couple.stateItems();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1]->data()->save().value("value").toInt(), 12);
        qDeleteAll(items);
        // The short address is no unit anyone reaches.
        deliver(session, GatewayTesting::setItem(23, 32090910, new Zenkot::NValData<quint8>, QUuid::createUuid()));
        QCOMPARE(couple.address(), quint8(255));
        // Answers go under the couple's own type.
        QCOMPARE(answer(session, 23, 32090945), QJsonValue("1.0"));
        QCOMPARE(answer(session, 23, 32090991), QJsonValue(3));
    }

    // Instances on one device share one header: indexes in build order, the
    // count, device-level values answered to every instance, rebinding.
    void dali2InstancesShareTheirDevice()
    {
        // Three instances of different types on device 4 go through one model, because it is the
        // model that finds the common header for the same address.
        RecordingManager session;
        LbkEntities model(&session, 1);
        const auto light = providerRecord(31, P::DaliLightSensor, binding(BusBinding::Device, 4));
        const auto presence = providerRecord(32, P::DaliPresenceSensor, binding(BusBinding::Device, 4));
        const auto button = providerRecord(33, P::DaliPushButton, binding(BusBinding::Device, 4));
        const QVector<Dali2PvdCouple *> couples =
            buildInstances(model, {light.data(), presence.data(), button.data()});
        for (Dali2PvdCouple *couple : couples)
            QVERIFY(couple && couple->header() == couples.first()->header());
        JointDali2Header *header = couples.first()->header();
        QCOMPARE(header->instanceCount(), quint16(3));
        // The instance interfaces are reachable by their ids through the meta-object.
        QObject *shell = couples.first();
        // qobject_cast to an interface works by the id declared for it and returns null if the
        // class does not list it. The first comparison also demands the same pointer as a
        // static_cast gives, so the cast has to land on the right base of an object that has
        // several.
        QCOMPARE(qobject_cast<Zenkot::JILbkOstrelDaliInfo *>(shell),
                 static_cast<Zenkot::JILbkOstrelDaliInfo *>(couples.first()));
        QVERIFY(qobject_cast<Zenkot::JILbkDali2Instance *>(shell));
        QVERIFY(qobject_cast<Zenkot::JILbkOstrelDaliBinder *>(shell));
        QCOMPARE(couples[0]->instanceIndex(), quint8(0));
        QCOMPARE(couples[1]->instanceIndex(), quint8(1));
        QCOMPARE(couples[2]->instanceIndex(), quint8(2));
        QCOMPARE(answer(session, 31, 32090647), QJsonValue(3));
        QCOMPARE(answer(session, 31, 32090641), QJsonValue("0123456789ab"));
        QCOMPARE(header->address(), quint8(255));
        QCOMPARE(header->operationMode(), quint8(0));
        QCOMPARE(header->groups().size(), 32);

        // A set through one instance reaches all three as state items.
        auto reachesAll = [&](int id, int unit, Zenkot::SynDataBase *payload) {
            // The session is cleared first so that just the states caused by this set are looked
            // at. They are collected in a set, which makes their order and repeats irrelevant. The
            // unit keeps its last two digits in the range of each type: a set on 32090722 must
            // appear as 32090622, 32090722 and 32090822.
            session.clear();
            deliver(session, GatewayTesting::setItem(id, unit, payload, QUuid::createUuid()));
            QSet<QPair<int, int>> reached;
            for (const State &state : states(session))
                reached << qMakePair(state.id, state.classId);
            const int number = unit % 100;
            QCOMPARE(reached, (QSet<QPair<int, int>>{{31, 32090600 + number},
                                                     {32, 32090700 + number},
                                                     {33, 32090800 + number}}));
        };
        reachesAll(32, 32090722, Zenkot::makeAtomData<quint8>(2));
        // The value was set through instance 32 and is read through 31, which shows that it is
        // held by the header and not by the instance that received it. The group check below does
        // the same with 33 and 32.
        QCOMPARE(couples[0]->operationMode(), quint8(2));
        reachesAll(33, 32090823, Zenkot::makeIdxValVectorData<bool>({IdxVal<bool>{5, true}}, 1));
        QCOMPARE(couples[1]->groups().at(5).value, true);

        // The instance's own start values.
        QCOMPARE(answer(session, 31, 32090631), QJsonValue(30));
        // Unit 49 tells the two sensor types apart, 4 for light and 3 for presence, so these
        // values belong to the instance although the units just above come from the shared header.
        QCOMPARE(answer(session, 31, 32090649), QJsonValue(4));
        QCOMPARE(answer(session, 32, 32090732), QJsonValue(90));
        QCOMPARE(answer(session, 32, 32090749), QJsonValue(3));
        QCOMPARE(answer(session, 33, 32090829),
                 jsonOf(new Zenkot::FlagsData<Zenkot::BtnEventFilter::Enum>(
                     QFlags<Zenkot::BtnEventFilter::Enum>(QFlag(244)))));
        QCOMPARE(answer(session, 33, 32090850), QJsonValue(QJsonArray{32}));
    }

    // BindingDevice 9 on one of two instances of device 4: the old header
    // counts one, the instance joins device 9's header with index 0. A
    // set that leaves an instance's address as it is keeps its header.
    void dali2InstanceRebinds()
    {
        RecordingManager session;
        LbkEntities model(&session, 1);
        const auto first = providerRecord(41, P::DaliLightSensor, binding(BusBinding::Device, 4));
        const auto second = providerRecord(42, P::DaliPresenceSensor, binding(BusBinding::Device, 4));
        // Records 43 and 44 form a second pair on group 7. They check a set that leads back to the
        // same header, apart from the move between the devices 4 and 9.
        const auto grouped = providerRecord(43, P::DaliLightSensor, binding(BusBinding::Group, 7));
        const auto partner = providerRecord(44, P::DaliPushButton, binding(BusBinding::Group, 7));
        const QVector<Dali2PvdCouple *> couples =
            buildInstances(model, {first.data(), second.data(), grouped.data(), partner.data()});
        JointDali2Header *old = couples[1]->header();
        QCOMPARE(old->instanceCount(), quint16(2));
        QCOMPARE(couples[1]->instanceIndex(), quint8(1));

        // One set does the whole move: the couple leaves the header of device 4, whose count falls
        // from 2 to 1, and joins that of device 9, where it is first and so gets index 0 in place
        // of 1.
        deliver(session, GatewayTesting::setItem(42, 32090712, Zenkot::makeAtomData<quint8>(9), QUuid::createUuid()));
        JointDali2Header *moved = couples[1]->header();
        QVERIFY(moved && moved != old);
        // The model gives the same header when asked for device 9, so the couple joined the shared
        // one and did not make a header of its own. A later instance on device 9 would meet it
        // there.
        QCOMPARE(moved, model.dali2Header(address(BusBinding::Device, 9), 1));
        QCOMPARE(old->instanceCount(), quint16(1));
        QCOMPARE(moved->instanceCount(), quint16(1));
        QCOMPARE(couples[1]->instanceIndex(), quint8(0));
        QCOMPARE(couples[1]->busAddress(), address(BusBinding::Device, 9));
        // The device units now answer the new device only.
        QCOMPARE(answer(session, 42, 32090747), QJsonValue(1));
        // Checks the separation from the other side: a set through 41, which stayed on device 4,
        // gives a single state, and the header of device 9 keeps its operation mode 0.
        session.clear();
        deliver(session, GatewayTesting::setItem(41, 32090622, Zenkot::makeAtomData<quint8>(1), QUuid::createUuid()));
        QCOMPARE(states(session).size(), 1);
        QCOMPARE(moved->operationMode(), quint8(0));

        // The same header again (its own group, or a device byte a group
        // binding does not use): it stays, counted once, at its index.
        JointDali2Header *group = couples[2]->header();
        // Index and count are read before the sets, because a detach followed by an attach to the
        // same header would betray itself in them: the couple would come back behind its partner
        // with index 1, or the count would differ from 2.
        QCOMPARE(couples[2]->instanceIndex(), quint8(0));
        const quint16 count = group->instanceCount();
        QCOMPARE(count, quint16(2));
        for (const auto &[classId, value] : {std::pair<int, int>{32090613, 7}, {32090612, 11}}) {
            deliver(session, GatewayTesting::setItem(43, classId, Zenkot::makeAtomData<quint8>(quint8(value)),
                                                     QUuid::createUuid()));
            QCOMPARE(couples[2]->header(), group);
            QCOMPARE(couples[2]->instanceIndex(), quint8(0));
            QCOMPARE(group->instanceCount(), count);
            QCOMPARE(couples[2]->busAddress(), address(BusBinding::Group, 7));
        }
        // The device byte 11 is stored although the group binding does not use it, so ignoring it
        // for the address does not mean dropping it.
        QCOMPARE(couples[2]->bindingDevice(), quint8(11));
    }

    // Detaching removes exactly what attaching added; the header's values
    // stay; without a header the device getters answer a fresh device's.
    void dali2HeaderDetach()
    {
        RecordingManager session;
        Dali2HeaderMap headers;
        JointDali2Header header(&session, headers);
        const auto record = providerRecord(51, P::DaliLightSensor, binding(BusBinding::Device, 2));
        JointDali2LSCouple couple(record.data(), &session);
        // Before a header is attached the getters still answer: gtin "0123456789ab", address 255
        // and 32 groups. The instance count is 0 here, since no device counts this couple yet, and
        // the device units have no reader.
        QCOMPARE(couple.gtin(), QString("0123456789ab"));
        QCOMPARE(couple.address(), quint8(255));
        QCOMPARE(couple.groups().size(), 32);
        QCOMPARE(couple.instancesNumber(), quint16(0));
        QVERIFY(!session.variableManager()->reader({51, 32090641}));

        couple.attachHeader(&header);
        for (int unit : {41, 43, 42, 44, 46, 45, 21, 22, 23, 47})
            QVERIFY(session.variableManager()->reader({51, 32090600 + unit}));
        // The set arrives at the couple's own id 32090645, but the value goes to the header. That
        // is why, after the detach, the header still says 2.5 while the couple answers 1.0 again.
        deliver(session, GatewayTesting::setItem(51, 32090645, Zenkot::makeAtomData<QString>("2.5"),
                                                 QUuid::createUuid()));
        QCOMPARE(couple.firmwareVersion(), QString("2.5"));
        couple.detachHeader();
        for (int unit : {41, 43, 42, 44, 46, 45, 21, 22, 23, 47})
            QVERIFY(!session.variableManager()->reader({51, 32090600 + unit}));
        // Unit 31 belongs to the instance and not to the device, so its reader has to survive the
        // detach.
        QVERIFY(session.variableManager()->reader({51, 32090631}));
        QCOMPARE(header.instanceCount(), quint16(0));
        QCOMPARE(header.firmwareVersion(), QString("2.5"));
        QCOMPARE(couple.firmwareVersion(), QString("1.0"));
        QCOMPARE(couple.instanceIndex(), quint8(0));
        // A stray detach neither wraps the count nor touches the header.
        couple.detachHeader();
        QCOMPARE(header.instanceCount(), quint16(0));
    }

    // The gear couples answer the client's gets and sets through the
    // gateway service, with their start values.
    // A line's object registers its bus unit under the line's own bus id and
    // listens on the one "Bus" topic, both only while used: two users
    // register once, the second leaving drops the topic, then the unit.
    void lineRegistersItsBusWhileUsed_data()
    {
        using M = Bam::ManagerType;
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("busClassId");
        QTest::addColumn<QString>("topicTail");
        QTest::newRow("Dali") << int(M::Dali) << 32090001 << "/Dali/12/Bus";
        QTest::newRow("Vantoro") << int(M::Vantoro) << 31080001 << "/Vantoro/12/Bus";
        QTest::newRow("OstrelDali") << int(M::OstrelDali) << 31090001 << "/OstrelDali/12/Bus";
    }
    void lineRegistersItsBusWhileUsed()
    {
        QFETCH(int, type);
        QFETCH(int, busClassId);
        QFETCH(QString, topicTail);
        RecordingManager session;
        auto topics = QSharedPointer<ProbingTopics>::create();
        topics->setProjectId(7);
        session.topics = topics;
        const auto record = lineRecord(12, Bam::ManagerType::Enum(type));
        const KindRule rule = managerRule(Bam::ManagerType::Enum(type), EntityOptions::current());
        ProviderList providers;
        QSharedPointer<ManagerObject> line(
            EntityCreators::global().managers.value(rule.className)(record.data(), providers, &session));
        const auto server = QSharedPointer<LineServer>::create(
            EntityTesting::record<Bam::Server>(entityJson(3, "Nesk")).data(), ServerShell::Managers(),
            &session);
        // The owner has to be set before the first subscribe, because the topic is put together
        // from the server down to the line.
        line->setOwner(server);
        auto *bus = dynamic_cast<Zenkot::JIFRLDaliManager *>(line.data());
        QVERIFY(bus);
        // Two calls must give the same unit. The test compares the registered reader with bus()
        // later on, and that would be meaningless if each call made a new one.
        QCOMPARE(bus->bus(), bus->bus());
        QCOMPARE(bus->bus()->classId(), busClassId);
        QCOMPARE(line->classId(), busClassId - 1);
        // Gives back the reader itself and not a bool, so one check can demand that the registered
        // reader is the line's own bus unit.
        auto registered = [&session, busClassId] { return session.variableManager()->reader({12, busClassId}); };
        topics->probe = [&registered] { return registered() != nullptr; };

        QVERIFY(!registered());
        QCOMPARE(line->subscribe(), 1);
        QCOMPARE(registered(), bus->bus());
        QCOMPARE(line->subscribe(), 2);
        QCOMPARE(topics->subscribed.size(), 1);
        QVERIFY2(topics->subscribed.first().startsWith("Zenkot/State/7/Hardware/"), qPrintable(topics->subscribed.first()));
        QVERIFY2(topics->subscribed.first().endsWith(topicTail), qPrintable(topics->subscribed.first()));
        // Only the line's own bus id.
        for (int other : {32090001, 31080001, 31090001}) {
            if (other != busClassId)
                QVERIFY(!session.variableManager()->reader({12, other}));
        }
        QCOMPARE(line->unsubscribe(), 1);
        QVERIFY(registered());
        QVERIFY(topics->unsubscribed.isEmpty());
        QCOMPARE(line->unsubscribe(), 0);
        QCOMPARE(topics->unsubscribed, topics->subscribed);
        QCOMPARE(topics->registeredAtUnsubscribe, QVector<bool>{true});
        QVERIFY(!registered());

        // Dropped while used: its reader goes with it (nothing dangles), and
        // no channel of its bus unit reports after that.
        QCOMPARE(line->subscribe(), 1);
        // The spy is attached to a channel inside the bus unit, so that a change reported while
        // the line is being destroyed would be counted.
        QSignalSpy changes(&bus->bus()->getResponse, &QMutable::changed);
        line.reset();
        QVERIFY(!registered());
        // Two unsubscriptions in total: one from the regular teardown above and one from
        // destroying the line while it had a user.
        QCOMPARE(topics->unsubscribed.size(), 2);
        QCOMPARE(changes.count(), 0);
    }

    // The plain DALI line's topic in both protocol layouts.
    void lineBusTopic_data()
    {
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<QString>("topic");
        QTest::newRow("zenkot") << false << "Zenkot/State/7/Hardware/AppServer/3/Dali/12/Bus";
        QTest::newRow("tolvex") << true << "Tolvex/State/7/Hardware/Dali/12/Bus";
    }
    void lineBusTopic()
    {
        QFETCH(bool, tolvex);
        QFETCH(QString, topic);
        // The provider must be in place before the line is subscribed, since the two layouts
        // differ: the Tolvex topic leaves out the AppServer/3 level that the Zenkot topic has.
        EntityOptions::setProvider([tolvex] {
            EntityOptions options;
            options.useTolvexProto = tolvex;
            return options;
        });
        RecordingManager session;
        auto topics = QSharedPointer<RecordingTopics>::create();
        topics->setProjectId(7);
        session.topics = topics;
        ProviderList providers;
        const auto record = lineRecord(12, Bam::ManagerType::Dali);
        const auto line = QSharedPointer<DaliObject>::create(record.data(), providers, &session);
        const auto server = QSharedPointer<LineServer>::create(
            EntityTesting::record<Bam::Server>(entityJson(3, "Nesk")).data(), ServerShell::Managers(),
            &session);
        line->setOwner(server);
        line->subscribe();
        // Reset before the comparison on purpose of order: a failed QCOMPARE leaves the function
        // at once, and the provider would then stay in force for the tests that follow.
        EntityOptions::setProvider(nullptr);
        QCOMPARE(topics->subscribed, QStringList{topic});
        line->unsubscribe();
    }

    // The gateway side: a line's couple answers on its bus id from
    // construction on; a scan reports each provider couple once, as the
    // line's kind of device record, then progress 100 last.
    void lineCoupleScansItsProviders()
    {
        RecordingManager session;
        const auto vantoroRecords = QVector<QExplicitlySharedDataPointer<Bam::Provider>>{
            providerRecord(31, P::VantoroDimmer, {{"channel", 1}}, 40),
            providerRecord(32, P::VantoroRelay, {{"channel", 2}}, 40),
            providerRecord(33, P::VantoroCombiLight, {{"channel", 3}}, 40),
            providerRecord(34, P::VantoroCombiPresence, {{"channel", 4}}, 40)};
        ProviderList vantoroProviders;
        // The couples are made through the same rule and creator lookup as in the program, so the
        // scan runs over the classes the gateway would use. They join the list in record order, on
        // which the Ostrel checks below rely.
        for (const auto &record : vantoroRecords) {
            vantoroProviders << QSharedPointer<ProviderShell>(
                makeCouple(providerCoupleRule(record->type).className, *record, &session));
        }
        const auto vantoroRecord = lineRecord(40, Bam::ManagerType::Vantoro);
        VantoroCouple vantoro(vantoroRecord.data(), vantoroProviders, &session);

        const auto ostrelRecords = QVector<QExplicitlySharedDataPointer<Bam::Provider>>{
            providerRecord(51, P::OstrelDaliCombiLight, binding(BusBinding::Device, 11), 50),
            providerRecord(52, P::OstrelDaliCombiPresence, binding(BusBinding::Device, 12), 50)};
        ProviderList ostrelProviders;
        for (const auto &record : ostrelRecords) {
            ostrelProviders << QSharedPointer<ProviderShell>(
                makeCouple(providerCoupleRule(record->type).className, *record, &session));
        }
        const auto ostrelRecord = lineRecord(50, Bam::ManagerType::OstrelDali);
        OstrelDaliCouple ostrel(ostrelRecord.data(), ostrelProviders, &session);

        ProviderList none;
        const auto daliRecord = lineRecord(60, Bam::ManagerType::Dali);
        DaliCouple dali(daliRecord.data(), none, &session);
        // A get with index 0 on a line without providers must be acknowledged just the same, and
        // the acknowledgement has to carry the bus id 32090001.
        auto *get = new Zenkot::BusGetRequestData;
        get->index = 0;
        deliver(session, request(Zenkot::Action::get, 60, 32090001, get));
        QCOMPARE(session.acked.size(), 1);
        QCOMPARE(session.acked.first()->address()->classId, 32090001);

        // The session is shared by three lines, so what the earlier request left behind has to go
        // before the scan's items are counted.
        session.clear();
        deliver(session, scanRequest(40, 31080001, 1));
        QVector<const Zenkot::SynItem *> found = sentOf(session, Zenkot::Action::found);
        QCOMPARE(found.size(), 4);
        // Keyed by address so that the order of the reports does not matter. The addresses are the
        // channels 1 to 4 from the records. Together with the count of four, the key list rules
        // out a device that is reported twice in place of another.
        QMap<int, QJsonObject> devices;
        for (const Zenkot::SynItem *item : found)
            devices.insert(item->data()->save().value("value").toObject().value("address").toInt(), item->data()->save().value("value").toObject());
        QCOMPARE(devices.keys(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(devices[1].value("version"), QJsonValue("20"));
        QCOMPARE(devices[2].value("version"), QJsonValue("20"));
        QCOMPARE(devices[2].value("maxLevelRaw"), QJsonValue(254));
        QCOMPARE(devices[3].value("version"), QJsonValue("2"));
        QCOMPARE(devices[3].value("types"), QJsonValue(QJsonArray{127}));
        QCOMPARE(devices[4].value("version"), QJsonValue("2"));
        QCOMPARE(devices[4].value("types"), QJsonValue(QJsonArray{126}));
        const QVector<const Zenkot::SynItem *> progress = sentOf(session, Zenkot::Action::progress);
        QVERIFY(!progress.isEmpty());
        // Besides the value of the last progress item its time is checked: no progress may be
        // stamped later than the final 100, or a receiver that sorts by time would see the scan
        // end too early.
        QCOMPARE(progress.last()->data()->save().value("value").toDouble(), 100.0);
        for (const Zenkot::SynItem *item : progress)
            QVERIFY(item->timestamp <= progress.last()->timestamp);

        session.clear();
        deliver(session, scanRequest(50, 31090001, 1));
        found = sentOf(session, Zenkot::Action::found);
        QCOMPARE(found.size(), 2);
        // Here the reports are taken by position, light first and presence second, which is the
        // order of ostrelProviders. Adding a provider in front of these two would shift both
        // indexes.
        const QJsonObject light = found[0]->data()->save().value("value").toObject();
        const QJsonObject presence = found[1]->data()->save().value("value").toObject();
        QCOMPARE(light.value("serial"), QJsonValue("0123456789abcdef"));
        QVERIFY2(light.contains("mode") && light.contains("tuningSpeed") && light.contains("targetLuminosity"),
                 qPrintable(text(light)));
        // The report is a device record and not a dump of the units: settings such as mode and
        // tuningSpeed are in it, the measured currentLuminosity is not.
        QVERIFY(!light.contains("currentLuminosity") && !light.contains("discovery"));
        QCOMPARE(presence.value("delay"), jsonOf(enumData<Zenkot::CPDelay::Enum>(Zenkot::CPDelay::d30s)));
        QCOMPARE(presence.value("sensitivity"), QJsonValue(0));
        QCOMPARE(presence.value("targetLevelRaw"), QJsonValue(1));
        QCOMPARE(presence.value("targetLevel"), QJsonValue(0.0));
        QCOMPARE(sentOf(session, Zenkot::Action::progress).last()->data()->save().value("value").toDouble(), 100.0);
    }

    // Vantoro gear: addressed by its channel; the couple plays the
    // simulated gear and keeps what is set.
    void vantoroGear()
    {
        // Object and couple use the same session and the same id 12 without getting in each
        // other's way, because the object is never subscribed and so registers no units. The
        // answers below come from the couple.
        RecordingManager session;
        const auto record = providerRecord(12, P::VantoroRelay, {{"channel", 12}});
        VantoroDmRlObject object(record.data(), &session);
        QCOMPARE(object.busAddress(), address(BusBinding::Device, 12));
        object.setVersion(QStringLiteral("21"));
        QCOMPARE(object.version()->stored().value, QStringLiteral("21"));

        VantoroDmRlCouple couple(record.data(), &session);
        QCOMPARE(couple.busAddress(), address(BusBinding::Device, 12));
        // A channel is fixed by the project and cannot be rebound like a DALI binding, so there is
        // nothing to announce at the start.
        QVERIFY(couple.stateItems().isEmpty());
        QCOMPARE(answer(session, 12, 31080211), QJsonValue("20"));
        QCOMPARE(answer(session, 12, 31080212), QJsonValue(QJsonArray{6}));
        QCOMPARE(answer(session, 12, 31080220), QJsonValue(254));
        QCOMPARE(answer(session, 12, 31080230), jsonOf(enumData<Zenkot::FadeRate::Enum>(Zenkot::FadeRate::fr3580)));
        // The expected value comes from a payload of its own, which jsonOf frees. The set then
        // gets a fresh one, and both the answer over the session and the couple's getter must show
        // the new rate.
        const QJsonValue slower = jsonOf(enumData<Zenkot::FadeRate::Enum>(Zenkot::FadeRate::Enum(7)));
        deliver(session, GatewayTesting::setItem(12, 31080230, enumData<Zenkot::FadeRate::Enum>(Zenkot::FadeRate::Enum(7)),
                                                 QUuid::createUuid()));
        QCOMPARE(answer(session, 12, 31080230), slower);
        QCOMPARE(couple.fadeRate(), Zenkot::FadeRate::Enum(7));
    }

    // Combined sensors: start values, registered units per side, the
    // presence test swallowed, the Ostrel binding followed.
    void combiSensorUnits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("classId");
        QTest::addColumn<int>("objectUnits");
        QTest::addColumn<int>("coupleUnits");
        // The last two columns are numbers of readers within the hundred above the class id. The
        // presence couples register one unit more than their objects, 9 against 8 and 17 against
        // 16; the light sensors have the same number on both sides.
        QTest::newRow("VantoroCombiLight") << "VantoroCL" << int(P::VantoroCombiLight) << 31080300 << 8 << 8;
        QTest::newRow("VantoroCombiPresence") << "VantoroCP" << int(P::VantoroCombiPresence) << 31080400 << 8 << 9;
        QTest::newRow("OstrelDaliCombiLight") << "OstrelDaliCL" << int(P::OstrelDaliCombiLight) << 31090300 << 16
                                              << 16;
        QTest::newRow("OstrelDaliCombiPresence") << "OstrelDaliCP" << int(P::OstrelDaliCombiPresence) << 31090400
                                                 << 16 << 17;
    }
    void combiSensorUnits()
    {
        QFETCH(QString, kind);
        QFETCH(int, type);
        QFETCH(int, classId);
        QFETCH(int, objectUnits);
        QFETCH(int, coupleUnits);
        const auto record = providerRecord(
            8, P::Enum(type), kind.startsWith("Vantoro") ? QJsonObject{{"channel", 8}} : binding(BusBinding::Device, 8));
        RecordingManager objectSession;
        std::unique_ptr<ProviderObject> object(makeObject(kind + "Object", *record, &objectSession));
        QVERIFY(object);
        QCOMPARE(object->classId(), classId);
        QCOMPARE(dynamic_cast<Zenkot::JIFRLDaliDevice *>(object.get())->busAddress(), address(BusBinding::Device, 8));
        // The object must register nothing before its first subscribe, and after two calls the
        // units must still be there once. Two calls to unsubscribe are needed to get back to 0.
        QCOMPARE(registeredUnits(objectSession, 8, classId), 0);
        object->subscribe();
        object->subscribe();
        QCOMPARE(registeredUnits(objectSession, 8, classId), objectUnits);
        object->unsubscribe();
        object->unsubscribe();
        QCOMPARE(registeredUnits(objectSession, 8, classId), 0);

        RecordingManager coupleSession;
        std::unique_ptr<ProviderCouple> couple(makeCouple(kind + "Couple", *record, &coupleSession));
        QVERIFY(couple);
        QCOMPARE(couple->classId(), classId);
        // The couple's units are counted straight after construction, as it has to answer from
        // then on without being subscribed.
        QCOMPARE(registeredUnits(coupleSession, 8, classId), coupleUnits);
    }

    void combiCouplesStart()
    {
        RecordingManager session;
        const auto light = providerRecord(5, P::VantoroCombiLight, {{"channel", 5}});
        VantoroCLCouple lightCouple(light.data(), &session);
        QCOMPARE(answer(session, 5, 31080312), QJsonValue(QJsonArray{127}));
        QCOMPARE(answer(session, 5, 31080311), QJsonValue("2"));
        QCOMPARE(lightCouple.targetGroup(), quint8(255));
        // Here it matters merely that the unit answers; answer() gives an undefined value if no
        // state came back for the id, and this is what the check excludes.
        QVERIFY(answer(session, 5, 31080314) != QJsonValue(QJsonValue::Undefined));
        QCOMPARE(answer(session, 5, 31080315), jsonOf(enumData<Zenkot::CLMode::Enum>(Zenkot::CLMode::Threshold)));

        const auto presence = providerRecord(6, P::VantoroCombiPresence, {{"channel", 6}});
        VantoroCPCouple presenceCouple(presence.data(), &session);
        QCOMPARE(answer(session, 6, 31080412), QJsonValue(QJsonArray{126}));
        QCOMPARE(answer(session, 6, 31080417), QJsonValue(1));
        QCOMPARE(answer(session, 6, 31080418), QJsonValue(0.0));
        QCOMPARE(answer(session, 6, 31080415), jsonOf(enumData<Zenkot::CPDelay::Enum>(Zenkot::CPDelay::d30s)));

        // The presence test: taken, never answered, nothing changes.
        const auto ostrel = providerRecord(7, P::OstrelDaliCombiPresence, binding(BusBinding::Group, 3));
        OstrelDaliCPCouple ostrelCouple(ostrel.data(), &session);
        // The couple's construction may have left items in the session, and the next two checks
        // demand empty lists. Unit 19 takes the run without a state and without an
        // acknowledgement, and the target level and delay keep their start values.
        session.clear();
        deliver(session, request(Zenkot::Action::run, 7, 31090419));
        QVERIFY(session.sent.isEmpty());
        QVERIFY(session.acked.isEmpty());
        QCOMPARE(ostrelCouple.targetLevelRaw(), quint8(1));
        QCOMPARE(ostrelCouple.delay(), Zenkot::CPDelay::d30s);
        QCOMPARE(ostrelCouple.address(), quint8(255));
        QCOMPARE(answer(session, 7, 31090442), QJsonValue("0123456789abcdef"));
        QCOMPARE(answer(session, 7, 31090445), QJsonValue("1.0"));

        // The project's binding as the initial items.
        QVector<Zenkot::SynItem *> items = ostrelCouple.stateItems();
        // The same pattern as for the gear: the kind at 81, then the number at 83 since the sensor
        // is bound to group 3. The caller frees the items.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->address()->classId, 31090481);
        QCOMPARE(items[1]->address()->classId, 31090483);
        QCOMPARE(items[1]->data()->save().value("value").toInt(), 3);
        qDeleteAll(items);
        const auto broadcast = providerRecord(9, P::OstrelDaliCombiLight, binding(BusBinding::Broadcast));
        OstrelDaliCLCouple broadcastCouple(broadcast.data(), &session);
        items = broadcastCouple.stateItems();
        QCOMPARE(items.size(), 1);
        qDeleteAll(items);
        QCOMPARE(broadcastCouple.busAddress(), address(BusBinding::Broadcast, 255));
    }

    // The combined sensors' setters store locally and send nothing; the
    // measured luminosity has none.
    void combiSettersStoreLocally()
    {
        RecordingManager session;
        const auto record = providerRecord(4, P::OstrelDaliCombiLight, binding(BusBinding::Device, 9));
        OstrelDaliCLObject object(record.data(), &session);
        const auto presenceRecord = providerRecord(5, P::VantoroCombiPresence, {{"channel", 5}});
        VantoroCPObject presence(presenceRecord.data(), &session);
        // Clears whatever building the two objects may have sent, so the check at the end concerns
        // the setters alone.
        session.clear();
        object.setTargetLuminosity(450);
        object.setMode(Zenkot::CLMode::Constant);
        QCOMPARE(object.targetLuminosity()->stored().value, quint16(450));
        QVERIFY(object.targetLuminosity()->stored().isValid());
        QVERIFY(object.targetLuminosity()->stored().timestamp().isNull());
        QCOMPARE(object.mode()->stored().value, Zenkot::CLMode::Constant);
        // The setters for other units must leave the measured value untouched: it was not
        // received, so it stays invalid.
        QVERIFY(!object.currentLuminosity()->stored().isValid());
        // Raw and numeric target levels are separate units.
        presence.setTargetLevel(0.375);
        QCOMPARE(presence.targetLevel()->stored().value, 0.375);
        QVERIFY(!presence.targetLevelRaw()->stored().isValid());
        presence.setTargetLevelRaw(96);
        // Setting the raw level to 96 must not recompute the numeric one, and the reverse was
        // checked two lines earlier, where the raw level was still invalid after 0.375 had been
        // set.
        QCOMPARE(presence.targetLevel()->stored().value, 0.375);
        QCOMPARE(presence.targetLevelRaw()->stored().value, quint8(96));
        QVERIFY(session.sent.isEmpty());
    }

    // Over a private broker: a bus state published on a line's "Bus" topic
    // reaches the subscribed line's state channel; a line nobody uses
    // receives nothing.
    void lineStateOverTheBroker()
    {
        // The session reads these options when it starts, so they have to be exchanged before it
        // is created: the project comes over MQTT, and the topics follow the Zenkot layout.
        Synchronizer::SessionOptions::setProvider([] {
            Synchronizer::SessionOptions options;
            options.projectSrc = Synchronizer::SessionOptions::MQTT;
            options.useTolvexProto = false;
            return options;
        });
        TestSupport::PrivateBroker broker;
        QVERIFY(broker.start());
        // Published as a retained message, so the broker keeps the archive and hands it to the
        // session, which connects and subscribes later. The 91 in the topic is the project id used
        // throughout this test.
        QVERIFY(broker.publish({"-t", "Project/91/Kpz", "-f", m_archive, "-r"}));
        Synchronizer::LKiroSession session;
        QByteArray parameters;
        {
            // The inner block ends the stream before the byte array is used. The order of the
            // fields, URL, int and bool, is a format that the reader of the parameters has to
            // share, and the explicit int and bool types belong to it.
            QDataStream stream(&parameters, QIODevice::WriteOnly);
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(Synchronizer::ProjectType::broker, parameters, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), 15000);
        // As the client session does once it has read the project.
        session.mqttManager()->setProjectId(91);

        ProviderList none;
        const auto server = QSharedPointer<LineServer>::create(
            EntityTesting::record<Bam::Server>(entityJson(3, "Nesk")).data(), ServerShell::Managers(),
            &session);
        const auto usedRecord = lineRecord(12, Bam::ManagerType::Dali);
        const auto used = QSharedPointer<DaliObject>::create(usedRecord.data(), none, &session);
        const auto idleRecord = lineRecord(13, Bam::ManagerType::Dali);
        const auto idle = QSharedPointer<DaliObject>::create(idleRecord.data(), none, &session);
        used->setOwner(server);
        idle->setOwner(server);
        {
            // This is a live session and not the recording one, so the line is subscribed under
            // the variable mutex. The lock is held for the one call and released before the waits
            // below, during which received items have to be processed.
            QMutexLocker lock(used->variableMutex());
            used->subscribe();
        }
        QSignalSpy usedStates(&used->bus()->getResponse, &QMutable::changed);
        QSignalSpy idleStates(&idle->bus()->getResponse, &QMutable::changed);

        // Builds the message as a peer would: a state item for the line's bus id, stamped with the
        // current time and saved as compact JSON. The topic comes from the line itself, so one
        // lambda serves both lines, and the device's version text tells which of them a state was
        // meant for.
        auto publishState = [&broker](const DaliObject &line, const QString &device) {
            auto *data = new Zenkot::BusGetResponceData;
            data->value = QJsonObject{{"devices", QJsonArray{QJsonObject{{"address", 1}, {"version", device}}}}};
            QExplicitlySharedDataPointer<Zenkot::SynItem> item(
                request(Zenkot::Action::state, line.devId(), Zenkot::ClassId::Dali_Bus, data));
            item->timestamp = QDateTime::currentDateTime();
            const QString topic = line.stateTopics(91, {QStringLiteral("Bus")}).first();
            return broker.publish({"-t", topic, "-m", QJsonDocument(item->save()).toJson(QJsonDocument::Compact)});
        };
        QCOMPARE(used->stateTopics(91, {QStringLiteral("Bus")}),
                 QStringList{"Zenkot/State/91/Hardware/AppServer/3/Dali/12/Bus"});
        // Published until the subscription is in place.
        for (int i = 0; i < 50 && usedStates.isEmpty(); ++i) {
            QVERIFY(publishState(*idle, QStringLiteral("idle")));
            QVERIFY(publishState(*used, QStringLiteral("used")));
            QTest::qWait(300);
        }
        QVERIFY(!usedStates.isEmpty());
        const QJsonObject state = used->bus()->getResponse.stored().value.value;
        QCOMPARE(state.value("devices").toArray().first().toObject().value("version").toString(), QString("used"));
        // Leaves time for a late delivery before the absence of states on the idle line is
        // checked.
        QTest::qWait(300);
        QCOMPARE(idleStates.count(), 0);

        {
            QMutexLocker lock(used->variableMutex());
            used->unsubscribe();
        }
        session.kpzStop();
        Synchronizer::SessionOptions::setProvider([] { return GatewayTesting::zenkotOptions(); });
    }

    void gearAnswersThroughTheGatewayService()
    {
        // The gateway model alone: no demo recordings are needed here.
        Synchronizer::QZlxService::setGatewayModelFactory(
            [](Synchronizer::IKiroManager *manager, const Bam::Root &project) -> QSharedPointer<QObject> {
                return LbkEntities::build(manager, project);
            });
        TestSupport::TempEnvironment environment;
        Synchronizer::ZlxClient client(nullptr, 2000);
        client.connectTo(Synchronizer::ZlxSrcType::FILE, m_archive, QString(), 1, false);
        Synchronizer::QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        auto *model = dynamic_cast<LbkEntities *>(service->entities().data());
        QVERIFY(model);
        // Entity 11 comes from the packed fixture. The pointer is kept to look at the couple
        // directly at the end, after the sets have travelled through the service.
        auto *dimmer = dynamic_cast<JointDaliDmRlCouple *>(model->provider(11).data());
        QVERIFY(dimmer);

        PacketIO session;
        session.setDevice(service);
        // The session has to be opened with an INIT_REQ before items can be exchanged. The reply
        // contains the archive, so the test waits until at least that many bytes are buffered and
        // then reads header, two ints and the bytes in exactly this order. Leaving one out would
        // put the reader in the middle of a packet.
        session.writeHeader(session.packetHeader(LKiroPacketType::INIT_REQ, 0));
        session.writeInt(1);
        QTRY_VERIFY_WITH_TIMEOUT(service->bytesAvailable() >= 28 + service->archive().size(), 10000);
        QCOMPARE(session.readHeader().type, qint32(LKiroPacketType::INIT_RSP));
        session.readInt();
        session.readInt();
        session.readBytes();

        struct Ask
        {
            Zenkot::Action::Enum action;
            int id;
            int classId;
            QJsonValue expected;
            Zenkot::SynDataBase *payload;
        };
        // Expected answer for unit 26: 16 entries with the indexes 0 to 15, each with the value
        // 255.
        QJsonArray scenes;
        for (int scene = 0; scene < 16; ++scene)
            scenes.append(QJsonObject{{"index", scene}, {"value", 255}});
        using A = Zenkot::Action;
        // The order counts, as the requests travel in one packet and are taken one after the
        // other: level 120 is set before it is read back, and the set of the device byte to 12
        // comes last. A set is expected to be answered with a state too, so it has an expected
        // value like a get.
        const QVector<Ask> asks = {
            {A::get, 11, 32090114, 85, nullptr},
            {A::get, 11, 32090126, scenes, nullptr},
            {A::get, 11, 32090112, QJsonArray{6}, nullptr},
            {A::get, 11, 32090120, 254, nullptr},
            {A::get, 12, 32091095,
             jsonOf(new Zenkot::FlagsData<Zenkot::ELFailureStatus::Enum>(Zenkot::ELFailureStatus::circuitFailure)),
             nullptr},
            {A::get, 12, 32091093,
             jsonOf(new Zenkot::FlagsData<Zenkot::ELEmergencyStatus::Enum>(
                 QFlags<Zenkot::ELEmergencyStatus::Enum>(QFlag(14)))),
             nullptr},
            {A::get, 12, 32091092, QStringLiteral("Normal"), nullptr},
            {A::get, 13, 32090591, 3000, nullptr},
            {A::get, 13, 32090592, 2000, nullptr},
            {A::get, 13, 32090593, 9000, nullptr},
            {A::set, 11, 32090118, 120, Zenkot::makeAtomData<quint8>(120)},
            {A::get, 11, 32090118, 120, nullptr},
            {A::set, 11, 32090182, 12, Zenkot::makeAtomData<quint8>(12)},
        };
        QVector<Zenkot::SynItem *> items;
        QHash<QUuid, int> byRequest;
        for (const Ask &ask : asks) {
            Zenkot::SynItem *item = request(ask.action, ask.id, ask.classId, ask.payload);
            // The map's size before the insertion is the index of the request in asks: 0 for the
            // first, 12 for the last of the 13. Answers are matched through this key and may
            // arrive in a different order or spread over several packets.
            byRequest.insert(item->requestId(), byRequest.size());
            items << item;
        }
        session.writeHeader(session.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
        session.writeBytes(GatewayTesting::synPacketBytes(items));

        QHash<int, QJsonValue> answers;
        QElapsedTimer clock;
        clock.start();
        // Runs until each request has an answer or 15 seconds are over. Answers are stored by
        // index, so a repeated one overwrites and is not counted twice.
        while (answers.size() < asks.size() && clock.elapsed() < 15000) {
            for (const Packet &packet : GatewayTesting::readPackets(session, *service)) {
                if (packet.type != LKiroPacketType::ZENKOT_SYN)
                    continue;
                for (const QJsonValue &item : packet.items()) {
                    // States with an unknown key do not belong to a request of this test and are
                    // passed over; so are replies with another action, such as an acknowledgement.
                    const auto found = byRequest.constFind(QUuid(item["key"].toString()));
                    if (found != byRequest.constEnd() && item["action"].toString() == "state")
                        answers.insert(*found, item["data"]["value"]);
                }
            }
            QTest::qWait(20);
        }
        // A missing answer reads as a null value here and fails its comparison, so a timeout is
        // reported together with the class id that was not answered.
        for (int i = 0; i < asks.size(); ++i)
            QVERIFY2(answers.value(i) == asks[i].expected,
                     qPrintable(QStringLiteral("%1: %2").arg(asks[i].classId).arg(text(answers.value(i)))));
        // The two sets are checked once more on the couple itself: the gear now is at device 12
        // and its minimum level is 120, so the answers were not mere echoes of the requests.
        QCOMPARE(dimmer->busAddress(), address(BusBinding::Device, 12));
        QCOMPARE(dimmer->minLevelRaw(), quint8(120));
        client.closeDevice(false);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestHardware)
#include "tst_hardware.moc"
