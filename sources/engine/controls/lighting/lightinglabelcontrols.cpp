/*
 * Fills the text labels of lamps and sensors in the lighting views with the one property that the
 * current filter selects. Rebinding with an item subscribes to the equipment's first provider,
 * follows the filter option and applies the filter; rebinding without one gives the subscription
 * back. Applying a filter drops the connections of the previous one, watches the channels behind
 * the new text and then fills it once through updateContent. After that each change of a watched
 * channel calls the matching show method directly. The base class keeps the subscription and the
 * connections, while the lamp and sensor labels differ in filter, pages and texts.
 */
#include "engine/controls/lighting/lightinglabelcontrols.h"

#include "bam/attributes/managerattributes.h"
#include "engine/controls/lighting/baselightcontrols.h"
#include "engine/controls/lighting/lightinglabeltexts.h"
#include "engine/langpack.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/lighting/rgblightobject.h"
#include "logic/entities/lighting/rgbwlightobject.h"
#include "system/coreoptions.h"
#include "zenkot/units/jifrldali.h"
#include "zenkot/units/jifrlhardware.h"
#include "zenkot/units/jifrllighting.h"

#include <QMetaEnum>
#include <QMutex>

#include <algorithm>

namespace Quor::Ferlo::Engine {

using Bam::EngineryType;
using Controls::LightingMemberControl;
using System::CoreOptions;
using System::LightFilter;
using System::LightSensFilter;
namespace Texts = LightingLabelTexts;

namespace {

// The two fallbacks mean different things: this one says the filter does not apply to the
// equipment, the other that the value belongs to it but its stored state is not valid.
const QString notFitting = QStringLiteral("---");
const QString invalidText = QStringLiteral("invalid");

// Whether a stored channel holds a valid value.
template<typename Unit>
bool isValid(const Unit *unit)
{
    // A null unit counts as not valid, which lets callers pass an accessor's result straight in.
    // The null test has to come first.
    return unit && unit->stored().isValid();
}

// The group numbers whose membership is set, in the vector's order.
QVector<int> memberGroups(const QVector<IdxVal<bool>> &groups)
{
    QVector<int> numbers;
    for (const IdxVal<bool> &group : groups) {
        // Entries (0, true), (1, false), (4, true) give 0 and 4: the number comes from the entry's
        // index, not from its position.
        if (group.value)
            numbers.append(int(group.index));
    }
    return numbers;
}

} // namespace

// ---- LightingLabelBase ------------------------------------------------------

LightingLabelBase::LightingLabelBase(QObject *parent, MnemoControl *control)
    : MnemoTextLabelControl(parent, control, unsigned(Bam::SubgineryType::Lighting))
    , m_equipment(control ? control->equipment() : nullptr)
{
    // Entering or leaving the area's full-screen view shows or hides the
    // label: the member control updates its labels then.
}

LightingLabelBase::~LightingLabelBase()
{
    // The area releases shown labels first; this covers a label control
    // deleted with its item still there.
    holdProvider(false);
}

// Decides by the lighting subginery's state and layer. Labels need either the monopoly state or a
// member whose area is in full screen, and the layer must lie on the right side of the areas
// layer: above it for lamps, below it for sensors.
bool LightingLabelBase::lightingPageShown(bool lampPages) const
{
    const RootUIControl *root = RootUIControl::instance();
    const SubgineryState *state = root ? root->subgStates()[Bam::SubgineryType::Lighting] : nullptr;
    if (!state)
        return false;
    // The cast gives null for a control that is no lighting member; for it only the monopoly state
    // counts.
    const auto *member = qobject_cast<const LightingMemberControl *>(control());
    const bool fullScreen = member && member->areaFullScreen();
    if (state->state() != SubgineryState::MONOPOLY && !fullScreen)
        return false;
    // Both comparisons are strict, so on the areas layer itself neither lamps nor sensors get a
    // label.
    return lampPages ? state->layer() > SubgineryState::LightingAreas : state->layer() < SubgineryState::LightingAreas;
}

// Only the first provider counts for the labels; further ones are ignored. Gives null without
// equipment or without providers, so callers must check.
Logic::Entities::ProviderShell *LightingLabelBase::provider() const
{
    if (!m_equipment || m_equipment->providers().isEmpty())
        return nullptr;
    return m_equipment->providers().constFirst().data();
}

// Keeps at most one subscription per label. m_heldProvider is set exactly while one is
// outstanding, so repeated calls with the same flag do nothing and each subscribe is paired with
// one unsubscribe. If there is no provider yet, nothing is recorded and a later call can try
// again.
void LightingLabelBase::holdProvider(bool hold)
{
    if (hold) {
        if (m_heldProvider)
            return;
        Logic::Entities::ProviderShell *first = provider();
        if (!first)
            return;
        // The subscription is changed only under the provider's variable mutex, here and on
        // release.
        QMutexLocker lock(first->variableMutex());
        first->subscribe();
        m_heldProvider = first;
    } else if (m_heldProvider) {
        // Releases the provider that was subscribed rather than asking provider() again, which
        // could name another one by now. The local copy is needed because the member is cleared
        // before the lock and the unsubscribe.
        Logic::Entities::ProviderShell *held = m_heldProvider;
        m_heldProvider = nullptr;
        QMutexLocker lock(held->variableMutex());
        held->unsubscribe();
    }
}

// Shared by both labels, which pass the CoreOptions signal of their own filter. It may run
// repeatedly: the old connection goes first, otherwise one filter change would apply the filter
// several times.
void LightingLabelBase::rebindFollowing(void (CoreOptions::*filterChanged)())
{
    if (m_filterConnection)
        disconnect(m_filterConnection);
    m_filterConnection = QMetaObject::Connection();
    CoreOptions *options = CoreOptions::instance();
    if (item()) {
        // Subscribing comes before applyFilter, so the provider is already held when its channels
        // are watched and read.
        holdProvider(true);
        if (options)
            m_filterConnection = connect(options, filterChanged, this, [this] { applyFilter(); });
        applyFilter();
    } else {
        holdProvider(false);
    }
}

// Ends the connections made for one filter. It has to run before those of the next filter are
// added, or a channel of the old filter would overwrite the label with its own text.
void LightingLabelBase::dropSources()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_sources))
        disconnect(connection);
    m_sources.clear();
}

// Calls fill on each change of the channel and registers the connection for dropSources. A null
// channel is skipped, so callers can pass units that the provider may lack. With the label as
// context the connection ends when the label is destroyed; fill is copied and must not capture
// locals by reference.
void LightingLabelBase::watch(QMutable *channel, const std::function<void()> &fill)
{
    if (channel)
        addSource(connect(channel, &QMutable::changed, this, [fill] { fill(); }));
}

// Any of the three units can change the address text, so all of them trigger the same fill. Other
// kinds of provider get no watch here, and their address is refreshed only when updateContent
// runs.
void LightingLabelBase::watchBinding(const std::function<void()> &fill)
{
    // The binding is three units here: its kind, group and device.
    if (auto *binder = providerAs<Zenkot::JIFRLOstrelDaliBinder>()) {
        watch(binder->binding(), fill);
        watch(binder->bindingGroup(), fill);
        watch(binder->bindingDevice(), fill);
    }
}

// Walks from the provider to its owning manager and reads the bus from that manager's attributes.
// Each missing step gives an empty string. DALI managers always qualify, KNX managers only with
// knxToo.
QString LightingLabelBase::busName(bool knxToo) const
{
    const Logic::Entities::ProviderShell *first = provider();
    // Holding the shared pointer keeps the owner alive while the raw manager pointer below is in
    // use.
    const QSharedPointer<Logic::Entities::IEntity> owner = first ? first->owner() : nullptr;
    const auto *manager = qobject_cast<const Logic::Entities::ManagerShell *>(owner.data());
    if (!manager)
        return QString();
    const Bam::ManagerType::Enum type = manager->record().type;
    if (type != Bam::ManagerType::Dali && !(knxToo && type == Bam::ManagerType::Knx))
        return QString();
    const auto *attributes = Logic::Entities::attributesOf<Bam::MqttMgrAttributes>(manager->record());
    return attributes ? attributes->bus : QString();
}

QString LightingLabelBase::nameText() const
{
    return m_equipment ? escaped(m_equipment->name()) : QString();
}

QString LightingLabelBase::langText(const QString &key)
{
    // The temporary Latin-1 bytes live until the end of this expression, long enough for the
    // lookup. Keys must therefore consist of Latin-1 characters.
    return escaped(Langpack::textOf(key.toLatin1().constData()));
}

// ---- LightingLabelControl ---------------------------------------------------

namespace {

// The DALI level settings, each read through its unit accessor.
enum LevelSetting { PhysicalMin, PowerOn, SystemFailure };

// The default case stands for SystemFailure. A new LevelSetting needs its own case here, or it
// would silently read the failure level.
Zenkot::FRLFUnit<quint8, 0> *levelUnit(Zenkot::JIFRLDaliLighting *dali, int which)
{
    switch (which) {
    case PhysicalMin:
        return dali->physicalMinLevelRaw();
    case PowerOn:
        return dali->powerOnLevelRaw();
    default:
        return dali->systemFailureLevelRaw();
    }
}

bool linearCurve(Zenkot::JIFRLDaliLighting *dali)
{
    // The curve as stored, whether or not it was reported.
    const auto *curve = dali->dimmingCurve();
    // Without a curve unit the gear counts as not linear.
    return curve && curve->stored().value == Zenkot::DMCurve::Linear;
}

} // namespace

LightingLabelControl::LightingLabelControl(QObject *parent, MnemoControl *control)
    : LightingLabelBase(parent, control)
{
}

bool LightingLabelControl::wantsLabel()
{
    return lightingPageShown(true);
}

void LightingLabelControl::rebind()
{
    rebindFollowing(&CoreOptions::lightFilterChanged);
}

// Sets up the watches for the selected filter and then fills the text. Without options the filter
// is Unknown, which watches nothing and leaves the label empty. The filter is remembered for the
// state handler below, while updateContent reads it from the options again.
void LightingLabelControl::applyFilter()
{
    clearText();
    dropSources();
    const CoreOptions *options = CoreOptions::instance();
    m_currentFilter = options ? options->lightFilter() : LightFilter::Unknown;

    // A DALI gear, and one without an emergency part for the level,
    // fade and curve filters.
    auto *dali = providerAs<Zenkot::JIFRLDaliLighting>();
    // Null for an emergency part as well as for a provider that is no DALI gear, so one test
    // covers both. The groups filter uses dali instead, because emergency parts show their groups
    // too.
    Zenkot::JIFRLDaliLighting *gear = dali && !dali->emergency() ? dali : nullptr;
    // Capturing by reference is fine for this helper, as it is called only within this function.
    // The fills handed to it outlive the call and capture nothing but the label.
    const auto onGear = [&](QMutable *first, QMutable *second, const std::function<void()> &fill) {
        if (!gear)
            return;
        watch(first, fill);
        watch(second, fill);
        // The level texts follow the curve as well.
        watch(gear->dimmingCurve(), fill);
    };

    switch (m_currentFilter) {
    case LightFilter::Brightness:
    case LightFilter::ColorTMP:
    case LightFilter::Emergency:
        // These three texts come from the equipment itself rather than from its provider, so they
        // follow its general state signal instead of single channels.
        if (equipment()) {
            addSource(connect(equipment(), &Logic::Entities::IEquipment::stateChanged, this, [this] {
                // The default case can only mean Emergency: this connection exists just for the
                // three filters above, and dropSources removes it before m_currentFilter changes.
                switch (m_currentFilter) {
                case LightFilter::Brightness:
                    showBrightness();
                    break;
                case LightFilter::ColorTMP:
                    showColorTemperature();
                    break;
                default:
                    showEmergency();
                    break;
                }
            }));
        }
        break;
    case LightFilter::Address:
        watchBinding([this] { showAddress(); });
        break;
    case LightFilter::DaliPhysicalMinLevel:
        // The arguments are evaluated before onGear tests the gear, so each accessor call needs
        // its own null check.
        onGear(gear ? gear->physicalMinLevelRaw() : nullptr, nullptr, [this] { showLevel(PhysicalMin); });
        break;
    case LightFilter::DaliMinMaxLevels:
        onGear(gear ? gear->minLevelRaw() : nullptr, gear ? gear->maxLevelRaw() : nullptr,
               [this] { showMinMaxLevels(); });
        break;
    case LightFilter::DaliPowerOnLevel:
        onGear(gear ? gear->powerOnLevelRaw() : nullptr, nullptr, [this] { showLevel(PowerOn); });
        break;
    case LightFilter::DaliSystemFailureLevel:
        onGear(gear ? gear->systemFailureLevelRaw() : nullptr, nullptr, [this] { showLevel(SystemFailure); });
        break;
    case LightFilter::DaliGroups:
        if (dali)
            watch(dali->groups(), [this] { showGroups(); });
        break;
    case LightFilter::DaliFadeTime:
        if (gear)
            watch(gear->fadeTime(), [this] { showFadeTime(); });
        break;
    case LightFilter::DaliFadeRate:
        if (gear)
            watch(gear->fadeRate(), [this] { showFadeRate(); });
        break;
    // A name has no watch; its text is read again only when updateContent runs.
    case LightFilter::Name:
    case LightFilter::Unknown:
        break;
    }
    // The connections report later changes only, so the present values have to be filled in here.
    updateContent();
}

// Rebuilds the text from the filter in the options. Clearing first matters because Unknown writes
// nothing and showBrightness can return without setting a value, which would otherwise leave the
// previous filter's text.
void LightingLabelControl::updateContent()
{
    clearText();
    const CoreOptions *options = CoreOptions::instance();
    switch (options ? options->lightFilter() : LightFilter::Unknown) {
    case LightFilter::Brightness:
        showBrightness();
        break;
    case LightFilter::Name:
        setValue(nameText());
        break;
    case LightFilter::Address:
        showAddress();
        break;
    case LightFilter::DaliPhysicalMinLevel:
        showLevel(PhysicalMin);
        break;
    case LightFilter::DaliMinMaxLevels:
        showMinMaxLevels();
        break;
    case LightFilter::DaliPowerOnLevel:
        showLevel(PowerOn);
        break;
    case LightFilter::DaliSystemFailureLevel:
        showLevel(SystemFailure);
        break;
    case LightFilter::DaliGroups:
        showGroups();
        break;
    case LightFilter::DaliFadeTime:
        showFadeTime();
        break;
    case LightFilter::DaliFadeRate:
        showFadeRate();
        break;
    case LightFilter::ColorTMP:
        showColorTemperature();
        break;
    case LightFilter::Emergency:
        showEmergency();
        break;
    case LightFilter::Unknown:
        break;
    }
}

// Picks the text in a fixed order: unsuitable equipment, invalid on/off state, plain switching
// lamp, lamp that is off, and only then a brightness. A dimmer that is off with a stored level of
// 80 therefore reads as off, not as 80%.
void LightingLabelControl::showBrightness()
{
    Logic::Entities::EngineryShell *lamp = equipment();
    if (!lamp || !control())
        return;
    const EngineryType::Enum type = control()->engineryType();
    auto *switched = dynamic_cast<Zenkot::JIFRLOn *>(lamp);
    QString text;
    // An emergency unit is turned away by its type, even if it offers the on/off interface.
    if (type == EngineryType::EmergencyUnit || !switched) {
        text = notFitting;
    } else if (!isValid(switched->on())) {
        text = invalidText;
    } else if (type == EngineryType::SwitchingLight) {
        text = langText(switched->on()->stored().value ? QStringLiteral("engineryLightIsOn")
                                                        : QStringLiteral("engineryLightIsOff"));
    } else if (!switched->on()->stored().value) {
        text = langText(QStringLiteral("engineryLightIsOff"));
    } else {
        // A non-simple colour lamp has no level: its brightness is its largest channel.
        int largest = -1;
        // Stays false, and largest stays -1, unless the lamp is a non-simple colour lamp. This
        // keeps black apart from having no colour at all.
        bool colourValid = false;
        if (auto *rgb = qobject_cast<Logic::Entities::RgbLightObject *>(lamp); rgb && !rgb->isSimple()) {
            colourValid = isValid(rgb->color());
            const QRGBBase &c = rgb->color()->stored().value;
            largest = std::max({c.r(), c.g(), c.b()});
        } else if (auto *rgbw = qobject_cast<Logic::Entities::RgbwLightObject *>(lamp); rgbw && !rgbw->isSimple()) {
            // White counts as a channel of its own: 1000, 2000, 500 and 6000 give 6000.
            colourValid = isValid(rgbw->color());
            const QRGBWhite &c = rgbw->color()->stored().value;
            largest = std::max({c.r(), c.g(), c.b(), c.w()});
        }
        // A colour of 0, 0, 0 gives 0 and still belongs here. A simple RGB lamp keeps -1 and goes
        // on to its dimmer level.
        if (largest >= 0) {
            text = colourValid ? Texts::colourBrightness(largest) : invalidText;
        } else if (auto *dimmer = dynamic_cast<Zenkot::JIFRLRawDimmer *>(lamp)) {
            text = isValid(dimmer->level()) ? QStringLiteral("%1%").arg(dimmer->level()->stored().value)
                                            : invalidText;
        } else {
            // The lamp is on and of no switching type, but offers neither a colour nor a level.
            text = notFitting;
        }
    }
    // Should langText give an empty string, the label keeps what it had; after updateContent has
    // cleared it, that is nothing.
    if (!text.isEmpty())
        setValue(text);
}

// Tries the provider as a DALI device, then as KNX, then as Obrik; the first match decides. DALI
// and KNX also put the bus name in the optional text, while Obrik shows its EUI address alone.
void LightingLabelControl::showAddress()
{
    if (auto *device = providerAs<Zenkot::JIFRLDaliDevice>()) {
        const Zenkot::BusAddress address = device->busAddress();
        setValue(Texts::daliAddress(address.binding, address.address));
        setOptional(escaped(busName(true)));
    } else if (auto *knx = providerAs<Zenkot::JIFRLKnxControl>()) {
        // Control address on the first line, state address on the second. Both go into one arg
        // call, so a percent sign in the first is not taken for a placeholder.
        setValue(escaped(QStringLiteral("%1\n%2").arg(knx->controlAddress(), knx->stateAddress())));
        setOptional(escaped(busName(true)));
    } else if (auto *obrik = providerAs<Zenkot::JIFRLObrikDevice>()) {
        setValue(escaped(obrik->euiAddress()));
    } else {
        setValue(notFitting);
    }
}

// Shows one of the settings listed in LevelSetting. The provider is looked up anew on each call,
// because this runs both from updateContent and from channel changes.
void LightingLabelControl::showLevel(int which)
{
    auto *dali = providerAs<Zenkot::JIFRLDaliLighting>();
    if (!dali || dali->emergency()) {
        setValue(notFitting);
        return;
    }
    const auto *unit = levelUnit(dali, which);
    if (!isValid(unit)) {
        setValue(invalidText);
        return;
    }
    const quint8 level = unit->stored().value;
    // Only the power-on and failure levels have the mask value.
    setValue(which == PhysicalMin ? Texts::daliLevel(level, linearCurve(dali))
                                  : Texts::daliLevelOrMask(level, linearCurve(dali)));
}

void LightingLabelControl::showMinMaxLevels()
{
    auto *dali = providerAs<Zenkot::JIFRLDaliLighting>();
    if (!dali || dali->emergency()) {
        setValue(notFitting);
        return;
    }
    const auto *minimum = dali->minLevelRaw();
    const auto *maximum = dali->maxLevelRaw();
    // Both limits must be valid: a known minimum with an unknown maximum reads as invalid as a
    // whole.
    if (!isValid(minimum) || !isValid(maximum)) {
        setValue(invalidText);
        return;
    }
    setValue(Texts::daliMinMax(minimum->stored().value, maximum->stored().value, linearCurve(dali)));
}

// Unlike the level and fade texts, this one has no emergency check, in line with the watch set up
// in applyFilter.
void LightingLabelControl::showGroups()
{
    auto *dali = providerAs<Zenkot::JIFRLDaliLighting>();
    if (!dali) {
        setValue(notFitting);
        return;
    }
    const auto *groups = dali->groups();
    setValue(isValid(groups) ? Texts::lightGroups(memberGroups(groups->stored().value)) : invalidText);
}

void LightingLabelControl::showFadeTime()
{
    auto *dali = providerAs<Zenkot::JIFRLDaliLighting>();
    if (!dali || dali->emergency()) {
        setValue(notFitting);
        return;
    }
    const auto *unit = dali->fadeTime();
    if (!isValid(unit)) {
        setValue(invalidText);
        return;
    }
    // The stored value is a code that is mapped to a language key. A code without a key gives the
    // untranslated word instead of an empty label.
    const QString key = Texts::fadeTimeKey(int(unit->stored().value));
    setValue(key.isEmpty() ? QStringLiteral("unknown") : langText(key));
}

// Same steps as showFadeTime, with the key taken from the fade rate codes.
void LightingLabelControl::showFadeRate()
{
    auto *dali = providerAs<Zenkot::JIFRLDaliLighting>();
    if (!dali || dali->emergency()) {
        setValue(notFitting);
        return;
    }
    const auto *unit = dali->fadeRate();
    if (!isValid(unit)) {
        setValue(invalidText);
        return;
    }
    const QString key = Texts::fadeRateKey(int(unit->stored().value));
    setValue(key.isEmpty() ? QStringLiteral("unknown") : langText(key));
}

// Needs both the tunable-white interface and the matching enginery type. Equipment that offers the
// interface under another type gets the not-fitting mark.
void LightingLabelControl::showColorTemperature()
{
    auto *tunable = dynamic_cast<Zenkot::JIFRLTWDimmer *>(equipment());
    if (!tunable || !control() || control()->engineryType() != EngineryType::TunableWhiteLight) {
        setValue(notFitting);
        return;
    }
    const auto *temperature = tunable->temperature();
    setValue(isValid(temperature) ? Texts::colourTemperature(temperature->stored().value) : invalidText);
}

void LightingLabelControl::showEmergency()
{
    auto *unit = dynamic_cast<Zenkot::JIFRLEmerLigting *>(equipment());
    if (!unit || !control() || control()->engineryType() != EngineryType::EmergencyUnit) {
        setValue(notFitting);
        return;
    }
    // Charge and mode are passed on together with their own validity flags, so one can be invalid
    // without hiding the other.
    const auto *charge = unit->chargeLevel();
    const auto *mode = unit->mode();
    // valueToKey gives null for a value the enum does not list; an empty name is passed on in that
    // case.
    const char *modeKey = QMetaEnum::fromType<Zenkot::EmergencyMode::Enum>().valueToKey(int(mode->stored().value));
    setValue(Texts::emergency(isValid(charge), charge->stored().value, isValid(mode),
                              QString::fromLatin1(modeKey ? modeKey : "")));
}

// ---- SensorLabelControl -----------------------------------------------------

SensorLabelControl::SensorLabelControl(QObject *parent, MnemoControl *control)
    : LightingLabelBase(parent, control)
{
}

bool SensorLabelControl::wantsLabel()
{
    return lightingPageShown(false);
}

void SensorLabelControl::rebind()
{
    rebindFollowing(&CoreOptions::lightSensFilterChanged);
}

// Each sensor filter watches its channel with a fixed show method, so unlike the lamp label no
// filter has to be remembered.
void SensorLabelControl::applyFilter()
{
    dropSources();
    const CoreOptions *options = CoreOptions::instance();
    // Without options this takes the Name case, which watches nothing; updateContent then clears
    // the label.
    switch (options ? options->lightSensFilter() : LightSensFilter::Name) {
    case LightSensFilter::Address:
        watchBinding([this] { showAddress(); });
        break;
    case LightSensFilter::Groups:
        // The order of these casts must match showGroups, otherwise the label would watch one
        // channel and show another.
        if (auto *combined = providerAs<Zenkot::JIFRLDaliCombiSens>())
            watch(combined->targetGroup(), [this] { showGroups(); });
        else if (auto *desc = providerAs<Zenkot::JIFRLDali2Desc>())
            watch(desc->groups(), [this] { showGroups(); });
        break;
    case LightSensFilter::State:
        // Same order as in showState: combined sensor, light sensor, presence sensor. A provider
        // that fits several kinds is watched as the first.
        if (auto *combined = providerAs<Zenkot::JIFRLDaliCombiLight>())
            watch(combined->currentLuminosity(), [this] { showState(); });
        else if (auto *light = providerAs<Zenkot::JIFRLDali2LightSensor>())
            watch(light->currentLuminosity(), [this] { showState(); });
        else if (auto *presence = providerAs<Zenkot::JIFRLDali2PresenceSensor>())
            watch(presence->currentPresence(), [this] { showState(); });
        break;
    case LightSensFilter::HoldTime:
        if (auto *presence = providerAs<Zenkot::JIFRLDali2PresenceSensor>())
            watch(presence->holdTime(), [this] { showHoldTime(); });
        break;
    case LightSensFilter::Name:
        break;
    }
    updateContent();
}

void SensorLabelControl::updateContent()
{
    // Only showAddress sets the optional text, so it is emptied here for the other filters.
    setOptional(QString());
    const CoreOptions *options = CoreOptions::instance();
    // Switching over int lets -1 stand for missing options; it matches no filter and ends in the
    // default case.
    switch (options ? int(options->lightSensFilter()) : -1) {
    case LightSensFilter::Address:
        showAddress();
        break;
    case LightSensFilter::Name:
        setValue(nameText());
        break;
    case LightSensFilter::Groups:
        showGroups();
        break;
    case LightSensFilter::State:
        showState();
        break;
    case LightSensFilter::HoldTime:
        showHoldTime();
        break;
    default:
        clearText();
        break;
    }
}

// Sensors show DALI addresses only; a provider that is no DALI device gets the not-fitting mark,
// with no KNX or Obrik branch as for lamps.
void SensorLabelControl::showAddress()
{
    if (auto *device = providerAs<Zenkot::JIFRLDaliDevice>()) {
        const Zenkot::BusAddress address = device->busAddress();
        // A sensor names the bus of a DALI manager only.
        setValueAndOptional(Texts::daliAddress(address.binding, address.address), escaped(busName(false)));
    } else {
        setValue(notFitting);
    }
}

// A combined sensor has a single target group, where 255 reads as none and 7 as 7. Other sensors
// can belong to several groups, which are listed by their numbers.
void SensorLabelControl::showGroups()
{
    if (auto *combined = providerAs<Zenkot::JIFRLDaliCombiSens>()) {
        const auto *group = combined->targetGroup();
        if (!isValid(group))
            setValue(invalidText);
        else if (group->stored().value == 255)
            setValue(QStringLiteral("none"));
        else
            setValue(QString::number(group->stored().value));
    } else if (auto *desc = providerAs<Zenkot::JIFRLDali2Desc>()) {
        const auto *groups = desc->groups();
        setValue(isValid(groups) ? Texts::sensorGroups(memberGroups(groups->stored().value)) : invalidText);
    } else {
        setValue(notFitting);
    }
}

void SensorLabelControl::showState()
{
    Zenkot::FRLFUnit<quint16, 0> *luminosity = nullptr;
    if (auto *combined = providerAs<Zenkot::JIFRLDaliCombiLight>())
        luminosity = combined->currentLuminosity();
    else if (auto *light = providerAs<Zenkot::JIFRLDali2LightSensor>())
        luminosity = light->currentLuminosity();
    // The pointer doubles as the choice of kind: set, the provider is a light sensor and its
    // reading is shown even if it also detects presence; null, the presence interface is tried.
    if (luminosity) {
        setValue(isValid(luminosity) ? QString::number(luminosity->stored().value) : invalidText);
    } else if (auto *presence = providerAs<Zenkot::JIFRLDali2PresenceSensor>()) {
        const auto *present = presence->currentPresence();
        // Validity is tested first, so an unreported presence reads as invalid rather than as off.
        setValue(!isValid(present)          ? invalidText
                 : present->stored().value ? QStringLiteral("on")
                                           : QStringLiteral("off"));
    } else {
        setValue(notFitting);
    }
}

// Only presence sensors have a hold time. applyFilter watches it for the same interface, so the
// other kinds keep the not-fitting mark.
void SensorLabelControl::showHoldTime()
{
    if (auto *presence = providerAs<Zenkot::JIFRLDali2PresenceSensor>()) {
        const auto *hold = presence->holdTime();
        setValue(isValid(hold) ? Texts::holdTime(hold->stored().value) : invalidText);
    } else {
        setValue(notFitting);
    }
}

} // namespace Quor::Ferlo::Engine
