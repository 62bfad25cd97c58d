/*
 * Turns taps on lamp and sensor markers into switching commands and keeps their visibility and
 * fill in step with the lighting view. The shared tap chooses between the whole area and the
 * single member, while the lamp and sensor bases supply toggle and shouldShow. For DALI lamps,
 * reads convert the first provider's stored units, and writes go out as set items whose result
 * returns through the units' change signals. Binding stores connections that unbinding removes, so
 * the two calls have to alternate.
 */
#include "engine/controls/baselightcontrols.h"

#include "engine/controls/lightingcolors.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/quorview.h"
#include "engine/subginerystate.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/lighting/lightingobject.h"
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

// Without options the answer is true, so area switching is the default.
bool interfaceV5()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    return !options || options->interfaceV5();
}

} // namespace

LightingMemberControl::LightingMemberControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
}

void LightingMemberControl::setAreaFullScreen(bool on)
{
    // The signal leads to setChanged while the control is bound, so setting the same value again
    // must not cause a repaint.
    if (m_areaFullScreen == on)
        return;
    m_areaFullScreen = on;
    emit fullScreenModeChanged();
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
    // Either cause is enough: the area's own full-screen view, or the lighting subginery being
    // exclusive.
    return m_areaFullScreen || lightingExclusive();
}

void LightingMemberControl::tap(int part)
{
    Q_UNUSED(part)
    // Configuration owns the markers while a DALI manager is configured.
    if (configState() != 0)
        return;
    // Outside focus mode the whole area is tried first. When toggleArea finds no area it returns
    // false, and the tap falls through to the member itself, so a lamp without an area can still
    // be switched.
    if (interfaceV5() && !focusMode() && toggleArea())
        return;
    toggle();
}

// Switches the lighting area the control belongs to; false when the scene
// holds no control of that area.
bool LightingMemberControl::toggleArea()
{
    const MnemoModel *owner = model();
    // An area id below zero, the initial value, means the member belongs to no area.
    if (m_areaId < 0 || !owner)
        return false;
    const MnemoControl *areaControl = owner->findControl(m_areaId);
    auto *area = areaControl ? qobject_cast<LightingAreaObject *>(areaControl->equipment()) : nullptr;
    if (!area)
        return false;
    // The area's own stored value decides, not the tapped member's: tapping a lit lamp in an area
    // stored as off switches the area on.
    area->on()->setValue(!area->on()->stored().value);
    return true;
}

void LightingMemberControl::bindEquipment()
{
    MnemoControl::bindEquipment();
    // The control is connected to itself, so this link would survive a change of equipment. The
    // handle lets unbindEquipment remove it; otherwise each new bind would add another repaint per
    // change.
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
    // In focus mode lamps need layer 3 or higher, while sensors need layer 1 or lower, so on layer
    // 2 neither is shown. Outside focus mode lamps show on every layer and sensors on none.
    return focusMode() ? lightingLayer() > 2 : true;
}

void BaseLightControl::toggle()
{
    auto *lamp = dynamic_cast<ILightingObject *>(equipment());
    if (!lamp)
        return;
    // The lamp is told whether it was switched in focus mode, in both directions.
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
    // Looked up anew on each call, so the result follows the equipment's present provider list. A
    // later provider that speaks DALI is not considered.
    const auto &providers = equipment()->providers();
    return providers.isEmpty() ? nullptr : dynamic_cast<Zenkot::JIFRLDaliLighting *>(providers.first().data());
}

bool BaseLightControl::daliLinear() const
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    // Selects the curve for converting between raw levels and percent. Reading and sending both
    // use it, so a level goes out on the same curve it is shown with.
    return dali && dali->dimmingCurve()->stored().value == Zenkot::DMCurve::Linear;
}

int BaseLightControl::daliMin() const
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    return dali ? LightingColors::arcToPercent(dali->minLevelRaw()->stored().value, daliLinear()) : 0;
}

int BaseLightControl::daliMax() const
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    return dali ? LightingColors::arcToPercent(dali->maxLevelRaw()->stored().value, daliLinear()) : 0;
}

int BaseLightControl::daliFadeTime() const
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    return dali ? int(dali->fadeTime()->stored().value) : 0;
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
    // The unit supplies only its class id, from which the provider makes the address. Its stored
    // value is not touched here.
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->action = Zenkot::Action::set;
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
    // A non-null daliLighting came from the first provider, so the list is known not to be empty
    // and first() is the provider that owns the units.
    const auto provider = equipment()->providers().first();
    // Percent is mapped onto raw levels 0 to 254, which fit the quint8 that is sent.
    const int level = LightingColors::percentToArc(0, 254, percent, daliLinear());
    auto *unit = max ? dali->maxLevelRaw() : dali->minLevelRaw();
    sendSet(provider, unit, Zenkot::makeAtomData<quint8>(quint8(level)));
}

void BaseLightControl::setDaliFadeTime(int fadeTime)
{
    Zenkot::JIFRLDaliLighting *dali = daliLighting();
    if (!dali)
        return;
    const auto provider = equipment()->providers().first();
    // The number is the enumerator's value, not a duration. daliFadeTime returns the same
    // numbering, so a value read can be written back as it is.
    const auto value = Zenkot::FadeTime::Enum(fadeTime);
    sendSet(provider, dali->fadeTime(),
            new Zenkot::EnumData<Zenkot::FadeTime::Enum>(value, Zenkot::enumKeyPrefix<Zenkot::FadeTime::Enum>()));
}

void BaseLightControl::bindEquipment()
{
    LightingMemberControl::bindEquipment();
    // Lamps without a DALI provider add nothing to the list, and unbindEquipment then has nothing
    // to remove.
    if (Zenkot::JIFRLDaliLighting *dali = daliLighting()) {
        m_daliConnections << connect(dali->minLevelRaw(), &::QMutable::changed, this, &BaseLightControl::daliMinChanged)
                          << connect(dali->maxLevelRaw(), &::QMutable::changed, this, &BaseLightControl::daliMaxChanged)
                          << connect(dali->fadeTime(), &::QMutable::changed, this, &BaseLightControl::daliFadeTimeChanged);
    }
}

void BaseLightControl::unbindEquipment()
{
    // Removed before the base unbinds, the reverse of the order in bindEquipment. The list is
    // cleared so that the next bind starts empty.
    for (const QMetaObject::Connection &connection : qAsConst(m_daliConnections))
        disconnect(connection);
    m_daliConnections.clear();
    LightingMemberControl::unbindEquipment();
}

void BaseLightControl::setConfigSelected(bool selected)
{
    // Deselecting works from the stored handles and does not ask for the DALI provider, so it also
    // succeeds when the lamp no longer has one.
    if (!selected) {
        for (const QMetaObject::Connection &connection : qAsConst(m_groupConnections))
            disconnect(connection);
        m_groupConnections.clear();
        return;
    }
    if (Zenkot::JIFRLDaliLighting *dali = daliLighting())
        m_groupConnections << connect(dali->groups(), &::QMutable::changed, this, &MnemoControl::setChanged);
}

void BaseLightControl::openProviders()
{
    for (const auto &provider : equipment()->providers()) {
        // The lock lasts for one pass of the loop, so each provider's mutex is released before the
        // next one is taken.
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
    overlayPart('S');
    overlayPart('C');
}

void BaseLightControl::updateColors()
{
    // Runs first so that visibility is settled even when there is no marker to paint.
    LightingMemberControl::updateColors();
    MnemoSurface *marker = part('S');
    if (!marker)
        return;
    const Logic::Skin *skin = currentSkin();
    // Invalid equipment never reaches fillColor, so derived kinds need to handle valid states
    // only. Gray stands in when there is no skin.
    if (!valid())
        marker->fill = skin ? skin->lighting.lightInvalid : QColor(Qt::gray);
    else
        marker->fill = fillColor();
}

bool BaseSensorControl::shouldShow() const
{
    // Both conditions must hold: on layer 0 a sensor shows in focus mode but stays hidden outside
    // it.
    return focusMode() && lightingLayer() <= 1;
}

void BaseSensorControl::toggle()
{
    // Equipment that is not a sensor makes the tap do nothing. Unlike a lamp, a sensor is not told
    // about focus mode.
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
}

void BaseSensorControl::updateColors()
{
    // Applies visibility only; the fill of part 'S' is left as it is.
    LightingMemberControl::updateColors();
}

} // namespace Quor::Ferlo::Engine::Controls
