/*
 * Translates enginery kinds into numbers: a class id for recuperators, and for paired kinds a
 * position that can index a two-entry inflow/outflow table.
 */
#include "logic/entities/climate/airkinds.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

int recuperatorFreezingClass(Bam::EngineryType::Enum type)
{
    using C = Zenkot::ClassId;
    using E = Bam::EngineryType;
    switch (type) {
    case E::PlateRecuperator:
        return C::PlateRecuperator_FreezingThreat;
    case E::RotorRecuperator:
        return C::RotorRecuperator_FreezingThreat;
    case E::CoolantRecuperator:
        return C::CoolantRecuperator_FreezingThreat;
    case E::BypassRecuperator:
        return C::BypassRecuperator_FreezingThreat;
    default:
        return 0;
    }
}

int flowKindOf(Bam::EngineryType::Enum type, Bam::EngineryType::Enum inflow, Bam::EngineryType::Enum outflow)
{
    if (type == inflow)
        return 0;
    if (type == outflow)
        return 1;
    // Callers must test for this before indexing, as dirtyClass does in the air filter code.
    return -1;
}

} // namespace Quor::Ferlo::Logic::Entities
