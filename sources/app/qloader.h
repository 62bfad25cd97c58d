#pragma once

#include <QObject>

#include <atomic>

class QEventLoop;
class QThread;

namespace Quor::Ferlo {

// Base of the long-running loaders. runInThread() runs load() on a thread of
// its own while the calling thread waits in its event loop, so the call reads
// as blocking while the user interface stays live.
//
// Invariants: load() never takes the process down (any exception ends it as
// a failed load); runInThread() returns once the loader's thread has ended,
// so the caller may read the results and destroy the loader right after; a
// loader is run at most once at a time.
class QLoader : public QObject
{
    Q_OBJECT

public:
    // loop: the caller's event loop; ending it with a non-zero code cancels.
    explicit QLoader(QEventLoop *loop);
    ~QLoader() override;

    // Runs run() on a new thread after delayMs and waits in the caller's loop.
    // Returns true when the loop ended with a non-zero code (cancelled): the
    // work is then told to stop (isCancelled()) and the call returns as soon
    // as load() does; work not yet started is not started at all.
    bool runInThread(int delayMs);

    // The work ended with an exception.
    bool failed() const { return m_failed; }
    // Set when the caller cancelled; long work should poll it and return early.
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

signals:
    // After load() returned or threw, on the thread that ran it.
    void finished();

public slots:
    // Performs the work and emits finished(); exceptions become failed().
    void run();

protected:
    // The work. Runs on the loader's thread; objects it creates belong to that
    // thread and must be moved where they are needed before it returns.
    virtual void load() = 0;

    QEventLoop *loop() const { return m_loop; }

private:
    QEventLoop *m_loop;
    bool m_failed = false;
    std::atomic<bool> m_cancelled{false};
    // Where run() hands the loader back once the work is done.
    QThread *m_homeThread = nullptr;
};

} // namespace Quor::Ferlo
