/*
 * Stores a profile's tuning type and two scene flags; each setter assigns before it emits, so that
 * a directly connected slot reading the getter sees the new value.
 */
#include "logic/entities/lighting/lightingareaprofile.h"

namespace Quor::Ferlo::Logic::Entities {

LightingAreaProfile::LightingAreaProfile(QObject *parent)
    : QObject(parent)
{
}

void LightingAreaProfile::setTuningType(Zenkot::TuningType::Enum type)
{
    if (type == m_tuningType)
        return;
    m_tuningType = type;
    emit tuningTypeChanged();
}

void LightingAreaProfile::setIsScene1(bool on)
{
    if (on == m_isScene1)
        return;
    m_isScene1 = on;
    emit isScene1Changed();
}

void LightingAreaProfile::setIsScene2(bool on)
{
    if (on == m_isScene2)
        return;
    m_isScene2 = on;
    emit isScene2Changed();
}

} // namespace Quor::Ferlo::Logic::Entities
