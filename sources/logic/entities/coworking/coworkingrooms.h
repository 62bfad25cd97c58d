/*
 * Adds two kinds of bookable resource to the common booking object: one that also exposes capacity
 * and equipment units to QML, and one with bookings alone. Both subscribe on construction.
 */
#pragma once

#include "logic/entities/coworking/coworkingresobject.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrlgeneric.h"

namespace Quor::Ferlo::Logic::Entities {

// A meeting room: bookings plus its capacity and equipment as the
// controllers report them.
class MeetingRoomObject : public CoworkingResObject, public Zenkot::JIFRLMeetingRoom
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "MeetingRoomObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *capacity READ capacity CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *equipment READ equipment CONSTANT)

public:
    MeetingRoomObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~MeetingRoomObject() override;

    // Returns the new subscription count, as the base class does; the units are registered when it
    // reaches 1.
    int subscribe() override;
    // Returns the remaining count; the units are unregistered at 0.
    int unsubscribe() override;

    // Points at a member, so it lives as long as the room and must not be deleted by the caller.
    Zenkot::FRLFUnit<quint8, 1> *capacity() override { return &m_capacity; }
    Zenkot::FRLFlagsFUnit<Zenkot::MeetingRoomEquipment::Enum, 1> *equipment() override { return &m_equipment; }

private:
    Zenkot::FRLFUnit<quint8, 1> m_capacity;
    Zenkot::FRLFlagsFUnit<Zenkot::MeetingRoomEquipment::Enum, 1> m_equipment;
};

// A bookable workplace: bookings only.
class WorkplaceObject : public CoworkingResObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "WorkplaceObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")

public:
    WorkplaceObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    // Needs no subscribe overrides, having no units of its own to register.
    ~WorkplaceObject() override;
};

} // namespace Quor::Ferlo::Logic::Entities
