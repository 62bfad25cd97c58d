#pragma once

#include "engine/statuscontrol.h"

#include <QPointer>
#include <QQuickItem>

namespace Quor::Ferlo::Logic::Entities {
class DashboardObject;
class EngineryShell;
class PortalObject;
class ScenarioObject;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine {
class Mnemo;
class MnemoControl;
} // namespace Quor::Ferlo::Engine

namespace Quor::Ferlo::Engine::Controls {

// The status-bar buttons a location lists (its "statusBar" ids): a
// scenario, a portal or a dashboard. The location adopts them.

// A scenario's one-tap switch: lit while the scenario last reported being
// on, unlit until its first report. A tap asks for the opposite state; the
// button follows the answer, not the tap.
class ScenarioStatusControl : public StatusControl
{
    Q_OBJECT

public:
    explicit ScenarioStatusControl(Logic::Entities::ScenarioObject *scenario);

    // "StatusBarIco%1.svg" with the icon number at least two digits wide.
    static QString iconFile(uint icon);

public slots:
    void attach() override {}
    void detach() override {}
    void clicked() override;
    // The button shows the scenario's state, not whether it was closed.
    void closed() override {}
    void scenarioChanged(const QObject *equipment, const QByteArray &requestId);

private:
    QPointer<Logic::Entities::ScenarioObject> m_scenario;
};

// The scene item of the root UI control's window (the first found); null
// without a root UI control or scene.
Mnemo *shownScene();
// The first scene control of the device over the shown scene's models.
MnemoControl *sceneControlOf(int devId);

// A portal's button: taps the portal's marker on the scene (it goes where
// the portal leads). Without a marker it does nothing.
class PortalStatusControl : public StatusControl
{
    Q_OBJECT

public:
    explicit PortalStatusControl(Logic::Entities::PortalObject *portal);

public slots:
    void clicked() override;

private:
    QPointer<Logic::Entities::PortalObject> m_portal;
};

// A dashboard's button: opens what its marker on the scene opens. Without
// a marker it does nothing.
class DashboardStatusControl : public StatusControl
{
    Q_OBJECT

public:
    explicit DashboardStatusControl(Logic::Entities::DashboardObject *dashboard);

public slots:
    void clicked() override;

private:
    QPointer<Logic::Entities::DashboardObject> m_dashboard;
};

// Shows a door-phone panel (expanded) on a tap and hides it when the panel
// says it closed. Whoever creates one gives it the panel; without one every
// call does nothing.
class DoorphoneStControl : public StatusControl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DoorphoneStControl")
    Q_PROPERTY(QQuickItem *panel READ panel WRITE setPanel)

public:
    explicit DoorphoneStControl(QObject *parent = nullptr);

    QQuickItem *panel() const { return m_panel; }
    void setPanel(QQuickItem *panel) { m_panel = panel; }

public slots:
    void attach() override;
    void detach() override;
    void clicked() override;
    void closed() override;

private:
    QPointer<QQuickItem> m_panel;
    QMetaObject::Connection m_closedConnection;
};

// The status-bar control of an enginery the location lists, or null for a
// kind that has none (a creator of the entities' status-control table).
QObject *createStatusBarControl(Logic::Entities::EngineryShell *enginery);

} // namespace Quor::Ferlo::Engine::Controls
