/*
 * Draws a ventilation unit in the scene and runs its bar from opening to closing. Signals gathered
 * in bindEquipment mark the control changed, and updateColors repaints body and pipes from the
 * unit's state. A tap or a QML call ends in openBar, which makes the bar, switches the location if
 * needed, darkens the scene and sets m_fullScreenMode; that flag also blocks a second bar and
 * hides the body. barClosed undoes these steps, and barDestroyed covers a bar that goes without
 * closing. The set-point and the chart bar serve QML on their own and leave that flag alone.
 */
#include "engine/controls/air/ventilationunitcontrol.h"

#include "bam/projectindex.h"
#include "engine/controls/air/aircontrols.h"
#include "engine/controls/common/chartbars.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/controls/generics/genericscontrol.h"
#include "engine/controls/generics/genericslabelcontrols.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/colorsblocks.h"
#include "logic/entities/arrangement.h"
#include "logic/entities/generics/indicatorobject.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"
#include "system/conversions.h"
#include "system/sessionsettings.h"

#include <QDebug>
#include <QTimer>
#include <QtNumeric>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace Quor::Ferlo::Engine::Controls {

namespace {

// Null when the view, the session or the index is not there, or when the index has no record for
// this unit, location and model. The caller gets a bare pointer and no share in the index, so
// openBar copies the arrangement out of it at once.
const Bam::Control *ventUnitControlRecord(int devId, int locationId, int modelId)
{
    const QuorView *view = QuorView::instance();
    const Logic::LKiroUISession *session = view ? view->session() : nullptr;
    const QSharedPointer<Bam::ProjectIndex> index = session ? session->index() : nullptr;
    return index ? index->valueForPair(devId, locationId, modelId) : nullptr;
}

// Borrows the alarm colour of a triggered intruder sensor; without a skin the built-in default
// palette stands in.
QColor ventUnitFailureColour()
{
    static const Logic::AlarmSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return (skin ? skin->alarm : defaults).intruderSensorSign;
}

} // namespace

VentilationUnitControl::VentilationUnitControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
}

VentilationUnitControl::~VentilationUnitControl() = default;

// 'C' is overlaid without being shown, so it answers taps but is not drawn. The loop tests each
// surface because a model need not have both parts.
void VentilationUnitControl::setupParts()
{
    showPart('S');
    showPart('P');
    overlayPart('S');
    overlayPart('C');
    overlayPart('P');
    for (const char key : {'S', 'P'}) {
        if (MnemoSurface *surface = part(key))
            surface->depthWrite = true;
    }
}

// Which part was hit makes no difference. Any configuration state other than 0 swallows the tap,
// and the bar opens in the location now on screen, so no location switch follows.
void VentilationUnitControl::tap(int part)
{
    Q_UNUSED(part)
    if (configState() != 0)
        return;
    if (const RootUIControl *root = RootUIControl::instance())
        openBar(root->currentLocId());
}

// Drops the old connections before making new ones, so binding twice does not deliver each signal
// twice. The subginery state and the settings are watched too, because updateColors reads both to
// decide whether this unit stands out.
void VentilationUnitControl::bindEquipment()
{
    MnemoControl::bindEquipment();
    for (const QMetaObject::Connection &each : qAsConst(m_watched))
        disconnect(each);
    m_watched.clear();
    if (SubgineryState *air = subgineryState())
        m_watched << connect(air, &SubgineryState::stateChanged, this, &MnemoControl::setChanged);
    m_watched << connect(equipment()->noInputVoltage(), &IStoredChannelProp::updated, this, &MnemoControl::setChanged);
    m_watched << connect(equipment()->failure(), &IStoredChannelProp::updated, this, &MnemoControl::setChanged);
    if (System::SessionSettings *settings = System::SessionSettings::instance())
        m_watched << connect(settings, &System::SessionSettings::selectedVentUnitChanged, this,
                             &MnemoControl::setChanged);
}

// The watched signals go first, while the equipment is still bound; the base lets go of it last.
void VentilationUnitControl::unbindEquipment()
{
    for (const QMetaObject::Connection &each : qAsConst(m_watched))
        disconnect(each);
    m_watched.clear();
    MnemoControl::unbindEquipment();
}

void VentilationUnitControl::updateColors()
{
    const System::SessionSettings *settings = System::SessionSettings::instance();
    const int selected = settings ? settings->selectedVentUnit() : -1;
    const SubgineryState *air = subgineryState();
    const bool exclusive = air && air->state() == SubgineryState::MONOPOLY;
    // Qualified on purpose: a plain call would reach this class's own method of the same name,
    // which emits and passes the mode on to the components. The base flag is false only while the
    // subginery is shown alone and another unit is selected: with unit 41 selected, unit 40 gets
    // false and unit 41 true. A selection of -1, also used when there are no settings, gives true
    // for all units.
    MnemoControl::setFullScreenMode(selected == -1 || selected == devId() || !exclusive);
    MnemoControl::updateColors();

    const Logic::AirSubgineryColors &palette = airPalette();
    const Logic::LightingSubgineryColors &lighting = lightingPalette();
    MnemoSurface *body = part('S');
    // Read apart from valid() so that a failure shows in its own colour even when the other values
    // are invalid.
    const bool failed = airFlagSet(equipment()->failure());
    if (valid() && !failed) {
        // With the bar open both fill and edge turn invisible, which uncovers the components
        // inside the body. Otherwise the fill tells on from off, while the edge keeps the same
        // colour in both states.
        if (body) {
            if (m_fullScreenMode) {
                body->fill = body->edge = lighting.dimmingLightInvisible;
            } else {
                body->fill = equipment()->on()->stored().value ? palette.ventilationUnitSurfaceFill : palette.inDisabled;
                body->edge = palette.ventilationUnitSurfaceFill;
            }
        }
        // The pipes are coloured on this path alone; during a failure or with invalid values they
        // keep their last colour.
        if (MnemoSurface *pipes = part('P'))
            pipes->fill = pipes->edge = palette.ventilationUnitPipeFill;
        return;
    }
    if (body && !m_fullScreenMode) {
        if (failed) {
            body->fill = body->edge = ventUnitFailureColour();
        } else {
            body->edge = lighting.lightInvalid;
            body->fill = lighting.dimmingLightInvisible;
        }
        // The pulse goes into the alpha after the fill has been set, since assigning a colour
        // replaces the alpha too. Only the fill blinks; the edge stays steady.
        body->fill.setAlphaF(attentionPulse());
    }
    // The blink goes on.
    setChanged();
}

// The flag is stored before the signal goes out, so a listener that reads the property sees the
// new value. A unit without a scene still changes and reports its mode, but has no component
// controls to pass it to.
void VentilationUnitControl::setFullScreenMode(bool on)
{
    if (m_fullScreenMode == on)
        return;
    m_fullScreenMode = on;
    emit fullScreenModeChanged();
    Mnemo *mnemo = scene();
    if (!mnemo)
        return;
    for (const auto &component : *equipment()->components()) {
        if (!component)
            continue;
        // A component may have no control in this scene; both casts then give null and it is
        // skipped.
        MnemoControl *control = mnemo->findControl(component->devId());
        if (auto *air = qobject_cast<BaseAirControl *>(control))
            air->setFullScreen(on);
        else if (auto *generic = qobject_cast<GenericsControl *>(control))
            generic->setFullScreenMode(on);
    }
}

// Stored values are hundredths of a kelvin: 29465 is 294.65 K, or 21.5 degrees Celsius. NaN lets
// the bar tell a missing set-point from a real 0 degrees.
double VentilationUnitControl::targetCelsius() const
{
    const auto &target = equipment()->targetTemperature()->stored();
    return target.isValid() ? System::kelvinHundredthsToCelsius(target.value) : qQNaN();
}

// Turns 21.5 into (21.5 + 273.15) * 100 = 29465. Rounding comes before the cast because a cast to
// int would cut off the fraction, and floating-point results can lie just below the whole number.
// The clamp keeps the value within 16 unsigned bits: -300 degrees would give -2685 and is written
// as 0. NaN and infinity are refused first, as neither converts to an int.
void VentilationUnitControl::setTargetCelsius(double celsius)
{
    if (!std::isfinite(celsius))
        return;
    const double hundredths = std::round((celsius + 273.15) * 100.0);
    equipment()->targetTemperature()->setValue(QVariant(int(std::clamp(hundredths, 0.0, 65535.0))));
}

// Location 0 stands for none here, whether the project names no location or there is no project at
// all; the call then leaves a debug line and changes nothing.
void VentilationUnitControl::openBarInLocation()
{
    Mnemo *mnemo = scene();
    const Logic::Entities::Project *project = mnemo ? mnemo->project() : nullptr;
    const int locationId = project ? project->locationIdWithActiveControl(devId()) : 0;
    if (locationId == 0) {
        qDebug().noquote() << QStringLiteral("Ventilation unit %1 opens no bar: no location shows its control")
                                  .arg(devId());
        return;
    }
    openBar(locationId);
}

// Every check comes before the first change, so an early return leaves the scene untouched. The
// open bar is recognised by m_fullScreenMode, which is set at the end and cleared when the bar
// closes or is destroyed.
void VentilationUnitControl::openBar(int targetLocId)
{
    if (m_fullScreenMode)
        return;
    Mnemo *mnemo = scene();
    const MnemoModel *owner = model();
    RootUIControl *root = RootUIControl::instance();
    if (!mnemo || !owner || !root)
        return;
    const Bam::Control *record = ventUnitControlRecord(devId(), targetLocId, owner->id());
    if (!record || !record->controlArrangement)
        return;
    // Copied by value because the delayed camera move below runs after this method has returned.
    const Bam::Arrangement arrangement = *record->controlArrangement;

    // The bar first: one that cannot be made leaves the location, the
    // scene's look, its navigation and the parts as they were.
    const QVariantMap options{{QStringLiteral("objectName"), equipment()->name()},
                              {QStringLiteral("object"), barObject(equipment())},
                              {QStringLiteral("control"), QVariant::fromValue<QObject *>(this)}};
    ModalBar *bar =
        makeModalBar(QLatin1String(barName), options, QStringLiteral("Ventilation unit %1").arg(devId()));
    if (!bar)
        return;

    // Remembered before the switch, since barClosed needs it to find the way back. The instant
    // mode makes the location change without an animation and stays on until the bar has gone.
    m_rememberedLocId = root->currentLocId();
    if (targetLocId != m_rememberedLocId) {
        mnemo->animator()->setInstant(true);
        root->setCurrentLocId(targetLocId);
    }
    m_barScene = mnemo;
    // Reset for each new bar and before it opens: barDestroyed uses it to tell a bar that closed
    // properly from one that was just deleted.
    m_barClosed = false;
    connect(bar, &ModalBar::closed, this, [this, targetLocId] { barClosed(targetLocId); });
    connect(bar, &ModalBar::destroyed, this, &VentilationUnitControl::barDestroyed);
    bar->open();

    // The camera moves once the location switch has settled; a control or
    // scene gone meanwhile gets nothing.
    QPointer<Mnemo> guard(mnemo);
    QTimer::singleShot(100, this, [guard, arrangement] {
        if (!guard)
            return;
        guard->animator()->setArrangement(Logic::Entities::Arrangement(&arrangement), false);
        guard->calcLVis();
        emit guard->arrChanged();
    });

    // Comes after the bar is open and the old location is remembered. Setting the mode hands it to
    // the components and makes the next repaint hide the body; barClosed goes back in the same
    // order, scene first and mode second.
    darkenSceneForBar(*mnemo);
    setFullScreenMode(true);
    setChanged();
}

namespace {

// The kind text and the parameter text of a component's chart.
struct VentChartTexts
{
    const char *kind;
    const char *pattern;
    const char *caption;
};

// Language keys for the component kinds that chart a value. In the patterns %1 takes the
// parameter's caption, a lone % is the percent sign itself, and %2 is left for ventChartParameter
// to fill. Other kinds get three null pointers, which callers must test before using them as keys.
VentChartTexts ventChartTexts(Bam::EngineryType::Enum type)
{
    using E = Bam::EngineryType;
    switch (type) {
    case E::InflowDuctFan: return {"engineryDuctFanInFlowCaption", "%1, %2", "engineryDuctFanStateCaption"};
    case E::OutflowDuctFan: return {"engineryDuctFanOutFlowCaption", "%1, %2", "engineryDuctFanStateCaption"};
    case E::InflowAirValve: return {"engineryAirValveInflowCaption", "%1, %", "engineryAirValvePositionLevelCaption"};
    case E::OutflowAirValve:
        return {"engineryAirValveOutflowCaption", "%1, %", "engineryAirValvePositionLevelCaption"};
    case E::HeaterWaterValve:
        return {"engineryWaterValveHeaterCaption", "%1, %", "engineryWaterValvePositionLevelCaption"};
    case E::CoolerWaterValve:
        return {"engineryWaterValveCoolerCaption", "%1, %", "engineryWaterValvePositionLevelCaption"};
    case E::HeaterWaterPump: return {"engineryWaterPumpHeaterCaption", "%1, %2", "engineryWaterPumpStateCaption"};
    case E::CoolerWaterPump: return {"engineryWaterPumpCoolerCaption", "%1, %2", "engineryWaterPumpStateCaption"};
    case E::DuctTemperatureSensor:
    case E::ImmersionTemperatureSensor:
        return {"engineryThermoSensorCaption", "%1, \u0970C", "engineryThermoSensorTemperatureCaption"};
    case E::DuctHumiditySensor:
        return {"engineryDuctHumiditySensorCaption", "%1, %", "engineryDuctHumiditySensorHumidityCaption"};
    case E::AirDifferentialPressureSensor:
        return {"engineryAirPressureSensorCaption", "%1%2", "engineryAirPressureSensorPressureDropCaption"};
    default: return {nullptr, nullptr, nullptr};
    }
}

// Builds the parameter text in two passes: the caption goes in first, and a %2 still standing
// afterwards is replaced here. Kinds without a pattern give an empty text.
QString ventChartParameter(Bam::EngineryType::Enum type)
{
    const VentChartTexts texts = ventChartTexts(type);
    if (!texts.pattern)
        return QString();
    QString parameter = chartCaption(texts.pattern, texts.caption);
    if (!parameter.contains(QLatin1String("%2")))
        return parameter;
    // On/off kinds name the scale; the pressure drop names its unit after ", ".
    if (type == Bam::EngineryType::AirDifferentialPressureSensor) {
        // The unit comes from the text that normally formats a value, with its %1 turned into the
        // separator: a text of "%1Pa" would become ", Pa". The local copy is needed because
        // replace changes the string in place.
        QString unit = Langpack::textOf("engineryAirPressureSensorPressureDropValue");
        return parameter.replace(QLatin1String("%2"), unit.replace(QLatin1String("%1"), QLatin1String(", ")));
    }
    return parameter.replace(QLatin1String("%2"), Langpack::textOf("commonOnOff"));
}

} // namespace

// Collects the chart assistants in the order of the unit's components, so that order is also the
// order of the charts. An indicator can add several, one for each of its managers; another
// component adds one at most, and one that yields no assistant is passed over.
void VentilationUnitControl::showGraphBar()
{
    namespace Entities = Logic::Entities;
    Entities::VentilationUnitObject *unit = equipment();
    if (!unit)
        return;
    std::vector<Entities::ChartAssistant *> assistants;
    for (const auto &component : *unit->components()) {
        Entities::EngineryShell *shell = component.data();
        if (auto *indicator = qobject_cast<Entities::IndicatorObject *>(shell)) {
            const std::vector<Entities::MetricParams> metrics = indicator->metricsParams();
            for (Entities::MetricsAssistantMgr *manager : indicator->assistantMgrs()) {
                Entities::ChartAssistant *assistant = manager ? manager->assistant(this) : nullptr;
                if (!assistant)
                    continue;
                // Manager and metric are matched by the manager's tag and the metric's name.
                // Without a match the chart still appears, with the indicator's name alone.
                const auto metric = std::find_if(metrics.cbegin(), metrics.cend(), [manager](const auto &each) {
                    return each.name == manager->getTag();
                });
                const QString name = indicator->record().displayName();
                if (metric == metrics.cend())
                    assistant->setInfo(name, QString(), QString());
                else
                    assistant->setInfo(name, QString(),
                                       IndicatorLabelControl::chartParameter(metric->title, metric->units));
                assistants.push_back(assistant);
            }
            // An indicator is finished here and must not fall through to the single-assistant case
            // below.
            continue;
        }
        auto *manager = qobject_cast<Entities::IChartAssistantMgr *>(shell);
        Entities::ChartAssistant *assistant = manager ? manager->assistant(shell) : nullptr;
        if (!assistant)
            continue;
        const VentChartTexts texts = ventChartTexts(shell->type());
        assistant->setInfo(shell->projectName(), texts.kind ? Langpack::textOf(texts.kind) : QString(),
                           ventChartParameter(shell->type()));
        assistants.push_back(assistant);
    }
    openChartBar(assistants, {{QStringLiteral("captionPrefix"), Langpack::textOf("engineryVentilationUnitCaption")},
                              {QStringLiteral("captionSuffix"), unit->projectName()}});
}

void VentilationUnitControl::restoreScene()
{
    if (m_barScene)
        restoreSceneAfterBar(*m_barScene);
}

// Runs when the bar reports that it has closed. m_barClosed is set first so that the later
// destruction of the same bar does not restore a second time.
void VentilationUnitControl::barClosed(int targetLocId)
{
    m_barClosed = true;
    restoreScene();
    if (m_fullScreenMode)
        setFullScreenMode(false);
    QPointer<Mnemo> guard(m_barScene);
    if (guard) {
        // If the bar opened in the location already on screen, only the camera goes back, and it
        // may animate. Otherwise the scene returns to the remembered location at once, without an
        // animation.
        if (m_rememberedLocId == targetLocId) {
            guard->animator()->resetArrangement(false);
            guard->calcLVis();
        } else if (RootUIControl *root = RootUIControl::instance()) {
            guard->animator()->setInstant(true);
            root->setCurrentLocId(m_rememberedLocId);
        }
    }
    setChanged();
    // Instant mode has to last until the location switch is through, so it ends after a delay. The
    // guarded pointer covers a scene deleted in those 300 ms, and with this as context the timer
    // does nothing once the control is gone.
    QTimer::singleShot(300, this, [guard] {
        if (guard)
            guard->animator()->setInstant(false);
    });
}

// Catches a bar deleted without closing, for which barClosed never ran; otherwise the scene would
// stay dark and the body hidden.
void VentilationUnitControl::barDestroyed()
{
    // A bar that closed first has restored everything and ends the instant
    // mode itself once the location switch is done.
    if (m_barClosed)
        return;
    restoreScene();
    if (m_fullScreenMode)
        setFullScreenMode(false);
    if (m_barScene)
        m_barScene->animator()->setInstant(false);
}

} // namespace Quor::Ferlo::Engine::Controls
