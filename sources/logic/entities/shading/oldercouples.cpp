/*
 * Simulates older blinds, curtains, shutters and their mechanics group on loopback engines. A
 * command variable reaches ProcessVariable, which passes it to a VariableDrive, or for the group
 * to the members' engines. The engine's signals then come back through onState and onValue as
 * posted state variables. The group listens to its members' travel engines and posts its own flags
 * when their combined state changes. Command indices are registered by the first subscribe and
 * unregistered by the last unsubscribe, while stateVariables gives the whole state at once.
 */
#include "logic/entities/shading/oldercouples.h"

#include "logic/entities/shading/olderindices.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/classid.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

using namespace OlderShading;

namespace {

Synchronizer::Variable stateVariable(const IEntity &entity, int index, const Synchronizer::Value &value)
{
    return Synchronizer::Variable(Synchronizer::VariableManager::makeKey(entity.id(), index), value);
}

Synchronizer::Variable boolVariable(const IEntity &entity, int index, bool flag)
{
    Synchronizer::Value value;
    value.setBool(flag);
    return stateVariable(entity, index, value);
}

Synchronizer::Variable intVariable(const IEntity &entity, int index, int number)
{
    Synchronizer::Value value;
    value.setInt(number);
    return stateVariable(entity, index, value);
}

// The command offsets every axis registers, the reserved one included.
constexpr int commandOffsets[] = {ToLower, ToUpper, Halt, Reserved};

} // namespace

// The lambdas capture this drive, so it must stay at one address while the engine lives; copying
// is deleted for the same reason. The axis is the base index added to each offset.
VariableDrive::VariableDrive(EngineryCouple &owner, LoopbackEngine::Role role, int axis)
    : m_owner(owner), m_axis(axis), m_engine(new LoopbackEngine(&owner, role))
{
    QObject::connect(m_engine, &LoopbackEngine::stateChanged, &owner,
                     [this](const QUuid &, LoopbackEngine::State old, LoopbackEngine::State now, int value) {
                         onState(old, now, value);
                     });
    QObject::connect(m_engine, &LoopbackEngine::valueChanged, &owner,
                     [this](const QUuid &, int previous, int current) { onValue(previous, current); });
}

// The engine is also a child of the owner. Deleting it here takes it off the owner's child list,
// so it is not deleted twice, and ends the connections whose lambdas use this drive.
VariableDrive::~VariableDrive()
{
    // Before the owner's variables go.
    delete m_engine;
}

// The result says whether the offset was a command, not whether the engine changed. Reserved is
// registered with the others but ends in the default branch and does nothing.
bool VariableDrive::command(int offset)
{
    switch (offset) {
    case ToLower:
        m_engine->setState(QUuid(), LoopbackEngine::Down);
        return true;
    case ToUpper:
        m_engine->setState(QUuid(), LoopbackEngine::Up);
        return true;
    case Halt:
        m_engine->setState(QUuid(), LoopbackEngine::Stop);
        return true;
    default:
        return false;
    }
}

// An end counts as reached only at rest, so an engine starting off from its limit is not reported
// as arrived. Slats stopped at the lower limit give 12 and 17 true, 11, 14 and 15 false, and the
// angle at 19.
QVector<Synchronizer::Variable> VariableDrive::stateVariables() const
{
    const LoopbackEngine::State state = m_engine->state();
    const int value = m_engine->value();
    const bool stopped = state == LoopbackEngine::Stop;
    return {boolVariable(m_owner, m_axis + MovingLower, state == LoopbackEngine::Down),
            boolVariable(m_owner, m_axis + AtLower, stopped && m_engine->isLowerLimit(value)),
            boolVariable(m_owner, m_axis + MovingUpper, state == LoopbackEngine::Up),
            boolVariable(m_owner, m_axis + AtUpper, stopped && m_engine->isUpperLimit(value)),
            boolVariable(m_owner, m_axis + Halted, stopped),
            intVariable(m_owner, m_axis + Position, value)};
}

// Example on the travel axis: going from Up to Down posts 4 false, then 1 true, and leaves Halted
// alone. Stopping at the lower limit after Down posts 1 false, 2 true, 7 true. The arrived flags
// are not cleared here; onValue does that when the position leaves the limit.
void VariableDrive::onState(LoopbackEngine::State old, LoopbackEngine::State now, int value)
{
    // What stops being true goes first, then what becomes true.
    switch (now) {
    case LoopbackEngine::Up:
        if (old == LoopbackEngine::Down)
            post(MovingLower, false);
        if (old == LoopbackEngine::Stop)
            post(Halted, false);
        post(MovingUpper, true);
        break;
    case LoopbackEngine::Down:
        if (old == LoopbackEngine::Stop)
            post(Halted, false);
        if (old == LoopbackEngine::Up)
            post(MovingUpper, false);
        post(MovingLower, true);
        break;
    case LoopbackEngine::Stop:
        if (old == LoopbackEngine::Down)
            post(MovingLower, false);
        if (old == LoopbackEngine::Up)
            post(MovingUpper, false);
        if (m_engine->isLowerLimit(value))
            post(AtLower, true);
        if (m_engine->isUpperLimit(value))
            post(AtUpper, true);
        post(Halted, true);
        break;
    }
}

// Takes back the arrived flag of the limit just left, then posts the new position. Reaching a
// limit sets no flag here, because arrival counts only after the stop that onState handles.
void VariableDrive::onValue(int previous, int current)
{
    if (m_engine->isLowerLimit(previous))
        post(AtLower, false);
    if (m_engine->isUpperLimit(previous))
        post(AtUpper, false);
    m_owner.postLocalInt(m_axis + Position, current);
}

void VariableDrive::post(int offset, bool value)
{
    m_owner.postLocalBool(m_axis + offset, value);
}

BlindCouple::BlindCouple(const Bam::Enginery *record, const Providers &providers,
                         Synchronizer::IKiroManager *session)
    : EngineryCplTemplate(record, providers, session)
    , m_travel(*this, LoopbackEngine::OlderBlindMotion, Travel)
    , m_slats(*this, LoopbackEngine::OlderBlindRotation, Slats)
{
    // These inherited pointers only borrow the engines; the drives own and delete them.
    m_motion = m_travel.engine();
    m_rotation = m_slats.engine();
    m_on = true;
    QMutexLocker lock(variableMutex());
    // A virtual call in a constructor resolves to this class's own override, so the command
    // indices are registered here as well.
    subscribe();
}

BlindCouple::~BlindCouple()
{
    dropUsers();
}

int BlindCouple::subscribe()
{
    const int count = EngineryCplTemplate::subscribe();
    // A count of 1 is the first use; later uses must not register again. The loops cover 0, 3, 6,
    // 8 for travel and 10, 13, 16, 18 for the slats.
    if (count == 1) {
        for (int axis : {Travel, Slats}) {
            for (int offset : commandOffsets)
                registerVariable(axis + offset);
        }
    }
    return count;
}

int BlindCouple::unsubscribe()
{
    const int count = EngineryCplTemplate::unsubscribe();
    // Here the base call has already lowered the count, so 0 means that the last use is gone.
    if (count == 0) {
        for (int axis : {Travel, Slats}) {
            for (int offset : commandOffsets)
                unregisterVariable(axis + offset);
        }
    }
    return count;
}

void BlindCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &, const QDateTime &, bool)
{
    // The command is the index alone; its value does not matter.
    if (!valid)
        return;
    // Index 13 goes to the slats as 13 - 10 = 3, which is ToUpper. Index 8 goes to travel as
    // Reserved, is not handled and raises no signal.
    const bool handled = index < Slats ? m_travel.command(index - Travel) : m_slats.command(index - Slats);
    if (handled)
        emit stateChanged(this, QByteArray());
}

QVector<Synchronizer::Variable> BlindCouple::stateVariables()
{
    return m_travel.stateVariables() + m_slats.stateVariables();
}

VeilCouple::VeilCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session)
    : EngineryCplTemplate(record, providers, session), m_travel(*this, LoopbackEngine::OlderVeil, Travel)
{
    m_engine = m_travel.engine();
    m_on = true;
    QMutexLocker lock(variableMutex());
    subscribe();
}

VeilCouple::~VeilCouple()
{
    dropUsers();
}

int VeilCouple::subscribe()
{
    const int count = EngineryCplTemplate::subscribe();
    if (count == 1) {
        for (int offset : commandOffsets)
            registerVariable(Travel + offset);
    }
    return count;
}

int VeilCouple::unsubscribe()
{
    const int count = EngineryCplTemplate::unsubscribe();
    if (count == 0) {
        for (int offset : commandOffsets)
            unregisterVariable(Travel + offset);
    }
    return count;
}

void VeilCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &, const QDateTime &, bool)
{
    // Indices from 10 up belong to the slats axis, which this couple does not have.
    if (valid && index < Slats && m_travel.command(index - Travel))
        emit stateChanged(this, QByteArray());
}

QVector<Synchronizer::Variable> VeilCouple::stateVariables()
{
    return m_travel.stateVariables();
}

MechanicsCouple::MechanicsCouple(const Bam::Subginery *record, const Children &members,
                                 Synchronizer::IKiroManager *session)
    : SubgineryCplTemplate(record, members, session)
{
    using E = Bam::EngineryType;
    for (const QSharedPointer<EngineryShell> &member : members) {
        if (!member || (member->type() != E::Shutter && member->type() != E::Curtain && member->type() != E::Blind))
            continue;
        const auto couple = member.objectCast<EngineryCouple>();
        if (!couple)
            continue;
        // A couple without a travel engine stays among the members but is neither watched nor
        // counted in flags().
        m_members.append(couple);
        LoopbackEngine *engine = nullptr;
        // Both facility kinds are tried, as a blind has two engines and a veil one. The slats
        // never count towards the group's state.
        if (const auto *one = dynamic_cast<const EngineFacility *>(couple.data()))
            engine = one->travelEngine();
        else if (const auto *two = dynamic_cast<const EngineFacility2 *>(couple.data()))
            engine = two->travelEngine();
        if (!engine)
            continue;
        m_engines.append(engine);
        // Listening to state changes is enough without the positions, because opened and closed
        // both require the engine to be stopped.
        connect(engine, &LoopbackEngine::stateChanged, this, [this] { onMemberChanged(); });
    }
    // The starting point for onMemberChanged: without it the first change would be compared with
    // the default flags.
    m_posted = flags();
    QMutexLocker lock(variableMutex());
    subscribe();
}

MechanicsCouple::~MechanicsCouple()
{
    dropUsers();
}

int MechanicsCouple::classId() const
{
    return Zenkot::ClassId::Mechanics;
}

int MechanicsCouple::subscribe()
{
    const int count = SubgineryCplTemplate::subscribe();
    if (count == 1) {
        for (int index : {GroupOpen, GroupClose, GroupStop})
            registerVariable(index);
    }
    return count;
}

int MechanicsCouple::unsubscribe()
{
    const int count = SubgineryCplTemplate::unsubscribe();
    if (count == 0) {
        for (int index : {GroupOpen, GroupClose, GroupStop})
            unregisterVariable(index);
    }
    return count;
}

// Opening maps to Down and closing to Up, because the lower end of travel is open and the upper
// end closed. Index 2 therefore drives the members Up, while a state index such as 1 returns
// before any engine or signal is touched.
void MechanicsCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &, const QDateTime &, bool)
{
    if (!valid)
        return;
    LoopbackEngine::State state = LoopbackEngine::Stop;
    switch (index) {
    case GroupOpen:
        state = LoopbackEngine::Down;
        break;
    case GroupClose:
        state = LoopbackEngine::Up;
        break;
    case GroupStop:
        break;
    default:
        return;
    }
    // Not gated by the group's states: a member ignores what it already does.
    setEnginesState(m_members, state);
    emit stateChanged(this, QByteArray());
}

MechanicsCouple::Flags MechanicsCouple::flags() const
{
    // All flags start true and each engine can only clear them. Without engines that would claim
    // both opened and closed, so these two are reset and the group counts as stopped. Two members
    // at rest, one at each end, give stopped true, opened and closed false.
    Flags now{true, true, true};
    if (m_engines.isEmpty())
        now.opened = now.closed = false;
    for (const LoopbackEngine *engine : m_engines) {
        const bool stopped = engine->state() == LoopbackEngine::Stop;
        now.stopped = now.stopped && stopped;
        now.opened = now.opened && stopped && engine->isLowerLimit(engine->value());
        now.closed = now.closed && stopped && engine->isUpperLimit(engine->value());
    }
    return now;
}

void MechanicsCouple::onMemberChanged()
{
    const Flags now = flags();
    // Only differences are posted. When the one member of an opened group starts to close, opened
    // and stopped both turn false, so 1 and 5 are posted and 3 is not.
    const QPair<bool, bool> changes[] = {{m_posted.opened, now.opened},
                                         {m_posted.closed, now.closed},
                                         {m_posted.stopped, now.stopped}};
    const int indexes[] = {GroupIsOpened, GroupIsClosed, GroupIsStopped};
    for (int i = 0; i < 3; ++i) {
        if (changes[i].first != changes[i].second)
            postLocalBool(indexes[i], changes[i].second);
    }
    m_posted = now;
}

QVector<Synchronizer::Variable> MechanicsCouple::stateVariables()
{
    // Read afresh from the engines, leaving m_posted alone so that the next member change still
    // posts its differences.
    const Flags now = flags();
    return {boolVariable(*this, GroupIsOpened, now.opened), boolVariable(*this, GroupIsClosed, now.closed),
            boolVariable(*this, GroupIsStopped, now.stopped)};
}

} // namespace Quor::Ferlo::Logic::Entities
