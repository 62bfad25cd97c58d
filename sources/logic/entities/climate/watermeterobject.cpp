/*
 * Registers the meter's volume under the id of its type and lets that unit decide the object's
 * validity.
 */
#include "logic/entities/climate/watermeterobject.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// The numbers volumeClassOf() computes: 1040000 + 201 for cold, 1040000 + 401 for waste.
static_assert(C::ColdWaterMeter_Volume == 1040201 && C::WasteWaterMeter_Volume == 1040401);

} // namespace

WaterMeterObject::WaterMeterObject(const Bam::Enginery *record, Providers &providers,
                                   Synchronizer::IKiroManager *manager)
    : ItemEquipmentObject(record, providers, manager)
{
    const int volumeId = WaterMeterType::volumeClassOf(meterType());
    addUnit(m_volume, volumeId);
    followValidity(m_volume, volumeId);
    acquireFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
