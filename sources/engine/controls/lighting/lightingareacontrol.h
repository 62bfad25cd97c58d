#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/scenelinks.h"
#include "engine/modalbar.h"

#include <QPointer>
#include <QVariant>
#include <QVector>

#include <vector>

namespace Quor::Ferlo::Logic::Entities {
class LightingAreaObject;
}

namespace Quor::Ferlo::Engine {
class Mnemo;
} // namespace Quor::Ferlo::Engine

namespace Quor::Ferlo::Engine::Controls {

class BaseLightControl;
class LightSensorControl;
class PresenceSensorControl;

// The scene control of a lighting area. It gathers the lamp and sensor
// controls of its area once per model (telling each its area), draws the
// area as a graph over its lamps (the overview with interfaceV5) or as a
// marker on the areas layer of the lighting focus view, toggles the area on
// a tap and, on the 2 s hold, opens the area bar: the area and its members
// go full screen, the area is paused and the bar dims the members
// together. Without interfaceV5 the hold only offers to store the current
// luminosity as the target.
//
// Invariants: the member lists never change after collectMembers; the
// full-screen flag is set exactly while the area bar is open, and every
// member then has it too. The control owns no member (the model does) and
// not the bar (the QML scene does).
// Threads: constructed and given its members on a model-building thread,
// reading only shared state; everything else on the GUI thread.
class LightingAreaControl : public MnemoControlTemplate<Logic::Entities::LightingAreaObject>,
                           public ILightingAreaLinks
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "LightingAreaControl")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "LightingAreaControl uncreatable")
    Q_PROPERTY(bool fullScreenMode READ areaFullScreen NOTIFY fullScreenModeChanged)

public:
    // The bar files, as RootUIControl::createBar names them.
    static const QString areaBarName;
    static const QString confirmBarName;
    // The area bar re-sends the pause this often while it is open.
    static constexpr int pauseRepeatMs = 10000;
    // Flash of a paused area's graph: the period, then the ramp, the full
    // step and the return (ms of the period).
    static constexpr int flashPeriodMs = 1500;

    explicit LightingAreaControl(Logic::Entities::EngineryShell *equipment);
    ~LightingAreaControl() override;

    // ILightingAreaLinks
    void collectMembers() override;
    std::vector<MnemoControl *> memberControls() const override;

    QVector<BaseLightControl *> lightControls() const { return m_lightControls; }
    QVector<LightSensorControl *> lightSensorControls() const { return m_lightSensorControls; }
    QVector<PresenceSensorControl *> presenceSensorControls() const { return m_presenceSensorControls; }

    // (MnemoControl's own setFullScreenMode is the shown flag; hence the
    // different name, as on the members.) Every call hands the flag on to
    // all members; the signal only follows a change.
    bool areaFullScreen() const { return m_fullScreen; }
    void setAreaFullScreen(bool on);
    // The open area bar; null otherwise.
    ModalBar *bar() const { return m_bar; }

    // Lighting focus view on the areas layer.
    bool isAreaLayer() const;
    // The lighting overview (expanded), outside the area's full screen.
    bool isGraphView() const;

    void tap(int part) override;
    // The 2 s hold (also handed over by member lamps).
    void longPress(int part, const QPoint &pos) override;
    void bindEquipment() override;
    void unbindEquipment() override;

    // The DALI minimum / maximum of every member lamp with a DALI provider,
    // through the lamp's provider.
    Q_INVOKABLE void saveDaliMin(int percent);
    Q_INVOKABLE void saveDaliMax(int percent);
    // The entity inspector at the area.
    Q_INVOKABLE void openInspector();

    // Colour of a paused area's graph between on (0) and off (1).
    static double pauseFlash(qint64 sceneMs);

public slots:
    void updateColors() override;
    void barClosed();
    void barDone(const QVariant &res);
    // The area bar's dimmer for all lamps shows the members' mean level.
    void calcAverageLight();
    void updateVisible();
    // Every dimmable member gets the level as a single action.
    void setDimValues(int level);
    // Parts, visibility and a repaint (also when interfaceV5 changes).
    void registerSurfaces();

signals:
    void fullScreenModeChanged();

protected:
    void setupParts() override;

private:
    void openAreaBar();
    void openConfirmBar();
    void highlightMembers();
    QString areaName() const;

    QPointer<ModalBar> m_bar;
    QVector<BaseLightControl *> m_lightControls;
    QVector<LightSensorControl *> m_lightSensorControls;
    QVector<PresenceSensorControl *> m_presenceSensorControls;
    bool m_fullScreen = false;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace Quor::Ferlo::Engine::Controls
