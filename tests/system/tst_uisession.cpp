/*
 * Checks how a UI session turns the state of the network session it owns into an active flag, a
 * signal and a readiness callback. The tests move the state through session().setState() and watch
 * both outputs. They also cover destruction while ready and a state set from another thread.
 */
#include "system/uisession.h"

#include <QtTest>

using namespace Quor::Ferlo;
using Synchronizer::PendingSession;

namespace {

// A network session whose state the test moves.
class FakeSession : public PendingSession
{
public:
    using PendingSession::setState;
};

class ReadyTracker : public System::UISession<FakeSession>
{
public:
    QList<bool> readiness;
    void sessionIsReadyChanged(bool ready) override { readiness << ready; }
};

} // namespace

class TestUISession : public QObject
{
    Q_OBJECT

private slots:
    void followsTheSessionState()
    {
        ReadyTracker ui;
        QSignalSpy active(&ui, &System::UISessionBase::isActiveChanged);
        QCOMPARE(ui.property("isActive").toBool(), false);
        QList<bool> reads;
        // Active emits true; Ready keeps the flag true, so only the readiness callback fires;
        // Inactive emits false and withdraws readiness. Three moves thus give two signals.
        for (PendingSession::State state : {PendingSession::Active, PendingSession::Ready, PendingSession::Inactive}) {
            ui.session().setState(state);
            reads << ui.isActive();
        }
        QCOMPARE(reads, (QList<bool>{true, true, false}));
        QCOMPARE(active.count(), 2);
        QCOMPARE(active.at(0).at(0).toBool(), true);
        QCOMPARE(active.at(1).at(0).toBool(), false);
        QCOMPARE(ui.readiness, (QList<bool>{true, false}));
    }

    void destroyingAnActiveSessionEmitsNothing()
    {
        auto *ui = new ReadyTracker;
        ui->session().setState(PendingSession::Ready);
        QSignalSpy active(ui, &System::UISessionBase::isActiveChanged);
        delete ui;
        // The spy keeps its own list, so it can be read after the sender is gone.
        QCOMPARE(active.count(), 0);
    }

    void stateFromAnotherThreadIsQueued()
    {
        ReadyTracker ui;
        QSignalSpy active(&ui, &System::UISessionBase::isActiveChanged);
        QThread worker;
        worker.start();
        QObject context;
        context.moveToThread(&worker);
        // Blocks until the worker has run setState(), so the zero count below does not depend on
        // timing.
        QMetaObject::invokeMethod(&context, [&ui] { ui.session().setState(PendingSession::Active); },
                                  Qt::BlockingQueuedConnection);
        QCOMPARE(active.count(), 0); // not yet delivered to the main thread
        QTRY_COMPARE_WITH_TIMEOUT(active.count(), 1, 10000);
        // The thread must have finished before worker goes out of scope, as destroying a running
        // QThread aborts the program.
        worker.quit();
        worker.wait();
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestUISession)
#include "tst_uisession.moc"
