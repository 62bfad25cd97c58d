#pragma once

#include "engine/controls/air/aircontrols.h"
#include "logic/entities/climate/watervalveobject.h"

#include <QPointer>
#include <QQuickItem>
#include <QVariant>

#include <optional>

namespace Quor::Ferlo::Engine::Controls {

// The water valve of an air heater or cooler: solid in its circuit's flow
// colour only when fully open (100 %), a tap closes an open valve and
// opens a closed one, and a held finger sets the opening in whole percent
// on the slider under it, sent when the finger lifts. No alarm look and no
// shaking.
class WaterValveControl : public BaseAirControlTemplate<Logic::Entities::WaterValveObject>
{
    Q_OBJECT

public:
    static constexpr const char *sliderName = "Classic/Subginery/Water/WaterValveSlider";

    using BaseAirControlTemplate::BaseAirControlTemplate;
    ~WaterValveControl() override;

    // The opening in whole percent of a position in hundredths, halves
    // upwards; 0 for a value that is no unsigned 16-bit number.
    static int percentOf(const QVariant &position);
    // What a tap sends: 0 for an open valve, 10000 for a closed one or one
    // whose position cannot be read.
    static int tapTarget(const QVariant &position);
    // What a release sends for the slider's value: whole percent clamped
    // to 0..100, times 100; nothing when the value is no number.
    static std::optional<int> sliderTarget(const QVariant &curVal);

    void tap(int part) override;
    void hold(int part, const QPoint &pos) override;
    void dragTo(const QPoint &pos) override;
    void release() override;

    QQuickItem *slider() const { return m_slider; }

public slots:
    void updateColors() override { BaseAirControl::updateColors(); }

protected:
    QVector<IStoredChannelProp *> watchedChannels() const override { return {equipment()->positionLevel()}; }
    void paintNormal(MnemoSurface &body) override;

private:
    QPointer<QQuickItem> m_slider;
};

} // namespace Quor::Ferlo::Engine::Controls
