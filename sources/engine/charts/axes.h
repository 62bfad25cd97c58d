#pragma once

#include "engine/charts/interval.h"

#include <QLocale>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqml.h>

#include <vector>

namespace Quor::Ferlo::Engine::Charts {

class ChartView;

// One tick of an axis: x for horizontal axes, y for vertical ones, in the
// view's item coordinates.
struct AxisPoint
{
    Q_GADGET
    Q_PROPERTY(double pos MEMBER pos)
    Q_PROPERTY(QString label MEMBER label)

public:
    double pos = 0;
    QString label;

    bool operator==(const AxisPoint &other) const { return pos == other.pos && label == other.label; }
    bool operator!=(const AxisPoint &other) const { return !(*this == other); }
};

// The ticks a QML page draws as labels; the view recomputes them after each
// y layout while it has graphs. The bottom and left axes also give the grid.
class Axis : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(std::vector<Quor::Ferlo::Engine::Charts::AxisPoint> points READ points NOTIFY pointsChanged)

public:
    explicit Axis(QQuickItem *parent = nullptr);
    ~Axis() override;

    std::vector<AxisPoint> points() const { return m_points; }
    // The paint step reads them in place.
    const std::vector<AxisPoint> &pointsRef() const { return m_points; }

    // Recomputes the ticks and emits pointsChanged only when they changed:
    // a layout that moves no tick (a new value inside the range) leaves the
    // labels' delegates as they are.
    void recompute(Interval::Enum interval, ChartView *view);

signals:
    void pointsChanged();

protected:
    // Fills m_points, emptied before.
    virtual void computePoints(Interval::Enum interval, ChartView *view) = 0;
    void add(double pos, const QString &label) { m_points.push_back({pos, label}); }

    std::vector<AxisPoint> m_points;
};

// The horizontal axes carry a label switch for their QML and the locale of
// their captions, renewed from the default one at every recomputation.
class TimeAxis : public Axis
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool showLabels READ showLabels WRITE setShowLabels NOTIFY showLabelsChanged)

public:
    using Axis::Axis;

    bool showLabels() const { return m_showLabels; }
    void setShowLabels(bool value);

signals:
    void showLabelsChanged();

protected:
    QLocale m_locale;

private:
    bool m_showLabels = true;
};

// Time ticks of the window: hours, six-hour steps, days, four-day steps or quarters.
class XAxisBottom : public TimeAxis
{
    Q_OBJECT
    QML_NAMED_ELEMENT(XAxisBottom)

public:
    using TimeAxis::TimeAxis;

protected:
    void computePoints(Interval::Enum interval, ChartView *view) override;
};

// Captions of the days, months or years the window covers.
class XAxisTop : public TimeAxis
{
    Q_OBJECT
    QML_NAMED_ELEMENT(XAxisTop)

public:
    using TimeAxis::TimeAxis;

protected:
    void computePoints(Interval::Enum interval, ChartView *view) override;
};

// Rounded value ticks inside the y range, then the range's ends.
class YAxisLeft : public Axis
{
    Q_OBJECT
    QML_NAMED_ELEMENT(YAxisLeft)

public:
    // Bounds the walk of ranges whose steps vanish in single precision.
    static constexpr int MaxTicks = 1000;

    using Axis::Axis;

protected:
    void computePoints(Interval::Enum interval, ChartView *view) override;
};

// 0 to 100 in tens, labelled only while a percent channel is shown.
class YPercentAxis : public Axis
{
    Q_OBJECT
    QML_NAMED_ELEMENT(YPercentAxis)

public:
    using Axis::Axis;

protected:
    void computePoints(Interval::Enum interval, ChartView *view) override;
};

// The y range divided in ten.
class YTemperatureAxis : public Axis
{
    Q_OBJECT
    QML_NAMED_ELEMENT(YTemperatureAxis)

public:
    using Axis::Axis;

protected:
    void computePoints(Interval::Enum interval, ChartView *view) override;
};

} // namespace Quor::Ferlo::Engine::Charts

Q_DECLARE_METATYPE(Quor::Ferlo::Engine::Charts::AxisPoint)
