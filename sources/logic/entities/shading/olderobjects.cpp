/*
 * Binds the units of the older shading classes to variable indices and turns their command methods
 * into writes of true to bool variables. A constructor first ties its units to indices and then
 * subscribes under the shared mutex, so that no subscription runs on a half-filled table. The
 * command methods touch no state unit themselves. The destructors give the subscriptions back.
 */
#include "logic/entities/shading/olderobjects.h"

#include "logic/entities/shading/olderindices.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

using namespace OlderShading;

BlindObject::BlindObject(const Bam::Enginery *record, const Providers &providers,
                         Synchronizer::IKiroManager *session)
    : VariableChannels(record, providers, session)
{
    addFlag(m_opening, IsOpening, true);
    addFlag(m_opened, IsOpened, true);
    addFlag(m_closing, IsClosing, true);
    addFlag(m_closed, IsClosed, true);
    addFlag(m_stopped, IsStopped, true);
    addNumber(m_level, ClosenessLevel);
    addFlag(m_rotatingMinus, IsRotatingMinus, true);
    addFlag(m_rotatedMinus, IsRotatedMinus, true);
    addFlag(m_rotatingPlus, IsRotatingPlus, true);
    addFlag(m_rotatedPlus, IsRotatedPlus, true);
    addFlag(m_rotationStopped, IsRotationStopped, true);
    addNumber(m_angle, RotationAngle);
    // Built on the loader's thread: the session's routing is shared.
    QMutexLocker lock(variableMutex());
    subscribe();
}

BlindObject::~BlindObject()
{
    // Runs while the units are still alive: members are destroyed only after this body ends.
    dropUsers();
}

void BlindObject::open()
{
    postLocalBool(Open, true);
}

void BlindObject::close()
{
    postLocalBool(Close, true);
}

void BlindObject::stop()
{
    postLocalBool(Stop, true);
    postLocalBool(RotationStop, true);
}

void BlindObject::rotateMinus()
{
    postLocalBool(RotateMinus, true);
}

void BlindObject::rotatePlus()
{
    postLocalBool(RotatePlus, true);
}

bool BlindObject::isMoving() const
{
    // The stopped and arrived flags are not read, so a running flag that is still true wins over a
    // stopped flag that is true as well.
    return isOpeningNow() || isClosingNow() || isRotatingMinusNow() || isRotatingPlusNow();
}

VeilObject::VeilObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session)
    : VariableChannels(record, providers, session)
{
    addFlag(m_opening, IsOpening, true);
    // False keeps an arrived state out of the validity condition; the blind passes true for the
    // same index.
    addFlag(m_opened, IsOpened, false);
    addFlag(m_closing, IsClosing, true);
    addFlag(m_closed, IsClosed, false);
    addFlag(m_stopped, IsStopped, true);
    addNumber(m_level, ClosenessLevel);
    // Held to the end of the constructor, so it covers the whole of subscribe().
    QMutexLocker lock(variableMutex());
    subscribe();
}

VeilObject::~VeilObject()
{
    dropUsers();
}

void VeilObject::open()
{
    postLocalBool(Open, true);
}

void VeilObject::close()
{
    postLocalBool(Close, true);
}

void VeilObject::stop()
{
    postLocalBool(Stop, true);
}

} // namespace Quor::Ferlo::Logic::Entities
