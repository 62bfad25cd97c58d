#pragma once

#include "bam/attributes/attributes.h"
#include "bam/attributes/paramrecords.h"

// Attribute records of engineries and of the climate subginery. Each reads the
// keys of its descriptors in base order, then its own fields in the order
// declared; records without fields of their own are their descriptors.
namespace Quor::Ferlo::Bam {

// Lighting.

// SwitchingLight, RgbLight, RgbwLight.
class BasicLightAttributes : public AttributesTemplate<BasicLightAttributes, PowerDesc>
{
};

class DimmingLightAttributes : public AttributesTemplate<DimmingLightAttributes, PowerDesc, BrightnessLimitsDesc>
{
};

class TunableWhiteLightAttributes
    : public AttributesTemplate<TunableWhiteLightAttributes, PowerDesc, BrightnessLimitsDesc, ColorLimitsDesc>
{
};

class DynamicLightAttributes : public AttributesTemplate<DynamicLightAttributes>
{
public:
    static const FieldTable<DynamicLightAttributes> &ownFields();

    JsonRecordList<Scenario> scenarios; // "scenarios", in array order
};

// Climate.

class ThermoregulatorAttributes : public AttributesTemplate<ThermoregulatorAttributes, ThermoControlDesc>
{
};

// The devices of a climate subginery. All four keys must be there (null is
// fine and leaves the entry null); the first one missing throws
// JsonError("not exists") and the rest are not read.
class ClimateAttributes : public AttributesTemplate<ClimateAttributes>
{
public:
    static const FieldTable<ClimateAttributes> &ownFields();

    QSharedDataPointer<ObjectPresence> fan;                       // "fan"
    QSharedDataPointer<ObjectPresence> heatedFloor;               // "heatedFloor"
    QSharedDataPointer<ObjectPresence> temperatureSensor;         // "temperatureSensor"
    QSharedDataPointer<ThermoregulatorPresence> thermoregulator;  // "thermoregulator"
};

// Shading: Curtain, Blind.
class MechanicsAttributes : public AttributesTemplate<MechanicsAttributes, CloseDirectionDesc>
{
};

// Media and access.

class PanelAttributes : public AttributesTemplate<PanelAttributes>
{
public:
    static const FieldTable<PanelAttributes> &ownFields();

    PanelType::Enum type = PanelType::Quorin407; // "type", optional
    QString serial;                              // "serial", optional
    QSharedDataPointer<SipTarget> sip;           // "sip"
};

class DoorPhoneAttributes : public AttributesTemplate<DoorPhoneAttributes>
{
public:
    static const FieldTable<DoorPhoneAttributes> &ownFields();

    QSharedDataPointer<SipSource> sip; // "sip"
    QSharedDataPointer<Video> video;   // "video"
};

class CameraAttributes : public AttributesTemplate<CameraAttributes, UrlDesc<true>, VStreamSourceDesc>
{
};

class ScenarioAttributes : public AttributesTemplate<ScenarioAttributes, IconDesc>
{
};

// Air.

class VentilationUnitAttributes : public AttributesTemplate<VentilationUnitAttributes>
{
public:
    static const FieldTable<VentilationUnitAttributes> &ownFields();

    JsonValueList<qint32> engineries; // "engineries": the member engineries' ids
};

// Coworking: MeetingRoom, Workplace.
class CoworkingResourceAttributes : public AttributesTemplate<CoworkingResourceAttributes>
{
public:
    static const FieldTable<CoworkingResourceAttributes> &ownFields();

    QString displayName; // "displayName", required
};

// Generic engineries: GenericDesc first.

class DashboardAttributes : public AttributesTemplate<DashboardAttributes, GenericDesc, UrlDesc<false>>
{
};

class PortalAttributes : public AttributesTemplate<PortalAttributes, GenericDesc, UrlDesc<false>>
{
public:
    static const FieldTable<PortalAttributes> &ownFields();

    Shell<qint32> locationID; // "locationID": where the portal leads
};

class ButtonAttributes : public AttributesTemplate<ButtonAttributes, GenericDesc>
{
public:
    static const FieldTable<ButtonAttributes> &ownFields();

    QSharedDataPointer<ValueParams> on;  // "on"
    QSharedDataPointer<ValueParams> off; // "off"
    Shell<bool> confirmable;             // "confirmable"
};

class SelectorAttributes : public AttributesTemplate<SelectorAttributes, GenericDesc>
{
public:
    static const FieldTable<SelectorAttributes> &ownFields();

    JsonRecordList<ModeParams> modes; // "modes"
    Shell<bool> confirmable;          // "confirmable"
};

class IndicatorAttributes : public AttributesTemplate<IndicatorAttributes, GenericDesc>
{
public:
    static const FieldTable<IndicatorAttributes> &ownFields();

    JsonRecordList<MetricParams> metrics; // "metrics"
    JsonRecordList<AlarmParams> alarms;   // "alarms"
};

// All optional values: an absent "precision" is null, not 0.
class RegulatorAttributes : public AttributesTemplate<RegulatorAttributes, GenericDesc>
{
public:
    static const FieldTable<RegulatorAttributes> &ownFields();

    Shell<qreal> min;        // "min"
    Shell<qreal> max;        // "max"
    Shell<qreal> step;       // "step"
    Shell<qreal> base;       // "base"
    Shell<quint8> precision; // "precision": decimals shown
    Shell<bool> confirmable; // "confirmable"
};

class EditorAttributes : public AttributesTemplate<EditorAttributes, GenericDesc>
{
public:
    static const FieldTable<EditorAttributes> &ownFields();

    JsonRecordList<FormParams> forms; // "forms"
};

} // namespace Quor::Ferlo::Bam
