/*
 * Represents a shading group on the client side: four units hold motion, level, rotation and
 * angle, and the command methods set the motion or rotation unit. The members serve to find out
 * whether the group has blinds, which decides if the angle counts towards validity.
 */
#include "logic/entities/shading/shadingsubgineryobject.h"

#include "logic/entities/entityoptions.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using Motion = Zenkot::MotionShadingCommand;
using Rotation = Zenkot::RotationShadingCommand;

} // namespace

ShadingObject::ShadingObject(const Bam::Subginery *record, const Children &members,
                             Synchronizer::IKiroManager *session)
    : ShadingUnits(record, members, session)
{
    bindUnit<Motion::Enum>(m_motion, C::Shading_Motion);
    bindUnit<quint16>(m_level, C::Shading_PositionLevel);
    bindUnit<Rotation::Enum>(m_rotation, C::Shading_Rotation);
    bindUnit<qint16>(m_angle, C::Shading_PositionAngle);
    for (const QSharedPointer<EngineryShell> &member : children()) {
        // A blind whose object is not an EngineryObject is left out, and so does not make the
        // group wait for an angle.
        if (member && member->type() == Bam::EngineryType::Blind) {
            if (const auto object = member.dynamicCast<EngineryObject>())
                m_blinds.append(object);
        }
    }
    // Must come after the loop, since the next call reads m_blinds. With two curtains and no blind
    // the list is empty, the angle is passed as true, and the level alone is awaited.
    addValidity(C::Shading_PositionLevel, false);
    // Without blinds there is no angle to wait for.
    addValidity(C::Shading_PositionAngle, m_blinds.isEmpty());
}

ShadingObject::~ShadingObject()
{
    dropUsers();
}

int ShadingObject::subscribe()
{
    const int count = ShadingUnits::subscribe();
    // Topics are taken once, for the first user, and only when this protocol option is on;
    // otherwise m_topics is left as it was.
    if (count == 1 && EntityOptions::current().usesTolvexProtoOverMqtt())
        m_topics = subscribeTopics({});
    return count;
}

int ShadingObject::unsubscribe()
{
    // The topics go before the readers, as they came after them.
    if (useCount() == 1) {
        // A count of 1 before the base call means that the last user is leaving; afterwards the
        // count would already have changed.
        unsubscribeTopicList(m_topics);
        m_topics.clear();
    }
    return ShadingUnits::unsubscribe();
}

void ShadingObject::open()
{
    m_motion.setValue(QVariant::fromValue(Motion::Open));
}

void ShadingObject::close()
{
    m_motion.setValue(QVariant::fromValue(Motion::Close));
}

void ShadingObject::stop()
{
    // Sets both units whether or not the group has blinds.
    m_motion.setValue(QVariant::fromValue(Motion::Stop));
    m_rotation.setValue(QVariant::fromValue(Rotation::Stop));
}

void ShadingObject::rotateMinus()
{
    m_rotation.setValue(QVariant::fromValue(Rotation::CW));
}

void ShadingObject::rotatePlus()
{
    m_rotation.setValue(QVariant::fromValue(Rotation::CCW));
}

} // namespace Quor::Ferlo::Logic::Entities
