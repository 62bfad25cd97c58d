#pragma once

#include "logic/entities/climate/itemequipmentcouple.h"
#include "logic/entities/climate/thermosensortype.h"
#include "logic/entities/loopback/loopbackresource.h"
#include "zenkot/units/jilbkclimate.h"

namespace Quor::Ferlo::Logic::Entities {

class RandomWalkLbkResource;

// A sensor of the air block as the demo plays it: once started, its demo
// resource walks the value by 50 a second inside the kind's bounds and
// publishes it; chart requests are answered from the recording and the
// walk. The failure flag stays false; only the thermo sensor takes a set.
class AirSensorCouple : public ItemEquipmentCouple, public Zenkot::JILbkSensorAlerts
{
public:
    ~AirSensorCouple() override;

    // The walk, one step a second; a further start keeps the running walk.
    void start() override;
    // The failure flag alone.
    QVector<Zenkot::SynItem *> stateItems() override;

    bool failure() const override { return m_failure.value; }

    RandomWalkLbkResource *resource() const { return m_resource; }

protected:
    using ItemEquipmentCouple::ItemEquipmentCouple;

    // The units of the air block kind (none below 0) and the resource of
    // type R, publishing to the value's class id. Acquires.
    template<typename R>
    void setUpSensor(int kind, bool failureTakesSet)
    {
        setUp(kind, failureTakesSet, [](QObject *owner, const LoopbackUnitMap &channels) {
            return new R(owner, channels, true, true);
        });
    }

private:
    void setUp(int kind, bool failureTakesSet,
               const std::function<RandomWalkLbkResource *(QObject *, const LoopbackUnitMap &)> &make);

    Zenkot::LbkFUnit<bool> m_failure;
    Zenkot::LbkDataSetFUnit m_chart;
    int m_failureId = 0;
    // A child of the couple; deleted first by the destructor.
    RandomWalkLbkResource *m_resource = nullptr;
};

class AirPressureSensorCouple : public AirSensorCouple
{
public:
    static constexpr const char *className = "AirPressureSensorCouple";
    AirPressureSensorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

class DuctHumiditySensorCouple : public AirSensorCouple
{
public:
    static constexpr const char *className = "DuctHumiditySensorCouple";
    DuctHumiditySensorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

class ThermoSensorCouple : public AirSensorCouple
{
public:
    static constexpr const char *className = "ThermoSensorCouple";
    ThermoSensorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    ThermoSensorType::Enum sensorType() const { return ThermoSensorType::of(type()); }
};

} // namespace Quor::Ferlo::Logic::Entities
