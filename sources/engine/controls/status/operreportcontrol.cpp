/*
 * Turns a report into a queue of small steps and runs them one by one from a timer. clicked builds
 * the whole queue from the project: one step to go to each leaf location, then seven steps for
 * each lighting area that frame it, change the lighting page, take pictures and restore the view.
 * doAction runs the front step and restarts the timer, and an empty queue ends the report mode.
 * Pictures arrive asynchronously, so grab keeps each pending result in m_grabs until it has been
 * saved.
 */
#include "engine/controls/status/operreportcontrol.h"

#include "app/settingsfile.h"
#include "engine/controls/status/statusbarcontrols.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/project.h"
#include "system/sessionsettings.h"

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickItemGrabResult>
#include <QStandardPaths>

namespace Quor::Ferlo::Engine::Controls {

namespace {

// Without a session there is nothing to switch, and the report runs all the same.
void operReportSetMode(bool on)
{
    if (System::SessionSettings *session = System::SessionSettings::instance())
        session->setOperReportMode(on);
}

// The devices a lighting area's pictures highlight: its members and itself.
QSet<qint32> reportHighlight(const Logic::Entities::EngineryObject &area)
{
    QSet<qint32> ids{area.id()};
    // An area object of another class highlights only itself.
    if (const auto *lighting = dynamic_cast<const Logic::Entities::LightingAreaObject *>(&area))
        ids += lighting->lightEngineryIds() + lighting->lightSensorEngineryIds()
               + lighting->presenceSensorEngineryIds();
    return ids;
}

// Looked up anew by each step, because the root control may be gone by the time the step runs. On
// null the step leaves the page as it is.
SubgineryState *operReportLighting(const QPointer<RootUIControl> &root)
{
    return root ? root->subgStates()[Bam::SubgineryType::Lighting] : nullptr;
}

} // namespace

OperReportControl::OperReportControl(QObject *parent)
    : StatusControl(parent)
    , m_folder(defaultFolder())
{
    // Single shot, so the next wait begins only after a step has finished and slow steps cannot
    // pile up.
    m_stepTimer.setSingleShot(true);
    // Steps are paced in real time: a coarse timer could run them early.
    m_stepTimer.setTimerType(Qt::PreciseTimer);
    m_stepTimer.setInterval(stepIntervalMs);
    connect(&m_stepTimer, &QTimer::timeout, this, &OperReportControl::doAction);
}

OperReportControl::~OperReportControl() = default;

QString OperReportControl::defaultFolder()
{
    const QString configured = settingsFileValue(QStringLiteral("Reports/folder")).toString();
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/reports");
}

void OperReportControl::clicked()
{
    m_stepTimer.stop();
    m_steps.clear();
    // The steps run long after this call returns, so they capture guarded or shared pointers, ids
    // and finished file names instead of plain pointers to locations or models.
    const QPointer<RootUIControl> root = RootUIControl::instance();
    const QPointer<Mnemo> scene = shownScene();
    Logic::Entities::Project *project = root ? root->project() : nullptr;
    if (!scene || !project) {
        qWarning() << "Operation report: no scene or project to report on";
        return;
    }
    const QString folder = m_folder;
    // A failure is only logged: the walk goes on, and each picture that cannot be saved then logs
    // its own warning.
    if (!QDir().mkpath(folder))
        qWarning().noquote() << "Operation report: cannot create the folder" << folder;
    const Logic::Entities::FRLEntities *entities = project->entities();

    for (const Logic::Entities::ILocation *location : project->locations()) {
        if (!location->isLeaf() || location->arrangements().empty())
            continue;
        const int locationId = location->id();
        // Queued before the location's areas are looked at, so a leaf without lighting areas still
        // takes one step.
        m_steps.emplace_back([root, locationId] {
            if (root)
                root->setCurrentLocId(locationId);
        });
        const Logic::Entities::Arrangement &arrangement = location->arrangements().front();
        for (const Logic::Entities::IModel *model : location->iModels()) {
            // Only the first arrangement counts. A model it does not list, or lists without a
            // visibility above zero, is left out.
            const auto placed = arrangement.models.find(model->id());
            if (placed == arrangement.models.end() || !(placed->second.visibility > 0))
                continue;
            for (const auto &control : model->controls()) {
                if (!control.second || !entities)
                    continue;
                const QSharedPointer<Logic::Entities::EngineryObject> area = entities->enginery(int(control.first));
                if (!area || area->type() != Bam::EngineryType::LightingArea)
                    continue;
                const int modelId = model->id();
                // The names are fixed at the tap, so setFolder during a walk affects only the next
                // one. Location 12 with area 305 gives "Location12_area_305" plus the endings
                // below.
                const QString name = QStringLiteral("%1/Location%2_area_%3").arg(folder).arg(locationId).arg(area->id());
                const QString plain = name + QStringLiteral("_0.png");
                const QString scenes = name + QStringLiteral("_lum_0.png");
                const QString sensors = name + QStringLiteral("_sens_0.png");
                const QSet<qint32> highlight = reportHighlight(*area);
                m_steps.emplace_back([scene, modelId, area, highlight] {
                    if (!scene)
                        return;
                    scene->setHighlightControls(highlight);
                    scene->boundToControl(modelId, area->id(), 'S');
                });
                m_steps.emplace_back([this, scene, plain] { grab(scene, plain); });
                // The MONOPOLY state set here lasts through both page pictures and is undone only
                // by the last step of the area, so these steps must stay together and in this
                // order.
                m_steps.emplace_back([root] {
                    if (SubgineryState *lighting = operReportLighting(root)) {
                        lighting->changeState(SubgineryState::MONOPOLY);
                        lighting->setLayer(SubgineryState::LightingControl);
                    }
                });
                m_steps.emplace_back([this, scene, scenes] { grab(scene, scenes); });
                m_steps.emplace_back([this, root, scene, sensors] {
                    if (SubgineryState *lighting = operReportLighting(root))
                        lighting->setLayer(SubgineryState::SensorsControl);
                    grab(scene, sensors);
                });
                // The later picture of the sensors page is the one that stays.
                m_steps.emplace_back([this, scene, sensors] { grab(scene, sensors); });
                // Puts the page, the highlight and the arrangement back; otherwise the next area's
                // plain picture would still show the sensors page.
                m_steps.emplace_back([root, scene] {
                    if (SubgineryState *lighting = operReportLighting(root))
                        lighting->changeState(SubgineryState::EXPANDED);
                    if (scene) {
                        scene->setHighlightControls({});
                        scene->animator()->resetArrangement(false);
                    }
                });
            }
        }
    }
    // Switched on before the first step runs, so location changes already happen in report mode.
    // It also keeps DemoModeControl from starting a show during the walk.
    operReportSetMode(true);
    // The first step runs at once, without waiting for the timer. With an empty queue this call
    // switches the mode off again.
    doAction();
}

// One location with two areas makes 1 + 2 * 7 = 15 steps. The first runs at the tap, the fifteenth
// about 7 s later, and after another 500 ms the call that finds the queue empty ends the report
// mode.
void OperReportControl::doAction()
{
    if (m_steps.empty()) {
        operReportSetMode(false);
        return;
    }
    // Taken out of the queue before it runs, so a step that leads to a change of m_steps cannot
    // destroy the function being executed.
    const std::function<void()> step = std::move(m_steps.front());
    m_steps.pop_front();
    step();
    m_stepTimer.start();
    qDebug().noquote() << m_steps.size() << "actions left";
}

void OperReportControl::grab(QObject *sceneObject, const QString &file)
{
    // A scene destroyed since the tap arrives here as null, and the picture is skipped.
    auto *scene = qobject_cast<QQuickItem *>(sceneObject);
    if (!scene)
        return;
    const QSharedPointer<QQuickItemGrabResult> result = scene->grabToImage();
    if (!result) {
        qWarning().noquote() << "Operation report: the scene could not be grabbed for" << file;
        return;
    }
    // grabToImage only starts the grab. Without this stored reference the result would be deleted
    // when the function returns, before it is ready.
    m_grabs.insert(result);
    // The lambda gets the plain pointer: a shared one, held by a connection of the result itself,
    // would keep the result alive for good.
    QQuickItemGrabResult *raw = result.data();
    connect(raw, &QQuickItemGrabResult::ready, this, [this, raw, file] {
        if (!raw->image().save(file))
            qWarning().noquote() << "Operation report: could not save" << file;
        // Let go of the result once its signal has returned.
        QMetaObject::invokeMethod(
            this,
            [this, raw] {
                // The set holds shared pointers, so the entry is found by comparing addresses.
                // Erasing invalidates the iterator, hence the break.
                for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
                    if (it->data() == raw) {
                        m_grabs.erase(it);
                        break;
                    }
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace Quor::Ferlo::Engine::Controls
