/*
 * Presents a coworking group as two typed lists and ties its topic subscription to its user count.
 * The constructor sorts the members by type once, and the list getters cast the stored members
 * anew on each call. Subscribing and unsubscribing go through the base class first, because the
 * count it returns decides whether topics are touched too.
 */
#include "logic/entities/coworking/coworkingobject.h"

#include "logic/entities/detachedsession.h"
#include "logic/entities/entityoptions.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

// Keeps one slot per member, a null one where the cast fails, so positions match the stored list.
template<typename T>
std::vector<T *> coworkingMembersAs(const QVector<QSharedPointer<EngineryObject>> &members)
{
    std::vector<T *> objects;
    objects.reserve(size_t(members.size()));
    for (const QSharedPointer<EngineryObject> &member : members)
        objects.push_back(qobject_cast<T *>(member.data()));
    return objects;
}

// The record of a group QML makes: kind Coworking, nothing else.
const Bam::Subginery *standaloneCoworkingRecord()
{
    // Built on the first call and kept until the program ends, so the returned pointer outlives
    // the groups made with it.
    static const Bam::Subginery record = [] {
        Bam::Subginery made;
        made.type = Bam::SubgineryType::Coworking;
        return made;
    }();
    return &record;
}

} // namespace

CoworkingObject::CoworkingObject()
    : CoworkingObject(standaloneCoworkingRecord(), {}, DetachedSession::instance())
{
}

CoworkingObject::CoworkingObject(const Bam::Subginery *record, const Children &members,
                                 Synchronizer::IKiroManager *session)
    : SubgineryObjTemplate(record, members, session)
{
    for (const QSharedPointer<EngineryShell> &member : members) {
        // An empty pointer has no type to read. Members of other types end up in neither list.
        if (!member)
            continue;
        const auto type = member->type();
        if (type == Bam::EngineryType::MeetingRoom)
            m_meetingRooms.append(member.objectCast<EngineryObject>());
        else if (type == Bam::EngineryType::Workplace)
            m_workplaces.append(member.objectCast<EngineryObject>());
    }
}

CoworkingObject::~CoworkingObject()
{
    // Called here because virtual calls still reach this class's overrides; from the base
    // destructor they no longer would.
    dropUsers();
}

int CoworkingObject::subscribe()
{
    const int count = SubgineryObjTemplate::subscribe();
    // Two users joining give counts 1 and 2, so the topics are requested once; leaving gives 1 and
    // 0, so they are dropped once.
    if (count == 1 && EntityOptions::current().usesTolvexProtoOverMqtt())
        subscribeTopics({});
    return count;
}

int CoworkingObject::unsubscribe()
{
    const int count = SubgineryObjTemplate::unsubscribe();
    if (count == 0 && EntityOptions::current().usesTolvexProtoOverMqtt())
        unsubscribeTopics({});
    return count;
}

int CoworkingObject::classId() const
{
    return Zenkot::ClassId::Coworking;
}

std::vector<MeetingRoomObject *> CoworkingObject::meetingRooms() const
{
    return coworkingMembersAs<MeetingRoomObject>(m_meetingRooms);
}

std::vector<WorkplaceObject *> CoworkingObject::workplaces() const
{
    return coworkingMembersAs<WorkplaceObject>(m_workplaces);
}

} // namespace Quor::Ferlo::Logic::Entities
