/*
 * Fills a scenario value from its attribute record and provides the plain setters behind its
 * writable properties.
 */
#include "logic/entities/lighting/dynamiclightscenario.h"

#include "bam/attributes/nestedrecords.h"

namespace Quor::Ferlo::Logic::Entities {

// The fields are copied, so the scenario does not depend on the record's lifetime.
DynamicLightScenario::DynamicLightScenario(const Bam::Scenario &record)
    : m_index(record.index), m_number(record.number), m_name(record.name), m_color(record.color)
{
}

void DynamicLightScenario::setIndex(uint index)
{
    m_index = index;
}

void DynamicLightScenario::setNumber(uint number)
{
    m_number = number;
}

void DynamicLightScenario::setName(const QString &name)
{
    m_name = name;
}

void DynamicLightScenario::setColor(const QColor &color)
{
    m_color = color;
}

} // namespace Quor::Ferlo::Logic::Entities
