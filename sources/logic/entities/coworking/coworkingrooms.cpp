/*
 * Ties the field units of a meeting room to the subscription count of its base class. The first
 * subscription registers the units and the last release unregisters them. Each constructor takes
 * one subscription itself, under the variable mutex, and each destructor calls dropUsers.
 */
#include "logic/entities/coworking/coworkingrooms.h"

#include "zenkot/classid.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

MeetingRoomObject::MeetingRoomObject(const Bam::Enginery *record, const Providers &providers,
                                     Synchronizer::IKiroManager *session)
    : CoworkingResObject(record, providers, session)
{
    // The units get their class ids and parent before subscribe hands them to registerFUnit.
    m_capacity.setClassId(Zenkot::ClassId::MeetingRoom_Capacity);
    m_capacity.setParent(this);
    m_equipment.setClassId(Zenkot::ClassId::MeetingRoom_Equipment);
    m_equipment.setParent(this);
    // Subscribed for life: the units take their values whatever is shown.
    QMutexLocker lock(variableMutex());
    // Inside a constructor the virtual call reaches this class's subscribe, not an override
    // further down.
    subscribe();
}

MeetingRoomObject::~MeetingRoomObject()
{
    dropUsers();
}

int MeetingRoomObject::subscribe()
{
    const int count = CoworkingResObject::subscribe();
    // Only the step from 0 to 1 registers; a second subscriber gets 2 and adds nothing.
    if (count == 1) {
        registerFUnit(&m_capacity);
        registerFUnit(&m_equipment);
    }
    return count;
}

int MeetingRoomObject::unsubscribe()
{
    const int count = CoworkingResObject::unsubscribe();
    if (count == 0) {
        unregisterFUnit(&m_capacity);
        unregisterFUnit(&m_equipment);
    }
    return count;
}

WorkplaceObject::WorkplaceObject(const Bam::Enginery *record, const Providers &providers,
                                 Synchronizer::IKiroManager *session)
    : CoworkingResObject(record, providers, session)
{
    QMutexLocker lock(variableMutex());
    subscribe();
}

WorkplaceObject::~WorkplaceObject()
{
    dropUsers();
}

} // namespace Quor::Ferlo::Logic::Entities
