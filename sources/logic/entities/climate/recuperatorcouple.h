#pragma once

#include "logic/entities/climate/itemcouple.h"
#include "zenkot/units/jilbkclimate.h"

#include <memory>

namespace Quor::Ferlo::Logic::Entities {

// A recuperator's active part as the demo plays it: running, at a fixed
// recovery level (hundredths of a percent). Its units refuse set and reset
// and are registered by the recuperator couple.
class ActiveRecuperatorCouple : public QObject, public Zenkot::JILbkActiveRecuperator
{
public:
    bool on() const override { return m_on.value; }
    quint16 recuperationLevel() const override { return m_level.value; }

    Zenkot::LbkFUnit<bool> &onUnit() { return m_on; }
    Zenkot::LbkFUnit<quint16> &levelUnit() { return m_level; }

protected:
    ActiveRecuperatorCouple(quint16 level, QObject *parent);

private:
    Zenkot::LbkFUnit<bool> m_on;
    Zenkot::LbkFUnit<quint16> m_level;
};

class RotorRecuperatorCouple : public ActiveRecuperatorCouple
{
public:
    static constexpr quint16 demoLevel = 9100;
    RotorRecuperatorCouple(Synchronizer::IKiroManager *manager, QObject *parent);
};

class CoolantRecuperatorCouple : public ActiveRecuperatorCouple
{
public:
    static constexpr quint16 demoLevel = 8700;
    CoolantRecuperatorCouple(Synchronizer::IKiroManager *manager, QObject *parent);
};

// A bypass damper held at a fixed position.
class BypassRecuperatorCouple : public QObject, public Zenkot::JILbkBypassRecuperator
{
public:
    static constexpr quint16 demoLevel = 8300;
    BypassRecuperatorCouple(Synchronizer::IKiroManager *manager, QObject *parent);

    quint16 bypassLevel() const override { return m_level.value; }
    Zenkot::LbkFUnit<quint16> &levelUnit() { return m_level; }

private:
    Zenkot::LbkFUnit<quint16> m_level;
};

// A recuperator as the demo plays it: fixed readings (no freezing threat;
// by kind a running rotor or coolant circuit, or the bypass position) that
// no request changes. Every unit answers a get and refuses set and reset.
class RecuperatorCouple : public ItemCplTemplate<Bam::Attributes>, public Zenkot::JILbkWaterHeatExchanger
{
public:
    static constexpr const char *className = "RecuperatorCouple";

    RecuperatorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
    ~RecuperatorCouple() override;

    bool freezingThreat() const override { return m_freezingThreat.value; }

    Zenkot::JILbkActiveRecuperator *activeRecuperator() const;
    Zenkot::JILbkBypassRecuperator *bypassRecuperator() const;

private:
    Zenkot::LbkFUnit<bool> m_freezingThreat;
    std::unique_ptr<RotorRecuperatorCouple> m_rotor;
    std::unique_ptr<CoolantRecuperatorCouple> m_coolant;
    std::unique_ptr<BypassRecuperatorCouple> m_bypass;
};

} // namespace Quor::Ferlo::Logic::Entities
