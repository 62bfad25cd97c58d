/*
 * Links status bar buttons to the objects behind them. createStatusBarControl picks the button
 * class for a scenario, portal or dashboard. A scenario button switches its object directly and
 * follows its state, while portal and dashboard buttons find the object's control in the shown
 * scene and tap that. The doorphone button works on a panel item, showing it on a tap and hiding
 * it on the closed signal. The scene lookup also serves the operation report.
 */
#include "engine/controls/status/statusbarcontrols.h"

#include "engine/controls/generics/genericscontrols.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/generics/locatorobjects.h"
#include "logic/entities/media/scenarioobject.h"

#include <QQuickWindow>

namespace Quor::Ferlo::Engine::Controls {

using Logic::Entities::DashboardObject;
using Logic::Entities::PortalObject;
using Logic::Entities::ScenarioObject;

namespace {

// Taps the scene control of devId as the user would tap its marker, when
// the control is a T.
template<typename T>
void statusTapSceneControl(int devId)
{
    // With no scene, no such control or one of another class the cast gives null, and the tap does
    // nothing.
    if (auto *control = qobject_cast<T *>(sceneControlOf(devId)))
        control->tap(0);
}

} // namespace

Mnemo *shownScene()
{
    RootUIControl *root = RootUIControl::instance();
    if (!root)
        return nullptr;
    if (Mnemo *scene = root->findChild<Mnemo *>())
        return scene;
    // The main page keeps the scene beside the root control, not under it.
    QQuickWindow *window = root->window();
    if (!window)
        return nullptr;
    if (Mnemo *scene = window->contentItem()->findChild<Mnemo *>())
        return scene;
    // findChild follows QObject parents, not the visual tree, so a scene in this window need not
    // be found under the content item.
    return window->findChild<Mnemo *>();
}

MnemoControl *sceneControlOf(int devId)
{
    const Mnemo *scene = shownScene();
    return scene ? scene->findControl(devId) : nullptr;
}

// The scenario is read at once and must not be null; createStatusBarControl passes it only after a
// successful cast.
ScenarioStatusControl::ScenarioStatusControl(ScenarioObject *scenario)
    : StatusControl(nullptr)
    , m_scenario(scenario)
{
    setLogo(iconFile(scenario->iconId()));
    setLabel(scenario->text());
    connect(scenario, &ScenarioObject::stateChanged, this, &ScenarioStatusControl::scenarioChanged);
}

QString ScenarioStatusControl::iconFile(uint icon)
{
    // Pads to two digits: 7 gives "StatusBarIco07.svg", 12 gives "StatusBarIco12.svg".
    return QStringLiteral("StatusBarIco%1.svg").arg(icon, 2, 10, QLatin1Char('0'));
}

void ScenarioStatusControl::clicked()
{
    // The button is not marked active here; that waits for stateChanged, so it shows the
    // scenario's real state.
    if (m_scenario)
        m_scenario->switchState();
}

void ScenarioStatusControl::scenarioChanged(const QObject *, const QByteArray &)
{
    if (m_scenario)
        updateActive(m_scenario->isOn());
}

PortalStatusControl::PortalStatusControl(PortalObject *portal)
    : StatusControl(nullptr)
    , m_portal(portal)
{
    setLogo(QStringLiteral("HellGate.svg"));
    setLabel(QString());
}

void PortalStatusControl::clicked()
{
    if (m_portal)
        statusTapSceneControl<PortalControl>(m_portal->devId());
}

DashboardStatusControl::DashboardStatusControl(DashboardObject *dashboard)
    : StatusControl(nullptr)
    , m_dashboard(dashboard)
{
    setLogo(QStringLiteral("Dashboard.svg"));
    setLabel(QString());
}

void DashboardStatusControl::clicked()
{
    if (m_dashboard)
        statusTapSceneControl<DashboardControl>(m_dashboard->devId());
}

DoorphoneStControl::DoorphoneStControl(QObject *parent)
    : StatusControl(parent)
{
}

void DoorphoneStControl::attach()
{
    if (!m_panel)
        return;
    // Dropping the earlier connection first keeps a repeated attach() from calling closed() twice
    // per signal.
    disconnect(m_closedConnection);
    m_closedConnection = connect(m_panel, SIGNAL(closed()), this, SLOT(closed()));
}

void DoorphoneStControl::detach()
{
    disconnect(m_closedConnection);
}

void DoorphoneStControl::clicked()
{
    if (!m_panel)
        return;
    // Set before the panel is shown, so it does not appear in its former state.
    m_panel->setProperty("state", QStringLiteral("expanded"));
    m_panel->setVisible(true);
}

void DoorphoneStControl::closed()
{
    if (m_panel)
        m_panel->setVisible(false);
}

// The new control has no parent, so the caller must take ownership. A null argument or another
// kind of object gives null.
QObject *createStatusBarControl(Logic::Entities::EngineryShell *enginery)
{
    // The portal has no meta-object of its own.
    if (auto *scenario = dynamic_cast<ScenarioObject *>(enginery))
        return new ScenarioStatusControl(scenario);
    if (auto *portal = dynamic_cast<PortalObject *>(enginery))
        return new PortalStatusControl(portal);
    if (auto *dashboard = dynamic_cast<DashboardObject *>(enginery))
        return new DashboardStatusControl(dashboard);
    return nullptr;
}

} // namespace Quor::Ferlo::Engine::Controls
