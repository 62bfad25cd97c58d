#pragma once

#include "logic/entities/alerts.h"
#include "logic/entities/climate/itemequipmentobject.h"
#include "logic/entities/climate/climatecharts.h"
#include "logic/entities/climate/thermosensortype.h"
#include "zenkot/units/jifrlclimate.h"

namespace Quor::Ferlo::Logic::Entities {

class ZenkotAlert;

// A sensor of the air block (client side): one measured value, read-only,
// and a failure flag raising an alert. The sensor is valid while its value
// is; a failure alone does not make it valid. Its value's history is
// charted per requester (requests always as items).
class AirSensorObject : public ItemEquipmentObject,
                        public IAlertObject,
                        public Zenkot::JIFRLSensorAlerts,
                        public IChartAssistantMgr
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObject Quor::Ferlo::Logic::Entities::IChartAssistantMgr)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *failure READ failure CONSTANT)

public:
    Zenkot::FRLFUnit<bool, 1> *failure() override { return &m_failure; }
    void setAlertHandler(Logic::IAlertController *handler) override;

    ZenkotAlert *failureAlert() const { return m_alert; }

    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartAssistant *assistant(QObject *requester) override;
    ChartAssistantStorage *chartStorage() { return &m_charts; }

protected:
    using ItemEquipmentObject::ItemEquipmentObject;

    // The units of the air block kind: value (function 01), failure (03)
    // and the chart (02); none for a kind below 0. Acquires.
    template<typename U>
    void setUpSensor(U &value, int kind)
    {
        const int valueId = kind < 0 ? 0 : airClass(kind, 1);
        const int failureId = kind < 0 ? 0 : airClass(kind, 3);
        addUnit(value, valueId);
        addUnit(m_failure, failureId);
        addUnit(m_charts, kind < 0 ? 0 : airClass(kind, 2));
        createAlert(failureId);
        followValidity(value, valueId);
        followChartValue<typename U::ValueType>(this, value, m_charts);
        acquireFirst();
    }
    // The chart of the value as DS describes it.
    template<typename DS>
    ChartAssistant *makeChart(QObject *parent, const ChartDSrcReader::Description &description)
    {
        return makeClimateChart<DS>(parent, this, -1, m_charts.classId(), description);
    }

private:
    void createAlert(int failureId);

    Zenkot::FRLFUnit<bool, 1> m_failure;
    // A child of the object.
    ZenkotAlert *m_alert = nullptr;
    ChartAssistantStorage m_charts;
};

// The pressure drop across a filter or a fan.
class AirPressureSensorObject : public AirSensorObject, public Zenkot::JIFRLDifferentialPressureSensor
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *pressureDrop READ pressureDrop CONSTANT)

public:
    AirPressureSensorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<short, 1> *pressureDrop() override { return &m_value; }
    // Raw, two decimals.
    ChartAssistant *createAssistant(QObject *parent) override;

private:
    Zenkot::FRLFUnit<short, 1> m_value;
};

// The relative humidity in a duct (0.01 %).
class DuctHumiditySensorObject : public AirSensorObject, public Zenkot::JIFRLHumiditySensor
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *humidity READ humidity CONSTANT)

public:
    DuctHumiditySensorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<quint16, 1> *humidity() override { return &m_value; }
    // Percent.
    ChartAssistant *createAssistant(QObject *parent) override;

private:
    Zenkot::FRLFUnit<quint16, 1> m_value;
};

// A temperature (0.01 K) in a duct or immersed in water.
class ThermoSensorObject : public AirSensorObject, public Zenkot::JIFRLThermoSensor
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *temperature READ temperature CONSTANT)

public:
    ThermoSensorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    ThermoSensorType::Enum sensorType() const { return ThermoSensorType::of(type()); }

    Zenkot::FRLFUnit<quint16, 1> *temperature() override { return &m_value; }
    // °C, one decimal.
    ChartAssistant *createAssistant(QObject *parent) override;

private:
    Zenkot::FRLFUnit<quint16, 1> m_value;
};

} // namespace Quor::Ferlo::Logic::Entities
