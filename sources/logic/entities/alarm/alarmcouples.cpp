/*
 * Simulates alarm sensors and their group in demo mode, over one of two paths picked at
 * construction: items with units, or numbered variables. An incoming command or demo alarm changes
 * the stored state, which is then published on the same path and announced through stateChanged.
 * The group listens to its intruder sensors' announcements and recomputes its armed and disarmed
 * totals from them, so its own state follows the members and not the command. Constructors must
 * finish setting up units and indexes before they subscribe, since the first subscription
 * registers just what is known by then.
 */
#include "logic/entities/alarm/alarmcouples.h"

#include "logic/entities/alarm/alarmkinds.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"
#include "zenkot/itemfactories.h"

#include <QDebug>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// The couples report a wrongly typed variable as a warning only.
template<typename F>
bool readValue(F &&read)
{
    // When the read throws, the caller's variable keeps its earlier value, so callers must test
    // the result before using it.
    try {
        read();
        return true;
    } catch (const Synchronizer::Value::TypeError &error) {
        qWarning() << "Wrong value type:" << int(error.actual);
        return false;
    }
}

void answerItems(Zenkot::LbkFUnit<bool> &unit, QObject *owner, Synchronizer::IKiroManager *session, int replyMode,
                 qint64 replyDelay)
{
    unit.setReplyMode(replyMode);
    // A delay of 0 leaves the unit's own setting untouched.
    if (replyDelay > 0)
        unit.setReplyDelay(replyDelay);
    unit.setWriter(session);
    unit.setParent(owner);
}

Zenkot::SynItem *stateItemOf(const IEntity &entity, int classId, bool value)
{
    return Zenkot::makeStateItem<bool>(value, entity.address(classId, false));
}

Synchronizer::Variable variableOf(const IEntity &entity, int index, bool value)
{
    return Synchronizer::Variable(Synchronizer::VariableManager::makeKey(entity.id(), index), alarmBoolValue(value));
}

} // namespace

AlarmSensorCouple::AlarmSensorCouple(const Bam::Enginery *record, const Providers &providers,
                                     Synchronizer::IKiroManager *manager, int triggeredClass, int triggeredIndex)
    : EngineryCplTemplate(record, providers, manager)
    , m_triggeredClass(triggeredClass)
    , m_triggeredIndex(triggeredIndex)
    , m_items(alarmCouplesUseItems())
{
    // Always on: a group counts a fire or leakage sensor as armed.
    m_on = true;
    // The id is set on both paths; the writer and the action filter matter just when items travel.
    m_triggeredUnit.setClassId(triggeredClass);
    if (m_items) {
        answerItems(m_triggeredUnit, this, manager, 0, 0);
        // Nobody sets a sensor's triggered state but the sensor itself.
        m_triggeredUnit.addActionFilter({Zenkot::Action::set, Zenkot::Action::reset});
    }
}

AlarmSensorCouple::~AlarmSensorCouple()
{
    dropUsers();
}

void AlarmSensorCouple::addUnit(Zenkot::LbkFUnit<bool> &unit, int classId, int replyMode, qint64 replyDelay)
{
    unit.setClassId(classId);
    // The unit belongs to the derived class and is destroyed before this base, so its class id is
    // kept separately for unsubscribe().
    m_units.append(&unit);
    m_unitClasses.append(classId);
    if (m_items)
        answerItems(unit, this, session(), replyMode, replyDelay);
}

void AlarmSensorCouple::subscribeFirst()
{
    // Called at the end of each concrete sensor's constructor, not in the base one, where the
    // derived units and command indexes would not have been added yet. The mutex is held for the
    // whole registration.
    QMutexLocker lock(variableMutex());
    subscribe();
}

int AlarmSensorCouple::subscribe()
{
    const int count = EngineryCplTemplate::subscribe();
    // Readers are registered on the step to one subscriber; later subscribers share them.
    if (count != 1)
        return count;
    if (m_items) {
        registerFUnit(&m_triggeredUnit);
        for (Zenkot::LbkFUnit<bool> *unit : qAsConst(m_units))
            registerFUnit(unit);
    } else {
        for (int index : qAsConst(m_commandIndexes))
            registerVariable(index);
    }
    // Registered on both paths: the demo alarm arrives as a variable even when the state is
    // answered as items.
    registerVariable(demoAlarmIndex);
    return count;
}

int AlarmSensorCouple::unsubscribe()
{
    const int count = EngineryCplTemplate::unsubscribe();
    // Mirrors subscribe(): the registrations stay until the last subscriber has gone.
    if (count != 0)
        return count;
    // By class id and index only: the units may be gone (base destructor).
    if (m_items) {
        unregisterReader(m_triggeredClass);
        for (int classId : qAsConst(m_unitClasses))
            unregisterReader(classId);
    } else {
        for (int index : qAsConst(m_commandIndexes))
            unregisterVariable(index);
    }
    unregisterVariable(demoAlarmIndex);
    return count;
}

void AlarmSensorCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &,
                                        bool)
{
    // Taken before the kind's own commands, so processCommand() never sees 255, not even an
    // invalid one.
    if (index == demoAlarmIndex) {
        if (valid)
            demoAlarm(value);
        return;
    }
    processCommand(index, valid);
}

void AlarmSensorCouple::processCommand(int, bool)
{
}

void AlarmSensorCouple::demoAlarm(const Synchronizer::Value &value)
{
    bool alarmed = false;
    // The type test comes first: a mistyped value leaves alarmed at false, which must not be
    // compared or it would clear a triggered sensor.
    if (readValue([&] { alarmed = value.toBool(); }) && alarmed != m_triggeredState) {
        m_triggeredState = alarmed;
        if (m_items) {
            m_triggeredUnit.value = alarmed;
            // No request caused this change, so it is published with a null id.
            const QUuid none;
            publish(m_triggeredClass, &none, 40, new Zenkot::AtomData<bool>(alarmed), false);
        } else {
            postLocalBool(m_triggeredIndex, alarmed);
        }
    }
    // Stands outside the test above, so a repeated value is still announced although nothing is
    // published for it.
    emit stateChanged(this, QByteArray());
}

QVector<Zenkot::SynItem *> AlarmSensorCouple::stateItems()
{
    // The path not in use answers with an empty list, so the state is given out once, here or in
    // stateVariables().
    if (!m_items)
        return {};
    return {stateItemOf(*this, m_triggeredClass, m_triggeredState)};
}

QVector<Synchronizer::Variable> AlarmSensorCouple::stateVariables()
{
    if (m_items)
        return {};
    return {variableOf(*this, m_triggeredIndex, m_triggeredState)};
}

FireSensorCouple::FireSensorCouple(const Bam::Enginery *record, const Providers &providers,
                                   Synchronizer::IKiroManager *manager)
    : AlarmSensorCouple(record, providers, manager, C::FireSensor_Triggered, 0)
{
    subscribeFirst();
}

LeakageSensorCouple::LeakageSensorCouple(const Bam::Enginery *record, const Providers &providers,
                                         Synchronizer::IKiroManager *manager)
    : AlarmSensorCouple(record, providers, manager, C::LeakageSensor_Triggered, 0)
{
    subscribeFirst();
}

IntruderSensorCouple::IntruderSensorCouple(const Bam::Enginery *record, const Providers &providers,
                                           Synchronizer::IKiroManager *manager)
    : AlarmSensorCouple(record, providers, manager, C::IntruderSensor_Triggered, 3)
{
    // Overrides the base class, which switches its sensors on: an intruder sensor starts disarmed.
    m_on = false;
    addUnit(m_guardUnit, C::IntruderSensor_Guard, 1, 10);
    // Index 0 arms and 1 disarms; 2 and 3 carry the guard and triggered states outwards and are
    // not taken as commands.
    setCommandIndexes({0, 1});
    if (itemsTravel()) {
        connect(&m_guardUnit, &Zenkot::LbkFUnitBase::feedback, this,
                [this](Zenkot::Action::Enum action, const QUuid &request) {
                    // A get only reads: the unit's value is the guard already.
                    if (action != Zenkot::Action::set)
                        return;
                    // The unit already holds the requested value while m_on still holds the old
                    // one, and it is m_on that switchState() compares with, so the change is
                    // noticed.
                    switchState(m_guardUnit.value, true, request);
                    emit stateChanged(this, request.toByteArray());
                });
    }
    // Must come last: the unit and the command indexes added above are registered by this call.
    subscribeFirst();
}

void IntruderSensorCouple::processCommand(int index, bool valid)
{
    if (!valid || (index != 0 && index != 1))
        return;
    // Index 0 passes true and arms, index 1 passes false and disarms. The value sent with the
    // variable plays no part.
    switchState(index == 0, false, QUuid());
    emit stateChanged(this, QByteArray());
}

void IntruderSensorCouple::switchState(bool on, bool, const QUuid &requestId)
{
    // Repeating the current state publishes nothing. stateChanged is not emitted in this method;
    // the two command handlers of this class do that after calling it.
    if (on == m_on)
        return;
    m_on = on;
    if (itemsTravel()) {
        m_guardUnit.value = on;
        publish(C::IntruderSensor_Guard, &requestId, 40, new Zenkot::AtomData<bool>(on), false);
    } else {
        postLocalBool(2, on);
    }
}

QVector<Zenkot::SynItem *> IntruderSensorCouple::stateItems()
{
    if (!itemsTravel())
        return {};
    return {stateItemOf(*this, C::IntruderSensor_Triggered, m_triggeredState),
            stateItemOf(*this, C::IntruderSensor_Guard, m_on)};
}

QVector<Synchronizer::Variable> IntruderSensorCouple::stateVariables()
{
    if (itemsTravel())
        return {};
    return {variableOf(*this, 2, m_on), variableOf(*this, 3, m_triggeredState)};
}

AlarmCouple::AlarmCouple(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *manager)
    : SubgineryCplTemplate(record, members, manager)
    , m_items(alarmCouplesUseItems())
{
    // Other kinds of sensor and null members are left out, so the group's totals and commands
    // concern intruder sensors alone.
    for (const QSharedPointer<EngineryShell> &member : members) {
        if (member && member->type() == Bam::EngineryType::IntruderSensor) {
            if (auto couple = member.objectCast<EngineryCouple>())
                m_intruders.append(couple);
        }
    }
    m_guardUnit.setClassId(C::Alarm_IntruderSensorsGuard);
    // Sets the initial totals from the members without publishing, before any command can arrive.
    recompute(false, QUuid());
    if (m_items) {
        answerItems(m_guardUnit, this, manager, 2, 0);
        m_guardUnit.value = m_allArmed;
        connect(&m_guardUnit, &Zenkot::LbkFUnitBase::feedback, this,
                [this](Zenkot::Action::Enum action, const QUuid &request) {
                    // A get must not command: only a set arms or disarms.
                    if (action != Zenkot::Action::set)
                        return;
                    // The command is saved before the unit is put back. For a disarmed group
                    // receiving a set to true, arm is true, the unit returns to false, and it
                    // turns true in recompute() once all sensors are armed.
                    const bool arm = m_guardUnit.value;
                    // The unit keeps the group's state, not the last command.
                    m_guardUnit.value = m_allArmed;
                    command(arm, request);
                });
    }
    QMutexLocker lock(variableMutex());
    subscribe();
}

AlarmCouple::~AlarmCouple()
{
    // Runs while this class's unsubscribe() is still the one virtual calls reach.
    dropUsers();
}

int AlarmCouple::classId() const
{
    return C::Alarm;
}

int AlarmCouple::subscribe()
{
    const int count = SubgineryCplTemplate::subscribe();
    if (count != 1)
        return count;
    if (m_items) {
        registerFUnit(&m_guardUnit);
    } else {
        // Just the two commands, 0 and 2, are listened to; 1 and 3 are the group's answers.
        registerVariable(ArmAll);
        registerVariable(DisarmAll);
    }
    return count;
}

int AlarmCouple::unsubscribe()
{
    const int count = SubgineryCplTemplate::unsubscribe();
    if (count != 0)
        return count;
    if (m_items) {
        unregisterReader(C::Alarm_IntruderSensorsGuard);
    } else {
        unregisterVariable(ArmAll);
        unregisterVariable(DisarmAll);
    }
    return count;
}

void AlarmCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &, const QDateTime &, bool)
{
    if (!valid || (index != ArmAll && index != DisarmAll))
        return;
    command(index == ArmAll, QUuid());
}

bool AlarmCouple::command(bool arm, const QUuid &requestId)
{
    // In a mixed group both flags are false, so either command goes through: with two of three
    // sensors armed, arming and disarming both have work to do. A group already in the wanted
    // state sends no acknowledgement.
    if (arm ? m_allArmed : m_allDisarmed)
        return false;
    // The acknowledgement goes out before the sensors are switched, and exists on the item path
    // alone.
    if (m_items)
        sendAck(C::Alarm_IntruderSensorsGuard, &requestId, 10);
    switchCouples(m_intruders, arm, true, requestId, true);
    emit stateChanged(this, m_items ? requestId.toByteArray() : QByteArray());
    return true;
}

void AlarmCouple::recompute(bool publishChange, const QUuid &requestId)
{
    // Items express both totals through one guard class, whereas variables publish "all armed" and
    // "all disarmed" separately. The two are not opposites, since both are false for a mixed
    // group.
    if (m_items) {
        updateAggregates(m_intruders, C::Alarm_IntruderSensorsGuard, m_allArmed, m_allDisarmed, requestId,
                         publishChange);
        // Keeps the unit equal to the total, because stateItems() answers from the unit.
        m_guardUnit.value = m_allArmed;
    } else {
        updateAggregate(m_intruders, AllArmed, m_allArmed, true, QUuid(), publishChange);
        updateAggregate(m_intruders, AllDisarmed, m_allDisarmed, false, QUuid(), publishChange);
    }
}

void AlarmCouple::onItemStateChanged(const QObject *item, QByteArray requestId)
{
    const auto *couple = qobject_cast<const EngineryCouple *>(item);
    // A fire or leakage sensor in the group also announces changes, but they cannot alter the
    // guard totals.
    if (!couple || couple->type() != Bam::EngineryType::IntruderSensor)
        return;
    // The bytes are the text form of the request id that the sensor announced; an empty array
    // gives a null id.
    recompute(true, QUuid(QString::fromLatin1(requestId)));
}

QVector<Zenkot::SynItem *> AlarmCouple::stateItems()
{
    if (!m_items)
        return {};
    return {stateItemOf(*this, C::Alarm_IntruderSensorsGuard, m_guardUnit.value)};
}

QVector<Synchronizer::Variable> AlarmCouple::stateVariables()
{
    if (m_items)
        return {};
    return {variableOf(*this, AllArmed, m_allArmed), variableOf(*this, AllDisarmed, m_allDisarmed)};
}

} // namespace Quor::Ferlo::Logic::Entities
