#pragma once

// Bench-local kinds of the large generated project's classes (a dimming
// light with its three units, the lighting subginery, the KNX dimmer, the
// KNX manager, the Tolvex server), standing in where the program has no
// creator of its own yet, and a session manager that drops what it is sent.
// Shared by the benchmarks that build the project's live model.
#include "bam/attributes/engineryattributes.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/subgineryobject.h"
#include "synchronizer/ikiromanager.h"
#include "zenkot/classid.h"
#include "zenkot/units/frlinstances.h"

#include <QMutexLocker>
#include <QStringList>

namespace LargeProject {

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Logic::Entities;

// Takes what the model sends and drops it.
class NullManager : public Synchronizer::IKiroManager
{
public:
    void handshake(int) override {}
    void upload(const QByteArray &, const QString &) override {}
    void sendVariables(const QVector<Synchronizer::Variable> &, bool, bool) override {}
    void send(const QVector<Zenkot::SynItem *> &items) override { qDeleteAll(items); }
    void sendAck(const QVector<Zenkot::AckItem *> &acks) override { qDeleteAll(acks); }
};

// A dimming light as the model holds one: three units registered from birth.
class LocalLight : public EngineryObjTemplate<Bam::DimmingLightAttributes, unsigned int>
{
public:
    LocalLight(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session)
        : EngineryObjTemplate(record, providers, session)
    {
        setUp(on, Zenkot::ClassId::DimmingLight_On);
        setUp(level, Zenkot::ClassId::DimmingLight_BrightnessLevel);
        setUp(power, Zenkot::ClassId::DimmingLight_Power);
        QMutexLocker lock(variableMutex());
        subscribe();
    }
    ~LocalLight() override { dropUsers(); }

    int subscribe() override
    {
        const int count = EngineryObjTemplate::subscribe();
        if (count == 1) {
            registerFUnit(&on);
            registerFUnit(&level);
            registerFUnit(&power);
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = EngineryObjTemplate::unsubscribe();
        if (count == 0) {
            unregisterFUnit(&on);
            unregisterFUnit(&level);
            unregisterFUnit(&power);
        }
        return count;
    }

    Zenkot::FRLFUnit<bool, 1> on;
    Zenkot::FRLFUnit<unsigned char, 1> level;
    Zenkot::FRLFUnit<unsigned int, 1> power;

private:
    template<typename Unit>
    void setUp(Unit &unit, int classId)
    {
        unit.setClassId(classId);
        unit.setParent(this);
        insertValidity(classId);
    }
};

class LocalLighting : public SubgineryObjTemplate<Bam::Attributes>
{
public:
    using SubgineryObjTemplate::SubgineryObjTemplate;
    int classId() const override { return Zenkot::ClassId::Lighting; }
};

class LocalDimmer : public ProviderObjTemplate<Bam::Attributes>
{
public:
    using ProviderObjTemplate::ProviderObjTemplate;
    int classId() const override { return Zenkot::ClassId::KnxDimmer; }
};

class LocalKnx : public ManagerObjTemplate<Bam::Attributes>
{
public:
    using ManagerObjTemplate::ManagerObjTemplate;
    int classId() const override { return Zenkot::ClassId::Knx; }
};

class LocalTolvex : public ServerObjTemplate<Bam::Attributes>
{
public:
    using ServerObjTemplate::ServerObjTemplate;
    int classId() const override { return Zenkot::ClassId::Tolvex; }
};

inline QStringList standIns;

// The built-in classes where they exist, bench-local ones elsewhere.
inline EntityCreators creators()
{
    EntityCreators table = EntityCreators::global();
    const auto standIn = [](auto &map, const QString &name, auto creator) {
        if (!map.contains(name)) {
            map.insert(name, creator);
            if (!standIns.contains(name))
                standIns << name;
        }
    };
    standIn(table.engineries, "DimmingLightObject", EntityCreators::enginery<LocalLight>());
    standIn(table.subgineries, "LightingObject", EntityCreators::subginery<LocalLighting>());
    standIn(table.providers, "KnxDmRlObject", EntityCreators::provider<LocalDimmer>());
    standIn(table.managers, "KnxObject", EntityCreators::manager<LocalKnx>());
    standIn(table.servers, "TolvexObject", EntityCreators::server<LocalTolvex>());
    return table;
}

} // namespace LargeProject
