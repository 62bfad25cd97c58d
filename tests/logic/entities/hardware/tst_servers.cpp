// Servers, the KNX and Obrik lines with their devices, and the mediators
// that read server properties and DALI bus states into the hardware
// objects: class ids and interfaces of every kind, registration while used,
// the couples' answers, recorded scans applied to a line's providers, and a
// line's bus state requested and received over a private broker.
#include "hardwaretesting.h"

#include "bam/neskinfo/neskinfo.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/hardware/dali2objects.h"
#include "logic/entities/hardware/daligearobject.h"
#include "logic/entities/hardware/dalimanagers.h"
#include "logic/entities/hardware/knx.h"
#include "logic/entities/hardware/mediators.h"
#include "logic/entities/hardware/obrik.h"
#include "logic/entities/hardware/servers.h"
#include "logic/entities/hardware/vantorogear.h"
#include "logic/entities/kindrules.h"
#include "synchronizer/gatewaytesting.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/tooltesting.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/busdata.h"
#include "zenkot/classid.h"
#include "zenkot/itemfactories.h"
#include "zenkot/scanresult.h"
#include "zenkot/tolvexpacket.h"

#include "support/messagecapture.h"
#include "support/privatebroker.h"

#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace HardwareTesting;
using M = Bam::ManagerType;
using S = Bam::ServerType;
using BusBinding = Bam::BusBinding;

namespace {

// Builds the record through JSON, so it is read the same way as a stored entity. The pointer
// counts inside the record itself, which lets a constructor given record.data() take its own
// share. Shells made here can therefore outlive the local record variable they were built from.
QExplicitlySharedDataPointer<Bam::Server> serverRecord(int id, S::Enum type, const QJsonObject &attributes = {})
{
    QJsonObject json = entityJson(id, keyOf(type), QStringLiteral("Server %1").arg(id));
    // With no attributes the key is left out altogether, so the record sees a missing "attributes"
    // entry and not an empty object.
    if (!attributes.isEmpty())
        json.insert("attributes", attributes);
    return record<Bam::Server>(json);
}

// The default server id 3 is the id the broker test gives its Tolvex server record; a line under
// another server passes its own id, as the Obrik test does with 11.
QExplicitlySharedDataPointer<Bam::Manager> managerRecord(int id, M::Enum type, const QJsonObject &attributes = {},
                                                         int server = 3)
{
    QJsonObject json = entityJson(id, keyOf(type), QStringLiteral("Line %1").arg(id));
    json.insert("serverID", server);
    if (!attributes.isEmpty())
        json.insert("attributes", attributes);
    return record<Bam::Manager>(json);
}

// A shell of className as the program's creators make it, from either
// side's tables; the section picks the record kind.
QSharedPointer<HardwareShell> makeShell(const QString &section, const QString &className, int type,
                                        const QJsonObject &attributes, Synchronizer::IKiroManager *session)
{
    // Each branch asks the object table first and the couple table second. A class name the first
    // table lacks gives an empty creator, which the if skips; a name in neither ends at the empty
    // pointer below, and callers check for that before using the shell.
    const EntityCreators objects = EntityCreators::global();
    const CoupleCreators couples = CoupleCreators::global();
    if (section == "server") {
        const auto record = serverRecord(12, S::Enum(type), attributes);
        // The creators take the list of children as their second argument; an empty one is enough
        // here because the tests look at the shell alone.
        ManagerList none;
        if (const auto create = objects.servers.value(className))
            return QSharedPointer<HardwareShell>(create(record.data(), none, session));
        if (const auto create = couples.servers.value(className))
            return QSharedPointer<HardwareShell>(create(record.data(), none, session));
    } else if (section == "manager") {
        const auto record = managerRecord(23, M::Enum(type), attributes);
        ProviderList none;
        if (const auto create = objects.managers.value(className))
            return QSharedPointer<HardwareShell>(create(record.data(), none, session));
        if (const auto create = couples.managers.value(className))
            return QSharedPointer<HardwareShell>(create(record.data(), none, session));
    } else {
        // Any section other than "server" and "manager" ends up here. Manager id 23 is the id used
        // for the line in the branch above.
        const auto record = providerRecord(131, P::Enum(type), attributes, 23);
        if (ProviderObject *object = makeObject(className, *record, session))
            return QSharedPointer<HardwareShell>(object);
        if (ProviderCouple *couple = makeCouple(className, *record, session))
            return QSharedPointer<HardwareShell>(couple);
    }
    return {};
}

// The interfaces a shell answers a cross-cast with, by short name.
QStringList interfacesOf(HardwareShell *shell)
{
    // Names are appended in the fixed order of the add calls below, and callers compare whole
    // lists, so an expected list has to follow that order: "knxBase" before "knxControl" before
    // "knxMotor".
    QStringList names;
    const auto add = [&names](bool has, const char *name) {
        if (has)
            names << QLatin1String(name);
    };
    add(dynamic_cast<Zenkot::JIFRLNeskServer *>(shell), "nesk");
    add(dynamic_cast<Zenkot::JILbkNeskServer *>(shell), "neskCouple");
    add(dynamic_cast<Zenkot::JIFRLKnxBase *>(shell), "knxBase");
    add(dynamic_cast<Zenkot::JIFRLKnxControl *>(shell), "knxControl");
    add(dynamic_cast<Zenkot::JIFRLKnxMotor *>(shell), "knxMotor");
    // The Obrik interfaces count as one name. A shell that answers only some of the casts gets no
    // name at all, so losing a single interface makes the comparison fail.
    const bool obrik = dynamic_cast<Zenkot::JIFRLObrikDevice *>(shell);
    add(obrik && dynamic_cast<Zenkot::JIFRLObrikTiming *>(shell) && dynamic_cast<Zenkot::JIFRLObrikPosition *>(shell)
            && dynamic_cast<Zenkot::JIFRLObrikEnvironment *>(shell),
        "obrik");
    add(dynamic_cast<Zenkot::JILbkObrikTiming *>(shell) && dynamic_cast<Zenkot::JILbkObrikPosition *>(shell)
            && dynamic_cast<Zenkot::JILbkObrikEnvironment *>(shell),
        "obrikCouple");
    return names;
}

// How many units are registered under id in the Obrik dimmer's id range.
int registeredUnits(RecordingManager &session, int id)
{
    // Probes the 99 class ids after the dimmer's own one and counts those with a reader under this
    // entity id. It counts registrations only, so a unit that exists but is not registered adds
    // nothing.
    int count = 0;
    for (int unit = Zenkot::ClassId::ObrikDimmer + 1; unit < Zenkot::ClassId::ObrikDimmer + 100; ++unit)
        count += session.variableManager()->reader({id, unit}) ? 1 : 0;
    return count;
}

// A DALI gear that tells its bus address and nothing else.
class BareGear : public ProviderObjTemplate<Bam::DefaultDaliPvdAttributes>, public Zenkot::JIFRLDaliDevice
{
public:
    using ProviderObjTemplate::ProviderObjTemplate;
    // Having no class id of its own does no harm, since the mediator is given this gear only to
    // match it by bus address.
    int classId() const override { return 0; }
    // The address is fixed and does not come from the record, so a test has to bind the record to
    // device 2 as well to keep both in agreement.
    Zenkot::BusAddress busAddress() const override { return Zenkot::BusAddress(BusBinding::Device, 2); }
};

// A file that cannot be opened and a file that holds no valid JSON object both give an empty
// object. An empty object is also a legal, if empty, bus state, so a test that relies on the
// content should check it or assert values that only the fixture can supply.
QJsonObject scanFixture(const char *name)
{
    QFile file(QStringLiteral(FIXTURE_DIR "/scans/%1.json").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A bus state of a line as its controller sends it.
void deliverBusState(RecordingManager &session, int managerId, int busClassId, const QJsonObject &state)
{
    // Neither data nor item is deleted here: data goes to request() and the finished item to
    // deliver().
    auto *data = new Zenkot::BusGetResponceData;
    data->value = state;
    Zenkot::SynItem *item = request(Zenkot::Action::state, managerId, busClassId, data);
    item->timestamp = QDateTime::currentDateTime();
    deliver(session, item);
}

// A line of the client side with the providers given, in order.
struct Line
{
    // Only the manager record is made at this point. Providers added afterwards take their manager
    // id from it, and the manager object itself waits for build().
    Line(int id, M::Enum type) : record(managerRecord(id, type)) {}

    // For a class known at compile time. The returned raw pointer is owned by the providers list,
    // so it stays good for as long as the Line lives and must not be deleted by the test.
    template<typename T>
    T *add(int id, P::Enum type, const QJsonObject &attributes)
    {
        const auto provider = providerRecord(id, type, attributes, record->id);
        auto *object = new T(provider.data(), &session);
        providers << QSharedPointer<ProviderShell>(object);
        return object;
    }
    // For a class reached by name through the creator tables. An unknown name gives null, which
    // still goes into the list, so check the result before calling build().
    ProviderObject *add(const QString &className, int id, P::Enum type, const QJsonObject &attributes)
    {
        const auto provider = providerRecord(id, type, attributes, record->id);
        ProviderObject *object = makeObject(className, *provider, &session);
        providers << QSharedPointer<ProviderShell>(object);
        return object;
    }
    // Call this after the last add(), since the creator is handed the provider list as it stands
    // now. The class is chosen by managerRule() from the record's type with default options, so a
    // test names only the type, such as M::Dali, and gets the object the rules pick for it.
    QSharedPointer<ManagerObject> build()
    {
        const auto create = EntityCreators::global().managers.value(managerRule(record->type, EntityOptions()).className);
        manager = QSharedPointer<ManagerObject>(create(record.data(), providers, &session));
        return manager;
    }

    // Declared first so that it is destroyed last: the manager and the providers hold a pointer to
    // this session and go before it.
    RecordingManager session;
    QExplicitlySharedDataPointer<Bam::Manager> record;
    ProviderList providers;
    QSharedPointer<ManagerObject> manager;
};

// Returned as a plain QObject because the tests control only its lifetime; its effects are seen in
// the session, the shells and the scan. scan may be null when nobody wants the data collected.
QSharedPointer<QObject> daliMediator(const QSharedPointer<ManagerObject> &manager, bool request, Zenkot::Scan *scan)
{
    return EntityCreators::global().daliMediator(manager, request, scan);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner named _data runs once for
// every row that partner adds. Most tests use a RecordingManager in place of a connection: items
// are handed in with deliver(), and what the shells send is read back from its sent list. Only the
// last test talks to a real broker, which is what the archive packed in initTestCase() is for.
// Option providers are global, so cleanup() takes them away after every run.
class TestServers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the packed project inside m_dir; the temporary directory removes it when the test
    // object goes.
    QString m_archive;

private slots:
    void initTestCase()
    {
        // Runs once before the tests. If packing fails here, Qt Test runs none of them.
        m_archive = m_dir.filePath("daligear.kpz");
        QVERIFY(ToolTesting::runTool(QStringLiteral(KPZ_TOOL),
                                     {"pack", QStringLiteral(FIXTURE_DIR "/daligear"), m_archive}));
    }
    // Qt Test calls this after every test function and every data row, even when a check has
    // returned early. That is why the tests that install a provider never remove it themselves.
    void cleanup()
    {
        EntityOptions::setProvider(nullptr);
        Synchronizer::SessionOptions::setProvider(nullptr);
    }

    // Class ids by record type, and the interfaces each kind answers a
    // cross-cast with (a DALI gear answers none of these).
    void classIdsAndInterfaces_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("classId");
        QTest::addColumn<QStringList>("interfaces");
        const QStringList none;
        // Shared by the KNX dimmer and relay rows; written in the order interfacesOf() reports.
        const QStringList control{"knxBase", "knxControl"};
        QTest::newRow("Nesk object") << "server" << "NeskObject" << int(S::Nesk) << 31000000 << QStringList{"nesk"};
        QTest::newRow("Nesk couple") << "server" << "NeskCouple" << int(S::Nesk) << 31000000
                                     << QStringList{"neskCouple"};
        QTest::newRow("Tolvex object") << "server" << "TolvexObject" << int(S::Tolvex) << 32000000 << none;
        QTest::newRow("Tolvex couple") << "server" << "TolvexCouple" << int(S::Tolvex) << 32000000 << none;
        QTest::newRow("KNX line") << "manager" << "KnxObject" << int(M::Knx) << 32110000 << none;
        QTest::newRow("Obrik line") << "manager" << "ObrikObject" << int(M::Obrik) << 32100000 << none;
        QTest::newRow("Obrik line couple") << "manager" << "ObrikCouple" << int(M::Obrik) << 32100000 << none;
        QTest::newRow("KNX dimmer") << "provider" << "KnxDmRlObject" << int(P::KnxDimmer) << 32110100 << control;
        QTest::newRow("KNX relay") << "provider" << "KnxDmRlObject" << int(P::KnxRelay) << 32110200 << control;
        // The record type does not fit the class here. The class id follows the record and becomes
        // 0, while the interfaces come from the C++ class and stay the same.
        QTest::newRow("KNX dimmer of a motor") << "provider" << "KnxDmRlObject" << int(P::KnxMotor) << 0 << control;
        QTest::newRow("KNX motor") << "provider" << "KnxMotorObject" << int(P::KnxMotor) << 32110300
                                   << QStringList{"knxBase", "knxControl", "knxMotor"};
        // In contrast to the dimmer class, the motor class gives 32110300 whatever the record
        // type, here for a dimmer's record.
        QTest::newRow("KNX motor of a dimmer") << "provider" << "KnxMotorObject" << int(P::KnxDimmer) << 32110300
                                               << QStringList{"knxBase", "knxControl", "knxMotor"};
        QTest::newRow("KNX temperature") << "provider" << "KnxTmpSensorObject" << int(P::KnxTemperatureSensor)
                                         << 32110400 << QStringList{"knxBase"};
        // Like the dimmer class, the temperature sensor gives 0 for a record type that is not its
        // own.
        QTest::newRow("KNX temperature of a relay") << "provider" << "KnxTmpSensorObject" << int(P::KnxRelay) << 0
                                                    << QStringList{"knxBase"};
        QTest::newRow("Obrik dimmer") << "provider" << "ObrikDmObject" << int(P::ObrikDimmer) << 32100100
                                      << QStringList{"obrik"};
        QTest::newRow("Obrik dimmer couple") << "provider" << "ObrikDmCouple" << int(P::ObrikDimmer) << 32100100
                                             << QStringList{"obrikCouple"};
        QTest::newRow("DALI gear") << "provider" << "JointDaliDmRlObject" << int(P::DaliDimmer) << 32090100 << none;
    }
    void classIdsAndInterfaces()
    {
        QFETCH(QString, section);
        QFETCH(QString, className);
        QFETCH(int, type);
        QFETCH(int, classId);
        QFETCH(QStringList, interfaces);
        // Declared before the shell so that the shell, which was given its address, is destroyed
        // first.
        RecordingManager session;
        const QSharedPointer<HardwareShell> shell = makeShell(section, className, type, {}, &session);
        QVERIFY(shell);
        QCOMPARE(shell->classId(), classId);
        QCOMPARE(interfacesOf(shell.data()), interfaces);
    }

    // The group addresses as the record gives them; a missing key reads as
    // an empty address.
    void knxAddresses_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("dimmer") << "KnxDmRlObject" << int(P::KnxDimmer)
                                << QJsonObject{{"state", "1/1/1"}, {"control", "1/0/1"}}
                                << QStringList{"1/1/1", "1/0/1"};
        QTest::newRow("motor") << "KnxMotorObject" << int(P::KnxMotor)
                               << QJsonObject{{"state", "2/1/1"}, {"control", "2/0/1"}, {"stop", "2/2/1"}}
                               << QStringList{"2/1/1", "2/0/1", "2/2/1"};
        // The missing "stop" key has to show up as an empty third entry. The list keeps its length
        // of three because the motor interface is still there to be asked.
        QTest::newRow("motor without stop") << "KnxMotorObject" << int(P::KnxMotor)
                                            << QJsonObject{{"state", "2/1/1"}, {"control", "2/0/1"}}
                                            << QStringList{"2/1/1", "2/0/1", ""};
        QTest::newRow("temperature") << "KnxTmpSensorObject" << int(P::KnxTemperatureSensor)
                                     << QJsonObject{{"state", "3/1/1"}} << QStringList{"3/1/1"};
    }
    void knxAddresses()
    {
        QFETCH(QString, className);
        QFETCH(int, type);
        QFETCH(QJsonObject, attributes);
        QFETCH(QStringList, addresses);
        RecordingManager session;
        TestSupport::MessageCapture capture;
        const QSharedPointer<HardwareShell> shell = makeShell("provider", className, type, attributes, &session);
        QVERIFY(shell);
        // Each address is read through the interface that declares it, in the order state,
        // control, stop. The length of the list thus also shows which interfaces answered: one
        // entry for a temperature sensor, two for a dimmer, three for a motor.
        QStringList read;
        if (auto *base = dynamic_cast<Zenkot::JIFRLKnxBase *>(shell.data()))
            read << base->stateAddress();
        if (auto *control = dynamic_cast<Zenkot::JIFRLKnxControl *>(shell.data()))
            read << control->controlAddress();
        if (auto *motor = dynamic_cast<Zenkot::JIFRLKnxMotor *>(shell.data()))
            read << motor->stopAddress();
        QCOMPARE(read, addresses);
    }

    // The Nesk server reads its properties only while used; its couple
    // answers a get with a description users accept.
    void neskProperties()
    {
        RecordingManager session;
        // Both sides are built from this one record: the object that reads the properties and,
        // further down, the couple that answers with them. Port 8082 is the value traced through
        // to the last check.
        const auto record = serverRecord(12, S::Nesk, {{"ip", "127.0.0.1"}, {"port", 8082}, {"serial", "S-1"}});
        NeskObject server(record.data(), {}, &session);
        Zenkot::FRLFUnit<QString, 1> *properties = server.properties();
        // The interface and the class must hand out the same unit; otherwise a mediator working
        // through the interface would watch a unit that is never filled.
        QCOMPARE(static_cast<Zenkot::JIFRLNeskServer &>(server).properties(), properties);
        const auto send = [&session](const QString &text) {
            deliver(session, request(Zenkot::Action::state, 12, Zenkot::ClassId::Nesk_Properties,
                                     Zenkot::makeAtomData<QString>(text)));
        };
        // Before the first use no reader is registered for the unit, so the delivered state has
        // nowhere to go and the stored value stays invalid.
        send("unused");
        QVERIFY(!session.variableManager()->reader({12, Zenkot::ClassId::Nesk_Properties}));
        QVERIFY(!properties->stored().isValid());

        // subscribe() returns the new number of uses. Going from 0 to 1 registers the unit, and
        // the unsubscribe() below, back to 0, removes it again.
        QCOMPARE(server.subscribe(), 1);
        QCOMPARE(session.variableManager()->reader({12, Zenkot::ClassId::Nesk_Properties}), properties);
        send("used");
        QVERIFY(properties->stored().isValid());
        QCOMPARE(properties->stored().value, QString("used"));
        QCOMPARE(server.unsubscribe(), 0);
        QVERIFY(!session.variableManager()->reader({12, Zenkot::ClassId::Nesk_Properties}));

        // A second session plays the gateway's side, so the couple's registrations cannot mix with
        // those of the object above. The couple answers as soon as it is constructed, with no
        // subscribe() call.
        RecordingManager gateway;
        NeskCouple couple(record.data(), {}, &gateway);
        const QJsonValue answered = answer(gateway, 12, Zenkot::ClassId::Nesk_Properties);
        QCOMPARE(answered.toString(), couple.properties());
        // The answer is text holding JSON. Parsing it with NeskInfo, the type users read it with,
        // proves more than comparing strings: it must count as supported and list exactly one
        // listening port, the 8082 of the record.
        NeskInfo info;
        info.fill(QJsonDocument::fromJson(couple.properties().toUtf8()).object());
        QVERIFY(info.isSupported());
        QVERIFY(info.server);
        QCOMPARE(info.server->listen.size(), 1);
        QCOMPARE(info.server->listen.first()->port, quint16(8082));
    }

    // The Obrik dimmer: ten typed units under one "/#" topic while used
    // (the topic goes before the units); its couple keeps what is set and
    // reports no state of its own.
    void obrikDimmer()
    {
        // With the Tolvex layout off, the topic checked below starts with "Zenkot/State/"; the
        // broker test switches it on and expects "Tolvex/State/". The provider has to be in place
        // before the dimmer subscribes.
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.useTolvexProto = false;
            return options;
        });
        RecordingManager session;
        auto topics = QSharedPointer<RecordingTopics>::create();
        topics->setProjectId(7);
        // The recording topics keep each subscribe and unsubscribe in a list; project id 7 is the
        // number expected in the topic.
        session.topics = topics;
        const auto serverData = serverRecord(11, S::Tolvex);
        const auto server = QSharedPointer<TolvexObject>::create(serverData.data(), ServerShell::Managers(), &session);
        const auto lineData = managerRecord(24, M::Obrik, {}, 11);
        const auto line = QSharedPointer<ObrikObject>::create(lineData.data(), ProviderList(), &session);
        // The owners are linked from dimmer to line to server before the first use. The topic
        // expected below carries the line's id 24 ahead of the dimmer's 131.
        line->setOwner(server);
        const auto record = providerRecord(131, P::ObrikDimmer, {{"devEui", "70B3D5E75E000131"}}, 24);
        ObrikDmObject dimmer(record.data(), &session);
        dimmer.setOwner(line);
        QCOMPARE(dimmer.euiAddress(), QString("70B3D5E75E000131"));
        QCOMPARE(registeredUnits(session, 131), 0);
        QCOMPARE(dimmer.subscribe(), 1);
        QCOMPARE(registeredUnits(session, 131), 10);
        // The class id for the brightness level exists, but the dimmer registers no unit for it,
        // so it is not one of the ten.
        QVERIFY(!session.variableManager()->reader({131, Zenkot::ClassId::ObrikDimmer_BrightnessLevel}));
        QCOMPARE(session.variableManager()->reader({131, Zenkot::ClassId::ObrikDimmer_Tilt}), dimmer.tilt());
        // One wildcard topic covers all ten units; a subscription for each unit would make this
        // list longer.
        QCOMPARE(topics->subscribed.size(), 1);
        QVERIFY2(topics->subscribed.first().startsWith("Zenkot/State/7/") && topics->subscribed.first().endsWith("/24/ObrikDimmer/131/#"),
                 qPrintable(topics->subscribed.first()));

        const QDateTime clock(QDate(2026, 3, 2), QTime(10, 0));
        // The values test the unit types: -5 needs a signed byte, and 60000 is above 32767, so it
        // would not survive a signed 16-bit unit.
        deliver(session, request(Zenkot::Action::state, 131, Zenkot::ClassId::ObrikDimmer_Tilt,
                                 Zenkot::makeAtomData<qint8>(-5)));
        deliver(session, request(Zenkot::Action::state, 131, Zenkot::ClassId::ObrikDimmer_Illumination,
                                 Zenkot::makeAtomData<quint16>(60000)));
        deliver(session, request(Zenkot::Action::state, 131, Zenkot::ClassId::ObrikDimmer_Time,
                                 Zenkot::makeAtomData<QDateTime>(clock)));
        QCOMPARE(dimmer.tilt()->stored().value, qint8(-5));
        QCOMPARE(dimmer.illumination()->stored().value, quint16(60000));
        QCOMPARE(dimmer.time()->stored().value, clock);

        QCOMPARE(dimmer.unsubscribe(), 0);
        // Comparing the whole lists shows that the very topic that was subscribed is given back,
        // and nothing else.
        QCOMPARE(topics->unsubscribed, topics->subscribed);
        QCOMPARE(registeredUnits(session, 131), 0);

        RecordingManager gateway;
        ObrikDmCouple couple(record.data(), &gateway);
        // Unlike the object, the couple registers its ten units on construction, without being
        // used first.
        QCOMPARE(registeredUnits(gateway, 131), 10);
        QVERIFY(couple.stateItems().isEmpty());
        QVERIFY(!couple.time().isValid());
        // Before anything is set, a get for the tilt is answered with 0, while the time reads as
        // invalid. After the set of -7 the same get returns -7, so the couple answers from what it
        // was last told.
        QCOMPARE(answer(gateway, 131, Zenkot::ClassId::ObrikDimmer_Tilt), QJsonValue(0));
        deliver(gateway, request(Zenkot::Action::set, 131, Zenkot::ClassId::ObrikDimmer_Tilt,
                                 Zenkot::makeAtomData<qint8>(-7)));
        QCOMPARE(couple.tilt(), qint8(-7));
        QCOMPARE(answer(gateway, 131, Zenkot::ClassId::ObrikDimmer_Tilt), QJsonValue(-7));
    }

    void dali2InstanceTypesTable()
    {
        // Maps are compared as a whole, so an extra key fails the test just as a wrong value does.
        // Two keys share each value: 52 and 67 give 4, 53 and 68 give 3.
        const QMap<int, quint8> expected{{52, 4}, {53, 3}, {67, 4}, {68, 3}};
        QCOMPARE(dali2InstanceTypes(), expected);
    }

    // A mediator holds one use of its shell: the shell lives on (registered)
    // after every other holder let go, and goes with the mediator.
    void mediatorHoldsItsShell_data()
    {
        QTest::addColumn<bool>("dali");
        QTest::newRow("DALI line") << true;
        QTest::newRow("Nesk server") << false;
    }
    void mediatorHoldsItsShell()
    {
        QFETCH(bool, dali);
        RecordingManager session;
        QSharedPointer<QObject> mediator;
        // A weak pointer, so that the test can watch the shell without keeping it alive.
        QWeakPointer<HardwareShell> watched;
        QPair<int, int> key;
        // Records, provider list and strong pointers are all local to the branch. When the block
        // ends the mediator is the only holder left, which is the situation the checks below need.
        if (dali) {
            const auto gear = providerRecord(41, P::DaliDimmer, binding(BusBinding::Device, 1), 40);
            const ProviderList providers{QSharedPointer<ProviderShell>(new JointDaliDmRlObject(gear.data(), &session))};
            const auto record = managerRecord(40, M::Dali);
            const auto manager = QSharedPointer<ManagerObject>(new DaliObject(record.data(), providers, &session));
            mediator = daliMediator(manager, true, nullptr);
            watched = manager;
            key = {40, Zenkot::ClassId::Dali_Bus};
        } else {
            const auto record = serverRecord(12, S::Nesk);
            const auto server = QSharedPointer<ServerObject>(new NeskObject(record.data(), {}, &session));
            mediator = EntityCreators::global().neskMediator(server, true);
            watched = server;
            key = {12, Zenkot::ClassId::Nesk_Properties};
        }
        QVERIFY(mediator);
        QVERIFY(watched);
        // The count of 1 is the mediator's own use, since the test never calls subscribe(). That
        // use is also what keeps the unit registered under key.
        QCOMPARE(watched.toStrongRef()->useCount(), 1);
        QVERIFY(session.variableManager()->reader(key));
        // Dropping the mediator must do two things: end its use, which removes the registration,
        // and release the last strong pointer, which destroys the shell.
        mediator.reset();
        QVERIFY(!watched);
        QVERIFY(!session.variableManager()->reader(key));
    }

    // With the request flag (not a broker project) each mediator asks once:
    // a DALI line for its bus state (the request pending on the bus unit),
    // a Nesk server for its properties; without it nothing is sent.
    void mediatorRequests_data()
    {
        QTest::addColumn<bool>("request");
        QTest::newRow("request") << true;
        QTest::newRow("broker project") << false;
    }
    void mediatorRequests()
    {
        // The fetched variable hides the helper function request() for the rest of this method, so
        // items cannot be built with that helper here.
        QFETCH(bool, request);
        Line line(40, M::Vantoro);
        const QSharedPointer<ManagerObject> manager = line.build();
        const QSharedPointer<QObject> mediator = daliMediator(manager, request, nullptr);
        // The bus unit keeps its open requests by request id, which is how a later answer finds
        // its request.
        const auto *bus = dynamic_cast<Zenkot::JIFRLDaliManager *>(manager.data())->bus();
        QCOMPARE(line.session.sent.size(), request ? 1 : 0);
        QCOMPARE(bus->requests.size(), request ? 1 : 0);
        if (request) {
            const Zenkot::SynItem &item = *line.session.sent.first();
            QCOMPARE(item.action, Zenkot::Action::get);
            QCOMPARE(item.address()->id, 40);
            QCOMPARE(item.address()->classId, int(Zenkot::ClassId::Vantoro_Bus));
            QVERIFY(item.dataAs<Zenkot::BusGetRequestData>());
            // The id of the item that was sent must be the one the unit waits for, with the action
            // recorded as a get.
            QCOMPARE(bus->requests.value(item.requestId()), Zenkot::Action::get);
        }

        // A fresh session, so the count of sent items starts at zero for the Nesk half.
        RecordingManager session;
        const auto record = serverRecord(12, S::Nesk);
        const auto server = QSharedPointer<ServerObject>(new NeskObject(record.data(), {}, &session));
        const QSharedPointer<QObject> nesk = EntityCreators::global().neskMediator(server, request);
        QCOMPARE(session.sent.size(), request ? 1 : 0);
        if (request) {
            QCOMPARE(session.sent.first()->action, Zenkot::Action::get);
            QCOMPARE(session.sent.first()->address()->classId, int(Zenkot::ClassId::Nesk_Properties));
        }
    }

    // A recorded scan of a DALI line: every matching provider gets its
    // device's identity, types and settings; a DALI-2 sensor only its own
    // instance type; a device type outside the gear and sensor ranges only
    // the type list; a gear without identity one warning; an empty bus
    // state changes nothing.
    void daliScanApplied()
    {
        Line line(40, M::Dali);
        auto *dimmer = line.add<JointDaliDmRlObject>(101, P::DaliDimmer, binding(BusBinding::Device, 1));
        // Same device address as dimmer: the scan has to be written to every provider bound to the
        // device, not just to the first match.
        auto *twin = line.add<JointDaliDmRlObject>(106, P::DaliDimmer, binding(BusBinding::Device, 1));
        line.add<BareGear>(102, P::DaliDimmer, binding(BusBinding::Device, 2));
        auto *relay = line.add<JointDaliDmRlObject>(103, P::DaliRelay, binding(BusBinding::Device, 7));
        // Group 1 shares its number with device 1. It must stay untouched, which shows that the
        // kind of binding is compared and not only the number.
        auto *grouped = line.add<JointDaliDmRlObject>(107, P::DaliDimmer, binding(BusBinding::Group, 1));
        // One binding object serves both sensors. Each record is built inside add(), so changing
        // the instance afterwards affects only the next sensor.
        QJsonObject sensor = binding(BusBinding::Device, 10);
        sensor.insert("instance", 0);
        auto *light = line.add<JointDali2LSObject>(104, P::DaliLightSensor, sensor);
        sensor.insert("instance", 1);
        auto *presence = line.add<JointDali2PSObject>(105, P::DaliPresenceSensor, sensor);
        const QSharedPointer<ManagerObject> manager = line.build();
        // Declared before the mediator, which is given its address, so the scan outlives it.
        Zenkot::Scan scan;
        const QSharedPointer<QObject> mediator = daliMediator(manager, false, &scan);

        // Has to exist before the delivery, because the warnings checked below are logged while
        // the state is applied.
        TestSupport::MessageCapture capture;
        const QJsonObject recorded = scanFixture("dali");
        QVERIFY(!recorded.isEmpty());
        deliverBusState(line.session, 40, Zenkot::ClassId::Dali_Bus, recorded);
        QVERIFY(scan.scanData(40));

        for (JointDaliDmRlObject *gear : {dimmer, twin}) {
            QVERIFY(gear->gtin()->stored().isValid());
            QCOMPARE(gear->gtin()->stored().value, QString("4012345000017"));
            QCOMPARE(gear->types()->stored().value, (QVector<quint8>{6}));
            QCOMPARE(gear->maxLevelRaw()->stored().value, quint8(200));
            QCOMPARE(gear->minLevelRaw()->stored().value, quint8(10));
        }
        QVERIFY(!grouped->gtin()->stored().isValid());
        QCOMPARE(capture.count(QtWarningMsg, "unexpected scan data of provider: 102 entry type: DaliDimmer"), 1);
        // The looser count must also be 1: the bare gear at address 2 is warned about, and no
        // other provider is.
        QCOMPARE(capture.countContaining(QtWarningMsg, "unexpected scan data"), 1);
        // Type 42 writes the type list alone.
        QCOMPARE(relay->types()->stored().value, (QVector<quint8>{42}));
        QVERIFY(relay->types()->stored().isValid());
        QVERIFY(!relay->maxLevelRaw()->stored().isValid());
        // Each sensor takes its own instance of the shared device.
        QCOMPARE(light->gtin()->stored().value, QString("4012345000048"));
        // The two dead times differ, 4 for instance 0 and 3 for instance 1, so a mix-up of the
        // instances would show.
        QCOMPARE(light->deadTime()->stored().value, quint8(4));
        QCOMPARE(light->hysteresis()->stored().value, quint8(7));
        QCOMPARE(presence->deadTime()->stored().value, quint8(3));
        QCOMPARE(presence->holdTime()->stored().value, quint8(30));
        QCOMPARE(presence->operationMode()->stored().value, quint8(1));

        capture.clear();
        deliverBusState(line.session, 40, Zenkot::ClassId::Dali_Bus, QJsonObject());
        QCOMPARE(capture.count(QtWarningMsg, "Bus state data is empty"), 1);
        QCOMPARE(dimmer->maxLevelRaw()->stored().value, quint8(200));
        QVERIFY(scan.scanData(40));
    }

    // A recorded Vantoro scan reaches the gear on its channel; a tunable
    // white there is never written.
    void vantoroScanApplied()
    {
        Line line(41, M::Vantoro);
        // add() by name returns the general provider type, so the cast also confirms that the
        // tables create the expected class.
        auto *dimmer = dynamic_cast<VantoroDmRlObject *>(line.add("VantoroDmRlObject", 111, P::VantoroDimmer,
                                                                  {{"channel", 3}}));
        auto *white = dynamic_cast<VantoroDmRlObject *>(line.add("VantoroDmRlObject", 112, P::VantoroTunableWhite,
                                                                 {{"channel", 11}}));
        QVERIFY(dimmer && white);
        const QSharedPointer<ManagerObject> manager = line.build();
        Zenkot::Scan scan;
        const QSharedPointer<QObject> mediator = daliMediator(manager, false, &scan);
        // The values checked next can only come from the fixture, so a missing file fails the test
        // there.
        deliverBusState(line.session, 41, Zenkot::ClassId::Vantoro_Bus, scanFixture("vantoro"));
        QCOMPARE(dimmer->version()->stored().value, QString("21"));
        QCOMPARE(dimmer->maxLevelRaw()->stored().value, quint8(222));
        // Invalid stored values mean the unit was never written, which is stricter than comparing
        // with a default value.
        QVERIFY(!white->version()->stored().isValid());
        QVERIFY(!white->types()->stored().isValid());
    }

    // Over a private broker with the Tolvex layout: the mediator's get goes
    // out on the line's command topic, and a bus state published on its
    // "Bus" topic is applied to the line's gear.
    void busStateOverTheBroker()
    {
        // Two separate sets of options are needed: these for the session and its source, the ones
        // below for the entities and their topics. Both must agree on the Tolvex layout and be set
        // before the session and the shells are created.
        Synchronizer::SessionOptions::setProvider([] {
            Synchronizer::SessionOptions options;
            options.projectSrc = Synchronizer::SessionOptions::MQTT;
            options.useTolvexProto = true;
            return options;
        });
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.useTolvexProto = true;
            return options;
        });
        TestSupport::PrivateBroker broker;
        QVERIFY(broker.start());
        // Published as retained, so the session gets the project although it connects only later.
        // The 91 in the topic is the project id used in the rest of the test.
        QVERIFY(broker.publish({"-t", "Project/91/Kpz", "-f", m_archive, "-r"}));
        // An independent client watches the command topics, so the get is seen as it leaves the
        // broker. With -v each line starts with the topic, which is what the check on the command
        // relies on.
        QProcess commands;
        commands.start("mosquitto_sub", broker.clientArguments() + QStringList{"-v", "-t", "Tolvex/Renew/#"});
        QVERIFY(commands.waitForStarted());

        Synchronizer::LKiroSession session;
        QByteArray parameters;
        {
            // The stream carries no field names, so the order and types written here, URL, int,
            // bool, are the format itself and must match what kpzStart() reads.
            QDataStream stream(&parameters, QIODevice::WriteOnly);
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(Synchronizer::ProjectType::broker, parameters, QString());
        // Runs the event loop while waiting; the connection and the loading of the project need it
        // to make progress.
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), 15000);
        session.mqttManager()->setProjectId(91);

        // Id 3 matches the default server of managerRecord(), so the line's record points to this
        // server.
        const auto serverData = serverRecord(3, S::Tolvex);
        const auto server = QSharedPointer<TolvexObject>::create(serverData.data(), ServerShell::Managers(), &session);
        const auto record = managerRecord(40, M::Dali);
        ProviderList providers;
        const auto gearRecord = providerRecord(101, P::DaliDimmer, binding(BusBinding::Device, 1), 40);
        auto *gear = new JointDaliDmRlObject(gearRecord.data(), &session);
        providers << QSharedPointer<ProviderShell>(gear);
        const auto line = QSharedPointer<ManagerObject>(new DaliObject(record.data(), providers, &session));
        line->setOwner(server);
        // Let the subscription of the line's topic settle before the get.
        QTest::qWait(300);
        Zenkot::Scan scan;
        // The request flag is set, so creating the mediator is what sends the get awaited below.
        QSharedPointer<QObject> mediator = daliMediator(line, true, &scan);

        QTRY_VERIFY_WITH_TIMEOUT(commands.canReadLine(), 10000);
        const QString command = QString::fromUtf8(commands.readLine());
        QVERIFY2(command.startsWith("Tolvex/Renew/91/") && command.contains("/40"), qPrintable(command));

        // The topic is taken from the line itself, so the state is published where the line
        // listens; the check then pins down its form.
        const QString topic = line->stateTopics(91, {QStringLiteral("Bus")}).first();
        QVERIFY2(topic.startsWith("Tolvex/State/91/") && topic.endsWith("/Dali/40/Bus"), qPrintable(topic));
        // A packet wraps the value together with its time. The payload is the same fixture as in
        // daliScanApplied(), so device 1 must again give 4012345000017 and a highest level of 200.
        Zenkot::TolvexPacket packet(QDateTime::currentDateTime());
        packet.value = scanFixture("dali");
        const QByteArray message = QJsonDocument(packet.save()).toJson(QJsonDocument::Compact);
        // Retained: it waits for the line's subscription if that is still on its way.
        QVERIFY(broker.publish({"-t", topic, "-m", QString::fromUtf8(message), "-r"}));
        QTRY_VERIFY_WITH_TIMEOUT(gear->gtin()->stored().isValid(), 10000);
        QCOMPARE(gear->gtin()->stored().value, QString("4012345000017"));
        QCOMPARE(gear->maxLevelRaw()->stored().value, quint8(200));

        // The mediator goes first, so that its use of the line ends while the session is still
        // running. Waiting after kill() lets the process end before its QProcess object is
        // destroyed.
        mediator.reset();
        commands.kill();
        commands.waitForFinished();
        session.kpzStop();
    }
};

#include "support/testmain.h"
// The test class is declared in this source file and uses Q_OBJECT, so the generated .moc file has
// to be included after it, or the meta-object code would be missing at link time.
PAVIK_TEST_GUILESS_MAIN(TestServers)
#include "tst_servers.moc"
