#include "engine/pixmapcachetrim.h"

#include "app/beat.h"

#include <QQuickWindow>
#include <QtQuick/private/qquickpixmapcache_p.h>

namespace Quor::Ferlo::Engine {

PixmapCacheTrim::PixmapCacheTrim(QQuickWindow *window)
    : QObject(window)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PixmapCacheTrim::trim);
    // Emitted on this thread before each frame; an armed timer stays as it is.
    connect(window, &QQuickWindow::afterAnimating, this, [this]() {
        if (!m_timer.isActive())
            m_timer.start(msToBeat(periodMs));
    });
}

void PixmapCacheTrim::trim()
{
    QQuickPixmap::purgeCache();
}

} // namespace Quor::Ferlo::Engine
