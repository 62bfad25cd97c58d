/*
 * Implements the alarm sensors on one base that keeps a list of boolean units, each with a class
 * id and a variable index. The first subscription registers the whole list either as item units or
 * as variables, and ProcessVariable uses the same list to find the unit for an incoming index. A
 * stored triggered value passes through the alert and then through the object's own validity and
 * stateChanged. Each concrete constructor finishes its units before it calls subscribeFirst. The
 * intruder sensor adds a guard unit, which also switches its alert on and off.
 */
#include "logic/entities/alarm/alarmsensorobjects.h"

#include "logic/entities/alarm/alarmkinds.h"
#include "logic/entities/entityoptions.h"
#include "zenkot/classid.h"
#include "zenkot/itemfactories.h"

#include <QMetaEnum>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

AlarmSensorObject::AlarmSensorObject(const Bam::Enginery *record, const Providers &providers,
                                     Synchronizer::IKiroManager *manager, int triggeredClass, int triggeredIndex,
                                     const char *messageKey, bool raising)
    : EngineryObjTemplate(record, providers, manager)
{
    m_triggered.setClassId(triggeredClass);
    m_triggered.setParent(this);
    // The list holds plain pointers to member units, so an entry's unit is usable just as long as
    // the object that owns the member.
    m_units.append({&m_triggered, triggeredClass, triggeredIndex});
    // The alert connects first, so it has seen the value before the object
    // announces it.
    m_alert = new ZenkotAlert(&m_triggered, classKeyOf(triggeredClass), QLatin1String(messageKey), false, raising,
                              this);
    insertValidity(triggeredClass);
    connect(
        &m_triggered, &IStoredChannel::permanent, this,
        [this, triggeredClass] {
            setValid(triggeredClass, m_triggered.stored().isValid());
            emit stateChanged(this, QByteArray());
        },
        Qt::DirectConnection);
}

AlarmSensorObject::~AlarmSensorObject()
{
    // unsubscribe reads m_units and m_subscribedItems, so the users must go before these members
    // are destroyed.
    dropUsers();
}

void AlarmSensorObject::addStateUnit(Zenkot::FRLFUnit<bool, 1> &unit, int classId, int index)
{
    // Nothing is registered here. A unit added after subscribeFirst would get no values, and the
    // last unsubscribe would remove a registration that was never made.
    unit.setClassId(classId);
    unit.setParent(this);
    m_units.append({&unit, classId, index});
    insertValidity(classId);
}

void AlarmSensorObject::subscribeFirst()
{
    // The object is its own first user, so values and alerts arrive even while nothing else
    // subscribes. The variable mutex is held for the whole registration.
    QMutexLocker lock(variableMutex());
    subscribe();
}

int AlarmSensorObject::subscribe()
{
    const int count = EngineryObjTemplate::subscribe();
    if (count != 1)
        return count;
    // Remembered because the setter asks for the protocol again at each write, while unsubscribe
    // has to undo the path chosen here.
    m_subscribedItems = usesItemProtocol();
    for (const StateUnit &entry : qAsConst(m_units)) {
        if (m_subscribedItems)
            registerFUnit(entry.unit);
        else
            registerVariable(entry.index);
    }
    return count;
}

int AlarmSensorObject::unsubscribe()
{
    const int count = EngineryObjTemplate::unsubscribe();
    if (count != 0)
        return count;
    // By class id: a derived kind's units are gone when the base drops its users.
    for (const StateUnit &entry : qAsConst(m_units)) {
        // The class id and index are copies inside the entry and stay readable; entry.unit must
        // not be dereferenced here, since it may point into a derived part that is already
        // destroyed.
        if (m_subscribedItems)
            unregisterReader(entry.classId);
        else
            unregisterVariable(entry.index);
    }
    return count;
}

void AlarmSensorObject::ProcessVariable(int index, bool valid, const Synchronizer::Value &value,
                                        const QDateTime &time, bool)
{
    // An index with no entry is ignored. On an intruder sensor 3 finds the triggered unit and 2
    // the guard, while 0 finds nothing.
    auto entry = std::find_if(m_units.cbegin(), m_units.cend(),
                              [index](const StateUnit &unit) { return unit.index == index; });
    if (entry == m_units.cend())
        return;
    bool state = false;
    // If the conversion fails the unit keeps its former value, yet stateChanged is still emitted.
    // A value flagged invalid is stored all the same, with the flag passed along.
    if (convertValue([&] { state = value.toBool(); }))
        entry->unit->store<bool>(QUuid(), time, state, false, false, !valid);
    emit stateChanged(this, QByteArray());
}

// The triggered state arrives at variable 0, and the alert reports from the start because this
// kind has no arming.
FireSensorObject::FireSensorObject(const Bam::Enginery *record, const Providers &providers,
                                   Synchronizer::IKiroManager *manager)
    : AlarmSensorObject(record, providers, manager, C::FireSensor_Triggered, 0, "barEventsFireSensor", true)
{
    subscribeFirst();
}

LeakageSensorObject::LeakageSensorObject(const Bam::Enginery *record, const Providers &providers,
                                         Synchronizer::IKiroManager *manager)
    : AlarmSensorObject(record, providers, manager, C::LeakageSensor_Triggered, 0, "barEventsLeakageSensor", true)
{
    subscribeFirst();
}

// Variables 0 and 1 are taken by the outgoing arm and disarm commands, so the states come back at
// 2 (guard) and 3 (triggered). The alert starts silent and waits for the guard.
IntruderSensorObject::IntruderSensorObject(const Bam::Enginery *record, const Providers &providers,
                                           Synchronizer::IKiroManager *manager)
    : AlarmSensorObject(record, providers, manager, C::IntruderSensor_Triggered, 3, "barEventsIntruderSensor", false)
{
    // Has to come before subscribeFirst, which registers the units listed at that moment. The base
    // constructor could not do this, as m_guard does not exist yet while it runs.
    addStateUnit(m_guard, C::IntruderSensor_Guard, 2);
    m_guard.setSetter([this](const QVariant &argument) {
        if (!argument.canConvert<bool>())
            return;
        const bool armed = argument.toBool();
        if (usesItemProtocol()) {
            QVector<Zenkot::SynItem *> items{
                Zenkot::makeSetItem<bool>(armed, address(C::IntruderSensor_Guard, true))};
            send(items);
        } else {
            // Arming posts true to variable 0 and disarming posts true to variable 1; false is
            // never posted.
            postLocalBool(armed ? 0 : 1, true);
        }
    });
    connect(
        &m_guard, &IStoredChannel::permanent, this, [this](bool, const QDateTime &time) { onGuard(time); },
        Qt::DirectConnection);
    subscribeFirst();
}

void IntruderSensorObject::onGuard(const QDateTime &time)
{
    // Validity and the alert switch are set before stateChanged, so a listener that reads the
    // object sees both in step with the guard.
    setValid(C::IntruderSensor_Guard, m_guard.stored().isValid());
    // Arming a triggered sensor raises at once; disarming clears nothing.
    alert()->setEnabled(time, classKeyOf(C::IntruderSensor_Triggered), QStringLiteral("barEventsIntruderSensor"),
                        m_guard.stored().value);
    emit stateChanged(this, QByteArray());
}

} // namespace Quor::Ferlo::Logic::Entities
