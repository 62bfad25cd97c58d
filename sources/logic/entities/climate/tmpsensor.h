#pragma once

#include "logic/entities/climate/climatecouple.h"
#include "logic/entities/climate/climateobject.h"
#include "logic/entities/history/chartassistant.h"
#include "zenkot/units/jifrlclimate.h"
#include "zenkot/units/lbkdatasetfunit.h"

namespace Quor::Ferlo::Logic::Entities {

class TmpSensorLbkResource;

// A room temperature sensor (client side): the temperature in hundredths of
// a kelvin (state index 0), read-only, and its history in °C for each
// chart requester. Chart replies arrive under the chart class id (item
// mode) or at index 2 (variable mode); requests leave as items or as
// command variable 1. With the variables of an MQTT or Nesk project the
// sensor also listens for items.
class TmpSensorObject : public ClimateObjTemplate<Bam::Attributes>,
                        public Zenkot::JIFRLThermoSensor,
                        public IChartAssistantMgr
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IChartAssistantMgr)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *temperature READ temperature CONSTANT)

public:
    static constexpr int chartIndex = 2;
    // The couple's chart command index: legacy requests go there.
    static constexpr int chartRequestIndex = 1;

    TmpSensorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<quint16, 1> *temperature() override { return &m_temperature; }

    // The requester's temperature chart; kept until the requester goes.
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartAssistant *assistant(QObject *requester) override;
    ChartAssistant *createAssistant(QObject *parent) override;
    ChartAssistantStorage *chartStorage() { return &m_charts; }

    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;

protected:
    void acquire(Registrations &registered) override;

private:
    Zenkot::FRLFUnit<quint16, 1> m_temperature;
    ChartAssistantStorage m_charts;
};

// A room temperature sensor as the demo plays it: always on; its demo
// resource walks the temperature between 10 and 30 °C, half a kelvin per
// second, and answers chart requests from the recorded history (the chart
// unit in item mode, command variable 1 otherwise).
class TmpSensorCouple : public ClimateCplTemplate<Bam::Attributes>
{
public:
    static constexpr const char *className = "TmpSensorCouple";
    static constexpr int chartCommandIndex = 1;

    TmpSensorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    void switchState(bool on, bool fromAttributes, const QUuid &requestId) override;
    // The walk, one step a second; a further start keeps the running walk.
    void start() override;
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    TmpSensorLbkResource *resource() const { return m_resource; }

protected:
    void acquire(Registrations &registered) override;

private:
    Zenkot::LbkDataSetFUnit m_chart;
    // Owned (a child); deleted with the couple.
    TmpSensorLbkResource *m_resource = nullptr;
};

} // namespace Quor::Ferlo::Logic::Entities
