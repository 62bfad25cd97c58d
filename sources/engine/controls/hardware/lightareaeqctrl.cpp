/*
 * Connects a lighting area's units with its page. On completion the editors are bound to the
 * units, change signals are connected, values are requested and the chart is set up. Edits stay in
 * the bound views until set() collects the changed ones into one bundle or doCancel() refreshes
 * them from the units; discovery mode and the current profile bypass this and are sent at once.
 * The chart is fed by a timer and by reported changes, and its time window follows the line
 * series, whose first and last points bound all scrolling.
 */
#include "engine/controls/hardware/lightareaeqctrl.h"

#include "app/enumhelpers.h"
#include "engine/controls/hardware/writeback.h"
#include "engine/langpack.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/storedchannelview.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/project.h"
#include "logic/entities/requestbuilders.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"
#include "zenkot/itemfactories.h"
#include "zenkot/units/jifrllighting.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimerEvent>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace Quor::Ferlo::Logic::HardwareControls {

namespace {

using LightAreaClass = Zenkot::ClassId;

// What load asks the controller for, in this order; neither the current
// profile nor the buttons are among them.
constexpr int lightAreaLoadClassIds[] = {
    LightAreaClass::LightingArea_On,               LightAreaClass::LightingArea_Discovery,
    LightAreaClass::LightingArea_TuningType,       LightAreaClass::LightingArea_OccupancyLevel,
    LightAreaClass::LightingArea_VacancyLevel,     LightAreaClass::LightingArea_TargetLuminosity,
    LightAreaClass::LightingArea_Hysteresis,       LightAreaClass::LightingArea_TuningSpeed,
    LightAreaClass::LightingArea_OccupancyAction,  LightAreaClass::LightingArea_OccupancyScene,
    LightAreaClass::LightingArea_VacancyAction,    LightAreaClass::LightingArea_VacancyScene,
    LightAreaClass::LightingArea_Presence,         LightAreaClass::LightingArea_Luminosity,
    LightAreaClass::LightingArea_Profiles,
};

// A JSON number that is a whole number, as an int; 0 for anything else.
int lightAreaWholeNumber(const QJsonValue &value)
{
    // A string such as "7" gives 0 here, as does 2.5, while 3.0 gives 3. The range is tested
    // before the cast because converting a double outside int's range is undefined behaviour;
    // 3000000000 therefore becomes 0.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return 0;
    return int(number);
}

// A preset as the controller takes it: the page offers the presets' numbers
// as the keys of the preset map (decimal text).
int lightAreaPresetNumber(const QJsonValue &value)
{
    // The text must be a decimal number as a whole: "12" gives 12 and "12a" gives 0. A value that
    // is no string takes the same path as a button index.
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().toInt(&ok, 10);
        return ok ? number : 0;
    }
    return lightAreaWholeNumber(value);
}

// The editor's value may be a JSON array or a variant list, and both are brought to one form for
// appendButtons(). A value that is neither counts as an empty list.
QJsonArray lightAreaEditedArray(const QVariant &value)
{
    if (value.userType() == QMetaType::QJsonArray)
        return value.toJsonArray();
    if (value.canConvert<QVariantList>())
        return QJsonArray::fromVariantList(value.toList());
    return {};
}

} // namespace

LightAreaEqCtrl::LightAreaEqCtrl(QQuickItem *parent) : EquipmentControl(parent) {}

LightAreaEqCtrl::~LightAreaEqCtrl() = default;

// The position in this list is the View value, so names()[TuningType] is "tuningType". Both must
// be changed together: a swapped pair would bind an editor to the wrong page property, and a name
// left out would compile and leave a null pointer at the end.
const std::array<const char *, LightAreaEqCtrl::ViewCount> &LightAreaEqCtrl::names()
{
    static const std::array<const char *, ViewCount> list = {
        "onoff",        "tuningType",       "occupancyAction", "vacancyAction", "occupancyLevel",
        "vacancyLevel", "targetLuminosity", "hysteresis",      "tuningSpeed",   "occupancyScene",
        "vacancyScene", "presence",         "profiles",        "buttons"};
    return list;
}

// An empty function brings back the system clock, because now() tests it on each call. A clock set
// after initChart() affects later points but not the window already placed.
void LightAreaEqCtrl::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

qint64 LightAreaEqCtrl::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// The view, its root control and the project may each be absent. Callers must accept null, and
// updatePresets() then offers an empty map.
Entities::Project *LightAreaEqCtrl::presetsProject() const
{
    const Engine::QuorView *view = Engine::QuorView::instance();
    const Engine::RootUIControl *root = view ? view->rootControl() : nullptr;
    return root ? root->project() : nullptr;
}

void LightAreaEqCtrl::componentComplete()
{
    EquipmentControl::componentComplete();
    if (!m_enginery)
        return;
    // Both interfaces are needed or neither is kept. Elsewhere a non-null m_lightingArea is
    // therefore enough to tell that m_onOff and the enginery were there at completion.
    m_onOff = dynamic_cast<Zenkot::JIFRLOn *>(m_enginery.data());
    m_lightingArea = dynamic_cast<Zenkot::JIFRLLightingArea *>(m_enginery.data());
    if (!m_onOff || !m_lightingArea) {
        m_onOff = nullptr;
        m_lightingArea = nullptr;
        return;
    }
    Zenkot::JIFRLLightingArea *area = m_lightingArea;

    updatePresets();
    updateButtonsNames();
    setProperty("controlCurrentProfile", enumValueToKey(area->currentProfile()->stored().value));

    // Each entry carries its own View, so the order of this table is free and need not match the
    // enum. The View selects both the page property name and the slot in m_views.
    const auto &name = names();
    const std::pair<View, IStoredChannel *> bindings[] = {
        {OnOff, m_onOff->on()},
        {OccupancyAction, area->occupancyAction()},
        {OccupancyLevel, area->occupancyLevel()},
        {OccupancyScene, area->occupancyScene()},
        {VacancyAction, area->vacancyAction()},
        {VacancyLevel, area->vacancyLevel()},
        {VacancyScene, area->vacancyScene()},
        {TargetLuminosity, area->tarLuminosity()},
        {TuningType, area->tuningType()},
        {TuningSpeed, area->tuningSpeed()},
        {Hysteresis, area->hysteresis()},
        {Presence, area->presence()},
        {Profiles, area->profiles()},
        {Buttons, area->buttons()},
    };
    for (const auto &[view, unit] : bindings)
        m_views[view] = bindChannel(name[view], unit);

    if (Entities::Project *project = presetsProject())
        connect(project, &Entities::Project::presetsChanged, this, &LightAreaEqCtrl::updatePresets);
    connect(area->discovery(), &QMutable::changed, this, &LightAreaEqCtrl::updateDiscovery);
    connect(area->luminosity(), &QMutable::changed, this, &LightAreaEqCtrl::updateCurLuminocity);
    connect(area->presence(), &QMutable::changed, this, &LightAreaEqCtrl::updatePresence);
    // The profile made current shows once the controller reports it.
    connect(area->currentProfile(), &QMutable::changed, this, &LightAreaEqCtrl::updateCurrentProfile);
    // The mode the area already reported: the page reopened on a live area.
    updateDiscovery(true);

    // The request goes out only after the editors are bound and the signals connected, so that the
    // answers have somewhere to arrive.
    updateInfo();
    if (initialGet())
        load(true);
    // The chart comes last. A luminosity reported before this point still updates the number on
    // the page but leaves no point, since appendPoint() ignores a null series.
    initChart();
}

void LightAreaEqCtrl::load(bool)
{
    if (m_enginery)
        m_enginery->requestValues(lightAreaLoadClassIds, int(std::size(lightAreaLoadClassIds)));
}

// Each editor is compared with its unit's stored value, and only differences enter the bundle.
// Every view is tested for null first, so a page without some editor saves the rest. Presence is
// bound for display and has no part here.
void LightAreaEqCtrl::set()
{
    if (!m_enginery || !m_lightingArea)
        return;
    Zenkot::JIFRLLightingArea *area = m_lightingArea;
    Entities::EngineryShell *shell = m_enginery.data();
    const auto address = [shell](int classId) { return shell->address(classId, true); };
    QVector<Zenkot::SynItem *> bundle;

    if (QObject *view = m_views[OnOff])
        appendIfChanged<bool>(m_onOff->on()->stored().value, view, "value", bundle,
                              address(LightAreaClass::LightingArea_On));
    if (QObject *view = m_views[TuningType])
        appendEnumIfChanged<Zenkot::TuningType::Enum>(area->tuningType()->stored().value, view, "value", bundle,
                                                      address(LightAreaClass::LightingArea_TuningType), QString());
    if (QObject *view = m_views[OccupancyAction])
        appendEnumIfChanged<Zenkot::OccupancyAction::Enum>(area->occupancyAction()->stored().value, view, "value",
                                                           bundle, address(LightAreaClass::LightingArea_OccupancyAction),
                                                           QString());
    if (QObject *view = m_views[OccupancyLevel])
        appendIfChanged<double>(area->occupancyLevel()->stored().value, view, "value", bundle,
                                address(LightAreaClass::LightingArea_OccupancyLevel));
    // Scenes do not use the common comparison, because their editor can also hold -1 for no
    // choice, which must not be sent.
    appendScene(bundle, OccupancyScene, LightAreaClass::LightingArea_OccupancyScene,
                area->occupancyScene()->stored().value);
    if (QObject *view = m_views[VacancyAction])
        appendEnumIfChanged<Zenkot::VacancyAction::Enum>(area->vacancyAction()->stored().value, view, "value", bundle,
                                                         address(LightAreaClass::LightingArea_VacancyAction), QString());
    if (QObject *view = m_views[VacancyLevel])
        appendIfChanged<double>(area->vacancyLevel()->stored().value, view, "value", bundle,
                                address(LightAreaClass::LightingArea_VacancyLevel));
    appendScene(bundle, VacancyScene, LightAreaClass::LightingArea_VacancyScene, area->vacancyScene()->stored().value);
    if (QObject *view = m_views[TargetLuminosity])
        appendIfChanged<quint16>(area->tarLuminosity()->stored().value, view, "value", bundle,
                                 address(LightAreaClass::LightingArea_TargetLuminosity));
    if (QObject *view = m_views[Hysteresis])
        appendIfChanged<quint16>(area->hysteresis()->stored().value, view, "value", bundle,
                                 address(LightAreaClass::LightingArea_Hysteresis));
    if (QObject *view = m_views[TuningSpeed])
        appendIfChanged<double>(area->tuningSpeed()->stored().value, view, "value", bundle,
                                address(LightAreaClass::LightingArea_TuningSpeed));
    if (QObject *view = m_views[Profiles])
        appendIfChanged<QJsonObject>(area->profiles()->stored().value, view, "value", bundle,
                                     address(LightAreaClass::LightingArea_Profiles));
    appendButtons(bundle);

    // With no edits the bundle stays empty and nothing is sent.
    if (!bundle.isEmpty())
        m_enginery->send(bundle);
}

// With scene 5 stored, an edited 5 or -1 adds nothing, and an edited 7 adds one item holding 7.
void LightAreaEqCtrl::appendScene(QVector<Zenkot::SynItem *> &bundle, View view, int classId, quint8 current) const
{
    const Engine::StoredChannelView *editor = m_views[view];
    if (!editor)
        return;
    // A value that is no number reads as 0; -1 is "no scene chosen".
    const int edited = editor->value().toInt();
    // The stored byte is widened to int rather than the edit narrowed: as a quint8, -1 would turn
    // into 255 and could be taken for a scene.
    if (edited == -1 || edited == int(current))
        return;
    bundle.append(Zenkot::makeSetItem<int>(edited, m_enginery->address(classId, true)));
}

// Whether to send is decided by the editor's own changed flag, not by comparing arrays. The list
// goes out whole, even if one button was edited. An entry with index 2 and preset "4" is sent as
// index 2 and preset 4, and an entry that is no object becomes 0 and 0.
void LightAreaEqCtrl::appendButtons(QVector<Zenkot::SynItem *> &bundle) const
{
    const Engine::StoredChannelView *editor = m_views[Buttons];
    if (!editor || !editor->changed())
        return;
    // Exactly the two members the controller reads; whatever else the page
    // keeps on a button stays on the page.
    QJsonArray buttons;
    for (const QJsonValue &entry : lightAreaEditedArray(editor->value())) {
        const QJsonObject button = entry.toObject();
        buttons.append(QJsonObject{
            {QStringLiteral("index"), lightAreaWholeNumber(button.value(QStringLiteral("index")))},
            {QStringLiteral("preset"), lightAreaPresetNumber(button.value(QStringLiteral("preset")))}});
    }
    bundle.append(Zenkot::makeSetItem<QJsonArray>(
        buttons, m_enginery->address(LightAreaClass::LightingArea_Buttons, true)));
}

void LightAreaEqCtrl::doCancel()
{
    // This guard also covers updateButtonsNames(), which uses the area and the enginery without
    // testing them.
    if (!m_lightingArea)
        return;
    updateButtonsNames();
    for (int view = 0; view < ViewCount; ++view) {
        // Presence is a reading and not an edit, since set() never sends it, so there is nothing
        // to take back.
        if (view != Presence && m_views[view])
            m_views[view]->refresh();
    }
}

// The request is sent immediately, apart from set(). The page's "discovery" property is not
// touched here; it follows in updateDiscovery() once the unit has a settled value.
void LightAreaEqCtrl::setDiscovery(bool on)
{
    if (!m_enginery)
        return;
    QVector<Zenkot::SynItem *> bundle;
    Entities::makeDiscoveryRequest(on, bundle, m_enginery->address(LightAreaClass::LightingArea_Discovery, true));
    m_enginery->send(bundle);
}

// The profile travels in a bundle of its own, so edits still open in the editors are neither sent
// nor lost by switching profiles.
void LightAreaEqCtrl::saveCurrentProfile(const QString &profile)
{
    if (!m_enginery)
        return;
    // An unknown name is reported by the lookup and goes nowhere: -1 is no
    // profile the controller could make current.
    const Zenkot::Profiles::Enum value = enumKeyToValue<Zenkot::Profiles::Enum>(profile);
    if (int(value) < 0)
        return;
    QVector<Zenkot::SynItem *> bundle{
        WriteBack::makeSetItem(m_enginery->address(LightAreaClass::LightingArea_CurrentProfile, true),
                               new Zenkot::EnumData<Zenkot::Profiles::Enum>(value, QString()))};
    m_enginery->send(bundle);
}

// A name is found in two steps: the button's index gives a provider id, and the id is then looked
// up among the enginery's providers. Exactly one text is added per stored button, with the
// "unknown" text where a step fails, so position n in the names belongs to position n in the
// stored list. Callers must have checked the area.
void LightAreaEqCtrl::updateButtonsNames()
{
    QStringList texts;
    const QString unknown = Engine::Langpack::textOf("barInspectorLightAreaUnknownButton");
    for (const QJsonValue &entry : m_lightingArea->buttons()->stored().value) {
        const int index = entry.toObject().value(QStringLiteral("index")).toInt(0);
        const int providerId = m_enginery->ingredientProviderId(int(Bam::IngredientType::Button), index);
        QString text = unknown;
        // An id of -1 means that no provider belongs to this index, and the search is skipped.
        if (providerId != -1) {
            const auto &providers = m_enginery->providers();
            const auto found = std::find_if(providers.begin(), providers.end(), [providerId](const auto &provider) {
                return provider && provider->id() == providerId;
            });
            if (found != providers.end())
                text = (*found)->name();
        }
        texts.append(text);
    }
    setProperty("buttonsNames", texts);
}

void LightAreaEqCtrl::updatePresets()
{
    const Entities::Project *project = presetsProject();
    setProperty("daliButtonsPresets", project ? project->presets() : QVariantMap());
}

// Validity is published on every change but the value only when settled. While a change is
// pending, the page can thus mark the mode as uncertain and still show the last settled one.
void LightAreaEqCtrl::updateDiscovery(bool settled)
{
    if (!m_lightingArea)
        return;
    const auto &stored = m_lightingArea->discovery()->stored();
    setProperty("discoveryIsValid", stored.isValid());
    if (settled)
        setProperty("discovery", stored.value);
}

void LightAreaEqCtrl::updateCurrentProfile(bool settled)
{
    if (settled && m_lightingArea)
        setProperty("controlCurrentProfile", enumValueToKey(m_lightingArea->currentProfile()->stored().value));
}

// Presence is drawn as 1.0 or 0.0, with one point per settled report. The series pointer is null
// until initChart() has run, and reports before that are dropped.
void LightAreaEqCtrl::updatePresence(bool settled)
{
    if (!settled || !m_lightingArea || !m_presenceSeries)
        return;
    appendPoint(m_presenceSeries, m_lightingArea->presence()->stored().value ? 1.0 : 0.0);
}

// The settled flag is ignored on purpose of the two series: the stored value's own validity
// decides which of them gets the point.
void LightAreaEqCtrl::updateCurLuminocity(bool)
{
    if (!m_lightingArea)
        return;
    const auto &stored = m_lightingArea->luminosity()->stored();
    setProperty("curLuminocity", int(stored.value));
    appendPoint(stored.isValid() ? m_validSeries : m_invalidSeries, stored.value);
    // The window is placed by the newest line sample from the timer, not by the point just added,
    // so it moves only as far as the line reaches.
    followLatest();
    growValueAxis(stored.value);
}

// The stored value is sampled even when nothing was reported, so the line keeps advancing while
// the luminosity is constant. The point must be added before followLatest(), which reads the
// newest sample from the line series.
void LightAreaEqCtrl::timerEvent(QTimerEvent *)
{
    if (!m_lightingArea)
        return;
    const quint16 luminosity = m_lightingArea->luminosity()->stored().value;
    setProperty("curLuminocity", int(luminosity));
    appendPoint(m_lineSeries, luminosity);
    followLatest();
    growValueAxis(luminosity);
}

// The page supplies the axes and series as object properties. A property that is absent or of
// another type gives null through qobject_cast, and the chart methods test for that, so a page may
// lack any of them.
void LightAreaEqCtrl::initChart()
{
    const auto pageObject = [this](const char *name) { return property(name).value<QObject *>(); };
    m_xAxis = qobject_cast<QtCharts::QDateTimeAxis *>(pageObject("xAxis"));
    m_yAxis = qobject_cast<QtCharts::QValueAxis *>(pageObject("yAxis"));
    m_lineSeries = qobject_cast<QtCharts::QXYSeries *>(pageObject("lineSeries"));
    m_validSeries = qobject_cast<QtCharts::QXYSeries *>(pageObject("validSeries"));
    m_invalidSeries = qobject_cast<QtCharts::QXYSeries *>(pageObject("invalidSeries"));
    m_presenceSeries = qobject_cast<QtCharts::QXYSeries *>(pageObject("presenceSeries"));
    // There are no samples yet, so the window starts at the present and the line grows into it
    // from the left.
    setTimeWindow(now());
    // The timer id is kept so that a second call would not start another timer.
    if (!m_timerId)
        m_timerId = startTimer(sampleIntervalMs, Qt::CoarseTimer);
}

void LightAreaEqCtrl::appendPoint(QtCharts::QXYSeries *series, double value)
{
    if (!series)
        return;
    // The x value is the time in milliseconds since the epoch; a double holds present-day times of
    // this size exactly.
    series->append(double(now()), value);
    // The limit works out at 12 * 3600 * 1000 / 500 = 86400 points. The 86401st makes the excess
    // 1, and one point is removed from the front, where the oldest lies.
    const int excess = series->count() - maxChartPoints;
    if (excess > 0)
        series->removePoints(0, excess);
}

// Points are appended in the order they are taken, so the first and last positions stand for the
// earliest and latest times. On false the two arguments keep what the caller put in them.
bool LightAreaEqCtrl::sampleSpan(qint64 &first, qint64 &last) const
{
    if (!m_lineSeries || m_lineSeries->count() == 0)
        return false;
    first = qint64(m_lineSeries->at(0).x());
    last = qint64(m_lineSeries->at(m_lineSeries->count() - 1).x());
    return true;
}

void LightAreaEqCtrl::setTimeWindow(qint64 startMs)
{
    if (!m_xAxis)
        return;
    m_xAxis->setMin(QDateTime::fromMSecsSinceEpoch(startMs));
    m_xAxis->setMax(QDateTime::fromMSecsSinceEpoch(startMs + chartSpanMs));
}

// The signal is emitted even if the value stays the same, which is why the callers compare before
// calling.
void LightAreaEqCtrl::setFollowChart(bool follow)
{
    m_followChart = follow;
    emit followChartChanged();
}

void LightAreaEqCtrl::followLatest()
{
    qint64 first = 0;
    qint64 last = 0;
    if (!m_followChart || !sampleSpan(first, last))
        return;
    // With samples from second 0 to 300 the window is 120 to 300. With samples only up to second
    // 100 the difference is -80, and the first sample's time, 0, is taken instead, leaving room on
    // the right.
    setTimeWindow(std::max(last - chartSpanMs, first));
}

// For a value of zero or more the lower end is 0, and the upper end is never reduced: with a
// maximum of 500, a value of 300 keeps 0 to 500 and 800 gives 0 to 800.
void LightAreaEqCtrl::growValueAxis(double value)
{
    if (m_yAxis)
        m_yAxis->setRange(std::min(value, 0.0), std::max(value, m_yAxis->max()));
}

// The window's start is remembered because chartMoved() measures the whole drag from the press and
// not from the previous move.
void LightAreaEqCtrl::chartPressed()
{
    if (m_xAxis)
        m_pressedMin = m_xAxis->min();
}

void LightAreaEqCtrl::chartMoved(double distance)
{
    qint64 first = 0;
    qint64 last = 0;
    if (!m_lightingArea || !m_xAxis || !sampleSpan(first, last))
        return;
    // Following stops first, since the next sample would otherwise pull the window back from under
    // the drag.
    if (m_followChart)
        setFollowChart(false);
    // A move without a press starts where the window is.
    const QDateTime pressed = m_pressedMin.isValid() ? m_pressedMin : m_xAxis->min();
    // The shift is cut to whole seconds towards zero. A distance of 0.25 is 0.25 * 180 = 45
    // seconds, or 45000 ms, and 0.005 is 0.9 seconds and moves nothing.
    qint64 start = pressed.toMSecsSinceEpoch() + qint64(std::trunc(distance * (chartSpanMs / 1000))) * 1000;
    // A window reaching past the newest sample is set to end there, and following resumes. With
    // the last sample at second 400, a start of 250 would end at 430, so the start becomes 220.
    if (last < start + chartSpanMs) {
        start = last - chartSpanMs;
        if (!m_followChart)
            setFollowChart(true);
    }
    // This limit comes after the previous one because stepping back from the newest sample can
    // land before the first while less than 180 seconds are recorded.
    start = std::max(start, first);
    setTimeWindow(start);
}

void LightAreaEqCtrl::chartToLeft()
{
    if (!m_lightingArea)
        return;
    // Following is switched off even without samples; the window itself moves only if there is a
    // first sample to go to.
    if (m_followChart)
        setFollowChart(false);
    qint64 first = 0;
    qint64 last = 0;
    if (sampleSpan(first, last))
        setTimeWindow(first);
}

void LightAreaEqCtrl::chartToRight()
{
    if (!m_lightingArea)
        return;
    // The flag must be set before followLatest(), which does nothing while following is off.
    if (!m_followChart)
        setFollowChart(true);
    followLatest();
}

} // namespace Quor::Ferlo::Logic::HardwareControls
