#pragma once

#include <QObject>
#include <QTimer>

class QQuickWindow;

namespace Quor::Ferlo::Engine {

// Qt's image cache keeps the images no item shows any more and wakes the
// event loop every 30 s, letting a quarter of them go each time, for as long
// as it holds one: after a change of page that is minutes of wake-ups of its
// own. Once the window has drawn a frame, the images no item shows are let
// go at the next beat of the program's periodic work (app/beat.h), which
// wakes the loop then anyway; the cache's own timer stops at its next round.
class PixmapCacheTrim : public QObject
{
public:
    // A child of the window.
    explicit PixmapCacheTrim(QQuickWindow *window);

    static constexpr int periodMs = 30000;

private:
    void trim();

    QTimer m_timer;
};

} // namespace Quor::Ferlo::Engine
