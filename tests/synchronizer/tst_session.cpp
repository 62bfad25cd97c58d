// The session chain and the controller session against a fake controller on
// loopback TCP.
#include "fakecontroller.h"
#include "support/ziptesting.h"

#include "support/messagecapture.h"
#include "support/network.h"
#include "support/tempenvironment.h"

#include "bam/auth/sender.h"
#include "synchronizer/clientbase.h"
#include "synchronizer/clientsession.h"
#include "synchronizer/droppedvalues.h"
#include "synchronizer/ivariableprocessor.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/mqttmanagerobject.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/tcpclient.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/address.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/jiitemreader.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QThread>

#include <atomic>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Synchronizer;
using TestSupport::MessageCapture;

namespace {

// Upper limit in milliseconds for every wait on the network or on a helper thread. The waits end
// as soon as their condition holds, so a passing test rarely uses much of it.
constexpr int longWait = 15000;

// Builds the start-up block for ProjectType::server: address, port and a flag, written with
// QDataStream. The order and width of the fields are the format, so they have to stay as kpzStart
// expects them.
QByteArray serverParams(quint16 port)
{
    QByteArray block;
    QDataStream stream(&block, QIODevice::WriteOnly);
    // The port goes out as a signed 16-bit number with the same bits: 50000 is written as -15536,
    // which is 50000 again when read as unsigned.
    stream << QHostAddress(QHostAddress::LocalHost) << qint16(port) << false;
    return block;
}

// A zip with a header.json entry as its only content. Rig::start gives it to the controller by
// default, and trickledArchiveIsReadWhole makes it longer.
QByteArray testArchive()
{
    return ZipTesting::makeZip({{"header.json", ZipTesting::header()}});
}

// Text that does not parse gives an empty object, so a missing field reads as 0 or as an empty
// string and the caller's comparison fails instead of crashing.
QJsonObject jsonOf(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// A session whose state the tests can move.
class ProbeSession : public ClientSession
{
public:
    using ClientSession::setState;
    // Raised by the two overridden hooks below, which call no base version. They show whether the
    // device's signals still reach the session.
    int inits = 0;
    int dones = 0;
    void onDeviceInit() override { ++inits; }
    void onDeviceDone() override { ++dones; }
};

// Records what the variable manager delivers. A variable and its initial flag are stored at the
// same index of the two lists, so initials.at(1) belongs to variables.at(1).
class VariableProbe : public IVariableProcessor
{
public:
    void process(const Variable &variable, bool initial) override
    {
        variables.append(variable);
        initials.append(initial);
        // The callback runs while the session is still inside the delivery. It comes after the
        // recording, so a callback that throws still leaves its variable in the list.
        if (onProcess)
            onProcess();
    }
    QVector<Variable> variables;
    QVector<bool> initials;
    // Empty unless a test sets it. Tests use it to call back into the session in the middle of a
    // packet.
    std::function<void()> onProcess;
};

// Keeps each item and acknowledgement as the JSON it saves to, so the checks do not depend on how
// long the item passed by reference lives.
class ItemProbe : public Zenkot::JIItemReader
{
public:
    void readSynItem(const Zenkot::SynItem &item) override { items.append(item.save()); }
    void readAckItem(const Zenkot::AckItem &item) override { acks.append(item.save()); }
    QVector<QJsonObject> items;
    QVector<QJsonObject> acks;
};

// items reads the items of entities 12 and 13 (class 1010201).
void readItemsOf12And13(LKiroSession &session, ItemProbe &items)
{
    // The manager gets the address of a probe that lives on the test's stack. A caller therefore
    // has to clear the manager before the probe goes out of scope.
    VariableManager *manager = session.variableManager();
    // Held over both insertions, because the manager's readers are changed under its mutex
    // throughout these tests.
    QMutexLocker lock(manager->mutex());
    manager->insertReader({12, 1010201}, &items);
    manager->insertReader({13, 1010201}, &items);
}

// Builds a "set" item with no data, addressed to one entity. Both objects are created on the heap
// and nothing is freed here; the address is handed to the item, and the tests pass the item
// straight to LKiroSession::send.
Zenkot::SynItem *makeItem(int id, int classId)
{
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    auto *address = new Zenkot::Address;
    address->id = id;
    address->classId = classId;
    item->setAddress(address);
    item->action = Zenkot::Action::set;
    return item;
}

// A fake controller and a server session connected to it, handshake done.
struct Rig
{
    // Declared before the session, so it is destroyed after it: the session never outlives the
    // controller it is connected to.
    FakeKiro::Controller controller;
    LKiroSession session;

    // Starts a transfer and runs the event loop until the session is ready. Returns false on a
    // timeout. A test that holds back the INIT_RSP has to call kpzStart itself, since this wait
    // could not succeed.
    bool start(const QString &password = QString())
    {
        // The hash is set only together with the default archive. A test that supplies its own
        // archive must also choose its hash. On a second start the archive is already there and
        // both stay as they were.
        if (controller.archive.isEmpty()) {
            controller.archive = testArchive();
            controller.archiveHash = 1234;
        }
        // The session and the controller both move on events, so the result of this call shows
        // only while the wait below processes them.
        session.kpzStart(ProjectType::server, serverParams(controller.port()), password);
        return QTest::qWaitFor([this] { return session.isReady(); }, longWait);
    }
    ~Rig()
    {
        // kpzStop throws when no transfer is set or the session is paused, as controlRefusals
        // checks. An exception leaving a destructor ends the program, so both cases are ruled out
        // first.
        if (session.kpzType() != ProjectType::empty && !session.isPaused())
            session.kpzStop();
    }
};

} // namespace

// Qt Test runs the private slots one after another, and a slot ending in _data supplies the rows
// for the slot of the same name. Each test builds its own session; what they share is the
// temporary environment and m_options, which sessions read through the provider. Most network
// tests end their burst with a KPZ_HASH_IND and wait for kpzHashChanged: packets are read in
// order, so that signal means everything sent before it has been handled.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // The environment is made before any session exists. The provider returns a copy of m_options
    // at each call, so a test changes the options by assigning the member before it creates its
    // Rig.
    void initTestCase()
    {
        m_env.reset(new TestSupport::TempEnvironment);
        SessionOptions::setProvider([this] { return m_options; });
    }

    // Runs before each test and before each data row, so a bound or a project source set by one
    // row does not reach the next.
    void init() { m_options = SessionOptions(); }

    // The chain ---------------------------------------------------------------

    void newSessionIsIdle()
    {
        // Created before the session, because the "state: 0" line counted at the end would
        // otherwise be missed.
        MessageCapture capture;
        LKiroSession session;
        QVERIFY(!session.isActive());
        QVERIFY(!session.isReady());
        QVERIFY(!session.isRunning());
        QVERIFY(!session.id().isNull());
        // -1 means that no transfer is set. kpzStop brings the session back to this value.
        QCOMPARE(session.kpzType(), -1);
        QVERIFY(session.mqttManager().isNull());
        QCOMPARE(capture.countContaining(QtInfoMsg, "KIRO3 state: 0"), 1);
    }

    void attachFollowsTheDevice()
    {
        // The client never connects anywhere: the test emits its device signals by hand, so only
        // the wiring made by attach and detach is exercised.
        ProbeSession session;
        TcpClient client;
        QSignalSpy running(&session, &SessionBase::isRunningChanged);
        session.attach(&client);
        session.attach(&client);
        // Two attach calls give two signals in total, even though both name the same client. The
        // next one comes from detach, which makes three.
        QCOMPARE(running.count(), 2);
        QVERIFY(running.at(1).at(0).toBool());
        QVERIFY(session.isRunning());

        emit client.deviceInit();
        emit client.deviceDone();
        // After a double attach the exact number of calls is left open. The single attach at the
        // end is the one that pins it to one call per signal.
        QVERIFY(session.inits > 0);
        QVERIFY(session.dones > 0);

        session.detach(&client);
        QVERIFY(!session.isRunning());
        QCOMPARE(running.count(), 3);
        QVERIFY(!running.at(2).at(0).toBool());
        // Taken after detach. If one of the two earlier attach calls had left a connection behind,
        // the signals below would raise the counter above this value.
        const int inits = session.inits;
        emit client.deviceInit();
        emit client.deviceDone();
        QCOMPARE(session.inits, inits);
        // Attached again, it follows the device again.
        session.attach(&client);
        emit client.deviceInit();
        QCOMPARE(session.inits, inits + 1);
    }

    void stateSignalsInOrder()
    {
        ProbeSession session;
        // Collects the three signals in one list, so their order relative to each other can be
        // compared and not just their counts. A bool is formatted as a number, which gives names
        // such as "ready1" and "active0".
        QStringList order;
        connect(&session, &PendingSession::stateChanged, this,
                [&](PendingSession::State s) { order << QStringLiteral("state%1").arg(int(s)); });
        connect(&session, &PendingSession::isActiveChanged, this,
                [&](bool a) { order << QStringLiteral("active%1").arg(a); });
        connect(&session, &PendingSession::isReadyChanged, this,
                [&](bool r) { order << QStringLiteral("ready%1").arg(r); });
        // Traced through the list: Active gives active1 and state1; Ready gives state2 and ready1;
        // Ready again gives only state2, since neither flag changes; Inactive gives active0,
        // state0 and ready0.
        session.setState(PendingSession::Active);
        session.setState(PendingSession::Ready);
        session.setState(PendingSession::Ready);
        session.setState(PendingSession::Inactive);
        // The session's own onStateChanged is the first receiver of
        // stateChanged, so isActiveChanged reaches later receivers first.
        QCOMPARE(order, (QStringList{"active1", "state1", "state2", "ready1", "state2", "active0", "state0", "ready0"}));
    }

    void checkThreadOnlyReports()
    {
        MessageCapture capture;
        ProbeSession session;
        // On the session's own thread the check says nothing.
        session.checkThread();
        QCOMPARE(capture.count(QtDebugMsg, "wrong thread"), 0);
        // Two calls from a foreign thread must give two messages: a repeated report is not
        // suppressed, and the first one does not stop the thread.
        QThread *worker = QThread::create([&] {
            session.checkThread();
            session.checkThread();
        });
        worker->start();
        // Waiting for the thread to end makes sure both messages are out before they are counted.
        QVERIFY(worker->wait(longWait));
        delete worker;
        QCOMPARE(capture.count(QtDebugMsg, "wrong thread"), 2);
    }

    // Handshake ---------------------------------------------------------------

    void handshakeDeliversTheArchive()
    {
        // Opened before the Rig so that it also sees the state changes and packets of the
        // handshake.
        MessageCapture capture;
        Rig rig;
        rig.controller.password = QStringLiteral("s3cret-pass");
        // Both spies are connected before the start, because the archive and the ready signal
        // arrive inside rig.start.
        QSignalSpy loaded(&rig.session, &LKiroSession::kpzLoaded);
        QSignalSpy ready(&rig.session, &PendingSession::isReadyChanged);
        QVERIFY(rig.start(QStringLiteral("s3cret-pass")));

        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toByteArray(), rig.controller.archive);
        // The flag tells how to read the first argument: with true it is the archive itself, with
        // false it is a JSON error report, as in invalidPasswordThenReady.
        QVERIFY(loaded.at(0).at(1).toBool());
        QCOMPARE(ready.count(), 1);
        QCOMPARE(rig.session.dataHash(), 1234);
        QVERIFY(rig.session.mqttManager().isNull());

        const auto requests = rig.controller.ofType(FakeKiro::INIT_REQ);
        QCOMPARE(requests.size(), 1);
        // In these handshake tests attr is 0 with neither a password nor a held archive, 2 with a
        // password, and 3 with a password and the hash of a held archive.
        QCOMPARE(requests.at(0).attr, 2);
        // The single word is the protocol version, which the log line checked below also shows as
        // 1.
        QCOMPARE(requests.at(0).words, QVector<qint32>{1});
        // The digest made from the password, 16 bytes long, the length logged as cryptoHashLen.
        // The controller checks it and counts the failures in badDigests.
        QCOMPARE(requests.at(0).data.size(), 16);
        QCOMPARE(rig.controller.badDigests, 0);

        QCOMPARE(capture.countContaining(QtInfoMsg, "KIRO3 state: 1"), 1);
        QCOMPARE(capture.countContaining(QtInfoMsg, "KIRO3 state: 2"), 1);
        QCOMPARE(capture.count(QtInfoMsg, " Data: {\"cryptoHashLen\":16,\"version\":1}"), 1);
        QCOMPARE(capture.count(QtInfoMsg, " Data: {\"dataHash\":1234,\"result\":0}"), 1);
        QCOMPARE(capture.countContaining(QtInfoMsg, "\"type\":\"INIT_REQ\""), 1);
        QCOMPARE(capture.countContaining(QtInfoMsg, "\"type\":\"INIT_RSP\""), 1);
        // A first handshake is exactly one packet each way. This has to be counted before the line
        // is dropped, since the reconnection logs another pair.
        QCOMPARE(capture.countContaining(QtInfoMsg, " outgoing"), 1);
        QCOMPARE(capture.countContaining(QtInfoMsg, " incoming"), 1);
        // Looks through messages of all levels: the password may not appear in any of them,
        // whether in a packet dump or in a report.
        for (const auto &message : capture.messages())
            QVERIFY2(!message.text.contains("s3cret-pass"), qPrintable(message.text));

        // The controller drops the line; the client comes back by itself and
        // claims the archive it holds, which is not sent again.
        rig.controller.drop();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.session.isActive(), longWait);
        // One signal for becoming ready and one for losing it. The reconnection awaited next adds
        // a third, so this is checked before that wait.
        QCOMPARE(ready.count(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(rig.session.isReady(), longWait);
        const auto again = rig.controller.ofType(FakeKiro::INIT_REQ);
        // The controller keeps requests across connections, so index 0 is the first handshake and
        // index 1 the reconnection.
        QCOMPARE(again.size(), 2);
        QCOMPARE(again.at(1).attr, 3);
        // The version is followed by the hash of the archive received earlier. This is what lets
        // the controller leave the archive out of its answer.
        QCOMPARE(again.at(1).words, (QVector<qint32>{1, 1234}));
        // The digest covers the header, so it changes with the sequence number.
        QVERIFY(again.at(1).data != again.at(0).data);
        QCOMPARE(rig.controller.badDigests, 0);
        // Still one: the second handshake made the session ready without delivering an archive.
        QCOMPARE(loaded.count(), 1);
    }

    void plainHandshakeSendsTheVersionOnly()
    {
        Rig rig;
        // Without an answer the session stays between connected and ready, where the bare request
        // can be examined.
        rig.controller.answerInit = false;
        rig.session.kpzStart(ProjectType::server, serverParams(rig.controller.port()), QString());
        QTRY_COMPARE_WITH_TIMEOUT(rig.controller.initRequests, 1, longWait);
        const auto request = rig.controller.ofType(FakeKiro::INIT_REQ).at(0);
        QCOMPARE(request.attr, 0);
        QCOMPARE(request.words, QVector<qint32>{1});
        QVERIFY(request.data.isEmpty());
        // The request is sent while the session is Active; only the controller's INIT_RSP would
        // move it on to Ready.
        QCOMPARE(rig.session.state(), PendingSession::Active);
    }

    void invalidPasswordThenReady()
    {
        // Declared first: the stop at the end still reports to them.
        QStringList order;
        QByteArray error;
        Rig rig;
        rig.controller.password = QStringLiteral("right");
        connect(&rig.session, &LKiroSession::kpzLoaded, this, [&](const QByteArray &data, bool ok) {
            order << QStringLiteral("loaded%1").arg(ok);
            error = data;
        });
        connect(&rig.session, &PendingSession::stateChanged, this,
                [&](PendingSession::State s) { order << QStringLiteral("state%1").arg(int(s)); });
        connect(&rig.session, &PendingSession::isReadyChanged, this,
                [&](bool r) { order << QStringLiteral("ready%1").arg(r); });
        // The start succeeds although the password is wrong: the rejection is reported through
        // kpzLoaded, and the session still becomes ready.
        QVERIFY(rig.start(QStringLiteral("wrong")));

        QCOMPARE(rig.controller.badDigests, 1);
        // Connected first, then the error report, and only after it the ready state. A receiver
        // therefore knows about the rejection before it sees isReadyChanged.
        QCOMPARE(order, (QStringList{"state1", "loaded0", "state2", "ready1"}));
        const QJsonObject object = jsonOf(error);
        // Code 3 stands for a rejected password here; unreachableServerIsReported expects 4 for a
        // server that cannot be reached.
        QCOMPARE(object.value("code").toInt(), 3);
        QCOMPARE(object.value("details").toString(),
                 QStringLiteral("Server QTcpSocket peer: 127.0.0.1:%1 invalid password").arg(rig.controller.port()));
        // No archive came with the rejection, so there is no hash to claim at a later handshake.
        QCOMPARE(rig.session.dataHash(), 0);
        // A rejected password is not tried again by itself.
        QCOMPARE(rig.session.client()->reconnectInterval(), 0);
    }

    void unchangedArchiveIsNotSentAgain()
    {
        Rig rig;
        QSignalSpy loaded(&rig.session, &LKiroSession::kpzLoaded);
        QVERIFY(rig.start());
        QCOMPARE(loaded.count(), 1);
        // Pausing keeps the start-up record and the hash; resuming reconnects once.
        rig.session.kpzSetPaused(true);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.session.isActive(), longWait);
        // Pausing stops the client but keeps the object, so it can still be asked for its state.
        // After kpzStop the pointer is null instead.
        QCOMPARE(rig.session.client()->state(), ClientBase::Stopped);
        rig.session.kpzSetPaused(false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.session.isReady(), longWait);
        // One connection from the start and one from resuming: the pause itself caused no attempt
        // to reconnect.
        QCOMPARE(rig.controller.connections, 2);
        QCOMPARE(rig.controller.ofType(FakeKiro::INIT_REQ).at(1).words, (QVector<qint32>{1, 1234}));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(rig.session.dataHash(), 1234);
    }

    void cutArchiveKeepsThePreviousHash()
    {
        MessageCapture capture;
        Rig rig;
        QVERIFY(rig.start());
        QCOMPARE(rig.session.dataHash(), 1234);
        // Created after the first archive has been delivered, so a count of 0 below means that the
        // cut one was not delivered.
        QSignalSpy loaded(&rig.session, &LKiroSession::kpzLoaded);
        // A newer archive announced but cut after a few bytes.
        rig.controller.send(FakeKiro::Frame(rig.controller.nextSeq(), FakeKiro::INIT_RSP, 1)
                                .int32(0)
                                .int32(999)
                                .int32(5000)
                                .raw("PK\x03\x04"));
        rig.controller.drop();
        // The short read is logged with its own text and nothing after it.
        const QRegularExpression shortRead(
            QStringLiteral("^(close or at end on wait|unexpected close on while|at end), readed 4 of 5000$"));
        QTRY_VERIFY_WITH_TIMEOUT(capture.texts(QtCriticalMsg).indexOf(shortRead) >= 0, longWait);
        QCOMPARE(loaded.count(), 0);
        // The announced hash 999 must not be taken over before the archive is complete. Otherwise
        // the next handshake would claim an archive the session does not hold, and it would not be
        // sent again.
        QCOMPARE(rig.session.dataHash(), 1234);
    }

    void trickledArchiveIsReadWhole()
    {
        MessageCapture capture;
        QByteArray archive = testArchive();
        // The 64 KiB tail makes the archive large enough that every one of the four pieces carries
        // a good part of it.
        archive.append(QByteArray(64 * 1024, 'z'));
        // The packet behind the archive shows that the read stopped at the exact end: one byte too
        // many or too few would spoil the next header.
        const QByteArray packet = FakeKiro::Frame(0, FakeKiro::INIT_RSP, 1).int32(0).int32(77).bytes(archive).data()
            + FakeKiro::Frame(1, FakeKiro::KPZ_HASH_IND).bytes("next").data();

        // A peer on a thread of its own sends the archive in pieces while the
        // session waits inside the read.
        std::atomic<int> port{0};
        std::atomic<bool> sawInit{false};
        QThread *peer = QThread::create([&] {
            // Created inside the thread, because Qt sockets belong to the thread that makes them.
            // No event loop runs there, so the peer uses the blocking waitFor calls throughout.
            QTcpServer server;
            if (!server.listen(QHostAddress::LocalHost, 0))
                return;
            port = server.serverPort();
            if (!server.waitForNewConnection(longWait))
                return;
            QTcpSocket *socket = server.nextPendingConnection();
            // Collects input until at least 20 bytes of the session's request are there. A timeout
            // or a closed line ends the loop as well, which is why the amount is checked again
            // below.
            while (socket->bytesAvailable() < 20 && socket->waitForReadyRead(longWait)) {
            }
            // Only noted here and verified on the test's thread: a QVERIFY in this lambda would
            // leave the lambda, not the test.
            sawInit = socket->bytesAvailable() >= 20;
            const int pieces = 4;
            // Adding one after the division makes four pieces always cover the packet: 10 bytes
            // give a size of 3 and pieces of 3, 3, 3 and 1. mid shortens the last one at the end
            // of the data.
            const int size = packet.size() / pieces + 1;
            for (int i = 0; i < pieces; ++i) {
                socket->write(packet.mid(i * size, size));
                socket->waitForBytesWritten(longWait);
                // The pause lets each piece arrive separately, so the session has to wait several
                // times inside one read.
                QThread::msleep(60);
            }
            // Keeps the server and its socket alive until the session hangs up. Returning earlier
            // would destroy them and could cut the line while the session is still using it.
            socket->waitForDisconnected(longWait);
        });
        peer->start();
        // The start-up block contains the port, so the session can only be started once the peer
        // has published it.
        QTRY_VERIFY_WITH_TIMEOUT(port.load() != 0, longWait);

        LKiroSession session;
        QSignalSpy loaded(&session, &LKiroSession::kpzLoaded);
        QSignalSpy hash(&session, &LKiroSession::kpzHashChanged);
        session.kpzStart(ProjectType::server, serverParams(quint16(port.load())), QString());
        // Waits for the packet behind the archive, so by now the whole archive has been read and
        // delivered.
        QTRY_COMPARE_WITH_TIMEOUT(hash.count(), 1, longWait);
        QVERIFY(sawInit.load());
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toByteArray(), archive);
        QCOMPARE(session.dataHash(), 77);
        // Waiting for more bytes is normal during a read and must not be logged as an error.
        QCOMPARE(capture.count(QtCriticalMsg), 0);
        QVERIFY(session.isReady());
        // Closing the connection is what lets the peer leave waitForDisconnected, so the stop has
        // to come before the wait for its thread.
        session.kpzStop();
        QVERIFY(peer->wait(longWait));
        delete peer;
    }

    void readyReadInsideADeliveryIsNotReentered()
    {
        MessageCapture capture;
        Rig rig;
        QVERIFY(rig.start());
        VariableProbe variables;
        // The gateway's device can announce bytes while a packet is half read.
        variables.onProcess = [&] { emit rig.session.client()->readyRead(); };
        const quint32 key = VariableManager::makeKey(9, 2);
        {
            // The inner block releases the mutex before the event loop runs and the session starts
            // delivering.
            QMutexLocker lock(rig.session.variableManager()->mutex());
            rig.session.variableManager()->insertProcessor(key, &variables);
        }
        QSignalSpy hash(&rig.session, &LKiroSession::kpzHashChanged);
        auto &c = rig.controller;
        // Both packets go out in one write, so the rest of the data can already be waiting when
        // the nested signal fires during the first variable.
        c.send(FakeKiro::Frame(c.nextSeq(), FakeKiro::STATE_IND).int32(2).intVariable(key, 1).intVariable(key, 2).data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::KPZ_HASH_IND).bytes("after").data());
        QTRY_COMPARE_WITH_TIMEOUT(hash.count(), 1, longWait);
        QCOMPARE(variables.variables.size(), 2);
        // The second variable still has its own value, and no error was logged: the stream kept
        // its place in spite of the nested signals.
        QCOMPARE(variables.variables.at(1).value().toInt(), 2);
        QCOMPARE(capture.count(QtCriticalMsg), 0);
        QVERIFY(rig.session.isReady());
        // The manager still points to the probe on this stack, so it is emptied first. The lock is
        // declared last and is therefore released before the Rig stops the session.
        QMutexLocker lock(rig.session.variableManager()->mutex());
        rig.session.variableManager()->clear();
    }

    // Dispatch ----------------------------------------------------------------

    void everyPacketTypeIsDispatched()
    {
        MessageCapture capture;
        Rig rig;
        QVERIFY(rig.start());

        VariableProbe variables;
        ItemProbe items;
        const quint32 key = VariableManager::makeKey(5, 3);
        {
            VariableManager *manager = rig.session.variableManager();
            QMutexLocker lock(manager->mutex());
            manager->insertProcessor(key, &variables);
            manager->insertReader({12, 1010201}, &items);
        }
        QSignalSpy hash(&rig.session, &LKiroSession::kpzHashChanged);

        // Includes milliseconds, so the comparison below fails if the time stamp is rounded to
        // seconds on the way.
        const QDateTime stamp(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
        const QByteArray synJson =
            R"({"items":[{"address":{"id":12,"class":1010201},"action":"state","data":{"value":true}}]})";
        const QByteArray ackJson = R"({"items":[{"address":{"id":12,"class":1010201}}]})";
        const QByteArray itemJson = R"({"address":{"id":12,"class":1010201},"action":"state","data":{"value":false}})";
        auto &c = rig.controller;
        // Each frame is appended by its own statement, so the sequence numbers rise in the order
        // in which the packets lie in the stream.
        QByteArray burst;
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::COMMAND_RSP).int32(7).int32(0).data();
        // The packed year is signed on both sides.
        const QDateTime ancient(QDate(-44, 3, 15), QTime(12, 0));
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::STATE_IND)
                     .int32(3)
                     .intVariable(key, 41)
                     .intVariable(key, 42, stamp)
                     .intVariable(key, 43, ancient)
                     .data();
        // A state packet without variables is valid: it calls no processor and is logged with an
        // empty list.
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::STATE_IND).int32(0).data();
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::UPLOAD_RSP).int32(1).int32(2).data();
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::ENTITY_RSP).int32(0).int32(1).int32(3).int32(4).string("e").data();
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_SYN).bytes(synJson).data();
        // An acknowledgement with -1 carries no JSON here and must reach no reader; the next one
        // has 0 and a body. That is why a single acknowledgement is expected below.
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_ACK).int32(-1).data();
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_ACK).int32(0).bytes(ackJson).data();
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::SUBSCRIBE_RSP).data();
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::UNSUBSCRIBE_RSP).data();
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_ITEM).bytes(itemJson).data();
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::DIR_BROKER_MSG)
                     .string("Application/Dashboard/WebToken")
                     .bytes("tok-123456")
                     .data();
        burst += FakeKiro::Frame(c.nextSeq(), FakeKiro::KPZ_HASH_IND).bytes("H-1").data();
        c.send(burst);

        QTRY_COMPARE_WITH_TIMEOUT(hash.count(), 1, longWait);
        QCOMPARE(hash.at(0).at(0).toByteArray(), QByteArray("H-1"));
        QVERIFY(rig.session.isReady());

        QCOMPARE(variables.variables.size(), 3);
        QCOMPARE(variables.variables.at(0).value().toInt(), 41);
        QCOMPARE(variables.variables.at(1).value().toInt(), 42);
        QCOMPARE(variables.variables.at(1).timeStamp(), stamp);
        QCOMPARE(variables.variables.at(2).timeStamp(), ancient);
        // Only the first value of the key is marked initial; the two that follow in the same
        // packet are updates.
        QCOMPARE(variables.initials, (QVector<bool>{true, false, false}));

        // One item came in the ZENKOT_SYN list and the other alone in the ZENKOT_ITEM packet; both
        // end in the same reader.
        QCOMPARE(items.items.size(), 2);
        QCOMPARE(items.items.at(0).value("action").toString(), QStringLiteral("state"));
        QCOMPARE(items.acks.size(), 1);

        QCOMPARE(capture.count(QtInfoMsg, " Data: []"), 1);
        QCOMPARE(capture.count(QtInfoMsg, " Topic: Application/Dashboard/WebToken"), 1);
        QCOMPARE(capture.countContaining(QtInfoMsg, " Data: " + QString::fromUtf8(synJson)), 1);
        QCOMPARE(capture.countContaining(QtInfoMsg, " Data: " + QString::fromUtf8(ackJson)), 1);
        QCOMPARE(capture.countContaining(QtInfoMsg, "\"type\":\"STATE_IND\""), 2);
        // The 13 packets of the burst and the INIT_RSP of the handshake.
        QCOMPARE(capture.countContaining(QtInfoMsg, " incoming"), 14);
        // The topic of the broker message is logged, as checked above, but its content may not
        // appear at any level.
        for (const auto &message : capture.messages())
            QVERIFY2(!message.text.contains("tok-123456"), qPrintable(message.text));
        QCOMPARE(capture.count(QtWarningMsg), 0);
        QCOMPARE(capture.count(QtCriticalMsg), 0);

        QMutexLocker lock(rig.session.variableManager()->mutex());
        rig.session.variableManager()->clear();
    }

    // Items that do not read whole are dropped, each named by class and
    // entity with the reason, not applied with a defaulted value; malformed
    // JSON and unknown functions at debug level. The good item of a packet
    // still passes.
    void unreadableItemsAreDroppedAndNamed()
    {
        DroppedValues::setClock(nullptr);
        MessageCapture capture;
        Rig rig;
        QVERIFY(rig.start());
        ItemProbe items;
        // Entity 14 gets no reader on purpose: its unreadable item is still reported below.
        readItemsOf12And13(rig.session, items);
        QSignalSpy hash(&rig.session, &LKiroSession::kpzHashChanged);
        // The bad item stands before the good one, so the test fails if the first drop ends the
        // reading of the packet.
        const QByteArray packet = R"({"items":[{"address":{"id":13,"class":1010201},"action":"state","data":{"value":"abc"}},)"
                                  R"({"address":{"id":12,"class":1010201},"action":"state","data":{"value":true}}]})";
        auto &c = rig.controller;
        c.send(FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_ITEM)
                   .bytes(R"({"address":{"id":12,"class":1010201},"action":"state","data":{"value":"abc"}})")
                   .data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_SYN).bytes(packet).data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_ITEM)
                     .bytes(R"({"address":{"id":14,"class":1010201},"action":"state","data":5})")
                     .data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_ITEM).bytes("{\"address\":").data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_ITEM)
                     .bytes(R"({"address":{"id":12,"class":1999999},"action":"state","data":{"value":1}})")
                     .data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::KPZ_HASH_IND).bytes("x").data());
        QTRY_COMPARE_WITH_TIMEOUT(hash.count(), 1, longWait);
        // Only the item with the value true gets through. The earlier one for the same entity had
        // "abc" as its value and was dropped.
        QCOMPARE(items.items.size(), 1);
        QCOMPARE(items.items.first().value("address").toObject().value("id").toInt(), 12);
        // The whole list is compared, so the order of the reports is checked too, and any further
        // warning would fail the test.
        QCOMPARE(capture.texts(QtWarningMsg),
                 (QStringList{"Dropped value of class 1010201 for entity 12: invalid type of bool",
                              "Dropped value of class 1010201 for entity 13: invalid type of bool",
                              "Dropped value of class 1010201 for entity 14: data is not object"}));
        QCOMPARE(capture.count(QtCriticalMsg), 0);
        // Broken JSON yields neither a class nor an entity, so this report names only the reason.
        QCOMPARE(capture.countContaining(QtDebugMsg, "Dropped value in an unreadable item: malformed JSON"), 1);
        QCOMPARE(capture.count(QtDebugMsg, "Dropped value of class 1999999 for entity 12: unknown function"), 1);
        QMutexLocker lock(rig.session.variableManager()->mutex());
        rig.session.variableManager()->clear();
    }

    // A packet's items are read one at a time where the text allows it, and
    // as one document otherwise; either way the same items pass and the
    // same drops are named.
    void packetItemsPassAlike_data()
    {
        // Each row gives the packet text, the entity ids expected at the reader in order of
        // delivery, and the report expected at debug level, empty when nothing may be reported.
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QVector<int>>("ids");
        QTest::addColumn<QString>("dropped");
        const QByteArray a = R"({"address":{"id":12,"class":1010201},"action":"state","data":{"value":true}})";
        const QByteArray b = R"({"address":{"id":13,"class":1010201},"action":"state","data":{"value":false}})";
        QTest::newRow("items") << "{\"items\":[" + a + "," + b + "]}" << QVector<int>{12, 13} << QString();
        // A null entry is passed over without a report, while the number 5 in the next row is
        // reported. In both rows the item after it is still read.
        QTest::newRow("null item") << "{\"items\":[null," + a + "]}" << QVector<int>{12} << QString();
        QTest::newRow("not an object") << "{\"items\":[5," + b + "]}" << QVector<int>{13}
                                       << "Dropped value in an unreadable item: not a JSON object";
        // Only the array under the last "items" key counts. Items read one at a time from the
        // first array must therefore not be delivered before it is known that no second one
        // follows.
        QTest::newRow("repeated key, last holds") << "{\"items\":[" + a + "],\"items\":[" + b + "]}"
                                                  << QVector<int>{13} << QString();
        QTest::newRow("no items") << QByteArray(R"({"other":1})") << QVector<int>{} << QString();
        QTest::newRow("items not an array") << QByteArray(R"({"items":{}})") << QVector<int>{}
                                            << "Dropped value in an unreadable packet of items: items is not an array";
        // The first item is complete, yet it is not delivered either: a packet whose end is
        // missing passes nothing on.
        QTest::newRow("cut short") << "{\"items\":[" + a << QVector<int>{}
                                   << "Dropped value in an unreadable packet of items: malformed JSON";
        QTest::newRow("not an object at the top") << "[" + a + "]" << QVector<int>{}
                                                  << "Dropped value in an unreadable packet of items: not a JSON object";
    }

    void packetItemsPassAlike()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QVector<int>, ids);
        QFETCH(QString, dropped);
        DroppedValues::setClock(nullptr);
        MessageCapture capture;
        Rig rig;
        QVERIFY(rig.start());
        ItemProbe items;
        readItemsOf12And13(rig.session, items);
        QSignalSpy hash(&rig.session, &LKiroSession::kpzHashChanged);
        auto &c = rig.controller;
        c.send(FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_SYN).bytes(packet).data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::KPZ_HASH_IND).bytes("x").data());
        QTRY_COMPARE_WITH_TIMEOUT(hash.count(), 1, longWait);
        QVector<int> seen;
        for (const QJsonObject &item : qAsConst(items.items))
            seen.append(item.value("address").toObject().value("id").toInt());
        QCOMPARE(seen, ids);
        // Without an expected report even the common beginning of the drop messages must be
        // absent; otherwise the given text has to appear exactly once.
        if (dropped.isEmpty())
            QCOMPARE(capture.countContaining(QtDebugMsg, "Dropped value"), 0);
        else
            QCOMPARE(capture.countContaining(QtDebugMsg, dropped), 1);
        // The drops in these rows name no class or entity and stay at debug level.
        QCOMPARE(capture.count(QtWarningMsg), 0);
        QMutexLocker lock(rig.session.variableManager()->mutex());
        rig.session.variableManager()->clear();
    }

    void secretsInPayloadsAreMasked()
    {
        MessageCapture capture;
        Rig rig;
        QVERIFY(rig.start());
        const QByteArray json =
            R"({"items":[{"address":{"id":1,"class":1010201},"action":"set","data":{"password":"hunter2","value":1}}]})";
        QSignalSpy hash(&rig.session, &LKiroSession::kpzHashChanged);
        auto &c = rig.controller;
        // The same secret travels in two ways: as a "password" field inside an item's JSON, and as
        // the content of a broker message whose topic names a password.
        c.send(FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_SYN).bytes(json).data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::DIR_BROKER_MSG).string("Users/7/Password").bytes("hunter2").data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::KPZ_HASH_IND).bytes("x").data());
        QTRY_COMPARE_WITH_TIMEOUT(hash.count(), 1, longWait);
        for (const auto &message : capture.messages())
            QVERIFY2(!message.text.contains("hunter2"), qPrintable(message.text));
        // The field stays visible and only its value is replaced. Seven characters became eight
        // asterisks, so the mask does not show the length.
        QVERIFY(capture.countContaining(QtInfoMsg, "\"password\":\"********\"") == 1);
    }

    void longPayloadsInTheLog_data()
    {
        QTest::addColumn<int>("bound");
        QTest::addColumn<bool>("inFull");
        // The payload of the test is 3012 bytes, longer than either bound. A bound of 2000
        // replaces it in the log; a bound of 1000 does not limit it at all.
        QTest::newRow("bound above 1024") << 2000 << false;
        QTest::newRow("bound of 1024 or less") << 1000 << true;
    }

    void longPayloadsInTheLog()
    {
        QFETCH(int, bound);
        QFETCH(bool, inFull);
        // Set before the session is created, so the provider returns this bound from the
        // beginning.
        m_options.maxLogDataLen = bound;
        MessageCapture capture;
        Rig rig;
        QVERIFY(rig.start());
        // Blanks are valid inside a JSON array, so this is an empty list of items that is merely
        // long: 10 characters, 3000 blanks and 2 characters.
        const QByteArray json = R"({"items":[)" + QByteArray(3000, ' ') + "]}";
        QSignalSpy hash(&rig.session, &LKiroSession::kpzHashChanged);
        auto &c = rig.controller;
        c.send(FakeKiro::Frame(c.nextSeq(), FakeKiro::ZENKOT_SYN).bytes(json).data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::KPZ_HASH_IND).bytes("x").data());
        QTRY_COMPARE_WITH_TIMEOUT(hash.count(), 1, longWait);
        // The text is compared as the session writes it, spelling included.
        QCOMPARE(capture.count(QtInfoMsg, " Data: [is to big to display]"), inFull ? 0 : 1);
        QCOMPARE(capture.count(QtInfoMsg, " Data: " + QString::fromUtf8(json)), inFull ? 1 : 0);
    }

    void brokenStreamsCloseTheConnection_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("report");
        // The rows cover two kinds of fault: a header the session cannot accept, and a header that
        // is fine with an impossible length behind it.
        QTest::newRow("system command") << FakeKiro::Frame(100, FakeKiro::SYSCOMMAND).data()
                                        << QStringLiteral("KIRO3: bad type");
        QTest::newRow("unknown type") << FakeKiro::Frame(100, 999).data() << QStringLiteral("KIRO3: bad type");
        // INIT_REQ is a valid type, but only from the client to the controller. Coming the other
        // way it counts as a bad type.
        QTest::newRow("client type") << FakeKiro::Frame(100, FakeKiro::INIT_REQ).int32(1).data()
                                     << QStringLiteral("KIRO3: bad type");
        QTest::newRow("bad signature") << FakeKiro::Frame(100, FakeKiro::ZENKOT_SYN, 0, 0x12345678).data()
                                       << QStringLiteral("KIRO3: bad signature");
        // The length is positive but close to the 32-bit maximum, and no data follows. The refusal
        // has to come from the number alone, not from waiting for the bytes.
        QTest::newRow("length above the limit") << FakeKiro::Frame(100, FakeKiro::ZENKOT_SYN).int32(0x7FFFFFF0).data()
                                                << QStringLiteral("invalid length");
        QTest::newRow("negative length") << FakeKiro::Frame(100, FakeKiro::KPZ_HASH_IND).int32(-4).data()
                                         << QStringLiteral("invalid length");
    }

    void brokenStreamsCloseTheConnection()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, report);
        MessageCapture capture;
        Rig rig;
        QVERIFY(rig.start());
        QSignalSpy gone(&rig.controller, &FakeKiro::Controller::clientGone);
        QSignalSpy hash(&rig.session, &LKiroSession::kpzHashChanged);
        // Nothing after the broken packet is read.
        rig.controller.send(packet + FakeKiro::Frame(101, FakeKiro::KPZ_HASH_IND).bytes("x").data());
        // The controller does not drop the line in this test, so its clientGone signal shows that
        // the session closed the connection.
        QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, longWait);
        QVERIFY(!rig.session.isActive());
        QCOMPARE(capture.countContaining(QtCriticalMsg, report), 1);
        // The valid packet behind the broken one arrived in the same write but was discarded with
        // the connection.
        QCOMPARE(hash.count(), 0);
    }

    void wrongStateIsOnlyWarned()
    {
        MessageCapture capture;
        Rig rig;
        rig.controller.answerInit = false;
        rig.session.kpzStart(ProjectType::server, serverParams(rig.controller.port()), QString());
        QTRY_COMPARE_WITH_TIMEOUT(rig.controller.initRequests, 1, longWait);
        QSignalSpy hash(&rig.session, &LKiroSession::kpzHashChanged);
        rig.controller.send(FakeKiro::Frame(rig.controller.nextSeq(), FakeKiro::KPZ_HASH_IND).bytes("x"));
        // The packet is handled although the session is not ready; the early state leads to a
        // warning and not to a refusal.
        QTRY_COMPARE_WITH_TIMEOUT(hash.count(), 1, longWait);
        // State 1 is Active and 2 is Ready, the same numbers stateSignalsInOrder uses.
        QCOMPARE(capture.count(QtWarningMsg, "KIRO3: invalid state 1 required 2"), 1);
    }

    // Sending -----------------------------------------------------------------

    void sendStampsTheSender_data()
    {
        QTest::addColumn<int>("projectSrc");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<bool>("withSender");
        QTest::addColumn<bool>("keepsRequestIds");
        // The tolvex option is on here and the items still carry their "key". The key is missing
        // only in the last row, where tolvex comes together with the broker as project source.
        QTest::newRow("demo, own sender") << int(SessionOptions::Demo) << true << true << true;
        QTest::newRow("broker, zenkot") << int(SessionOptions::MQTT) << false << false << true;
        QTest::newRow("broker, tolvex") << int(SessionOptions::MQTT) << true << false << false;
    }

    void sendStampsTheSender()
    {
        QFETCH(int, projectSrc);
        QFETCH(bool, tolvex);
        QFETCH(bool, withSender);
        QFETCH(bool, keepsRequestIds);
        m_options.projectSrc = projectSrc;
        m_options.useTolvexProto = tolvex;

        Rig rig;
        QVERIFY(rig.start());
        if (withSender) {
            auto *data = new Auth::SenderUserData;
            data->displayName = QStringLiteral("Operator");
            data->id = 17;
            rig.session.setSender(new Auth::Sender(Auth::SenderType::User, data));
        }
        // Items passed in one call travel in one ZENKOT_SYN packet, which the checks on the packet
        // count and the item count rely on.
        rig.session.send({makeItem(12, 1010201), makeItem(13, 1010201)});
        QTRY_COMPARE_WITH_TIMEOUT(rig.controller.ofType(FakeKiro::ZENKOT_SYN).size(), 1, longWait);

        const QJsonArray items = jsonOf(rig.controller.ofType(FakeKiro::ZENKOT_SYN).at(0).data).value("items").toArray();
        QCOMPARE(items.size(), 2);
        for (const QJsonValue &item : items) {
            const QJsonObject object = item.toObject();
            QCOMPARE(object.contains("key"), keepsRequestIds);
            const QJsonObject data = object.value("sender").toObject().value("data").toObject();
            if (withSender) {
                QCOMPARE(data.value("displayName").toString(), QStringLiteral("Operator"));
                QCOMPARE(data.value("id").toInt(), 17);
            } else {
                // Without a sender of its own the session signs with the description of its
                // connection and the id -1.
                QCOMPARE(data.value("displayName").toString(), rig.session.client()->description(true));
                QVERIFY(data.value("displayName").toString().startsWith("QTcpSocket local: 127.0.0.1:"));
                QCOMPARE(data.value("id").toInt(), -1);
            }
        }
    }

    void sendVariablesAndUpload()
    {
        MessageCapture capture;
        Rig rig;
        rig.controller.answerInit = false;
        rig.session.kpzStart(ProjectType::server, serverParams(rig.controller.port()), QString());
        QTRY_COMPARE_WITH_TIMEOUT(rig.controller.initRequests, 1, longWait);

        // Not ready yet: refused with a report.
        rig.session.sendVariables({Variable(VariableManager::makeKey(5, 1), Value())}, true, false);
        rig.session.upload("abc", QString());
        QCOMPARE(capture.count(QtDebugMsg, "invalid state 1 required 2"), 2);

        // The answer withheld so far is sent by hand. With attr 0 it consists of the result alone,
        // without hash or archive, and that is enough to make the session ready.
        rig.controller.send(FakeKiro::Frame(rig.controller.nextSeq(), FakeKiro::INIT_RSP, 0).int32(0));
        QTRY_VERIFY_WITH_TIMEOUT(rig.session.isReady(), longWait);
        Value value;
        value.setInt(9);
        rig.session.sendVariables({Variable(VariableManager::makeKey(5, 1), value)}, true, false);
        rig.session.upload("payload", QStringLiteral("file.bin"));
        rig.session.upload("xy", QString());
        // TCP keeps the order, so once the second upload has arrived the variables and the first
        // upload sent before it are there too.
        QTRY_COMPARE_WITH_TIMEOUT(rig.controller.ofType(FakeKiro::UPLOAD_REQ).size(), 2, longWait);

        const auto commands = rig.controller.ofType(FakeKiro::COMMAND_REQ);
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0).variables.size(), 1);
        QCOMPARE(commands.at(0).variables.at(0).value("key").toUInt(), VariableManager::makeKey(5, 1));
        // A controller gets no request flag.
        QCOMPARE(commands.at(0).variables.at(0).value("flags").toInt() & 64, 0);
        QCOMPARE(commands.at(0).variables.at(0).value("value").toInt(), 9);

        const auto uploads = rig.controller.ofType(FakeKiro::UPLOAD_REQ);
        // An upload with a file name has attr 3 and one without has attr 2.
        QCOMPARE(uploads.at(0).attr, 3);
        QCOMPARE(uploads.at(0).text, QStringLiteral("file.bin"));
        // The 7 is the length of "payload".
        QCOMPARE(uploads.at(0).words, (QVector<qint32>{0, 7, 1, 0}));
        QCOMPARE(uploads.at(0).data, QByteArray("payload"));
        QCOMPARE(uploads.at(1).attr, 2);
        QCOMPARE(uploads.at(1).data, QByteArray("xy"));
        QCOMPARE(rig.controller.ofType(FakeKiro::INIT_REQ).size(), 1);
    }

    // Transfer control --------------------------------------------------------

    void controlRefusals()
    {
        Rig rig;
        QVERIFY(rig.start());
        // Held so that the refused start below can be shown to leave the very same client in
        // place.
        const QSharedPointer<ClientBase> first = rig.session.client();

        // Returns the message of the SessionError thrown by the operation, or an empty string when
        // nothing is thrown. An expected refusal that does not happen therefore fails the
        // comparison.
        const auto refused = [](const std::function<void()> &operation) {
            try {
                operation();
            } catch (const SessionError &error) {
                return error.message();
            }
            return QString();
        };
        QCOMPARE(refused([&] { rig.session.kpzStart(ProjectType::server, serverParams(1), QString()); }),
                 QStringLiteral("wrong kpz type"));
        QCOMPARE(rig.session.client(), first);
        QVERIFY(rig.session.isReady());

        rig.session.kpzSetPaused(true);
        // While the session is paused each of these calls is refused because of the pause. That
        // includes kpzStart, which would also fail on the type, so the pause is checked first.
        QCOMPARE(refused([&] { rig.session.kpzSetPaused(true); }), QStringLiteral("wrong isPaused"));
        QCOMPARE(refused([&] { rig.session.kpzStop(); }), QStringLiteral("wrong isPaused"));
        QCOMPARE(refused([&] { rig.session.kpzCancel(); }), QStringLiteral("wrong isPaused"));
        QCOMPARE(refused([&] { rig.session.kpzStart(ProjectType::server, serverParams(1), QString()); }),
                 QStringLiteral("wrong isPaused"));
        rig.session.kpzSetPaused(false);
        QCOMPARE(refused([&] { rig.session.kpzSetPaused(false); }), QStringLiteral("wrong isPaused"));

        rig.session.kpzStop();
        // Unlike a pause, a stop forgets everything: the type, the client and the hash.
        QCOMPARE(rig.session.kpzType(), -1);
        QVERIFY(rig.session.client().isNull());
        QCOMPARE(rig.session.dataHash(), 0);
        QVERIFY(!rig.session.isRunning());
        QCOMPARE(refused([&] { rig.session.kpzStop(); }), QStringLiteral("wrong kpz type"));
        QCOMPARE(refused([&] { rig.session.kpzCancel(); }), QStringLiteral("wrong kpz type"));

        // A type outside 0..4 makes no client: the transfer starts and stops
        // without connecting anywhere.
        rig.session.kpzStart(7, QByteArray(), QString());
        QCOMPARE(rig.session.kpzType(), 7);
        QVERIFY(rig.session.client().isNull());
        // The type alone marks a transfer as started. It blocks a second start even though there
        // is no client.
        QCOMPARE(refused([&] { rig.session.kpzStart(7, QByteArray(), QString()); }), QStringLiteral("wrong kpz type"));
        rig.session.kpzSetPaused(true);
        rig.session.kpzSetPaused(false);
        // Cancelling keeps the type set, so the stop after it is still accepted.
        rig.session.kpzCancel();
        rig.session.kpzStop();
        QCOMPARE(rig.session.kpzType(), -1);
        QVERIFY(!rig.session.isRunning());

        // A fresh start after the stop sends no hash: the archive comes again.
        QSignalSpy loaded(&rig.session, &LKiroSession::kpzLoaded);
        // The controller kept its archive from the first start, so the same archive is delivered
        // once more.
        QVERIFY(rig.start());
        QCOMPARE(rig.controller.ofType(FakeKiro::INIT_REQ).last().attr, 0);
        QCOMPARE(loaded.count(), 1);
    }

    void cancelEndsReconnecting()
    {
        Rig rig;
        QVERIFY(rig.start());
        QSignalSpy gone(&rig.controller, &FakeKiro::Controller::clientGone);
        rig.session.kpzCancel();
        QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, longWait);
        QVERIFY(!rig.session.isActive());
        // Cancelling keeps the client but sets its interval to 0, which turns automatic
        // reconnection off.
        QCOMPARE(rig.session.client()->reconnectInterval(), 0);
        // Past the reconnection delay nobody came back; the transfer still runs.
        QTest::qWait(2500);
        QCOMPARE(rig.controller.connections, 1);
        QCOMPARE(rig.session.kpzType(), int(ProjectType::server));
    }

    void setSenderKeepsTheSamePointer()
    {
        LKiroSession session;
        auto *sender = new Auth::Sender;
        session.setSender(sender);
        // Setting the sender that is already held must keep it in place, not drop it as if it were
        // being replaced.
        session.setSender(sender);
        QCOMPARE(session.sender(), sender);
        session.setSender(nullptr);
        QVERIFY(!session.sender());
    }

    void unreachableServerIsReported()
    {
        LKiroSession session;
        QSignalSpy loaded(&session, &LKiroSession::kpzLoaded);
        // A port that was free a moment ago: nobody listens there, so the connection attempt
        // fails.
        const quint16 port = TestSupport::freePort();
        session.kpzStart(ProjectType::server, serverParams(port), QString());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, longWait);
        QVERIFY(!loaded.at(0).at(1).toBool());
        const QJsonObject error = jsonOf(loaded.at(0).at(0).toByteArray());
        QCOMPARE(error.value("code").toInt(), 4);
        QVERIFY(error.value("details").toString().endsWith(QLatin1String("is unavailable")));
        // The failed connection did not end the transfer, and without a Rig nothing else would
        // stop it.
        session.kpzStop();
    }

    void refusalInASlotIsReported()
    {
        MessageCapture capture;
        Rig rig;
        QVERIFY(rig.start());
        VariableProbe variables;
        // A reader that tries to start a second transfer from inside a delivery.
        variables.onProcess = [&] { rig.session.kpzStart(ProjectType::server, serverParams(1), QString()); };
        const quint32 key = VariableManager::makeKey(9, 1);
        {
            QMutexLocker lock(rig.session.variableManager()->mutex());
            rig.session.variableManager()->insertProcessor(key, &variables);
        }
        // Created after the handshake, so the archive delivered at the start is not counted among
        // the reports.
        QSignalSpy loaded(&rig.session, &LKiroSession::kpzLoaded);
        QSignalSpy hash(&rig.session, &LKiroSession::kpzHashChanged);
        auto &c = rig.controller;
        c.send(FakeKiro::Frame(c.nextSeq(), FakeKiro::STATE_IND).int32(2).intVariable(key, 1).intVariable(key, 2).data()
               + FakeKiro::Frame(c.nextSeq(), FakeKiro::KPZ_HASH_IND).bytes("after").data());
        QTRY_COMPARE_WITH_TIMEOUT(hash.count(), 1, longWait);
        // Both variables arrived, each refusal was reported, the stream went on.
        QCOMPARE(variables.variables.size(), 2);
        // One report for each of the two variables. They come through kpzLoaded, the signal that
        // also carries archives.
        QCOMPARE(loaded.count(), 2);
        const QJsonObject error = jsonOf(loaded.at(0).at(0).toByteArray());
        QCOMPARE(error.value("code").toInt(), int(LKiroSession::SessionFailure));
        QCOMPARE(error.value("details").toString(), QStringLiteral("wrong kpz type"));
        QVERIFY(rig.session.isReady());
        QMutexLocker lock(rig.session.variableManager()->mutex());
        rig.session.variableManager()->clear();
    }

private:
    std::unique_ptr<TestSupport::TempEnvironment> m_env;
    // Read by the provider set in initTestCase and reset by init.
    SessionOptions m_options;
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
