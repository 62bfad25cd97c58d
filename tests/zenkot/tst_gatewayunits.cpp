// Gateway-side function units answering requests as the devices would: the
// reply modes and their delays, refused actions, targets, the value families
// with their payloads and initial values, and the data-set unit.
#include "dalitesting.h"
#include "support/messagecapture.h"
#include "zenkot/classid.h"
#include "zenkot/packets.h"
#include "zenkot/units/lbkdatasetfunit.h"
#include "zenkot/units/lbkinstances.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using DaliTesting::RecordingWriter;
using TestSupport::MessageCapture;

namespace {

// Shared by the requests that don't name another id, so that acks, state items and feedback can
// all be compared with one known value.
const QUuid requestId(QStringLiteral("{6a1d1c1e-0000-4000-8000-000000000017}"));

// Builds a request to address 12. A null id leaves the item without one, a null payload gives a
// request without data, and the tag is copied into the address so that tests can see whether a
// reply keeps it.
SynItem request(Action::Enum action, SynDataBase *payload = nullptr, const QUuid &id = requestId,
                const QString &tag = QString())
{
    SynItem item;
    item.action = action;
    // Skipping the call for a null id keeps the item as it was constructed, which is the case
    // requestWithoutId needs.
    if (!id.isNull())
        item.setRequestId(id);
    auto *address = new Address(12, ClassId::DimmingLight_BrightnessLevel);
    address->tag = tag;
    // The request gets a path with one entry, 3, on purpose. replyModes expects replies with an
    // empty path, and that check would prove nothing if the request had none either.
    address->withPath = true;
    address->path.append(QSharedDataPointer<QValueShell<qint32>>(new QValueShell<qint32>(3)));
    item.setAddress(address);
    item.setData(payload);
    return item;
}

// Reads the "value" member of the saved payload. A missing payload gives Undefined and not Null,
// so the isNull() check in optionalNumber can't pass by accident when a reply carries no data at
// all.
QJsonValue payloadValue(const SynItem &item)
{
    return item.data() ? item.data()->save().value(QStringLiteral("value")) : QJsonValue(QJsonValue::Undefined);
}

// Gives a unit what it needs to answer. Without the writer a request is dropped, as
// withoutWriterNothingChanges shows. The unit gets a pointer, so the writer must outlive the
// requests; the tests declare it before the unit.
template<typename Unit>
void bind(Unit &unit, RecordingWriter &writer)
{
    unit.setClassId(ClassId::DimmingLight_BrightnessLevel);
    unit.setWriter(&writer);
}

// Milliseconds between a reply's time stamp and the moment of the request.
qint64 delayOf(const QDateTime &stamp, const QDateTime &before) { return before.msecsTo(stamp); }

} // namespace

// Qt Test runs the private slots one by one and feeds a slot from the function of the same name
// with the _data suffix. The tests build their own units and writers, so they share no changing
// state and don't depend on their order.
class TestGatewayUnits : public QObject
{
    Q_OBJECT

private slots:
    void replyModes_data();
    void replyModes();
    void refusedActions_data();
    void refusedActions();
    void withoutWriterNothingChanges();
    void requestWithoutId();
    void targetsReceiveTheStateItems();
    void targetListKeepsOneCopy();
    void enumInitialValues();
    void enumKeysTravelWithoutPrefix();
    void optionalNumber();
    void indexValueVectors();
    void valueVector();
    void setPayloadMismatchKeepsValue();
    void resetLeavesTheValue();
    void everyInstanceBuildsItsPayload();
    void dataSetUnit();
};

// The rows assume a unit that starts at 5 and a request that carries 9. Mode 0 answers with an ack
// and a state item, mode 1 with an ack and the feedback signal, mode 2 with the signal alone.
void TestGatewayUnits::replyModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("acks");
    QTest::addColumn<int>("states");
    QTest::addColumn<bool>("statePayload");
    QTest::addColumn<int>("feedbacks");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("valueAfter");

    QTest::newRow("0 get") << 0 << int(Action::get) << 1 << 1 << true << 0 << 0 << 5;
    QTest::newRow("0 set") << 0 << int(Action::set) << 1 << 1 << true << 0 << 1 << 9;
    // A reset counts as one change although the value stays 5, so a change announcement doesn't
    // imply a different value.
    QTest::newRow("0 reset") << 0 << int(Action::reset) << 1 << 1 << true << 0 << 1 << 5;
    // A run is answered with a state item that has no payload, unlike the other mode 0 rows.
    QTest::newRow("0 run") << 0 << int(Action::run) << 1 << 1 << false << 0 << 0 << 5;
    QTest::newRow("1 set") << 1 << int(Action::set) << 1 << 0 << false << 1 << 1 << 9;
    QTest::newRow("1 get") << 1 << int(Action::get) << 1 << 0 << false << 1 << 0 << 5;
    QTest::newRow("2 get") << 2 << int(Action::get) << 0 << 0 << false << 1 << 0 << 5;
    QTest::newRow("2 set") << 2 << int(Action::set) << 0 << 0 << false << 1 << 1 << 9;
}

void TestGatewayUnits::replyModes()
{
    QFETCH(int, mode);
    QFETCH(int, action);
    QFETCH(int, acks);
    QFETCH(int, states);
    QFETCH(bool, statePayload);
    QFETCH(int, feedbacks);
    QFETCH(int, changes);
    QFETCH(int, valueAfter);

    RecordingWriter writer;
    LbkFUnit<unsigned char> unit;
    bind(unit, writer);
    // The value is written before the spies exist, so that the starting state can't add to the
    // counted signals.
    unit.value = 5;
    unit.setReplyMode(mode);
    // Mode 1 gets its own delay of 10 to show that the setting is used; the mode 0 rows keep the
    // delay the unit starts with, 300.
    if (mode == 1)
        unit.setReplyDelay(10);
    QSignalSpy feedback(&unit, &LbkFUnitBase::feedback);
    QSignalSpy changed(&unit, &QMutable::changed);

    // The unit reads the clock at some moment inside the call. Taking the time on both sides
    // brackets that moment, so the stamps can be checked without a guessed tolerance.
    const QDateTime before = QDateTime::currentDateTime();
    unit.readSynItem(request(Action::Enum(action), new AtomData<quint8>(9)));
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(int(unit.value), valueAfter);
    QCOMPARE(writer.acks.size(), acks);
    QCOMPARE(writer.items.size(), states);
    QCOMPARE(feedback.size(), feedbacks);
    QCOMPARE(changed.size(), changes);
    // The guard is needed because first() must not be called on an empty list, and some rows
    // expect no signal.
    if (changes)
        QCOMPARE(changed.first().first().toBool(), true);
    if (feedbacks) {
        // The signal carries the action first and the request id second.
        QCOMPARE(feedback.first().at(0).value<Action::Enum>(), Action::Enum(action));
        QCOMPARE(feedback.first().at(1).toUuid(), requestId);
    }

    // A stamp must lie between the delay and the delay plus the duration of the call. If the call
    // took 2 ms in mode 0, an ack stamped 300 to 302 ms after the start passes.
    const qint64 elapsed = before.msecsTo(after);
    // Mode 2 produces no ack, so the 300 chosen for it is never compared.
    const qint64 ackDelay = mode == 1 ? 10 : 300;
    // The loop may run zero times. The counts compared above make sure that a missing ack doesn't
    // go unnoticed.
    for (const auto &ack : writer.acks) {
        QCOMPARE(ack->requestId(), requestId);
        QVERIFY(!ack->error());
        QVERIFY(ack->address());
        QCOMPARE(ack->address()->id, 12);
        QCOMPARE(ack->address()->classId, qint32(ClassId::DimmingLight_BrightnessLevel));
        // The ack repeats id and class of the request but drops the path that request() filled in.
        QVERIFY(ack->address()->path.isEmpty());
        QVERIFY(delayOf(ack->timestamp, before) >= ackDelay);
        QVERIFY(delayOf(ack->timestamp, before) <= ackDelay + elapsed);
    }
    for (const auto &item : writer.items) {
        QCOMPARE(item->action, Action::state);
        QCOMPARE(int(item->flags), 0);
        QCOMPARE(item->requestId(), requestId);
        QCOMPARE(item->address()->id, 12);
        QVERIFY(item->address()->path.isEmpty());
        // State items are stamped 1200 ms ahead, later than the ack's 300, so the ack comes first
        // by time stamp.
        QVERIFY(delayOf(item->timestamp, before) >= 1200);
        QVERIFY(delayOf(item->timestamp, before) <= 1200 + elapsed);
        // When there is a payload it shows the value after the action: a set from 5 to 9 reports
        // 9.
        QCOMPARE(bool(item->data()), statePayload);
        if (statePayload)
            QCOMPARE(payloadValue(*item).toInt(), valueAfter);
    }
}

// The first two rows are actions the unit normally accepts and refuses only because of the filter.
// The others are refused with no filter set.
void TestGatewayUnits::refusedActions_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("key");

    QTest::newRow("set in filter") << int(Action::set) << true << "set";
    QTest::newRow("reset in filter") << int(Action::reset) << true << "reset";
    QTest::newRow("list") << int(Action::list) << false << "list";
    QTest::newRow("state") << int(Action::state) << false << "state";
    QTest::newRow("found") << int(Action::found) << false << "found";
    QTest::newRow("progress") << int(Action::progress) << false << "progress";
    // 42 has no key in the enum, so the log message is expected to end in a quoted empty string.
    QTest::newRow("no key") << 42 << false << "";
}

void TestGatewayUnits::refusedActions()
{
    QFETCH(int, action);
    QFETCH(bool, filtered);
    QFETCH(QString, key);

    RecordingWriter writer;
    LbkFUnit<unsigned char> unit;
    bind(unit, writer);
    unit.value = 5;
    if (filtered)
        unit.addActionFilter({Action::set, Action::reset});
    // The spies are attached after the filter is set, so that they see nothing but the effect of
    // the request.
    QSignalSpy feedback(&unit, &LbkFUnitBase::feedback);
    QSignalSpy changed(&unit, &QMutable::changed);

    MessageCapture capture;
    unit.readSynItem(request(Action::Enum(action), new AtomData<quint8>(9)));

    QCOMPARE(capture.count(QtCriticalMsg), 1);
    // The two blanks after the colon are part of the compared text. Only the key is quoted here,
    // whereas the data-set unit quotes its whole message.
    QCOMPARE(capture.texts(QtCriticalMsg).first(), QStringLiteral("invalid Action:  ") + TestSupport::quoted(key));
    // A refusal must leave no trace besides the log line: the value stays 5, nothing is written
    // and no signal is emitted.
    QCOMPARE(int(unit.value), 5);
    QVERIFY(writer.acks.isEmpty());
    QVERIFY(writer.items.isEmpty());
    QCOMPARE(feedback.size(), 0);
    QCOMPARE(changed.size(), 0);

    // Removing the filter lets the same request through.
    if (filtered) {
        // The filter is copied first, so the set passed for removal can't shrink while the unit
        // takes its entries out.
        const LbkActionSet filter = unit.actionFilter();
        unit.removeActionFilter(filter);
        QVERIFY(unit.actionFilter().isEmpty());
        unit.readSynItem(request(Action::Enum(action), new AtomData<quint8>(9)));
        // The refused request left no ack, so the single one counted here belongs to the repeated
        // request.
        QCOMPARE(writer.acks.size(), 1);
    }
}

// A unit that can't answer must not act either: the set of 9 leaves 5 in place and announces
// nothing.
void TestGatewayUnits::withoutWriterNothingChanges()
{
    LbkFUnit<unsigned char> unit;
    unit.value = 5;
    QSignalSpy changed(&unit, &QMutable::changed);
    MessageCapture capture;
    unit.readSynItem(request(Action::set, new AtomData<quint8>(9)));
    // With a writer this action logs a critical message. The silence here shows that the missing
    // writer is noticed before the action is judged.
    unit.readSynItem(request(Action::list));
    QCOMPARE(int(unit.value), 5);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(capture.count(QtCriticalMsg), 0);
}

// A missing id is no ground for refusal. The ack and the state item go out with a null id, and in
// mode 2 the feedback signal carries the null id too.
void TestGatewayUnits::requestWithoutId()
{
    RecordingWriter writer;
    LbkFUnit<bool> unit;
    bind(unit, writer);
    unit.readSynItem(request(Action::get, nullptr, QUuid()));
    QCOMPARE(writer.acks.size(), 1);
    QCOMPARE(writer.items.size(), 1);
    QCOMPARE(writer.acks.first()->requestId(), QUuid());
    QCOMPARE(writer.items.first()->requestId(), QUuid());

    unit.setReplyMode(2);
    QSignalSpy feedback(&unit, &LbkFUnitBase::feedback);
    unit.readSynItem(request(Action::get, nullptr, QUuid()));
    QCOMPARE(feedback.size(), 1);
    QCOMPARE(feedback.first().at(1).toUuid(), QUuid());
}

// Targets redirect the state items but not the ack, which still goes to address 12 with the tag of
// the request.
void TestGatewayUnits::targetsReceiveTheStateItems()
{
    RecordingWriter writer;
    LbkFUnit<double> unit;
    bind(unit, writer);
    unit.value = 21.5;
    unit.addTarget({40, ClassId::LightSensor_CurrentLuminosity, QString()});
    unit.addTarget({41, ClassId::PresenceSensor_CurrentPresence, QStringLiteral("x")});
    unit.readSynItem(request(Action::get, nullptr, requestId, QStringLiteral("t")));

    QCOMPARE(writer.acks.size(), 1);
    QCOMPARE(writer.acks.first()->address()->id, 12);
    QCOMPARE(writer.acks.first()->address()->tag, QStringLiteral("t"));
    // One state item per target, each handed over on its own, in list order.
    QCOMPARE(writer.batchSizes, QVector<int>({1, 1}));
    QCOMPARE(writer.items.at(0)->address()->id, 40);
    QCOMPARE(writer.items.at(0)->address()->classId, qint32(ClassId::LightSensor_CurrentLuminosity));
    // The request's tag "t" doesn't leak into the state items; they take the tag of their target,
    // here an empty one.
    QVERIFY(writer.items.at(0)->address()->tag.isEmpty());
    QCOMPARE(writer.items.at(1)->address()->id, 41);
    QCOMPARE(writer.items.at(1)->address()->tag, QStringLiteral("x"));
    // This compares pointers, not contents: both items share one payload object, so changing it
    // through one would show in the other.
    QCOMPARE(writer.items.at(0)->data(), writer.items.at(1)->data());
    QCOMPARE(payloadValue(*writer.items.at(1)).toDouble(), 21.5);
}

// Targets are compared by all their parts. a and b differ in the tag alone and are both kept,
// while the second a is ignored.
void TestGatewayUnits::targetListKeepsOneCopy()
{
    LbkFUnit<bool> unit;
    const LbkTarget a{1, ClassId::DimmingLight_On, QString()};
    const LbkTarget b{1, ClassId::DimmingLight_On, QStringLiteral("b")};
    unit.addTarget(a);
    unit.addTarget(a);
    unit.addTarget(b);
    QCOMPARE(unit.targets().size(), 2);
    // Id 2 isn't in the list, so removing it must change nothing and the size stays 2.
    unit.removeTarget({2, ClassId::DimmingLight_On, QString()});
    QCOMPARE(unit.targets().size(), 2);
    unit.removeTarget(a);
    QCOMPARE(unit.targets().size(), 1);
    QVERIFY(unit.targets().first() == b);
}

// Pins the value a fresh unit reports before anything was set. The start differs from enum to enum
// and isn't always the one numbered 0: FadeRate, for instance, starts at 14.
void TestGatewayUnits::enumInitialValues()
{
    QCOMPARE(LbkEnumFUnit<Bam::Mode::Enum>().value, Bam::Mode::Auto);
    QCOMPARE(LbkEnumFUnit<Bam::LouverMode::Enum>().value, Bam::LouverMode::Auto);
    QCOMPARE(LbkEnumFUnit<Bam::FanSpeedMode::Enum>().value, Bam::FanSpeedMode::Auto);
    QCOMPARE(LbkEnumFUnit<Bam::Preset::Enum>().value, Bam::Preset::Auto);
    QCOMPARE(LbkEnumFUnit<Bam::BusBinding::Enum>().value, Bam::BusBinding::Broadcast);
    QCOMPARE(int(LbkEnumFUnit<FadeRate::Enum>().value), 14);
    QCOMPARE(LbkEnumFUnit<ELMode::Enum>().value, ELMode::Normal);
    QCOMPARE(int(LbkEnumFUnit<EmergencyMode::Enum>().value), 0);
    QCOMPARE(LbkEnumFUnit<VacancyAction::Enum>().value, VacancyAction::Scene);
    QCOMPARE(LbkEnumFUnit<OccupancyAction::Enum>().value, OccupancyAction::Scene);
    QCOMPARE(LbkEnumFUnit<CLTuningSpeed::Enum>().value, CLTuningSpeed::ts10Hz);
    QCOMPARE(LbkFlagsFUnit<ELFailureStatus::Enum>().value, QFlags<ELFailureStatus::Enum>());
}

// The reported text drops the prefix that makes a key a legal C++ name: ts5Hz travels as "5Hz".
// Reading restores it, so "2m" becomes d2m.
void TestGatewayUnits::enumKeysTravelWithoutPrefix()
{
    RecordingWriter writer;
    LbkEnumFUnit<CLTuningSpeed::Enum> speed;
    bind(speed, writer);
    speed.value = CLTuningSpeed::ts5Hz;
    speed.readSynItem(request(Action::get));
    QCOMPARE(payloadValue(*writer.items.last()).toString(), QStringLiteral("5Hz"));

    LbkEnumFUnit<CPDelay::Enum> delay;
    bind(delay, writer);
    // No value was assigned, so "30s" is the initial value of this enum.
    delay.readSynItem(request(Action::get));
    QCOMPARE(payloadValue(*writer.items.last()).toString(), QStringLiteral("30s"));
    // A set reads the key back with the prefix put in front.
    auto *payload = new EnumData<CPDelay::Enum>;
    payload->fill(QJsonObject{{"value", "2m"}});
    delay.readSynItem(request(Action::set, payload));
    QCOMPARE(delay.value, CPDelay::d2m);

    LbkEnumFUnit<FadeTime::Enum> fade;
    bind(fade, writer);
    fade.value = FadeTime::Enum(3);
    fade.readSynItem(request(Action::get));
    // The expected text comes from enumValueToKey, so the check ties the reply to that function
    // and not to a fixed spelling.
    QCOMPARE(payloadValue(*writer.items.last()).toString(), enumValueToKey(FadeTime::Enum(3)));
}

// The largest number of the type stands for "no value": 255 for one byte, 65535 for two. It is
// reported as JSON null and can't be used as an ordinary level.
void TestGatewayUnits::optionalNumber()
{
    RecordingWriter writer;
    LbkNValFUnit<unsigned char> level;
    bind(level, writer);
    QCOMPARE(int(level.value), 255);
    level.readSynItem(request(Action::get));
    QVERIFY(payloadValue(*writer.items.last()).isNull());

    auto *hundred = new NValData<quint8>;
    // The payload points to its number instead of holding it, which lets an absent number differ
    // from 0.
    hundred->value = new QValueShell<quint8>(100);
    level.readSynItem(request(Action::set, hundred));
    QCOMPARE(int(level.value), 100);
    QCOMPARE(payloadValue(*writer.items.last()).toInt(), 100);

    // Zero is a real value and must be sent as the number 0, not as null.
    level.value = 0;
    level.readSynItem(request(Action::get));
    QCOMPARE(payloadValue(*writer.items.last()), QJsonValue(0));

    // A payload with nothing in it is a valid set and brings the unit back to 255.
    level.readSynItem(request(Action::set, new NValData<quint8>));
    QCOMPARE(int(level.value), 255);

    LbkNValFUnit<unsigned short> duration;
    QCOMPARE(int(duration.value), 65535);
    QVERIFY(LbkNValFUnit<unsigned short>::isNull(65535));
}

// The number of slots is fixed by the template argument. A set updates single slots by index, and
// the reply always lists the whole vector.
void TestGatewayUnits::indexValueVectors()
{
    RecordingWriter writer;
    boolLbkIdxValVectorFUnit<16> groups;
    bind(groups, writer);
    auto *pairs = new IdxValVectorData<bool>;
    // Index 3 appears twice and the later entry wins, so it ends as false. Index 5 becomes true.
    // Index 16 lies outside 0 to 15 and the last entry is null; both are skipped without growing
    // the vector.
    pairs->fill(QJsonObject{{"value", QJsonArray{QJsonObject{{"index", 3}, {"value", true}},
                                                 QJsonObject{{"index", 3}, {"value", false}},
                                                 QJsonObject{{"index", 5}, {"value", true}},
                                                 QJsonObject{{"index", 16}, {"value", true}}, QJsonValue()}}});
    groups.readSynItem(request(Action::set, pairs));
    QCOMPARE(groups.values.size(), 16);
    QCOMPARE(groups.values.at(3).value, false);
    QCOMPARE(groups.values.at(5).value, true);
    const QJsonArray reported = payloadValue(*writer.items.last()).toArray();
    QCOMPARE(reported.size(), 16);
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(reported.at(i).toObject().value("index").toInt(), i);
        // Slot 5 alone is true; the slots the set didn't mention still report false.
        QCOMPARE(reported.at(i).toObject().value("value").toBool(), i == 5);
    }

    quint8LbkIdxValVectorFUnit<16> scenes;
    bind(scenes, writer);
    scenes.readSynItem(request(Action::get));
    const QJsonArray fresh = payloadValue(*writer.items.last()).toArray();
    QCOMPARE(fresh.size(), 16);
    // Byte slots start at 255, not at 0, and their index is filled in from the start.
    QCOMPARE(fresh.at(15).toObject(), (QJsonObject{{"index", 15}, {"value", 255}}));
    auto *levels = new IdxValVectorData<quint8>;
    levels->fill(QJsonObject{{"value", QJsonArray{QJsonObject{{"index", 3}, {"value", 40}},
                                                  QJsonObject{{"index", 3}, {"value", 50}}}}});
    scenes.readSynItem(request(Action::set, levels));
    // The entries 40 and 50 for index 3 are applied in order, leaving 50, while the neighbouring
    // slot keeps 255.
    QCOMPARE(int(scenes.values.at(3).value), 50);
    QCOMPARE(int(scenes.values.at(2).value), 255);
    QCOMPARE(payloadValue(*writer.items.last()).toArray().size(), 16);

    boolLbkIdxValVectorFUnit<32> wide;
    QCOMPARE(wide.values.size(), 32);
    QCOMPARE(int(wide.values.at(31).index), 31);
}

// This family reports bare values without an index, so one untouched slot becomes the array [255].
void TestGatewayUnits::valueVector()
{
    RecordingWriter writer;
    quint8LbkValVectorFUnit<1> types;
    bind(types, writer);
    types.readSynItem(request(Action::get));
    QCOMPARE(payloadValue(*writer.items.last()), QJsonValue(QJsonArray{255}));
    // No payload class carries a single pair: a set changes nothing but is
    // still acknowledged.
    MessageCapture capture;
    types.readSynItem(request(Action::set, new AtomData<quint8>(12)));
    QCOMPARE(types.values, QVector<quint8>({255}));
    // One ack is for the get and one for the set that had no effect, so an ack doesn't prove that
    // a value was taken over.
    QCOMPARE(writer.acks.size(), 2);
}

// A set without payload and a set with a payload of another type both keep the old text. Both are
// acknowledged, and together they log one critical message.
void TestGatewayUnits::setPayloadMismatchKeepsValue()
{
    RecordingWriter writer;
    LbkFUnit<QString> name;
    bind(name, writer);
    name.value = QStringLiteral("kept");
    MessageCapture capture;
    name.readSynItem(request(Action::set));
    name.readSynItem(request(Action::set, new AtomData<quint8>(1)));
    QCOMPARE(name.value, QStringLiteral("kept"));
    QCOMPARE(capture.count(QtCriticalMsg), 1);
    QCOMPARE(writer.acks.size(), 2);

    // After the two useless requests a matching payload still works, so they left the unit usable.
    name.readSynItem(request(Action::set, new AtomData<QString>(QStringLiteral("new"))));
    QCOMPARE(name.value, QStringLiteral("new"));
    QCOMPARE(payloadValue(*writer.items.last()).toString(), QStringLiteral("new"));
}

// A reset request is answered with the current state and doesn't return the unit to its initial
// value, neither for flags nor for a single slot of a vector.
void TestGatewayUnits::resetLeavesTheValue()
{
    RecordingWriter writer;
    LbkFlagsFUnit<ELHardwiredSettings::Enum> flags;
    bind(flags, writer);
    flags.value = ELHardwiredSettings::hardwiredSwitchOn;
    flags.readSynItem(request(Action::reset));
    QCOMPARE(flags.value, QFlags<ELHardwiredSettings::Enum>(ELHardwiredSettings::hardwiredSwitchOn));
    // Flags travel as an array of the key names that are set.
    QCOMPARE(payloadValue(*writer.items.last()), QJsonValue(QJsonArray{"hardwiredSwitchOn"}));

    quint8LbkIdxValVectorFUnit<16> scenes;
    bind(scenes, writer);
    scenes.values[4].value = 7;
    scenes.readSynItem(request(Action::reset));
    QCOMPARE(int(scenes.values.at(4).value), 7);
    // The routing's reset of a reader is not the device's reset.
    static_cast<JIItemReader &>(scenes).reset();
    QCOMPARE(int(scenes.values.at(4).value), 7);
}

void TestGatewayUnits::everyInstanceBuildsItsPayload()
{
    int count = 0;
    QStringList failed;
// Runs once for each unit type in the list. The shared pointer frees the payload at the end of the
// block. Failing types are collected by name instead of stopping the test, so one run shows them
// all.
#define PAVIK_CHECK_UNIT(T)                                                                                \
    {                                                                                                      \
        PAVIK_LBK_UNPAREN T unit;                                                                          \
        const QSharedDataPointer<SynDataBase> payload(unit.data());                                        \
        if (!payload || !payload->save().contains(QStringLiteral("value")))                               \
            failed << QStringLiteral(#T);                                                                  \
        ++count;                                                                                           \
    }
    PAVIK_LBK_ALL_FUNITS(PAVIK_CHECK_UNIT)
#undef PAVIK_CHECK_UNIT
    QCOMPARE(failed, QStringList());
    // The sum is 57. It has to be adjusted whenever a unit enters or leaves the list, which keeps
    // a dropped entry from passing unseen.
    QCOMPARE(count, 17 + 28 + 6 + 2 + 4);

    // The reader part is found through the meta-object.
    LbkFUnit<int> unit;
    // Starting from a plain QObject pointer makes the cast depend on the interface being declared
    // to the meta-object system. Both casts must reach the same subobject.
    QObject *object = &unit;
    QCOMPARE(qobject_cast<JIItemReader *>(object), static_cast<JIItemReader *>(&unit));
}

// This unit stores nothing here and needs no writer: a run hands the request id and the query
// object on through its feedback signal.
void TestGatewayUnits::dataSetUnit()
{
    LbkDataSetFUnit unit;
    // The class differs from the one request() puts into the address, and the request is handled
    // all the same.
    unit.setClassId(ClassId::Lighting_Chart);
    QSignalSpy feedback(&unit, &LbkDataSetFUnit::feedback);
    const QJsonObject query{{"from", "2026-01-01"}, {"count", 3}};

    unit.readSynItem(request(Action::run, new AtomData<QJsonObject>(query)));
    QCOMPARE(feedback.size(), 1);
    QCOMPARE(feedback.first().at(0).toUuid(), requestId);
    QCOMPARE(feedback.first().at(1).toJsonObject(), query);

    MessageCapture capture;
    unit.readSynItem(request(Action::get));
    QCOMPARE(capture.texts(QtCriticalMsg), QStringList{TestSupport::quoted("invalid Action: get")});
    // A run without a query is dropped, so the signal count stays at 1. The log was compared
    // before this call and doesn't cover it.
    unit.readSynItem(request(Action::run));
    QCOMPARE(feedback.size(), 1);
}

#include "support/testmain.h"
// The test class is defined in this source file, so the moc output must be included after it for
// its meta-object to be compiled.
PAVIK_TEST_GUILESS_MAIN(TestGatewayUnits)
#include "tst_gatewayunits.moc"
