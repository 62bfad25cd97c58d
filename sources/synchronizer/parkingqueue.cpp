/*
 * Starts a timer in the thread that owns it, since a QTimer cannot be started from another thread.
 */
#include "synchronizer/parkingqueue.h"

#include <QThread>
#include <QTimer>

namespace Quor::Ferlo::Synchronizer {

void armFromAnyThread(QTimer &timer)
{
    if (timer.isActive())
        return;
    if (QThread::currentThread() == timer.thread())
        timer.start();
    else
        QMetaObject::invokeMethod(&timer, [&timer] { timer.start(); }, Qt::QueuedConnection);
}

} // namespace Quor::Ferlo::Synchronizer
