/*
 * Exposes a white lamp's level, colour temperature and power to QML as stored channel properties,
 * with the lamp's limits beside them. Requests go in through switchOn, setLevel and setColor;
 * values come back through the three units held here, and the current and effective readers take
 * them from the units' stored side. The accessors give out pointers to these members, so such a
 * pointer is good only while the object lives.
 */
#pragma once

#include "logic/entities/lighting/lightingobject.h"

namespace Quor::Ferlo::Logic::Entities {

// A dimmable white lamp with a colour temperature (kelvin). The object sends
// temperatures unclamped; the device keeps them within its colour limits.
class TunableWhiteLightObject : public GLightingObject<Bam::TunableWhiteLightAttributes, QTWPair>,
                                public Zenkot::JIFRLTWDimmer,
                                public Zenkot::JIFRLPowerMeter
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "TunableWhiteLightObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::ILightingObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Zenkot::JIFRLTWDimmer Quor::Ferlo::Zenkot::JIFRLPowerMeter)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *level READ level CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *temperature READ temperature CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *power READ power CONSTANT)
    Q_PROPERTY(uint lowerLimit READ lowerLimit CONSTANT)
    Q_PROPERTY(uint upperLimit READ upperLimit CONSTANT)
    Q_PROPERTY(uint positionCount READ positionCount CONSTANT)
    Q_PROPERTY(uint coolestColor READ coolestColor CONSTANT)
    Q_PROPERTY(uint warmestColor READ warmestColor CONSTANT)

public:
    TunableWhiteLightObject(const Bam::Enginery *record, Providers &providers,
                            Synchronizer::IKiroManager *manager);

    Q_INVOKABLE void switchOn(bool isSingleAction) override { GLightingObject::switchOn(isSingleAction); }
    // As the dimming light's.
    Q_INVOKABLE void setLevel(uint level, bool singleAction)
    {
        // The stored level goes along with the requested one, so requestLevel gets both the value
        // in force and the target.
        requestLevel(m_level, currentLevel(), level, singleAction);
    }
    // Nothing when temperature equals the stored one; else its low 16 bits.
    Q_INVOKABLE void setColor(uint temperature);

    Zenkot::FRLFUnit<quint8, 1> *level() override { return &m_level; }
    Zenkot::FRLFUnit<quint16, 1> *temperature() override { return &m_temperature; }
    Zenkot::FRLFUnit<int, 1> *power() override { return &m_power; }

    uint lowerLimit() const;
    uint upperLimit() const;
    uint positionCount() const;
    uint warmestColor() const;
    uint coolestColor() const;
    quint8 currentLevel() const { return m_level.stored().value; }
    quint16 currentTemperature() const { return m_temperature.stored().value; }
    // A stored level at or below the lower limit counts as dark: were the limit 10, a level of 10
    // gives 0 and one of 11 gives 11. The stored level itself is left as it is.
    quint8 effectiveLevel() const { return currentLevel() > lowerLimit() ? currentLevel() : 0; }

private:
    Zenkot::FRLFUnit<quint8, 1> m_level;
    Zenkot::FRLFUnit<quint16, 1> m_temperature;
    Zenkot::FRLFUnit<int, 1> m_power;
};

} // namespace Quor::Ferlo::Logic::Entities
