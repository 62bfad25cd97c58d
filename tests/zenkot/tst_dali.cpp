// The simulated DALI bus: the gateway-side bus unit answering scans and gets
// with paced items, the descriptor builders and fillers over test couples,
// the appliers over test objects, and the exchange reaching the client's bus
// unit and scan store.

#include "dalitesting.h"
#include "payloadtesting.h"
#include "support/messagecapture.h"
#include "zenkot/atomdata.h"
#include "zenkot/busdata.h"
#include "zenkot/classid.h"
#include "zenkot/units/dalidescappliers.h"
#include "zenkot/units/dalidescfillers.h"
#include "zenkot/units/frlbusfunit.h"
#include "zenkot/units/lbkbusfunit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace DaliTesting;
using PayloadTesting::compact;
using PayloadTesting::parse;

namespace {

// Shared by the request address and by unit.init(), so a reply address can be checked against the
// same number. It differs from the -1 that managerId() gives before init().
constexpr qint32 ManagerId = 12;

// A request to the bus unit of manager ManagerId.
SynItem request(Action::Enum action, qint32 classId, SynDataBase *payload, const QUuid &id)
{
    // The item carries the current time, but no test measures from it; offset() works from the
    // acknowledgement's time stamp instead.
    SynItem item(&id, QDateTime::currentDateTime());
    auto *address = new Address(ManagerId, classId);
    // The tag is set only so that scan() can tell that the reply address comes back without it.
    // With an empty tag here, that check would pass even if the unit echoed the request address
    // unchanged.
    address->tag = QStringLiteral("t");
    item.setAddress(address);
    item.action = action;
    item.setData(payload);
    return item;
}

SynItem runRequest(qint32 classId, quint32 index, const QUuid &id)
{
    // The index chooses the slot the unit keeps the result under, and a later getRequest() with
    // the same index reads that slot back.
    auto *payload = new BusSaveRequestData;
    payload->index = index;
    payload->command = BusCommand::scan;
    return request(Action::run, classId, payload, id);
}

SynItem getRequest(qint32 classId, quint32 index, const QUuid &id)
{
    auto *payload = new BusGetRequestData;
    payload->index = index;
    return request(Action::get, classId, payload, id);
}

// The offset of an item from the moment the request was read: the
// acknowledgement goes out 300 ms after it.
qint64 offset(const RecordingWriter &writer, const BundleItem *item)
{
    // Measured from the writer's first acknowledgement, so there must be one, and with several
    // requests on one writer the later ones are still measured from the first. An item stamped 200
    // ms after that acknowledgement gives 200 + 300 = 500. A test that needs the offset of a later
    // request gives the unit a new writer first.
    return writer.acks.first()->timestamp.msecsTo(item->timestamp) + 300;
}

// One line per written item: "action@offset", with the found total and
// address or the progress value.
QStringList timeline(const RecordingWriter &writer)
{
    // The payload type decides what follows the offset: a found event adds total and address, a
    // double adds its value, anything else leaves the bare "action@offset". Lines keep the order
    // of writing, so two items with the same offset still show which one was written first.
    QStringList lines;
    for (const SynItem *item : writer.items) {
        QString line = enumValueToKey(item->action) + QLatin1Char('@') + QString::number(offset(writer, item));
        if (const auto *found = dynamic_cast<const BusFoundEventData *>(item->data()))
            line += QStringLiteral(" total=%1 address=%2")
                        .arg(found->total)
                        .arg(found->value.value(QStringLiteral("address")).toInt());
        else if (const auto *progress = dynamic_cast<const AtomData<double> *>(item->data()))
            line += QStringLiteral(" %1").arg(progress->value);
        lines << line;
    }
    return lines;
}

using Shells = QVector<QSharedPointer<TestShell>>;

// Whether actual holds what expected names: objects member by member, arrays
// of the same length element by element, anything else equal.
bool holds(const QJsonValue &actual, const QJsonValue &expected)
{
    // Members that only actual has are ignored, so an expected {} accepts any object. Rows use
    // this to check just the number of elements, as in "devices":[{},{}].
    if (expected.isObject()) {
        if (!actual.isObject())
            return false;
        const QJsonObject want = expected.toObject();
        const QJsonObject have = actual.toObject();
        // A missing member fails on contains() before its value is looked at, so the expectation
        // can't be met by an absent key.
        for (auto it = want.begin(); it != want.end(); ++it)
            if (!have.contains(it.key()) || !holds(have.value(it.key()), it.value()))
                return false;
        return true;
    }
    if (expected.isArray()) {
        const QJsonArray want = expected.toArray();
        const QJsonArray have = actual.toArray();
        // toArray() on something that is no array gives an empty one. Without the isArray() check
        // an expected [] would accept a number, a string or an object.
        if (!actual.isArray() || have.size() != want.size())
            return false;
        for (int i = 0; i < want.size(); ++i)
            if (!holds(have.at(i), want.at(i)))
                return false;
        return true;
    }
    // Scalars must be equal in type as well as value: an expected 2 does not match the string "2".
    return actual == expected;
}

// The defaults describe a device bound by its own short address and without a serial. Rows pass a
// serial where they need to tell two couples on one address apart, and another binding where the
// address number is not a device's own.
QSharedPointer<TestShell> gear(Bam::ProviderType::Enum type, quint8 address, const QString &serial = QString(),
                               Bam::BusBinding::Enum binding = Bam::BusBinding::Device)
{
    return QSharedPointer<TestShell>(new GearCouple(type, address, serial, binding));
}

// C can't be deduced from the arguments and is named at the call. It has to derive from TestShell
// and take type, address and instance index in that order.
template<typename C>
QSharedPointer<TestShell> sensor(Bam::ProviderType::Enum type, quint8 address, quint8 instanceIndex = 0)
{
    return QSharedPointer<TestShell>(new C(type, address, instanceIndex));
}

} // namespace

// addColumn() and QFETCH move a column's value through Qt's meta-type system, which doesn't know
// this list of shared pointers by itself. The macro specialises a global template, so it has to
// stand outside the namespaces.
Q_DECLARE_METATYPE(Shells)

class TestDali : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the data slot by its name: scan_data() fills the table once, then scan() runs
    // for each row. Renaming one of the pair without the other leaves the test without its rows.
    void scan_data();
    void scan();
    void getReturnsStoredResult();
    void otherActionsAcknowledgedAndLogged();
    void unitWithoutWriterIgnoresItems();
    void secondRunReplacesResult();
    void serverRunUnitStaysSilent();
    void exchangeReachesClient();

    void buildersFillByProviderType_data();
    void buildersFillByProviderType();
    void dali2BuilderFillsOneInstance_data();
    void dali2BuilderFillsOneInstance();
    void typeFillerAppends();
    void builderWithoutCouple();

    void applyLightingDesc();
    void applyCombiPresenceSensitivityFirst();
    void applyInstanceDesc();
    void descriptorTravelsFromCoupleToObject();
};

// A run request: its acknowledgement 300 ms on, then per device found (in
// address order) a found item and a progress item 200 ms apart, and the final
// progress of 100 at 300 + 200 per provider; the result is kept by index.
void TestDali::scan_data()
{
    // The strings given here must match the QFETCH names in scan(), and each row must stream its
    // values in this order and with these types.
    QTest::addColumn<int>("manager");
    QTest::addColumn<int>("bus");
    QTest::addColumn<int>("index");
    QTest::addColumn<Shells>("shells");
    QTest::addColumn<QStringList>("timeline");
    QTest::addColumn<QJsonArray>("found");   // what each found item's value holds
    QTest::addColumn<QJsonObject>("stored"); // what the stored result holds
    // How many critical messages the unit may log while it handles the request; 0 in the rows
    // whose providers are all accepted or passed over silently.
    QTest::addColumn<int>("criticals");
    using P = Bam::ProviderType;
    using M = Bam::ManagerType;
    // The row texts must be valid JSON. A text that fails to parse gives an empty object or array,
    // and holds() accepts any object against an empty expected one.
    const auto json = [](const char *text) { return QJsonDocument::fromJson(text); };

    // The couple at address 9 is neither found nor reported, yet it counts for the pace: three
    // providers put the end at 300 + 3 * 200 = 900, while the progress steps of 0 and 50 are
    // shares of the two devices found.
    QTest::newRow("DALI-1 gear in address order")
        << int(M::Dali) << int(ClassId::Dali_Bus) << 0
        << Shells{gear(P::DaliDimmer, 4), gear(P::DaliRelay, 2), gear(P::DaliPushButton, 9)}
        << QStringList{"found@300 total=1 address=2", "progress@300 0", "found@500 total=2 address=4",
                       "progress@500 50", "progress@900 100"}
        << json(R"([{"address":2,"minLevelRaw":2},{"address":4}])").array()
        << json(R"({"devices":[{"address":2},{"address":4}],"devices2":[]})").object() << 0;
    // Two couples share address 7 and become one device with two instances, so there is one found
    // item, but the end is at 300 + 2 * 200 = 700. Index 3 also shows that the result is stored
    // under the requested index and not under a fixed one.
    QTest::newRow("DALI-2 instances on one address merge")
        << int(M::OstrelDali) << int(ClassId::OstrelDali_Bus) << 3
        << Shells{sensor<LightSensorCouple>(P::DaliLightSensor, 7, 0),
                  sensor<PresenceSensorCouple>(P::DaliPresenceSensor, 7, 1)}
        << QStringList{"found@300 total=1 address=7", "progress@300 0", "progress@700 100"}
        << json(R"([{"instances":[{"index":0,"type":4},{"index":1,"type":3,"instanceIndex":1}]}])").array()
        << json(R"({"devices":[],"devices2":[{"instances":[{},{}]}]})").object() << 0;
    // With nothing to find, the end falls at 300 + 0 * 200 = 300, and an empty result is still
    // stored.
    QTest::newRow("no providers: only the final progress")
        << int(M::Vantoro) << int(ClassId::Vantoro_Bus) << 1 << Shells() << QStringList{"progress@300 100"}
        << QJsonArray() << json(R"({"devices":[]})").object() << 0;
    // The tunable white couple at address 1 is left out of the found items without a report, so
    // the first one found is address 2. It still counts for the pace, which gives 900 rather than
    // 700.
    QTest::newRow("Vantoro devices in address order")
        << int(M::Vantoro) << int(ClassId::Vantoro_Bus) << 0
        << Shells{gear(P::VantoroCombiPresence, 5), gear(P::VantoroDimmer, 2), gear(P::VantoroTunableWhite, 1)}
        << QStringList{"found@300 total=1 address=2", "progress@300 0", "found@500 total=2 address=5",
                       "progress@500 50", "progress@900 100"}
        << json(R"([{"address":2},{"address":5,"delay":"2m","version":"2.1"}])").array()
        << json(R"({"devices":[{},{}]})").object() << 0;
    // Both couples sit on address 3, and the serial shows which of them was kept. The total stays
    // 1 while the pace counts both: 300 + 2 * 200 = 700.
    QTest::newRow("a later device on an address wins")
        << int(M::Dali) << int(ClassId::Dali_Bus) << 0
        << Shells{gear(P::DaliDimmer, 3, QStringLiteral("first")), gear(P::DaliRelay, 3, QStringLiteral("second"))}
        << QStringList{"found@300 total=1 address=3", "progress@300 0", "progress@700 100"}
        << json(R"([{"serial":"second"}])").array() << json(R"({"devices":[{"serial":"second"}]})").object() << 0;
    // Gear the project binds to a group or by broadcast has no short address
    // of its own to be found under: it stays out of the scan (and never
    // takes the place of the device at its group's number).
    QTest::newRow("group and broadcast gear are not found")
        << int(M::Dali) << int(ClassId::Dali_Bus) << 0
        << Shells{gear(P::DaliDimmer, 1, QStringLiteral("device")),
                  gear(P::DaliDimmer, 1, QStringLiteral("group"), Bam::BusBinding::Group),
                  gear(P::DaliRelay, 0, QString(), Bam::BusBinding::Broadcast)}
        << QStringList{"found@300 total=1 address=1", "progress@300 0", "progress@900 100"}
        << json(R"([{"address":1,"serial":"device"}])").array()
        << json(R"({"devices":[{"serial":"device"}]})").object() << 0;
    // A shell that is no couple and a Vantoro device that has no place in a
    // DALI scan are reported, but still count for the pace.
    QTest::newRow("providers that are no devices count for the pace")
        << int(M::Dali) << int(ClassId::Dali_Bus) << 0
        << Shells{QSharedPointer<TestShell>(new TestShell), gear(P::VantoroDimmer, 1), gear(P::DaliDimmer, 6)}
        << QStringList{"found@300 total=1 address=6", "progress@300 0", "progress@900 100"}
        << json(R"([{"address":6}])").array() << json(R"({"devices":[{"address":6}]})").object() << 2;
}

// Runs one row through a fresh unit and checks its answers from four sides: the timing, the
// envelope of each answer, the found values and the stored result. The values and the result go
// through holds(), so a row names only the members it cares about.
void TestDali::scan()
{
    QFETCH(int, manager);
    QFETCH(int, bus);
    QFETCH(int, index);
    QFETCH(Shells, shells);
    QFETCH(QStringList, timeline);
    QFETCH(QJsonArray, found);
    QFETCH(QJsonObject, stored);
    QFETCH(int, criticals);

    RecordingWriter writer;
    // The braces matter. With round brackets this line would declare a function named unit that
    // takes a parameter named manager, and the calls below would not compile.
    LbkBusFUnit unit{Bam::ManagerType::Enum(manager)};
    unit.setClassId(bus);
    unit.init(&writer, ManagerId, shells);
    // init() takes in all shells, including those that turn out to be no devices for this bus;
    // they are sorted out only when the scan runs.
    QCOMPARE(unit.providers().size(), shells.size());
    const QUuid id = QUuid::createUuid();
    // Created after init(), so the criticals counted below come from the request alone.
    TestSupport::MessageCapture capture;
    // The answers are in the writer as soon as this call returns. The delays exist only as time
    // stamps on the items, so the test neither waits nor runs an event loop.
    unit.readSynItem(runRequest(bus, quint32(index), id));

    QCOMPARE(writer.acks.size(), 1);
    QVERIFY(!writer.acks.first()->error());
    // The leading :: is needed because the fetched column timeline hides the helper function of
    // the same name.
    QCOMPARE(::timeline(writer), timeline);
    QCOMPARE(capture.count(QtCriticalMsg), criticals);
    // Each item alone, with the request id and a reply address without tag.
    QCOMPARE(writer.batchSizes, QVector<int>(timeline.size(), 1));
    // The acknowledgement joins the items here because the same rules for request id and address
    // hold for all of them.
    QVector<BundleItem *> answers{writer.acks.first()};
    for (SynItem *item : writer.items)
        answers << item;
    for (const BundleItem *item : answers) {
        QCOMPARE(item->requestId(), id);
        QVERIFY(item->address());
        QCOMPARE(item->address()->id, ManagerId);
        QCOMPARE(item->address()->classId, qint32(bus));
        QVERIFY(item->address()->tag.isEmpty());
    }
    QJsonArray values;
    for (const SynItem *item : writer.items)
        if (const auto *data = dynamic_cast<const BusFoundEventData *>(item->data())) {
            QCOMPARE(data->scope, BusScope::all);
            values << data->value;
        }
    // The found values are compared as a list, so their number and order count too. The full JSON
    // is printed on failure because holds() itself gives only yes or no.
    QVERIFY2(holds(values, found), QJsonDocument(values).toJson(QJsonDocument::Compact).constData());
    QVERIFY(unit.results().contains(quint32(index)));
    // The stored result is checked apart from the found events, since it is what a later get hands
    // out.
    const QJsonObject result = unit.results().value(quint32(index))->scanData()->save();
    QVERIFY2(holds(result, stored), QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
}

// Gets before a run, after a run and for an unused index. The first and last show that a missing
// result is answered with an empty object and not with silence or an error.
void TestDali::getReturnsStoredResult()
{
    RecordingWriter writer;
    LbkBusFUnit unit(Bam::ManagerType::Dali);
    unit.init(&writer, ManagerId,
              Shells{gear(Bam::ProviderType::DaliDimmer, 4), gear(Bam::ProviderType::DaliRelay, 2),
                     gear(Bam::ProviderType::DaliPushButton, 9)});

    // Before any run: an empty object, 600 ms after the request.
    const QUuid early = QUuid::createUuid();
    unit.readSynItem(getRequest(ClassId::Dali_Bus, 0, early));
    QCOMPARE(writer.items.size(), 1);
    QCOMPARE(writer.items.last()->action, Action::state);
    QCOMPARE(writer.items.last()->requestId(), early);
    QCOMPARE(offset(writer, writer.items.last()), qint64(600));
    QCOMPARE(compact(writer.items.last()->dataJson()), QStringLiteral(R"({})"));

    unit.readSynItem(runRequest(ClassId::Dali_Bus, 0, QUuid::createUuid()));
    // A second writer makes the get's own acknowledgement the first one, which offset() measures
    // from. On the old writer the 600 ms would be counted from the early get.
    RecordingWriter answer;
    // Calling init() again with the same providers must keep the stored results, or the get below
    // would find nothing.
    unit.init(&answer, ManagerId, unit.providers());
    unit.readSynItem(getRequest(ClassId::Dali_Bus, 0, QUuid::createUuid()));
    QCOMPARE(answer.items.size(), 1);
    QCOMPARE(offset(answer, answer.items.first()), qint64(600));
    // The stored result travels wrapped: managerID, managerType and scanIndex sit beside scanData,
    // and the device lists are inside scanData.
    const auto *state = dynamic_cast<const BusGetResponceData *>(answer.items.first()->data());
    QVERIFY(state);
    QCOMPARE(state->value.value(QStringLiteral("managerID")).toInt(), ManagerId);
    QCOMPARE(state->value.value(QStringLiteral("managerType")).toString(), QStringLiteral("Dali"));
    QCOMPARE(state->value.value(QStringLiteral("scanIndex")).toInt(), 0);
    const QJsonObject data = state->value.value(QStringLiteral("scanData")).toObject();
    const QJsonArray devices = data.value(QStringLiteral("devices")).toArray();
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.at(0).toObject().value(QStringLiteral("address")).toInt(), 2);
    QCOMPARE(devices.at(1).toObject().value(QStringLiteral("address")).toInt(), 4);
    QCOMPARE(data.value(QStringLiteral("devices2")).toArray(), QJsonArray());
    // Another index has nothing stored.
    unit.readSynItem(getRequest(ClassId::Dali_Bus, 5, QUuid::createUuid()));
    QCOMPARE(compact(answer.items.last()->dataJson()), QStringLiteral(R"({})"));
}

// Actions the bus unit doesn't handle are still acknowledged, so the sender gets a reply, but they
// write no item and log one message each. They carry no payload, so the unit must refuse them
// without reading the data.
void TestDali::otherActionsAcknowledgedAndLogged()
{
    RecordingWriter writer;
    LbkBusFUnit unit(Bam::ManagerType::Dali);
    unit.init(&writer, ManagerId, Shells{gear(Bam::ProviderType::DaliDimmer, 3)});
    TestSupport::MessageCapture capture;
    unit.readSynItem(request(Action::set, ClassId::Dali_Bus, nullptr, QUuid::createUuid()));
    unit.readSynItem(request(Action::list, ClassId::Dali_Bus, nullptr, QUuid::createUuid()));
    QCOMPARE(writer.acks.size(), 2);
    QVERIFY(writer.items.isEmpty());
    QCOMPARE(PayloadTesting::capturedReports(capture),
             PayloadTesting::expectedReports({"C:invalid Action: set", "C:invalid Action: list"}));
}

// Without init() there is no writer to answer through. The run must then store no result, and even
// the set, which an initialised unit would report, has to pass without a critical message.
void TestDali::unitWithoutWriterIgnoresItems()
{
    LbkBusFUnit unit(Bam::ManagerType::Dali);
    QCOMPARE(unit.managerId(), -1);
    TestSupport::MessageCapture capture;
    unit.readSynItem(runRequest(ClassId::Dali_Bus, 0, QUuid::createUuid()));
    unit.readSynItem(request(Action::set, ClassId::Dali_Bus, nullptr, QUuid::createUuid()));
    QVERIFY(unit.results().isEmpty());
    QCOMPARE(capture.count(QtCriticalMsg), 0);
}

void TestDali::secondRunReplacesResult()
{
    RecordingWriter writer;
    LbkBusFUnit unit(Bam::ManagerType::Dali);
    unit.init(&writer, ManagerId, Shells{gear(Bam::ProviderType::DaliDimmer, 3)});
    unit.readSynItem(runRequest(ClassId::Dali_Bus, 2, QUuid::createUuid()));
    // Swaps the providers between two runs on index 2. A merge of the results would leave three
    // devices, at 3, 8 and 9; replacing leaves the two at 8 and 9.
    unit.init(&writer, ManagerId, Shells{gear(Bam::ProviderType::DaliDimmer, 8), gear(Bam::ProviderType::DaliRelay, 9)});
    unit.readSynItem(runRequest(ClassId::Dali_Bus, 2, QUuid::createUuid()));
    QCOMPARE(unit.results().size(), 1);
    unit.readSynItem(getRequest(ClassId::Dali_Bus, 2, QUuid::createUuid()));
    // The get is the last request read, so the last item is its state and not a progress item of
    // the runs.
    const QJsonObject state = writer.items.last()->dataJson();
    const QJsonArray devices = state.value(QStringLiteral("scanData")).toObject().value(QStringLiteral("devices")).toArray();
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.at(0).toObject().value(QStringLiteral("address")).toInt(), 8);
}

// Counts messages of all levels, not just criticals, so even a debug line from the run or from
// reset() would fail this test.
void TestDali::serverRunUnitStaysSilent()
{
    ServerRunUnit unit;
    unit.setClassId(ClassId::VantoroCombiPresence_TestTarget);
    TestSupport::MessageCapture capture;
    unit.readSynItem(request(Action::run, ClassId::VantoroCombiPresence_TestTarget, nullptr, QUuid::createUuid()));
    unit.reset();
    QCOMPARE(capture.messages().size(), 0);
}

// The items of a scan and a get, read by the client's bus unit in their
// order, end in the client's scan store.
void TestDali::exchangeReachesClient()
{
    RecordingWriter writer;
    LbkBusFUnit gateway(Bam::ManagerType::Dali);
    // One gear couple and one sensor, so that the client's store gets an entry in both devices and
    // devices2.
    gateway.init(&writer, ManagerId,
                 Shells{gear(Bam::ProviderType::DaliDimmer, 4),
                        sensor<LightSensorCouple>(Bam::ProviderType::DaliLightSensor, 7)});
    FRLBusFUnit client;
    client.setClassId(ClassId::Dali_Bus);
    const QUuid run = QUuid::createUuid();
    const QUuid get = QUuid::createUuid();
    // The client didn't send these requests itself, so their ids are entered by hand. It must know
    // an id and its action before the answers arrive.
    client.requests.insert(run, Action::run);
    client.requests.insert(get, Action::get);
    gateway.readSynItem(runRequest(ClassId::Dali_Bus, 0, run));
    gateway.readSynItem(getRequest(ClassId::Dali_Bus, 0, get));

    TestSupport::MessageCapture capture;
    // Connected before the first item is read, so that no progress change is missed.
    QSignalSpy progressChanged(&client.progress, &QMutable::changed);
    for (const AckItem *ack : writer.acks)
        client.readAckItem(*ack);
    // The gateway service delivers in time-stamp order.
    QVector<SynItem *> due = writer.items;
    // The get is answered about 600 ms on, between the run's second progress at 500 and its end at
    // 300 + 2 * 200 = 700, so the state has to move ahead of an item written earlier. The sort
    // must be stable because found and progress items share a time stamp and have to keep the
    // order in which they were written.
    std::stable_sort(due.begin(), due.end(), [](const SynItem *a, const SynItem *b) { return a->timestamp < b->timestamp; });
    for (const SynItem *item : due)
        client.readSynItem(*item);
    QCOMPARE(capture.count(QtCriticalMsg), 0);
    // Both ids must be gone: the run's once its progress has reached 100, the get's once its state
    // has come in.
    QVERIFY(client.requests.isEmpty());
    // Three changes for the values 0, 50 and 100. The found value holds only the latest event, so
    // the checks below see total 2 and address 7, the higher of the two addresses.
    QCOMPARE(progressChanged.count(), 3);
    QCOMPARE(client.progress.stored().value, 100.0);
    QCOMPARE(client.found.stored().value.total, quint32(2));
    QCOMPARE(client.found.stored().value.value.value(QStringLiteral("address")).toInt(), 7);
    QVERIFY(client.getResponse.stored().isValid());

    Scan scan;
    // Feeds the get's answer into the store as the client received it, then looks it up by the
    // manager id carried inside that answer.
    scan.addResult(client.getResponse.stored().value.value);
    const auto *data = dynamic_cast<const DefaultDaliScanData *>(scan.scanData(ManagerId));
    QVERIFY(data);
    QCOMPARE(data->devices.size(), 1);
    QCOMPARE(data->devices2.size(), 1);
    QCOMPARE(int(data->devices2.first()->instances.first()->type->value), 4);
}

void TestDali::buildersFillByProviderType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("json");

    // The texts in this function are member lists without the outer braces. A row joins the keys
    // common to its device family with those of its kind, and the test adds the braces.
    const QString gearKeys = QStringLiteral(
        R"("dimmingCurve":"Linear","fadeRate":"fr40","fadeTime":"ft7","groups":[{"index":2,"value":true}],)"
        R"("maxLevelRaw":254,"minLevelRaw":2,"physicalMinLevelRaw":1,"powerOnLevelRaw":200,)"
        R"("sceneLevelsRaw":[{"index":0,"value":200},{"index":1,"value":100}],"systemFailureLevelRaw":255)");
    const QString light = QStringLiteral(R"("mode":"Constant","targetGroup":5,"targetLuminosity":400,"tuningSpeed":"5Hz")");
    const QString presence = QStringLiteral(R"("delay":"2m","sensitivity":3,"targetGroup":5,"targetLevel":42.5,"targetLevelRaw":9)");
    const QString vantoro = QStringLiteral(R"("address":3,"types":[6,8],"version":"2.1")");
    const QString dali = QStringLiteral(
        R"("address":3,"firmwareVersion":"1.0","gtin":"4000","gtinOem":"","hardwareVersion":"2","serial":"","serialOem":"","types":[6,8])");

    QTest::newRow("vantoro dimmer") << int(Bam::ProviderType::VantoroDimmer) << vantoro + "," + gearKeys;
    QTest::newRow("vantoro combined light") << int(Bam::ProviderType::VantoroCombiLight) << vantoro + "," + light;
    QTest::newRow("vantoro combined presence") << int(Bam::ProviderType::VantoroCombiPresence) << vantoro + "," + presence;
    // Only the common keys are expected. The comparison is exact, so a builder that wrote gear or
    // sensor keys for this type would fail here.
    QTest::newRow("vantoro tunable white") << int(Bam::ProviderType::VantoroTunableWhite) << vantoro;
    QTest::newRow("dali emergency") << int(Bam::ProviderType::DaliEmergency) << dali + "," + gearKeys;
    QTest::newRow("ostrel combined light") << int(Bam::ProviderType::OstrelDaliCombiLight) << dali + "," + light;
    QTest::newRow("ostrel combined presence") << int(Bam::ProviderType::OstrelDaliCombiPresence) << dali + "," + presence;
}

void TestDali::buildersFillByProviderType()
{
    QFETCH(int, type);
    QFETCH(QString, json);
    const auto kind = Bam::ProviderType::Enum(type);
    GearCouple couple(kind, 3);
    // Relies on the Vantoro types standing together in the enum, with the dimmer first and tunable
    // white last. A Vantoro type added outside that range would be sent to the DALI builder.
    const bool isVantoro = kind >= Bam::ProviderType::VantoroDimmer && kind <= Bam::ProviderType::VantoroTunableWhite;
    QJsonObject written;
    if (isVantoro) {
        // The builder returns a bare pointer, and the shared data pointer takes it over and
        // deletes it at the end of the block.
        QSharedDataPointer<VantoroDevice> device(makeVantoroDevice(kind, &couple));
        written = device->save();
    } else {
        QSharedDataPointer<DefaultDaliDevice> device(makeDefaultDaliDevice(kind, &couple));
        written = device->save();
    }
    QCOMPARE(compact(written), compact(parse("{" + json + "}")));
}

void TestDali::dali2BuilderFillsOneInstance_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("instance");

    // instanceType is 4 in all three rows, even for the presence sensor with type 3: it is copied
    // from the couple, while type follows from the provider type.
    const QString common = QStringLiteral(
        R"("enabled":true,"eventPriority":3,"eventScheme":"esAddressAndType","featureTypes":[32],"group0":null,"group1":4,)"
        R"("group2":null,"index":0,"instanceIndex":0,"instanceType":4,"resolution":10)");
    QTest::newRow("light sensor")
        << int(Bam::ProviderType::OstrelDaliLightSensor)
        << common + R"(,"type":4,"eventFilter":["illuminanceLevelEvents"],"deadTime":6,"reportTime":30,"hysteresis":5,"hysteresisMin":1)";
    QTest::newRow("presence sensor")
        << int(Bam::ProviderType::DaliPresenceSensor)
        << common + R"(,"type":3,"eventFilter":["occupiedEvents","vacantEvents"],"deadTime":2,"holdTime":90,"reportTime":20)";
    // No type, filter or timer keys are expected for a push button, so its instance holds just the
    // common ones.
    QTest::newRow("push button") << int(Bam::ProviderType::DaliPushButton) << common;
}

void TestDali::dali2BuilderFillsOneInstance()
{
    QFETCH(int, type);
    QFETCH(QString, instance);
    const auto kind = Bam::ProviderType::Enum(type);
    // The push button row also gets a presence sensor couple. That couple has timers and a filter
    // to offer, so the row shows that the provider type, not the couple's class, decides what is
    // written.
    QScopedPointer<Dali2Couple> couple;
    if (kind == Bam::ProviderType::OstrelDaliLightSensor)
        couple.reset(new LightSensorCouple(kind, 7));
    else
        couple.reset(new PresenceSensorCouple(kind, 7));
    QSharedDataPointer<DefaultDali2Device> device(makeDefaultDali2Device(kind, couple.data()));
    QCOMPARE(device->instances.size(), 1);
    const Dali2Instance &only = *device->instances.first();
    QCOMPARE(compact(only.save()), compact(parse("{" + instance + "}")));
    // Only the filter of the instance's own type is set.
    QCOMPARE(bool(only.lightSensorFilter), kind == Bam::ProviderType::OstrelDaliLightSensor);
    QCOMPARE(bool(only.presenceFilter), kind == Bam::ProviderType::DaliPresenceSensor);
    QVERIFY(!only.buttonFilter);

    // The instance was checked above, so it is taken out and the device's own members are compared
    // exactly. instancesNumber stays 2 although one instance was built, because it is the couple's
    // value and not a count of the list.
    QJsonObject rest = device->save();
    rest.remove(QStringLiteral("instances"));
    QCOMPARE(compact(rest),
             compact(parse(R"({"address":7,"firmwareVersion":"","gtin":"7000","gtinOem":"","groups":[{"index":0,"value":true}],)"
                           R"("hardwareVersion":"","instancesNumber":2,"operationMode":1,"serial":"s2","serialOem":""})")));
}

// The filler adds to the list and doesn't clear it first, so 6,8 becomes 6,8,6,8 on the second
// call. A builder must therefore call it once per descriptor.
void TestDali::typeFillerAppends()
{
    GearCouple couple(Bam::ProviderType::DaliDimmer, 1);
    DaliDesc desc;
    fillDaliTypeDesc(couple, desc);
    fillDaliTypeDesc(couple, desc);
    QCOMPARE(compact(desc.save()), QStringLiteral(R"({"types":[6,8,6,8]})"));
}

// A null couple is allowed and gives a descriptor with its values unset. The DALI-2 one still gets
// its single instance with index 0, so code that takes the first instance finds one.
void TestDali::builderWithoutCouple()
{
    QSharedDataPointer<DefaultDaliDevice> device(makeDefaultDaliDevice(Bam::ProviderType::DaliDimmer, nullptr));
    QVERIFY(!device->address);
    QSharedDataPointer<DefaultDali2Device> device2(makeDefaultDali2Device(Bam::ProviderType::DaliLightSensor, nullptr));
    QCOMPARE(compact(device2->instances.first()->save()), QStringLiteral(R"({"index":0})"));
}

void TestDali::applyLightingDesc()
{
    GearObject object;
    DaliDesc desc;
    desc.fill(parse(R"({"minLevelRaw":3,"sceneLevelsRaw":[],"groups":[{"index":1,"value":true}],"types":[6]})"));
    // The spy shows that an empty list counts as a write: the value was empty before and after,
    // yet changed is emitted once.
    QSignalSpy scenes(object.sceneLevelsRaw(), &QMutable::changed);
    applyDaliLightingDesc(desc, object);
    applyDaliTypeDesc(desc, object);

    QCOMPARE(object.minLevelRaw()->stored().state(), StoreType::IsValid);
    QCOMPARE(int(object.minLevelRaw()->stored().value), 3);
    // A descriptor carries no time of its own, so the applied value is valid but has a null time
    // stamp.
    QVERIFY(object.minLevelRaw()->stored().timestamp().isNull());
    // Absent: untouched; a list: always written, even empty.
    QCOMPARE(object.fadeTime()->stored().state(), StoreType::IsEmpty);
    QCOMPARE(object.maxLevelRaw()->stored().state(), StoreType::IsEmpty);
    QCOMPARE(object.sceneLevelsRaw()->stored().state(), StoreType::IsValid);
    QVERIFY(object.sceneLevelsRaw()->stored().value.isEmpty());
    QCOMPARE(scenes.count(), 1);
    QCOMPARE(object.groups()->stored().value.size(), 1);
    QCOMPARE(int(object.groups()->stored().value.first().index), 1);
    QCOMPARE(object.types()->stored().value, QVector<quint8>{6});
}

void TestDali::applyCombiPresenceSensitivityFirst()
{
    GearObject object;
    DaliDesc desc;
    // The delay stands first in the text on purpose: the order checked below must come from the
    // applier and not from the input.
    desc.fill(parse(R"({"delay":"5m","sensitivity":2,"targetGroup":null})"));
    QStringList order;
    QObject::connect(object.delay(), &QMutable::changed, [&order] { order << QStringLiteral("delay"); });
    QObject::connect(object.sensitivity(), &QMutable::changed, [&order] { order << QStringLiteral("sensitivity"); });
    // All three appliers read the same descriptor. Keys that are absent, such as targetLevel and
    // mode, must leave the object's values empty whichever applier handles them.
    applyCombiPresenceDesc(desc, object);
    applyCombiSensDesc(desc, object);
    applyCombiLightDesc(desc, object);
    // The extra brackets keep the comma inside the braces from being taken as another macro
    // argument.
    QCOMPARE(order, (QStringList{"sensitivity", "delay"}));
    QCOMPARE(object.delay()->stored().value, CPDelay::d5m);
    // A null target group is a value in its own right and is stored as 255; only an absent key
    // leaves the object alone.
    QCOMPARE(int(object.targetGroup()->stored().value), 255);
    QCOMPARE(object.targetLevel()->stored().state(), StoreType::IsEmpty);
    QCOMPARE(object.mode()->stored().state(), StoreType::IsEmpty);
}

void TestDali::applyInstanceDesc()
{
    PresenceSensorObject object;
    Dali2Instance instance;
    // Covers three cases at once: group2 is null and becomes 255, group0 is absent and stays
    // empty, and featureTypes is an absent list that is written all the same. The index of 5 must
    // not end up in instanceIndex, which is a separate key.
    instance.fill(parse(R"({"index":5,"type":3,"eventFilter":["repeatEvents"],"group2":null,"holdTime":9,"reportTime":4})"));
    applyDali2Instance(instance, object);
    applyDali2PresenceSensorInstance(instance, object);
    QCOMPARE(int(object.group2()->stored().value), 255);
    QCOMPARE(object.group0()->stored().state(), StoreType::IsEmpty);
    QCOMPARE(object.instanceIndex()->stored().state(), StoreType::IsEmpty);
    QCOMPARE(object.featureTypes()->stored().state(), StoreType::IsValid);
    QCOMPARE(int(object.eventFilter()->stored().value), int(PSEventFilter::repeatEvents));
    QCOMPARE(int(object.holdTime()->stored().value), 9);
    QCOMPARE(object.deadTime()->stored().state(), StoreType::IsEmpty);
}

// Couple, descriptor, its JSON on the bus, the descriptor read back, object.
void TestDali::descriptorTravelsFromCoupleToObject()
{
    // Instance index 2 differs from the default of 0, so the check below shows that it really made
    // the whole way.
    LightSensorCouple couple(Bam::ProviderType::DaliLightSensor, 9, 2);
    QSharedDataPointer<DefaultDali2Device> sent(makeDefaultDali2Device(couple.providerType(), &couple));
    DefaultDali2Device received;
    // Only what save() writes and fill() reads back can reach the object, so a key spelled
    // differently on the two sides shows up as a missing value below.
    received.fill(sent->save());

    LightSensorObject object;
    // The object is filled in three layers: the device's values, those common to instances, and
    // those of the light sensor. Each applier covers only its own part, so leaving one out leaves
    // its values empty.
    applyDali2Desc(received, object);
    applyDali2Instance(*received.instances.first(), object);
    applyDali2LightSensorInstance(*received.instances.first(), object);
    QCOMPARE(int(object.operationMode()->stored().value), 1);
    QCOMPARE(int(object.instancesNumber()->stored().value), 2);
    QCOMPARE(int(object.instanceIndex()->stored().value), 2);
    QCOMPARE(object.eventScheme()->stored().value, EventScheme::esAddressAndType);
    QCOMPARE(object.featureTypes()->stored().value, QVector<quint8>{32});
    QCOMPARE(int(object.eventFilter()->stored().value), int(LSEventFilter::illuminanceLevelEvents));
    QCOMPARE(int(object.hysteresis()->stored().value), 5);
    // Read-only values of the device are not part of the descriptor.
    QCOMPARE(object.currentLuminosity()->stored().state(), StoreType::IsEmpty);
    QCOMPARE(object.rawEvent()->stored().state(), StoreType::IsEmpty);
}

#include "support/testmain.h"
// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without that the meta-object would be undefined when linking.
PAVIK_TEST_GUILESS_MAIN(TestDali)
#include "tst_dali.moc"
