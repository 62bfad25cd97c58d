/*
 * Gives the client's air sensors their alerts and charts. Each concrete constructor passes its own
 * value unit to setUpSensor, which registers the units and calls createAlert, and each
 * createAssistant describes how that value is charted.
 */
#include "logic/entities/climate/airsensorobjects.h"

#include "logic/entities/climate/ductfanobject.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// These checks tie the class ids computed by airClass to the named enumerators, with function 1 as
// the value and 3 as the failure. Renumbering either side stops the build.
static_assert(ItemEquipmentObject::airClass(AirSensorKind::pressure, 1) == C::AirDifferentialPressureSensor_PressureDrop);
static_assert(ItemEquipmentObject::airClass(AirSensorKind::humidity, 3) == C::DuctHumiditySensor_Failure);
static_assert(ItemEquipmentObject::airClass(AirSensorKind::ductThermo + 1, 1) == C::ImmersionTemperatureSensor_Temperature);

} // namespace

void AirSensorObject::setAlertHandler(Logic::IAlertController *handler)
{
    // Call this before a failure can rise: the handler is only stored, and a report made without
    // one is dropped.
    m_alert->setHandler(handler);
}

ChartAssistant *AirSensorObject::assistant(QObject *requester)
{
    return m_charts.assistant(requester, this, QString());
}

ChartAssistant *AirPressureSensorObject::createAssistant(QObject *parent)
{
    // The number in the description is the count of decimals: 2 here, 0 for humidity, 1 for
    // temperature.
    return makeChart<DoubleDS>(parent, {ChartDSrcReader::DOUBLE, 2, QString()});
}

ChartAssistant *DuctHumiditySensorObject::createAssistant(QObject *parent)
{
    return makeChart<LevelDS>(parent, {ChartDSrcReader::PERCENT, 0, QStringLiteral("%")});
}

ChartAssistant *ThermoSensorObject::createAssistant(QObject *parent)
{
    return makeChart<TemprDS>(parent, {ChartDSrcReader::DOUBLE, 1, QString::fromUtf8("\u00b0C")});
}

void AirSensorObject::createAlert(int failureId)
{
    // The two flags are deleteOnClear and enabled, so the message goes when the failure clears and
    // reporting is on from the start. The alert is a child of this object, which deletes it.
    m_alert = new ZenkotAlert(&m_failure, alertNameOf(failureId), QStringLiteral("barEventsSensorFailure"), true,
                              true, this);
}

AirPressureSensorObject::AirPressureSensorObject(const Bam::Enginery *record, Providers &providers,
                                                 Synchronizer::IKiroManager *manager)
    : AirSensorObject(record, providers, manager)
{
    // Called here and not in the base constructor, because m_value belongs to this class and does
    // not exist yet while the base is built.
    setUpSensor(m_value, AirSensorKind::pressure);
}

DuctHumiditySensorObject::DuctHumiditySensorObject(const Bam::Enginery *record, Providers &providers,
                                                   Synchronizer::IKiroManager *manager)
    : AirSensorObject(record, providers, manager)
{
    setUpSensor(m_value, AirSensorKind::humidity);
}

ThermoSensorObject::ThermoSensorObject(const Bam::Enginery *record, Providers &providers,
                                       Synchronizer::IKiroManager *manager)
    : AirSensorObject(record, providers, manager)
{
    const int kind = sensorType();
    // The negative type is passed as -1, not added to ductThermo, so that setUpSensor sees a kind
    // below 0 and registers no units.
    setUpSensor(m_value, kind < 0 ? -1 : AirSensorKind::ductThermo + kind);
}

} // namespace Quor::Ferlo::Logic::Entities
