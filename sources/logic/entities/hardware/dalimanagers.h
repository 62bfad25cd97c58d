#pragma once

#include "bam/attributes/managerattributes.h"
#include "logic/entities/hardwareobjects.h"
#include "synchronizer/ikiromanager.h"
#include "zenkot/classid.h"
#include "zenkot/units/frlbusfunit.h"
#include "zenkot/units/jifrldali.h"
#include "zenkot/units/jilbkdali.h"
#include "zenkot/units/lbkbusfunit.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

// The client side of a DALI line (manager attribute record A, class id Kind,
// its bus unit's the next one): the bus unit through which the line's bus
// state, scan progress and found devices arrive. The unit and the one "Bus" topic are registered only while
// somebody uses the object.
template<typename A, int Kind>
class DaliMgrObject : public ManagerObjTemplate<A, void>, public Zenkot::JIFRLDaliManager
{
public:
    DaliMgrObject(const Bam::Manager *record, const ManagerShell::Providers &providers,
                  Synchronizer::IKiroManager *session)
        : ManagerObjTemplate<A, void>(record, providers, session)
    {
        m_bus.setClassId(busClassId);
    }
    ~DaliMgrObject() override
    {
        // Unregisters while the bus unit exists; the unit, and with it its
        // channels and every connection to them, goes before the shell.
        this->dropUsers();
    }

    static constexpr int busClassId = Kind + 1;

    int classId() const override { return Kind; }
    Zenkot::FRLBusFUnit *bus() override { return &m_bus; }

    int subscribe() override
    {
        const int count = ManagerObjTemplate<A, void>::subscribe();
        if (count == 1) {
            this->registerFUnit(&m_bus);
            this->subscribeTopics(busTopic());
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = ManagerObjTemplate<A, void>::unsubscribe();
        if (count == 0) {
            // The peer stops sending before the reader goes.
            this->unsubscribeTopics(busTopic());
            this->unregisterFUnit(&m_bus);
        }
        return count;
    }

private:
    static QStringList busTopic() { return {QStringLiteral("Bus")}; }

    Zenkot::FRLBusFUnit m_bus;
};

// The gateway side of a DALI line: its bus unit answers the client's gets
// and scans from the provider couples of the same manager, starting with a
// scan of them at index 0. Registered from construction on.
template<typename A, int Kind>
class DaliMgrCouple : public ManagerCplTemplate<A, void>, public Zenkot::JILbkDaliManager
{
public:
    DaliMgrCouple(const Bam::Manager *record, const ManagerShell::Providers &providers,
                  Synchronizer::IKiroManager *session)
        : ManagerCplTemplate<A, void>(record, providers, session), m_bus(record->type)
    {
        m_bus.setClassId(busClassId);
        m_bus.init(session, this->devId(), providers);
        // The line's controller knows its bus before any client asks.
        m_bus.keepScan(0);
        QMutexLocker lock(this->variableMutex());
        subscribe();
    }
    ~DaliMgrCouple() override { this->dropUsers(); }

    static constexpr int busClassId = Kind + 1;

    int classId() const override { return Kind; }
    const Zenkot::LbkBusFUnit &bus() const { return m_bus; }

    int subscribe() override
    {
        const int count = ManagerCplTemplate<A, void>::subscribe();
        if (count == 1)
            this->registerFUnit(&m_bus);
        return count;
    }
    int unsubscribe() override
    {
        const int count = ManagerCplTemplate<A, void>::unsubscribe();
        if (count == 0)
            this->unregisterFUnit(&m_bus);
        return count;
    }

private:
    Zenkot::LbkBusFUnit m_bus;
};

// The three DALI lines on both sides: plain DALI (manager type 7), Vantoro
// (8) and Ostrel (9).
class DaliObject : public DaliMgrObject<Bam::MqttMgrAttributes, Zenkot::ClassId::Dali>
{
public:
    static constexpr const char *className = "DaliObject";
    using DaliMgrObject::DaliMgrObject;
};

class VantoroObject : public DaliMgrObject<Bam::VantoroMgrAttributes, Zenkot::ClassId::Vantoro>
{
public:
    static constexpr const char *className = "VantoroObject";
    using DaliMgrObject::DaliMgrObject;
};

class OstrelDaliObject : public DaliMgrObject<Bam::OstrelDaliMgrAttributes, Zenkot::ClassId::OstrelDali>
{
public:
    static constexpr const char *className = "OstrelDaliObject";
    using DaliMgrObject::DaliMgrObject;
};

class DaliCouple : public DaliMgrCouple<Bam::MqttMgrAttributes, Zenkot::ClassId::Dali>
{
public:
    static constexpr const char *className = "DaliCouple";
    using DaliMgrCouple::DaliMgrCouple;
};

class VantoroCouple : public DaliMgrCouple<Bam::VantoroMgrAttributes, Zenkot::ClassId::Vantoro>
{
public:
    static constexpr const char *className = "VantoroCouple";
    using DaliMgrCouple::DaliMgrCouple;
};

class OstrelDaliCouple : public DaliMgrCouple<Bam::OstrelDaliMgrAttributes, Zenkot::ClassId::OstrelDali>
{
public:
    static constexpr const char *className = "OstrelDaliCouple";
    using DaliMgrCouple::DaliMgrCouple;
};

} // namespace Quor::Ferlo::Logic::Entities
