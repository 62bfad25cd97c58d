#include "engine/ffmpeg/videothreadsdestroyer.h"

#include <QTimer>

#include <algorithm>

namespace Quor::Ferlo::Engine::FFmpeg {

VideoThreadsDestroyer::~VideoThreadsDestroyer()
{
    for (const QSharedPointer<QThread> &thread : qAsConst(m_threads)) {
        thread->quit();
        thread->wait();
    }
    m_threads.clear();
}

void VideoThreadsDestroyer::addThread(QThread *thread)
{
    if (!thread)
        return;
    m_threads.append(QSharedPointer<QThread>(thread));
    thread->quit();
    QTimer::singleShot(checkIntervalMs, this, &VideoThreadsDestroyer::clearClosedThreads);
}

void VideoThreadsDestroyer::clearClosedThreads()
{
    // wait(0) answers true only once the thread has left its finishing steps
    // (where it deletes its stream); isRunning() turns false before that.
    m_threads.erase(std::remove_if(m_threads.begin(), m_threads.end(),
                                   [](const QSharedPointer<QThread> &thread) { return thread->wait(0); }),
                    m_threads.end());
    if (!m_threads.isEmpty())
        QTimer::singleShot(checkIntervalMs, this, &VideoThreadsDestroyer::clearClosedThreads);
}

} // namespace Quor::Ferlo::Engine::FFmpeg
