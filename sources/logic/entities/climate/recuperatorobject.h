#pragma once

#include "logic/entities/climate/airinterfaces.h"
#include "logic/entities/climate/itemobject.h"

#include <memory>

namespace Quor::Ferlo::Logic::Entities {

// The running state and recovery level (hundredths of a percent) of a
// recuperator's active part; its units are registered by the recuperator,
// under the recuperator's id.
class ActiveRecuperatorObject : public QObject, public Zenkot::JIFRLActiveRecuperator
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ActiveRecuperatorObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLActiveRecuperator)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *recuperationLevel READ recuperationLevel CONSTANT)

public:
    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }
    Zenkot::FRLFUnit<quint16, 1> *recuperationLevel() override { return &m_level; }

protected:
    ActiveRecuperatorObject(int onClass, int levelClass, QObject *parent);

private:
    Zenkot::FRLFUnit<bool, 1> m_on;
    Zenkot::FRLFUnit<quint16, 1> m_level;
};

class RotorRecuperatorObject : public ActiveRecuperatorObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "RotorRecuperatorObject")
    Q_CLASSINFO("QML.UncreatableReason", "")

public:
    RotorRecuperatorObject(Synchronizer::IKiroManager *manager, QObject *parent);
};

class CoolantRecuperatorObject : public ActiveRecuperatorObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "CoolantRecuperatorObject")
    Q_CLASSINFO("QML.UncreatableReason", "")

public:
    CoolantRecuperatorObject(Synchronizer::IKiroManager *manager, QObject *parent);
};

// The position of a recuperator's bypass damper (hundredths of a percent).
class BypassRecuperatorObject : public QObject, public Zenkot::JIFRLBypassRecuperator
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "BypassRecuperatorObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLBypassRecuperator)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *bypassLevel READ bypassLevel CONSTANT)

public:
    BypassRecuperatorObject(Synchronizer::IKiroManager *manager, QObject *parent);

    Zenkot::FRLFUnit<quint16, 1> *bypassLevel() override { return &m_level; }

private:
    Zenkot::FRLFUnit<quint16, 1> m_level;
};

// The heat-recovery section of an air-handling unit (plate, rotor, coolant
// or bypass kind): a freezing threat with its alert and, by kind, the part
// that reports the rest. Nothing is commanded; valid while the freezing
// threat is.
class RecuperatorObject : public ItemObjTemplate<Bam::Attributes>,
                          public Zenkot::JIFRLWaterHeatExchanger,
                          public IAlertObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "RecuperatorObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLWaterHeatExchanger Quor::Ferlo::Logic::Entities::IAlertObject)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *freezingThreat READ freezingThreat CONSTANT)

public:
    RecuperatorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
    ~RecuperatorObject() override;

    Zenkot::FRLFUnit<bool, 1> *freezingThreat() override { return &m_freezingThreat; }
    void setAlertHandler(Logic::IAlertController *handler) override { handAlerts(handler); }

    // The rotor's or the coolant circuit's part; null for other kinds.
    Zenkot::JIFRLActiveRecuperator *activeRecuperator() const;
    // The bypass part; null for other kinds.
    Zenkot::JIFRLBypassRecuperator *bypassRecuperator() const;

private:
    Zenkot::FRLFUnit<bool, 1> m_freezingThreat;
    std::unique_ptr<RotorRecuperatorObject> m_rotor;
    std::unique_ptr<CoolantRecuperatorObject> m_coolant;
    std::unique_ptr<BypassRecuperatorObject> m_bypass;
};

} // namespace Quor::Ferlo::Logic::Entities
