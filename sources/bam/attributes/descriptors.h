#pragma once

#include "bam/attributes/nestedrecords.h"
#include "bam/climateflags.h"
#include "bam/entitykinds.h"
#include "bam/recordoptions.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

// The reusable pieces of attribute records: each groups the keys that several
// kinds of equipment share and is mixed in as a base, in the order the record
// lists it. Fields bear their keys' names; new records hold empty values.
namespace Quor::Ferlo::Bam {

#define FERLO_DESCRIPTOR(Name)                                                                                     \
public:                                                                                                            \
    static const FieldTable<Name> &ownFields();

class IPDesc : public DescriptorTemplate<IPDesc>
{
    FERLO_DESCRIPTOR(IPDesc)
    QHostAddress ip;  // "ip", required
    quint16 port = 0; // "port", required
};

class LocalIPDesc : public DescriptorTemplate<LocalIPDesc>
{
    FERLO_DESCRIPTOR(LocalIPDesc)
    Shell<QHostAddress> localIP; // "localIP": the local interface to use
};

class LoginDesc : public DescriptorTemplate<LoginDesc>
{
    FERLO_DESCRIPTOR(LoginDesc)
    QString login;    // "login", required
    QString password; // "password", required; never shown
};

class PollRateDesc : public DescriptorTemplate<PollRateDesc>
{
    FERLO_DESCRIPTOR(PollRateDesc)
    quint32 pollRate = 0; // "pollRate", required: the polling period
};

// "url", required or optional as the argument says.
template<bool Required>
class UrlDesc : public DescriptorTemplate<UrlDesc<Required>>
{
public:
    static const FieldTable<UrlDesc> &ownFields()
    {
        using C = UrlDesc;
        static const FieldTable<UrlDesc> table{Required ? Fields::required(&C::url, "url") : Fields::optional(&C::url, "url")};
        return table;
    }

    QUrl url;
};

class SubnetDesc : public DescriptorTemplate<SubnetDesc>
{
    FERLO_DESCRIPTOR(SubnetDesc)
    quint8 subnet = 0; // "subnet", required (HDL/TIS)
    quint8 device = 0; // "device", required
};

class AreaDesc : public DescriptorTemplate<AreaDesc>
{
    FERLO_DESCRIPTOR(AreaDesc)
    quint8 area = 0; // "area", required
};

class SceneDesc : public DescriptorTemplate<SceneDesc>
{
    FERLO_DESCRIPTOR(SceneDesc)
    quint8 scene = 0; // "scene", required
};

class SequenceDesc : public DescriptorTemplate<SequenceDesc>
{
    FERLO_DESCRIPTOR(SequenceDesc)
    quint8 sequence = 0; // "sequence", required
};

class Channel8Desc : public DescriptorTemplate<Channel8Desc>
{
    FERLO_DESCRIPTOR(Channel8Desc)
    quint8 channel = 0; // "channel", required
};

class Channel16Desc : public DescriptorTemplate<Channel16Desc>
{
    FERLO_DESCRIPTOR(Channel16Desc)
    quint16 channel = 0; // "channel", required
};

class id16Desc : public DescriptorTemplate<id16Desc>
{
    FERLO_DESCRIPTOR(id16Desc)
    quint16 id = 0; // "id", required
};

class NodeDesc : public DescriptorTemplate<NodeDesc>
{
    FERLO_DESCRIPTOR(NodeDesc)
    quint8 node = 0;     // "node", required (Z-Wave)
    quint8 instance = 0; // "instance", required
};

class Eui64Desc : public DescriptorTemplate<Eui64Desc>
{
    FERLO_DESCRIPTOR(Eui64Desc)
    QString devEui; // "devEui", required, as text
};

// KNX and EIB addresses stay text as the project gives them.
class KnxStateDesc : public DescriptorTemplate<KnxStateDesc>
{
    FERLO_DESCRIPTOR(KnxStateDesc)
    QString state; // "state", required
};

class KnxControlDesc : public DescriptorTemplate<KnxControlDesc>
{
    FERLO_DESCRIPTOR(KnxControlDesc)
    QString control; // "control", required
};

class EibThermoCtrlDesc : public DescriptorTemplate<EibThermoCtrlDesc>
{
    FERLO_DESCRIPTOR(EibThermoCtrlDesc)
    QString power; // "power", required
    QString mode;  // "mode", required
};

class IndicatorDesc : public DescriptorTemplate<IndicatorDesc>
{
    FERLO_DESCRIPTOR(IndicatorDesc)
    IndicatorType::Enum indicator = IndicatorType::Motion; // "indicator", optional
};

class AlarmDesc : public DescriptorTemplate<AlarmDesc>
{
    FERLO_DESCRIPTOR(AlarmDesc)
    AlarmType::Enum alarmType = AlarmType::GeneralPurpose; // "alarmType", optional
};

// The binding decides which number is required: "group" for Group, "device"
// for Device; either is still read when given under another binding.
class DaliBindDesc : public DescriptorTemplate<DaliBindDesc>
{
    FERLO_DESCRIPTOR(DaliBindDesc)
    BusBinding::Enum binding = BusBinding::Broadcast; // "binding", optional
    quint8 group = 0;                                 // "group"
    quint8 device = 0;                                // "device"
};

class PowerDesc : public DescriptorTemplate<PowerDesc>
{
    FERLO_DESCRIPTOR(PowerDesc)
    quint32 power = 0; // "power", required: the light's power
};

class BrightnessLimitsDesc : public DescriptorTemplate<BrightnessLimitsDesc>
{
    FERLO_DESCRIPTOR(BrightnessLimitsDesc)
    quint32 lowerLimit = 0;    // "lowerLimit", required
    quint32 upperLimit = 0;    // "upperLimit", required
    quint32 positionCount = 0; // "positionCount", required: positions of the level slider
};

class ColorLimitsDesc : public DescriptorTemplate<ColorLimitsDesc>
{
    FERLO_DESCRIPTOR(ColorLimitsDesc)
    quint32 warmestColor = 0; // "warmestColor", required
    quint32 coolestColor = 0; // "coolestColor", required
};

class IconDesc : public DescriptorTemplate<IconDesc>
{
    FERLO_DESCRIPTOR(IconDesc)
    QString title;    // "title", required
    quint32 icon = 0; // "icon", required: the icon's number
};

class CloseDirectionDesc : public DescriptorTemplate<CloseDirectionDesc>
{
    FERLO_DESCRIPTOR(CloseDirectionDesc)
    CloseDirection::Enum direction = CloseDirection::CloseCenter; // "direction", required
};

class VStreamSourceDesc : public DescriptorTemplate<VStreamSourceDesc>
{
    FERLO_DESCRIPTOR(VStreamSourceDesc)
    CodecType::Enum codec = CodecType::Auto;    // "codec", required
    PlayerType::Enum player = PlayerType::Auto; // "player", required
};

class PresenceDesc : public DescriptorTemplate<PresenceDesc>
{
    FERLO_DESCRIPTOR(PresenceDesc)
    bool presence = false; // "presence", required
};

// What a thermoregulator offers: its set-point range and the presets and modes
// it supports.
class ThermoControlDesc : public DescriptorTemplate<ThermoControlDesc>
{
    FERLO_DESCRIPTOR(ThermoControlDesc)
    QSharedDataPointer<ThermoTarget> target; // "target"
    Preset::Flags presets;                   // "presets"
    Mode::Flags modes;                       // "modes"
    FanSpeedMode::Flags fanSpeedModes;       // "fanSpeedModes"
    LouverMode::Flags louverModes;           // "louverModes"
};

// What every generic enginery (dashboard ... editor) shares.
class GenericDesc : public DescriptorTemplate<GenericDesc>
{
    FERLO_DESCRIPTOR(GenericDesc)
    Shell<SubgineryType::Enum> subgineryType; // "subgineryType": the group it is shown under
    QString title;                            // "title", optional
    Shell<bool> hideLabel;                    // "hideLabel"
    JsonRecordList<GenericSurface> surfaces;  // "surfaces"
};

// Title and colour of a value, mode, metric, alarm or form.
class GenericBaseParamsDesc : public DescriptorTemplate<GenericBaseParamsDesc>
{
    FERLO_DESCRIPTOR(GenericBaseParamsDesc)
    QString title; // "title", optional
    QColor color;  // "color", optional
};

class GenericIdxParamsDesc : public DescriptorTemplate<GenericIdxParamsDesc>
{
    FERLO_DESCRIPTOR(GenericIdxParamsDesc)
    QString name;          // "name", required
    Shell<quint32> index;  // "index"
};

#undef FERLO_DESCRIPTOR

} // namespace Quor::Ferlo::Bam
