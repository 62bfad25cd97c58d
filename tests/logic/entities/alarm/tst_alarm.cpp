// Alarm sensors, the alarm group and the access group: the client objects
// and their alerts, the demo couples, and both against each other over the
// variable path, all on a recording session.
#include "alarmtesting.h"

#include "logic/entities/kindrules.h"
#include "support/messagecapture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace AlarmTesting;
using TestSupport::MessageCapture;

namespace {

// Fixed times within one minute, so second must stay from 0 to 59. The tests use them to tell
// which of several messages gave an alert its date.
QDateTime at(int second)
{
    return QDateTime(QDate(2026, 3, 1), QTime(10, 0, second));
}

// A triggered or guard state as the path carries it (items: a state item of
// classId; variables: index).
void deliverState(RecordingManager &manager, Path path, int id, int classId, int index, bool value, bool valid = true,
                  const QDateTime &time = QDateTime())
{
    // Each path uses its own part of the arguments: items ignore index, variables ignore classId.
    // The item carries a null request id, as a state that answers no command. Without a valid time
    // the variable gets no time stamp from here.
    if (path == Path::Items)
        deliverItem(manager, boolItem(Zenkot::Action::state, id, classId, value, valid, QUuid(), time));
    else
        deliverVariable(manager, id, index, boolValue(value), valid, time);
}

// A session that hands every posted variable back to its own routing, as
// the in-process demo does: objects and couples answer each other.
class LoopbackManager : public RecordingManager
{
public:
    // An answer sent from inside the routing comes back through this method, so a whole exchange
    // of command, answer and state is over when the first call returns, and tests can check the
    // result without an event loop.
    void sendVariables(const QVector<Synchronizer::Variable> &variables, bool request, bool rawData) override
    {
        // Recorded before it is routed, so posted holds a command ahead of the answers it causes.
        RecordingManager::sendVariables(variables, request, rawData);
        for (const Synchronizer::Variable &variable : variables) {
            // receiveVariable is called with the session's mutex held, as deliverVariable does.
            // The lock is taken anew for each variable.
            QMutexLocker lock(variableManager()->mutex());
            variableManager()->receiveVariable(variable);
        }
    }
};

struct Sensor
{
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QSharedPointer<EngineryShell> shell;
};

} // namespace

// Qt Test calls a slot ending in _data first and then runs the test of the same name once for each
// row, so the names have to match in pairs.
class TestAlarm : public QObject
{
    Q_OBJECT

private slots:
    void kindsAreComplete_data();
    void kindsAreComplete();
    void sensorAlerts_data();
    void sensorAlerts();
    void intruderRaisesOnlyWhileArmed_data();
    void intruderRaisesOnlyWhileArmed();
    void acceptingSendsNothing();
    void unsubscribeTakesTheSubscribedPath_data();
    void unsubscribeTakesTheSubscribedPath();
    void variableIndexes();
    void commands_data();
    void commands();
    void group_data();
    void group();
    void groupPairs_data();
    void groupPairs();
    void groupTopicsOverTolvex();
    void sensorCouplesOnVariables();
    void groupCoupleOnVariables();
    void couplesOnItems();
    void groupWithoutIntruders_data();
    void groupWithoutIntruders();
    void demoAlarmRoundTrip();
    void accessSubscription_data();
    void accessSubscription();
    void cardInfo_data();
    void cardInfo();
    void doorsAndTurnstiles();
};

void TestAlarm::kindsAreComplete_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("subginery");
    QTest::addColumn<bool>("couple");
    QTest::newRow("FireSensor") << int(E::FireSensor) << false << true;
    QTest::newRow("IntruderSensor") << int(E::IntruderSensor) << false << true;
    QTest::newRow("LeakageSensor") << int(E::LeakageSensor) << false << true;
    QTest::newRow("Alarm") << int(Bam::SubgineryType::Alarm) << true << true;
    // The access group has an object but no couple, so its last column is false.
    QTest::newRow("Access") << int(Bam::SubgineryType::Access) << true << false;
}

// The same number means a member of one enumeration or the other, depending on subginery. Each
// kind is checked in two steps: the rule names a class, and the creators must know that name.
void TestAlarm::kindsAreComplete()
{
    QFETCH(int, type);
    QFETCH(bool, subginery);
    QFETCH(bool, couple);
    const KindRule object = subginery ? subgineryRule(Bam::SubgineryType::Enum(type))
                                      : engineryRule(E::Enum(type), EntityOptions());
    QVERIFY(EntityCreators::global().has(object.className));
    const KindRule gateway = subginery ? subgineryCoupleRule(Bam::SubgineryType::Enum(type))
                                       : engineryCoupleRule(E::Enum(type), EntityOptions());
    // Compared with the column instead of verified, so the Access row also fails if a couple
    // appears for it.
    QCOMPARE(!gateway.className.isEmpty() && CoupleCreators::global().has(gateway.className), couple);
}

void TestAlarm::sensorAlerts_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<int>("type");
    // In order: "1" true, "0" false, with "?" when not valid.
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<int>("raised");
    QTest::addColumn<bool>("valid");
    // Every case runs on both paths with the same expected result, since an alert must not depend
    // on how the state arrived.
    for (Path path : {Path::Items, Path::Variables}) {
        const char *name = path == Path::Items ? "items" : "variables";
        // A repeated true is no new rise, so two states give one alert.
        QTest::addRow("%s: fire true twice", name)
            << path << int(E::FireSensor) << QStringList{"1", "1"} << 1 << true;
        // The false in between makes the second true a new rise, which gives two alerts.
        QTest::addRow("%s: fire true, false, true", name)
            << path << int(E::FireSensor) << QStringList{"1", "0", "1"}
            << 2 << true;
        // An invalid state counts for nothing: no alert is raised, and the sensor stays not valid
        // although a message has arrived.
        QTest::addRow("%s: leakage invalid true", name)
            << path << int(E::LeakageSensor) << QStringList{"1?"} << 0 << false;
        QTest::addRow("%s: leakage true", name)
            << path << int(E::LeakageSensor) << QStringList{"1"} << 1 << true;
    }
}

void TestAlarm::sensorAlerts()
{
    QFETCH(Path, path);
    QFETCH(int, type);
    QFETCH(QStringList, states);
    QFETCH(int, raised);
    QFETCH(bool, valid);
    // Set before the object is made, because the object registers for the path in force at that
    // moment.
    OptionsScope options(path);
    RecordingManager manager;
    RecordingController controller;
    // The object is given the address of this record, so the record is declared first and
    // destroyed last. The same goes for the session and the controller.
    const auto record = sensorRecord(7, E::Enum(type));
    QScopedPointer<EngineryObject> object(makeObject(*record, &manager));
    QVERIFY(object);
    auto *sensor = dynamic_cast<AlarmSensorObject *>(object.data());
    QVERIFY(sensor);
    sensor->setAlertHandler(&controller);
    QVERIFY(!sensor->isValid());
    const bool fire = type == E::FireSensor;
    const int classId = fire ? C::FireSensor_Triggered : C::LeakageSensor_Triggered;
    int second = 0;
    bool last = false;
    // The time of the latest rise the loop has seen. For the states 1, 0, 1 at seconds 1, 2 and 3
    // it is first second 1 and in the end second 3.
    QDateTime risen;
    for (const QString &state : states) {
        const bool value = state.startsWith('1');
        // Hides the fetched column of the same name inside the loop: here it is the validity of
        // one state, after the loop it is again the one expected of the sensor.
        const bool valid = !state.endsWith('?');
        deliverState(manager, path, 7, classId, 0, value, valid, at(++second));
        // An invalid state moves neither risen nor last, so it cannot start a rise or end one.
        if (valid && value && !last)
            risen = at(second);
        if (valid)
            last = value;
    }
    const QString key = fire ? "FireSensor_Triggered" : "LeakageSensor_Triggered";
    const QString text = fire ? "barEventsFireSensor" : "barEventsLeakageSensor";
    QStringList expected;
    for (int i = 0; i < raised; ++i)
        expected << "key " + key + ' ' + text;
    QCOMPARE(controller.lines(), expected);
    QCOMPARE(sensor->isValid(), valid);
    // Asked only when something was raised, as last() needs a list that is not empty. The alert
    // must carry the time in the message, not the time of its arrival.
    if (raised)
        QCOMPARE(controller.calls.last().eventDate, risen);
    // Taking in a state must send nothing back on either path.
    QVERIFY(manager.sent.isEmpty() && manager.posted.isEmpty());
}

void TestAlarm::intruderRaisesOnlyWhileArmed_data()
{
    QTest::addColumn<Path>("path");
    QTest::newRow("items") << Path::Items;
    QTest::newRow("variables") << Path::Variables;
}

void TestAlarm::intruderRaisesOnlyWhileArmed()
{
    QFETCH(Path, path);
    OptionsScope options(path);
    RecordingManager manager;
    RecordingController controller;
    const auto record = sensorRecord(9, E::IntruderSensor);
    QScopedPointer<EngineryObject> object(makeObject(*record, &manager));
    auto *sensor = qobject_cast<IntruderSensorObject *>(object.data());
    QVERIFY(sensor);
    sensor->setAlertHandler(&controller);
    QVERIFY(!sensor->isDemoAllowed());

    // The trigger comes before the guard is known. The sensor is alarmed, but no alert is raised,
    // since an alert needs both the trigger and an armed guard.
    deliverState(manager, path, 9, C::IntruderSensor_Triggered, 3, true, true, at(1));
    QVERIFY(controller.calls.isEmpty());
    QVERIFY(sensor->isAlarmed());
    QVERIFY(!sensor->isValid()); // the guard has not reported yet

    deliverState(manager, path, 9, C::IntruderSensor_Guard, 2, true, true, at(5));
    QCOMPARE(controller.lines(), QStringList{"key IntruderSensor_Triggered barEventsIntruderSensor"});
    // The alert is dated by the moment both conditions were met: the trigger came at second 1, the
    // guard at second 5, and 5 is expected.
    QCOMPARE(controller.calls.last().eventDate, at(5));
    QVERIFY(sensor->isValid());
    // Follows the guard: false before it reports, true while armed, and false again after the
    // disarming below.
    QVERIFY(sensor->isDemoAllowed());
    QCOMPARE(sensor->property("guard").value<IStoredChannelProp *>()->value(), QVariant(true));
    QCOMPARE(sensor->property("triggeried").value<IStoredChannelProp *>()->value(), QVariant(true));

    // Disarming leaves the message; a new rise while disarmed stays silent.
    deliverState(manager, path, 9, C::IntruderSensor_Guard, 2, false, true, at(6));
    // The false is needed so that the next true is a fresh rise; otherwise the test would only
    // repeat a state already known.
    deliverState(manager, path, 9, C::IntruderSensor_Triggered, 3, false, true, at(7));
    deliverState(manager, path, 9, C::IntruderSensor_Triggered, 3, true, true, at(8));
    // Still the one alert from second 5: disarming neither removed it nor let a new one in.
    QCOMPARE(controller.calls.size(), 1);
    QVERIFY(!sensor->isDemoAllowed());
}

void TestAlarm::acceptingSendsNothing()
{
    OptionsScope options(Path::Items);
    RecordingManager manager;
    RecordingController controller;
    const auto record = sensorRecord(7, E::FireSensor);
    QScopedPointer<EngineryObject> object(makeObject(*record, &manager));
    auto *sensor = dynamic_cast<AlarmSensorObject *>(object.data());
    sensor->setAlertHandler(&controller);
    deliverState(manager, Path::Items, 7, C::FireSensor_Triggered, 0, true);
    // Accepting is a matter between the alert and its controller: the controller gets "accepted",
    // and the two checks at the end show that the session got neither an item nor a variable.
    sensor->alert()->acceptMessage("FireSensor_Triggered");
    QCOMPARE(controller.lines(), (QStringList{"key FireSensor_Triggered barEventsFireSensor",
                                              "accepted FireSensor_Triggered"}));
    QVERIFY(manager.sent.isEmpty());
    QVERIFY(manager.posted.isEmpty());
}

void TestAlarm::unsubscribeTakesTheSubscribedPath_data()
{
    QTest::addColumn<Path>("path");
    QTest::newRow("items, then variables") << Path::Items;
    QTest::newRow("variables, then items") << Path::Variables;
}

void TestAlarm::unsubscribeTakesTheSubscribedPath()
{
    QFETCH(Path, path);
    // Held by pointer so that the options can be ended in the middle of the test, while the sensor
    // is still registered.
    auto options = std::make_unique<OptionsScope>(path);
    RecordingManager manager;
    const auto record = sensorRecord(9, E::IntruderSensor);
    QScopedPointer<EngineryObject> sensor(makeObject(*record, &manager));
    Synchronizer::VariableManager *variables = manager.variableManager();
    // Looks in all four places where the sensor could be registered: two item readers by class id,
    // then two variable processors by index. On the item path the answer is true, true, false,
    // false, on the variable path the reverse.
    const auto registered = [&] {
        return QVector<bool>{bool(variables->reader({9, C::IntruderSensor_Triggered})),
                             bool(variables->reader({9, C::IntruderSensor_Guard})),
                             bool(variables->processor(Synchronizer::VariableManager::makeKey(9, 2))),
                             bool(variables->processor(Synchronizer::VariableManager::makeKey(9, 3)))};
    };
    const bool items = path == Path::Items;
    // No subscribe() has been called: making the object is enough to register it, and on one path
    // only.
    QCOMPARE(registered(), (QVector<bool>{items, items, !items, !items}));
    // Must come before the next scope is made. The destructor clears the provider, so ending the
    // old scope later would wipe out the new options.
    options.reset();
    OptionsScope other(items ? Path::Variables : Path::Items);
    QMutexLocker lock(sensor->variableMutex());
    // The options now name the other path. All four places must be empty afterwards, so the object
    // has to remember the path it took and not ask the options again. The session's mutex is held
    // around the call.
    QCOMPARE(sensor->unsubscribe(), 0);
    QCOMPARE(registered(), (QVector<bool>{false, false, false, false}));
}

void TestAlarm::variableIndexes()
{
    OptionsScope options(Path::Variables);
    RecordingManager manager;
    const auto fireRecord = sensorRecord(7, E::FireSensor);
    const auto intruderRecord = sensorRecord(9, E::IntruderSensor);
    QScopedPointer<EngineryObject> fire(makeObject(*fireRecord, &manager));
    QScopedPointer<EngineryObject> intruder(makeObject(*intruderRecord, &manager));
    auto *fireSensor = dynamic_cast<AlarmSensorObject *>(fire.data());
    auto *intruderSensor = dynamic_cast<AlarmSensorObject *>(intruder.data());
    QSignalSpy fireChanged(fire.data(), &IEquipment::stateChanged);
    QSignalSpy intruderChanged(intruder.data(), &IEquipment::stateChanged);

    // Registered or not, an index the kind does not take does nothing.
    fire->ProcessVariable(3, true, boolValue(true), at(1), false);
    intruder->ProcessVariable(0, true, boolValue(true), at(1), false);
    QCOMPARE(fireChanged.count(), 0);
    QCOMPARE(intruderChanged.count(), 0);
    QVERIFY(!fireSensor->isAlarmed() && !intruderSensor->isAlarmed());

    MessageCapture messages;
    Synchronizer::Value text;
    text.setString(QStringLiteral("yes"));
    deliverVariable(manager, 7, 0, text);
    QCOMPARE(messages.count(QtCriticalMsg, "Wrong value type: 4"), 1);
    // The wrong type is logged and the signal still goes out once, but the sensor becomes neither
    // alarmed nor valid.
    QCOMPARE(fireChanged.count(), 1);
    QVERIFY(!fireSensor->isAlarmed());
    QVERIFY(!fire->isValid());
}

void TestAlarm::commands_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("traffic");
    // On variables the index is the command and the value is true both times: 0 arms and 1
    // disarms. On items one class id serves both and the value tells them apart.
    QTest::newRow("variables: arm") << Path::Variables << "guard true" << QStringList{"#0 true"};
    QTest::newRow("variables: disarm") << Path::Variables << "guard false" << QStringList{"#1 true"};
    QTest::newRow("items: arm") << Path::Items << "guard true" << QStringList{"1070102 true"};
    QTest::newRow("items: disarm") << Path::Items << "guard false" << QStringList{"1070102 false"};
    // A list cannot be read as a bool, so nothing is sent at all.
    QTest::newRow("either: no bool") << Path::Items << "guard list" << QStringList();
    QTest::newRow("variables: demo alarm") << Path::Variables << "demo true" << QStringList{"#255 true"};
    // The demo alarm goes out as variable 255 even when the other commands travel as items.
    QTest::newRow("items: demo alarm") << Path::Items << "demo true" << QStringList{"#255 true"};
    QTest::newRow("items: demo rest") << Path::Items << "demo false" << QStringList{"#255 false"};
    // The group has its own numbers: 0 arms all as for a sensor, but disarming all is 2 and not 1.
    QTest::newRow("variables: arm all") << Path::Variables << "group true" << QStringList{"#0 true"};
    QTest::newRow("variables: disarm all") << Path::Variables << "group false" << QStringList{"#2 true"};
    QTest::newRow("items: arm all") << Path::Items << "group true" << QStringList{"1070001 true"};
}

void TestAlarm::commands()
{
    QFETCH(Path, path);
    QFETCH(QString, command);
    QFETCH(QStringList, traffic);
    OptionsScope options(path);
    RecordingManager manager;
    const auto record = sensorRecord(9, E::IntruderSensor);
    // Shared, because the group below takes its members as shared pointers and the test keeps
    // using the sensor beside it.
    QSharedPointer<EngineryShell> intruder(makeObject(*record, &manager));
    const auto groupRec = groupRecord(40, Bam::SubgineryType::Alarm, {9});
    AlarmObject group(groupRec.data(), {intruder}, &manager);
    auto *sensor = qobject_cast<IntruderSensorObject *>(intruder.data());
    // The first word picks who is commanded, the second the value: "guard list" sets a list of two
    // numbers on the sensor's guard.
    const QStringList words = command.split(' ');
    const QVariant value = words.at(1) == "list" ? QVariant(QVariantList{1, 2}) : QVariant(words.at(1) == "true");
    if (words.at(0) == "guard")
        sensor->guard()->setValue(value);
    else if (words.at(0) == "demo")
        sensor->demoAlarm(value.toBool());
    else
        group.guard()->setValue(value);
    // The column hides the function of the same name here, so the call needs its namespace.
    QCOMPARE(AlarmTesting::traffic(manager), traffic);
    // Nothing changes before the answer.
    QVERIFY(sensor->guard()->state() != StoreType::IsValid);
    QVERIFY(group.guard()->state() != StoreType::IsValid);
    // The demo rows send a variable on the item path too, and then there is no first item to look
    // at. An empty list has to be ruled out before first() is called.
    if (path == Path::Items && !traffic.isEmpty() && !traffic.first().startsWith('#')) {
        QCOMPARE(manager.sent.first()->action, Zenkot::Action::set);
        // The command is addressed to whoever was asked: a group command goes out once with the
        // group's id 40 and not once for each sensor.
        QCOMPARE(manager.sent.first()->address()->id, words.at(0) == "group" ? 40 : 9);
    }
}

void TestAlarm::group_data()
{
    QTest::addColumn<QVector<int>>("types");
    QTest::addColumn<bool>("intruders");
    QTest::newRow("two intruders and a fire sensor")
        << QVector<int>{E::IntruderSensor, E::FireSensor, E::IntruderSensor} << true;
    QTest::newRow("fire sensors only") << QVector<int>{E::FireSensor, E::LeakageSensor} << false;
}

void TestAlarm::group()
{
    QFETCH(QVector<int>, types);
    QFETCH(bool, intruders);
    OptionsScope options(Path::Items);
    RecordingManager manager;
    // Keeps the records alive for as long as the objects made from them; declared before members,
    // so it is also destroyed after them.
    QVector<QExplicitlySharedDataPointer<Bam::Enginery>> records;
    SubgineryShell::Children members;
    QVector<int> ids;
    for (int i = 0; i < types.size(); ++i) {
        records << sensorRecord(10 + i, E::Enum(types.at(i)));
        members << QSharedPointer<EngineryShell>(makeObject(*records.last(), &manager));
        ids << 10 + i;
    }
    const auto groupRec = groupRecord(40, Bam::SubgineryType::Alarm, ids);
    AlarmObject group(groupRec.data(), members, &manager);
    QCOMPARE(group.hasIntruderSensors(), intruders);
    // In the first row the members 10 and 12 count and the fire sensor 11 does not.
    QCOMPARE(group.intruders().size(), intruders ? 2 : 0);
    // Without intruder sensors there is no guard to wait for, so the group is valid from the
    // start. With them it stays not valid until its state arrives.
    QCOMPARE(group.isValid(), !intruders);
    // The method must also be callable by name through the meta object, which an ordinary C++ call
    // would not show.
    QCOMPARE(QMetaObject::invokeMethod(&group, "hasIntruderSensors"), true);
    // Paired with deactivate() at the end, while the session and the members still exist.
    group.activate();
    deliverItem(manager, boolItem(Zenkot::Action::state, 40, C::Alarm_IntruderSensorsGuard, true));
    QVERIFY(group.isValid());
    QCOMPARE(group.guard()->value(), QVariant(true));
    group.deactivate();
}

void TestAlarm::groupPairs_data()
{
    QTest::addColumn<bool>("allArmed");
    QTest::addColumn<bool>("allDisarmed");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("inconsistent");
    QTest::newRow("armed") << true << false << true << false;
    QTest::newRow("disarmed") << false << true << false << false;
    // In all four rows the value is the opposite of allDisarmed, and the state is inconsistent
    // when the two flags are equal. So neither flag set gives true with a mark, and both set give
    // false with a mark.
    QTest::newRow("mixed") << false << false << true << true;
    QTest::newRow("both") << true << true << false << true;
}

void TestAlarm::groupPairs()
{
    QFETCH(bool, allArmed);
    QFETCH(bool, allDisarmed);
    QFETCH(bool, value);
    QFETCH(bool, inconsistent);
    OptionsScope options(Path::Variables);
    RecordingManager manager;
    const auto record = sensorRecord(9, E::IntruderSensor);
    QSharedPointer<EngineryShell> intruder(makeObject(*record, &manager));
    const auto groupRec = groupRecord(40, Bam::SubgineryType::Alarm, {9});
    AlarmObject group(groupRec.data(), {intruder}, &manager);
    group.activate();
    // Made after activate(), so the count below covers the deliveries alone.
    QSignalSpy changed(&group, &IEquipment::stateChanged);
    deliverVariable(manager, 40, AlarmObject::AllArmed, boolValue(allArmed));
    deliverVariable(manager, 40, AlarmObject::AllDisarmed, boolValue(allDisarmed));
    // Index 2 is the group's command to disarm all, which its own object must not take for a
    // state. It adds nothing to the four signals expected below.
    deliverVariable(manager, 40, 2, boolValue(true)); // not a state: ignored
    QCOMPARE(group.guard()->value(), QVariant(value));
    QCOMPARE(group.guard()->isInconsistent(), inconsistent);
    QVERIFY(group.isValid());
    QCOMPARE(changed.count(), 4); // each variable, then its permanent
    group.deactivate();
}

void TestAlarm::groupTopicsOverTolvex()
{
    OptionsScope options(EntityOptions::MQTT, false, true);
    RecordingManager manager;
    auto topics = QSharedPointer<RecordingTopics>::create();
    manager.topics = topics;
    const auto groupRec = groupRecord(40, Bam::SubgineryType::Alarm, {});
    AlarmObject group(groupRec.data(), {}, &manager);
    // The calls are counted: the second one raises the result to 2 but takes no second topic.
    QCOMPARE(group.subscribe(), 1);
    QCOMPARE(group.subscribe(), 2);
    QCOMPARE(topics->subscribed.size(), 1);
    // The settings change in between: what was taken is given back all the same.
    EntityOptions::setProvider([] { return EntityOptions(); });
    // One user is left, so the topics are kept; they are given back when the count reaches 0.
    QCOMPARE(group.unsubscribe(), 1);
    QVERIFY(topics->unsubscribed.isEmpty());
    QCOMPARE(group.unsubscribe(), 0);
    // Exactly the topics taken are given back, though the options in force by now are the default
    // ones.
    QCOMPARE(topics->unsubscribed, topics->subscribed);
}

void TestAlarm::sensorCouplesOnVariables()
{
    OptionsScope options(Path::Variables);
    RecordingManager manager;
    const auto fireRecord = sensorRecord(7, E::FireSensor);
    const auto intruderRecord = sensorRecord(9, E::IntruderSensor);
    QSharedPointer<EngineryShell> fire(makeCouple(*fireRecord, &manager));
    QSharedPointer<EngineryShell> intruder(makeCouple(*intruderRecord, &manager));
    const auto groupRec = groupRecord(40, Bam::SubgineryType::Alarm, {7, 9});
    AlarmCouple group(groupRec.data(), {fire, intruder}, &manager);
    // The two group flags, all armed and all disarmed, exist on this path as variables and not as
    // items.
    QCOMPARE(group.stateVariables().size(), 2);
    QVERIFY(group.stateItems().isEmpty());
    QSignalSpy fireChanged(fire.data(), &IEquipment::stateChanged);

    // 255 is the demo alarm as the client sends it, and the couple answers with its state at index
    // 0, which is the index the fire sensor object reads.
    deliverVariable(manager, 7, 255, boolValue(true));
    QCOMPARE(traffic(manager), QStringList{"#0 true"});
    deliverVariable(manager, 7, 255, boolValue(true));
    // The session keeps everything sent so far, so one line still means that the repeated alarm
    // was not sent again. The signal is given all the same, which makes the count 2.
    QCOMPARE(traffic(manager), QStringList{"#0 true"});
    QCOMPARE(fireChanged.count(), 2);
    // Anything but 255 from the client is not the fire sensor's.
    deliverVariable(manager, 7, 0, boolValue(false));
    QCOMPARE(fireChanged.count(), 2);
    MessageCapture messages;
    Synchronizer::Value text;
    text.setString("x");
    deliverVariable(manager, 7, 255, text);
    QCOMPARE(messages.count(QtWarningMsg, "Wrong value type: 4"), 1);
    // The wrong type is logged and signalled but changes nothing, so the sensor is still triggered
    // by the earlier alarm.
    QCOMPARE(fireChanged.count(), 3);
    QVERIFY(dynamic_cast<Zenkot::JILbkAlertSensor *>(fire.data())->triggered());
    const auto snapshot = qSharedPointerDynamicCast<EngineryCouple>(fire)->stateVariables();
    QCOMPARE(snapshot.size(), 1);
    QCOMPARE(snapshot.first().key(), Synchronizer::VariableManager::makeKey(7, 0));

    // Empties the record of what was sent, so the lines expected below start from nothing.
    manager.clear();
    deliverVariable(manager, 9, 0, boolValue(true));
    deliverVariable(manager, 9, 0, boolValue(true));
    // The sensor reports its guard at 2, then the group follows with all armed at 1 and all
    // disarmed at 3. The second, equal command adds no line.
    QCOMPARE(traffic(manager), (QStringList{"#2 true", "#1 true", "#3 false"}));
    // One armed intruder sensor is enough for all armed: the fire sensor in the group has no guard
    // and does not count.
    QVERIFY(group.allArmed() && !group.allDisarmed());
    manager.clear();
    deliverVariable(manager, 9, 1, boolValue(true), false); // invalid: ignored
    QVERIFY(traffic(manager).isEmpty());
}

void TestAlarm::groupCoupleOnVariables()
{
    OptionsScope options(Path::Variables);
    RecordingManager manager;
    const auto first = sensorRecord(9, E::IntruderSensor);
    const auto second = sensorRecord(10, E::IntruderSensor);
    QSharedPointer<EngineryShell> a(makeCouple(*first, &manager));
    QSharedPointer<EngineryShell> b(makeCouple(*second, &manager));
    const auto groupRec = groupRecord(40, Bam::SubgineryType::Alarm, {9, 10});
    AlarmCouple group(groupRec.data(), {a, b}, &manager);
    QSignalSpy changed(&group, &IEquipment::stateChanged);

    deliverVariable(manager, 40, AlarmCouple::ArmAll, boolValue(true));
    QStringList lines;
    // traffic() leaves out the entity, so the key is split here: the low 8 bits are the index, the
    // bits above them the id.
    for (const auto &posted : manager.posted)
        for (const auto &variable : posted.variables)
            lines << QStringLiteral("%1#%2").arg(variable.key() >> 8).arg(variable.key() & 0xFF);
    // The group reports after each sensor, and only the flag that changed. With 9 armed it is no
    // longer all disarmed, so 40#3 goes to false; with 10 armed as well it is all armed, so 40#1
    // goes to true.
    QCOMPARE(lines, (QStringList{"9#2", "40#3", "10#2", "40#1"}));
    QCOMPARE(traffic(manager), (QStringList{"#2 true", "#3 false", "#2 true", "#1 true"}));
    // One command gives one signal, although two sensors changed under it.
    QCOMPARE(changed.count(), 1);

    manager.clear();
    deliverVariable(manager, 40, AlarmCouple::ArmAll, boolValue(true));
    // Nothing is left to change, so neither the sensors nor the group send or signal.
    QVERIFY(traffic(manager).isEmpty());
    QCOMPARE(changed.count(), 1);
    deliverVariable(manager, 40, AlarmCouple::DisarmAll, boolValue(true));
    // The mirror image of arming: the first sensor off ends all armed, the second one completes
    // all disarmed.
    QCOMPARE(traffic(manager), (QStringList{"#2 false", "#1 false", "#2 false", "#3 true"}));
}

void TestAlarm::couplesOnItems()
{
    OptionsScope options(Path::Items);
    RecordingManager manager;
    const auto fireRecord = sensorRecord(7, E::FireSensor);
    const auto intruderRecord = sensorRecord(9, E::IntruderSensor);
    QSharedPointer<EngineryShell> fire(makeCouple(*fireRecord, &manager));
    QSharedPointer<EngineryShell> intruder(makeCouple(*intruderRecord, &manager));
    const auto groupRec = groupRecord(40, Bam::SubgineryType::Alarm, {7, 9});
    AlarmCouple group(groupRec.data(), {fire, intruder}, &manager);
    // With items in use the group's state is offered by stateItems() instead, as the snapshot
    // further down shows.
    QVERIFY(group.stateVariables().isEmpty());

    // The demo alarm travels as a variable on this path too.
    deliverVariable(manager, 7, 255, boolValue(true));
    // The command came as a variable, but the answer leaves as an item.
    QCOMPARE(traffic(manager), QStringList{"1070201 true"});

    manager.clear();
    const QUuid request = QUuid::createUuid();
    // Taken before the command, as the starting point for the time stamps measured below.
    const QDateTime before = QDateTime::currentDateTime();
    deliverItem(manager, boolItem(Zenkot::Action::set, 9, C::IntruderSensor_Guard, true, true, request));
    // traffic() lists all state items before the acknowledgements, so the ack in last place does
    // not mean it was sent last. The time stamps below give that order.
    QCOMPARE(traffic(manager), (QStringList{"1070102 true", "1070001 true", "1070102 ack"}));
    QCOMPARE(manager.acked.first()->requestId(), request);
    // The states of the sensor and of the group both carry the id of the command that caused them,
    // which lets the sender match them to it.
    QCOMPARE(manager.sent.at(0)->requestId(), request);
    QCOMPARE(manager.sent.at(1)->requestId(), request);
    QCOMPARE(manager.sent.at(1)->address()->id, 40);
    // The group has a single intruder sensor, so it cannot be half armed.
    QVERIFY(!(manager.sent.at(1)->flags & Zenkot::ActionMode::inconsistent));
    const qint64 ackAhead = before.msecsTo(manager.acked.first()->timestamp);
    const qint64 stateAhead = before.msecsTo(manager.sent.at(0)->timestamp);
    // The stamps lie ahead of the command: the acknowledgement by at least 10 ms, the state by at
    // least 40 ms, so the acknowledgement always counts as the earlier one. The upper limits leave
    // room for the time the test itself takes.
    QVERIFY2(ackAhead >= 10 && ackAhead < 40, qPrintable(QString::number(ackAhead)));
    QVERIFY2(stateAhead >= 40 && stateAhead < 100, qPrintable(QString::number(stateAhead)));
    QVERIFY(dynamic_cast<Zenkot::JILbkSecurityControl *>(intruder.data())->guard());

    // All armed already: no answer at all.
    manager.clear();
    deliverItem(manager, boolItem(Zenkot::Action::set, 40, C::Alarm_IntruderSensorsGuard, true));
    // Unlike the command that changed something, this one gets not even an acknowledgement.
    QVERIFY(traffic(manager).isEmpty());
    // A get reads the group's state and commands nothing.
    deliverItem(manager, boolItem(Zenkot::Action::get, 40, C::Alarm_IntruderSensorsGuard, false));
    // The get carries the value false; if it were taken for a set, the group would be disarmed
    // now.
    QVERIFY(group.allArmed());
    const QVector<Zenkot::SynItem *> snapshot = group.stateItems();
    QCOMPARE(snapshot.size(), 1);
    QCOMPARE(snapshot.first()->data()->save().value("value").toBool(), true);
    // stateItems() returns plain pointers and the caller has to delete them.
    qDeleteAll(snapshot);

    // Nobody sets a triggered state from outside.
    MessageCapture messages;
    manager.clear();
    deliverItem(manager, boolItem(Zenkot::Action::set, 7, C::FireSensor_Triggered, false));
    QCOMPARE(messages.countContaining(QtCriticalMsg, "invalid Action: "), 1);
    QVERIFY(traffic(manager).isEmpty());
    // The refused set carried false, so a sensor still triggered shows that it was logged and
    // dropped.
    QVERIFY(dynamic_cast<Zenkot::JILbkAlertSensor *>(fire.data())->triggered());

    // Disarming all through the group: acknowledged, the sensor and the group follow.
    const QUuid disarm = QUuid::createUuid();
    deliverItem(manager, boolItem(Zenkot::Action::set, 40, C::Alarm_IntruderSensorsGuard, false, true, disarm));
    // The acknowledgement has the class id that was addressed: 1070001 for a command to the group,
    // where the direct command to the sensor above got 1070102.
    QCOMPARE(traffic(manager), (QStringList{"1070102 false", "1070001 false", "1070001 ack"}));
    QCOMPARE(manager.sent.at(1)->requestId(), disarm);
}

void TestAlarm::groupWithoutIntruders_data()
{
    QTest::addColumn<Path>("path");
    QTest::newRow("items") << Path::Items;
    QTest::newRow("variables") << Path::Variables;
}

void TestAlarm::groupWithoutIntruders()
{
    QFETCH(Path, path);
    OptionsScope options(path);
    RecordingManager manager;
    const auto fireRecord = sensorRecord(7, E::FireSensor);
    QSharedPointer<EngineryShell> fire(makeCouple(*fireRecord, &manager));
    const auto groupRec = groupRecord(40, Bam::SubgineryType::Alarm, {7});
    AlarmCouple group(groupRec.data(), {fire}, &manager);
    // A group with nothing to arm counts as disarmed and not as armed, so the two flags do not
    // come out equal, which the client would show as inconsistent.
    QVERIFY(!group.allArmed() && group.allDisarmed());
    if (path == Path::Variables) {
        // Making the couples sends nothing; the state is read from the snapshot, all armed first
        // and all disarmed second.
        QCOMPARE(traffic(manager), QStringList());
        const auto snapshot = group.stateVariables();
        QCOMPARE(snapshot.size(), 2);
        QCOMPARE(snapshot.at(0).value().toBool(), false);
        QCOMPARE(snapshot.at(1).value().toBool(), true);
    }
    QSignalSpy changed(&group, &IEquipment::stateChanged);
    // Items carry the wish in the value under one class id. Variables pick the index by the wish
    // and send true in both cases.
    const auto command = [&](bool arm) {
        if (path == Path::Items)
            deliverItem(manager, boolItem(Zenkot::Action::set, 40, C::Alarm_IntruderSensorsGuard, arm));
        else
            deliverVariable(manager, 40, arm ? AlarmCouple::ArmAll : AlarmCouple::DisarmAll, boolValue(true));
    };
    // The group already counts as disarmed, so this is a command without a change: no signal and
    // no answer.
    command(false);
    QCOMPARE(changed.count(), 0);
    QVERIFY(traffic(manager).isEmpty());
    // Arming differs from the present state, so it is taken as a command: signalled once and, on
    // items, acknowledged. There is no sensor to arm, so no state follows and the flags stay as
    // they were.
    command(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(traffic(manager), path == Path::Items ? QStringList{"1070001 ack"} : QStringList());
    QVERIFY(!group.allArmed() && group.allDisarmed());
}

void TestAlarm::demoAlarmRoundTrip()
{
    // Objects and couples of the in-process demo on one variable routing.
    OptionsScope options(Path::Variables);
    // Commands and states of one sensor use different indexes, so an object and a couple with the
    // same id can share this session. The intruder couple takes 0, 1 and 255, its object takes 2
    // and 3.
    LoopbackManager manager;
    RecordingController controller;
    const auto fireRecord = sensorRecord(7, E::FireSensor);
    const auto intruderRecord = sensorRecord(9, E::IntruderSensor);
    QScopedPointer<EngineryCouple> fireCouple(makeCouple(*fireRecord, &manager));
    QScopedPointer<EngineryCouple> intruderCouple(makeCouple(*intruderRecord, &manager));
    QScopedPointer<EngineryObject> fire(makeObject(*fireRecord, &manager));
    QScopedPointer<EngineryObject> intruder(makeObject(*intruderRecord, &manager));
    auto *fireSensor = dynamic_cast<AlarmSensorObject *>(fire.data());
    auto *intruderSensor = qobject_cast<IntruderSensorObject *>(intruder.data());
    fireSensor->setAlertHandler(&controller);
    intruderSensor->setAlertHandler(&controller);

    // Goes out as 255, comes to the couple, which answers with index 0, and that raises the alert
    // in the object, all before the call returns.
    fireSensor->demoAlarm(true);
    QVERIFY(fireSensor->isAlarmed());
    QCOMPARE(controller.lines(), QStringList{"key FireSensor_Triggered barEventsFireSensor"});

    intruderSensor->demoAlarm(true);
    QVERIFY(intruderSensor->isAlarmed());
    // The intruder sensor is triggered but not armed, so the count stays at the one fire alert.
    QCOMPARE(controller.calls.size(), 1);
    // Arming while already triggered raises the alert at once, as in intruderRaisesOnlyWhileArmed,
    // here with the couple giving the answer.
    intruderSensor->guard()->setValue(true);
    QCOMPARE(intruderSensor->guard()->value(), QVariant(true));
    QCOMPARE(controller.calls.size(), 2);
    QCOMPARE(controller.calls.last().id, QStringLiteral("IntruderSensor_Triggered"));

    fireSensor->demoAlarm(false);
    QVERIFY(!fireSensor->isAlarmed());
    QCOMPARE(controller.calls.size(), 2); // nothing clears by itself
}

void TestAlarm::accessSubscription_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("tolvex");
    QTest::addColumn<int>("subscribed");
    // Topics need both the MQTT source and the switch: this row has the switch alone, the next one
    // the source alone, and neither takes a topic.
    QTest::newRow("demo") << int(EntityOptions::Demo) << true << 0;
    QTest::newRow("mqtt without tolvex") << int(EntityOptions::MQTT) << false << 0;
    QTest::newRow("mqtt with tolvex") << int(EntityOptions::MQTT) << true << 1;
}

void TestAlarm::accessSubscription()
{
    QFETCH(int, source);
    QFETCH(bool, tolvex);
    QFETCH(int, subscribed);
    OptionsScope options(source, false, tolvex);
    RecordingManager manager;
    auto topics = QSharedPointer<RecordingTopics>::create();
    // Set before the access object is made, so the object finds the topics in its session.
    manager.topics = topics;
    const auto record = groupRecord(50, Bam::SubgineryType::Access, {});
    EngineryList none;
    QScopedPointer<SubgineryObject> access(
        EntityCreators::global().subgineries.value("AccessObject")(record.data(), none, &manager));
    QVERIFY(access);
    QCOMPARE(access->classId(), int(C::Access));
    // The count of users runs in every row, also where no topic is taken, so callers can pair
    // their calls without knowing the source.
    QCOMPARE(access->subscribe(), 1);
    QCOMPARE(access->subscribe(), 2);
    QCOMPARE(topics->subscribed.size(), subscribed);
    QCOMPARE(access->unsubscribe(), 1);
    QVERIFY(topics->unsubscribed.isEmpty());
    QCOMPARE(access->unsubscribe(), 0);
    // Holds in the rows without topics too, where both lists are empty.
    QCOMPARE(topics->unsubscribed, topics->subscribed);
    QVERIFY(topics->subscribed.isEmpty() || topics->subscribed.first().contains("/Access/")
            || topics->subscribed.first().contains("Access"));
}

void TestAlarm::cardInfo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("status");
    // Not the order of the text, which has the last name before the middle one. In the row "all
    // six" the text runs A, B, C and the fields are A, C, B.
    QTest::addColumn<QStringList>("fields"); // first, middle, last, id, picture
    QTest::newRow("valid") << "VALID#Anna#Berg##42#/photos/anna.png" << true << 0
                           << QStringList{"Anna", "", "Berg", "42", "/photos/anna.png"};
    QTest::newRow("all six") << "INVALID#A#B#C#D#E" << true << 1 << QStringList{"A", "C", "B", "D", "E"};
    QTest::newRow("unknown") << "UNKNOWN####42#" << true << 2 << QStringList{"", "", "", "42", ""};
    // Blanks around a name are kept, and empty fields between the separators still count towards
    // the six.
    QTest::newRow("untrimmed") << "VALID# Anna ##x##" << true << 0 << QStringList{" Anna ", "x", "", "", ""};
    // Six parts are required, no fewer and no more. The refused rows expect status 1 and F, M, L,
    // I, P, which is the card the test read before.
    QTest::newRow("five fields") << "VALID#A#B#C#D" << false << 1 << QStringList{"F", "M", "L", "I", "P"};
    QTest::newRow("seven fields") << "VALID#A#B#C#D#E#F" << false << 1 << QStringList{"F", "M", "L", "I", "P"};
    // The status word has to match exactly, in its case and, as the next row shows, without a
    // blank after it.
    QTest::newRow("lower case") << "valid#A#B#C#D#E" << false << 1 << QStringList{"F", "M", "L", "I", "P"};
    QTest::newRow("trailing blank") << "VALID #A#B#C#D#E" << false << 1 << QStringList{"F", "M", "L", "I", "P"};
    QTest::newRow("empty") << "" << false << 1 << QStringList{"F", "M", "L", "I", "P"};
}

void TestAlarm::cardInfo()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(int, status);
    QFETCH(QStringList, fields);
    CardInfo card;
    QCOMPARE(card.status(), int(CardInfo::Unknown));
    QVERIFY(card.firstName().isEmpty() && card.picture().isEmpty());
    // Gives the card known contents first, so that a refused text can be seen to leave all of them
    // as they were.
    QVERIFY(card.parse("INVALID#F#L#M#I#P"));
    // Made after the first parse, whose signal would otherwise be counted.
    QSignalSpy changed(&card, &CardInfo::cardInfoChanged);
    MessageCapture messages;
    QCOMPARE(card.parse(text), taken);
    // One signal for the whole card, not one for each field, and none when the text is refused.
    QCOMPARE(changed.count(), taken ? 1 : 0);
    QCOMPARE(messages.count(QtDebugMsg, "Undefined card info format string"), taken ? 0 : 1);
    QCOMPARE(card.property("Status").toInt(), status);
    QCOMPARE((QStringList{card.property("FirstName").toString(), card.property("MiddleName").toString(),
                          card.property("LastName").toString(), card.property("ID").toString(),
                          card.property("Picture").toString()}),
             fields);
}

void TestAlarm::doorsAndTurnstiles()
{
    RecordingManager manager;
    const auto doorRecord = sensorRecord(60, E::Door);
    const auto turnstileRecord = sensorRecord(61, E::Turnstile);
    DoorObject door(doorRecord.data(), {}, &manager);
    TurnstileObject turnstile(turnstileRecord.data(), {}, &manager);
    // The starting state differs by kind: a door has the first flag alone, a turnstile has both.
    QVERIFY(door.flags().first && !door.flags().second);
    QVERIFY(turnstile.flags().first && turnstile.flags().second);
    QCOMPARE(door.firstCard()->status(), int(CardInfo::Unknown));
    // The card has no QObject parent, so nothing in an object tree deletes it.
    QVERIFY(!door.firstCard()->parent());
    // Finding the interface this way needs it declared to Qt in the class; inheriting from it is
    // not enough.
    QVERIFY(qobject_cast<IDoorObject *>(&door));
    QVERIFY(qobject_cast<CardReaderObject *>(&door));
    QSignalSpy changed(&door, &IEquipment::stateChanged);
    door.reset();
    QVERIFY(!door.flags().first);
    door.set();
    QVERIFY(door.flags().first);
    // One signal for reset() and one for set().
    QCOMPARE(changed.count(), 2);
    turnstile.reset();
    turnstile.second();
    turnstile.third();
    // On a turnstile these three calls leave both flags as they were, unlike reset() on the door.
    QVERIFY(turnstile.flags().first && turnstile.flags().second);
    // Neither factory builds them.
    QVERIFY(!EntityCreators::global().has(engineryRule(E::Door, EntityOptions()).className));
    QVERIFY(!CoupleCreators::global().has(engineryCoupleRule(E::Turnstile, EntityOptions()).className));
}

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestAlarm)
#include "tst_alarm.moc"
