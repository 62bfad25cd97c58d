/*
 * Exposes a relay lamp's on state, power and switching to QML, on top of the shared lighting base.
 */
#pragma once

#include "logic/entities/lighting/lightingobject.h"

namespace Quor::Ferlo::Logic::Entities {

// A relay-switched lamp: on and measured power.
class SwitchingLightObject : public GLightingObject<Bam::BasicLightAttributes, bool>,
                             public Zenkot::JIFRLPowerMeter
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "SwitchingLightObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::ILightingObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Zenkot::JIFRLPowerMeter)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *power READ power CONSTANT)

public:
    SwitchingLightObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    // Declared again because moc can't process a template base, so QML needs the invokable on this
    // class.
    Q_INVOKABLE void switchOn(bool isSingleAction) override { GLightingObject::switchOn(isSingleAction); }

    // The property is CONSTANT since this pointer stays the same; only the unit's content changes.
    Zenkot::FRLFUnit<int, 1> *power() override { return &m_power; }

private:
    Zenkot::FRLFUnit<int, 1> m_power;
};

} // namespace Quor::Ferlo::Logic::Entities
