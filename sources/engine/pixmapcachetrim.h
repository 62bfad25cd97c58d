#pragma once

#include <QObject>
#include <QTimer>

class QQuickWindow;

namespace Quor::Ferlo::Engine {

// Qt's image cache keeps the images no item shows any more and wakes the
// event loop every 30 s, letting a quarter of them go each time, for as long
// as it holds one: after a change of page that is minutes of wake-ups of its
// own. Once a watched window has drawn a frame, the images no item shows are
// let go at the next beat of the program's periodic work (app/beat.h), which
// wakes the loop then anyway; the cache's own timer stops at its next round.
// The cache is one for the process, and so is its trim: one per beat however
// many windows draw.
class PixmapCacheTrim : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultPeriodMs = 30000;

    // Arms the trim with each frame of window.
    static void watch(QQuickWindow *window);
    // The process's trim, a child of the application; null without one.
    static PixmapCacheTrim *instance();

    int period() const { return m_periodMs; }
    // The beats' period in milliseconds (the tests run faster ones).
    void setPeriod(int ms);

signals:
    // The images no item showed were let go.
    void trimmed();

private:
    explicit PixmapCacheTrim(QObject *parent);
    void arm();
    void trim();

    QTimer m_timer;
    int m_periodMs = defaultPeriodMs;
};

} // namespace Quor::Ferlo::Engine
