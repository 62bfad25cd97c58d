// The DALI line's control over the program's live objects and a recording
// session: the bus requests it sends, what the progress, found and state
// channels make of its progress bar, the address and group it keeps in the
// configurator and the identification of the gear at the address; the
// progress bar's page; then a scan of the embedded demo answered by its
// simulated bus in process, and through a private mosquitto broker.
#include "pagetesting.h"

#include "engine/controls/hardware/dalimgrctrl.h"
#include "engine/langpack.h"
#include "engine/qmltypes.h"
#include "engine/shellresources.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/hardware/dalimanagers.h"
#include "logic/entities/hardwareobjects.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/mqttmanagerobject.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/sessionoptions.h"
#include "zenkot/address.h"
#include "zenkot/atomdata.h"
#include "zenkot/busdata.h"
#include "zenkot/classid.h"
#include "zenkot/units/frlbusfunit.h"
#include "zenkot/units/jifrldali.h"


#include <QDataStream>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJSValue>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace HardwareTesting;
using namespace Quor::Ferlo::Logic::HardwareControls;
using Quor::Ferlo::Logic::BamConfigurator;

namespace {

// Stands in for the progress bar: keeps what the control hands it.
class RecordingBar : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(double progress MEMBER progress)

public:
    // One appendDeviceInfo() call as received. The address stays a QVariant because foundRows()
    // checks its type as well as its value: a JSON number arrives as 3.0, a string as "7".
    struct Row
    {
        int idx;
        QVariant address;
        QString types;
        QString gtin;
        bool isDali2;
    };
    // One updateDeviceInfo() call, which ties a row's address to a project provider. A DALI-1 and
    // a DALI-2 device may share an address, so isDali2 is part of the identity.
    struct Update
    {
        int address;
        int devId;
        bool isDali2;
        // Lets the cases compare whole vectors of updates, so a wrong order, a missing mark and a
        // surplus one all fail the same check.
        bool operator==(const Update &other) const
        {
            return address == other.address && devId == other.devId && isDali2 == other.isDali2;
        }
    };

    // Counts instead of setting a flag, because a second operation on an open bar opens it again;
    // barLifetime() expects 2.
    Q_INVOKABLE void open() { ++opened; }
    // The parameters are QVariants because a QML function with untyped parameters takes its
    // arguments that way, as progressBarPage() does when it invokes the functions of the same
    // names on the real page.
    Q_INVOKABLE void appendDeviceInfo(const QVariant &idx, const QVariant &address, const QVariant &types,
                                      const QVariant &gtin, const QVariant &isDali2)
    {
        rows.append({idx.toInt(), address, types.toString(), gtin.toString(), isDali2.toBool()});
    }
    Q_INVOKABLE void updateDeviceInfo(const QVariant &address, const QVariant &devId, const QVariant &isDali2)
    {
        updates.append({address.toInt(), devId.toInt(), isDali2.toBool()});
    }
    // As the bar does: says so, then goes.
    void close()
    {
        // The signal goes out while the bar still exists. deleteLater() removes it once the event
        // loop runs, so a QPointer to it stays set for a moment after close() has returned.
        emit closed();
        deleteLater();
    }

    QString caption;
    // Starts outside 0..100, so an untouched bar can't be mistaken for one that was given progress
    // 0.
    double progress = -1;
    int opened = 0;
    QVector<Row> rows;
    QVector<Update> updates;

signals:
    void showDevice(int devId);
    void closed();
};

// The control completed for a manager, as the page's loader completes it;
// its bar is a recording one and opening a provider is recorded.
class TestCtrl : public DaliMgrCtrl
{
public:
    // The manager is set before the two QQmlParserStatus calls, so whatever the control sets up on
    // completion finds its line. An empty pointer is allowed and gives a control without a line,
    // see noLine().
    void open(const QSharedPointer<ManagerObject> &manager)
    {
        m_manager = manager;
        classBegin();
        componentComplete();
    }
    // Null while the control has no bar. The cast relies on createProgressBar() below, which makes
    // every bar a RecordingBar.
    RecordingBar *bar() const { return qobject_cast<RecordingBar *>(progressBar()); }
    // Searches the "key"/"val" pairs of info() by caption and takes the first match, so a case can
    // check one row without depending on the position of the others.
    QJsonValue row(const QString &caption) const
    {
        for (const QJsonValue &entry : info()) {
            if (entry.toObject().value("key").toString() == caption)
                return entry.toObject().value("val");
        }
        // Undefined differs from a JSON null, so a missing row is told apart from a row without a
        // value.
        return QJsonValue(QJsonValue::Undefined);
    }

    int barsCreated = 0;
    QVector<int> shown;

protected:
    // Makes a new bar without a parent on each call; it goes through its own close(). The counter
    // shows whether the control reused its bar or asked for another.
    QObject *createProgressBar() override
    {
        ++barsCreated;
        return new RecordingBar;
    }
    void showProvider(int devId) override { shown << devId; }
};

// A provider of the program's class for type on the line, at a device address.
struct PvdEntry
{
    int id;
    P::Enum type;
    int address;
    // -1 stands for no instance. 0 is a real instance number, which is why Line tests for >= 0
    // before it writes the key.
    int instance = -1;
};

// Chooses the class makeObject() builds for a provider type. Whatever isn't listed becomes a
// JointDaliDmRlObject: the DALI dimmer, relay, tunable white and RGBWAF of these cases, but also
// VantoroTunableWhite, which vantoroStateMarksNoDali2() relies on.
const char *objectClass(P::Enum type)
{
    switch (type) {
    case P::VantoroDimmer:
    case P::VantoroRelay:
        return "VantoroDmRlObject";
    case P::VantoroCombiLight:
        return "VantoroCLObject";
    case P::VantoroCombiPresence:
        return "VantoroCPObject";
    case P::DaliLightSensor:
    case P::OstrelDaliLightSensor:
        return "JointDali2LSObject";
    case P::DaliPresenceSensor:
    case P::OstrelDaliPresenceSensor:
        return "JointDali2PSObject";
    case P::DaliPushButton:
        return "JointDali2BtnObject";
    default:
        return "JointDaliDmRlObject";
    }
}

// A line of type with providers on a recording session; the line's id is 12.
struct Line
{
    // Shared by the manager's record, its providers' records, the delivered bus items and
    // scanState(), so they all refer to the same line.
    static constexpr int id = 12;

    // Builds the providers first, since the manager object takes the finished list in its
    // constructor. The order of entries is kept, and it matters: of two gears at one address the
    // later entry wins.
    Line(Bam::ManagerType::Enum type, const QVector<PvdEntry> &entries, const QJsonObject &attributes = {})
    {
        const bool vantoro = type == Bam::ManagerType::Vantoro;
        ProviderList providers;
        for (const PvdEntry &entry : entries) {
            // Vantoro providers are bound by a plain "channel" key, those of the other lines by a
            // device binding. In both cases the number comes from PvdEntry::address.
            QJsonObject json = vantoro ? QJsonObject{{"channel", entry.address}}
                                       : binding(Bam::BusBinding::Device, entry.address);
            if (entry.instance >= 0)
                json.insert("instance", entry.instance);
            // The record goes into the member vector before the object is made from it, so it
            // lives as long as the line and not just for this pass of the loop.
            records.append(providerRecord(entry.id, entry.type, json, id));
            providers.append(
                QSharedPointer<ProviderShell>(makeObject(objectClass(entry.type), *records.last(), &session)));
        }
        QJsonObject json = entityJson(id, keyOf(type), QStringLiteral("Line"));
        json.insert("serverID", 3);
        if (!attributes.isEmpty())
            json.insert("attributes", attributes);
        record = EntityTesting::record<Bam::Manager>(json);
        // Three kinds of line are built here. For another type manager stays null, and bus(),
        // provider() and the deliver helpers must not be called then, as they use it unchecked.
        switch (type) {
        case Bam::ManagerType::Dali:
            manager = QSharedPointer<DaliObject>::create(record.data(), providers, &session);
            break;
        case Bam::ManagerType::Vantoro:
            manager = QSharedPointer<VantoroObject>::create(record.data(), providers, &session);
            break;
        case Bam::ManagerType::OstrelDali:
            manager = QSharedPointer<OstrelDaliObject>::create(record.data(), providers, &session);
            break;
        default:
            break;
        }
    }
    // Takes the manager down while its session is still whole, then empties the session's variable
    // manager. The cases declare their control after the line, so the control has already given up
    // its share of the manager and this reset drops the last one.
    ~Line()
    {
        manager.reset();
        // The variable manager is cleared under its own mutex. The lock is local to the destructor
        // body, so it is released before the session member is destroyed.
        QMutexLocker lock(session.variableManager()->mutex());
        session.variableManager()->clear();
    }

    // Casts across from the manager object to the interface that carries the bus unit. The result
    // isn't checked, so manager must be one of the three kinds the constructor builds.
    Zenkot::FRLBusFUnit *bus() const { return dynamic_cast<Zenkot::JIFRLDaliManager *>(manager.data())->bus(); }
    // Finds a provider by its device id, passing over empty entries of the list. An unknown id
    // gives null.
    ProviderShell *provider(int pvdId) const
    {
        for (const auto &provider : manager->providers()) {
            if (provider && provider->devId() == pvdId)
                return provider.data();
        }
        return nullptr;
    }
    // Needs a provider that exists and can identify itself, such as dimmer 101 in discovery();
    // neither the lookup nor the cast is checked.
    int discoveryClassOf(int pvdId) const
    {
        return dynamic_cast<Zenkot::JIFRLDiscovery *>(provider(pvdId))->discovery()->classId();
    }

    // An item of the line's bus, delivered as the peer sends it.
    void deliverBus(Zenkot::Action::Enum action, Zenkot::SynDataBase *payload)
    {
        // Addressed by the line's id and the class id of its bus unit, the same pair
        // busSaveRequests() finds on outgoing items.
        deliver(session, request(action, id, bus()->classId(), payload));
    }
    void progress(double value) { deliverBus(Zenkot::Action::progress, new Zenkot::AtomData<double>(value)); }
    // The total becomes the index of the row: foundRows() sends 4 and expects a row with idx 4.
    void found(quint32 total, const QJsonObject &device)
    {
        auto *data = new Zenkot::BusFoundEventData;
        data->total = total;
        data->value = device;
        deliverBus(Zenkot::Action::found, data);
    }
    void state(const QJsonObject &object)
    {
        auto *data = new Zenkot::BusGetResponceData;
        data->value = object;
        deliverBus(Zenkot::Action::state, data);
    }
    // The actions in sending order. Call session.clear() beforehand to leave out the run item that
    // opened the bar.
    QVector<Zenkot::Action::Enum> sentActions() const
    {
        QVector<Zenkot::Action::Enum> actions;
        for (const auto &item : session.sent)
            actions << item->action;
        return actions;
    }

    // Declared first on purpose: members are destroyed in reverse order, so the session outlives
    // the records and the manager, which were built with a pointer to it.
    RecordingManager session;
    QVector<QExplicitlySharedDataPointer<Bam::Provider>> records;
    QExplicitlySharedDataPointer<Bam::Manager> record;
    QSharedPointer<ManagerObject> manager;
};

// One object per address, in the order given. Cases pass unsorted lists such as {6, 5, 2} to show
// that the marks come out sorted by address and not in the order of the list.
QJsonArray addressList(std::initializer_list<int> addresses, bool vantoro = false)
{
    QJsonArray list;
    for (int address : addresses) {
        QJsonObject device{{"address", address}};
        if (vantoro)
            device.insert("version", "20");
        list.append(device);
    }
    return list;
}

// A bus state of the line: a scan result with these device lists.
QJsonObject scanState(const char *managerType, const QJsonObject &scanData)
{
    // The manager type is a parameter so that a case can also send a line the state of another
    // kind of line. The managerID is that of Line; scanOverBroker() replaces it with the demo's.
    return QJsonObject{{"managerID", Line::id},
                       {"managerType", managerType},
                       {"scanIndex", 0},
                       {"scanTime", "2026-03-01T10:00:00.000"},
                       {"scanData", scanData}};
}

// A map a QML function returned.
QVariantMap qmlMap(QVariant value)
{
    // A JavaScript object returned through a QVariant may arrive wrapped in a QJSValue, and
    // toMap() on the wrapper would give an empty map, so it is unwrapped first.
    if (value.userType() == qMetaTypeId<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    return value.toMap();
}

QByteArray compact(const QJsonObject &object)
{
    // QJsonObject keeps its keys sorted, so the text is stable and can be compared byte for byte.
    // Expected payloads must therefore list their keys alphabetically: async, command, index,
    // name, parameters.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Most cases drive a TestCtrl over a Line and read back the sent items and the recorded bar. Two
// load real QML pages, and the last three run a whole demo. The English captions live as long as
// the class, since expected texts such as "Scan" come from them.
class TestDaliBus : public QObject
{
    Q_OBJECT

    PageTesting::EnglishCaptions m_captions;
    // The configurator's static instance points here without owning it, so init() and cleanup()
    // must keep the two in step.
    std::unique_ptr<BamConfigurator> m_configurator;

private slots:
    // A fresh configurator per case: address and group 0, mode undefined.
    void init()
    {
        // Qt Test runs init() before every data row too, so a row such as "address -3" can count
        // on starting from 0.
        m_configurator = std::make_unique<BamConfigurator>();
        BamConfigurator::setInstance(m_configurator.get());
    }
    void cleanup()
    {
        // The static instance is cleared before the object goes, so that it doesn't point to a
        // destroyed configurator in between.
        BamConfigurator::setInstance(nullptr);
        m_configurator.reset();
    }

    // One run item to the line's bus unit: the payload byte for byte, the
    // request registered as a run; the bar opens with the command's name.
    void busSaveRequests_data()
    {
        // Command and scope are positions in the page's lists: 0 is scan, 1 construct and 2
        // extend; 0 is all, 1 dali1 and 2 dali2.
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("intersect");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("caption");
        // The box is ticked here, yet a scan's payload has no "intersect" key; the key appears
        // with extend and construct.
        QTest::newRow("scan dali2") << 0 << 2 << true
                                    << QByteArray(R"({"async":true,"command":"scan","index":0,"name":"",)"
                                                  R"("parameters":{"scope":"dali2"}})")
                                    << "Scan";
        // Beyond the range: the last command and the first scope; the box
        // travels negated.
        QTest::newRow("extend all") << 5 << -1 << false
                                    << QByteArray(R"({"async":true,"command":"extend","index":0,"name":"",)"
                                                  R"("parameters":{"intersect":true,"scope":"all"}})")
                                    << "Extend";
        QTest::newRow("construct dali1") << 1 << 1 << true
                                         << QByteArray(R"({"async":true,"command":"construct","index":0,"name":"",)"
                                                       R"("parameters":{"intersect":false,"scope":"dali1"}})")
                                         << "Construct";
    }
    void busSaveRequests()
    {
        QFETCH(int, command);
        QFETCH(int, scope);
        QFETCH(bool, intersect);
        QFETCH(QByteArray, payload);
        QFETCH(QString, caption);
        Line line(Bam::ManagerType::Dali, {});
        TestCtrl control;
        control.open(line.manager);
        control.busSave(command, scope, intersect);
        // One call and one item: the request must not be split up or joined by others in its
        // bundle.
        QCOMPARE(line.session.sendCalls, 1);
        QCOMPARE(line.session.sent.size(), 1);
        const Zenkot::SynItem &item = *line.session.sent.first();
        QCOMPARE(item.action, Zenkot::Action::run);
        QCOMPARE(item.address()->id, Line::id);
        QCOMPARE(item.address()->classId, 32090001);
        QVERIFY(item.address()->withPath);
        QCOMPARE(compact(item.data()->save()), payload);
        // Looked up by the id of the item that was sent, so the check covers both that the request
        // was registered and that it was registered under the right id.
        QCOMPARE(line.bus()->requests.value(item.requestId()), Zenkot::Action::run);
        QVERIFY(control.bar());
        QCOMPARE(control.bar()->caption, caption);
        QCOMPARE(control.bar()->opened, 1);
    }

    // A get with index 0, registered as a get; it needs no bar.
    void busGetRequest()
    {
        Line line(Bam::ManagerType::OstrelDali, {});
        TestCtrl control;
        control.open(line.manager);
        control.busGet();
        QCOMPARE(line.session.sent.size(), 1);
        const Zenkot::SynItem &item = *line.session.sent.first();
        QCOMPARE(item.action, Zenkot::Action::get);
        QCOMPARE(item.address()->classId, 31090001);
        QCOMPARE(compact(item.data()->save()), QByteArray(R"({"index":0})"));
        QCOMPARE(line.bus()->requests.value(item.requestId()), Zenkot::Action::get);
        QCOMPARE(control.barsCreated, 0);
    }

    // Each progress value moves the bar; exactly 100 fetches the bus
    // state, once per such value; nothing without a bar.
    void progress()
    {
        Line line(Bam::ManagerType::Dali, {});
        TestCtrl control;
        control.open(line.manager);
        // No operation has been started yet, so there is no bar, and even 100 must not fetch the
        // state.
        line.progress(100.0);
        QVERIFY(line.session.sent.isEmpty());

        control.busSave(0, 0, false);
        // Drops the run item of busSave(), so that sentActions() below lists just what the
        // progress values caused.
        line.session.clear();
        // Just below the limit: 99.9 must not be rounded up to 100 and fetch the state too early.
        line.progress(99.9);
        QCOMPARE(control.bar()->progress, 99.9);
        QVERIFY(line.session.sent.isEmpty());
        line.progress(100.0);
        QCOMPARE(control.bar()->progress, 100.0);
        // The same value a second time: the fetch isn't suppressed after the first, hence two gets
        // below.
        line.progress(100.0);
        QCOMPARE(line.sentActions(), (QVector<Zenkot::Action::Enum>{Zenkot::Action::get, Zenkot::Action::get}));
    }

    // A found device becomes one row: DALI-1 by its "types", DALI-2 by its
    // instances' types; the gtin as text, the address as it came.
    void foundRows_data()
    {
        QTest::addColumn<QJsonObject>("device");
        QTest::addColumn<QString>("types");
        QTest::addColumn<bool>("isDali2");
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QVariant>("address");
        // Shared by two rows. The types are joined in array order, 4 then 3, which gives the text
        // "4,3".
        const QJsonArray instances{QJsonObject{{"index", 0}, {"type", 4}}, QJsonObject{{"index", 1}, {"type", 3}}};
        // With both keys present "types" wins: the text is "1,6" and the device counts as DALI-1,
        // although it has instances.
        QTest::newRow("types before instances")
            << QJsonObject{{"address", 3}, {"types", QJsonArray{1, 6}}, {"instances", instances}, {"gtin", "123"}}
            << "1,6" << false << "123" << QVariant(3.0);
        QTest::newRow("instances") << QJsonObject{{"address", 10}, {"instances", instances}} << "4,3" << true << ""
                                   << QVariant(10.0);
        // The presence of "types" decides, not its content: an empty array still means DALI-1. The
        // address stays a string and the markup in the gtin is passed on unchanged.
        QTest::newRow("empty types") << QJsonObject{{"address", "7"}, {"types", QJsonArray()}, {"gtin", "<b>x</b>"}}
                                     << "" << false << "<b>x</b>" << QVariant("7");
        // An entry that isn't a number counts as 0 and is kept, so the list keeps its length.
        QTest::newRow("not a number") << QJsonObject{{"address", 1}, {"types", QJsonArray{"a", 6}}} << "0,6" << false
                                      << "" << QVariant(1.0);
    }
    void foundRows()
    {
        QFETCH(QJsonObject, device);
        QFETCH(QString, types);
        QFETCH(bool, isDali2);
        QFETCH(QString, gtin);
        QFETCH(QVariant, address);
        Line line(Bam::ManagerType::Dali, {});
        TestCtrl control;
        control.open(line.manager);
        control.busSave(0, 0, false);
        line.found(4, device);
        QCOMPARE(control.bar()->rows.size(), 1);
        const RecordingBar::Row row = control.bar()->rows.first();
        QCOMPARE(row.idx, 4);
        QCOMPARE(row.types, types);
        QCOMPARE(row.isDali2, isDali2);
        QCOMPARE(row.gtin, gtin);
        QCOMPARE(row.address, address);
    }

    void invalidFoundAndEmptyState()
    {
        Line line(Bam::ManagerType::Dali, {{101, P::DaliDimmer, 1}});
        TestCtrl control;
        control.open(line.manager);
        control.busSave(0, 0, false);
        // An expected warning has to be announced before the call that prints it, and the case
        // fails if it doesn't come. The device has neither "types" nor "instances", so it can't be
        // classed and gets no row.
        QTest::ignoreMessage(QtWarningMsg, "invalid Bus Found data");
        line.found(1, QJsonObject{{"address", 1}, {"gtin", "1"}});
        QTest::ignoreMessage(QtWarningMsg, "Bus state data is empty");
        line.state(QJsonObject());
        QVERIFY(control.bar()->rows.isEmpty());
        QVERIFY(control.bar()->updates.isEmpty());
    }

    // The bus state marks the rows of project providers: DALI-1 gear and
    // combi sensors against "devices", DALI-2 sensors against "devices2",
    // gear before sensors, each in address order; push buttons never, and
    // of two providers at one address the later one.
    void stateMarksProviders()
    {
        // The entries are deliberately out of order. From "devices" come 105 at 2, 101 at 5 and
        // 103 at 6, which replaces 102; 104 at 9 isn't in the list. From "devices2" comes sensor
        // 201 at 5, while button 202 at 7 is passed over.
        Line line(Bam::ManagerType::Dali, {{201, P::DaliLightSensor, 5, 0},
                                           {101, P::DaliDimmer, 5},
                                           {102, P::DaliRelay, 6},
                                           {103, P::DaliTunableWhite, 6},
                                           {104, P::DaliRelay, 9},
                                           {202, P::DaliPushButton, 7, 0},
                                           {105, P::DaliRgbwaf, 2}});
        TestCtrl control;
        control.open(line.manager);
        control.busSave(0, 0, false);
        line.state(scanState("Dali", QJsonObject{{"devices", addressList({6, 5, 2})},
                                                 {"devices2", addressList({5, 7})}}));
        using U = RecordingBar::Update;
        QCOMPARE(control.bar()->updates,
                 (QVector<U>{{2, 105, false}, {5, 101, false}, {6, 103, false}, {5, 201, true}}));
    }

    // A Vantoro line matches its own kinds by channel and has no DALI-2 list.
    void vantoroStateMarksNoDali2()
    {
        // Channels 1 and 3 lead to 111 and 112. Channel 4 is in the state as well, but
        // objectClass() makes 113 a JointDaliDmRlObject, which isn't one of the Vantoro kinds, so
        // it gets no mark.
        Line line(Bam::ManagerType::Vantoro, {{111, P::VantoroDimmer, 1},
                                              {112, P::VantoroCombiLight, 3},
                                              {113, P::VantoroTunableWhite, 4}});
        TestCtrl control;
        control.open(line.manager);
        control.busSave(0, 0, false);
        line.state(scanState("Vantoro", QJsonObject{{"devices", addressList({1, 3, 4}, true)}}));
        using U = RecordingBar::Update;
        QCOMPARE(control.bar()->updates, (QVector<U>{{1, 111, false}, {3, 112, false}}));

        // A state of another kind of line marks nothing.
        control.bar()->updates.clear();
        // Addresses 1 and 3 are both taken on this line, so it is the manager type that keeps the
        // marks away, not a lack of matches.
        line.state(scanState("Dali", QJsonObject{{"devices", addressList({1})}, {"devices2", addressList({3})}}));
        QVERIFY(control.bar()->updates.isEmpty());
    }

    // A second operation while the bar is open reuses it with its rows;
    // once closed, nothing reaches it, and the next operation makes a new one.
    void barLifetime()
    {
        Line line(Bam::ManagerType::Dali, {{101, P::DaliDimmer, 1}});
        TestCtrl control;
        control.open(line.manager);
        control.busSave(0, 0, false);
        // A QPointer turns null when the bar is deleted, which the case uses further down to see
        // that the closed bar is really gone.
        QPointer<RecordingBar> first = control.bar();
        line.found(1, QJsonObject{{"address", 1}, {"types", QJsonArray{6}}});
        // Command 2 is extend. The open bar gets the new caption and is opened again, but the row
        // found by the scan stays.
        control.busSave(2, 0, true);
        QCOMPARE(control.barsCreated, 1);
        QCOMPARE(control.bar(), first.data());
        QCOMPARE(first->opened, 2);
        QCOMPARE(first->caption, QStringLiteral("Extend"));
        QCOMPARE(first->rows.size(), 1);

        // A tap on a marked row opens the provider.
        emit first->showDevice(101);
        // With braces this is a list holding the one id 101, not 101 empty entries.
        QCOMPARE(control.shown, QVector<int>{101});

        first->close();
        // The control lets go of the bar on closed(), at once, while the object itself still waits
        // for its deletion.
        QVERIFY(!control.progressBar());
        line.session.clear();
        line.found(2, QJsonObject{{"address", 2}, {"types", QJsonArray{6}}});
        line.progress(100.0);
        line.state(scanState("Dali", QJsonObject{{"devices", addressList({1})}}));
        // The progress of 100 would have sent a get if the control still had a bar.
        QVERIFY(line.session.sent.isEmpty());
        // The waiting macro runs the event loop, and that is where the deferred deletion takes
        // place.
        QTRY_VERIFY(!first);

        control.busSave(0, 0, false);
        QCOMPARE(control.barsCreated, 2);
        QVERIFY(control.bar()->rows.isEmpty());
    }

    // Clamped to 0..63 and 0..15, kept in the configurator; the value it
    // already holds changes nothing and emits nothing.
    void addressAndGroupClamps_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("stored");
        // The expected number of signals, both from the control's own property and from the
        // configurator's engineriesStateChanged.
        QTest::addColumn<int>("emitted");
        QTest::newRow("address 70") << false << 70 << 63 << 1;
        // -3 is clamped to 0, the value already held, so nothing is emitted. In the row above 70
        // becomes 63, which is a change.
        QTest::newRow("address -3") << false << -3 << 0 << 0;
        QTest::newRow("address 12") << false << 12 << 12 << 1;
        QTest::newRow("group 16") << true << 16 << 15 << 1;
        QTest::newRow("group 0") << true << 0 << 0 << 0;
        QTest::newRow("group -1") << true << -1 << 0 << 0;
    }
    void addressAndGroupClamps()
    {
        QFETCH(bool, group);
        QFETCH(int, written);
        QFETCH(int, stored);
        QFETCH(int, emitted);
        Line line(Bam::ManagerType::Dali, {});
        TestCtrl control;
        control.open(line.manager);
        QSignalSpy addressSpy(&control, &DaliMgrCtrl::daliAddressChanged);
        QSignalSpy groupSpy(&control, &DaliMgrCtrl::daliGroupChanged);
        QSignalSpy states(m_configurator.get(), &BamConfigurator::engineriesStateChanged);
        // Written by property name, as a page would do it, so the property's declaration is tested
        // together with its setter.
        if (group)
            control.setProperty("daliGroup", written);
        else
            control.setProperty("daliAddress", written);
        QCOMPARE(group ? m_configurator->selectedGroup() : m_configurator->selectedAddress(), stored);
        QCOMPARE(control.property(group ? "daliGroup" : "daliAddress").toInt(), stored);
        QCOMPARE(group ? groupSpy.count() : addressSpy.count(), emitted);
        QCOMPARE(group ? addressSpy.count() : groupSpy.count(), 0);
        QCOMPARE(states.count(), emitted);
        // Address and group are a local selection; choosing them sends nothing to the line.
        QVERIFY(line.session.sent.isEmpty());
    }

    // The gear at the address identifies itself; a new address first ends
    // that; without gear there (or only a sensor) nothing is sent and the
    // flag stays false without a signal.
    void discovery()
    {
        // Address 1 has one gear, address 2 has two and address 3 just a sensor, which covers a
        // plain match, a choice between two and no match.
        Line line(Bam::ManagerType::Dali, {{101, P::DaliDimmer, 1},
                                           {102, P::DaliRelay, 2},
                                           {103, P::DaliDimmer, 2},
                                           {201, P::DaliLightSensor, 3, 0}});
        // Set before the control is completed: it must take its device from the address the
        // configurator already holds, without its own setter being called.
        m_configurator->setSelectedAddress(1);
        TestCtrl control;
        control.open(line.manager);
        QCOMPARE(control.selectedDevice().data(), line.provider(101));
        QSignalSpy spy(&control, &DaliMgrCtrl::discoveryChanged);
        control.setProperty("discovery", true);
        QVERIFY(control.discovery());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(line.session.sent.size(), 1);
        QCOMPARE(line.session.sent.at(0)->action, Zenkot::Action::set);
        QCOMPARE(line.session.sent.at(0)->address()->id, 101);
        QCOMPARE(line.session.sent.at(0)->address()->classId, line.discoveryClassOf(101));
        QCOMPARE(line.session.sent.at(0)->data()->save().value("value"), QJsonValue(true));
        // Asked again: already on, nothing sent.
        control.setDiscovery(true);
        QCOMPARE(line.session.sent.size(), 1);

        // Address 2: off to the first; of the two gear there the later one.
        line.session.clear();
        // The device being identified has to be switched off while it is still the selected one.
        // After the address has moved on, the control would have no way to reach it.
        control.setDaliAddress(2);
        QCOMPARE(line.session.sent.size(), 1);
        QCOMPARE(line.session.sent.at(0)->address()->id, 101);
        QCOMPARE(line.session.sent.at(0)->data()->save().value("value"), QJsonValue(false));
        // Identification doesn't carry over to the new gear: the flag falls back to false, and 103
        // would have to be switched on separately.
        QVERIFY(!control.discovery());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(control.selectedDevice().data(), line.provider(103));

        // A DALI-2 sensor is not gear: nothing to identify.
        line.session.clear();
        control.setDaliAddress(3);
        QVERIFY(!control.selectedDevice());
        control.setDiscovery(true);
        QVERIFY(!control.discovery());
        // Still 2: the flag was false and stayed false, so the refused request must not emit a
        // change.
        QCOMPARE(spy.count(), 2);
        QVERIFY(line.session.sent.isEmpty());
    }

    // The expanders follow the configurator's mode when they are read.
    void expanderStates()
    {
        Line line(Bam::ManagerType::Dali, {});
        TestCtrl control;
        control.open(line.manager);
        QSignalSpy spy(&control, &DaliMgrCtrl::expanderStatesChanged);
        // Reads both properties anew on each call, since a stored value would not show the change
        // of mode.
        const auto states = [&control] {
            return QStringList{control.property("daliAddressES").toString(),
                               control.property("daliGroupES").toString()};
        };
        QCOMPARE(states(), (QStringList{"collapsed", "collapsed"}));
        m_configurator->setConfigType(BamConfigurator::CHANNEL);
        QCOMPARE(states(), (QStringList{"expanded", "collapsed"}));
        m_configurator->setConfigType(BamConfigurator::GROUP);
        QCOMPARE(states(), (QStringList{"collapsed", "expanded"}));
        // Both changes of mode went by without the notify signal; the new states were seen because
        // the properties were read again.
        QCOMPARE(spy.count(), 0);
    }

    // The line's own row before the common ones; without a DALI line no
    // rows and no requests.
    void rows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("Dali") << int(Bam::ManagerType::Dali)
                              << QJsonObject{{"bus", "demo/dali/1"}, {"pollRate", 1000}} << "Bus Topic"
                              << QJsonValue("demo/dali/1");
        // The poll rate is a number in the attributes but a string in the row, 1500 against
        // "1500".
        QTest::newRow("Vantoro") << int(Bam::ManagerType::Vantoro)
                                 << QJsonObject{{"ip", "127.0.0.1"}, {"port", 502}, {"pollRate", 1500}} << "Poll Rate"
                                 << QJsonValue("1500");
        QTest::newRow("OstrelDali") << int(Bam::ManagerType::OstrelDali)
                                    << QJsonObject{{"class", 1}, {"module", 1}, {"channel", 1}, {"interface", "dali0"},
                                                   {"pollRate", 250}}
                                    << "Poll Rate" << QJsonValue("250");
    }
    void rows()
    {
        QFETCH(int, type);
        QFETCH(QJsonObject, attributes);
        QFETCH(QString, caption);
        QFETCH(QJsonValue, value);
        // The type travels through the data table as a plain int and is turned back into the enum
        // here.
        Line line(Bam::ManagerType::Enum(type), {}, attributes);
        TestCtrl control;
        control.open(line.manager);
        QCOMPARE(control.row(caption), value);
        // Unlike the poll rate, the id is shown as a JSON number, so comparing it with the string
        // "12" would fail.
        QCOMPARE(control.row("Id"), QJsonValue(Line::id));
    }

    void noLine()
    {
        TestCtrl control;
        // A null manager, as when the inspected line doesn't exist. The calls that follow must all
        // pass without effect.
        control.open({});
        control.busSave(0, 0, false);
        control.busGet();
        control.setDiscovery(true);
        QCOMPARE(control.barsCreated, 0);
        QVERIFY(!control.discovery());
        QCOMPARE(control.info(), QJsonArray());
    }

    // The bar's page: rows as the control appends them, marked rows
    // enabled, a click on one telling its provider; closing empties it.
    void progressBarPage()
    {
        // Both calls come before the qrc: page is loaded. pagesLoad() makes them again for each of
        // its rows, so each case can also be run alone.
        Engine::linkQmlModule();
        Engine::initShellResources();
        QQmlComponent component(&m_captions.engine, QUrl(QStringLiteral("qrc:/Classic/Common/Bars/ModalBars/Centered/"
                                                                "BusProgressModalBar.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // create() hands the object to the caller, so the unique_ptr deletes it at the end of the
        // case, while the engine in m_captions is still alive.
        std::unique_ptr<QObject> bar(component.create());
        QVERIFY2(bar, qPrintable(component.errorString()));
        bar->setProperty("progress", 42.25);
        // Shown with one decimal; 42.25 lies exactly halfway and goes up to 42.3.
        QCOMPARE(bar->property("progressText").toString(), QStringLiteral("Bus progress: 42.3%"));
        bar->setProperty("progress", 140);
        // The value drawn is capped, so a report beyond 100 can't overrun the bar.
        QCOMPARE(bar->property("shownProgress").toReal(), 100.0);
        // Two devices with the same address 5, first a DALI-1 and then a DALI-2 one. The update
        // for DALI-2 that follows must mark just the second, so matching by address alone would
        // fail.
        QVERIFY(QMetaObject::invokeMethod(bar.get(), "appendDeviceInfo", Q_ARG(QVariant, 1), Q_ARG(QVariant, 5),
                                          Q_ARG(QVariant, "6"), Q_ARG(QVariant, "<b>g</b>"), Q_ARG(QVariant, false)));
        QVERIFY(QMetaObject::invokeMethod(bar.get(), "appendDeviceInfo", Q_ARG(QVariant, 2), Q_ARG(QVariant, 5),
                                          Q_ARG(QVariant, "4,3"), Q_ARG(QVariant, ""), Q_ARG(QVariant, true)));
        QVERIFY(QMetaObject::invokeMethod(bar.get(), "updateDeviceInfo", Q_ARG(QVariant, 5), Q_ARG(QVariant, 105),
                                          Q_ARG(QVariant, true)));
        auto *model = bar->property("devices").value<QObject *>();
        QVERIFY(model);
        QCOMPARE(model->property("count").toInt(), 2);
        QVariant first;
        QVERIFY(QMetaObject::invokeMethod(bar.get(), "deviceAt", Q_RETURN_ARG(QVariant, first), Q_ARG(QVariant, 0)));
        // -1 marks a row without a provider in the project; the update has left this one alone.
        QCOMPARE(qmlMap(first).value("devId").toInt(), -1);
        QCOMPARE(qmlMap(first).value("gtin").toString(), QStringLiteral("<b>g</b>"));
        QVariant second;
        QVERIFY(QMetaObject::invokeMethod(bar.get(), "deviceAt", Q_RETURN_ARG(QVariant, second), Q_ARG(QVariant, 1)));
        QCOMPARE(qmlMap(second).value("devId").toInt(), 105);

        // The signal is declared in QML and has no C++ member to point to, hence the string form.
        QSignalSpy shown(bar.get(), SIGNAL(showDevice(int)));
        // Row 0 has no provider, so picking it must stay silent. The single signal counted below
        // belongs to row 1 and carries 105.
        QVERIFY(QMetaObject::invokeMethod(bar.get(), "pick", Q_ARG(QVariant, 0)));
        QVERIFY(QMetaObject::invokeMethod(bar.get(), "pick", Q_ARG(QVariant, 1)));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toInt(), 105);

        QVERIFY(QMetaObject::invokeMethod(bar.get(), "clearDevices"));
        QCOMPARE(model->property("count").toInt(), 0);
    }

    // The pages load: the line's page with its bus tab, the configuration
    // panel, the scan information and the number keyboard, which refuses
    // digits beyond its maximum.
    void pagesLoad_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariantMap>("properties");
        // This case sets up no project, so the entity id has no object behind it, and the page has
        // to load all the same.
        QTest::newRow("line page") << "qrc:/Classic/Common/Bars/EntityInspector/Controls/DaliMgrEntity.qml"
                                   << QVariantMap{{"entityId", 5}, {"initialGet", true}};
        QTest::newRow("configuration panel") << "qrc:/Classic/Subginery/Lighting/DaliManagerConfig.qml"
                                             << QVariantMap{{"entityId", 5}};
        // One device in each of the two lists; the page joins them, so its "devices" property is
        // expected to hold 2.
        QTest::newRow("scan information")
            << "qrc:/Classic/Common/Bars/ModalBars/Centered/BamScanInfoModalBar.qml"
            << QVariantMap{{"scanData", QVariantMap{{"devices", QVariantList{QVariantMap{{"address", 3}}}},
                                                    {"devices2", QVariantList{QVariantMap{{"address", 10}}}}}}};
        // Starts at 5 with a maximum of 63. The digit 7 makes 57; the digit 9 would make 579 and
        // is refused, so 57 is what gets accepted.
        QTest::newRow("keyboard")
            << "qrc:/Classic/Common/Bars/ModalBars/Centered/Requesting/Keyboards/PortKeyboardModalBar.qml"
            << QVariantMap{{"valMax", 63}, {"data", 5}};
    }
    void pagesLoad()
    {
        QFETCH(QString, url);
        QFETCH(QVariantMap, properties);
        Engine::linkQmlModule();
        Engine::initShellResources();
        QQmlComponent component(&m_captions.engine, QUrl(url));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The properties are set before the page completes, so its start-up code already sees
        // them; setting them after create() would be too late for that.
        std::unique_ptr<QObject> page(component.createWithInitialProperties(properties));
        QVERIFY2(page, qPrintable(component.errorString()));
        // The ending of the URL selects the checks. The last branch takes whatever is left as the
        // keyboard, so a new row needs a branch of its own.
        if (url.endsWith("DaliMgrEntity.qml")) {
            QCOMPARE(page->property("pages").toStringList(), (QStringList{"Info", "Bus", "Providers"}));
            QVariant result;
            QVERIFY(QMetaObject::invokeMethod(page.get(), "confirmText", Q_RETURN_ARG(QVariant, result)));
            // The page's initial choice is the first command and the first scope, and the scope
            // "all" is spelt out as both kinds.
            QCOMPARE(result.toString(), QStringLiteral("Do you wish to start <b>Scan</b> of <b>Dali1 and Dali2</b>?"));
        } else if (url.endsWith("DaliManagerConfig.qml")) {
            QCOMPARE(page->property("daliAddressES").toString(), QStringLiteral("collapsed"));
        } else if (url.endsWith("BamScanInfoModalBar.qml")) {
            QCOMPARE(page->property("devices").toList().size(), 2);
        } else {
            QSignalSpy accepted(page.get(), SIGNAL(accepted(int)));
            QVERIFY(QMetaObject::invokeMethod(page.get(), "digit", Q_ARG(QVariant, "7")));
            QVERIFY(QMetaObject::invokeMethod(page.get(), "digit", Q_ARG(QVariant, "9")));
            QCOMPARE(page->property("value").toInt(), 57);
            QVERIFY(QMetaObject::invokeMethod(page.get(), "accept"));
            QCOMPARE(accepted.count(), 1);
            QCOMPARE(accepted.first().first().toInt(), 57);
        }
    }

    // The demo's DALI line answered by its simulated bus in process: one
    // row per device, the state at 100 % marks every row with its
    // provider, and the line's mediator writes the same state into the
    // providers.
    void demoScanInProcess()
    {
        PageTesting::InProcessDemo demo;
        QVERIFY(demo.start());
        DemoSession::ClientModel &model = demo.model;
        // Done before the scan starts, so that the mediator is there when the bus state arrives.
        // The types checked at the end of the case come from it and not from the control.
        model.entities->createDaliMediators(false, nullptr);
        QSharedPointer<ManagerObject> line = model.entities->manager(21);
        QVERIFY(line);
        auto *dimmer = dynamic_cast<Zenkot::JIFRLDaliTypeInfo *>(model.entities->provider(101).data());
        QVERIFY(dimmer);
        // Nothing is known before the scan, which makes the value found at the end proof that the
        // scan brought it.
        QVERIFY(!dimmer->types()->stored().isValid());
        {
            TestCtrl control;
            control.open(line);
            control.busSave(0, 0, false);
            // The pointer stays good for the whole block: nothing closes the bar, and one
            // operation uses one bar.
            RecordingBar *bar = control.bar();
            QTRY_VERIFY_WITH_TIMEOUT(bar->progress == 100.0, 20000);
            using U = RecordingBar::Update;
            // Gear in address order and then the DALI-2 device. It is the address that sorts, not
            // the id: 107 at 4 comes before 105 at 10.
            const QVector<U> marked{{1, 101, false}, {2, 102, false}, {3, 103, false},
                                    {4, 107, false}, {5, 108, false}, {10, 105, true}};
            // A second wait, because the marks arrive with the answer to the get that is sent at
            // 100 and not with the progress itself.
            QTRY_COMPARE_WITH_TIMEOUT(bar->updates, marked, 20000);
            QCOMPARE(bar->rows.size(), 6);
            for (const RecordingBar::Row &row : bar->rows) {
                // A row has no provider id, so it is matched by address and kind together.
                const bool listed = std::any_of(marked.begin(), marked.end(), [&row](const U &update) {
                    return update.address == row.address.toInt() && update.isDali2 == row.isDali2;
                });
                QVERIFY2(listed, qPrintable(row.address.toString()));
            }
            QCOMPARE(bar->rows.last().types, QStringLiteral("4,3"));
            QVERIFY(bar->rows.last().isDali2);
            // The mediator handles the state independently of the control, so the marked bar
            // doesn't prove that the provider has its types yet.
            QTRY_VERIFY(dimmer->types()->stored().isValid());
            QCOMPARE(dimmer->types()->stored().value, QVector<quint8>{6});
        }
        // Gives up this share of the line before the demo's destructor clears the entities and
        // stops the session.
        line.clear();
    }

    // Through a private broker: the run item goes out on the line's
    // command topic; progress, found and state items published there
    // drive the bar the same way.
    void scanOverBroker()
    {
        // The bus exchange travels as whole Zenkot items.
        PageTesting::BrokerDemo demo(false);
        // Set before start(), where the client model is built. The demo's DemoOptions member puts
        // the entity options back when the demo goes.
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.useTolvexProto = false;
            return options;
        });
        QVERIFY(demo.start("Zenkot/Command/#"));
        QSharedPointer<ManagerObject> line = demo.model.entities->manager(21);
        QVERIFY(line);
        // Held by pointer so that the control can be destroyed at a chosen moment, ahead of the
        // line and the session.
        auto control = std::make_unique<TestCtrl>();
        control->open(line);
        RecordingBar *bar = nullptr;
        // Sent until the broker shows it (the connection may still settle).
        QByteArray published;
        QElapsedTimer clock;
        clock.start();
        // Nothing has been read at first, so the body runs at least once and bar is set
        // afterwards. Repeated scans reuse the open bar, and after 20 seconds the loop gives up
        // and the check below reports what was seen.
        while (!published.contains("\"command\":\"scan\"") && clock.elapsed() < 20000) {
            control->busSave(0, 0, false);
            bar = control->bar();
            QTest::qWait(300);
            // Appended, because the watcher's output may arrive in pieces that split a message.
            published += demo.sub.readAll();
        }
        QVERIFY2(published.contains("\"command\":\"scan\""), published.constData());
        const int at = published.indexOf("\"command\":\"scan\"");
        // mosquitto_sub -v prints a message as topic, space and payload. Searching back for the
        // newline finds where the message starts; on the first line the search gives -1, and
        // adding 1 makes that 0.
        const int start = published.lastIndexOf('\n', at) + 1;
        // The state topic below takes this one from its fifth section on, so the answers end in
        // the same /Dali/21/Bus as the command.
        const QString topic = QString::fromUtf8(published.mid(start, published.indexOf(' ', start) - start));
        QVERIFY2(topic.startsWith("Zenkot/Command/") && topic.endsWith("/Dali/21/Bus"), qPrintable(topic));
        // The controller answers on the state topic of the same levels.
        const QString stateTopic =
            QStringLiteral("Zenkot/State/%1/%2").arg(demo.model.root->projectId()).arg(topic.section('/', 4));

        const int busClass = dynamic_cast<Zenkot::JIFRLDaliManager *>(line.data())->bus()->classId();
        // Plays the controller: wraps the payload in an item for the line's bus unit and publishes
        // its JSON. The item exists just for the call and is freed with its shared pointer.
        const auto publishItem = [&](Zenkot::Action::Enum action, Zenkot::SynDataBase *payload) {
            QExplicitlySharedDataPointer<Zenkot::SynItem> item(request(action, 21, busClass, payload));
            item->timestamp = QDateTime::currentDateTime();
            return demo.broker.publish({"-t", stateTopic, "-m", QString::fromUtf8(compact(item->save()))});
        };
        auto *found = new Zenkot::BusFoundEventData;
        found->total = 1;
        found->value = QJsonObject{{"address", 1}, {"types", QJsonArray{6}}, {"gtin", "4050300"}};
        QVERIFY(publishItem(Zenkot::Action::found, found));
        QTRY_COMPARE_WITH_TIMEOUT(bar->rows.size(), 1, 20000);
        QCOMPARE(bar->rows.first().gtin, QStringLiteral("4050300"));
        // Exactly 100, so it also makes the control ask for the bus state, which is checked at the
        // end.
        QVERIFY(publishItem(Zenkot::Action::progress, new Zenkot::AtomData<double>(100.0)));
        QTRY_COMPARE_WITH_TIMEOUT(bar->progress, 100.0, 20000);
        auto *state = new Zenkot::BusGetResponceData;
        state->value = scanState("Dali", QJsonObject{{"devices", addressList({1})}, {"devices2", QJsonArray()}});
        // insert() replaces the id 12 that scanState() wrote, so the state names the demo's own
        // line.
        state->value.insert("managerID", 21);
        QVERIFY(publishItem(Zenkot::Action::state, state));
        using U = RecordingBar::Update;
        QTRY_COMPARE_WITH_TIMEOUT(bar->updates, (QVector<U>{{1, 101, false}}), 20000);
        // The get the progress asked for went out too.
        QTRY_VERIFY_WITH_TIMEOUT((published += demo.sub.readAll()).contains("{\"index\":0}"), 20000);
        // The control goes first, then this share of the line, and the demo with its session and
        // broker when the case ends.
        control.reset();
        line.clear();
    }

    // Through a private broker speaking the Tolvex protocol: the scan goes
    // out on the line's Renew topic with the whole command as the packet's
    // value, the line's key and the session.
    void scanCommandOverTolvex()
    {
        PageTesting::BrokerDemo demo(true);
        QVERIFY(demo.start("Tolvex/Renew/#"));
        QSharedPointer<ManagerObject> line = demo.model.entities->manager(21);
        QVERIFY(line);
        auto control = std::make_unique<TestCtrl>();
        control->open(line);
        // Sent until the broker shows it (the connection may still settle).
        QByteArray published;
        QElapsedTimer clock;
        clock.start();
        while (!published.contains("\"command\":\"scan\"") && clock.elapsed() < 20000) {
            // Sending again is harmless to the checks, since just the first scan found in the
            // output is examined.
            control->busSave(0, 0, false);
            QTest::qWait(300);
            published += demo.sub.readAll();
        }
        const int at = published.indexOf("\"command\":\"scan\"");
        QVERIFY2(at >= 0, published.constData());
        const int start = published.lastIndexOf('\n', at) + 1;
        const int space = published.indexOf(' ', start);
        const QString topic = QString::fromUtf8(published.mid(start, space - start));
        QVERIFY2(topic.startsWith("Tolvex/Renew/") && topic.contains("/Dali/21/Bus"), qPrintable(topic));
        // The payload runs from the first space to the end of the line. If the last newline hasn't
        // arrived, end is -1 and mid() takes the rest.
        const int end = published.indexOf('\n', at);
        const QJsonObject packet =
            QJsonDocument::fromJson(published.mid(space + 1, end < 0 ? -1 : end - space - 1)).object();
        // The command must sit in "value" as a JSON object; if it were a string holding JSON,
        // toObject() would give an empty object and the next check would fail.
        const QJsonObject command = packet.value("value").toObject();
        QCOMPARE(command.value("command").toString(), QStringLiteral("scan"));
        QVERIFY(command.value("async").toBool());
        // Key and session are checked just for being present; their content isn't compared.
        QVERIFY(!packet.value("key").toString().isEmpty());
        QVERIFY(!packet.value("session").toString().isEmpty());
        control.reset();
        line.clear();
    }
};

#include "support/testmain.h"
// RecordingBar and TestDaliBus declare Q_OBJECT in a source file, so the .moc include has to
// follow below, after both classes are defined.
PAVIK_TEST_MAIN(TestDaliBus)
#include "tst_dalibus.moc"
