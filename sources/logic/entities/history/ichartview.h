#pragma once

#include <QDateTime>
#include <QObject>

namespace Quor::Ferlo::Logic::Entities {

// The window of a chart view, as the chart data sources read it. The view is
// a QObject that also declares the signals graphMoved(bool, bool) and
// intervalChanged(bool); writers connect to them by signature.
class IChartView
{
public:
    // The start of the window; invalid while the view has no window.
    virtual QDateTime fvd() const = 0;
    // fvd plus the interval; invalid when fvd is.
    virtual QDateTime lvd() const = 0;
    // Whole seconds from fvd to lvd.
    virtual double spanSecs() const = 0;
    virtual double viewWidth() const = 0;
    // Moves the view to the window holding the present.
    virtual void showCurrentPeriod() = 0;

protected:
    // Nothing is deleted through the interface.
    ~IChartView() = default;
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::IChartView, "Logic::Entities::IChartView")
