#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QThread>

namespace Quor::Ferlo::Engine::FFmpeg {

// Deletes the threads of destroyed video players once they have stopped, so
// that a player goes away at once even while its stream is still blocked in
// the network. Lives on the GUI thread; one instance while the video library
// is started (see videolibrary.h).
class VideoThreadsDestroyer : public QObject
{
    Q_OBJECT

public:
    // How often the list is checked for threads that have stopped.
    static constexpr int checkIntervalMs = 1000;

    VideoThreadsDestroyer() = default;
    // Quits and waits for every thread still listed, without a time limit.
    ~VideoThreadsDestroyer() override;

    // Takes ownership of thread, tells it to quit and deletes it once it has
    // finished.
    void addThread(QThread *thread);

    // Threads still waiting to finish.
    int threadCount() const { return m_threads.size(); }

public slots:
    void clearClosedThreads();

private:
    QList<QSharedPointer<QThread>> m_threads;
};

} // namespace Quor::Ferlo::Engine::FFmpeg
