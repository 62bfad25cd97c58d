#pragma once

#include "engine/statuscontrol.h"

#include <QMap>
#include <QSharedPointer>
#include <QTimer>
#include <QVector>

#include <functional>

namespace Quor::Ferlo::Logic {
class IAlertController;
}

namespace Quor::Ferlo::Logic::Entities {
class EngineryObject;
class IAlertObjectWDemo;
class ILightingObject;
class Project;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine::Controls {

// The demo button of the status bar: brings a project running against the
// in-process simulations to life. A tap starts (or ends) the alarm show,
// which trips one more armed, quiet alarm sensor every tick; while the user
// is away the lighting show toggles random lights of the shown location
// and, every third tick, wanders to a child location or back up.
//
// The lists hold the lights and alarm sensors that the models of each
// location place clickable (once per placement), rebuilt on every project
// change, which also stops both shows (raised alarms stay). `active` is
// true while the alarm show runs. GUI thread only.
class DemoModeControl : public StatusControl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DemoModeControl")
    Q_PROPERTY(bool readyToDemo READ readyToDemo NOTIFY readyToDemoChanged)
    // The shows' tick intervals in ms (1000 and 10000).
    Q_PROPERTY(int lightingInterval READ lightingInterval WRITE setLightingInterval)
    Q_PROPERTY(int alarmInterval READ alarmInterval WRITE setAlarmInterval)

public:
    // Draws a number from 0 to 32766.
    using RandomSource = std::function<int()>;

    explicit DemoModeControl(QObject *parent = nullptr);
    ~DemoModeControl() override;

    bool readyToDemo() const { return m_readyToDemo; }
    int tickCount() const { return m_tickCount; }
    bool lightingShowRunning() const { return m_lightingDemoTimer.isActive(); }
    bool alarmShowRunning() const { return m_alarmDemoTimer.isActive(); }

    int lightingInterval() const { return m_lightingDemoTimer.interval(); }
    void setLightingInterval(int ms) { m_lightingDemoTimer.setInterval(ms); }
    int alarmInterval() const { return m_alarmDemoTimer.interval(); }
    void setAlarmInterval(int ms) { m_alarmDemoTimer.setInterval(ms); }

    // The draws of both shows; the process-wide generator unless set.
    void setRandomSource(RandomSource source);
    // Where a tap that ends the alarm show clears the alerts; the view's
    // events controller (the one alarm sensors report to) unless set.
    void setAlertController(Logic::IAlertController *alerts)
    {
        m_alerts = alerts;
        m_alertsSet = true;
    }

    // The listed objects by location id, for tests and the operation report.
    QVector<Logic::Entities::ILightingObject *> lightsAt(int locationId) const;
    QVector<Logic::Entities::IAlertObjectWDemo *> alarmSensorsAt(int locationId) const;

signals:
    void readyToDemoChanged();

public slots:
    void clicked() override;
    void closed() override;
    void userAway();
    void userBack();
    void updateProject();
    void onLightingDemoTimer();
    void onAlarmDemoTimer();

private:
    template<typename I>
    struct Listed
    {
        QSharedPointer<Logic::Entities::EngineryObject> holder; // keeps the object alive while listed
        I *object = nullptr;
    };
    using Lights = QVector<Listed<Logic::Entities::ILightingObject>>;
    using Sensors = QVector<Listed<Logic::Entities::IAlertObjectWDemo>>;

    void startAlarmDemo();
    void stopAlarmDemo();
    void toggleLight(const Lights &lights);
    int draw() const;

    Logic::Entities::Project *m_project = nullptr;
    bool m_readyToDemo = false;
    int m_tickCount = 0;
    QTimer m_lightingDemoTimer;
    QTimer m_alarmDemoTimer;
    QMap<int, Lights> m_lightingObjects;
    QMap<int, Sensors> m_alarmObjects;
    RandomSource m_random;
    Logic::IAlertController *m_alerts = nullptr;
    bool m_alertsSet = false;
};

} // namespace Quor::Ferlo::Engine::Controls
