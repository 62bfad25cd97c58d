#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/climate/ventilationunitobject.h"

#include <QPointer>

namespace Quor::Ferlo::Engine {
class Mnemo;
}

namespace Quor::Ferlo::Engine::Controls {

// A ventilation unit: body 'S' and pipe stubs 'P' drawn, 'S', 'C' and 'P'
// answering taps. A tap outside configuration (or a tap on one of its
// pipes) opens the unit's bar: the scene moves to the unit's control
// arrangement, darkens around it, hides the body and puts every component
// into full screen; closing the bar restores the scene. A failure blinks
// the body while the bar is closed.
class VentilationUnitControl : public MnemoControlTemplate<Logic::Entities::VentilationUnitObject>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "VentilationUnitControl")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "VentilationUnitControl uncreatable")
    Q_PROPERTY(bool fullScreenMode READ fullScreenMode NOTIFY fullScreenModeChanged)

public:
    static constexpr const char *barName = "Classic/Subginery/Air/VentilationModalBar";

    explicit VentilationUnitControl(Logic::Entities::EngineryShell *equipment);
    ~VentilationUnitControl() override;

    void tap(int part) override;
    void bindEquipment() override;
    void unbindEquipment() override;

    bool fullScreenMode() const { return m_fullScreenMode; }
    // Stores the mode and hands it to the air controls of the components
    // (components of other kinds are passed over); only on a change. Hides
    // the base's flag setter of the same name.
    void setFullScreenMode(bool on);

    // The unit's bar in the location that shows it; nothing when the
    // project names none.
    Q_INVOKABLE void openBarInLocation();
    // The unit's bar in targetLocId: nothing while one is open, or without
    // a control arrangement for the unit there.
    Q_INVOKABLE void openBar(int targetLocId);
    // The supply-air set-point in degrees Celsius for the unit's bar; NaN
    // while it is not valid. The write goes out in hundredths of a kelvin.
    Q_INVOKABLE double targetCelsius() const;
    // The chart bar of the components that chart their values, in the
    // unit's order (indicators with one chart per metric).
    Q_INVOKABLE void showGraphBar();
    Q_INVOKABLE void setTargetCelsius(double celsius);

signals:
    void fullScreenModeChanged();

public slots:
    void updateColors() override;

protected:
    void setupParts() override;

private:
    void restoreScene();
    void barClosed(int targetLocId);
    void barDestroyed();

    bool m_fullScreenMode = false;
    bool m_barClosed = false;
    int m_rememberedLocId = -1;
    QPointer<Mnemo> m_barScene;
    QVector<QMetaObject::Connection> m_watched;
};

} // namespace Quor::Ferlo::Engine::Controls
