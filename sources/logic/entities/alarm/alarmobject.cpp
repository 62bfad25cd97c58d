/*
 * Presents the armed state of a group of intruder sensors as one guard unit and sends the group
 * commands. Writing to the guard goes out as a set item or as a local variable, by the protocol in
 * force; the setter stores nothing, so the guard changes when an answer arrives. Answers reach the
 * guard unit itself in item mode, or ProcessVariable, which folds two variables into one value.
 * The guard's permanent signal then refreshes the validity and announces the object.
 */
#include "logic/entities/alarm/alarmobject.h"

#include "logic/entities/engineryshell.h"
#include "logic/entities/entityoptions.h"
#include "zenkot/classid.h"
#include "zenkot/itemfactories.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

AlarmObject::AlarmObject(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *manager)
    : SubgineryObjTemplate(record, members, manager)
{
    m_guard.setClassId(C::Alarm_IntruderSensorsGuard);
    m_guard.setParent(this);
    // Null members and those whose shell is no EngineryObject are left out, so a group in which no
    // cast succeeds counts as empty and is valid from the start.
    for (const QSharedPointer<EngineryShell> &member : members) {
        if (member && member->type() == Bam::EngineryType::IntruderSensor) {
            if (auto object = member.objectCast<EngineryObject>())
                m_intruders.append(object);
        }
    }
    // A group without intruder sensors has nothing to wait for.
    insertValidity(C::Alarm_IntruderSensorsGuard);
    setValid(C::Alarm_IntruderSensorsGuard, m_intruders.isEmpty());
    m_guard.setSetter([this](const QVariant &argument) {
        // Text and numbers pass this test too and are converted by toBool; what cannot become a
        // bool is dropped without a message.
        if (!argument.canConvert<bool>())
            return;
        const bool armed = argument.toBool();
        if (usesItemProtocol()) {
            QVector<Zenkot::SynItem *> items{
                Zenkot::makeSetItem<bool>(armed, address(C::Alarm_IntruderSensorsGuard, true))};
            send(items);
        } else {
            // The index carries the choice and the value is true either way: disarming posts true
            // to variable 2, not false to variable 0.
            postLocalBool(armed ? ArmAll : DisarmAll, true);
        }
    });
    connect(
        &m_guard, &IStoredChannel::permanent, this,
        [this] {
            setValid(C::Alarm_IntruderSensorsGuard, m_guard.stored().isValid());
            emit stateChanged(this, QByteArray());
        },
        Qt::DirectConnection);
}

AlarmObject::~AlarmObject()
{
    // Must run here, while m_guard and m_topics still exist and virtual calls still reach this
    // class.
    dropUsers();
}

int AlarmObject::classId() const
{
    return C::Alarm;
}

int AlarmObject::subscribe()
{
    const int count = SubgineryObjTemplate::subscribe();
    // Registration happens on the step from no user to one; later users share it, and unsubscribe
    // undoes it when the count is back at zero.
    if (count != 1)
        return count;
    m_subscribedItems = usesItemProtocol();
    if (m_subscribedItems) {
        registerFUnit(&m_guard);
    } else {
        registerVariable(AllArmed);
        registerVariable(AllDisarmed);
    }
    if (usesTolvexProtoOverMqtt())
        m_topics = subscribeTopics({});
    return count;
}

int AlarmObject::unsubscribe()
{
    const int count = SubgineryObjTemplate::unsubscribe();
    if (count != 0)
        return count;
    unsubscribeTopicList(m_topics);
    m_topics.clear();
    if (m_subscribedItems) {
        unregisterFUnit(&m_guard);
    } else {
        unregisterVariable(AllArmed);
        unregisterVariable(AllDisarmed);
    }
    return count;
}

void AlarmObject::ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                                  bool)
{
    if (index != AllArmed && index != AllDisarmed)
        return;
    bool flag = false;
    // The pair agrees when the two flags differ, so equal flags mark the guard inconsistent. With
    // AllArmed false and AllDisarmed false some sensors are armed and some not: false == false
    // gives true. Once AllDisarmed turns true, the guard stores false and the mark goes.
    if (convertValue([&] { flag = value.toBool(); })) {
        // While the pair disagrees with itself the value is the last one read.
        if (index == AllArmed) {
            m_allGuarded = flag;
            m_guard.store<bool>(QUuid(), time, flag, m_allUnguarded == flag, false, !valid);
        } else {
            m_allUnguarded = flag;
            m_guard.store<bool>(QUuid(), time, !flag, m_allGuarded == flag, false, !valid);
        }
    }
    emit stateChanged(this, QByteArray());
}

} // namespace Quor::Ferlo::Logic::Entities
