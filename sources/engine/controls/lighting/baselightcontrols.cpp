/*
 * Gives lamps and sensors on the plan their shared behaviour: taps, holds, slider and bars, DALI
 * settings and marker painting. Taps and holds first go by configState(): at 0 a tap toggles the
 * lamp or, with the V5 interface outside focus mode, its whole area; at 1 it goes to the
 * configurator; at other values it is ignored. Connections made in bindEquipment() and dropped in
 * unbindEquipment() report equipment changes. Looks that move with the scene clock keep running
 * because updateColors() calls setChanged() again.
 */
#include "engine/controls/lighting/baselightcontrols.h"

#include "engine/controls/lighting/lightingcolors.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/quorview.h"
#include "engine/subginerystate.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/lighting/lightingobject.h"
#include "logic/bamconfigurator.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/enumdata.h"
#include "zenkot/units/jifrldali.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Engine::Controls {

using Logic::Entities::ILightingObject;
using Logic::Entities::ISensorObject;
using Logic::Entities::LightingAreaObject;

namespace {

QColor boundColour()
{
    const Logic::Skin *skin = currentSkin();
    return skin && skin->engineryLightBound.isValid() ? skin->engineryLightBound : QColor(Qt::yellow);
}

QColor transparent(QColor colour)
{
    colour.setAlpha(0);
    return colour;
}

// The invalid look's edge: fades in over every 1.5 s of scene time.
QColor invalidEdge()
{
    QColor edge = lightingPalette().lightInvalid;
    // The alpha comes from the shared scene clock and not from a timer per control, so invalid
    // markers fade in step.
    edge.setAlphaF(LightingColors::invalidEdgeAlpha(sceneClockMs.load()));
    return edge;
}

} // namespace

LightingMemberControl::LightingMemberControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
}

void LightingMemberControl::setAreaFullScreen(bool on)
{
    if (m_areaFullScreen == on)
        return;
    // The flag is stored before the signal and updateLabels(), so whatever reads focusMode() from
    // there sees the new mode.
    m_areaFullScreen = on;
    emit fullScreenModeChanged();
    // Its labels show or hide with the full-screen view.
    updateLabels();
}

bool LightingMemberControl::lightingExclusive() const
{
    const SubgineryState *state = subgineryState();
    return state && state->state() == SubgineryState::MONOPOLY;
}

int LightingMemberControl::lightingLayer() const
{
    const SubgineryState *state = subgineryState();
    return state ? state->layer() : 0;
}

bool LightingMemberControl::focusMode() const
{
    // Either the control's own area flag or the MONOPOLY state is enough. In focus a tap skips the
    // area and goes to the single control, and shouldShow() filters by layer.
    return m_areaFullScreen || lightingExclusive();
}

void LightingMemberControl::tap(int part)
{
    Q_UNUSED(part)
    // Configuration owns the markers while a DALI manager is configured:
    // the configurator's selection goes to this equipment's device.
    if (configState() == 1) {
        if (Logic::BamConfigurator *configurator = this->configurator())
            configurator->applyToEnginery(0, equipment());
        return;
    }
    if (configState() != 0)
        return;
    // The order of the conditions matters, since toggleArea() already switches the area when it is
    // called. If it finds no area it returns false and the tap falls through to this control's own
    // toggle().
    if (System::CoreOptions::currentInterfaceV5() && !focusMode() && toggleArea())
        return;
    toggle();
}

MnemoControl *LightingMemberControl::areaControl() const
{
    if (m_areaId < 0)
        return nullptr;
    // With a scene its answer is final, even when it is null; the model is searched only while
    // there is no scene.
    if (const Mnemo *mnemo = scene())
        return mnemo->findControl(m_areaId);
    const MnemoModel *owner = model();
    return owner ? owner->findControl(m_areaId) : nullptr;
}

bool LightingMemberControl::firstProviderIs(const QVector<Bam::ProviderType::Enum> &types) const
{
    const auto &providers = equipment()->providers();
    if (providers.isEmpty() || !providers.first())
        return false;
    return types.contains(providers.first()->record().type);
}

// Switches the lighting area the control belongs to; false when the scene
// holds no control of that area.
bool LightingMemberControl::toggleArea()
{
    const MnemoControl *control = areaControl();
    auto *area = control ? qobject_cast<LightingAreaObject *>(control->equipment()) : nullptr;
    if (!area)
        return false;
    // The new state is the inverse of the stored one. Returning true means that an area was found
    // and written to, not that a device has confirmed it.
    area->on()->setValue(!area->on()->stored().value);
    return true;
}

void LightingMemberControl::bindEquipment()
{
    // The base binds first and, in unbindEquipment(), unbinds last. The handle is kept so that
    // this one connection can be dropped without touching others on the same signal.
    MnemoControl::bindEquipment();
    m_fullScreenConnection = connect(this, &LightingMemberControl::fullScreenModeChanged, this, &MnemoControl::setChanged);
}

void LightingMemberControl::unbindEquipment()
{
    disconnect(m_fullScreenConnection);
    MnemoControl::unbindEquipment();
}

void LightingMemberControl::updateColors()
{
    // Only a change notifies: updateColors runs on every changed tick.
    const bool show = shouldShow();
    if (show != isFullScreenMode())
        setFullScreenMode(show);
    MnemoControl::updateColors();
}

bool BaseLightControl::shouldShow() const
{
    // Outside focus mode a lamp always shows; in focus its layer must lie above LightingAreas.
    // Sensors use the opposite test, below LightingAreas and only in focus, so exactly at that
    // layer neither kind shows.
    return focusMode() ? lightingLayer() > SubgineryState::LightingAreas : true;
}

void BaseLightControl::toggle()
{
    auto *lamp = dynamic_cast<ILightingObject *>(equipment());
    if (!lamp)
        return;
    const bool single = focusMode();
    if (lamp->isOn())
        lamp->turnOff(single);
    else
        lamp->turnOn(single);
}

uint BaseLightControl::power() const
{
    const auto *lamp = dynamic_cast<const ILightingObject *>(equipment());
    return lamp ? lamp->nominalPower() : 0;
}

Zenkot::JIFRLDaliLighting *BaseLightControl::daliLighting() const
{
    const auto &providers = equipment()->providers();
    // Only the first provider counts. The result is null when there is none or it is not a DALI
    // unit, and the DALI getters and setters rely on that to fall back or do nothing.
    return providers.isEmpty() ? nullptr : dynamic_cast<Zenkot::JIFRLDaliLighting *>(providers.first().data());
}

bool BaseLightControl::daliLinear() const
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    return dali && dali->dimmingCurve()->stored().value == Zenkot::DMCurve::Linear;
}

int BaseLightControl::daliMin() const
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    // The unit stores a raw arc level, and its percentage depends on the dimming curve, so the
    // same raw level can read differently under another curve. 0 is also returned without a DALI
    // unit.
    return dali ? LightingColors::arcToPercent(dali->minLevelRaw()->stored().value, daliLinear()) : 0;
}

int BaseLightControl::daliMax() const
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    return dali ? LightingColors::arcToPercent(dali->maxLevelRaw()->stored().value, daliLinear()) : 0;
}

Zenkot::FadeTime::Enum BaseLightControl::daliFadeTime() const
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    return dali ? dali->fadeTime()->stored().value : Zenkot::FadeTime::ft0;
}

void BaseLightControl::setDaliMin(int percent)
{
    sendDaliLevel(false, percent);
}

void BaseLightControl::setDaliMax(int percent)
{
    sendDaliLevel(true, percent);
}

namespace {

// One set item for the provider's unit, handed to the provider's send path
// (where the session's rights check applies).
template<typename Unit>
void sendSet(const QSharedPointer<Logic::Entities::ProviderShell> &provider, Unit *unit, Zenkot::SynDataBase *data)
{
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->action = Zenkot::Action::set;
    // The unit is used only for its class id, from which the provider builds the address; its
    // stored value is not touched here.
    item->setAddress(provider->address(int(unit->classId()), true));
    item->setData(data);
    QVector<Zenkot::SynItem *> items{item};
    provider->send(items);
}

} // namespace

void BaseLightControl::sendDaliLevel(bool max, int percent)
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    if (!dali)
        return;
    // first() needs a non-empty list, which the check above has already established:
    // daliLighting() returns null for an empty one. Keep this line after it.
    const auto provider = equipment()->providers().first();
    // The percentage is converted with the curve now in force, matching what daliMin() and
    // daliMax() show. A result inside the 0 to 254 range given here fits the quint8 below without
    // loss.
    const int level = LightingColors::percentToArc(0, 254, percent, daliLinear());
    auto *unit = max ? dali->maxLevelRaw() : dali->minLevelRaw();
    sendSet(provider, unit, Zenkot::makeAtomData<quint8>(quint8(level)));
}

void BaseLightControl::setDaliFadeTime(Zenkot::FadeTime::Enum fadeTime)
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    if (!dali)
        return;
    const auto provider = equipment()->providers().first();
    sendSet(provider, dali->fadeTime(),
            new Zenkot::EnumData<Zenkot::FadeTime::Enum>(fadeTime, Zenkot::enumKeyPrefix<Zenkot::FadeTime::Enum>()));
}

void BaseLightControl::bindEquipment()
{
    LightingMemberControl::bindEquipment();
    if (Zenkot::JIFRLDaliLighting *dali = daliLighting()) {
        // The handles are collected so that unbindEquipment() can drop exactly these connections.
        // A lamp without a DALI unit adds none, and the loop there then has nothing to do.
        m_daliConnections << connect(dali->minLevelRaw(), &::QMutable::changed, this, &BaseLightControl::daliMinChanged)
                          << connect(dali->maxLevelRaw(), &::QMutable::changed, this, &BaseLightControl::daliMaxChanged)
                          << connect(dali->fadeTime(), &::QMutable::changed, this, &BaseLightControl::daliFadeTimeChanged);
    }
}

void BaseLightControl::unbindEquipment()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_daliConnections))
        disconnect(connection);
    m_daliConnections.clear();
    LightingMemberControl::unbindEquipment();
}

void BaseLightControl::setConfigSelected(bool selected)
{
    if (!selected) {
        disconnect(m_groupConnection);
        // An empty handle is the mark for "not connected" that the test further down reads, so the
        // next selection connects again.
        m_groupConnection = QMetaObject::Connection();
        // The flag pairs each openProviders() with one closeProviders(), so subscriptions stay
        // balanced: being selected twice and deselected once subscribes once and unsubscribes
        // once.
        if (m_configProvidersOpen)
            closeProviders();
        m_configProvidersOpen = false;
        return;
    }
    // One connection however often the lamp is told it is a target.
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    if (dali && !m_groupConnection)
        m_groupConnection = connect(dali->groups(), &::QMutable::changed, this, &MnemoControl::setChanged);
    // The target's devices report while it is one: the group a tap toggles
    // comes back to the marker, and the next tap toggles from there.
    if (!m_configProvidersOpen)
        openProviders();
    m_configProvidersOpen = true;
}

void BaseLightControl::openProviders()
{
    for (const auto &provider : equipment()->providers()) {
        // The lock lives for one pass of the loop, so this loop does not hold the mutexes of two
        // providers at once.
        QMutexLocker lock(provider->variableMutex());
        provider->subscribe();
    }
}

void BaseLightControl::closeProviders()
{
    for (const auto &provider : equipment()->providers()) {
        QMutexLocker lock(provider->variableMutex());
        provider->unsubscribe();
    }
}

void BaseLightControl::setupParts()
{
    showPart('S');
    overlayPart('C');
    overlayPart('S');
    if (MnemoSurface *marker = part('S'))
        marker->lit = false;
}

void BaseLightControl::paintEdge(MnemoSurface &marker, const LampStyle &style) const
{
    const bool pressed = isPressed();
    marker.edge = pressed ? style.borderPressed : style.border;
    marker.lineWidth = float(pressed ? style.thicknessPressed : style.thickness);
}

void BaseLightControl::paintLamp(MnemoSurface &marker, const LampStyle &style)
{
    marker.fill = fillColor();
    paintEdge(marker, style);
}

void BaseLightControl::updateColors()
{
    LightingMemberControl::updateColors();
    MnemoSurface *marker = part('S');
    if (!marker)
        return;
    const LampStyle lamp = style();
    // There are three looks. At state 0 a valid lamp shows its real fill; in other states except 2
    // it shows the selection edge, provided its first provider is of a configurable type; an
    // invalid lamp, or any lamp at state 2, gets the blinking edge below.
    if (valid() && configState() != 2) {
        if (configState() == 0) {
            paintLamp(*marker, lamp);
        } else if (firstProviderIs(lamp.configTypes)) {
            Logic::BamConfigurator *configurator = this->configurator();
            const bool selected = configurator && configurator->isSelected(0, equipment());
            marker->edge = selected ? boundColour() : lamp.border;
            // A selected lamp is marked by colour and by a border three times as thick: a
            // thickness of 2 becomes 6. The fill is transparent either way, so a lamp's real state
            // does not show during configuration.
            marker->lineWidth = float(selected ? 3 * lamp.thickness : lamp.thickness);
            marker->fill = transparent(lamp.invisible);
        }
        return;
    }
    marker->edge = invalidEdge();
    marker->fill = lamp.invisible;
    marker->lineWidth = float(lamp.thickness);
    // The edge's alpha depends on the time of painting, so without another change request the fade
    // would stop at this frame. Styles that do not set blinkRepaints make no such request here.
    if (lamp.blinkRepaints)
        setChanged();
}

void BaseLightControl::hold(int part, const QPoint &pos)
{
    if (configState() != 0) {
        openInspector(devId());
        return;
    }
    if (System::CoreOptions::currentInterfaceV5() && !focusMode() && areaId() != -1) {
        // A lamp of an area opens the area's bar (nothing when the scene
        // has no control of that area).
        if (MnemoControl *area = areaControl())
            area->longPress(part, pos);
        return;
    }
    // Reached in focus mode, without the V5 interface, or by a lamp that belongs to no area.
    openSlider(pos);
}

void BaseLightControl::openSlider(const QPoint &pos)
{
    if (!valid())
        return;
    // An invalid variant means that the lamp offers nothing to slide, and the hold then has no
    // effect.
    const QVariant dimmer = sliderDimmer();
    if (!dimmer.isValid())
        return;
    m_slider.open(*this, dimmer, pos);
}

void BaseLightControl::dragTo(const QPoint &pos)
{
    m_slider.moveTo(*this, pos);
}

void BaseLightControl::release()
{
    fadeSwipeHints();
    if (!m_slider.isOpen())
        return;
    // The value is read before m_slider.release() ends the gesture. A level equal to the current
    // one is not sent: with the lamp at 40, letting go at 40 gives no command.
    const uint level = m_slider.value();
    if (level != currentLevel())
        setLevel(level, focusMode());
    m_slider.release();
}

void BaseLightControl::longPress(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    Q_UNUSED(pos)
    if (configState() == 0)
        openBar();
}

void BaseLightControl::openBar()
{
    const QString name = barName();
    // A lamp without a bar name stops here before the swipe hints fade; an invalid one still fades
    // them but opens no bar.
    if (name.isEmpty())
        return;
    fadeSwipeHints();
    if (!valid())
        return;
    if (m_slider.isOpen()) {
        // The running slider gesture wins.
        if (m_slider.changed())
            return;
        // A slider that was opened but not moved gives way to the bar. It is closed without the
        // setLevel() call that release() may make.
        m_slider.release();
    }
    openFocusedBar(*this, name, barOptions());
}

bool BaseLightControl::openEquipmentBar()
{
    const QString name = barName();
    // The tests run from left to right, so openPlainBar() is called only for a valid lamp with a
    // bar name, and its result is passed on. Unlike openBar(), this leaves the slider and the
    // hints alone.
    return !name.isEmpty() && valid() && openPlainBar(name, barOptions());
}

bool BaseSensorControl::shouldShow() const
{
    return focusMode() && lightingLayer() < SubgineryState::LightingAreas;
}

void BaseSensorControl::toggle()
{
    auto *sensor = dynamic_cast<ISensorObject *>(equipment());
    if (!sensor)
        return;
    if (sensor->isOn())
        sensor->turnOff();
    else
        sensor->turnOn();
}

void BaseSensorControl::setupParts()
{
    showPart('S');
    overlayPart('S');
    if (MnemoSurface *marker = part('S'))
        marker->lit = false;
}

void BaseSensorControl::hold(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    Q_UNUSED(pos)
    if (configState() != 0 || areaFullScreen())
        openInspector(devId());
}

void BaseSensorControl::updateColors()
{
    LightingMemberControl::updateColors();
    MnemoSurface *marker = part('S');
    if (!marker)
        return;
    const SensorStyle sensor = style();
    const auto *object = dynamic_cast<const ISensorObject *>(equipment());
    // Equipment that does not implement the sensor interface is drawn like an invalid sensor. The
    // edge fades with the clock, hence the setChanged() before returning.
    if (!valid() || !object) {
        marker->fill = lightingPalette().switchingLightInvisible;
        marker->edge = invalidEdge();
        setChanged();
        return;
    }
    marker->lineWidth = float(isPressed() ? sensor.thicknessPressed : sensor.thickness);
    // A sensor that is off has a steady look, so this branch asks for no further repaint and the
    // flashing ends here.
    if (!object->isOn()) {
        marker->edge = sensor.fill0;
        marker->fill = lightingPalette().switchingLightInvisible;
        return;
    }
    // The flash is a blend of the style's two fills at the current clock time, with phaseMs as the
    // style's own input to the timing. The setChanged() at the end asks for the next frame for as
    // long as the sensor is on.
    const double f = LightingColors::sensorFlashFactor(sceneClockMs.load(), sensor.phaseMs);
    const QColor flash = LightingColors::mix(sensor.fill0, sensor.fill1, f);
    marker->fill = flash;
    marker->edge = flash;
    setChanged();
}

} // namespace Quor::Ferlo::Engine::Controls
