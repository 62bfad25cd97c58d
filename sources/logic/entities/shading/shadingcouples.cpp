/*
 * Simulates shading devices: a set item on a command or target unit steers a LoopbackEngine, and
 * the engine's signals go back out as published states and values. A ShadingDrive handles one axis
 * of movement; the blind couple owns two of them and the veil couple one. The couples register the
 * drives' units when the first user subscribes and unregister them when the last one leaves. Their
 * constructors subscribe last, once the drives and the engine pointers are in place.
 */
#include "logic/entities/shading/shadingcouples.h"

#include "synchronizer/ikiromanager.h"
#include "zenkot/address.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"

#include <QMutexLocker>
#include <QPair>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// The acknowledgement of a command is stamped 10 ms ahead, what it causes 15 ms.
constexpr qint64 ackDelayMs = 10;
// Has to stay above ackDelayMs, so that the acknowledgement (10) comes before the state it leads
// to (15).
constexpr qint64 stateDelayMs = 15;

// Command and state keys line up: 0 stopped, 1 the way down (open, CW),
// 2 the way up (close, CCW).
int codeOf(LoopbackEngine::State state)
{
    // Must stay the inverse of the switch in onCommand: command 2 sets Up, and Up is reported as
    // state 2.
    switch (state) {
    case LoopbackEngine::Down:
        return 1;
    case LoopbackEngine::Up:
        return 2;
    default:
        return 0;
    }
}

} // namespace

// Runs while the owner is still under construction. The owner's base classes exist by then, so
// session() can be used, but its own members and constructor body must not be relied on.
template<typename Command, typename State, typename Value>
ShadingDrive<Command, State, Value>::ShadingDrive(EngineryCouple &owner, int commandClass, int targetClass,
                                                  LoopbackEngine::Role role)
    : m_owner(owner), m_engine(new LoopbackEngine(&owner, role))
{
    // Lets target() answer with the engine's starting position before a target has arrived.
    m_target.value = Value(m_engine->value());
    const QPair<Zenkot::LbkFUnitBase *, int> units[] = {{&m_command, commandClass}, {&m_target, targetClass}};
    for (const auto &unit : units) {
        unit.first->setReplyMode(1);
        unit.first->setReplyDelay(ackDelayMs);
        unit.first->setClassId(unit.second);
        unit.first->setWriter(owner.session());
        // The units are members of the drive and not heap objects. They are destroyed with it,
        // before the owner's QObject base deletes its children, so the owner does not delete them
        // a second time.
        unit.first->setParent(&owner);
    }
    // The lambdas capture the drive itself. That holds because the senders, two units and the
    // engine, do not outlive it, and because the drive cannot be copied.
    QObject::connect(&m_command, &Zenkot::LbkFUnitBase::feedback, &owner,
                     [this](Zenkot::Action::Enum action, const QUuid &request) { onCommand(action, request); });
    QObject::connect(&m_target, &Zenkot::LbkFUnitBase::feedback, &owner,
                     [this](Zenkot::Action::Enum action, const QUuid &request) { onTarget(action, request); });
    // The previous state is dropped; subscribers receive the new one only.
    QObject::connect(m_engine, &LoopbackEngine::stateChanged, &owner,
                     [this](const QUuid &request, LoopbackEngine::State, LoopbackEngine::State state, int) {
                         publishState(request, state);
                     });
    QObject::connect(m_engine, &LoopbackEngine::valueChanged, &owner,
                     [this](const QUuid &request, int, int value) { publishValue(request, value); });
}

// The engine is also a child of the owner, but the owner would delete it only after its members,
// this drive among them, were gone. A signal sent in between would reach a dead drive, hence the
// explicit delete.
template<typename Command, typename State, typename Value>
ShadingDrive<Command, State, Value>::~ShadingDrive()
{
    // Before the units it reports through.
    delete m_engine;
}

// Called by the couples when their user count reaches 1, so the units are not registered again for
// later users.
template<typename Command, typename State, typename Value>
void ShadingDrive<Command, State, Value>::registerUnits()
{
    m_owner.registerFUnit(&m_command);
    m_owner.registerFUnit(&m_target);
}

// Builds two new items on each call, the state first and then the value. An engine going Down at
// 4000 gives state 1 and value 4000. The figures come from the engine, not from the last command
// or target.
template<typename Command, typename State, typename Value>
QVector<Zenkot::SynItem *> ShadingDrive<Command, State, Value>::stateItems() const
{
    return {stateItem(m_command.classId(), new Zenkot::EnumData<State>(State(codeOf(m_engine->state())),
                                                                      Zenkot::enumKeyPrefix<State>())),
            stateItem(m_target.classId(), new Zenkot::AtomData<Value>(Value(m_engine->value())))};
}

template<typename Command, typename State, typename Value>
void ShadingDrive<Command, State, Value>::onCommand(Zenkot::Action::Enum action, const QUuid &request)
{
    if (action != Zenkot::Action::set)
        return;
    switch (int(m_command.value)) {
    case 0:
        m_engine->setState(request, LoopbackEngine::Stop);
        break;
    case 1:
        m_engine->setState(request, LoopbackEngine::Down);
        break;
    case 2:
        m_engine->setState(request, LoopbackEngine::Up);
        break;
    default:
        break;
    }
    // Emitted after the engine has been set, and also for a code that the switch ignored.
    emit m_owner.stateChanged(&m_owner, request.toByteArray());
}

// The conversion to int keeps the sign for the rotation drive: its qint16 target of -9000 reaches
// the engine as -9000.
template<typename Command, typename State, typename Value>
void ShadingDrive<Command, State, Value>::onTarget(Zenkot::Action::Enum action, const QUuid &request)
{
    if (action == Zenkot::Action::set)
        m_engine->setTarget(request, int(m_target.value));
}

// Published under the command's class id, so the same id carries a Command on the way in and a
// State on the way out.
template<typename Command, typename State, typename Value>
void ShadingDrive<Command, State, Value>::publishState(const QUuid &request, LoopbackEngine::State state)
{
    m_owner.publish(m_command.classId(), &request, stateDelayMs,
                    new Zenkot::EnumData<State>(State(codeOf(state)), Zenkot::enumKeyPrefix<State>()), false);
}

// Value must be able to hold the engine's range. As a quint16, a slat angle of -9000 would go out
// as 56536, which is why the rotation drive uses qint16.
template<typename Command, typename State, typename Value>
void ShadingDrive<Command, State, Value>::publishValue(const QUuid &request, int value)
{
    m_owner.publish(m_target.classId(), &request, stateDelayMs, new Zenkot::AtomData<Value>(Value(value)), false);
}

// Marked as a state and not as a set, the one action that the handlers above act on.
template<typename Command, typename State, typename Value>
Zenkot::SynItem *ShadingDrive<Command, State, Value>::stateItem(int classId, Zenkot::SynDataBase *payload) const
{
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->action = Zenkot::Action::state;
    item->setAddress(m_owner.address(classId, false));
    item->setData(payload);
    return item;
}

// The member definitions live in this source file, so a drive with other type arguments needs its
// own line here or it will not link.
template class ShadingDrive<Zenkot::MotionShadingCommand::Enum, Zenkot::MotionShadingState::Enum, quint16>;
template class ShadingDrive<Zenkot::RotationShadingCommand::Enum, Zenkot::RotationShadingState::Enum, qint16>;

BlindCouple_::BlindCouple_(const Bam::Enginery *record, const Providers &providers,
                           Synchronizer::IKiroManager *session)
    : EngineryCplTemplate(record, providers, session)
    , m_travel(*this, C::Blind_Motion, C::Blind_PositionLevel, LoopbackEngine::BlindMotion)
    , m_turn(*this, C::Blind_Rotation, C::Blind_PositionAngle, LoopbackEngine::BlindRotation)
{
    // The facility only borrows these pointers; the drives delete the engines.
    EngineFacility2::m_motion = m_travel.engine();
    EngineFacility2::m_rotation = m_turn.engine();
    m_on = true;
    QMutexLocker lock(variableMutex());
    // Inside a constructor the call resolves to this class's subscribe(), which registers the
    // units of both drives.
    subscribe();
}

BlindCouple_::~BlindCouple_()
{
    // Has to happen in this destructor: in a base destructor, unsubscribe() would no longer
    // resolve to this class and the drives would already be gone.
    dropUsers();
}

// The base class does the counting, so it goes first. A result of 1 means the first user; a second
// user gets 2 and registers nothing.
int BlindCouple_::subscribe()
{
    const int count = EngineryCplTemplate::subscribe();
    if (count == 1) {
        m_travel.registerUnits();
        m_turn.registerUnits();
    }
    return count;
}

// Mirror of subscribe(): readers stay registered until the base reports that no user is left.
int BlindCouple_::unsubscribe()
{
    const int count = EngineryCplTemplate::unsubscribe();
    if (count == 0)
        unregisterReaders();
    return count;
}

// Four items in a fixed order: travel state, level, rotation state, angle.
QVector<Zenkot::SynItem *> BlindCouple_::stateItems()
{
    return m_travel.stateItems() + m_turn.stateItems();
}

// The derived couples differ in the two class ids alone. An override of subscribe() in them would
// not be reached from here, because virtual calls in a constructor stop at this class.
VeilCouple_::VeilCouple_(const Bam::Enginery *record, const Providers &providers,
                         Synchronizer::IKiroManager *session, int motionClass, int levelClass)
    : EngineryCplTemplate(record, providers, session)
    , m_travel(*this, motionClass, levelClass, LoopbackEngine::Veil)
{
    m_engine = m_travel.engine();
    m_on = true;
    QMutexLocker lock(variableMutex());
    subscribe();
}

VeilCouple_::~VeilCouple_()
{
    dropUsers();
}

int VeilCouple_::subscribe()
{
    const int count = EngineryCplTemplate::subscribe();
    if (count == 1)
        m_travel.registerUnits();
    return count;
}

int VeilCouple_::unsubscribe()
{
    const int count = EngineryCplTemplate::unsubscribe();
    if (count == 0)
        unregisterReaders();
    return count;
}

// Two items, the travel state and the level.
QVector<Zenkot::SynItem *> VeilCouple_::stateItems()
{
    return m_travel.stateItems();
}

CurtainCouple_::CurtainCouple_(const Bam::Enginery *record, const Providers &providers,
                               Synchronizer::IKiroManager *session)
    : VeilCouple_(record, providers, session, C::Curtain_Motion, C::Curtain_PositionLevel)
{
}

ShutterCouple_::ShutterCouple_(const Bam::Enginery *record, const Providers &providers,
                               Synchronizer::IKiroManager *session)
    : VeilCouple_(record, providers, session, C::Shutter_Motion, C::Shutter_PositionLevel)
{
}

} // namespace Quor::Ferlo::Logic::Entities
