#pragma once

#include "bam/attributes/attributes.h"
#include "bam/attributes/managerattributes.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/hardwareunits.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrlhardware.h"
#include "zenkot/units/jilbkhardware.h"
#include "zenkot/units/lbkinstances.h"

namespace Quor::Ferlo::Logic::Entities {

// The client side of a Nesk server: its self-description (JSON text) in one
// property unit. The unit reads answers only while somebody uses the
// server; the server publishes no state topics of its own.
class NeskObject : public ServerObjTemplate<Bam::NeskSrvAttributes, void>, public Zenkot::JIFRLNeskServer
{
public:
    static constexpr const char *className = "NeskObject";

    NeskObject(const Bam::Server *record, const ServerShell::Managers &managers, Synchronizer::IKiroManager *session);
    ~NeskObject() override;

    int classId() const override;
    int subscribe() override;
    int unsubscribe() override;

    Zenkot::FRLFUnit<QString, 1> *properties() override { return &m_properties; }

private:
    Zenkot::FRLFUnit<QString, 1> m_properties;
};

// The gateway side of a Nesk server: answers the client's get of its
// properties with a self-description made from its record. Registered from
// construction on.
class NeskCouple : public UnitCplTemplate<ServerCplTemplate<Bam::NeskSrvAttributes, void>>,
                   public Zenkot::JILbkNeskServer
{
public:
    static constexpr const char *className = "NeskCouple";

    NeskCouple(const Bam::Server *record, const ServerShell::Managers &managers, Synchronizer::IKiroManager *session);
    ~NeskCouple() override;

    int classId() const override;
    QString properties() const override { return m_properties.value; }

private:
    Zenkot::LbkFUnit<QString> m_properties;
};

// A Tolvex server on either side: the record and its managers, no unit.
class TolvexObject : public ServerObjTemplate<Bam::Attributes, void>
{
public:
    static constexpr const char *className = "TolvexObject";

    using ServerObjTemplate::ServerObjTemplate;
    int classId() const override;
};

class TolvexCouple : public ServerCplTemplate<Bam::Attributes, void>
{
public:
    static constexpr const char *className = "TolvexCouple";

    TolvexCouple(const Bam::Server *record, const ServerShell::Managers &managers,
                 Synchronizer::IKiroManager *session);
    int classId() const override;
};

} // namespace Quor::Ferlo::Logic::Entities
