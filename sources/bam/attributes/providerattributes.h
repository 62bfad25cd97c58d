#pragma once

#include "bam/attributes/attributes.h"
#include "bam/attributes/descriptors.h"

// Attribute records of providers: where a device, channel or object sits on its
// bus. Descriptor keys first, in base order, then the own fields. Bus
// addresses given as text stay text; they are not parsed here.
namespace Quor::Ferlo::Bam {

// Teletask.

class TeletaskDevAttributes : public AttributesTemplate<TeletaskDevAttributes, Channel16Desc>
{
public:
    static const FieldTable<TeletaskDevAttributes> &ownFields();

    quint8 controller = 0; // "controller", required
};

class TeletaskObjAttributes : public AttributesTemplate<TeletaskObjAttributes>
{
public:
    static const FieldTable<TeletaskObjAttributes> &ownFields();

    quint16 number = 0; // "number", required
};

// EIB.

// EibDimmer, EibRelay, EibThermoregulatorTarget.
class EibRWPvdAttributes : public AttributesTemplate<EibRWPvdAttributes>
{
public:
    static const FieldTable<EibRWPvdAttributes> &ownFields();

    QString stateAddress;   // "stateAddress", required
    QString controlAddress; // "controlAddress", required
};

class EibMotorAttributes : public AttributesTemplate<EibMotorAttributes>
{
public:
    static const FieldTable<EibMotorAttributes> &ownFields();

    QString positionState;   // "positionState", required
    QString positionControl; // "positionControl", required
    QString stopControl;     // "stopControl", required
};

// EibTemperatureSensor.
class EibROPvdAttributes : public AttributesTemplate<EibROPvdAttributes>
{
public:
    static const FieldTable<EibROPvdAttributes> &ownFields();

    QString stateAddress; // "stateAddress", required
};

class EibThermoCtrlAbbAttributes : public AttributesTemplate<EibThermoCtrlAbbAttributes, EibThermoCtrlDesc>
{
public:
    static const FieldTable<EibThermoCtrlAbbAttributes> &ownFields();

    QString preset;                   // "preset", required
    QString temperatureTarget;        // "temperatureTarget", required
    QString temperatureTargetHeating; // "temperatureTargetHeating", required
    QString temperatureTargetCooling; // "temperatureTargetCooling", required
};

class EibThermoCtrlIntAttributes : public AttributesTemplate<EibThermoCtrlIntAttributes, EibThermoCtrlDesc>
{
public:
    static const FieldTable<EibThermoCtrlIntAttributes> &ownFields();

    QString fan;       // "fan", required
    QString vane;      // "vane", required
    QString targetGet; // "targetGet", required
    QString targetSet; // "targetSet", required
};

// Every key required, read in this order.
class EibThermoCtrlHdlMiracAttributes : public AttributesTemplate<EibThermoCtrlHdlMiracAttributes>
{
public:
    static const FieldTable<EibThermoCtrlHdlMiracAttributes> &ownFields();

    QString powerRead;
    QString powerWrite;
    QString modeRead;
    QString modeWrite;
    QString targetRead;
    QString targetWrite;
    QString fanRead;
    QString fanWrite;
    QString vaneHorizontalRead;
    QString vaneHorizontalWrite;
    QString vaneVerticalRead;
    QString vaneVerticalWrite;
};

// HDL and TIS.

class HdlOrTisChannelAttributes : public AttributesTemplate<HdlOrTisChannelAttributes, SubnetDesc, Channel8Desc>
{
};

class HdlPanelAttributes : public AttributesTemplate<HdlPanelAttributes, SubnetDesc, AreaDesc>
{
};

class HdlOrTisSceneAttributes : public AttributesTemplate<HdlOrTisSceneAttributes, SubnetDesc, AreaDesc, SceneDesc>
{
};

class HdlOrTisSequenceAttributes
    : public AttributesTemplate<HdlOrTisSequenceAttributes, SubnetDesc, AreaDesc, SequenceDesc>
{
};

class HdlSensorAttributes : public AttributesTemplate<HdlSensorAttributes, SubnetDesc, IndicatorDesc>
{
};

// Rubezh, CoolMasterNet, Z-Wave.

class Rubezh08PvdAttributes : public AttributesTemplate<Rubezh08PvdAttributes, id16Desc>
{
};

class CoolmasterPvdAttributes : public AttributesTemplate<CoolmasterPvdAttributes>
{
public:
    static const FieldTable<CoolmasterPvdAttributes> &ownFields();

    QString uid; // "uid", optional
};

class ZwayBaseAttributes : public AttributesTemplate<ZwayBaseAttributes, NodeDesc>
{
};

class ZwayAlarmAttributes : public AttributesTemplate<ZwayAlarmAttributes, NodeDesc, AlarmDesc>
{
};

// DALI.

class DefaultDaliPvdAttributes : public AttributesTemplate<DefaultDaliPvdAttributes, DaliBindDesc>
{
};

// DALI-2 input devices.
class DefaultDali2PvdAttributes : public AttributesTemplate<DefaultDali2PvdAttributes, DaliBindDesc>
{
public:
    static const FieldTable<DefaultDali2PvdAttributes> &ownFields();

    Shell<quint8> instance; // "instance": the input device's instance number
};

class VantoroPvdAttributes : public AttributesTemplate<VantoroPvdAttributes, Channel8Desc>
{
};

// Meters, Obrik, KNX, Gorvil, Animeo.

class MercuryPvdAttributes : public AttributesTemplate<MercuryPvdAttributes>
{
public:
    static const FieldTable<MercuryPvdAttributes> &ownFields();

    quint8 address = 0; // "address", required
    QString password1;  // "password1", required: the meter's access passwords, never shown
    QString password2;  // "password2", required
};

class ObrikDimmerAttributes : public AttributesTemplate<ObrikDimmerAttributes, Eui64Desc>
{
};

class ObrikGroupAttributes : public AttributesTemplate<ObrikGroupAttributes>
{
public:
    static const FieldTable<ObrikGroupAttributes> &ownFields();

    QString address; // "address", required
};

// KnxDimmer, KnxRelay.
class KnxControlPvdAttributes : public AttributesTemplate<KnxControlPvdAttributes, KnxStateDesc, KnxControlDesc>
{
};

class KnxMotorAttributes : public AttributesTemplate<KnxMotorAttributes, KnxStateDesc, KnxControlDesc>
{
public:
    static const FieldTable<KnxMotorAttributes> &ownFields();

    QString stop; // "stop", required: the stop address
};

// KnxTemperatureSensor.
class KnxBasePvdAttributes : public AttributesTemplate<KnxBasePvdAttributes, KnxStateDesc>
{
};

class GorvilPvdAttributes : public AttributesTemplate<GorvilPvdAttributes, Eui64Desc>
{
};

class AnimeoRemoteAttributes : public AttributesTemplate<AnimeoRemoteAttributes>
{
public:
    static const FieldTable<AnimeoRemoteAttributes> &ownFields();

    QString oid; // "oid", required
};

} // namespace Quor::Ferlo::Bam
