/*
 * Keeps a water meter's label in step with the meter it is bound to. rebind does the work that
 * depends on the meter (connection, colour, caption, name) and ends in updateContent, which the
 * volume's change signal then calls again for the row alone. The meter is not stored but looked up
 * from the control each time.
 */
#include "engine/controls/water/waterlabelcontrol.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/langpack.h"
#include "engine/quorview.h"
#include "logic/entities/climate/watermeterobject.h"
#include "logic/skin.h"

namespace Quor::Ferlo::Engine {

namespace {

Logic::Entities::WaterMeterObject *meterOf(const MnemoControl *control)
{
    return control ? qobject_cast<Logic::Entities::WaterMeterObject *>(control->equipment()) : nullptr;
}

} // namespace

WaterLabelControl::WaterLabelControl(QObject *parent, MnemoControl *control)
    : MnemoListLabelControl(parent, control, unsigned(Bam::SubgineryType::Water))
{
}

void WaterLabelControl::rebind()
{
    // Dropped before the early returns, so a label that lost its item or meter no longer follows
    // the old volume, and a second rebind does not leave two connections.
    disconnect(m_volume);
    if (!item())
        return;
    Logic::Entities::WaterMeterObject *meter = meterOf(control());
    if (!meter)
        return;
    m_volume = connect(meter->volume(), &QMutable::changed, this, &WaterLabelControl::updateContent);

    using E = Bam::EngineryType;
    const Logic::Skin *skin = currentSkin();
    const Logic::WaterSubgineryColors water = skin ? skin->water : Logic::WaterSubgineryColors();
    switch (control()->engineryType()) {
    case E::ColdWaterMeter:
        setCapColor(water.waterMeterColdFill);
        setCaption(Langpack::textOf("waterMeterLabelColdCaption"));
        break;
    case E::HotWaterMeter:
        setCapColor(water.waterMeterHotFill);
        setCaption(Langpack::textOf("waterMeterLabelHotCaption"));
        break;
    case E::WasteWaterMeter:
        setCapColor(water.waterMeterWasteFill);
        setCaption(Langpack::textOf("waterMeterLabelWasteCaption"));
        break;
    default:
        break;
    }
    // The list item shows plain text: the name needs no markup escaping.
    setName(meter->projectName());
    // The signal reports later changes only, so the volume already stored has to be shown here.
    updateContent();
}

bool WaterLabelControl::wantsLabel()
{
    return Controls::subgineryExclusive(subginery());
}

void WaterLabelControl::updateContent()
{
    // The list is rebuilt from empty, otherwise every volume change would add another row.
    clearRows();
    Logic::Entities::WaterMeterObject *meter = meterOf(control());
    const QString name = Langpack::textOf("waterMeterVolumeName");
    // The whole count: a six-digit float form would round large volumes.
    if (meter && meter->volume()->stored().isValid())
        addRow(name, Langpack::textOf("waterMeterVolumeCount").arg(meter->volume()->stored().value),
               QString());
    else
        addRow(name, QStringLiteral("---"), QString());
    commit();
}

} // namespace Quor::Ferlo::Engine
