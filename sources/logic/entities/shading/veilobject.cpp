/*
 * Binds a motion and a level unit to the class ids each kind passes in, and turns open, close and
 * stop into writes to the motion channel. Such a write reaches the setter bindUnit gave the unit,
 * which sends a set item; the channel changes only with a reported state.
 */
#include "logic/entities/shading/veilobject.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using Motion = Zenkot::MotionShadingCommand;

} // namespace

VeilObject_::VeilObject_(const Bam::Enginery *record, const Providers &providers,
                         Synchronizer::IKiroManager *session, int motionClass, int levelClass)
    : ShadingUnits(record, providers, session)
{
    bindUnit<Motion::Enum>(m_motion, motionClass);
    bindUnit<quint16>(m_level, levelClass);
    // Only the level gets a validity entry here, so a motion report alone does not make the object
    // valid.
    addValidity(levelClass, false);
    QMutexLocker lock(variableMutex());
    // Has to follow the bindUnit calls: the first subscribe registers the units bound so far.
    subscribe();
}

VeilObject_::~VeilObject_()
{
    dropUsers();
}

void VeilObject_::open()
{
    m_motion.setValue(QVariant::fromValue(Motion::Open));
}

void VeilObject_::close()
{
    m_motion.setValue(QVariant::fromValue(Motion::Close));
}

void VeilObject_::stop()
{
    m_motion.setValue(QVariant::fromValue(Motion::Stop));
}

bool VeilObject_::isMoving() const
{
    return reportsMotion(m_motion);
}

CurtainObject_::CurtainObject_(const Bam::Enginery *record, const Providers &providers,
                               Synchronizer::IKiroManager *session)
    : VeilObject_(record, providers, session, C::Curtain_Motion, C::Curtain_PositionLevel)
{
}

ShutterObject_::ShutterObject_(const Bam::Enginery *record, const Providers &providers,
                               Synchronizer::IKiroManager *session)
    : VeilObject_(record, providers, session, C::Shutter_Motion, C::Shutter_PositionLevel)
{
}

} // namespace Quor::Ferlo::Logic::Entities
