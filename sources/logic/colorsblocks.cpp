/*
 * Reads a colour block without knowing its concrete type: colorsBlockIn finds the block inside a
 * variant, and readProperty fetches one of its members by name.
 */
#include "logic/colorsblocks.h"

#include <QMetaProperty>

namespace Quor::Ferlo::Logic {

ColorsBlock::~ColorsBlock() = default;

QVariant ColorsBlock::readProperty(const char *name) const
{
    // Virtual, so the concrete class's properties are searched, inherited ones included.
    const QMetaObject *meta = blockMetaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return QVariant();
    // The property's accessor expects the most derived object.
    return meta->property(index).readOnGadget(dynamic_cast<const void *>(this));
}

namespace {

// The fold stops at the first matching type. The result points into the variant's own storage, so
// it is valid only while that variant lives unchanged.
template<typename... Blocks>
const ColorsBlock *blockOf(const QVariant &value)
{
    const ColorsBlock *found = nullptr;
    const int type = value.userType();
    ((type == qMetaTypeId<Blocks>() ? (found = static_cast<const Blocks *>(value.constData()), true) : false) || ...);
    return found;
}

} // namespace

const ColorsBlock *colorsBlockIn(const QVariant &value)
{
    // A block class missing from this list yields null.
    return blockOf<ApplicationColors, WindowColors, SubgineryColors, CommonBarColors, BaseSubgineryColors,
                   LightingSubgineryColors, AccessSubgineryColors, MultiroomSubgineryColors, WaterSubgineryColors,
                   ClimateSubgineryColors, HandlingSubgineryColors, AlarmSubgineryColors, MechanicsSubgineryColors,
                   CoworkingSubgineryColors, AirSubgineryColors, ShadingSubgineryColors, GenericSubgineryColors,
                   HeatingSubgineryColors, CoolingSubgineryColors, ElectricitySubgineryColors, GasSubgineryColors>(value);
}

} // namespace Quor::Ferlo::Logic
