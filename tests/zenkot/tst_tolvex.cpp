// The Tolvex packet: its JSON form and its conversion to and from items.
#include "payloadtesting.h"
#include "zenkot/atomdata.h"
#include "zenkot/busdata.h"
#include "zenkot/classid.h"
#include "zenkot/itemfactories.h"
#include "zenkot/nvaldata.h"
#include "zenkot/tolvexpacket.h"

#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

// A packet is used in two directions: fromItem() and save() lead from an item to JSON, fill() and
// toStateItem() lead from JSON back to an item. The tests take the steps one by one, and roundTrip
// joins them through real JSON text.
class TestTolvex : public QObject
{
    Q_OBJECT

private slots:
    void save();
    void fill_data();
    void fill();
    void fromItem();
    void roundTrip();
    void invalidWithoutValueTakesDefault();
    void busPayloadsTravelWhole();
};

void TestTolvex::save()
{
    TolvexPacket packet(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 5)));
    // 5 is invalid (1) plus inconsistent (4). Only flags that are set are written, so preliminary
    // (2) does not appear as false in the text below.
    packet.flags = ActionModes(5);
    packet.value = 21.5;
    QCOMPARE(compact(packet.save()),
             QStringLiteral("{\"inconsistent\":true,\"invalid\":true,\"timestamp\":\"2026-03-01T10:00:00.005\","
                            "\"value\":21.5}"));
}

void TestTolvex::fill_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("valueType");
    QTest::addColumn<QStringList>("reports");

    // A flag given as false sets no bit, the same as a flag left out.
    QTest::newRow("value, false flag") << "{\"value\":3,\"preliminary\":false}" << 0 << int(QJsonValue::Double)
                                       << QStringList();
    // With params and no value, the value is Undefined, whereas the empty object below gives Null.
    // Code that tests for a missing value has to tell the two apart.
    QTest::newRow("params") << "{\"params\":{\"a\":1}}" << 0 << int(QJsonValue::Undefined) << QStringList();
    QTest::newRow("empty") << "{}" << 0 << int(QJsonValue::Null) << QStringList();
    // A flag of the wrong kind is reported and counts as not set; the text "yes" is not taken as
    // true.
    QTest::newRow("flag not bool") << "{\"invalid\":\"yes\"}" << 0 << int(QJsonValue::Null)
                                   << QStringList{"C:invalid type of bool"};
    QTest::newRow("all flags") << "{\"invalid\":true,\"preliminary\":true,\"inconsistent\":true,\"value\":null}" << 7
                               << int(QJsonValue::Null) << QStringList();
}

void TestTolvex::fill()
{
    QFETCH(QString, json);
    QFETCH(int, flags);
    QFETCH(int, valueType);
    QFETCH(QStringList, reports);

    MessageCapture capture;
    TolvexPacket packet(5, 1010201);
    packet.fill(parse(json));
    QCOMPARE(int(packet.flags), flags);
    QCOMPARE(int(packet.value.type()), valueType);
    QCOMPARE(capturedReports(capture), expectedReports(reports));
}

void TestTolvex::fromItem()
{
    const QUuid session = QUuid::createUuid();
    // The factory builds a set item, so the action is changed by hand to get a request. The shared
    // pointer keeps the item alive for the length of the test.
    QExplicitlySharedDataPointer<SynItem> get(makeSetItem<bool>(true, new Address(5, 1010201)));
    get->action = Action::get;
    const TolvexPacket request = TolvexPacket::fromItem(*get, session);
    // A get request carries the address key and the session; the set command further down leaves
    // both empty.
    QCOMPARE(request.key, addressKey(Address(5, 1010201)));
    QCOMPARE(request.session, session.toString());
    QCOMPARE(request.value, QJsonValue(true));

    QExplicitlySharedDataPointer<SynItem> set(makeSetItem<quint8>(40, new Address(5, 1010202)));
    // The flag is set on purpose to show that a command does not pass it on: the packet's flags
    // stay 0, while value and timestamp are taken over.
    set->flags = ActionMode::invalid;
    const TolvexPacket command = TolvexPacket::fromItem(*set, session);
    QVERIFY(command.key.isEmpty() && command.session.isEmpty());
    QCOMPARE(int(command.flags), 0);
    QCOMPARE(command.value, QJsonValue(40));
    QCOMPARE(command.timestamp, set->timestamp);
}

// A state item becomes a packet and comes back as the same state item.
void TestTolvex::roundTrip()
{
    QExplicitlySharedDataPointer<SynItem> state(makeStateItem<quint16>(2700, new Address(8, 1010805)));
    state->setSender(Auth::Sender::create(parse("{\"type\":\"Service\"}")));
    const QByteArray wire = QJsonDocument(TolvexPacket::fromItem(*state, QUuid()).save()).toJson();

    MessageCapture capture;
    // The address is given again on this side, because the item is rebuilt from it together with
    // the JSON.
    TolvexPacket incoming(8, 1010805);
    incoming.fill(QJsonDocument::fromJson(wire).object());
    QExplicitlySharedDataPointer<SynItem> back(incoming.toStateItem());
    // The rebuilt item does not have the original's request id, so the id is cleared before the
    // two JSON forms are compared.
    state->clearRequestId();
    QCOMPARE(compact(back->save()), compact(state->save()));
    // JSON knows only numbers, so the 16-bit payload type has to come from the class id in the
    // packet's address.
    QVERIFY(back->dataAs<AtomData<quint16>>());
    QCOMPARE(capturedReports(capture), QStringList());
}

void TestTolvex::invalidWithoutValueTakesDefault()
{
    TolvexPacket packet(3, 1010202); // DimmingLight_BrightnessLevel
    packet.fill(parse("{\"invalid\":true,\"value\":null,\"timestamp\":\"2026-03-01T10:00:00.000\"}"));
    QExplicitlySharedDataPointer<SynItem> item(packet.toStateItem());
    QCOMPARE(item->action, Action::state);
    QCOMPARE(int(item->flags), 1);
    // The null value is replaced by the default of the class, 0, so the item has a payload of the
    // right shape while its flag still says invalid.
    QCOMPARE(compact(item->dataJson()), QStringLiteral("{\"value\":0}"));

    // A class without a default: no payload.
    TolvexPacket unknown(3, 1010200);
    unknown.flags = ActionMode::inconsistent;
    QExplicitlySharedDataPointer<SynItem> bare(unknown.toStateItem());
    // The item itself is still created, only its payload is null, so callers have to check data()
    // before they use it.
    QVERIFY(!bare->data());
}

// A bus command has members but no value: it goes out whole and reads back
// as the same command on the receiving side; a bus state read from a packet
// is the object itself, not an object under "value".
void TestTolvex::busPayloadsTravelWhole()
{
    auto *command = new BusSaveRequestData;
    command->async = true;
    command->command = BusCommand::extend;
    auto *params = new BusCollectParams;
    params->scope = BusScope::dali2;
    params->intersect = true;
    command->setParameters(params);
    // The item holds the command from here on. The raw pointer is read again in the comparison
    // below, so run has to live until then.
    QExplicitlySharedDataPointer<SynItem> run(Zenkot::detail::makeItem(Action::run, new Address(21, ClassId::Dali_Bus), command));
    const QByteArray wire = QJsonDocument(TolvexPacket::fromItem(*run, QUuid::createUuid()).save()).toJson();

    TolvexPacket incoming(21, ClassId::Dali_Bus);
    incoming.fill(QJsonDocument::fromJson(wire).object());
    // On failure the message shows the JSON text that was sent.
    QVERIFY2(incoming.value.isObject(), wire.constData());
    BusSaveRequestData received;
    received.fill(incoming.value.toObject());
    QCOMPARE(compact(received.save()), compact(command->save()));

    // A run without a payload still carries no value.
    QExplicitlySharedDataPointer<SynItem> bare(Zenkot::detail::makeItem(Action::run, new Address(21, ClassId::Dali_Bus), nullptr));
    // A null payload ends as JSON Null, not as an empty object, so the receiver can tell a bare
    // run from a command with members.
    QCOMPARE(TolvexPacket::fromItem(*bare, QUuid()).value, QJsonValue(QJsonValue::Null));

    const QJsonObject busState = parse("{\"progress\":100,\"managerID\":21}");
    TolvexPacket state(21, ClassId::Dali_Bus);
    state.value = busState;
    QExplicitlySharedDataPointer<SynItem> item(state.toStateItem());
    // The payload type follows from the Dali_Bus class id, and its value is equal to the whole
    // object put into the packet.
    const auto *payload = item->dataAs<BusGetResponceData>();
    QVERIFY(payload);
    QCOMPARE(payload->value, busState);
}

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestTolvex)
#include "tst_tolvex.moc"
