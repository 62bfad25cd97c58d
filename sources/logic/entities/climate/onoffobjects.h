#pragma once

#include "logic/entities/climate/climateobject.h"
#include "zenkot/units/jifrllighting.h"

namespace Quor::Ferlo::Logic::Entities {

// Equipment that is only switched (client side): one on unit. The fan and
// the heated floor speak items or variables as the settings say (state
// index 2, commands 0 on and 1 off, both with the value true); the duct
// humidifier, a newer kind, always speaks items and reports its validity
// without announcing a state change.
class OnOffObject : public ClimateObjTemplate<Bam::Attributes>, public Zenkot::JIFRLOn
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLOn)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)

public:
    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }

protected:
    OnOffObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager, int classId,
                bool itemsOnly);

    void acquire(Registrations &registered) override;

private:
    Zenkot::FRLFUnit<bool, 1> m_on;
    bool m_itemsOnly;
};

class FanObject : public OnOffObject
{
    Q_OBJECT

public:
    FanObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

class HeatedFloorObject : public OnOffObject
{
    Q_OBJECT

public:
    HeatedFloorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

class DuctHumidifierObject : public OnOffObject
{
    Q_OBJECT

public:
    DuctHumidifierObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

} // namespace Quor::Ferlo::Logic::Entities
