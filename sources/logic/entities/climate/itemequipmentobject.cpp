/*
 * Tells which type of a pair a record has; callers must test for -1 before adding the result to a
 * kind number, as 5 + -1 would name kind 4.
 */
#include "logic/entities/climate/itemequipmentobject.h"

namespace Quor::Ferlo::Logic::Entities {

ItemEquipmentObject::ItemEquipmentObject(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                                         Synchronizer::IKiroManager *manager)
    : ItemObjTemplate(record, providers, manager)
{
}

int ItemEquipmentObject::kindOf(Bam::EngineryType::Enum type, Bam::EngineryType::Enum first,
                                Bam::EngineryType::Enum second)
{
    return type == first ? 0 : type == second ? 1 : -1;
}

} // namespace Quor::Ferlo::Logic::Entities
