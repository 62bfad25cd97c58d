#pragma once

#include "bam/attributes/managerattributes.h"
#include "bam/attributes/providerattributes.h"
#include "logic/entities/hardwareobjects.h"
#include "zenkot/units/jifrlhardware.h"

namespace Quor::Ferlo::Logic::Entities {

// A KNX line and its devices exist on the client side only and carry
// configuration: the group addresses of each device's state, control and
// stop objects, as the project gives them (empty when a key is missing).
class KnxObject : public ManagerObjTemplate<Bam::MqttMgrAttributes, void>
{
public:
    static constexpr const char *className = "KnxObject";

    using ManagerObjTemplate::ManagerObjTemplate;
    int classId() const override;
};

// A dimmer or relay; class id 0 when built for another type.
class KnxDmRlObject : public ProviderObjTemplate<Bam::KnxControlPvdAttributes, void>, public Zenkot::JIFRLKnxControl
{
public:
    static constexpr const char *className = "KnxDmRlObject";

    using ProviderObjTemplate::ProviderObjTemplate;
    int classId() const override;
    QString stateAddress() const override;
    QString controlAddress() const override;
};

class KnxMotorObject : public ProviderObjTemplate<Bam::KnxMotorAttributes, void>, public Zenkot::JIFRLKnxMotor
{
public:
    static constexpr const char *className = "KnxMotorObject";

    using ProviderObjTemplate::ProviderObjTemplate;
    int classId() const override;
    QString stateAddress() const override;
    QString controlAddress() const override;
    QString stopAddress() const override;
};

// A temperature sensor; class id 0 when built for another type.
class KnxTmpSensorObject : public ProviderObjTemplate<Bam::KnxBasePvdAttributes, void>, public Zenkot::JIFRLKnxBase
{
public:
    static constexpr const char *className = "KnxTmpSensorObject";

    using ProviderObjTemplate::ProviderObjTemplate;
    int classId() const override;
    QString stateAddress() const override;
};

} // namespace Quor::Ferlo::Logic::Entities
