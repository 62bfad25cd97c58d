#include "logic/entities/climate/watervalveobject.h"

#include "logic/entities/climate/climateobject.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

static_assert(ItemEquipmentObject::airClass(11, 1) == C::HeaterWaterValve_PositionLevel);
static_assert(ItemEquipmentObject::airClass(12, 2) == C::CoolerWaterValve_Chart);

} // namespace

WaterValveObject::WaterValveObject(const Bam::Enginery *record, Providers &providers,
                                   Synchronizer::IKiroManager *manager)
    : ItemEquipmentObject(record, providers, manager)
{
    const int kind = circuitKind();
    const int positionId = kind < 0 ? 0 : airClass(11 + kind, 1);
    addUnit(m_position, positionId);
    followValidity(m_position, positionId);
    m_position.setSetter([this, positionId](const QVariant &written) {
        quint16 level = 0;
        if (readWritten(written, level))
            sendSet(positionId, new Zenkot::AtomData<quint16>(level));
    });
    acquireFirst();
}

int WaterValveObject::circuitKind() const
{
    return kindOf(type(), E::HeaterWaterValve, E::CoolerWaterValve);
}

} // namespace Quor::Ferlo::Logic::Entities
