// Client-side function units driven with items and acknowledgements: the
// flag rules, the hold-and-confirm cycle, the request cycle, items without
// payload, senders, the keyed, vector, optional-number, group-alert and bus
// units, every instance the live objects hold, and a channel seen from QML.
#include "channeltesting.h"
#include "payloadtesting.h"
#include "support/messagecapture.h"
#include "zenkot/alarm.h"
#include "zenkot/classid.h"
#include "zenkot/packets.h"
#include "zenkot/units/frlbusfunit.h"
#include "zenkot/units/frlinstances.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QtTest>

#include <memory>

// Lets a shared pointer to a unit travel inside a QVariant, which the "unit" column of
// everyInstance_data and its QFETCH rely on. The macro specialises a Qt template, so it has to
// stand at global scope and ahead of the first addColumn or QFETCH of that type.
Q_DECLARE_METATYPE(std::shared_ptr<Quor::Ferlo::Zenkot::JIItemReader>)

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace ChannelTesting;
using TestSupport::MessageCapture;

namespace {

using UShortInc = FRLFUnit<unsigned short, StoredChannelPropInc>;
using IntUnit = FRLFUnit<int, StoredChannelProp>;
using NamedValues = FRLKeyedValFUnit<QJsonValue, QString, NamedValue, StoredChannelProp>;
using Surfaces = FRLKeyedValFUnit<QGenericSurface, char, GenericSurface, StoredChannelProp>;

// With the defaults the item is a plain final value: no flags, a null request id and no sender.
// Passing the id given to makeAck is what ties the item to a pending request.
SynItem intItem(int value, const QDateTime &time, int flags = 0, const QUuid &request = QUuid(),
                Auth::Sender *sender = nullptr)
{
    return makeItem(new AtomData<int>(value), time, flags, request, sender);
}

// The atom holds a QJsonValue because that is the value type NamedValues is built on;
// wrongPayloadIgnored shows what an int unit does with an atom of another type.
SynItem namedItem(const QString &tag, int value, const QDateTime &time, int flags = 0,
                  Auth::Sender *sender = nullptr)
{
    return makeItem(new AtomData<QJsonValue>(value), time, flags, QUuid(), sender, tag);
}

// Builds the two-level alert payload: the inner state carries the status and the outer data holds
// that state as its value. groupAlerts also sends an outer payload with no inner state, which the
// unit treats differently from an item with no payload at all.
SynItem alertItem(const QString &tag, AlertStatus::Enum status, const QDateTime &time, int flags = 0,
                  Auth::Sender *sender = nullptr)
{
    auto *data = new AlertStateData;
    auto *state = new AlertStateValue;
    state->status = status;
    data->value = state;
    return makeItem(data, time, flags, QUuid(), sender, tag);
}

// Flattens the list to "name=value" strings in list order, so one comparison checks order and
// values together. Values are read with toInt(), which gives 0 for a non-number, so this suits
// integer entries only.
QStringList names(const QList<NamedValue> &list)
{
    QStringList out;
    for (const NamedValue &entry : list)
        out << entry.name + QLatin1Char('=') + QString::number(entry.value.toInt());
    return out;
}

} // namespace

// Feeds units with hand-built items through readSynItem and acknowledgements through readAckItem,
// then compares what stored(), sender() and the recorded signals show. Each test builds its own
// units and the class has no fields, so the tests can run in any order. The time steps at(1),
// at(2) and so on tell which item a stored timestamp came from. Where a log is created matters: it
// records only what is emitted after that point, and take() hands over the entries gathered since
// the previous take().
class TestUnits : public QObject
{
    Q_OBJECT

private slots:
    void flagBits_data();
    void flagBits();
    void requestCycle();
    void preliminaryExpires();
    void acknowledgements();
    void itemWithoutPayload();
    void senderObject();
    void resetKeepsRequests();
    void wrongPayloadIgnored();
    void optionalNumbers_data();
    void optionalNumbers();
    void vectors();
    void keyedValues();
    void keyedQualityIsUnion();
    void keyedSurfaces();
    void groupAlerts();
    void busUnit();
    void itemsReadFromJson();
    void everyInstance_data();
    void everyInstance();
    void channelInQml();
};

// Flags are bits that combine: 1 marks invalid, 4 marks inconsistent, and 5 sets both.
// Inconsistency is kept apart from the state, so flag 4 alone still leaves IsValid. The
// preliminary flag has no place in this table, because flagBits expects permanent:true in every
// row.
void TestUnits::flagBits_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("inconsistent");

    QTest::newRow("none") << 0 << int(StoreType::IsValid) << false;
    QTest::newRow("invalid") << 1 << int(StoreType::IsInvalid) << false;
    QTest::newRow("inconsistent") << 4 << int(StoreType::IsValid) << true;
    QTest::newRow("invalid and inconsistent") << 5 << int(StoreType::IsInvalid) << true;
    QTest::newRow("unknown bit ignored") << 8 << int(StoreType::IsValid) << false;
}

void TestUnits::flagBits()
{
    QFETCH(int, flags);
    QFETCH(int, state);
    QFETCH(bool, inconsistent);

    UShortInc unit;
    SignalLog log(&unit);
    unit.readSynItem(makeItem(new AtomData<quint16>(500), at(1), flags));
    QCOMPARE(int(unit.stored().state()), state);
    QCOMPARE(unit.stored().value, quint16(500));
    QCOMPARE(unit.stored().timestamp(), at(1));
    QCOMPARE(unit.isInconsistent(), inconsistent);
    // History fills only while a preliminary value is held, so a final item leaves it empty,
    // whatever its quality.
    QVERIFY(unit.stored().history.isEmpty());
    // The order is part of the check: updated, then permanent, then changed. Even an invalid item
    // reports changed:true.
    QCOMPARE(log.take(), (QStringList{"updated", "permanent:true", "changed:true"}));

    // The next item with flags 0 clears the marks.
    unit.readSynItem(makeItem(new AtomData<quint16>(500), at(2)));
    // The value is 500 again, so the marks can only have gone because of the new item's flags.
    QVERIFY(unit.stored().isValid() && !unit.isInconsistent());
}

// Follows one command from acknowledgement to confirmation. The acknowledgement makes the request
// pending, preliminary items show new values while the replaced ones collect in history, and the
// final item with the same id empties the history and releases the request.
void TestUnits::requestCycle()
{
    IntUnit unit;
    unit.readSynItem(intItem(1, at(1)));
    SignalLog log(&unit);
    const QUuid request = QUuid::createUuid();

    unit.readAckItem(makeAck(request));
    // An accepted acknowledgement brings no value, so changed(false) comes alone, without updated
    // or permanent.
    QCOMPARE(log.take(), QStringList{"changed:false"});
    QVERIFY(unit.stored().isRequestPending());

    unit.readSynItem(intItem(2, at(2), ActionMode::preliminary, request));
    unit.readSynItem(intItem(3, at(3), ActionMode::preliminary, request));
    QCOMPARE(unit.value(), QVariant(3));
    // Each preliminary item pushes the value it replaces: 2 replaces 1 and gives {1}, then 3
    // replaces 2 and gives {1, 2}. The current value 3 is not in the list.
    QCOMPARE(unit.stored().history, (QVector<int>{1, 2}));
    // No changed signal while the value is held; it comes only with the final item below.
    QCOMPARE(log.take(), (QStringList{"updated", "permanent:false", "updated", "permanent:false"}));
    QVERIFY(unit.stored().isRequestPending());

    unit.readSynItem(intItem(4, at(4), 0, request));
    QCOMPARE(unit.value(), QVariant(4));
    QVERIFY(unit.stored().history.isEmpty());
    QCOMPARE(log.take(), (QStringList{"updated", "permanent:true", "changed:true"}));
    QVERIFY(!unit.stored().isRequestPending());
    QCOMPARE(unit.pendingCount(), 0);
}

// Sends a preliminary value and then nothing more, so the return to the last confirmed value has
// to come from the unit itself.
void TestUnits::preliminaryExpires()
{
    IntUnit unit;
    unit.readSynItem(intItem(1, at(1)));
    const QUuid request = QUuid::createUuid();
    unit.readAckItem(makeAck(request));
    unit.readSynItem(intItem(2, at(2), ActionMode::preliminary | ActionMode::inconsistent, request));
    SignalLog log(&unit);

    // The macro keeps processing events while it waits, which lets the unit's expiry run. The
    // value must be back at 1 within 10000 ms, so a longer hold time in the unit would fail here.
    QTRY_COMPARE_WITH_TIMEOUT(unit.value(), QVariant(1), 10000);
    // Expiry emits the same three signals as a final item, so listeners need no separate case for
    // it.
    QCOMPARE(log.entries, (QStringList{"updated", "permanent:true", "changed:true"}));
    // Value back, quality of the item that carried the preliminary value.
    QCOMPARE(unit.stored().timestamp(), at(2));
    QVERIFY(unit.stored().isInconsistent());
    // The request stays until an item with its id releases it.
    QVERIFY(unit.isRequestPending(request));
}

void TestUnits::acknowledgements()
{
    IntUnit unit;
    SignalLog log(&unit);
    MessageCapture capture;
    const QUuid request = QUuid::createUuid();

    unit.readAckItem(makeAck(request));
    unit.readAckItem(makeAck(request));
    // A repeated acknowledgement is only warned about: it still signals changed(false), and the
    // pending count stays at 1 because the id is already known.
    QCOMPARE(capture.count(QtWarningMsg, "duplicate keys"), 1);
    QCOMPARE(log.take(), (QStringList{"changed:false", "changed:false"}));
    QCOMPARE(unit.pendingCount(), 1);
    // Drops the duplicate warning, since the check of the reports below compares the full list.
    capture.clear();

    // The refused id was never pending here. The error is still signalled and logged, and the
    // other request stays pending because only a matching id could release it.
    unit.readAckItem(makeAck(QUuid::createUuid(), 42));
    const QString json = "{\"code\":42,\"message\":\"refused\"}";
    QCOMPARE(log.take(), (QStringList{"changed:true", "error:" + json}));
    QCOMPARE(unit.pendingCount(), 1);
    QCOMPARE(PayloadTesting::capturedReports(capture), QStringList{"W:" + TestSupport::quoted(json)});
    // An acknowledgement never touches the value.
    QVERIFY(unit.stored().isEmpty());
}

void TestUnits::itemWithoutPayload()
{
    IntUnit unit;
    unit.readSynItem(intItem(5, at(1)));
    const QUuid request = QUuid::createUuid();
    unit.readAckItem(makeAck(request));
    SignalLog log(&unit);

    // A null payload means there is no value to store. The unit turns invalid but keeps 5 and the
    // time that 5 arrived, so the item's own time at(2) is not taken over. The request id still
    // counts, and the pending request is released.
    unit.readSynItem(makeItem(nullptr, at(2), 0, request));
    QCOMPARE(unit.stored().state(), StoreType::IsInvalid);
    QCOMPARE(unit.stored().value, 5);
    QCOMPARE(unit.stored().timestamp(), at(1));
    QVERIFY(!unit.stored().isRequestPending());
    QCOMPARE(log.take(), (QStringList{"updated", "permanent:true", "changed:true"}));
}

void TestUnits::senderObject()
{
    IntUnit unit;
    SignalLog log(&unit);
    unit.readSynItem(intItem(1, at(1), 0, QUuid(), serviceSender("R")));
    unit.readSynItem(intItem(2, at(2), 0, QUuid(), serviceSender("S")));
    QCOMPARE(unit.sender().value("data").toObject().value("displayName").toString(), QStringLiteral("S"));
    // The sender object is completed with the time of the item that brought it, here at(2),
    // written as ISO text with milliseconds.
    QCOMPARE(unit.sender().value("timestamp").toString(), at(2).toString(Qt::ISODateWithMs));
    // Each item also emits the value signals, so only the "sender" entries are counted: one for R
    // and one for S.
    QCOMPARE(log.take().count("sender"), 2);

    // An item without a sender clears the previous one, and that clearing is signalled too. On a
    // unit that had no sender there is nothing to clear, which is why the logs in flagBits show no
    // "sender" entry.
    unit.readSynItem(intItem(3, at(3)));
    QVERIFY(unit.sender().isEmpty());
    // The sender comes first, then the value's own signals.
    QCOMPARE(log.take(), (QStringList{"sender", "updated", "permanent:true", "changed:true"}));
}

// Two places know about requests: the stored value's pending mark, which reset() clears, and the
// unit's own set of ids, which survives it. The second half checks that the two fall back in step.
void TestUnits::resetKeepsRequests()
{
    IntUnit unit;
    unit.readSynItem(intItem(1, at(1)));
    const QUuid request = QUuid::createUuid();
    unit.readAckItem(makeAck(request));
    unit.readSynItem(intItem(2, at(2), ActionMode::preliminary, request));
    SignalLog log(&unit);

    unit.reset();
    QCOMPARE(unit.stored().state(), StoreType::IsEmpty);
    // The value returns to the default of its type, 0, and not to the confirmed 1 that the
    // preliminary 2 had replaced.
    QCOMPARE(unit.value(), QVariant(0));
    QVERIFY(!unit.stored().isRequestPending());
    // Emptied is no data: changed(false).
    QCOMPARE(log.take(), (QStringList{"updated", "permanent:true", "changed:false"}));
    QVERIFY(unit.isRequestPending(request));

    // A command acknowledged after the reset shows as pending again.
    const QUuid next = QUuid::createUuid();
    unit.readAckItem(makeAck(next));
    QVERIFY(unit.stored().isRequestPending());
    // Releases the request from before the reset. The id in next is still open, so the mark must
    // stay until the item that carries next arrives.
    unit.readSynItem(intItem(3, at(3), 0, request));
    QVERIFY(unit.stored().isRequestPending());
    unit.readSynItem(intItem(4, at(4), 0, next));
    QVERIFY(!unit.stored().isRequestPending());
}

void TestUnits::wrongPayloadIgnored()
{
    IntUnit unit;
    MessageCapture capture;
    SignalLog log(&unit);
    // A string atom does not fit an int unit. The item is dropped before anything is stored or
    // signalled, and a single warning is the only trace.
    unit.readSynItem(makeItem(new AtomData<QString>("x"), at(1)));
    QVERIFY(unit.stored().isEmpty());
    QVERIFY(log.take().isEmpty());
    QCOMPARE(capture.count(QtWarningMsg), 1);
}

// An absent number is stored as the largest value of the type, 255 for a byte and 65535 for a
// word, with a valid state. A sent 255 therefore looks the same in the stored value as an absent
// byte, while 0 stays a real value. An invalid QVariant in the "given" column stands for absent.
void TestUnits::optionalNumbers_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<int>("stored");

    QTest::newRow("byte absent") << false << QVariant() << 255;
    QTest::newRow("byte zero") << false << QVariant(0) << 0;
    QTest::newRow("word absent") << true << QVariant() << 65535;
    QTest::newRow("word value") << true << QVariant(1200) << 1200;
}

// Runs one item through a unit of the given number and channel type and returns what was stored.
// When nothing is given, the payload exists but its value pointer stays unset, which is not the
// same as an item with a null payload.
template<typename T, int C>
int applyOptional(const QVariant &given)
{
    FRLNValFUnit<T, C> unit;
    auto *data = new NValData<T>;
    if (given.isValid())
        data->value = new QValueShell<T>(T(given.toInt()));
    unit.readSynItem(makeItem(data, at(1)));
    // -1 lies outside 0 to 65535, so a unit that is not valid can't match any row by chance.
    if (!unit.stored().isValid())
        return -1;
    return int(unit.stored().value);
}

void TestUnits::optionalNumbers()
{
    QFETCH(bool, wide);
    QFETCH(QVariant, given);
    QFETCH(int, stored);
    // The unit type is fixed at compile time, so the row's bool picks between two ready instances
    // of the template.
    const int actual = wide ? applyOptional<unsigned short, 1>(given) : applyOptional<unsigned char, 0>(given);
    QCOMPARE(actual, stored);
}

void TestUnits::vectors()
{
    FRLValVectorFUnit<unsigned char, 0> bytes;
    bytes.readSynItem(makeItem(makeValVectorData({3, 1, 2}, 3), at(1)));
    bytes.readSynItem(makeItem(makeValVectorData({7}, 1), at(2)));
    // A new item replaces the whole list: after {3, 1, 2} and then {7} only {7} is left. The
    // payload's own fill() appends, so replacing is the unit's rule.
    QCOMPARE(bytes.stored().value, (QVector<unsigned char>{7}));
    // This item has a payload, an empty one, so the old entries go even though it is flagged
    // invalid. An item with a null payload would keep them, as itemWithoutPayload shows for a
    // single value.
    bytes.readSynItem(makeItem(makeValVectorData({}, 0), at(3), ActionMode::invalid));
    QVERIFY(bytes.stored().value.isEmpty());
    QVERIFY(bytes.stored().isInvalid());

    FRLIdxValVectorFUnit<bool, 0> pairs;
    auto *data = makeIdxValVectorData<bool>({{3, true}, {1, false}}, 2);
    data->value.append(QSharedDataPointer<IdxValData<bool>>()); // a JSON null entry
    pairs.readSynItem(makeItem(data, at(1)));
    // Three entries went in and two came out, because the null one is skipped. The rest keep the
    // order in which they were sent, 3 before 1, and are not sorted by index.
    QCOMPARE(pairs.stored().value.size(), 2);
    QCOMPARE(pairs.stored().value.at(0).index, quint8(3));
    QCOMPARE(pairs.stored().value.at(0).value, true);
    QCOMPARE(pairs.stored().value.at(1).index, quint8(1));
    // QML sees the keys "idx" and "val" here, while the payload JSON uses "index" and "value", so
    // the two forms can't be swapped.
    QCOMPARE(pairs.stored().toVariant(),
             QVariant(QJsonArray{QJsonObject{{"idx", 3}, {"val", true}}, QJsonObject{{"idx", 1}, {"val", false}}}));

    FRLIdxValVectorFUnit<unsigned char, 0> levels;
    levels.readSynItem(makeItem(makeIdxValVectorData<unsigned char>({}, 0), at(1)));
    // An empty list is a proper value: the unit becomes valid, not empty or invalid.
    QVERIFY(levels.stored().value.isEmpty() && levels.stored().isValid());
}

void TestUnits::keyedValues()
{
    NamedValues unit;
    SignalLog log(&unit);
    unit.readSynItem(namedItem("b", 1, at(1), 0, serviceSender("S")));
    unit.readSynItem(namedItem("a", 2, at(2), 0, serviceSender("T")));
    unit.readSynItem(namedItem("b", 3, at(3)));
    // The list is ordered by tag and not by arrival: "b" came first but "a" leads. The second item
    // for "b" replaced its entry instead of adding one.
    QCOMPARE(names(unit.stored().value), (QStringList{"a=2", "b=3"}));
    QCOMPARE(unit.stored().value.at(1).timestamp, at(3));
    // One sender per tag; an item without sender removes only its tag.
    QCOMPARE(unit.sender().keys(), QStringList{"a"});
    QCOMPARE(unit.sender().value("a").toObject().value("timestamp").toString(), at(2).toString(Qt::ISODateWithMs));
    // The signal came for S arriving, for T arriving, and for the entry under "b" being removed by
    // the item without a sender.
    QCOMPARE(log.entries.count("sender"), 3);
    QCOMPARE(unit.values().size(), 2);
    QCOMPARE(unit.lastTag(), QStringLiteral("b"));

    // QML reads the list's entries as gadgets.
    const QVariantList list = unit.value().value<QVariantList>();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).value<NamedValue>().name, QStringLiteral("a"));

    // Reset empties the list only; the next item republishes every entry.
    unit.reset();
    QVERIFY(unit.stored().value.isEmpty());
    unit.readSynItem(namedItem("c", 4, at(4)));
    // "a" and "b" come back from the values the unit keeps per tag, which reset() leaves alone, so
    // a reset does not make the unit forget a tag.
    QCOMPARE(names(unit.stored().value), (QStringList{"a=2", "b=3", "c=4"}));
}

// The quality of the list is the union over its keys: it is invalid, inconsistent or held as long
// as at least one key is. The unit keeps a set of keys for each mark, and a new item changes only
// the membership of its own tag.
void TestUnits::keyedQualityIsUnion()
{
    NamedValues unit;
    unit.readSynItem(namedItem("a", 1, at(1), ActionMode::invalid));
    unit.readSynItem(namedItem("b", 1, at(2)));
    // The latest item, for "b", was valid, yet the list stays invalid because of "a". Only a valid
    // item for "a" itself clears it, at at(3).
    QVERIFY(unit.stored().isInvalid());
    QVERIFY(unit.stored().value.at(0).invalid);
    QCOMPARE(unit.invalidKeys(), QSet<QString>{"a"});
    unit.readSynItem(namedItem("a", 1, at(3)));
    QVERIFY(unit.stored().isValid());
    QVERIFY(unit.invalidKeys().isEmpty());

    // One preliminary key keeps the whole list held, whatever the others do.
    SignalLog log(&unit);
    unit.readSynItem(namedItem("a", 5, at(4), ActionMode::preliminary));
    // History holds whole lists, not single entries, so the one step saved here is the complete
    // list as it was before "a" became 5.
    QCOMPARE(unit.stored().history.size(), 1);
    QCOMPARE(names(unit.stored().history.at(0)), (QStringList{"a=1", "b=1"}));
    unit.readSynItem(namedItem("b", 6, at(5), ActionMode::inconsistent));
    // The item for "b" is not preliminary, but "a" is still held, so this change is stored as one
    // more step too.
    QCOMPARE(unit.stored().history.size(), 2);
    QVERIFY(unit.isHolding());
    QVERIFY(unit.stored().isInconsistent());
    QCOMPARE(unit.preliminaryKeys(), QSet<QString>{"a"});
    QCOMPARE(unit.inconsistentKeys(), QSet<QString>{"b"});
    // One for the item of "a" and one for the item of "b", although the latter carried no
    // preliminary flag.
    QCOMPARE(log.entries.count("permanent:false"), 2);
    QVERIFY(!log.entries.contains("permanent:true"));

    // A final item for "a" empties the set of preliminary keys, and that ends the hold for the
    // whole list. The 6 that "b" received meanwhile is kept.
    unit.readSynItem(namedItem("a", 7, at(6)));
    QVERIFY(!unit.isHolding());
    QCOMPARE(names(unit.stored().value), (QStringList{"a=7", "b=6"}));
}

// Here the key is a single char taken from the tag, and the entry is built from a surface whose
// fields may be unset.
void TestUnits::keyedSurfaces()
{
    Surfaces unit;
    SignalLog log(&unit);
    QGenericSurface surface;
    surface.setFillColor(new QColor(Qt::red));
    surface.setUseLight(new bool(true));
    surface.setSignature(new char('q'));
    unit.readSynItem(makeItem(new AtomData<QGenericSurface>(surface), at(1), 0, QUuid(), serviceSender("S"), "x"));
    QCOMPARE(unit.stored().value.size(), 1);
    const GenericSurface entry = unit.stored().value.at(0);
    // The key comes from the tag "x" and wins over the signature 'q' set in the surface.
    QCOMPARE(entry.signature, 'x');
    QCOMPARE(entry.fillColor, QColor(Qt::red));
    // A field that was not set stays recognisable as such: an unset colour is an invalid QColor,
    // and an unset flag is a null pointer rather than false.
    QVERIFY(!entry.edgeColor.isValid());
    QVERIFY(entry.writeToDepth.isNull());
    // Both sides are pointers, so this checks that the entry shares the surface's bool and has not
    // copied it.
    QCOMPARE(entry.useLight.data(), surface.useLight().data());
    // Clears the signals of the accepted item, so that the empty log below speaks only for the
    // refused one.
    log.take();

    // Two characters can't form a char key. The item is refused as a whole, and its sender is not
    // recorded either.
    unit.readSynItem(makeItem(new AtomData<QGenericSurface>(surface), at(2), 0, QUuid(), serviceSender("S"), "xy"));
    QVERIFY(log.take().isEmpty());
    QCOMPARE(unit.stored().value.size(), 1);
    QVERIFY(!unit.sender().contains("xy"));
    QCOMPARE(unit.lastTag(), QStringLiteral("x")); // the refused tag changes nothing at all

    unit.readSynItem(makeItem(new AtomData<QGenericSurface>(QGenericSurface()), at(3), 0, QUuid(), nullptr, ""));
    QCOMPARE(unit.stored().value.size(), 2);
    QCOMPARE(unit.stored().value.at(0).signature, char(0));
}

void TestUnits::groupAlerts()
{
    FRLGroupAlertFUnit unit;
    unit.readSynItem(alertItem("z", AlertStatus::Normal, at(1)));
    unit.readSynItem(alertItem("a", AlertStatus::Normal, at(2), 0, serviceSender("S")));
    QCOMPARE(unit.stored().value.size(), 2);
    // Sorted by tag as in the other keyed units: "z" was sent first, but "a" leads.
    QCOMPARE(unit.stored().value.at(0).name, QStringLiteral("a"));
    QCOMPARE(unit.stored().value.at(0).object.value("status").toString(), QStringLiteral("Normal"));
    QCOMPARE(unit.sender().keys(), QStringList{"a"});

    unit.readSynItem(alertItem("z", AlertStatus::Alarmed, at(3), ActionMode::invalid));
    QVERIFY(unit.stored().isInvalid());
    // "z" was the only invalid key, so a clean item for it makes the whole list valid again.
    unit.readSynItem(alertItem("z", AlertStatus::Normal, at(4)));
    QVERIFY(unit.stored().isValid());

    // A state payload without a value changes nothing but the last tag.
    SignalLog log(&unit);
    // The payload is there but holds no state. No entry "b" appears, the sender T is not recorded
    // and no signal is sent.
    unit.readSynItem(makeItem(new AlertStateData, at(5), 0, QUuid(), serviceSender("T"), "b"));
    QVERIFY(log.take().isEmpty());
    QCOMPARE(unit.values().size(), 2);
    QCOMPARE(unit.lastTag(), QStringLiteral("b"));
    QCOMPARE(unit.sender().keys(), QStringList{"a"});

    // Without payload the whole list is invalid; entries stay.
    unit.readSynItem(makeItem(nullptr, at(6), 0, QUuid(), nullptr, "a"));
    QVERIFY(unit.stored().isInvalid());
    QCOMPARE(unit.stored().value.size(), 2);
}

// One reader serves three channels. The action of an item decides whether it goes to found,
// progress or getResponse, and an acknowledgement is routed by the action noted for its id in
// requests.
void TestUnits::busUnit()
{
    FRLBusFUnit unit;
    SignalLog foundLog(&unit.found);
    SignalLog progressLog(&unit.progress);
    MessageCapture capture;

    auto *found = new BusFoundEventData;
    found->total = 12;
    found->scope = BusScope::dali1;
    found->value = QJsonObject{{"address", 3}};
    SynItem item = makeItem(found, at(1), 0, QUuid(), serviceSender("S"));
    // makeItem is not told the action, so it is set afterwards, and this must happen before
    // readSynItem because the routing depends on it.
    item.action = Action::found;
    unit.readSynItem(item);
    QCOMPARE(unit.found.stored().value, (BusFoundEvent{12, BusScope::dali1, QJsonObject{{"address", 3}}}));
    QVERIFY(unit.found.stored().isValid());
    QCOMPARE(unit.found.stored().timestamp(), at(1));
    // Unlike the plain units, this channel emits no updated signal. The sender of the item is
    // dropped as well, as the last check of this block shows.
    QCOMPARE(foundLog.take(), (QStringList{"permanent:true", "changed:true"}));
    QVERIFY(progressLog.take().isEmpty());
    QVERIFY(unit.found.sender().isEmpty());

    // Progress ignores both flags: the value arrives valid and is not held.
    SynItem progress = makeItem(new AtomData<double>(0.5), at(2), ActionMode::invalid | ActionMode::preliminary);
    progress.action = Action::progress;
    unit.readSynItem(progress);
    QCOMPARE(unit.progress.stored().value, 0.5);
    QVERIFY(unit.progress.stored().isValid());
    QVERIFY(!unit.progress.isHolding());

    auto *response = new BusGetResponceData;
    response->value = QJsonObject{{"scanIndex", 1}};
    unit.readSynItem(makeItem(response, at(3)));
    // The item without payload goes to the response channel, which turns invalid and keeps the
    // last answer.
    unit.readSynItem(makeItem(nullptr, at(4)));
    QVERIFY(unit.getResponse.stored().isInvalid());
    QCOMPARE(unit.getResponse.stored().value.value, (QJsonObject{{"scanIndex", 1}}));

    // No channel takes a set item, so it is reported as critical under the name of its action.
    SynItem set = makeItem(new AtomData<double>(1), at(5));
    set.action = Action::set;
    unit.readSynItem(set);
    QCOMPARE(capture.texts(QtCriticalMsg), QStringList{"unexpected: set"});
    capture.clear();

    const QUuid get = QUuid::createUuid();
    const QUuid run = QUuid::createUuid();
    // An acknowledgement built by makeAck names only the id and an optional error code, so the
    // unit needs this map to know which command it belongs to.
    unit.requests.insert(get, Action::get);
    unit.requests.insert(run, Action::run);
    SignalLog responseLog(&unit.getResponse);
    unit.readAckItem(makeAck(get));
    QVERIFY(unit.getResponse.isRequestPending(get));
    unit.readAckItem(makeAck(run));
    // Each acknowledgement takes its entry out of the map. The one for run leaves no log message
    // behind.
    QVERIFY(unit.requests.isEmpty());
    QVERIFY(capture.messages().isEmpty());
    // The id has already been used up, so the lookup finds nothing, and the message says "list"
    // although the request was a get. The response channel is not touched, which is why its log
    // holds a single changed:false.
    unit.readAckItem(makeAck(get));
    QCOMPARE(capture.texts(QtCriticalMsg), QStringList{"unexpected: list"});
    QCOMPARE(responseLog.take(), QStringList{"changed:false"});

    const QUuid refused = QUuid::createUuid();
    // A refusal of a get travels the same route and surfaces as an error on the response channel,
    // with one warning in the log.
    unit.requests.insert(refused, Action::get);
    unit.readAckItem(makeAck(refused, 7));
    QCOMPARE(responseLog.take(), (QStringList{"changed:true", "error:{\"code\":7,\"message\":\"refused\"}"}));
    QCOMPARE(capture.count(QtWarningMsg), 1);

    unit.reset();
    QVERIFY(unit.found.stored().isEmpty() && unit.progress.stored().isEmpty() && unit.getResponse.stored().isEmpty());
}

// Items as they arrive: read from a packet, payload chosen by the class id.
void TestUnits::itemsReadFromJson()
{
    // The %1 is filled with the class id, which decides how "data" is read: with this class, true
    // becomes a bool payload that the bool unit accepts.
    SynPacket packet;
    packet.fill(PayloadTesting::parse(QStringLiteral(
        "{\"items\":[{\"action\":\"state\",\"address\":{\"class\":%1,\"id\":7},\"data\":{\"value\":true},"
        "\"flags\":[\"preliminary\"],\"key\":\"{0f8fad5b-d9cb-469f-a165-70867728950e}\","
        "\"sender\":{\"type\":\"Service\",\"data\":{\"displayName\":\"panel\"}},"
        "\"timestamp\":\"2026-03-01T10:00:05.123\"}]}")
                                                  .arg(int(ClassId::DimmingLight_On))));
    QCOMPARE(packet.items.size(), 1);

    FRLFUnit<bool, StoredChannelProp> unit;
    unit.setClassId(ClassId::DimmingLight_On);
    QCOMPARE(unit.classId(), qint32(ClassId::DimmingLight_On));
    SignalLog log(&unit);
    unit.readSynItem(*packet.items.at(0));
    QCOMPARE(unit.value(), QVariant(true));
    // at(5) has to be the same instant as the timestamp text in the packet, milliseconds included.
    QCOMPARE(unit.stored().timestamp(), at(5));
    // The unit had no value yet, so the preliminary item saves the type's default, false, as the
    // step to go back to.
    QCOMPARE(unit.stored().history, QVector<bool>{false});
    QCOMPARE(unit.sender().value("data").toObject().value("displayName").toString(), QStringLiteral("panel"));
    // The packet's "preliminary" flag is what makes this permanent:false with no changed signal
    // after it.
    QCOMPARE(log.take(), (QStringList{"sender", "updated", "permanent:false"}));
}

void TestUnits::everyInstance_data()
{
    QTest::addColumn<std::shared_ptr<JIItemReader>>("unit");
    QTest::addColumn<QString>("channelClass");

    // Indexed by the channel type of a unit, so the order of the names must follow the numbers of
    // the enumerators.
    const char *channels[] = {"Quor::Ferlo::IStoredChannel", "Quor::Ferlo::IStoredChannelProp",
                              "Quor::Ferlo::IStoredChannelPropInc"};
// T arrives in parentheses, because the commas between template arguments would otherwise split it
// into several macro arguments. The braces give each row its own scope, so the alias Unit can be
// declared again for the next one.
#define ROW(T)                                                                                         \
    {                                                                                                  \
        using Unit = PAVIK_UNPAREN T;                                                                  \
        QTest::newRow(#T) << std::shared_ptr<JIItemReader>(new Unit) << QString(channels[Unit::channelType]); \
    }
    PAVIK_FRL_ALL_FUNITS(ROW)
#undef ROW
    QTest::newRow("group alert") << std::shared_ptr<JIItemReader>(new FRLGroupAlertFUnit)
                                 << QString(channels[StoredChannelProp]);
}

// Each unit is its own channel, starts empty, and invalidates on an item
// without payload.
void TestUnits::everyInstance()
{
    QFETCH(std::shared_ptr<JIItemReader>, unit);
    QFETCH(QString, channelClass);

    // Item reader and channel are separate bases of the unit, so this is a cross cast, which gives
    // null if a unit is not a channel.
    auto *channel = dynamic_cast<IStoredChannel *>(unit.get());
    QVERIFY(channel);
    QCOMPARE(QString::fromLatin1(channel->metaObject()->className()), channelClass);
    QCOMPARE(unit->classId(), 0);
    QVERIFY(channel->storedValue()->isEmpty());
    SignalLog log(channel);
    unit->readSynItem(makeItem(nullptr, at(1)));
    QVERIFY(channel->storedValue()->isInvalid());
    // Only the last signal is fixed, because what comes before it can differ between units. An
    // empty log fails too, since endsWith() is false for an empty list.
    QVERIFY(log.take().endsWith("changed:true"));
}

void TestUnits::channelInQml()
{
    // The units are declared before the engine, so they are destroyed after it and the bindings
    // never see a dead channel.
    UShortInc unit;
    NamedValues metrics;
    QVariant requested;
    // A write from QML ends up in this function and not in the stored value, so the test can see
    // what was asked for.
    unit.setSetter([&requested](const QVariant &v) { requested = v; });

    // The program's module registers these with the rest of the engine's
    // types; this test registers the one it reads.
    qmlRegisterTypesAndRevisions<StoreType>("Ferlo", 1);
    QQmlEngine engine;
    // Both names have to be known before create(), since the bindings are evaluated while the
    // object is built.
    engine.rootContext()->setContextProperty("channel", &unit);
    engine.rootContext()->setContextProperty("metrics", &metrics);
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import Ferlo 1.0\n"
                      "QtObject {\n"
                      "  property bool valid: channel.state === StoreType.IsValid\n"
                      "  property var value: channel.value\n"
                      "  property int state: channel.state\n"
                      "  property bool inconsistent: channel.isInconsistent\n"
                      "  property string firstMetric: metrics.value.length > 0 ? metrics.value[0].name : ''\n"
                      "  function write(v) { channel.value = v }\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // Before the first item the bindings already work. firstMetric tests the list's length first,
    // because there is no entry 0 to read yet.
    QCOMPARE(object->property("state").toInt(), int(StoreType::IsEmpty));

    unit.readSynItem(makeItem(new AtomData<quint16>(2100), at(1), ActionMode::inconsistent));
    metrics.readSynItem(namedItem("power", 3, at(1)));
    // No event loop runs between the item and this check, so the bindings must have followed the
    // signals directly.
    QCOMPARE(object->property("value").toInt(), 2100);
    QCOMPARE(object->property("state").toInt(), int(StoreType::IsValid));
    QCOMPARE(object->property("valid").toBool(), true);
    QCOMPARE(object->property("inconsistent").toBool(), true);
    QCOMPARE(object->property("firstMetric").toString(), QStringLiteral("power"));

    // Parameters of an untyped QML function are QVariant on the C++ side, so the number has to be
    // passed as one for the call to match.
    QMetaObject::invokeMethod(object.get(), "write", Q_ARG(QVariant, 1800));
    QCOMPARE(requested.toInt(), 1800);
    // The shown value waits for the controller.
    QCOMPARE(object->property("value").toInt(), 2100);
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestUnits)
#include "tst_units.moc"
