#pragma once

#include "engine/controls/lighting/baselightcontrols.h"

namespace Quor::Ferlo::Logic::Entities {
class DimmingLightObject;
class DynamicLightObject;
class EmergencyUnitObject;
class RgbLightObject;
class RgbwLightObject;
class SwitchingLightObject;
class TunableWhiteLightObject;
class LightSensorObject;
class PresenceSensorObject;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine::Controls {

// The typed layer under the concrete controls: the equipment read as T (the
// factory hands each control only the class it was made for).
template<typename Base, typename T>
class TypedLightingControl : public Base
{
public:
    using Base::Base;
    T *object() const { return dynamic_cast<T *>(Base::equipment()); }
};

template<typename T>
using BaseLightControlTemplate = TypedLightingControl<BaseLightControl, T>;
template<typename T>
using BaseSensorControlTemplate = TypedLightingControl<BaseSensorControl, T>;

// Lamps with a level of their own: the slider and bars read and write it
// through the object, and the bar gets the control and the object.
// Instantiated in lightcontrols.cpp for the dimming, tunable-white, RGB and
// RGBW lamps.
template<typename T>
class LevelLightControlTemplate : public BaseLightControlTemplate<T>
{
public:
    using TypedLightingControl<BaseLightControl, T>::TypedLightingControl;

protected:
    uint currentLevel() const override;
    void setLevel(uint level, bool singleAction) override;
    QVariantMap barOptions() override;
};

// The concrete lamp controls: their palette entries and marker fill, and
// what their slider and bar drive (moc needs each class spelled out, and
// each class's own meta-object carries the repaint slot).
class SwitchingLightControl : public BaseLightControlTemplate<Logic::Entities::SwitchingLightObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

public slots:
    void updateColors() override { BaseLightControl::updateColors(); }

protected:
    LampStyle style() const override;
    // Painted only once the on unit has reported.
    void paintLamp(MnemoSurface &marker, const LampStyle &style) override;
    QColor fillColor() const override;
    QString barName() const override;
    QVariantMap barOptions() override;
};

class DimmingLightControl : public LevelLightControlTemplate<Logic::Entities::DimmingLightObject>
{
    Q_OBJECT
public:
    using LevelLightControlTemplate::LevelLightControlTemplate;

public slots:
    void updateColors() override { BaseLightControl::updateColors(); }

protected:
    LampStyle style() const override;
    QColor fillColor() const override;
    QVariant sliderDimmer() const override;
    QString barName() const override;
};

class TunableWhiteLightControl : public LevelLightControlTemplate<Logic::Entities::TunableWhiteLightObject>
{
    Q_OBJECT
public:
    using LevelLightControlTemplate::LevelLightControlTemplate;

    // The display colour of a temperature (kelvin) between the lamp's limits.
    Q_INVOKABLE QColor rgbColor(uint kelvin) const;

public slots:
    // Then isOnChanged, levelChanged and colorChanged, whatever was painted.
    void updateColors() override;

signals:
    void isOnChanged();
    void levelChanged();
    void colorChanged();

protected:
    LampStyle style() const override;
    // Painted only once on and temperature have reported; the colour of the
    // temperature in the lighting focus view.
    void paintLamp(MnemoSurface &marker, const LampStyle &style) override;
    QColor fillColor() const override;
    QVariant sliderDimmer() const override;
    QString barName() const override;
};

class RgbLightControl : public LevelLightControlTemplate<Logic::Entities::RgbLightObject>
{
    Q_OBJECT
    // Named by QML; only the scene's control factory makes it.
    Q_CLASSINFO("QML.Element", "RgbLightControl")
    Q_CLASSINFO("QML.Creatable", "false")
public:
    using LevelLightControlTemplate::LevelLightControlTemplate;

public slots:
    void updateColors() override { BaseLightControl::updateColors(); }

protected:
    LampStyle style() const override;
    QColor fillColor() const override;
    // Only a simple lamp has a level of its own to slide.
    QVariant sliderDimmer() const override;
    QString barName() const override;
};

class RgbwLightControl : public LevelLightControlTemplate<Logic::Entities::RgbwLightObject>
{
    Q_OBJECT
public:
    using LevelLightControlTemplate::LevelLightControlTemplate;

public slots:
    void updateColors() override { BaseLightControl::updateColors(); }

protected:
    LampStyle style() const override;
    QColor fillColor() const override;
    QVariant sliderDimmer() const override;
    QString barName() const override;
};

class DynamicLightControl : public BaseLightControlTemplate<Logic::Entities::DynamicLightObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

    // 300 ms: the inspector while configuring, else the scenes bar.
    void hold(int part, const QPoint &pos) override;
    void longPress(int, const QPoint &) override {}

public slots:
    void updateColors() override { BaseLightControl::updateColors(); }

protected:
    LampStyle style() const override;
    QColor fillColor() const override;
    // Also what the outline's chip opens.
    QString barName() const override;
    QVariantMap barOptions() override;
};

class EmergencyUnitControl : public BaseLightControlTemplate<Logic::Entities::EmergencyUnitObject>
{
    Q_OBJECT
    // Named by QML; only the scene's control factory makes it.
    Q_CLASSINFO("QML.Element", "EmergencyUnitControl")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "EmergencyUnitControl uncreatable")
public:
    using TypedLightingControl::TypedLightingControl;

    // Opens the unit's bar in every configuration state; never switches.
    void tap(int part) override;
    void hold(int, const QPoint &) override {}
    void longPress(int, const QPoint &) override {}

public slots:
    void updateColors() override { BaseLightControl::updateColors(); }

protected:
    LampStyle style() const override;
    // The charge colour with a wider edge; pressing changes nothing.
    void paintLamp(MnemoSurface &marker, const LampStyle &style) override;
    QColor fillColor() const override;
    // Also what the outline's chip opens.
    QString barName() const override;
    QVariantMap barOptions() override;
};

class LightSensorControl : public BaseSensorControlTemplate<Logic::Entities::LightSensorObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

public slots:
    void updateColors() override { BaseSensorControl::updateColors(); }

protected:
    SensorStyle style() const override;
};

class PresenceSensorControl : public BaseSensorControlTemplate<Logic::Entities::PresenceSensorObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

public slots:
    void updateColors() override { BaseSensorControl::updateColors(); }

protected:
    SensorStyle style() const override;
};

} // namespace Quor::Ferlo::Engine::Controls
