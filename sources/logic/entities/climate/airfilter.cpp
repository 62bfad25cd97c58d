/*
 * Ties a filter's dirty flag to the class id of its duct, once for the client object, which also
 * raises an alert, and once for its demo counterpart. Both take the id from dirtyClass.
 */
#include "logic/entities/climate/airfilter.h"

#include "logic/entities/climate/airkinds.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

// The dirty class of a filter kind; 0 for any other kind.
int dirtyClass(E::Enum type)
{
    // The order must match flowKindOf: 0 picks the inflow class, 1 the outflow class.
    static const int classes[] = {C::InflowAirFilter_Dirty, C::OutflowAirFilter_Dirty};
    const int flow = flowKindOf(type, E::InflowAirFilter, E::OutflowAirFilter);
    return flow < 0 ? 0 : classes[flow];
}

} // namespace

AirFilterObject::AirFilterObject(const Bam::Enginery *record, Providers &providers,
                                 Synchronizer::IKiroManager *manager)
    : ItemObjTemplate(record, providers, manager)
{
    const int dirty = dirtyClass(type());
    // A kind without a dirty class has id 0 and gets no unit.
    if (dirty)
        addUnit(m_dirty, dirty);
    addAlert(m_dirty, dirty, "barEventsDirty");
    followValidity(m_dirty, dirty);
    acquireFirst();
}

int AirFilterObject::flowKind() const
{
    return flowKindOf(type(), E::InflowAirFilter, E::OutflowAirFilter);
}

AirFilterCouple::AirFilterCouple(const Bam::Enginery *record, Providers &providers,
                                 Synchronizer::IKiroManager *manager)
    : ItemCplTemplate(record, providers, manager)
{
    // The true makes the unit refuse set and reset, so the flag keeps its initial value.
    if (const int dirty = dirtyClass(type()))
        addUnit(m_dirty, dirty, true);
    acquireFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
