#pragma once

// A chart view standing in for the real one: a window set by the test and
// the two signals the writers follow.
#include "logic/entities/history/ichartview.h"

#include <QDateTime>
#include <QObject>

namespace ChartTesting {

class FakeView : public QObject, public Quor::Ferlo::Logic::Entities::IChartView
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IChartView)

public:
    FakeView(const QDateTime &first, double span, double width) : first(first), span(span), width(width) {}

    QDateTime fvd() const override { return first; }
    QDateTime lvd() const override { return first.isValid() ? first.addSecs(qint64(span)) : QDateTime(); }
    double spanSecs() const override { return span; }
    double viewWidth() const override { return width; }
    void showCurrentPeriod() override {}

    // Moves the window and tells the writers, as a slide of the view does.
    void moveTo(const QDateTime &start)
    {
        first = start;
        emit graphMoved(true, false);
    }

    QDateTime first;
    double span;
    double width;

signals:
    void graphMoved(bool, bool);
    void intervalChanged(bool);
};

// The start of the four-hour window holding time, as the view aligns it.
inline QDateTime fourHourWindow(const QDateTime &time)
{
    return QDateTime(time.date(), QTime(time.time().hour() / 4 * 4, 0));
}

} // namespace ChartTesting
