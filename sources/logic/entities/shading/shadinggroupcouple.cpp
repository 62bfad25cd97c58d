/*
 * Passes a group's motion or rotation command on to the engines of its member couples. The
 * constructor picks the members that can be driven and ties both command units to onCommand, which
 * translates the code and moves the engines together. Units are registered for the first user and
 * unregistered after the last, as in the single couples.
 */
#include "logic/entities/shading/shadinggroupcouple.h"

#include "logic/entities/enginerycouple.h"
#include "logic/entities/loopback/loopbackengine.h"
#include "synchronizer/ikiromanager.h"
#include "zenkot/classid.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// Both command enumerations: 0 stop, 1 the way down (open, CW), 2 the way
// up (close, CCW).
bool engineStateOf(int code, LoopbackEngine::State &state)
{
    // On an unknown code the function returns false and leaves state unwritten, so callers have to
    // check the result before reading it.
    switch (code) {
    case 0:
        state = LoopbackEngine::Stop;
        return true;
    case 1:
        state = LoopbackEngine::Down;
        return true;
    case 2:
        state = LoopbackEngine::Up;
        return true;
    default:
        return false;
    }
}

} // namespace

ShadingCouple::ShadingCouple(const Bam::Subginery *record, const Children &members,
                             Synchronizer::IKiroManager *session)
    : SubgineryCplTemplate(record, members, session)
{
    using E = Bam::EngineryType;
    // Null entries, other engineries and members that are not couples are skipped without a
    // report, so members() can be shorter than the list passed in.
    for (const QSharedPointer<EngineryShell> &member : members) {
        if (!member || (member->type() != E::Shutter && member->type() != E::Curtain && member->type() != E::Blind))
            continue;
        if (const auto couple = member.objectCast<EngineryCouple>())
            m_members.append(couple);
    }
    const QPair<Zenkot::LbkFUnitBase *, int> units[] = {{&m_motion, C::Shading_Motion},
                                                         {&m_rotation, C::Shading_Rotation}};
    for (const auto &unit : units) {
        unit.first->setReplyMode(1);
        // The same figure as the single drives' acknowledgement delay, below the 15 at which the
        // members publish their states.
        unit.first->setReplyDelay(10);
        unit.first->setClassId(unit.second);
        unit.first->setWriter(session);
        unit.first->setParent(this);
    }
    connect(&m_motion, &Zenkot::LbkFUnitBase::feedback, this,
            [this](Zenkot::Action::Enum action, const QUuid &request) {
                // The last argument selects the axis: false for travel, true for the slats.
                onCommand(action, request, int(m_motion.value), false);
            });
    connect(&m_rotation, &Zenkot::LbkFUnitBase::feedback, this,
            [this](Zenkot::Action::Enum action, const QUuid &request) {
                onCommand(action, request, int(m_rotation.value), true);
            });
    QMutexLocker lock(variableMutex());
    subscribe();
}

ShadingCouple::~ShadingCouple()
{
    // Must run before the units and this class's unsubscribe() are gone.
    dropUsers();
}

int ShadingCouple::classId() const
{
    return C::Shading;
}

int ShadingCouple::subscribe()
{
    const int count = SubgineryCplTemplate::subscribe();
    if (count == 1) {
        registerFUnit(&m_motion);
        registerFUnit(&m_rotation);
    }
    return count;
}

// The base lowers the count first; readers go only at 0.
int ShadingCouple::unsubscribe()
{
    const int count = SubgineryCplTemplate::unsubscribe();
    if (count == 0)
        unregisterReaders();
    return count;
}

void ShadingCouple::onCommand(Zenkot::Action::Enum action, const QUuid &request, int code, bool rotation)
{
    // A status poll must not move the group.
    if (action != Zenkot::Action::set)
        return;
    LoopbackEngine::State state;
    if (engineStateOf(code, state))
        setEnginesState(m_members, state, rotation);
    // Follows the engines' change, and is sent for an unknown code too, although no engine was
    // touched.
    emit stateChanged(this, request.toByteArray());
}

} // namespace Quor::Ferlo::Logic::Entities
