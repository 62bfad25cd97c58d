#pragma once

#include "logic/entities/lighting/dynamiclightscenario.h"
#include "logic/entities/lighting/lightingobject.h"

#include <vector>

namespace Quor::Ferlo::Logic::Entities {

// A lamp that runs one of its stored scenarios: on and the scenario index.
// A group switch travels as a bool (group on), not as a level.
class DynamicLightObject : public GLightingObject<Bam::DynamicLightAttributes, unsigned int>,
                           public Zenkot::JIFRLScenarioSwitch
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DynamicLightObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::ILightingObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Zenkot::JIFRLScenarioSwitch)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *index READ index CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::DynamicLightScenario> scenes READ scenes CONSTANT)

public:
    DynamicLightObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Q_INVOKABLE void switchOn(bool isSingleAction) override { GLightingObject::switchOn(isSingleAction); }
    // Nothing when index equals the stored byte; else its low byte is sent.
    Q_INVOKABLE void setIndex(uint index);

    Zenkot::FRLFUnit<quint8, 1> *index() override { return &m_index; }

    // The attributes' scenarios, in their order.
    std::vector<DynamicLightScenario> scenes() const { return m_scenes; }
    // The first scenario with that index; null when none has it.
    const DynamicLightScenario *findScenario(quint8 index) const;
    quint8 currentIndex() const { return m_index.stored().value; }

    // Registers the scenario list's meta-types (QML iterates it), once.
    static void registerMetaTypes();

private:
    Zenkot::FRLFUnit<quint8, 1> m_index;
    std::vector<DynamicLightScenario> m_scenes;
};

} // namespace Quor::Ferlo::Logic::Entities
