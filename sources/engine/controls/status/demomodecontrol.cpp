/*
 * Runs two independent timer-driven shows over lists of lights and alarm sensors gathered from the
 * project's models. updateProject rebuilds the lists and decides whether the demo is ready; the
 * away processor's signals start and stop the lighting timer, and clicked starts and stops the
 * alarm timer. Each tick uses draw() to pick what to change. The alarm timer itself is the record
 * of whether the alarm show runs, so no separate flag has to be kept in step with it.
 */
#include "engine/controls/status/demomodecontrol.h"

#include "engine/awayprocessor.h"
#include "engine/langpack.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/alerts.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/ialertcontroller.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/lighting/lightingobject.h"
#include "logic/entities/project.h"
#include "system/conversions.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include <QColor>
#include <QSet>

namespace Quor::Ferlo::Engine::Controls {

using Logic::Entities::EngineryObject;
using Logic::Entities::IAlertObjectWDemo;
using Logic::Entities::ILightingObject;

namespace {

// The mode OperReportControl switches on while it walks. It is checked only when a show is about
// to start, and a missing session counts as off.
bool demoOperReportMode()
{
    const System::SessionSettings *session = System::SessionSettings::instance();
    return session && session->operReportMode();
}

} // namespace

DemoModeControl::DemoModeControl(QObject *parent)
    : StatusControl(parent)
{
    m_lightingDemoTimer.setInterval(1000);
    m_alarmDemoTimer.setInterval(10000);
    connect(&m_lightingDemoTimer, &QTimer::timeout, this, &DemoModeControl::onLightingDemoTimer);
    connect(&m_alarmDemoTimer, &QTimer::timeout, this, &DemoModeControl::onAlarmDemoTimer);
    // The root control and the view are looked up once, so both must exist before this control is
    // built. Otherwise it hears no project changes or no absences.
    if (RootUIControl *root = RootUIControl::instance())
        connect(root, &RootUIControl::projectChanged, this, &DemoModeControl::updateProject);
    if (QuorView *view = QuorView::instance()) {
        if (view->awayProcessor) {
            connect(view->awayProcessor, &AwayProcessor::away, this, &DemoModeControl::userAway);
            connect(view->awayProcessor, &AwayProcessor::back, this, &DemoModeControl::userBack);
        }
    }
    setLogo(QStringLiteral("image://ferlo/Classic/Images/demo_mode.svg"));
    setLabel(QString());
    // A project set before the connection above sends no signal for this control, so its lists are
    // built right away.
    updateProject();
}

DemoModeControl::~DemoModeControl() = default;

void DemoModeControl::setRandomSource(RandomSource source)
{
    m_random = std::move(source);
}

// Callers take the result modulo a list size, so a source must not return negative numbers: in C++
// -1 % 3 is -1, which is no valid index.
int DemoModeControl::draw() const
{
    return m_random ? m_random() : System::randomValue();
}

// The plain pointers come without their holders, so they are only sure to live until the next
// updateProject clears the lists. An unknown location id gives an empty list.
QVector<ILightingObject *> DemoModeControl::lightsAt(int locationId) const
{
    QVector<ILightingObject *> result;
    for (const auto &listed : m_lightingObjects.value(locationId))
        result.append(listed.object);
    return result;
}

QVector<IAlertObjectWDemo *> DemoModeControl::alarmSensorsAt(int locationId) const
{
    QVector<IAlertObjectWDemo *> result;
    for (const auto &listed : m_alarmObjects.value(locationId))
        result.append(listed.object);
    return result;
}

void DemoModeControl::updateProject()
{
    m_lightingDemoTimer.stop();
    m_alarmDemoTimer.stop();
    m_lightingObjects.clear();
    m_alarmObjects.clear();

    RootUIControl *root = RootUIControl::instance();
    m_project = root ? root->project() : nullptr;
    const Logic::Entities::FRLEntities *entities = m_project ? m_project->entities() : nullptr;
    if (entities) {
        for (auto location = m_project->locations().cbegin(); location != m_project->locations().cend(); ++location) {
            for (const Logic::Entities::IModel *model : location.value()->iModels()) {
                for (const auto &placement : model->controls()) {
                    // Placements without the flag are skipped. A light placed twice in a location
                    // is listed twice and so drawn twice as often; onAlarmDemoTimer filters such
                    // repeats out for sensors.
                    if (!placement.second)
                        continue;
                    const QSharedPointer<EngineryObject> enginery = entities->enginery(int(placement.first));
                    if (!enginery)
                        continue;
                    if (enginery->group() == Bam::SubgineryType::Lighting) {
                        // The group does not prove that the object has the interface, so the cast
                        // decides. The shared pointer is stored beside the interface pointer,
                        // which owns nothing by itself.
                        if (auto *light = dynamic_cast<ILightingObject *>(enginery.data()))
                            m_lightingObjects[location.key()].append({enginery, light});
                    } else if (enginery->group() == Bam::SubgineryType::Alarm) {
                        if (auto *sensor = dynamic_cast<IAlertObjectWDemo *>(enginery.data()))
                            m_alarmObjects[location.key()].append({enginery, sensor});
                    }
                }
            }
        }
    }

    const System::CoreOptions *options = System::CoreOptions::instance();
    // One kind of object is enough: a demo project with three lights and no sensors is ready, one
    // with neither is not.
    m_readyToDemo = options && options->projectSrc() == System::ProjectSrc::Demo
                    && (!m_lightingObjects.isEmpty() || !m_alarmObjects.isEmpty());
    // Sent on every rebuild, even when the value stays the same.
    emit readyToDemoChanged();
    // The timer is already stopped: the raised alarms stay.
    stopAlarmDemo();
}

void DemoModeControl::clicked()
{
    if (!m_alarmDemoTimer.isActive())
        startAlarmDemo();
    else
        stopAlarmDemo();
    // startAlarmDemo refuses while the report mode is on, so the button state and the message
    // follow the timer as it is now, not what the tap asked for.
    updateActive(m_alarmDemoTimer.isActive());
    if (RootUIControl *root = RootUIControl::instance())
        emit root->showMessage(Langpack::textOf(active() ? "applicationModeDemo" : "applicationModeNormal"),
                               QColor(Qt::white));
}

void DemoModeControl::closed()
{
}

void DemoModeControl::startAlarmDemo()
{
    if (demoOperReportMode())
        return;
    m_alarmDemoTimer.start();
    updateActive(true);
}

// Sensors and alerts are reset only if the timer still runs. A caller that stopped it beforehand,
// as updateProject does, just gets the button switched off.
void DemoModeControl::stopAlarmDemo()
{
    if (m_alarmDemoTimer.isActive()) {
        m_alarmDemoTimer.stop();
        for (const Sensors &sensors : qAsConst(m_alarmObjects)) {
            for (const auto &listed : sensors) {
                if (listed.object->isAlarmed())
                    listed.object->demoAlarm(false);
            }
        }
        Logic::IAlertController *alerts = m_alerts;
        // The flag tells "never set" from "set to null": after setAlertController(nullptr) nothing
        // is cleared, instead of falling back to the view's controller.
        if (!m_alertsSet)
            alerts = QuorView::instance() ? QuorView::instance()->eventsAlerts() : nullptr;
        if (alerts)
            alerts->clear();
    }
    updateActive(false);
}

// The conditions are read at this moment only; if one becomes true later, nothing starts until
// this slot runs again.
void DemoModeControl::userAway()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    if (m_readyToDemo && !demoOperReportMode() && options && options->start3D())
        m_lightingDemoTimer.start();
}

// The tick count is kept, so the next lighting show goes on in the same rhythm of three.
void DemoModeControl::userBack()
{
    m_lightingDemoTimer.stop();
}

void DemoModeControl::toggleLight(const Lights &lights)
{
    // An empty list would make the modulo below divide by zero.
    if (lights.isEmpty())
        return;
    ILightingObject *light = lights.at(draw() % lights.size()).object;
    if (light->isOff())
        light->turnOn(false);
    else
        light->turnOff(false);
}

void DemoModeControl::onLightingDemoTimer()
{
    RootUIControl *root = RootUIControl::instance();
    Logic::Entities::Project *project = root ? root->project() : nullptr;
    if (!project)
        return;
    ++m_tickCount;
    const Logic::Entities::ILocation *location = project->location(root->currentLocId());
    // A current location outside the project: nothing to show or leave.
    if (!location)
        return;
    const std::vector<qint32> &children = location->childrenLocations();
    const bool isRoot = location->id() == project->rootLocId() || location->id() == project->userLocId();
    // Counts 1 and 2 toggle a light, 3 moves, 4 and 5 toggle, 6 moves. At a root location without
    // children there is nowhere to go, so every tick toggles.
    if (m_tickCount % 3 != 0 || (isRoot && children.empty())) {
        toggleLight(m_lightingObjects.value(location->id()));
        return;
    }
    // An odd draw goes down, an even one or a missing child goes back. With three children, draws
    // of 5 and 7 give 5 % 2 = 1 and 7 % 3 = 1, the second child. The first draw is used up even at
    // a leaf.
    if (draw() % 2 == 1 && !children.empty())
        root->setCurrentLocId(children.at(size_t(draw()) % children.size()));
    else
        root->navigationBack();
}

// Each distinct sensor enters the draw once, however many placements list it, so all candidates
// have the same chance. When none is left the tick does nothing, but the timer runs on and the
// show still counts as active.
void DemoModeControl::onAlarmDemoTimer()
{
    QVector<IAlertObjectWDemo *> candidates;
    QSet<IAlertObjectWDemo *> seen;
    for (const Sensors &sensors : qAsConst(m_alarmObjects)) {
        for (const auto &listed : sensors) {
            if (seen.contains(listed.object))
                continue;
            seen.insert(listed.object);
            if (!listed.object->isAlarmed() && listed.object->isDemoAllowed())
                candidates.append(listed.object);
        }
    }
    if (!candidates.isEmpty())
        candidates.at(draw() % candidates.size())->demoAlarm(true);
}

} // namespace Quor::Ferlo::Engine::Controls
