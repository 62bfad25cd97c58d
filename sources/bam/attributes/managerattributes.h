#pragma once

#include "bam/attributes/attributes.h"
#include "bam/attributes/descriptors.h"

// Attribute records of servers and managers: how to reach a server or a bus
// gateway. Descriptor keys first, in base order, then the own fields.
namespace Quor::Ferlo::Bam {

// Servers.

class NeskSrvAttributes : public AttributesTemplate<NeskSrvAttributes, IPDesc>
{
public:
    static const FieldTable<NeskSrvAttributes> &ownFields();

    QString serial;                // "serial", optional
    Shell<quint32> tickRate;       // "tickRate"
    Shell<quint32> failureOffset;  // "failureOffset"
};

// Managers.

// Teletask, CoolMasterNet.
class DefaultMgrAttributes : public AttributesTemplate<DefaultMgrAttributes, IPDesc>
{
};

class EibMgrAttributes : public AttributesTemplate<EibMgrAttributes, IPDesc, LocalIPDesc>
{
public:
    static const FieldTable<EibMgrAttributes> &ownFields();

    Shell<quint16> localControlPort; // "localControlPort"
    Shell<quint16> localDataPort;    // "localDataPort"
};

// Hdl, Tis.
class HdlOrTisMgrAttributes : public AttributesTemplate<HdlOrTisMgrAttributes, IPDesc, LocalIPDesc, SubnetDesc>
{
public:
    static const FieldTable<HdlOrTisMgrAttributes> &ownFields();

    quint16 localPort = 0; // "localPort", required
};

class Rubezh08MgrAttributes : public AttributesTemplate<Rubezh08MgrAttributes, IPDesc>
{
public:
    static const FieldTable<Rubezh08MgrAttributes> &ownFields();

    quint16 serial = 0; // "serial", required
};

class ZwayMgrAttributes : public AttributesTemplate<ZwayMgrAttributes, IPDesc, LoginDesc>
{
};

// Dali, Mercury, Knx, Modbus: gateways reached through the broker.
class MqttMgrAttributes : public AttributesTemplate<MqttMgrAttributes, PollRateDesc>
{
public:
    static const FieldTable<MqttMgrAttributes> &ownFields();

    QString bus; // "bus", required: the bus topic, a slash-separated path
};

class VantoroMgrAttributes : public AttributesTemplate<VantoroMgrAttributes, IPDesc, PollRateDesc>
{
public:
    static const FieldTable<VantoroMgrAttributes> &ownFields();

    Shell<quint8> slave; // "slave": null when not given, distinct from 0
};

// The keys "class" and "interface" are no fit names for members.
class OstrelDaliMgrAttributes : public AttributesTemplate<OstrelDaliMgrAttributes, PollRateDesc>
{
public:
    static const FieldTable<OstrelDaliMgrAttributes> &ownFields();

    quint8 deviceClass = 0; // "class", required
    quint8 module = 0;      // "module", required
    quint8 channel = 0;     // "channel", required
    QString interfaceName;  // "interface", required
};

class ObrikMgrAttributes : public AttributesTemplate<ObrikMgrAttributes, LoginDesc>
{
public:
    static const FieldTable<ObrikMgrAttributes> &ownFields();

    bool ssl = false;     // "ssl", required
    QString upLink;       // "upLink", required: topic of the received packets
    QString downLink;     // "downLink", required: topic of the commands
    qreal latitude = 0;   // "latitude", required, degrees
    qreal longitude = 0;  // "longitude", required, degrees
    quint32 altitude = 0; // "altitude", required, metres
    QString broadcast;    // "broadcast", required: an EUI-64 address as text
};

class GorvilMgrAttributes : public AttributesTemplate<GorvilMgrAttributes, IPDesc, LoginDesc>
{
public:
    static const FieldTable<GorvilMgrAttributes> &ownFields();

    QString topic;  // "topic", required
    QString client; // "client", required
};

class AnimeoMgrAttributes : public AttributesTemplate<AnimeoMgrAttributes, UrlDesc<true>, LoginDesc, PollRateDesc>
{
};

} // namespace Quor::Ferlo::Bam
