#pragma once

#include "logic/entities/lighting/colourcouple.h"

namespace Quor::Ferlo::Logic::Entities {

// The demo RGB lamp.
class RgbLightCouple : public GColourCouple<QRGBBase>, public Zenkot::JILbkRGBDimmer
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "RgbLightCouple";

    RgbLightCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                   const QSharedPointer<HistoryCouple> &history);

    void setColor(const QColor &colour, const QUuid &request) { setColour(colour, 0, request); }

    quint8 level() const override { return m_levelUnit.value; }
    quint8 groupLevel() const override { return m_groupUnit.value; }
    QRGBBase color() const override { return m_colourUnit.value; }
};

} // namespace Quor::Ferlo::Logic::Entities
