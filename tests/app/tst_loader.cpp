/*
 * Tests a loader that runs its work in another thread while the caller waits in an event loop, and
 * a timer that emits a signal a set number of times. The loader tests hand in a callable, which
 * load() runs in the worker thread. runInThread() is expected to return false once the work is
 * over, even if it threw, and true when something else left the loop with a non-zero code, which
 * counts as a cancel.
 */
#include "app/qloader.h"
#include "app/repeatertimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <functional>
#include <stdexcept>

using namespace Quor::Ferlo;

namespace {

// Thrown like the serialisation layer's error: a plain class, no standard base.
struct PlainError
{
    QString message;
};

// Passes itself to the callable, so that the work can poll isCancelled() on the loader it runs in.
class FunctionLoader : public QLoader
{
public:
    FunctionLoader(QEventLoop *loop, std::function<void(FunctionLoader &)> work)
        : QLoader(loop)
        , m_work(std::move(work))
    {
    }

    // Written in the worker thread and read in the test's thread, hence atomic. ranOn is plain, so
    // read it only after a run that was not cancelled.
    std::atomic<bool> ran{false};
    QThread *ranOn = nullptr;

protected:
    void load() override
    {
        // Set before the work starts, so a false value afterwards proves that load() was never
        // entered.
        ran = true;
        ranOn = QThread::currentThread();
        m_work(*this);
    }

private:
    std::function<void(FunctionLoader &)> m_work;
};

// Work that runs until cancelled (or 30 s pass).
void untilCancelled(FunctionLoader &loader)
{
    QElapsedTimer timer;
    timer.start();
    // The time limit turns a cancel that never arrives into a failed check instead of a hanging
    // test.
    while (!loader.isCancelled() && timer.elapsed() < 30000)
        QThread::msleep(5);
}

} // namespace

class TestLoader : public QObject
{
    Q_OBJECT

private slots:
    void succeeds()
    {
        QEventLoop loop;
        int result = 0;
        FunctionLoader loader(&loop, [&](FunctionLoader &) { result = 42; });
        QSignalSpy finished(&loader, &QLoader::finished);
        QVERIFY(!loader.runInThread(0));
        QCOMPARE(result, 42);
        QVERIFY(!loader.failed());
        QCOMPARE(finished.count(), 1);
        QVERIFY(loader.ranOn != QThread::currentThread());
        // Handed back, so the caller owns it like any of its objects.
        QCOMPARE(loader.thread(), QThread::currentThread());
    }

    void failures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("runtime_error") << 0;
        QTest::newRow("logic_error") << 1;
        QTest::newRow("plain class") << 2;
        QTest::newRow("int") << 3;
    }
    void failures()
    {
        QFETCH(int, kind);
        QEventLoop loop;
        FunctionLoader loader(&loop, [kind](FunctionLoader &) {
            switch (kind) {
            case 0:
                throw std::runtime_error("Failed to read as archive");
            case 1:
                throw std::logic_error("logic");
            case 2:
                throw PlainError{QStringLiteral("not exists")};
            default:
                throw 7;
            }
        });
        QSignalSpy finished(&loader, &QLoader::finished);
        // The expected message has to be announced before the run; the test also fails if it never
        // appears.
        if (kind == 0)
            QTest::ignoreMessage(QtDebugMsg, "Failed to read as archive");
        else if (kind == 1)
            QTest::ignoreMessage(QtDebugMsg, "logic");
        else
            QTest::ignoreMessage(QtDebugMsg, "load failed with an exception of an unknown type");
        QVERIFY(!loader.runInThread(10));
        QVERIFY(loader.failed());
        QCOMPARE(finished.count(), 1);
    }

    void cancelMidLoad()
    {
        QEventLoop loop;
        FunctionLoader loader(&loop, untilCancelled);
        QElapsedTimer sinceCancel;
        // The callback can fire only while runInThread() spins the loop. The clock starts inside
        // it, so it measures just the time from the cancel to the return.
        QTimer::singleShot(300, &loop, [&] {
            sinceCancel.start();
            loop.exit(1);
        });
        QVERIFY(loader.runInThread(0));
        QVERIFY(sinceCancel.elapsed() < 1000);
        QVERIFY(loader.ran);
        QVERIFY(loader.isCancelled());
        QVERIFY(!loader.failed());
    }

    void cancelBeforeStart()
    {
        QEventLoop loop;
        FunctionLoader loader(&loop, untilCancelled);
        QTimer::singleShot(20, &loop, [&] { loop.exit(2); });
        QElapsedTimer timer;
        timer.start();
        // The start is delayed by 5000 ms and the cancel comes after 20 ms, so returning before
        // 4000 ms shows that the delay was cut short.
        QVERIFY(loader.runInThread(5000));
        QVERIFY(timer.elapsed() < 4000);
        QVERIFY(!loader.ran);
    }

    // A load that finishes after a cancel must not end a later wait in the same loop.
    void loopReusedAfterCancel()
    {
        QEventLoop loop;
        // This work ignores the cancel: the loop is left at 50 ms, but the sleep lasts 200 ms.
        FunctionLoader cancelled(&loop, [](FunctionLoader &) { QThread::msleep(200); });
        QTimer::singleShot(50, &loop, [&] { loop.exit(1); });
        QVERIFY(cancelled.runInThread(0));

        std::atomic<bool> done{false};
        FunctionLoader next(&loop, [&](FunctionLoader &) {
            // Long enough for a late exit from the first load to hit this wait; done would then
            // still be false.
            QThread::msleep(300);
            done = true;
        });
        QVERIFY(!next.runInThread(0));
        QVERIFY(done);
    }

    void repeater_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("once") << 1;
        QTest::newRow("three times") << 3;
    }
    void repeater()
    {
        QFETCH(int, count);
        RepeaterTimer timer;
        QSignalSpy shots(&timer, &RepeaterTimer::shot);
        QElapsedTimer clock;
        clock.start();
        QVector<qint64> times;
        connect(&timer, &RepeaterTimer::shot, this, [&] { times.append(clock.elapsed()); });
        timer.start(50, count);
        QTRY_COMPARE_WITH_TIMEOUT(shots.count(), count, 5000);
        // Room for about six more intervals of 50 ms, so that a surplus shot would be counted.
        QTest::qWait(300);
        QCOMPARE(shots.count(), count);
        // Allows a timer to fire 10 % early: the third shot, due at 150 ms, must not come before
        // 45 * 3 = 135 ms.
        for (int i = 0; i < times.size(); ++i)
            QVERIFY(times.at(i) >= 45 * (i + 1));
    }

    void repeaterWithoutEnd()
    {
        RepeaterTimer timer;
        QSignalSpy shots(&timer, &RepeaterTimer::shot);
        // A count of 0 means repeating without end.
        timer.start(10, 0);
        QTRY_VERIFY_WITH_TIMEOUT(shots.count() >= 5, 5000);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
