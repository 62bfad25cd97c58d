/*
 * Plays a water meter by registering and reporting one volume unit under an id computed from the
 * meter type.
 */
#include "logic/entities/climate/watermetercouple.h"

#include "zenkot/atomdata.h"

namespace Quor::Ferlo::Logic::Entities {

WaterMeterCouple::WaterMeterCouple(const Bam::Enginery *record, Providers &providers,
                                   Synchronizer::IKiroManager *manager)
    : ItemEquipmentCouple(record, providers, manager)
{
    // A hot water meter gets 1040000 + (1 + 2) * 100 + 1 = 1040301.
    addUnit(m_volume, WaterMeterType::volumeClassOf(meterType()), true);
    acquireFirst();
}

QVector<Zenkot::SynItem *> WaterMeterCouple::stateItems()
{
    return {stateItem(WaterMeterType::volumeClassOf(meterType()), new Zenkot::AtomData<uint>(m_volume.value))};
}

} // namespace Quor::Ferlo::Logic::Entities
