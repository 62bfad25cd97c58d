/*
 * Purges Qt's pixmap cache some time after a watched window has drawn. Each frame tries to arm a
 * single-shot timer shared by all windows; once it has fired, nothing runs until the next frame.
 */
#include "engine/pixmapcachetrim.h"

#include "app/beat.h"
#include "app/beattimer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QtQuick/private/qquickpixmapcache_p.h>

namespace Quor::Ferlo::Engine {

PixmapCacheTrim::PixmapCacheTrim(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PixmapCacheTrim::trim);
}

PixmapCacheTrim *PixmapCacheTrim::instance()
{
    // Clears itself when the application deletes the trim, so a later call makes a new one instead
    // of returning a dangling pointer.
    static QPointer<PixmapCacheTrim> trim;
    if (!trim) {
        if (QCoreApplication *app = QCoreApplication::instance())
            trim = new PixmapCacheTrim(app);
    }
    return trim;
}

void PixmapCacheTrim::watch(QQuickWindow *window)
{
    PixmapCacheTrim *trim = instance();
    if (!window || !trim)
        return;
    // Emitted on the GUI thread before each frame; an armed timer stays as it is.
    connect(window, &QQuickWindow::afterAnimating, trim, &PixmapCacheTrim::arm, Qt::UniqueConnection);
}

void PixmapCacheTrim::setPeriod(int ms)
{
    // A pending trim is dropped; the next frame arms the timer with the new period.
    m_periodMs = qMax(1, ms);
    m_timer.stop();
}

void PixmapCacheTrim::arm()
{
    // Restarting here would push the timeout back with each frame, and steady drawing would never
    // let it fire.
    if (m_timer.isActive())
        return;
    m_timer.setTimerType(beatTimerType(m_periodMs));
    m_timer.start(msToBeat(m_periodMs));
}

void PixmapCacheTrim::trim()
{
    QQuickPixmap::purgeCache();
    emit trimmed();
}

} // namespace Quor::Ferlo::Engine
