/*
 * Registers a pump's four units under ids derived from its circuit, then wires them up: overheat
 * drives the alert, the on state decides validity, and a write to it becomes a set request. Chart
 * assistants are asked for through the chart storage and built by createAssistant().
 */
#include "logic/entities/climate/waterpumpobject.h"

#include "logic/entities/climate/climateobject.h"
#include "logic/entities/climate/ductfanobject.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

// The ids below are computed from bases 13 and 14, so these checks stop the build if the
// arithmetic and the named ids part ways.
static_assert(ItemEquipmentObject::airClass(13, 1) == C::HeaterWaterPump_On);
static_assert(ItemEquipmentObject::airClass(14, 32) == C::CoolerWaterPump_Overheat);

} // namespace

WaterPumpObject::WaterPumpObject(const Bam::Enginery *record, Providers &providers,
                                 Synchronizer::IKiroManager *manager)
    : ItemEquipmentObject(record, providers, manager)
{
    const int kind = circuitKind();
    const auto id = [kind](int function) { return kind < 0 ? 0 : airClass(13 + kind, function); };
    addUnit(m_on, id(1));
    addUnit(m_runningTime, id(11));
    addUnit(m_overheat, id(32));
    addUnit(m_charts, id(2));
    m_alert = new ZenkotAlert(&m_overheat, alertNameOf(id(32)), QStringLiteral("barEventsOverheat"), true, true, this);
    followValidity(m_on, id(1));
    // Nothing is sent when readWritten() turns the written value down. The setter itself does not
    // assign m_on; it only sends the request.
    m_on.setSetter([this, onId = id(1)](const QVariant &written) {
        bool on = false;
        if (readWritten(written, on, onId))
            sendSet(onId, new Zenkot::AtomData<bool>(on));
    });
    followChartValue<bool>(this, m_on, m_charts);
    acquireFirst();
}

ChartAssistant *WaterPumpObject::assistant(QObject *requester)
{
    return m_charts.assistant(requester, this, QString());
}

ChartAssistant *WaterPumpObject::createAssistant(QObject *parent)
{
    return makeClimateChart<BoolDS>(parent, this, -1, m_charts.classId(), {ChartDSrcReader::BOOL, 0, QString()});
}

int WaterPumpObject::circuitKind() const
{
    return kindOf(type(), E::HeaterWaterPump, E::CoolerWaterPump);
}

void WaterPumpObject::setAlertHandler(Logic::IAlertController *handler)
{
    m_alert->setHandler(handler);
}

} // namespace Quor::Ferlo::Logic::Entities
