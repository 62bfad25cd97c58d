/*
 * Ties a blind to four units: motion and rotation take commands and report states, level and angle
 * report positions. The constructor binds the units before it subscribes. Each command method
 * writes a unit's value, and isMoving reads back what the motion and rotation units report.
 */
#include "logic/entities/shading/blindobject.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using Motion = Zenkot::MotionShadingCommand;
using Rotation = Zenkot::RotationShadingCommand;

} // namespace

BlindObject_::BlindObject_(const Bam::Enginery *record, const Providers &providers,
                           Synchronizer::IKiroManager *session)
    : ShadingUnits(record, providers, session)
{
    bindUnit<Motion::Enum>(m_motion, C::Blind_Motion);
    bindUnit<quint16>(m_level, C::Blind_PositionLevel);
    bindUnit<Rotation::Enum>(m_rotation, C::Blind_Rotation);
    bindUnit<qint16>(m_angle, C::Blind_PositionAngle);
    addValidity(C::Blind_PositionLevel, false);
    addValidity(C::Blind_PositionAngle, false);
    // Subscribing comes last, when the units are bound and the validity rules are set.
    QMutexLocker lock(variableMutex());
    subscribe();
}

BlindObject_::~BlindObject_()
{
    dropUsers();
}

void BlindObject_::open()
{
    // The value is a MotionShadingCommand, the type m_motion was bound with, although the unit's
    // own type is MotionShadingState.
    m_motion.setValue(QVariant::fromValue(Motion::Open));
}

void BlindObject_::close()
{
    m_motion.setValue(QVariant::fromValue(Motion::Close));
}

void BlindObject_::stop()
{
    m_motion.setValue(QVariant::fromValue(Motion::Stop));
    m_rotation.setValue(QVariant::fromValue(Rotation::Stop));
}

void BlindObject_::rotateMinus()
{
    m_rotation.setValue(QVariant::fromValue(Rotation::CW));
}

void BlindObject_::rotatePlus()
{
    m_rotation.setValue(QVariant::fromValue(Rotation::CCW));
}

bool BlindObject_::isMoving() const
{
    return reportsMotion(m_motion) || reportsMotion(m_rotation);
}

} // namespace Quor::Ferlo::Logic::Entities
