#include "app/qloader.h"

#include <QDebug>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>

namespace Quor::Ferlo {

QLoader::QLoader(QEventLoop *loop)
    : QObject(nullptr)
    , m_loop(loop)
{
}

QLoader::~QLoader() = default;

void QLoader::run()
{
    if (!isCancelled()) {
        try {
            load();
        } catch (const std::exception &error) {
            qDebug() << error.what();
            m_failed = true;
        } catch (...) {
            // Errors of the serialisation layer derive from no standard type.
            qDebug() << "load failed with an exception of an unknown type";
            m_failed = true;
        }
    }
    // Back to the caller's thread, so that the caller may use and delete the
    // loader as one of its own objects.
    if (m_homeThread && thread() == QThread::currentThread() && m_homeThread != thread())
        moveToThread(m_homeThread);
    emit finished();
}

bool QLoader::runInThread(int delayMs)
{
    QThread worker;
    m_homeThread = QThread::currentThread();
    m_cancelled.store(false, std::memory_order_release);

    // Lives on the caller's thread; queued calls aimed at it die with it, so
    // a late finished() can never end a later run of the same loop.
    QObject guard;

    connect(&worker, &QThread::started, this, &QLoader::run);
    connect(this, &QLoader::finished, &worker, &QThread::quit, Qt::DirectConnection);
    if (m_loop)
        connect(this, &QLoader::finished, &guard, [this] { m_loop->quit(); });

    bool started = false;
    QTimer delay;
    delay.setSingleShot(true);
    connect(&delay, &QTimer::timeout, &guard, [this, &worker, &started] {
        started = true;
        moveToThread(&worker);
        worker.start();
    });
    delay.start(qMax(0, delayMs));

    const int code = m_loop ? m_loop->exec() : 0;

    if (code != 0)
        m_cancelled.store(true, std::memory_order_release);
    delay.stop();
    if (!m_loop && !started) {
        // Without a loop there is nothing to wait in: run now.
        started = true;
        moveToThread(&worker);
        worker.start();
    }
    if (started) {
        // quit() is thread-safe: the worker ends right after run() returns,
        // without waiting for this thread to deliver anything.
        worker.quit();
        worker.wait();
    }
    // The connections made here go with worker and guard.
    m_homeThread = nullptr;
    return code != 0;
}

} // namespace Quor::Ferlo
