/*
 * Paints and operates the parts of an air-handling installation on the mnemo scene. An update of a
 * watched channel marks a control changed; its next updateColors then picks the invalid, alarm or
 * normal look, and paintNormal is the step that part kinds override. Pipes replace that sequence
 * with their own. Shaking machines and moving valves take their phase from the shared
 * sceneClockMs, so their motion depends on the scene's time and not on how often they are painted.
 * Holding a switchable part or a valve opens a lever whose callback writes to the equipment's
 * channel.
 */
#include "engine/controls/air/aircontrols.h"

#include "engine/controls/air/ventilationunitcontrol.h"
#include "engine/mnemo/mnemo.h"
#include "engine/quorview.h"
#include "logic/colorsblocks.h"
#include "logic/skin.h"
#include "system/sessionsettings.h"

#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Quor::Ferlo::Engine::Controls {

namespace {

void paintAirBody(MnemoSurface &body, const QColor &fill, const QColor &edge)
{
    body.fill = fill;
    body.edge = edge;
}

// Gives -1 without session settings too, which the pipes read as no unit selected.
int selectedVentUnitId()
{
    const System::SessionSettings *settings = System::SessionSettings::instance();
    return settings ? settings->selectedVentUnit() : -1;
}

} // namespace

// Returns a reference into the current skin or into the static defaults, so callers read a colour
// from it at once and keep no reference.
const Logic::AirSubgineryColors &airPalette()
{
    static const Logic::AirSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->air : defaults;
}

QColor airFlowColour(int flowKind)
{
    return flowKind == 0 ? airPalette().inFlow : airPalette().outFlow;
}

double valveMotionAlpha(qint64 sceneMs)
{
    qint64 phase = sceneMs % 2000;
    // The remainder keeps the sign of the clock: -500 becomes 1500. A negative phase would
    // otherwise stay at the floor.
    if (phase < 0)
        phase += 2000;
    const double t = double(phase) / 2000.0;
    const double x = t < 0.5 ? t : 1.0 - t;
    return std::max(2.0 * x, 0.1);
}

BaseAirControl::BaseAirControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
}

BaseAirControl::~BaseAirControl() = default;

// Marking the control changed matters beyond the signal: the next colour update runs
// updateShaking, where machines read this flag.
void BaseAirControl::setFullScreen(bool on)
{
    if (m_fullScreen == on)
        return;
    m_fullScreen = on;
    setChanged();
    emit fullScreenChanged();
}

// Switching on only sets the flag; the movement comes from the shake steps of later colour
// updates.
void BaseAirControl::setShaking(bool on)
{
    if (m_shaking == on)
        return;
    m_shaking = on;
    if (on)
        return;
    // The last step left a random offset and some angle, and no further step runs to replace them.
    setOffset(0, 0, 0);
    setRotation(pivot(), 0.0f);
}

void BaseAirControl::shake()
{
    // Measured on the first step and then kept; movingBounds takes its jitter margin from the same
    // value.
    if (m_extents.isNull())
        m_extents = meshExtent();
    // A null pivot counts as not set yet, so the body's centroid becomes the centre of the turn.
    if (pivot().isNull()) {
        if (const MnemoSurface *body = part('S'))
            setRotation(body->centroid(), angle());
    }
    // One turn a second: 250 ms gives 90 degrees. The remainder is taken before the narrowing, so
    // the value fits 16 bits.
    const qint16 phase = qint16(sceneClockMs.load() % 1000);
    setRotation(pivot(), float(phase) * 360.0f / 1000.0f);
    QRandomGenerator *random = QRandomGenerator::global();
    // The random number lies in [0, 1), so an extent of 80 moves the part by at most 2 either way.
    const auto jitter = [random](float extent) {
        return float((random->generateDouble() - 0.5) * 2.0 * extent / 40.0);
    };
    setOffset(jitter(m_extents.x()), jitter(m_extents.y()), jitter(m_extents.z()));
}

bool BaseAirControl::movingBounds(QVector3D *low, QVector3D *high) const
{
    if (!drawnBounds(low, high))
        return false;
    if (!m_shaking)
        return true;
    // The turn about the x axis through the pivot takes the box's corners
    // round a circle in y and z; the jitter moves it a fortieth of its size.
    const QVector3D centre = pivot();
    // The two bits of corner pick low or high y and z, and the farthest corner sets the radius. A
    // box of y -3..3 and z -4..4 about a pivot at 0 gives 5, so both ranges grow to -5..5. The
    // turn leaves x alone; only the jitter widens it.
    float reach = 0.0f;
    for (int corner = 0; corner < 4; ++corner) {
        const float y = (corner & 1 ? high->y() : low->y()) - centre.y();
        const float z = (corner & 2 ? high->z() : low->z()) - centre.z();
        reach = qMax(reach, std::hypot(y, z));
    }
    const QVector3D jitter = m_extents / 40.0f;
    low->setY(qMin(low->y(), centre.y() - reach));
    high->setY(qMax(high->y(), centre.y() + reach));
    low->setZ(qMin(low->z(), centre.z() - reach));
    high->setZ(qMax(high->z(), centre.z() + reach));
    *low -= jitter;
    *high += jitter;
    return true;
}

// Old connections go first, so binding twice without unbinding does not leave doubled ones. The
// channel list is virtual and reads the equipment, hence it is asked for here and not in the
// constructor.
void BaseAirControl::bindEquipment()
{
    MnemoControl::bindEquipment();
    for (const QMetaObject::Connection &each : qAsConst(m_watched))
        disconnect(each);
    m_watched.clear();
    for (IStoredChannelProp *channel : watchedChannels())
        m_watched << connect(channel, &IStoredChannelProp::updated, this, &MnemoControl::setChanged);
}

void BaseAirControl::unbindEquipment()
{
    for (const QMetaObject::Connection &each : qAsConst(m_watched))
        disconnect(each);
    m_watched.clear();
    MnemoControl::unbindEquipment();
}

void BaseAirControl::setupParts()
{
    showPart('S');
    overlayPart('S');
    overlayPart('C');
    if (MnemoSurface *body = part('S'))
        body->depthWrite = true;
}

void BaseAirControl::updateColors()
{
    // Has to come first: showInvalid and a moving valve mark the control changed again to keep
    // blinking, and clearing the flag after them would stop that.
    MnemoControl::updateColors();
    MnemoSurface *body = part('S');
    if (!body)
        return;
    if (!valid()) {
        showInvalid();
        return;
    }
    // Decided before the alarm test, so an alarmed machine goes on shaking.
    updateShaking();
    if (m_shaking)
        shake();
    if (alarmed()) {
        showAlarm();
        return;
    }
    // Undoes the pulse that an earlier invalid or alarm look left behind.
    setPulseFactor(1.0f);
    paintNormal(*body);
}

void BaseAirControl::paintNormal(MnemoSurface &body)
{
    paintAirBody(body, airPalette().inFlow, airPalette().inFlow);
}

void BaseAirControl::showInvalid()
{
    if (MnemoSurface *body = part('S'))
        paintAirBody(*body, lightingPalette().dimmingLightInvisible, lightingPalette().lightInvalid);
    setPulseFactor(float(attentionPulse()));
    setChanged();
}

void BaseAirControl::showAlarm()
{
    if (MnemoSurface *body = part('S'))
        paintAirBody(*body, airPalette().inError, airPalette().inError);
    setPulseFactor(float(attentionPulse()));
    // With this as the context object, Qt drops the call if the control is destroyed within the 20
    // ms.
    QTimer::singleShot(20, this, &MnemoControl::animate);
}

template<typename T>
void AirSwitchTemplate<T>::hold(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    if (!mayOperate(*this))
        return;
    auto *on = this->equipment()->on();
    // The callback holds the channel, not the control, and runs when the lever switches.
    m_lever.open(*this, onValue() ? LeverCtrlBase::On : LeverCtrlBase::Off, pos,
                 [on](bool value) { on->setValue(QVariant(value)); });
}

// hold is defined in this source file, so each equipment type used with the template needs a line
// here or linking fails.
template class AirSwitchTemplate<Logic::Entities::DuctFanObject>;
template class AirSwitchTemplate<Logic::Entities::DuctHumidifierObject>;
template class AirSwitchTemplate<Logic::Entities::ElectricAirHeaterObject>;
template class AirSwitchTemplate<Logic::Entities::WaterPumpObject>;

void AirFilterControl::paintNormal(MnemoSurface &body)
{
    const QColor flow = airFlowColour(equipment()->flowKind());
    paintAirBody(body, flow, flow);
}

void AirPipeControl::updateOpacity()
{
    float value = 0.0f;
    // The opacity stays as it was when layerFade returns false.
    if (layerFade(exclusiveSteps, true, &value))
        setOpacity(value);
}

void AirPipeControl::tap(int part)
{
    Q_UNUSED(part)
    // No guard: the pipe only leads to its unit's bar.
    Mnemo *mnemo = scene();
    // Without a scene, or when the owner is not found or is no ventilation unit, the cast gives
    // null and the tap does nothing.
    MnemoControl *owner = mnemo ? mnemo->findControl(equipment()->devOwnerId()) : nullptr;
    if (auto *unit = qobject_cast<VentilationUnitControl *>(owner))
        unit->openBarInLocation();
}

void AirPipeControl::bindEquipment()
{
    BaseAirControl::bindEquipment();
    // Kept apart from the watched channels because the sender is the session settings; dropping it
    // first leaves one connection after a rebind.
    disconnect(m_selected);
    if (System::SessionSettings *settings = System::SessionSettings::instance())
        m_selected = connect(settings, &System::SessionSettings::selectedVentUnitChanged, this,
                             &MnemoControl::setChanged);
}

void AirPipeControl::unbindEquipment()
{
    disconnect(m_selected);
    BaseAirControl::unbindEquipment();
}

void AirPipeControl::updateColors()
{
    using E = Bam::EngineryType;
    if (MnemoSurface *body = part('S')) {
        switch (engineryType()) {
        case E::InflowAirPipe:
            paintAirBody(*body, airPalette().inFlow, QColor(0x2a, 0x52, 0xb0));
            break;
        case E::OutflowAirPipe:
            paintAirBody(*body, airPalette().outFlow, QColor(0x84, 0x00, 0x5e));
            break;
        default:
            body->fill = lightingPalette().dimmingLightInvisible;
            break;
        }
    }
    const int selected = selectedVentUnitId();
    // With unit 7 selected, pipes owned by 7 get true and those of 9 false; with -1 all get true.
    MnemoControl::setFullScreenMode(selected == -1 || selected == equipment()->devOwnerId());
    // Last: setting the flag marks the control changed.
    MnemoControl::updateColors();
}

void AirPressureSensorControl::paintNormal(MnemoSurface &body)
{
    paintAirBody(body, airPalette().airPressureSensorFill, airPalette().airPressureSensorBorder);
}

// Motion is tested first, so a moving valve gives Undef at any position. At rest, position 0 gives
// On and any other value, 1 or 10000 alike, gives Off.
LeverCtrlBase::Value AirValveControl::leverValue() const
{
    if (int(equipment()->motion()->stored().value) != 0)
        return LeverCtrlBase::Undef;
    return equipment()->positionLevel()->stored().value == 0 ? LeverCtrlBase::On : LeverCtrlBase::Off;
}

void AirValveControl::hold(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    // The position must be known; the valve's own validity is not asked.
    if (configState() != 0 || !equipment()->positionLevel()->stored().isValid())
        return;
    auto *motion = equipment()->motion();
    // The channel's sense is inverted: true from the lever writes 0, false writes 1.
    m_lever.open(*this, leverValue(), pos, [motion](bool open) { motion->setValue(QVariant(open ? 0 : 1)); });
}

void AirValveControl::paintNormal(MnemoSurface &body)
{
    const QColor flow = airFlowColour(equipment()->flowKind());
    const auto &motion = equipment()->motion()->stored();
    if (motion.isValid() && int(motion.value) != 0) {
        QColor fill = flow;
        // Only the fill fades; the edge keeps the colour of the previous paint.
        fill.setAlphaF(valveMotionAlpha(sceneClockMs.load()));
        body.fill = fill;
        // The blink goes on while the valve moves.
        setChanged();
        return;
    }
    // Reached with motion at 0 or not valid. An invalid position gets the disabled fill, as does
    // 9999.
    const auto &position = equipment()->positionLevel()->stored();
    if (position.isValid() && position.value > 9999)
        paintAirBody(body, flow, flow);
    else
        paintAirBody(body, airPalette().inDisabled, flow);
}

void CapillaryThermostatControl::paintNormal(MnemoSurface &body)
{
    paintAirBody(body, airPalette().capillaryThermostatFill, airPalette().capillaryThermostatBorder);
}

void DuctFanControl::paintNormal(MnemoSurface &body)
{
    const QColor flow = airFlowColour(equipment()->flowKind());
    paintAirBody(body, onValue() ? flow : airPalette().inDisabled, flow);
}

void DuctHumidifierControl::paintNormal(MnemoSurface &body)
{
    paintAirBody(body, airPalette().ductHumidifierFill, airPalette().ductHumidifierBorder);
}

void DuctHumiditySensorControl::paintNormal(MnemoSurface &body)
{
    paintAirBody(body, airPalette().ductHumiditySensorFill, airPalette().ductHumiditySensorBorder);
}

// Unlike the fan and the pump, which go by the stored value alone, the heater also needs that
// value to be valid before it looks switched on.
void ElectricAirHeaterControl::paintNormal(MnemoSurface &body)
{
    const QColor in = airPalette().inFlow;
    paintAirBody(body, airFlagSet(equipment()->on()) ? in : airPalette().inDisabled, in);
}

void RecuperatorControl::paintNormal(MnemoSurface &body)
{
    paintAirBody(body, airPalette().airRecuperatorFill, airPalette().airRecuperatorBorder);
}

void WaterPumpControl::paintNormal(MnemoSurface &body)
{
    const QColor in = airPalette().inFlow;
    paintAirBody(body, onValue() ? in : airPalette().inDisabled, in);
}

} // namespace Quor::Ferlo::Engine::Controls
