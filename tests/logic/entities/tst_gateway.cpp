// The gateway-side model: the factory's passes, kinds and DALI-2 headers on
// in-memory projects, and demo answers end to end through the gateway
// service on a packed fixture with test couples.
#include "loopbacktesting.h"

#include "app/monotonicclock.h"
#include "bam/root.h"
#include "logic/entities/historycouple.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/loopback/historylbkresource.h"
#include "synchronizer/gatewaytesting.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/tooltesting.h"
#include "synchronizer/zlxclient.h"
#include "zenkot/atomdata.h"

#include "support/messagecapture.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using namespace LoopbackTesting;
using GatewayTesting::Packet;
using Synchronizer::LKiroPacketType;
using Synchronizer::PacketIO;
using Synchronizer::QZlxService;
using Synchronizer::ZlxClient;
using Synchronizer::ZlxSrcType;

namespace {

// A DALI-2 instance couple that can be rebound as a client would.
class TestDali2Couple : public Dali2PvdCouple
{
public:
    using Dali2PvdCouple::Dali2PvdCouple;
    // Rebinding is a protected step of the couple, so bindTo opens it to the test with the binding
    // kind and the middle argument fixed; the device number is the part that varies.
    int classId() const override { return Zenkot::ClassId::Hardware; }
    void bindTo(quint8 device) { rebind(Bam::BusBinding::Device, 0, device); }
};

// Minimal concrete server: the template leaves the class id to its subclass, and the passes need
// something to register under TolvexCouple.
class TestServerCouple : public ServerCplTemplate<Bam::Attributes>
{
public:
    using ServerCplTemplate::ServerCplTemplate;
    int classId() const override { return Zenkot::ClassId::Tolvex; }
};

// Stands behind the DaliCouple kind, so that a provider built with manager 5 has a real couple to
// be owned by.
class TestManagerCouple : public ManagerCplTemplate<Bam::Attributes>
{
public:
    using ManagerCplTemplate::ManagerCplTemplate;
    int classId() const override { return Zenkot::ClassId::Hardware; }
};

// A couple of any kind, with what the factory handed it.
class TestKindCouple : public TestCouple
{
public:
    // The couple keeps the list handed in as parts, which defaults to empty. The creators below
    // pass three arguments and note what else they received as dynamic properties instead.
    TestKindCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session,
                   const EngineryShell::Providers &parts = {})
        : TestCouple(record, providers, session), parts(parts)
    {
    }
    // Counts calls and does no work, so a test can tell that building a couple did not start it
    // and that one startEngineries call reaches it once.
    void start() override { ++starts; }
    // Returns exactly one variable, with the couple's id as its value and key index 2. That fixed
    // count of one lets a test compare the number of initial variables with the number of couples.
    QVector<Synchronizer::Variable> stateVariables() override
    {
        Synchronizer::Value value;
        value.setInt(id());
        return {Synchronizer::Variable(Synchronizer::VariableManager::makeKey(id(), 2), value)};
    }
    EngineryShell::Providers parts;
    int starts = 0;
};

// Adds nothing but the inherited constructors; its use is as a distinct type for the ClimateCouple
// creator.
class TestSubgineryCouple : public TestLightingCouple
{
public:
    using TestLightingCouple::TestLightingCouple;
};

// R::create returns a raw pointer that goes straight into a shared data pointer, so the list owns
// the record from the start. A caller can still edit the record through last() until the next
// append.
template<typename R>
void append(JsonRecordList<R> &list, const QJsonObject &json)
{
    list.append(QSharedDataPointer<R>(R::create(json)));
}

// Builds a provider record tied to a manager. A device of 0 is a real address and gets a binding,
// while the default of -1 leaves the attributes out altogether, as for providers whose binding
// plays no part in the test.
QJsonObject providerJson(int id, const QString &type, int manager, int device = -1)
{
    QJsonObject json = entityJson(id, type);
    json.insert("managerID", manager);
    if (device >= 0)
        json.insert("attributes", QJsonObject{{"binding", "Device"}, {"device", device}, {"instance", 0}});
    return json;
}

// Builds creator tables in which few kinds are known, so a test can tell a registered kind from an
// unknown one. When built is given, it must outlive the returned creators, because the lambdas
// keep the bare pointer and write through it at each build.
CoupleCreators testCreators(QVector<QString> *built = nullptr)
{
    CoupleCreators creators;
    // The three DALI-2 instance kinds share one couple class here, since the header tests look at
    // the binding and not at what the instance measures.
    for (const char *name : {"JointDali2LSCouple", "JointDali2PSCouple", "JointDali2BtnCouple"})
        creators.providers.insert(name, CoupleCreators::provider<TestDali2Couple>());
    creators.managers.insert("DaliCouple", CoupleCreators::manager<TestManagerCouple>());
    creators.servers.insert("TolvexCouple", CoupleCreators::server<TestServerCouple>());
    for (const char *name : {"TmpSensorCouple", "IndicatorCouple", "ShutterCouple_", "DimmingLightCouple"}) {
        // Both captures are copies. The name is a pointer to a string literal, which lives as long
        // as the program, so the lambda may run long after this loop has ended.
        creators.engineries.insert(name, [built, name](const Bam::Enginery *record,
                                                       ProviderList &providers,
                                                       Synchronizer::IKiroManager *manager) -> EngineryCouple * {
            if (built)
                built->append(QString::fromLatin1(name));
            return new TestKindCouple(record, providers, manager);
        });
    }
    // Notes how many part couples the factory resolved in a property. It does not add to built, so
    // units stay out of the list of names that the passes test compares.
    creators.ventilationUnit = [](const Bam::Enginery *record, EngineryList &parts,
                                  ProviderList &providers, Synchronizer::IKiroManager *manager) {
        auto *unit = new TestKindCouple(record, providers, manager);
        unit->setProperty("parts", parts.size());
        return unit;
    };
    // Records two results of the earlier passes: how many lighting areas the factory knows and how
    // many engineries use the area's first provider. An area without providers looks up -1, an id
    // no test record has, and gets 0.
    creators.lightingArea = [](const Bam::Enginery *record, ProviderList &providers,
                               Synchronizer::IKiroManager *manager, const QSet<int> &areas,
                               const QMap<int, QSet<int>> &users) {
        auto *area = new TestKindCouple(record, providers, manager);
        area->setProperty("areas", areas.size());
        area->setProperty("users", users.value(providers.isEmpty() ? -1 : providers.first()->id()).size());
        return area;
    };
    creators.subgineries.insert("ClimateCouple", CoupleCreators::subginery<TestSubgineryCouple>());
    return creators;
}

// Keeps the order of the children, so a comparison checks the order in the subginery as well as
// its members.
QVector<int> childIds(const SubgineryCouple &subginery)
{
    QVector<int> ids;
    for (const auto &child : subginery.children())
        ids << child->id();
    return ids;
}

} // namespace

// The slots share one session recorder, one clock and one packed archive. Options, recordings and
// factories are process-wide, so initTestCase installs them, single tests replace some of them,
// and cleanupTestCase puts them back.
class TestGateway : public QObject
{
    Q_OBJECT

    MonotonicClock m_clock;
    // Shared by the models built directly in a test; init() empties it before each test function
    // so that one test's records do not reach the next.
    RecordingManager m_session;
    // Holds the packed archive and deletes it with the test object, so the archive path is valid
    // for as long as the slots run.
    QTemporaryDir m_dir;
    QString m_archive;

    // Collects packets until one satisfies done (or 15 s pass).
    template<typename Done>
    QVector<Packet> readUntil(PacketIO &session, QIODevice &device, Done done)
    {
        // Gathers what arrives before the match too, because callers look for earlier packets,
        // such as the ack that precedes a state.
        QVector<Packet> packets;
        QElapsedTimer clock;
        clock.start();
        // On a timeout the packets read so far are returned with no error, so the caller has to
        // check that the wanted one is among them.
        while (clock.elapsed() < 15000) {
            const QVector<Packet> read = GatewayTesting::readPackets(session, device);
            // The whole batch is added before it is searched. Packets that came in the same read
            // as the match, even after it, are therefore returned and not lost.
            packets += read;
            for (const Packet &packet : read) {
                if (done(packet))
                    return packets;
            }
            // Waiting runs the event loop of this thread, which lets the model and the service do
            // their work between two reads; a plain sleep would stall them.
            QTest::qWait(20);
        }
        return packets;
    }

private slots:
    void initTestCase()
    {
        // The clock is a member, and the global keeps its address, so cleanupTestCase has to clear
        // it before the test object goes away.
        MonotonicClock::setInstance(&m_clock);
        RecordingCache::setFolder(fixture("recordings"));
        // Drops what was cached before the folder changed, so that recordings are read from the
        // fixture.
        RecordingCache::reset();
        m_archive = m_dir.filePath("demo.kpz");
        // The archive is packed once and serves both the broker test and the two demo rows.
        QVERIFY(ToolTesting::runTool(QStringLiteral(KPZ_TOOL), {"pack", fixture("demo"), m_archive}));
        Synchronizer::SessionOptions::setProvider([] { return GatewayTesting::zenkotOptions(); });
    }
    void cleanupTestCase()
    {
        // Pool tasks may still use the hooks and providers cleared below, so they have to finish
        // first.
        QThreadPool::globalInstance()->waitForDone();
        QZlxService::setGatewayModelFactory(nullptr);
        Synchronizer::KpzDataLoader::setAfterLoadHook(nullptr);
        Synchronizer::SessionOptions::setProvider(nullptr);
        EntityOptions::setProvider(nullptr);
        RecordingCache::setFolder(QStringLiteral(":/JSONs/"));
        RecordingCache::reset();
        MonotonicClock::setInstance(nullptr);
    }
    // Runs before each test function and each data row.
    void init() { m_session.clear(); }

    void dali2InstancesShareTheirDevicesHeader()
    {
        // Providers 1 to 3 sit at device 3 of manager 5, and provider 4 sits at device 3 of
        // manager 6. The pair of manager and device, not the device number alone, decides which
        // header an instance joins.
        Bam::Root project;
        append(project.providers, providerJson(1, "DaliLightSensor", 5, 3));
        append(project.providers, providerJson(2, "DaliPresenceSensor", 5, 3));
        append(project.providers, providerJson(3, "DaliPushButton", 5, 3));
        append(project.providers, providerJson(4, "OstrelDaliLightSensor", 6, 3));
        LbkEntities model(&m_session, 1, testCreators());
        LbkEntities::Excluded excluded;
        for (const auto &record : project.providers)
            model.buildProvider(record.constData(), excluded);
        // The model keeps couples under a general type; the cast gives access to bindTo and yields
        // null for an id built as some other class.
        auto instance = [&model](int id) { return dynamic_cast<TestDali2Couple *>(model.provider(id).data()); };

        JointDali2Header *shared = instance(1)->header();
        QVERIFY(shared);
        QCOMPARE(instance(2)->header(), shared);
        QCOMPARE(instance(3)->header(), shared);
        QCOMPARE(shared->instanceCount(), quint16(3));
        // Compares addresses, not contents: the header has to refer to the model's own table for
        // manager 5, so that a rebinding finds headers the model already knows.
        QVERIFY(&shared->headers() == &model.dali2Headers().at(5));
        // Another manager's device at the same address has its own.
        QVERIFY(instance(4)->header() != shared);
        QCOMPARE(int(model.dali2Headers().size()), 2);
        QCOMPARE(model.dali2Headers().at(5).size(), 1);

        // A rebinding leaves the old device for the header of the new one.
        instance(2)->bindTo(9);
        // The instance changes header by itself during the rebinding. The lookup below, by address
        // and manager, must then find this same object and not create a second one.
        JointDali2Header *moved = instance(2)->header();
        QVERIFY(moved && moved != shared);
        QCOMPARE(moved, model.dali2Header(Zenkot::BusAddress(Bam::BusBinding::Device, 9), 5));
        // The three instances of device 3 become two, and the new header for device 9 starts with
        // one. Manager 5 now has two headers, for devices 3 and 9.
        QCOMPARE(shared->instanceCount(), quint16(2));
        QCOMPARE(moved->instanceCount(), quint16(1));
        QCOMPARE(instance(1)->header(), shared);
        QCOMPARE(model.dali2Headers().at(5).size(), 2);
        // Back again: joins the existing header; none is removed.
        instance(2)->bindTo(3);
        QCOMPARE(instance(2)->header(), shared);
        // The count is back at three, while the table still has two entries because the header of
        // device 9 stays although its one instance has left.
        QCOMPARE(shared->instanceCount(), quint16(3));
        QCOMPARE(model.dali2Headers().at(5).size(), 2);
    }

    void passesFollowTheKindTables()
    {
        // The kind tables depend on these options, as the shutter check at the end shows, so they
        // are set before anything is built.
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.projectSrc = EntityOptions::Demo;
            options.useJSONPacketsInDemo = true;
            return options;
        });
        Bam::Root project;
        append(project.providers, providerJson(1, "DaliLightSensor", 5, 3));
        append(project.providers, providerJson(2, "KnxDimmer", 7));
        append(project.providers, providerJson(3, "BolidRelay", 7));
        append(project.providers, providerJson(4, "VantoroTunableWhite", 5));
        // Four manager kinds under one id, none of them in the test creators. They are here to
        // show that they raise no message, unlike Modbus below.
        for (const char *type : {"Mercury", "Ews", "Knx", "Script"})
            append(project.managers, entityJson(7, type));
        append(project.managers, entityJson(5, "Dali"));
        // The server id has to be set while this record is still the last one, so it comes before
        // the next append. It is what makes server 9 the owner of manager 5.
        project.managers.last()->serverID = 9;
        append(project.managers, entityJson(8, "Modbus"));
        append(project.servers, entityJson(9, "Tolvex"));
        append(project.servers, entityJson(10, "Nesk"));
        QJsonObject sensor = entityJson(20, "TemperatureSensor");
        // One ingredient exists and one does not: the couple must get provider 1 and log 99 as
        // missing.
        sensor.insert("recipe", QJsonObject{{"ingredients", QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 99}}}}});
        append(project.engineries, sensor);
        for (const auto &row : QVector<QPair<int, QString>>{{21, "Camera"}, {22, "DoorPhone"}, {23, "Panel"},
                                                              {24, "InflowAirPipe"}, {25, "OutflowAirPipe"},
                                                              {26, "MeetingRoom"}, {27, "Workplace"},
                                                              {28, "Door"}, {29, "Indicator"}, {30, "Shutter"},
                                                              {31, "Blind"}, {32, "Thermoregulator"}})
            append(project.engineries, entityJson(row.first, row.second));
        QJsonObject unit = entityJson(33, "VentilationUnit");
        // Of the three parts, 20 has a couple, 32 is a kind without one and 404 has no record, so
        // one part should reach the creator.
        unit.insert("attributes", QJsonObject{{"engineries", QJsonArray{20, 32, 404}}});
        append(project.engineries, unit);
        append(project.engineries, entityJson(34, "VentilationUnit"));
        QJsonObject area = entityJson(35, "LightingArea");
        area.insert("recipe", QJsonObject{{"ingredients", QJsonArray{QJsonObject{{"id", 1}}}}});
        append(project.engineries, area);
        append(project.engineries, entityJson(36, "LightingArea"));
        QJsonObject climate = subgineryJson(40, "Climate", 3);
        // Mixes ids that become children (20, 29, 33), kinds that are excluded (21 to 25), one id
        // with a record but no couple (26) and one with no record (404).
        climate.insert("engineries", QJsonArray{20, 21, 22, 23, 24, 25, 26, 29, 33, 404});
        append(project.subgineries, climate);
        append(project.subgineries, subgineryJson(41, "Coworking", 3));
        append(project.subgineries, subgineryJson(42, "Unknown", 3));

        QVector<QString> built;
        // Capturing starts before the first build, since the checks below read the messages of all
        // the passes.
        TestSupport::MessageCapture messages;
        LbkEntities model(&m_session, 1, testCreators(&built));
        LbkEntities::Excluded excluded;
        // The passes run from the hardware up to the subgineries, as later ones look up earlier
        // results: an enginery needs its providers, and a subginery its engineries.
        for (const auto &record : project.providers)
            model.buildProvider(record.constData(), excluded);
        for (const auto &record : project.managers)
            model.buildManager(record.constData(), excluded);
        for (const auto &record : project.servers)
            model.buildServer(record.constData(), excluded);
        for (const auto &record : project.engineries)
            model.buildEnginery(record.constData(), excluded);
        // Areas and units wait until the other engineries exist. An area is given the full set of
        // areas and the users of its providers, and a unit needs the couples of its parts. Both
        // come before the subgineries, because unit 33 is a child of subginery 40.
        model.buildLightingAreas();
        model.buildVentilationUnits();
        for (const auto &record : project.subgineries)
            model.buildSubginery(record.constData(), excluded);

        // Kinds without couples are left out of the subginery silently.
        QCOMPARE(excluded, QVector<int>({21, 22, 23, 24, 25}));
        // Ids 20, 29 and 30 in record order. Units and areas have their own creators, which do not
        // write to this list.
        QCOMPARE(built, QVector<QString>({"TmpSensorCouple", "IndicatorCouple", "ShutterCouple_"}));
        QVERIFY(model.subginery(40));
        QCOMPARE(childIds(*model.subginery(40)), QVector<int>({20, 29, 33}));
        // A copy of the messages up to this point; what the model logs later is not in it.
        const QStringList debug = messages.texts(QtDebugMsg);
        // Matches the start of a line and keeps the logged order, which the comparisons below
        // depend on.
        auto lines = [&debug](const QString &fragment) {
            QStringList found;
            for (const QString &line : debug) {
                if (line.startsWith(fragment))
                    found << line;
            }
            return found;
        };
        // BolidRelay comes first although KnxDimmer was built before it, so KnxDimmer was passed
        // over without a message and the second line belongs to VantoroTunableWhite.
        QCOMPARE(lines("Unknown provider type:").size(), 2);
        QVERIFY(lines("Unknown provider type:").first().contains("BolidRelay"));
        QCOMPARE(lines("Unknown manager type:").size(), 1);
        // The id at the end is that of the Modbus manager, so the four managers with id 7 stayed
        // silent.
        QVERIFY(lines("Unknown manager type:").first().endsWith(" 8"));
        QCOMPARE(lines("Unknown server type:").size(), 1);
        // Door, Blind (no couple yet) and Thermoregulator.
        QCOMPARE(lines("Unknown enginery type:").size(), 3);
        QCOMPARE(lines("Unknown subginery type:").size(), 1);
        QCOMPARE(lines("Provider not found:"), QStringList({"Provider not found: 99"}));
        // These come from subginery 40. Unit 33 was built earlier and also lists 404, but adds no
        // line of its own, or 404 would come first.
        QCOMPARE(lines("Enginery not found:"), QStringList({"Enginery not found: 26", "Enginery not found: 404"}));
        QCOMPARE(lines("Ventilation unit without attributes").size(), 1);

        // Hardware owners and recipes.
        QVERIFY(model.provider(1)->owner() == qSharedPointerCast<IEntity>(model.manager(5)));
        QVERIFY(model.manager(5)->owner() == qSharedPointerCast<IEntity>(model.server(9)));
        QCOMPARE(model.enginery(20)->providers().size(), 1);
        // Sensor 20 and area 35 both name provider 1 in their recipes, which also explains the
        // user count of 2 noted by the area below.
        QCOMPARE(model.providerUsers().value(1), QSet<int>({20, 35}));
        // The passes after the engineries.
        QCOMPARE(model.enginery(33)->property("parts").toInt(), 1);
        // Building the unit marks its part: sensor 20 now has unit 33 as its device owner.
        QCOMPARE(model.enginery(20)->devOwnerId(), 33);
        // A unit without attributes is logged but still built, with an empty list of parts.
        QCOMPARE(model.enginery(34)->property("parts").toInt(), 0);
        // Areas 35 and 36 make two; the set is complete even for the first area built.
        QCOMPARE(model.enginery(35)->property("areas").toInt(), 2);
        QCOMPARE(model.enginery(35)->property("users").toInt(), 2);
        // Every couple is the factory's child, the history couple too.
        QCOMPARE(model.history()->parent(), &model);
        QCOMPARE(model.history()->devId(), 1);
        QCOMPARE(model.enginery(29)->parent(), &model);

        // What the gateway emulation asks after every connection.
        QCOMPARE(model.initialVariables(Synchronizer::ILocalGatewayModel::Couples::Engineries).size(),
                 model.engineries().objects.size());
        model.startEngineries();
        QCOMPARE(dynamic_cast<TestKindCouple *>(model.enginery(20).data())->starts, 1);

        // On a Tolvex broker this side still asks for the older shading couple.
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.projectSrc = EntityOptions::MQTT;
            options.useTolvexProto = true;
            return options;
        });
        messages.clear();
        // Index 10 is the shutter: sensor 20 is at index 0 and ids 21 to 32 follow at 1 to 12, so
        // id 30 is at 10. It was built under the demo options, and the same record is now an
        // unknown kind.
        model.buildEnginery(project.engineries.at(10).constData(), excluded);
        QCOMPARE(messages.countContaining(QtDebugMsg, "Unknown enginery type:"), 1);
        // Still the three names from the first pass, so no creator ran for the shutter this time.
        QCOMPARE(built.size(), 3);
        EntityOptions::setProvider(nullptr);
    }

    void aBrokerProjectBuildsNoModel()
    {
        // Installed here as in the demo test, so that the null model at the end comes from the
        // kind of source and not from a skipped installation.
        LbkEntities::install();
        TestSupport::PrivateBroker broker;
        QVERIFY(broker.start());
        // The message is published as retained, so the broker still delivers the archive to a
        // client that connects afterwards.
        QVERIFY(broker.publish({"-t", "Project/88/Kpz", "-f", m_archive, "-r"}));
        ZlxClient client(nullptr, 2000);
        client.connectTo(ZlxSrcType::BROKER, QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port()), QString(), 2,
                         false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        // The project did arrive and load; without this check, a failed load would also leave the
        // service without entities.
        QVERIFY(service->project());
        QVERIFY(!service->entities());
        client.closeDevice(false);
    }

    // A 24 h chart of a test temperature couple and the journal, asked
    // through the gateway service as the session asks, in both forms.
    void demoAnswersThroughTheGatewayService_data()
    {
        // True sends the request as a zenkot item, and false sends it as JSON text inside a framed
        // variable. The chart checks at the end are the same for both.
        QTest::addColumn<bool>("items");
        QTest::newRow("zenkot") << true;
        QTest::newRow("framed") << false;
    }
    void demoAnswersThroughTheGatewayService()
    {
        QFETCH(bool, items);
        EntityOptions::setProvider([items] {
            EntityOptions options;
            options.projectSrc = EntityOptions::Demo;
            options.useJSONPacketsInDemo = items;
            return options;
        });
        // The creators are replaced before the client connects, since that is when the model gets
        // built. The row's flag is captured by value because the global creators outlive this
        // call.
        CoupleCreators::editGlobal([items](CoupleCreators &creators) {
            creators.engineries.insert("TmpSensorCouple", [items](const Bam::Enginery *record,
                                                                  ProviderList &providers,
                                                                  Synchronizer::IKiroManager *manager) {
                return new TestTmpSensorCouple(record, providers, manager, items);
            });
            creators.subgineries.insert("ClimateCouple", CoupleCreators::subginery<TestClimateSubginery>());
        });
        LbkEntities::install();
        TestSupport::TempEnvironment environment;
        ZlxClient client(nullptr, 2000);
        client.connectTo(ZlxSrcType::FILE, m_archive, QString(), 1, false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        auto *model = dynamic_cast<LbkEntities *>(service->entities().data());
        QVERIFY(model);
        // A QObject handles its events and timers in its own thread. This test waits by running
        // the loop of the current thread, so the model has to belong to it.
        QCOMPARE(model->thread(), QThread::currentThread());
        auto *sensor = dynamic_cast<TestTmpSensorCouple *>(model->enginery(30).data());
        QVERIFY(sensor);
        QVERIFY(model->subginery(40));
        QCOMPARE(childIds(*model->subginery(40)), QVector<int>({30}));

        PacketIO session;
        session.setDevice(service);
        session.writeHeader(session.packetHeader(LKiroPacketType::INIT_REQ, 0));
        session.writeInt(1);
        // The reply carries the whole archive, so the reads below wait until the archive and 28
        // more bytes are buffered.
        QTRY_VERIFY_WITH_TIMEOUT(service->bytesAvailable() >= 28 + service->archive().size(), 10000);
        QCOMPARE(session.readHeader().type, qint32(LKiroPacketType::INIT_RSP));
        // The values are dropped, but the reads have to follow the layout of the reply: they leave
        // the stream at the start of the next packet.
        session.readInt();
        session.readInt();
        session.readBytes();
        // The sensors started with the initial burst.
        QTRY_VERIFY_WITH_TIMEOUT(sensor->resource->series().size() > 97, 10000);

        const QDateTime now = m_clock.now();
        // A span of 24 hours with a count of 24 should give 24 blocks of one hour. The key is
        // echoed in the answer and ties it to this request.
        const QJsonObject request{{"algorithm", "candles"},
                                  {"startTime", now.addDays(-1).toString(Qt::ISODateWithMs)},
                                  {"endTime", now.toString(Qt::ISODateWithMs)},
                                  {"count", 24},
                                  {"isOpen", true},
                                  {"key", QUuid::createUuid().toString()}};
        // Identifies the packet item and is separate from the key inside the request: the ack and
        // the state carry this id, and the chart data carries the other one.
        const QUuid requestId = QUuid::createUuid();
        QJsonObject answer;
        if (items) {
            auto *run = new Zenkot::SynItem(&requestId, qint64(0));
            run->action = Zenkot::Action::run;
            run->setAddress(new Zenkot::Address(30, Zenkot::ClassId::TemperatureSensor_Chart));
            run->setData(new Zenkot::AtomData<QJsonObject>(request));
            session.writeHeader(session.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
            session.writeBytes(GatewayTesting::synPacketBytes({run}));
            auto carries = [&requestId](const Packet &packet) {
                for (const QJsonValue &item : packet.items()) {
                    if (QUuid(item["key"].toString()) == requestId)
                        return true;
                }
                return false;
            };
            // Stops at a state, not at the ack, which has the same id but another packet type. The
            // ack is still in the result, since earlier packets are kept.
            const QVector<Packet> packets = readUntil(session, *service, [&](const Packet &packet) {
                return packet.type == LKiroPacketType::ZENKOT_SYN && carries(packet);
            });
            QJsonObject ack;
            QJsonObject state;
            for (const Packet &packet : packets) {
                for (const QJsonValue &item : packet.items()) {
                    if (QUuid(item["key"].toString()) != requestId)
                        continue;
                    (packet.type == LKiroPacketType::ZENKOT_ACK ? ack : state) = item.toObject();
                }
            }
            QVERIFY(!ack.isEmpty());
            QVERIFY(!state.isEmpty());
            const QJsonValue ackValue(ack);
            const QJsonValue stateValue(state);
            QCOMPARE(ackValue["address"]["class"].toInt(), int(Zenkot::ClassId::TemperatureSensor_Chart));
            QCOMPARE(stateValue["address"]["class"].toInt(), int(Zenkot::ClassId::TemperatureSensor_Chart));
            QCOMPARE(state["action"].toString(), QString("state"));
            // Measured from the ack to the state, so it is positive when the state was stamped
            // later.
            const qint64 gap = QDateTime::fromString(ack["timestamp"].toString(), Qt::ISODateWithMs)
                                   .msecsTo(QDateTime::fromString(state["timestamp"].toString(), Qt::ISODateWithMs));
            // 30 ms apart; the upper bound leaves room for a loaded machine.
            QVERIFY2(gap >= 29 && gap < 500, qPrintable(QString::number(gap)));
            // From here on both forms are alike: answer is the bare chart object.
            answer = stateValue["data"]["value"].toObject();
        } else {
            Synchronizer::Value text;
            text.setString(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
            session.writeHeader(session.packetHeader(LKiroPacketType::COMMAND_REQ, 0));
            session.writeInt(1);
            // Couple id and index together form the key. The reply comes back under the same key,
            // so it serves for both sending and matching.
            const quint32 key = Synchronizer::VariableManager::makeKey(30, TestTmpSensorCouple::chartIndex);
            session.writeVariable(Synchronizer::Variable(key, text), true, false);
            const QVector<Packet> packets = readUntil(session, *service, [&](const Packet &packet) {
                for (const Synchronizer::Variable &variable : packet.variables) {
                    if (variable.key() == key)
                        return true;
                }
                return false;
            });
            // If several variables have this key, the last one read is kept.
            for (const Packet &packet : packets) {
                for (const Synchronizer::Variable &variable : packet.variables) {
                    if (variable.key() == key)
                        answer = System::jsonObjectFromString(variable.value().toString());
                }
            }
        }

        const QJsonValue answerValue(answer);
        QCOMPARE(answerValue["key"].toString(), request["key"].toString());
        const QJsonArray blocks = answerValue["data"]["timeBlocks"].toArray();
        // An empty answer after a timeout ends up here or at the key check above, as its blocks
        // would be an empty array.
        QCOMPARE(blocks.size(), 24);
        for (const QJsonValue &block : blocks) {
            QCOMPARE(block["data"]["len"].toInt(), 1);
            // Each hour has at least one sample, which is why the test waited for the recorded
            // series before it sent the request.
            QVERIFY(block["data"]["num"].toInt() >= 1);
        }
        const QJsonObject tail = answerValue["data"]["tailBlock"].toObject();
        const QDateTime tailTime = QDateTime::fromString(tail["time"].toString(), Qt::ISODateWithMs);
        QVERIFY(qAbs(tailTime.msecsTo(m_clock.now())) < 10000);
        // The tail carries the value the sensor had at that moment.
        quint32 latest = 0;
        // The sensor may have added samples since the answer was made, so its newest one is no
        // fair comparison. The loop keeps the last sample not later than the tail's time, which
        // relies on the series being in time order.
        for (const auto &sample : sensor->resource->series()) {
            if (sample.timestamp() <= tailTime)
                latest = sample.value;
        }
        QCOMPARE(tail["last"].toInt(), int(latest));

        // The journal is asked in the zenkot form alone, so the framed row ends with the chart.
        if (items) {
            // A journal request without bounds returns every record.
            HistoryLbkResource *journal = model->history()->resource();
            journal->addRecord(30, Zenkot::ClassId::DimmingLight_On, QJsonObject{{"value", true}});
            journal->addRecord(30, Zenkot::ClassId::DimmingLight_On, QJsonObject{{"value", false}});
            const QUuid journalId = QUuid::createUuid();
            auto *run = new Zenkot::SynItem(&journalId, qint64(0));
            run->action = Zenkot::Action::run;
            // Addressed by 88 and the journal's class, although the two records were added for
            // enginery 30.
            run->setAddress(new Zenkot::Address(88, Zenkot::ClassId::History_Journal));
            run->setData(new Zenkot::AtomData<QJsonObject>(QJsonObject()));
            session.writeHeader(session.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
            session.writeBytes(GatewayTesting::synPacketBytes({run}));
            QJsonObject records;
            // The packets returned are ignored, as the callback itself stores the records. It
            // skips the ack, which has the same key but is no state. After a timeout the records
            // stay empty and the size check fails.
            readUntil(session, *service, [&](const Packet &packet) {
                for (const QJsonValue &item : packet.items()) {
                    if (QUuid(item["key"].toString()) == journalId && item["action"].toString() == "state")
                        records = item["data"]["value"].toObject();
                }
                return !records.isEmpty();
            });
            QCOMPARE(records["journalRecords"].toArray().size(), 2);
        }
        // The session lets go of the service before the client closes it, so it is not left
        // attached to a closed device.
        session.takeDevice();
        client.closeDevice(false);
        // Waits for background work of this row before its temporary environment is destroyed at
        // the end of the function.
        QThreadPool::globalInstance()->waitForDone();
    }
};

#include "support/testmain.h"
// The include after this line is needed because the Q_OBJECT class is declared in a source file,
// so its generated code has to be compiled here.
PAVIK_TEST_GUILESS_MAIN(TestGateway)
#include "tst_gateway.moc"
