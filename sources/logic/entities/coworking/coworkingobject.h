#pragma once

#include "logic/entities/coworking/coworkingrooms.h"
#include "logic/entities/subgineryobject.h"

#include <vector>

namespace Quor::Ferlo::Logic::Entities {

// The coworking group: its meeting rooms and workplaces for the pages; over
// MQTT with the Tolvex protocol it asks for the group's state topics while
// it has users. QML may make one of its own: a group of no resources, on a
// session that reaches no peer.
class CoworkingObject : public SubgineryObjTemplate<Bam::Attributes>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "CoworkingObject")
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::MeetingRoomObject *> meetingRooms READ meetingRooms CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::WorkplaceObject *> workplaces READ workplaces CONSTANT)

public:
    // What QML makes: an unnamed coworking group without members.
    CoworkingObject();
    CoworkingObject(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *session);
    ~CoworkingObject() override;

    int subscribe() override;
    int unsubscribe() override;
    int classId() const override;

    // Null where a member of that type is not such an object.
    std::vector<MeetingRoomObject *> meetingRooms() const;
    std::vector<WorkplaceObject *> workplaces() const;

private:
    QVector<QSharedPointer<EngineryObject>> m_meetingRooms;
    QVector<QSharedPointer<EngineryObject>> m_workplaces;
};

} // namespace Quor::Ferlo::Logic::Entities
