#pragma once

#include "logic/entities/climate/airinterfaces.h"
#include "logic/entities/climate/itemcouple.h"
#include "logic/entities/climate/itemobject.h"
#include "zenkot/units/jilbkclimate.h"

namespace Quor::Ferlo::Logic::Entities {

// An air filter of the supply or the exhaust duct: reports whether it is
// dirty, which raises an alert. Valid while the dirty value is.
class AirFilterObject : public ItemObjTemplate<Bam::Attributes>, public IAlertObject, public Zenkot::JIFRLFilter
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "AirFilterObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObject Quor::Ferlo::Zenkot::JIFRLFilter)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *dirty READ dirty CONSTANT)

public:
    AirFilterObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<bool, 1> *dirty() override { return &m_dirty; }
    void setAlertHandler(Logic::IAlertController *handler) override { handAlerts(handler); }

    // 0 in the supply duct, 1 in the exhaust duct, -1 for another kind.
    int flowKind() const;

private:
    Zenkot::FRLFUnit<bool, 1> m_dirty;
};

// A filter as the demo plays it: clean for good; set and reset are refused.
class AirFilterCouple : public ItemCplTemplate<Bam::Attributes>, public Zenkot::JILbkFilter
{
public:
    static constexpr const char *className = "AirFilterCouple";

    AirFilterCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    bool dirty() const override { return m_dirty.value; }

private:
    Zenkot::LbkFUnit<bool> m_dirty;
};

} // namespace Quor::Ferlo::Logic::Entities
