#pragma once

#include "logic/entities/climate/climatecouple.h"
#include "logic/entities/climate/climatemodes.h"
#include "zenkot/units/jilbkclimate.h"
#include "zenkot/units/jilbklighting.h"

#include <QMap>
#include <QVariant>

namespace Quor::Ferlo::Logic::Entities {

// What a climate group drives in each of its thermoregulators: the
// parameters it may set (desc, null without) and the values the
// thermoregulator holds (dimValues, by ThermoDims), which the group reads
// directly.
class IThermoControlFacility
{
public:
    virtual ~IThermoControlFacility() = default;

    // Stores value for dim; publish: reports it as the device's state;
    // notify: emits the change as {"type": key, "value": value}.
    virtual void setDim(ThermoDims::Enum dim, const QVariant &value, const QUuid &requestId, bool publish,
                        bool notify) = 0;

    const Bam::ThermoControlDesc *desc = nullptr;
    QMap<int, QVariant> *dimValues = nullptr;
};

// A thermoregulator as the demo plays it: it takes what it is told, unchecked
// and unclamped, and reports it back. It starts off at 25 °C and Auto where
// the project's parameters allow them (else the target is 0.0 and the index
// -1, reported as inconsistent).
//
// Item mode: every unit acknowledges 10 ms ahead, then the new value is
// published 40 ms ahead with the request id. Variable mode: commands at 0/1
// (on/off), 3 (target, hundredths of a kelvin), 5, 7, 9, 11 (bit indexes);
// states at 2, 4, 6, 8, 10, 12. The units follow the couple's state in both
// modes, so that a client connecting later is told what was last reported.
class ThermoregulatorCouple : public ClimateCplTemplate<Bam::ThermoregulatorAttributes>,
                              public IThermoControlFacility,
                              public Zenkot::JILbkOn,
                              public Zenkot::JILbkClimaticThermoControl
{
    Q_OBJECT

public:
    ThermoregulatorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    void switchState(bool on, bool fromAttributes, const QUuid &requestId) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;

    bool on() const override { return m_onUnit.value; }
    quint16 targetTemp() const override { return m_targetUnit.value; }
    Bam::Preset::Enum preset() const override { return m_presetUnit.value; }
    Bam::Mode::Enum mode() const override { return m_modeUnit.value; }
    Bam::FanSpeedMode::Enum fsMode() const override { return m_fsModeUnit.value; }
    Bam::LouverMode::Enum lvMode() const override { return m_lvModeUnit.value; }

    void setDim(ThermoDims::Enum dim, const QVariant &value, const QUuid &requestId, bool publish,
                bool notify) override;

    const QMap<int, QVariant> &dims() const { return m_dims; }

signals:
    void dimChanged(const QObject *sender, const QByteArray &json, const QUuid &requestId);

private:
    // One mode selection: its dim, unit, class id and indexes.
    template<typename E>
    struct ModeDim
    {
        ThermoDims::Enum dim;
        Zenkot::LbkEnumFUnit<E> *unit;
        int classId;
        int commandIndex;
        int stateIndex;
    };
    template<typename E>
    void addModeUnit(const ModeDim<E> &mode, bool inUse);
    template<typename E>
    void publishMode(const ModeDim<E> &mode, const QVariant &index, const QUuid &requestId);
    template<typename E>
    Zenkot::SynItem *modeStateItem(const ModeDim<E> &mode) const;
    // Calls f with the ModeDim of dim; false for Target or an unknown dim.
    template<typename F>
    bool withMode(ThermoDims::Enum dim, F &&f);

    Zenkot::LbkFUnit<bool> m_onUnit;
    Zenkot::LbkFUnit<quint16> m_targetUnit;
    Zenkot::LbkEnumFUnit<Bam::Preset::Enum> m_presetUnit;
    Zenkot::LbkEnumFUnit<Bam::Mode::Enum> m_modeUnit;
    Zenkot::LbkEnumFUnit<Bam::FanSpeedMode::Enum> m_fsModeUnit;
    Zenkot::LbkEnumFUnit<Bam::LouverMode::Enum> m_lvModeUnit;
    QMap<int, QVariant> m_dims;
};

} // namespace Quor::Ferlo::Logic::Entities
