#pragma once

#include "engine/controls/common/controlconventions.h"
#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/climate/airfilter.h"
#include "logic/entities/climate/airsensorobjects.h"
#include "logic/entities/climate/airsubginery.h"
#include "logic/entities/climate/airvalveobject.h"
#include "logic/entities/climate/capillarythermostat.h"
#include "logic/entities/climate/ductfanobject.h"
#include "logic/entities/climate/electricairheaterobject.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/recuperatorobject.h"
#include "logic/entities/climate/waterairobjects.h"
#include "logic/entities/climate/waterpumpobject.h"
#include "logic/entities/engineryobject.h"

#include <QColor>
#include <QVector3D>
#include <QVector>

namespace Quor::Ferlo::Logic {
class AirSubgineryColors;
}

namespace Quor::Ferlo::Engine::Controls {

// The air block of the current skin; defaults without one.
const Logic::AirSubgineryColors &airPalette();

// The flow colour of a flow kind: inFlow for the supply (0), outFlow
// otherwise.
QColor airFlowColour(int flowKind);

// Whether a flag channel holds a valid true.
template<typename Unit>
bool airFlagSet(Unit *unit)
{
    return unit && unit->stored().isValid() && bool(unit->stored().value);
}

// The alpha of a moving valve: a 2 s triangle from 1.0 down to 0.1 and back.
double valveMotionAlpha(qint64 sceneMs);

// The shared base of the parts of an air-handling installation: body 'S'
// drawn and writing depth, 'S' and 'C' answering taps, the invalid and
// alarm looks, the shake of running machines and the full-screen flag the
// ventilation unit sets on its parts while its bar is open.
//
// updateColors runs the common steps: clear the flag, stop without 'S',
// the invalid look, the shaking (updateShaking), the alarm look (alarmed),
// then the normal colours (paintNormal) at pulse factor 1.
class BaseAirControl : public MnemoControlTemplate<Logic::Entities::EngineryObject>
{
    Q_OBJECT

public:
    explicit BaseAirControl(Logic::Entities::EngineryShell *equipment);
    ~BaseAirControl() override;

    bool fullScreen() const { return m_fullScreen; }
    // Marks changed and tells fullScreenChanged when the value differs.
    void setFullScreen(bool on);

    bool shaking() const { return m_shaking; }
    // False puts the marker back to offset (0, 0, 0) and angle 0.
    void setShaking(bool on);
    // One step of the shake. While shaking, each colour update takes one:
    // in the scene's poll that is the look's own animation, so the scene
    // repaints the part only where it turns, on its animation tick and only
    // while it is seen.
    void shake();
    QVector3D extents() const { return m_extents; }
    // While shaking, the box the body's turn about the pivot and its jitter
    // sweep: a step's repaint covers where it was and where it goes.
    bool movingBounds(QVector3D *low, QVector3D *high) const override;

    void bindEquipment() override;
    void unbindEquipment() override;

signals:
    void fullScreenChanged();

public slots:
    void updateColors() override;

protected:
    void setupParts() override;

    // The channels whose updates mark the control changed, besides the
    // equipment's validity and state.
    virtual QVector<IStoredChannelProp *> watchedChannels() const { return {}; }
    virtual void updateShaking() {}
    virtual bool alarmed() const { return false; }
    // inFlow on fill and edge unless the part has a look of its own.
    virtual void paintNormal(MnemoSurface &body);

    // The lighting invalid edge over an invisible fill, blinking at the
    // attention pulse; keeps the control changed.
    void showInvalid();
    // inError on fill and edge at the attention pulse; changed again in 20 ms.
    void showAlarm();

private:
    bool m_shaking = false;
    bool m_fullScreen = false;
    QVector3D m_extents;
    QVector<QMetaObject::Connection> m_watched;
};

template<typename T>
class BaseAirControlTemplate : public BaseAirControl
{
public:
    using BaseAirControl::BaseAirControl;

    T *equipment() const { return static_cast<T *>(MnemoControl::equipment()); }
};

// A part switched with the on/off lever under a held finger (configuration
// off, valid equipment); the lever starts at Off while the stored on value
// is false, else at On, and a move writes on.
template<typename T>
class AirSwitchTemplate : public BaseAirControlTemplate<T>
{
public:
    using BaseAirControlTemplate<T>::BaseAirControlTemplate;

    void hold(int part, const QPoint &pos) override;
    void dragTo(const QPoint &pos) override { m_lever.moveTo(pos); }
    void release() override { m_lever.release(); }

    const OnOffLever &lever() const { return m_lever; }

protected:
    bool onValue() const { return this->equipment()->on()->stored().value; }

    OnOffLever m_lever;
};

// A part whose alarm look follows flag channels of its equipment (Flags:
// the equipment's getters of them): alarmed while any holds a valid true,
// and their updates mark the control changed besides Base's channels.
template<typename Base, auto... Flags>
class AirFlagAlarmTemplate : public Base
{
public:
    using Base::Base;

protected:
    QVector<IStoredChannelProp *> watchedChannels() const override
    {
        return Base::watchedChannels() + QVector<IStoredChannelProp *>{(this->equipment()->*Flags)()...};
    }
    bool alarmed() const override { return (airFlagSet((this->equipment()->*Flags)()) || ...); }
};

// A switched machine that shakes while on and shown full screen; its on
// value marks it changed.
template<typename T>
class AirMachineTemplate : public AirSwitchTemplate<T>
{
public:
    using AirSwitchTemplate<T>::AirSwitchTemplate;

protected:
    QVector<IStoredChannelProp *> watchedChannels() const override { return {this->equipment()->on()}; }
    void updateShaking() override { this->setShaking(this->onValue() && this->fullScreen()); }
};

class AirFilterControl
    : public AirFlagAlarmTemplate<BaseAirControlTemplate<Logic::Entities::AirFilterObject>,
                                  &Logic::Entities::AirFilterObject::dirty>
{
    Q_OBJECT

public:
    using AirFlagAlarmTemplate::AirFlagAlarmTemplate;

protected:
    void paintNormal(MnemoSurface &body) override;
};

// A supply or exhaust pipe: shown only while the air subginery is shown
// alone, pickable while its unit is the selected one (or none is), and a
// tap opens its unit's bar wherever the unit is shown. No invalid or alarm
// look.
class AirPipeControl : public BaseAirControlTemplate<Logic::Entities::AirPipeObject>
{
    Q_OBJECT

public:
    using BaseAirControlTemplate::BaseAirControlTemplate;

    void updateOpacity() override;
    void tap(int part) override;
    void bindEquipment() override;
    void unbindEquipment() override;

public slots:
    void updateColors() override;

protected:
    void paintNormal(MnemoSurface &) override {}

private:
    QMetaObject::Connection m_selected;
};

class AirPressureSensorControl
    : public AirFlagAlarmTemplate<BaseAirControlTemplate<Logic::Entities::AirPressureSensorObject>,
                                  &Logic::Entities::AirPressureSensorObject::failure>
{
    Q_OBJECT

public:
    using AirFlagAlarmTemplate::AirFlagAlarmTemplate;

protected:
    void paintNormal(MnemoSurface &body) override;
};

// Opened (motion 0) shows the position: solid from 10000, else the
// disabled fill; moving blinks the fill's alpha. The lever needs a valid
// position only, starts at Undef while moving and writes motion.
class AirValveControl : public BaseAirControlTemplate<Logic::Entities::AirValveObject>
{
    Q_OBJECT

public:
    using BaseAirControlTemplate::BaseAirControlTemplate;

    void hold(int part, const QPoint &pos) override;
    void dragTo(const QPoint &pos) override { m_lever.moveTo(pos); }
    void release() override { m_lever.release(); }

    const OnOffLever &lever() const { return m_lever; }
    // The lever's starting value for the valve's motion and position.
    LeverCtrlBase::Value leverValue() const;

protected:
    QVector<IStoredChannelProp *> watchedChannels() const override { return {equipment()->motion()}; }
    void paintNormal(MnemoSurface &body) override;

private:
    OnOffLever m_lever;
};

class CapillaryThermostatControl : public BaseAirControlTemplate<Logic::Entities::CapillaryThermostatObject>
{
    Q_OBJECT

public:
    using BaseAirControlTemplate::BaseAirControlTemplate;

protected:
    void paintNormal(MnemoSurface &body) override;
};

class DuctFanControl
    : public AirFlagAlarmTemplate<AirMachineTemplate<Logic::Entities::DuctFanObject>,
                                  &Logic::Entities::DuctFanObject::overheat,
                                  &Logic::Entities::DuctFanObject::noPressureDrop>
{
    Q_OBJECT

public:
    using AirFlagAlarmTemplate::AirFlagAlarmTemplate;

protected:
    void paintNormal(MnemoSurface &body) override;
};

class DuctHumidifierControl : public AirSwitchTemplate<Logic::Entities::DuctHumidifierObject>
{
    Q_OBJECT

public:
    using AirSwitchTemplate::AirSwitchTemplate;

protected:
    void paintNormal(MnemoSurface &body) override;
};

class DuctHumiditySensorControl
    : public AirFlagAlarmTemplate<BaseAirControlTemplate<Logic::Entities::DuctHumiditySensorObject>,
                                  &Logic::Entities::DuctHumiditySensorObject::failure>
{
    Q_OBJECT

public:
    using AirFlagAlarmTemplate::AirFlagAlarmTemplate;

protected:
    void paintNormal(MnemoSurface &body) override;
};

// Shakes only while its on value is valid as well.
class ElectricAirHeaterControl
    : public AirFlagAlarmTemplate<AirMachineTemplate<Logic::Entities::ElectricAirHeaterObject>,
                                  &Logic::Entities::ElectricAirHeaterObject::overheat>
{
    Q_OBJECT

public:
    using AirFlagAlarmTemplate::AirFlagAlarmTemplate;

protected:
    void updateShaking() override { setShaking(airFlagSet(equipment()->on()) && fullScreen()); }
    void paintNormal(MnemoSurface &body) override;
};

class RecuperatorControl
    : public AirFlagAlarmTemplate<BaseAirControlTemplate<Logic::Entities::RecuperatorObject>,
                                  &Logic::Entities::RecuperatorObject::freezingThreat>
{
    Q_OBJECT

public:
    using AirFlagAlarmTemplate::AirFlagAlarmTemplate;

protected:
    void paintNormal(MnemoSurface &body) override;
};

// Thermo sensors and water air coolers and heaters keep the inFlow look,
// not the skin's sensor, cooler and heater colours.
class ThermoSensorControl
    : public AirFlagAlarmTemplate<BaseAirControlTemplate<Logic::Entities::ThermoSensorObject>,
                                  &Logic::Entities::ThermoSensorObject::failure>
{
    Q_OBJECT

public:
    using AirFlagAlarmTemplate::AirFlagAlarmTemplate;
};

class WaterAirCoolerControl
    : public AirFlagAlarmTemplate<BaseAirControlTemplate<Logic::Entities::WaterAirCoolerObject>,
                                  &Logic::Entities::WaterAirCoolerObject::freezingThreat>
{
    Q_OBJECT

public:
    using AirFlagAlarmTemplate::AirFlagAlarmTemplate;
};

class WaterAirHeaterControl
    : public AirFlagAlarmTemplate<BaseAirControlTemplate<Logic::Entities::WaterAirHeaterObject>,
                                  &Logic::Entities::WaterAirHeaterObject::freezingThreat>
{
    Q_OBJECT

public:
    using AirFlagAlarmTemplate::AirFlagAlarmTemplate;
};

class WaterPumpControl
    : public AirFlagAlarmTemplate<AirMachineTemplate<Logic::Entities::WaterPumpObject>,
                                  &Logic::Entities::WaterPumpObject::overheat>
{
    Q_OBJECT

public:
    using AirFlagAlarmTemplate::AirFlagAlarmTemplate;

protected:
    void paintNormal(MnemoSurface &body) override;
};

} // namespace Quor::Ferlo::Engine::Controls
