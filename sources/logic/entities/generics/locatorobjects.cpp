/*
 * Sets up portals and dashboards on top of the shared url channel. A portal also shows the
 * project's location while its own channel is empty, checked once at construction and again after
 * each permanent signal. Both subscribe last, when their units and fallbacks are ready.
 */
#include "logic/entities/generics/locatorobjects.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

using C = Zenkot::ClassId;

PortalObject::PortalObject(const Bam::Enginery *record, const Providers &providers,
                           Synchronizer::IKiroManager *session)
    : GLocatorObject(record, providers, session, C::Portal, C::Portal_Url)
{
    addUnit(m_location, C::Portal_LocationID);
    connect(&m_location, &IStoredChannel::permanent, &m_location,
            [this] { showWhileEmpty(m_location, projectLocation()); }, Qt::DirectConnection);
    // Called directly too, since the signal has not fired yet and the channel would start without
    // a location.
    showWhileEmpty(m_location, projectLocation());
    subscribeFirst();
}

int PortalObject::projectLocation() const
{
    return desc().locationID ? desc().locationID->value : -1;
}

DashboardObject::DashboardObject(const Bam::Enginery *record, const Providers &providers,
                                 Synchronizer::IKiroManager *session)
    : GLocatorObject(record, providers, session, C::Dashboard, C::Dashboard_Url)
{
    subscribeFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
