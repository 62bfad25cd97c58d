/*
 * Keeps a text label in step with the temperature of the sensor behind its control. rebind ties
 * the label to the sensor's temperature channel, and each change signal then runs updateContent,
 * which formats the stored value.
 */
#include "engine/controls/climate/climatelabelcontrol.h"

#include "engine/controls/common/controlconventions.h"
#include "logic/entities/climate/tmpsensor.h"
#include "system/conversions.h"

namespace Quor::Ferlo::Engine {

namespace {

Logic::Entities::TmpSensorObject *sensorOf(const MnemoControl *control)
{
    // Null for a missing control as well as for equipment of another class, so callers need a
    // single check.
    return control ? qobject_cast<Logic::Entities::TmpSensorObject *>(control->equipment()) : nullptr;
}

} // namespace

ClimateLabelControl::ClimateLabelControl(QObject *parent, MnemoControl *control)
    : MnemoTextLabelControl(parent, control, unsigned(Bam::SubgineryType::Climate))
{
}

void ClimateLabelControl::rebind()
{
    // Dropped before the early returns, so a label that lost its item or sensor stops updating,
    // and a repeated rebind does not leave two connections.
    disconnect(m_temperature);
    if (!item())
        return;
    Logic::Entities::TmpSensorObject *sensor = sensorOf(control());
    if (!sensor)
        return;
    m_temperature = connect(sensor->temperature(), &QMutable::changed, this,
                            &ClimateLabelControl::updateContent);
    // The signal reports later changes only, so the current value is written at once.
    updateContent();
}

bool ClimateLabelControl::wantsLabel()
{
    return Controls::subgineryExclusive(subginery());
}

void ClimateLabelControl::updateContent()
{
    Logic::Entities::TmpSensorObject *sensor = sensorOf(control());
    if (!sensor || !sensor->temperature()->stored().isValid()) {
        setValue(QStringLiteral("-"));
        return;
    }
    setValue(temperatureMarkup(System::kelvinHundredthsToCelsius(sensor->temperature()->stored().value)));
}

} // namespace Quor::Ferlo::Engine
