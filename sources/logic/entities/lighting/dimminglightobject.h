#pragma once

#include "logic/entities/lighting/lightingobject.h"

namespace Quor::Ferlo::Logic::Entities {

// A dimmable lamp: on, level (0..255 on the wire) and measured power. Levels
// below the attributes' lower limit are sent as 0. Channels show only what
// the device reported; commands change nothing locally.
class DimmingLightObject : public GLightingObject<Bam::DimmingLightAttributes, unsigned int>,
                           public Zenkot::JIFRLRawDimmer,
                           public Zenkot::JIFRLPowerMeter
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DimmingLightObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::ILightingObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Zenkot::JIFRLRawDimmer Quor::Ferlo::Zenkot::JIFRLPowerMeter)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *level READ level CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *power READ power CONSTANT)
    Q_PROPERTY(uint lowerLimit READ lowerLimit CONSTANT)
    Q_PROPERTY(uint upperLimit READ upperLimit CONSTANT)
    Q_PROPERTY(uint positionCount READ positionCount CONSTANT)

public:
    DimmingLightObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Q_INVOKABLE void switchOn(bool isSingleAction) override { GLightingObject::switchOn(isSingleAction); }
    // Nothing when level equals the stored byte; else [level % 256, isSingleAction].
    Q_INVOKABLE void setLevel(uint level, bool isSingleAction)
    {
        requestLevel(m_level, currentLevel(), level, isSingleAction);
    }

    Zenkot::FRLFUnit<quint8, 1> *level() override { return &m_level; }
    Zenkot::FRLFUnit<int, 1> *power() override { return &m_power; }

    // 0 without attributes.
    uint lowerLimit() const;
    uint upperLimit() const;
    uint positionCount() const;
    quint8 currentLevel() const { return m_level.stored().value; }
    // The current level when above the lower limit, else 0.
    quint8 effectiveLevel() const;

private:
    Zenkot::FRLFUnit<quint8, 1> m_level;
    Zenkot::FRLFUnit<int, 1> m_power;
};

} // namespace Quor::Ferlo::Logic::Entities
