#pragma once

#include "engine/controls/baselightcontrols.h"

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

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
}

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

// The concrete lamp controls differ only in how they fill the marker (moc
// needs each class spelled out).
class SwitchingLightControl : public BaseLightControlTemplate<Logic::Entities::SwitchingLightObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

protected:
    QColor fillColor() const override;
};

class DimmingLightControl : public BaseLightControlTemplate<Logic::Entities::DimmingLightObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

protected:
    QColor fillColor() const override;
};

class TunableWhiteLightControl : public BaseLightControlTemplate<Logic::Entities::TunableWhiteLightObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

protected:
    QColor fillColor() const override;
};

class RgbLightControl : public BaseLightControlTemplate<Logic::Entities::RgbLightObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

protected:
    QColor fillColor() const override;
};

class RgbwLightControl : public BaseLightControlTemplate<Logic::Entities::RgbwLightObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

protected:
    QColor fillColor() const override;
};

class DynamicLightControl : public BaseLightControlTemplate<Logic::Entities::DynamicLightObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

protected:
    QColor fillColor() const override;
};

class EmergencyUnitControl : public BaseLightControlTemplate<Logic::Entities::EmergencyUnitObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;

protected:
    QColor fillColor() const override;
};


class LightSensorControl : public BaseSensorControlTemplate<Logic::Entities::LightSensorObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;
};

class PresenceSensorControl : public BaseSensorControlTemplate<Logic::Entities::PresenceSensorObject>
{
    Q_OBJECT
public:
    using TypedLightingControl::TypedLightingControl;
};

// Adds the lamp and sensor controls (enginery types 0-7 and 9) to the table.
void registerLightingControls(MnemoControlCreators &creators);

} // namespace Quor::Ferlo::Engine::Controls
