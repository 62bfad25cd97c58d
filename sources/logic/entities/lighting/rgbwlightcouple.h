#pragma once

#include "logic/entities/lighting/colourcouple.h"

namespace Quor::Ferlo::Logic::Entities {

// The demo RGBW lamp: the RGB lamp with a white channel (0..255); a combined
// one is dark only when both its colour and its white are.
class RgbwLightCouple : public GColourCouple<QRGBWhite>, public Zenkot::JILbkRGBWDimmer
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "RgbwLightCouple";

    RgbwLightCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                    const QSharedPointer<HistoryCouple> &history);

    void setColorAndWhite(const QColor &colour, int white, const QUuid &request) { setColour(colour, white, request); }

    quint8 level() const override { return m_levelUnit.value; }
    quint8 groupLevel() const override { return m_groupUnit.value; }
    QRGBWhite color() const override { return m_colourUnit.value; }
};

} // namespace Quor::Ferlo::Logic::Entities
