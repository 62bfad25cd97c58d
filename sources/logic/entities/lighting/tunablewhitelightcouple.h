#pragma once

#include "logic/entities/lighting/levelcouple.h"

namespace Quor::Ferlo::Logic::Entities {

// The demo tunable white: a level within the brightness limits and a colour
// temperature kept within the colour limits (kelvin).
class TunableWhiteLightCouple : public GLevelCouple<Bam::TunableWhiteLightAttributes, QTWPair, quint8>,
                                public Zenkot::JILbkTWDimmer
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "TunableWhiteLightCouple";

    TunableWhiteLightCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                            const QSharedPointer<HistoryCouple> &history);

    // Level 90..100 and temperature 2000..9000, each brought within the limits.
    QVariant demoValue() const override;
    uint lowerLimit() const override { return attributes() ? attributes()->lowerLimit : 0; }
    uint upperLimit() const override { return attributes() ? attributes()->upperLimit : 0; }
    int warmestColor() const { return attributes() ? int(attributes()->warmestColor) : 0; }
    int coolestColor() const { return attributes() ? int(attributes()->coolestColor) : 0; }
    QTWPair minValue() const { return QTWPair(0, warmestColor()); }
    QTWPair maxValue() const { return QTWPair(int(upperLimit()), coolestColor()); }
    int currentTemperature() const { return m_values.current.temperature(); }

    // Within the colour limits; nothing when unchanged.
    void setTemperature(int temperature, const QUuid &request);

    quint8 level() const override { return m_levelUnit.value; }
    quint8 groupLevel() const override { return m_groupUnit.value; }
    quint16 temperature() const override { return m_temperatureUnit.value; }

protected:
    void publishExtras(const QUuid &request) override;
    QVector<Zenkot::SynItem *> extraStateItems() override;
    QVector<Synchronizer::Variable> extraStateVariables() override;
    bool processExtra(int index, const Synchronizer::Value &value) override;

private:
    int clampedTemperature(int temperature) const;

    Zenkot::LbkFUnit<quint16> m_temperatureUnit;
};

} // namespace Quor::Ferlo::Logic::Entities
