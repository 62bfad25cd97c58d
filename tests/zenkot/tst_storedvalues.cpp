// Stored values (quality, history, conversion to QVariant) and the stored
// channels over them (hold and confirm, pending requests, sender object, the
// QML property cache and the order of their signals).
#include "channeltesting.h"
#include "support/messagecapture.h"
#include "zenkot/units/storedvalueinstances.h"

#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace ChannelTesting;
using TestSupport::MessageCapture;

using IntProp = OwnChannel<IStoredChannelProp, int>;
using IntPropInc = OwnChannel<IStoredChannelPropInc, int>;

// The first group works on bare StoredValue objects, the second on channels that wrap them. A slot
// ending in _data fills the rows for the slot of the same name, which then runs once for each row.
// Values and channels are locals of each test, so no state passes from one test to the next.
class TestStoredValues : public QObject
{
    Q_OBJECT

private slots:
    void newValueIsEmpty();
    void stampLeavesValue();
    void settleHistory_data();
    void settleHistory();
    void resetAndClear();
    void toVariant_data();
    void toVariant();
    void whiteChannelCounts();
    void everyTypeConvertsByItsKind_data();
    void everyTypeConvertsByItsKind();
    void gadgetListsIterate();

    void permanentTimeoutIsClamped_data();
    void permanentTimeoutIsClamped();
    void preliminaryWritesFallBackOnExpiry();
    void finalWriteSettlesHeldValue();
    void acknowledgementsAndRelease();
    void rejectedAcknowledgement();
    void resetDuringHold();
    void senderChangesOnlyOnDifference();
    void updatePropsSignalsOnce();
    void plainChannelHasNoProperties();
    void followersRunBeforeSlots();
};

void TestStoredValues::newValueIsEmpty()
{
    StoredValue<int> value;
    QCOMPARE(value.state(), StoreType::IsEmpty);
    QVERIFY(!value.isValid() && !value.isInconsistent() && !value.isRequestPending());
    QVERIFY(value.timestamp().isNull());
    // An empty value still converts to the default of its type, here int 0, and not to an invalid
    // QVariant, so emptiness has to be read from state().
    QCOMPARE(value.toVariant(), QVariant(0));
    QVERIFY(value.history.isEmpty());
}

void TestStoredValues::stampLeavesValue()
{
    StoredValue<int> value;
    value.value = 5;
    // The arguments after the time are valid and inconsistent, in that order. The stamp sets
    // quality only: the 5 written before stays, even though the state turns to invalid.
    value.setStamp(at(3), false, true);
    QCOMPARE(value.state(), StoreType::IsInvalid);
    QVERIFY(value.isInconsistent());
    QCOMPARE(value.timestamp(), at(3));
    QCOMPARE(value.value, 5);

    value.setStamp(at(4), true, false);
    QVERIFY(value.isValid() && !value.isInconsistent());
    // invalidate() changes the state alone and keeps the time of the last stamp.
    value.invalidate();
    QVERIFY(value.isInvalid());
    QCOMPARE(value.timestamp(), at(4));
}

void TestStoredValues::settleHistory_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    // The index picks the history entry that becomes the value. With the history a, b and the
    // current value c, 0 gives a and 1 gives b, while -1 or an index past the end leaves c.
    const QStringList ab{"a", "b"};
    QTest::newRow("first entry") << ab << 0 << "a";
    QTest::newRow("second entry") << ab << 1 << "b";
    QTest::newRow("keep current") << ab << -1 << "c";
    QTest::newRow("past the end") << ab << 2 << "c";
    QTest::newRow("no history") << QStringList() << 0 << "c";
}

void TestStoredValues::settleHistory()
{
    QFETCH(QStringList, history);
    QFETCH(int, index);
    QFETCH(QString, expected);

    StoredValue<QString> value;
    value.value = "c";
    value.history = history.toVector();
    value.settleHistory(index);
    QCOMPARE(value.value, expected);
    // The history is dropped in each case, also when the index picked nothing, so a settled value
    // cannot fall back a second time.
    QVERIFY(value.history.isEmpty());
}

void TestStoredValues::resetAndClear()
{
    StoredValue<QString> text;
    text.setStamp(at(1), true, true);
    text.value = "text";
    text.history = {"x", "y"};
    text.setRequestPending();
    // reset() returns the object to the state of a new one: value, history, time, inconsistent
    // flag and request flag all go.
    text.reset();
    QCOMPARE(text.state(), StoreType::IsEmpty);
    QVERIFY(text.value.isEmpty() && text.history.isEmpty());
    QVERIFY(!text.isInconsistent() && !text.isRequestPending());
    QVERIFY(text.timestamp().isNull());

    StoredValue<double> number;
    number.setStamp(at(2), false, false);
    number.value = 3.5;
    number.history = {1.0};
    // clearValue() is the weaker form: it empties value and history but leaves state and time, so
    // an invalid value stays invalid with its old stamp.
    number.clearValue();
    QCOMPARE(number.value, 0.0);
    QVERIFY(number.history.isEmpty());
    QCOMPARE(number.state(), StoreType::IsInvalid);
    QCOMPARE(number.timestamp(), at(2));

    // The base template resets in the same way, and the emptied value still converts to its own
    // type, unsigned int, not to int.
    StoredValueBase<unsigned int> transient;
    transient.value = 9;
    transient.setStamp(at(1), true, false);
    transient.reset();
    QCOMPARE(transient.value, 0u);
    QCOMPARE(transient.toVariant().userType(), int(QMetaType::UInt));
}

// Sends a value through StoredValue<T>, so T alone selects the conversion. Rows with small
// integers have to name T, since a literal such as -3 would be deduced as int.
template<typename T>
QVariant converted(const T &value)
{
    StoredValue<T> stored;
    stored.value = value;
    return stored.toVariant();
}

// One row per kind of value: what the QML cache gets.
void TestStoredValues::toVariant_data()
{
    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("signed char stays") << converted<signed char>(-3) << "signed char" << QVariant::fromValue<signed char>(-3);
    QTest::newRow("short stays") << converted<short>(-300) << "short" << QVariant::fromValue<short>(-300);
    // 65535 is the largest unsigned short; a detour through a signed 16-bit type would turn it
    // into -1.
    QTest::newRow("unsigned short") << converted<unsigned short>(65535) << "ushort" << QVariant::fromValue<ushort>(65535);
    QTest::newRow("double") << converted(2.5) << "double" << QVariant(2.5);
    QTest::newRow("string") << converted(QString("on")) << "QString" << QVariant("on");
    QTest::newRow("url") << converted(QUrl("https://x.test/a")) << "QUrl" << QVariant(QUrl("https://x.test/a"));
    QTest::newRow("byte vector") << converted(QVector<unsigned char>{1, 2})
                                 << "QVector<uchar>" << QVariant::fromValue(QVector<unsigned char>{1, 2});
    // Enumerations lose their type and arrive as plain int, here 2 for FanSpeed::High.
    QTest::newRow("enumeration as int") << converted(FanSpeed::High) << "int" << QVariant(2);
    QTest::newRow("project enumeration as int") << converted(Bam::Preset::Night) << "int" << QVariant(16);
    // A flag set becomes an unsigned mask, unlike the int of a single enumeration: the two flags
    // combine to 5.
    QTest::newRow("flag set as mask")
        << converted(QFlags<PSEventFilter::Enum>(PSEventFilter::occupiedEvents | PSEventFilter::repeatEvents))
        << "uint" << QVariant(5u);
    QTest::newRow("empty flag set") << converted(QFlags<ELFailureStatus::Enum>()) << "uint" << QVariant(0u);
    // The indices run 3, then 1, to show that entries keep the order of the vector and are not
    // sorted by idx.
    const QJsonArray pairs{QJsonObject{{"idx", 3}, {"val", true}}, QJsonObject{{"idx", 1}, {"val", false}}};
    QTest::newRow("indexed bools")
        << converted(QVector<IdxVal<bool>>{{3, true}, {1, false}}) << "QJsonArray" << QVariant(pairs);
    QTest::newRow("indexed bytes") << converted(QVector<IdxVal<unsigned char>>{{0, 200}}) << "QJsonArray"
                                   << QVariant(QJsonArray{QJsonObject{{"idx", 0}, {"val", 200}}});
    // An empty vector gives an empty array, not a null variant, so the reader gets an array in
    // both cases.
    QTest::newRow("empty indexed") << converted(QVector<IdxVal<bool>>()) << "QJsonArray" << QVariant(QJsonArray());
    // Gadgets compare by content, so an unchanged colour or test result is not a change.
    QTest::newRow("gadget") << converted(QRGBBase(1, 2, 3)) << "QRGBBase" << QVariant::fromValue(QRGBBase(1, 2, 3));
    QTest::newRow("white gadget") << converted(QRGBWhite(1, 2, 3, 4)) << "QRGBWhite"
                                  << QVariant::fromValue(QRGBWhite(1, 2, 3, 4));
    QTest::newRow("test info") << converted(QTestInfo(at(1), 30, 60, QTestResult::Passed)) << "QTestInfo"
                               << QVariant::fromValue(QTestInfo(at(1), 30, 60, QTestResult::Passed));
    QTest::newRow("found event") << converted(BusFoundEvent{12, BusScope::dali2, QJsonObject{{"a", 1}}})
                                 << "Quor::Ferlo::Zenkot::BusFoundEvent"
                                 << QVariant::fromValue(BusFoundEvent{12, BusScope::dali2, QJsonObject{{"a", 1}}});
    QTest::newRow("named values") << converted(QList<NamedValue>{NamedValue{"a", 1, false, at(1)}})
                                  << "QList<Quor::Ferlo::Zenkot::NamedValue>"
                                  << QVariant::fromValue(QList<NamedValue>{NamedValue{"a", 1, false, at(1)}});
}

void TestStoredValues::toVariant()
{
    QFETCH(QVariant, actual);
    QFETCH(QString, typeName);
    QFETCH(QVariant, expected);

    // The type name is checked on its own because QVariant converts between numeric types when
    // comparing: an int 5 equals an unsigned 5, so the comparison below would not notice a wrong
    // type.
    QCOMPARE(QString::fromLatin1(actual.typeName()), typeName);
    QCOMPARE(actual, expected);
}

// The white channel takes part in comparing RGBW colours.
void TestStoredValues::whiteChannelCounts()
{
    // The colours of each pair differ in their last channel alone, so a comparison that left this
    // channel out would find them equal.
    QVERIFY(converted(QRGBWhite(1, 2, 3, 4)) != converted(QRGBWhite(1, 2, 3, 5)));
    QVERIFY(converted(QRGBBase(1, 2, 3)) != converted(QRGBBase(1, 2, 4)));
}

// Every value type the program stores converts as its kind says.
void TestStoredValues::everyTypeConvertsByItsKind_data()
{
    QTest::addColumn<int>("actualType");
    QTest::addColumn<int>("expectedType");

// Each list macro below applies the macro it is given to every type in the list, which makes one
// row per type, named after the type. A default-constructed StoredValue is enough, since the
// variant's type follows from T and not from the content.
#define ROW_AS(T, expected) QTest::newRow(#T) << StoredValue<T>().toVariant().userType() << int(expected);
#define OWN_TYPE(T) ROW_AS(T, qMetaTypeId<T>())
#define AS_INT(T) ROW_AS(T, QMetaType::Int)
#define AS_UINT(T) ROW_AS(T, QMetaType::UInt)
#define AS_ARRAY(T) ROW_AS(T, QMetaType::QJsonArray)
    // The lists say which rule holds: most groups keep their own metatype, index-value vectors
    // become a JSON array, enumerations int and flag sets unsigned int. A type added to one of
    // these lists gets its row here without further work.
    PAVIK_STORED_SCALARS(OWN_TYPE)
    PAVIK_STORED_QT_VALUES(OWN_TYPE)
    PAVIK_STORED_GADGETS(OWN_TYPE)
    PAVIK_STORED_RECORDS(OWN_TYPE)
    PAVIK_STORED_LISTS(OWN_TYPE)
    PAVIK_STORED_IDXVAL_VECTORS(AS_ARRAY)
    PAVIK_STORED_ENUMS(AS_INT)
    PAVIK_STORED_FLAGS(AS_UINT)
#undef ROW_AS
#undef OWN_TYPE
#undef AS_INT
#undef AS_UINT
#undef AS_ARRAY
}

void TestStoredValues::everyTypeConvertsByItsKind()
{
    QFETCH(int, actualType);
    QFETCH(int, expectedType);
    // Comparing names instead of type ids gives the same verdict, but a failure then shows
    // readable types and not two numbers.
    QCOMPARE(QMetaType::typeName(actualType), QMetaType::typeName(expectedType));
}

void TestStoredValues::gadgetListsIterate()
{
    StoredValue<QList<NamedAlert>> alerts;
    alerts.value = {NamedAlert{"z", QJsonObject{{"status", "Alarmed"}}, true, at(2)}};
    const QVariant variant = alerts.toVariant();
    QCOMPARE(variant.typeName(), "QList<Quor::Ferlo::Zenkot::NamedAlert>");
    // The variant holds a typed list, and this conversion is what lets a reader walk it without
    // knowing the element type. Each element stays a NamedAlert inside its own QVariant.
    QVERIFY(variant.canConvert<QVariantList>());
    const QVariantList list = variant.value<QVariantList>();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).value<NamedAlert>().name, QStringLiteral("z"));

    // Equal contents compare equal, so the channel's cache does not signal.
    StoredValue<QList<NamedAlert>> copy;
    copy.value = {NamedAlert{"z", QJsonObject{{"status", "Alarmed"}}, true, at(2)}};
    QCOMPARE(copy.toVariant(), variant);
    QCOMPARE(QMetaType::typeName(StoredValue<QList<GenericSurface>>().toVariant().userType()),
             "QList<Quor::Ferlo::Zenkot::GenericSurface>");
}

void TestStoredValues::permanentTimeoutIsClamped_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("expected");
    // The accepted range runs from 100 to 10000: 50 is raised to 100, 20000 is cut to 10000, and
    // 2000 passes unchanged.
    QTest::newRow("below") << 50 << 100;
    QTest::newRow("above") << 20000 << 10000;
    QTest::newRow("inside") << 2000 << 2000;
}

void TestStoredValues::permanentTimeoutIsClamped()
{
    QFETCH(int, given);
    QFETCH(int, expected);
    IntProp channel;
    // A new channel starts at the lower bound, which keeps the tests that wait for the hold to
    // expire short.
    QCOMPARE(channel.permanentTimeout(), 100);
    channel.setPermanentTimeout(given);
    QCOMPARE(channel.permanentTimeout(), expected);
}

void TestStoredValues::preliminaryWritesFallBackOnExpiry()
{
    IntProp channel;
    // The arguments are request id, time, value, inconsistent, preliminary and invalid. This final
    // write sets the settled value 3 before the log is attached, so its signals are not recorded.
    channel.store(QUuid(), at(1), 3, false, false, false);
    SignalLog log(&channel);

    const QUuid request = QUuid::createUuid();
    channel.store(request, at(2), 5, false, true, false);
    QCOMPARE(channel.value(), QVariant(5));
    // Each preliminary write pushes the value it replaces onto the history: 3 when 5 arrives, then
    // 5 when 7 arrives. The oldest entry is therefore the last settled value.
    channel.store(request, at(3), 7, false, true, false);
    QCOMPARE(channel.value(), QVariant(7));
    QCOMPARE(channel.stored.history, (QVector<int>{3, 5}));
    // While the value is held, permanent carries false and no changed signal is sent.
    QCOMPARE(log.take(), (QStringList{"updated", "permanent:false", "updated", "permanent:false"}));

    // When the hold runs out without a final write, the value goes back to the first history
    // entry, 3, and not to the 5 before the last write. The macro runs the event loop so that the
    // timer can fire; the 10 seconds are only an upper limit.
    QTRY_COMPARE_WITH_TIMEOUT(channel.value(), QVariant(3), 10000);
    QCOMPARE(log.entries, (QStringList{"updated", "permanent:true", "changed:true"}));
    // The time sent with the signal is that of the expiry, while the stored stamp, checked below,
    // is still that of the last write.
    QVERIFY(log.times.at(0) > at(3));
    QVERIFY(channel.stored.history.isEmpty());
    QVERIFY(!channel.isHolding());
    // The quality of the restored value is the last write's.
    QCOMPARE(channel.stored.timestamp(), at(3));
}

void TestStoredValues::finalWriteSettlesHeldValue()
{
    IntPropInc channel;
    channel.store(QUuid(), at(1), 3, false, false, false);
    channel.store(QUuid(), at(2), 5, false, true, false);
    SignalLog log(&channel);

    // The final 5 equals the held 5, so the cached property does not change and no updated signal
    // comes, but permanent and changed still announce that the value is settled. The history has
    // to go, or the old 3 could come back.
    channel.store(QUuid(), at(3), 5, false, false, false);
    QCOMPARE(channel.stored.value, 5);
    QVERIFY(channel.stored.history.isEmpty());
    QCOMPARE(log.take(), (QStringList{"permanent:true", "changed:true"}));

    // A final write that changes only the inconsistent flag still refreshes.
    channel.store(QUuid(), at(4), 5, true, false, false);
    QVERIFY(channel.isInconsistent());
    QCOMPARE(log.take(), (QStringList{"updated", "permanent:true", "changed:true"}));
}

void TestStoredValues::acknowledgementsAndRelease()
{
    IntProp channel;
    SignalLog log(&channel);
    MessageCapture capture;
    const QUuid request = QUuid::createUuid();

    channel.registerAck(request, at(1), QByteArray());
    // Registering the same id twice logs a warning and signals again, but the request is counted
    // once, so a single release is enough to end it.
    channel.registerAck(request, at(1), QByteArray());
    QCOMPARE(capture.count(QtWarningMsg, "duplicate keys"), 1);
    // changed:false tells listeners that something moved while the value is not settled, because a
    // request is open.
    QCOMPARE(log.take(), (QStringList{"changed:false", "changed:false"}));
    QCOMPARE(channel.pendingCount(), 1);
    QVERIFY(channel.stored.isRequestPending());

    // A final value for nobody's request settles but keeps the pending one.
    channel.store(QUuid(), at(2), 4, false, false, false);
    QCOMPARE(channel.pendingCount(), 1);
    QVERIFY(channel.stored.isRequestPending());

    // The pending flag follows the set of open requests: it falls once the last id is released.
    channel.releaseRequest(request, at(3));
    QCOMPARE(channel.pendingCount(), 0);
    QVERIFY(!channel.stored.isRequestPending());
}

void TestStoredValues::rejectedAcknowledgement()
{
    IntProp channel;
    SignalLog log(&channel);
    // A non-empty payload marks the acknowledgement as refused. The request is then not kept as
    // pending, and the raw bytes are passed on with the error signal, after changed:true. An empty
    // payload, as in the test above, means it was accepted.
    channel.registerAck(QUuid::createUuid(), at(1), QByteArray("{\"code\":3}"));
    QCOMPARE(log.take(), (QStringList{"changed:true", "error:{\"code\":3}"}));
    QCOMPARE(channel.pendingCount(), 0);
    QVERIFY(!channel.stored.isRequestPending());
}

void TestStoredValues::resetDuringHold()
{
    IntProp channel;
    channel.store(QUuid(), at(1), 3, false, false, false);
    channel.store(QUuid(), at(2), 5, false, true, false);
    const QUuid request = QUuid::createUuid();
    channel.registerAck(request, at(2), QByteArray());
    SignalLog log(&channel);

    // The reset comes while 5 is held over a settled 3. It must discard both, or the expiry below
    // would bring the 3 back into an emptied value.
    channel.resetValue(at(3));
    QCOMPARE(channel.stored.state(), StoreType::IsEmpty);
    QCOMPARE(channel.value(), QVariant(0));
    // Emptied is no settled value: changed(false), so no slot reads it as data.
    QCOMPARE(log.take(), (QStringList{"updated", "permanent:true", "changed:false"}));
    // The reset concerns the value only; the open request still waits for its own answer or
    // release.
    QCOMPARE(channel.pendingCount(), 1);

    // The hold timer still runs out; the value stays empty, still no data.
    QTRY_COMPARE_WITH_TIMEOUT(log.entries, (QStringList{"permanent:true", "changed:false"}), 10000);
    QCOMPARE(channel.stored.value, 0);
    QCOMPARE(channel.stored.state(), StoreType::IsEmpty);
}

void TestStoredValues::senderChangesOnlyOnDifference()
{
    IntProp channel;
    SignalLog log(&channel);
    // A new channel has an empty sender, so setting an empty one or removing a key that is not
    // there makes no difference and sends nothing.
    channel.setSender(QJsonObject());
    channel.removeSenderValue("a");
    QVERIFY(log.take().isEmpty());

    channel.setSender(QJsonObject{{"type", "Service"}});
    channel.setSender(QJsonObject{{"type", "Service"}});
    channel.setSenderValue("a", 1);
    channel.setSenderValue("a", 1);
    channel.setSenderValue("a", 2);
    channel.removeSenderValue("a");
    // Six calls give four signals: the type, a as 1, a as 2, and the removal of a. The two repeats
    // are silent.
    QCOMPARE(log.take(), (QStringList{"sender", "sender", "sender", "sender"}));
    QCOMPARE(channel.sender(), (QJsonObject{{"type", "Service"}}));
}

void TestStoredValues::updatePropsSignalsOnce()
{
    IntProp channel;
    SignalLog log(&channel);
    // Writing to the stored value directly goes past the channel, so nothing is signalled until
    // updateProps() compares it with the cache. State and value both changed, yet one updated
    // signal covers them; a second call finds no difference.
    channel.stored.setStamp(at(1), true, false);
    channel.stored.value = 8;
    channel.updateProps();
    QCOMPARE(log.take(), QStringList{"updated"});
    QCOMPARE(channel.state(), StoreType::IsValid);
    channel.updateProps();
    QVERIFY(log.take().isEmpty());

    // Writing value goes to the setter only; the cache waits for a real write.
    QVariant requested;
    // Without a setter this call has no effect. With one, the value is handed over as a request,
    // and value() still reads 8 afterwards.
    channel.setValue(9);
    channel.setSetter([&requested](const QVariant &v) { requested = v; });
    channel.setValue(9);
    QCOMPARE(requested, QVariant(9));
    QCOMPARE(channel.value(), QVariant(8));
}

void TestStoredValues::plainChannelHasNoProperties()
{
    OwnChannel<IStoredChannel, int> channel;
    // The plain channel has no value property and therefore no cache to refresh, which is why
    // updated is absent from the signals below while permanent and changed come as usual.
    QCOMPARE(channel.metaObject()->className(), "Quor::Ferlo::IStoredChannel");
    QCOMPARE(channel.metaObject()->indexOfProperty("value"), -1);
    SignalLog log(&channel);
    channel.store(QUuid(), at(1), 5, false, true, false);
    channel.store(QUuid(), at(2), 6, false, false, false);
    QCOMPARE(log.take(), (QStringList{"permanent:false", "permanent:true", "changed:true"}));

    StoredChannel<double> own;
    // The last argument marks the write as invalid. The value 0.5 is stored all the same; only its
    // state tells that it should not be relied on.
    own.store(QUuid(), at(1), 0.5, false, false, true);
    QVERIFY(own.stored().isInvalid());
    QCOMPARE(own.stored().value, 0.5);
}

void TestStoredValues::followersRunBeforeSlots()
{
    // Followers run in the order added, ahead of every connected slot, at
    // each permanent: a preliminary write, its settling, a reset.
    IntProp channel;
    SignalLog log(&channel);
    QVector<bool> seen;
    // A failing QCOMPARE returns from the lambda only, so the failure is recorded but the test
    // runs on to its next step.
    channel.follow([&](IStoredChannel &unit, bool permanent, const QDateTime &) {
        QCOMPARE(&unit, static_cast<IStoredChannel *>(&channel));
        log.entries << QStringLiteral("first:") + (permanent ? "true" : "false");
        // Reading the state through the unit shows that the stored value is already up to date
        // when a follower runs.
        seen << unit.storedValue()->isValid();
    });
    // An empty function adds nothing: the sequences below show only the first and the second
    // follower.
    channel.follow({});
    channel.follow([&](IStoredChannel &, bool permanent, const QDateTime &time) {
        log.entries << QStringLiteral("second:") + (permanent ? "true" : "false");
        QCOMPARE(time, at(2));
    });
    // The cache is refreshed before the followers run, so they and the later slots see the new
    // property value. Each write here uses at(2), which lets the second follower check one fixed
    // time.
    channel.store(QUuid(), at(2), 4, false, true, false);
    QCOMPARE(log.take(), (QStringList{"updated", "first:false", "second:false", "permanent:false"}));
    channel.store(QUuid(), at(2), 4, false, false, false);
    QCOMPARE(log.take(), (QStringList{"first:true", "second:true", "permanent:true", "changed:true"}));
    QCOMPARE(seen, (QVector<bool>{true, true}));
    channel.follow({});
    // Followers get true on a reset as well, so the flag alone does not prove that there is data;
    // the last entry of seen is false because the state is already empty.
    channel.resetValue(at(2));
    QCOMPARE(log.take(), (QStringList{"updated", "first:true", "second:true", "permanent:true", "changed:false"}));
    QCOMPARE(seen.last(), false);
}

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestStoredValues)
#include "tst_storedvalues.moc"
