#pragma once

#include "logic/entities/climate/itemobject.h"

namespace Quor::Ferlo::Logic::Entities {

// The base of the client-side air and water kinds that a record of any
// enginery type may build (a pair of types shares one class): the item-only
// machinery of ItemObjTemplate, where a unit of class id 0 (a record of a
// type the kind does not serve) is never registered and never matches an
// item.
// The air block's kind numbers of the sensors.
namespace AirSensorKind {
constexpr int pressure = 23;
constexpr int humidity = 22;
constexpr int ductThermo = 15;
} // namespace AirSensorKind

class ItemEquipmentObject : public ItemObjTemplate<Bam::Attributes>
{
public:
    ItemEquipmentObject(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                        Synchronizer::IKiroManager *manager);

    // 0 for the first type of a pair (inflow, heater, duct), 1 for the
    // second, -1 for any other.
    static int kindOf(Bam::EngineryType::Enum type, Bam::EngineryType::Enum first, Bam::EngineryType::Enum second);
    // The class id 1 09 EE FF of an air block unit.
    static constexpr int airClass(int kind, int function) { return 1090000 + kind * 100 + function; }

protected:
    // A unit of classId (none for 0), a child of the object, registered in
    // declaration order.
    template<typename U>
    void addUnit(U &unit, int classId)
    {
        if (classId != 0)
            ItemObjTemplate::addUnit(unit, classId);
    }
};

} // namespace Quor::Ferlo::Logic::Entities
