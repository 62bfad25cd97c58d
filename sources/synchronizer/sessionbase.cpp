/*
 * Compares each checked call with the thread recorded at construction, and stores the running flag
 * before signalling it, so directly connected slots read the new value.
 */
#include "synchronizer/sessionbase.h"

#include <QDebug>

namespace Quor::Ferlo::Synchronizer {

SessionBase::SessionBase(QObject *parent)
    : QObject(parent)
    , m_ownerThread(QThread::currentThreadId())
{
}

void SessionBase::checkThread() const
{
    if (QThread::currentThreadId() != m_ownerThread)
        qDebug() << "wrong thread";
}

void SessionBase::setRunning(bool running)
{
    m_isRunning = running;
    emit isRunningChanged(running);
}

} // namespace Quor::Ferlo::Synchronizer
