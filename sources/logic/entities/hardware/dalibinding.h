#pragma once

#include "bam/attributes/descriptors.h"
#include "zenkot/busdata.h"
#include "zenkot/units/lbkfunitbase.h"
#include "zenkot/units/qmutable.h"

#include <QObject>

#include <type_traits>

namespace Quor::Ferlo::Logic::Entities {

// The device or group a DALI provider drives, from its own attributes;
// broadcast when it has none.
inline Zenkot::BusAddress boundAddress(const Bam::DaliBindDesc *binding)
{
    return binding ? Zenkot::busAddress(*binding) : Zenkot::BusAddress();
}

template<typename Unit>
auto unitValue(const Unit &unit)
{
    if constexpr (std::is_base_of_v<Zenkot::LbkFUnitBase, Unit>)
        return unit.value;
    else
        return unit.stored().value;
}

// Keeps the shell's own binding bytes on what its BindingGroup and
// BindingDevice units last took (received or set), so that the bus address
// follows at once. The binding kind is the record's: Binding changes only
// its unit. writable gives the attributes to write (null: nothing to keep).
template<typename Unit, typename Writable>
void followBindingBytes(QObject *shell, Unit &group, Unit &device, Writable writable)
{
    QObject::connect(&group, &QMutable::changed, shell, [&group, writable](bool) {
        if (Bam::DaliBindDesc *binding = writable())
            binding->group = unitValue(group);
    });
    QObject::connect(&device, &QMutable::changed, shell, [&device, writable](bool) {
        if (Bam::DaliBindDesc *binding = writable())
            binding->device = unitValue(device);
    });
}

} // namespace Quor::Ferlo::Logic::Entities
