/*
 * Checks two QIODevice classes: QTapeBuffer, which hands written bytes back to the reader, and
 * QAbstractService, a device with start and stop states. The tape slots write and read on one
 * object and, where signals matter, let the event loop deliver them. The service slots drive the
 * Service subclass, whose flags choose how a start goes, while watch() turns its signals into a
 * list of names in log. The slots share that list and compare it in order.
 */
#include "mqtt/qabstractservice.h"
#include "mqtt/qtapebuffer.h"

#include "support/messagecapture.h"

#include <QtTest>

using TestSupport::MessageCapture;

namespace {

// The least a concrete service needs: it counts starts and takes every write without keeping it.
// setInternalError is brought into the public section so that a test can call it.
class Service : public QAbstractService
{
public:
    using QAbstractService::QAbstractService;
    using QAbstractService::setInternalError;

    bool result = true;
    bool closeInside = false;
    int starts = 0;
    int stops = 0;
    QString text;

protected:
    bool startService(const QString &t) override
    {
        ++starts;
        text = t;
        if (closeInside)
            close();
        return result;
    }
    void stopService() override { ++stops; }
    qint64 readData(char *, qint64) override { return 0; }
    qint64 writeData(const char *, qint64 length) override { return length; }
};

} // namespace

class TestMqttDevices : public QObject
{
    Q_OBJECT

    QStringList log;

    // Call this once per service and before the signals to be seen: the connections last, so a
    // second call would log each signal twice.
    void watch(Service &service)
    {
        log.clear();
        connect(&service, &QAbstractService::running, this, [this]() { log << "running"; });
        connect(&service, &QAbstractService::canceled, this, [this]() { log << "canceled"; });
        connect(&service, &QAbstractService::stopped, this, [this]() { log << "stopped"; });
        connect(&service, &QAbstractService::aboutToClose, this, [this]() { log << "aboutToClose"; });
        // valueToKey() gives the enumerator's name, so the expected lists read as text and do not
        // depend on the enum's numbers.
        connect(&service, &QAbstractService::error, this, [this](QAbstractService::ServiceError e) {
            log << QString("error(%1)").arg(QMetaEnum::fromType<QAbstractService::ServiceError>().valueToKey(e));
        });
        connect(&service, &QAbstractService::stateChanged, this, [this](QAbstractService::ServiceState s) {
            log << QString("state(%1)").arg(QMetaEnum::fromType<QAbstractService::ServiceState>().valueToKey(s));
        });
    }

private slots:
    void tapeCoalescesEmissions()
    {
        QTapeBuffer tape;
        QVERIFY(tape.open(QIODevice::ReadWrite));
        QSignalSpy written(&tape, &QIODevice::bytesWritten);
        QSignalSpy ready(&tape, &QIODevice::readyRead);
        QCOMPARE(tape.write("abc"), 3);
        QCOMPARE(tape.write("de"), 2);
        QCOMPARE(written.count(), 0); // from the event loop only
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(written.count(), 1);
        // One emission carries the sum of both writes, 3 + 2.
        QCOMPARE(written.first().first().toLongLong(), 5);
        QCoreApplication::processEvents();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(tape.read(2), QByteArray("ab"));
        QCOMPARE(tape.bytesAvailable(), 3);
        QCOMPARE(tape.readAll(), QByteArray("cde"));
        QCOMPARE(tape.read(4), QByteArray()); // empty, open
    }

    void tapePeekKeepsData()
    {
        QTapeBuffer tape;
        tape.open(QIODevice::ReadWrite);
        tape.write("xyz");
        QCOMPARE(tape.peek(10), QByteArray("xyz"));
        char bytes[10];
        QCOMPARE(tape.peek(bytes, 2), 2);
        QCOMPARE(tape.bytesAvailable(), 3);
        // peek() is not virtual in QIODevice, so a call through the base pointer bypasses any
        // peek() of the tape's own and has to work by itself.
        QIODevice *device = &tape; // also through the base class
        QCOMPARE(device->peek(10), QByteArray("xyz"));
        QCOMPARE(device->read(3), QByteArray("xyz"));
    }

    // A large packet read in small pieces (an int, a byte) must not move the
    // rest of the tape on every read: that made a session's first state
    // packet quadratic in the size of the site. Each byte moves at most once.
    void tapeReadsInPiecesWithoutMovingTheRest()
    {
        // The tape works on this array, so its size shows from outside when the part already read
        // is cut off.
        QByteArray outside;
        QTapeBuffer tape(&outside);
        QVERIFY(tape.open(QIODevice::ReadWrite));
        QByteArray sent;
        for (int i = 0; i < 4096; ++i)
            sent.append(char('a' + i % 26));
        // The only newline stands last, so canReadLine() has to look past all the letters still
        // unread.
        sent.append('\n');
        QCOMPARE(tape.write(sent), qint64(sent.size()));

        QByteArray got;
        qint64 moved = 0; // bytes shifted to the front of the array
        // A read that leaves the array's size alone moved nothing. If the size changed, the used
        // bytes at the front were dropped and the rest was shifted, so the new size is the count
        // of bytes moved.
        const auto readByte = [&] {
            const int before = outside.size();
            char byte = 0;
            QCOMPARE(tape.read(&byte, 1), qint64(1));
            got.append(byte);
            if (outside.size() != before)
                moved += outside.size();
        };
        for (int i = 0; i < 1000; ++i)
            readByte();
        QCOMPARE(moved, qint64(0));
        QCOMPARE(tape.bytesAvailable(), qint64(sent.size() - 1000));
        QCOMPARE(tape.peek(3), sent.mid(1000, 3));
        QVERIFY(tape.canReadLine());
        QCOMPARE(got, sent.left(1000));
        QCOMPARE(tape.data(), sent.mid(1000)); // what is shown starts at the next byte

        // Writes between the reads; every byte comes out once, in order.
        const QByteArray more("0123456789");
        // Each round adds 10 bytes and takes 15, so the 3097 left after the first 1000 reads
        // shrink by 5 a round: 3097 - 300 * 5 = 1597 remain for readAll().
        for (int i = 0; i < 300; ++i) {
            tape.write(more);
            sent.append(more);
            for (int k = 0; k < 15 && tape.bytesAvailable() > 0; ++k)
                readByte();
        }
        // Taken before readAll(), because only the single reads add to moved: 1000 + 300 * 15 =
        // 5500.
        const qint64 readInPieces = got.size();
        got.append(tape.readAll());
        QCOMPARE(got, sent);
        // At most one byte moved per byte read keeps the total cost linear, however often the tape
        // drops its used part.
        QVERIFY2(moved <= readInPieces, qPrintable(QString::number(moved)));
        QVERIFY(outside.isEmpty());
        QVERIFY(!tape.canReadLine());
    }

    void tapeCountsSilentWrites()
    {
        QTapeBuffer tape;
        tape.open(QIODevice::ReadWrite);
        tape.write("1234"); // nobody listens: no emission scheduled
        QCoreApplication::processEvents();
        QSignalSpy written(&tape, &QIODevice::bytesWritten);
        tape.write("56");
        QTRY_COMPARE(written.count(), 1);
        // The 4 bytes written before the spy was connected are still counted: 4 + 2.
        QCOMPARE(written.first().first().toLongLong(), 6);
    }

    void tapeOpenModesAndMisuse()
    {
        MessageCapture capture;
        QByteArray outside("old");
        QTapeBuffer tape(&outside);
        QVERIFY(!tape.open(QIODevice::NotOpen));
        QVERIFY(capture.contains(QtWarningMsg, "QTapeBuffer::open:  Buffer access not specified"));
        QVERIFY(tape.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY(outside.isEmpty());
        tape.write("line\nrest");
        QVERIFY(tape.canReadLine());
        QByteArray other("other");
        tape.setBuffer(&other);
        QVERIFY(capture.contains(QtWarningMsg, "QTapeBuffer::setBuffer:  Buffer is open"));
        tape.setData("new");
        QVERIFY(capture.contains(QtWarningMsg, "QBuffer::setData:  Buffer is open"));
        QCOMPARE(tape.data(), QByteArray("line\nrest"));
        tape.close();
        QVERIFY(!tape.canReadLine());

        QTapeBuffer appendOnly;
        // Append has no WriteOnly bit of its own, so isWritable() holds only if open() adds it.
        QVERIFY(appendOnly.open(QIODevice::Append));
        QVERIFY(appendOnly.isWritable());
    }

    void serviceRefusals()
    {
        Service service;
        watch(service);
        QCOMPARE(service.state(), QAbstractService::StoppedState);
        service.stop();
        // A refused call reports one error and changes no state, as the single entry shows.
        QCOMPARE(log, QStringList{"error(OperationError)"});
        QCOMPARE(service.errorString(), QString("Trying to stop when stopped or pending is in progress"));

        service.start("go", QIODevice::ReadWrite);
        QCOMPARE(service.text, QString("go"));
        log.clear();
        service.start("again", QIODevice::ReadWrite);
        QCOMPARE(log, QStringList{"error(OperationError)"});
        QCOMPARE(service.errorString(), QString("Trying to start when running or pending is in progress"));
        QCOMPARE(service.starts, 1);
    }

    void serviceSequences_data()
    {
        QTest::addColumn<bool>("startResult");
        QTest::addColumn<QString>("action");
        // The lists fix the order as well as the set of signals: the state has already changed
        // when running, canceled or stopped is sent, and an error comes before the state change it
        // causes.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("start") << true << "start"
                               << QStringList{"state(StartPendingState)", "state(RunningState)", "running"};
        QTest::newRow("failed start")
            << false << "start"
            << QStringList{"state(StartPendingState)", "error(LoadingError)", "state(StoppedState)", "canceled"};
        QTest::newRow("close while running")
            << true << "close"
            << QStringList{"aboutToClose", "state(StopPendingState)", "state(StoppedState)", "stopped"};
        QTest::newRow("internal error")
            << true << "internal"
            << QStringList{"error(InternalError)", "aboutToClose", "state(StopPendingState)", "state(StoppedState)",
                           "stopped"};
    }
    void serviceSequences()
    {
        QFETCH(bool, startResult);
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        Service service;
        service.result = startResult;
        if (action == "start") {
            watch(service);
            service.start(QString(), QIODevice::ReadWrite);
            QCOMPARE(log, expected);
            if (!startResult) {
                QCOMPARE(service.errorString(), QString("Loading content error"));
                QVERIFY(service.isOpen()); // the device stays open
            }
            return;
        }
        // The start runs before watch(), so its signals stay out of the list.
        service.start(QString(), QIODevice::ReadWrite);
        watch(service);
        if (action == "close")
            service.close();
        else
            service.setInternalError();
        QCOMPARE(log, expected);
        QCOMPARE(service.state(), QAbstractService::StoppedState);
        QVERIFY(!service.isOpen());
        // Closing must not wipe the text of the error that led to it.
        if (action == "internal")
            QCOMPARE(service.errorString(), QString("Internal protocol error"));
    }

    void serviceCloseInsideStart()
    {
        Service service;
        service.closeInside = true;
        watch(service);
        // close() runs inside the pending start: the device closes and OperationError is reported,
        // yet startService() returns true, so the start still ends in RunningState.
        service.start(QString(), QIODevice::ReadWrite);
        QVERIFY(log.contains("error(OperationError)"));
        QCOMPARE(service.state(), QAbstractService::RunningState);
        QVERIFY(!service.isOpen());

        Service stopped;
        watch(stopped);
        // Opened without start(), the service stays stopped, so close() has no stop to carry out
        // and sends only QIODevice's own signal.
        stopped.open(QIODevice::ReadOnly);
        stopped.close();
        QCOMPARE(log, QStringList{"aboutToClose"});
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestMqttDevices)
#include "tst_devices.moc"
