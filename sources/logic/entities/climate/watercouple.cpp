/*
 * Takes one subscription for the water group while it is built, and drops its users again on
 * destruction.
 */
#include "logic/entities/climate/watercouple.h"

#include "zenkot/classid.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

WaterCouple::WaterCouple(const Bam::Subginery *record, const Children &children,
                         Synchronizer::IKiroManager *manager)
    : SubgineryCplTemplate(record, children, manager)
{
    // Held to the end of the constructor body, so subscribe() runs under it.
    QMutexLocker lock(variableMutex());
    subscribe();
}

WaterCouple::~WaterCouple()
{
    dropUsers();
}

int WaterCouple::classId() const
{
    return Zenkot::ClassId::Water;
}

} // namespace Quor::Ferlo::Logic::Entities
