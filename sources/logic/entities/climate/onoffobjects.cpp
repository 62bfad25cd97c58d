/*
 * Client side of equipment with a single on flag: readings arrive in m_on, and a write to m_on
 * leaves through its setter as a switch command. The constructor registers the unit either for
 * items alone or with a variable handler as well, and keeps that choice for the setter and
 * acquire(). The concrete kinds supply only the class id and the choice.
 */
#include "logic/entities/climate/onoffobjects.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

OnOffObject::OnOffObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                         int classId, bool itemsOnly)
    : ClimateObjTemplate(record, providers, manager), m_itemsOnly(itemsOnly)
{
    if (itemsOnly) {
        // The -1 stands where the other branch gives state index 2, and the empty Read() where it
        // gives a variable handler.
        addUnit(m_on, classId, -1, classId, true, false, Read());
    } else {
        addUnit(m_on, classId, 2, 2, true, true,
                [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                    commitReceived(m_on, value.toBool(), valid, time);
                });
    }
    // classId is captured by value because the constructor's parameter is gone by the time a write
    // arrives. The protocol is asked for at each write, so a changed setting applies to the next
    // command; items-only equipment skips the question.
    m_on.setSetter([this, classId](const QVariant &written) {
        bool on = false;
        if (readWritten(written, on, classId))
            sendSwitch(classId, on, m_itemsOnly || usesItemProtocol());
    });
    acquireFirst();
}

void OnOffObject::acquire(Registrations &registered)
{
    if (m_itemsOnly)
        acquireReaders(registered);
    else
        ClimateObjTemplate::acquire(registered);
}

FanObject::FanObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager)
    : OnOffObject(record, providers, manager, C::Fan_On, false)
{
}

HeatedFloorObject::HeatedFloorObject(const Bam::Enginery *record, Providers &providers,
                                     Synchronizer::IKiroManager *manager)
    : OnOffObject(record, providers, manager, C::HeatedFloor_On, false)
{
}

DuctHumidifierObject::DuctHumidifierObject(const Bam::Enginery *record, Providers &providers,
                                           Synchronizer::IKiroManager *manager)
    : OnOffObject(record, providers, manager, C::DuctHumidifier_On, true)
{
}

} // namespace Quor::Ferlo::Logic::Entities
