#include "engine/ffmpeg/ffmpegapi.h"
#include "engine/ffmpeg/renderthead.h"
#include "engine/ffmpeg/stream.h"
#include "engine/ffmpeg/streamaddress.h"
#include "engine/ffmpeg/videolibrary.h"
#include "engine/ffmpeg/videoplayer.h"
#include "engine/ffmpeg/videothreadsdestroyer.h"
#include "rtspserver.h"
#include "support/messagecapture.h"
#include "support/network.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <limits>

#include <memory>

using namespace Quor::Ferlo::Engine::FFmpeg;
using State = StreamState::Enum;

namespace {

// A Stream on a thread of its own, as a player runs it, with every state
// change recorded on the test's thread. With a speed-up its reopenings come
// that many times sooner.
class StreamRun
{
public:
    explicit StreamRun(const QString &url, int speedUp = 1)
        : stream(new Stream(url))
    {
        stream->setReopenDelays(Stream::reopenDelayMs / speedUp, Stream::maxReopenDelayMs / speedUp);
        QObject::connect(stream, &Stream::stateChanged, &receiver, [this](State state) {
            states.append(state);
            times.append(clock.elapsed());
        });
        // Stamped on the stream's thread: the queued stamps above arrive
        // late on a busy machine, and a late first one shortens a gap.
        QObject::connect(stream, &Stream::stateChanged, stream, [this](State state) {
            if (state == StreamState::Opening || state == StreamState::PlayError) {
                QMutexLocker locker(&stampLock);
                streamStamps.append({state, clock.elapsed()});
            }
        }, Qt::DirectConnection);
        stream->moveToThread(&thread);
        thread.start();
        clock.start();
    }
    ~StreamRun()
    {
        stream->requestAbort();
        stream->deleteLater();
        thread.quit();
        thread.wait();
    }

    void play() { QMetaObject::invokeMethod(stream, &Stream::play, Qt::QueuedConnection); }
    void stop()
    {
        Stream *target = stream;
        QMetaObject::invokeMethod(stream, [target] { target->stop(); }, Qt::QueuedConnection);
    }
    State last() const { return states.isEmpty() ? StreamState::Stopped : states.last(); }
    QVector<QPair<State, qint64>> stamps() const
    {
        QMutexLocker locker(&stampLock);
        return streamStamps;
    }
    int indexOf(State state, int from = 0) const { return states.indexOf(state, from); }

    // The latest converted picture, or a null image while there is none.
    QImage picture() const
    {
        QMutexLocker locker(&stream->frameLock());
        const QSize size = stream->lockedFrameSize();
        const QByteArray &bytes = stream->rgbaBuffer();
        if (bytes.size() != size.width() * size.height() * 4)
            return QImage();
        return QImage(reinterpret_cast<const uchar *>(bytes.constData()), size.width(), size.height(),
                      QImage::Format_RGBA8888)
            .copy();
    }

    QObject receiver;
    RenderThead thread;
    Stream *stream;
    QVector<State> states;
    QVector<qint64> times;
    QElapsedTimer clock;
    mutable QMutex stampLock;
    QVector<QPair<State, qint64>> streamStamps;
};

// Whether the picture shows the colour bars in its top third.
bool showsColourBars(const QImage &picture)
{
    if (picture.isNull())
        return false;
    const QVector<QColor> bars = smpteBars();
    const int y = picture.height() / 4;
    for (int i = 0; i < bars.size(); ++i) {
        const int x = int((i + 0.5) * picture.width() / bars.size());
        if (!nearColour(picture.pixelColor(x, y), bars[i]))
            return false;
    }
    return true;
}

// State names, so that a failing comparison shows them.
QString names(const QVector<State> &states)
{
    const QMetaEnum meta = QMetaEnum::fromType<State>();
    QStringList keys;
    for (State state : states)
        keys.append(QString::fromLatin1(meta.valueToKey(state)));
    return keys.join(QLatin1Char(' '));
}

bool anyMessageContains(const TestSupport::MessageCapture &capture, const QString &fragment)
{
    const QVector<TestSupport::CapturedMessage> messages = capture.messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const TestSupport::CapturedMessage &m) { return m.text.contains(fragment); });
}

// Whether the process has a shared object of that name mapped.
bool mapped(const QByteArray &library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/" + library);
}

} // namespace

class TestVideoStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // First: no stream has opened FFmpeg before it.
    void ffmpegOpensWithTheFirstStream();

    void addressPolicy_data();
    void addressPolicy();
    void addressesLoseCredentialsInTheLog();
    void pacingInterval_data();
    void pacingInterval();
    void fitPicture_data();
    void fitPicture();

    void emptyUrlStaysStopped();
    void refusedAddress_data();
    void refusedAddress();
    void unreachableCameraIsTriedAgainLessOften();
    void playFromOutsideStartsTheTriesOver();
    void triesAtTheCeilingFallOnItsBeats();

    void playsLiveStream_data();
    void playsLiveStream();
    void audioOnlyStreamGivesInitError();
    void droppedConnectionReopensAfterDelay();
    void cameraAwayLongerComesBackWithItsServer();
    void reopenDelay_data();
    void reopenDelay();
    void cameraAwayFiveMinutesBacksOffAndLogsLossAndReturn();

    void playerStopThenPlayReopensWithFirstAddress();
    void destroyingPlayerWhileOpeningReturnsAtOnce();
};

void TestVideoStream::initTestCase()
{
    init();
    QVERIFY(threadsDestroyer());
}

void TestVideoStream::cleanupTestCase()
{
    deinit();
    QVERIFY(!threadsDestroyer());
}

void TestVideoStream::ffmpegOpensWithTheFirstStream()
{
    // Started, and a stream that never opened has come and gone: nothing of
    // FFmpeg is loaded yet.
    {
        StreamRun run(QString{});
        run.play();
        QTest::qWait(100);
    }
    QVERIFY(!openedApi());
    QVERIFY(!mapped("libavformat.so"));
    QVERIFY(!mapped("libavcodec.so"));

    QString error;
    const Api *ff = api(&error);
    QVERIFY2(ff, qPrintable(error));
    QCOMPARE(openedApi(), ff);
    QVERIFY(mapped("libavformat.so"));
#define PAVIK_TEST_RESOLVED(library, name) QVERIFY2(ff->name, #name);
    PAVIK_FFMPEG_FUNCTIONS(PAVIK_TEST_RESOLVED)
#undef PAVIK_TEST_RESOLVED
}

void TestVideoStream::addressPolicy_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("rtsp") << "rtsp://cam.local:554/stream1" << true;
    QTest::newRow("rtsp with credentials") << "rtsp://admin:p@ss@10.0.0.5/live" << true;
    QTest::newRow("rtsps") << "rtsps://cam.local/stream" << true;
    QTest::newRow("rtp") << "rtp://239.0.0.1:5004" << true;
    QTest::newRow("udp") << "udp://127.0.0.1:1234" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("plain path") << "/etc/passwd" << false;
    QTest::newRow("http") << "http://cam.local/video.mjpg" << false;
    QTest::newRow("https") << "https://cam.local/video.m3u8" << false;
    QTest::newRow("concat") << "concat:/etc/passwd|/etc/shadow" << false;
    QTest::newRow("subfile") << "subfile,,start,0,end,0,,:/etc/passwd" << false;
    QTest::newRow("data") << "data:text/plain,hello" << false;
    QTest::newRow("empty") << "" << false;
}

void TestVideoStream::addressPolicy()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QString reason;
    QCOMPARE(isAllowedStreamAddress(url, &reason), allowed);
    QCOMPARE(reason.isEmpty(), allowed);
}

void TestVideoStream::addressesLoseCredentialsInTheLog()
{
    QCOMPARE(loggableStreamAddress("rtsp://admin:secret@10.0.0.5:554/live?token=abc"),
             QString("rtsp://10.0.0.5:554"));
    QCOMPARE(loggableStreamAddress("http://admin:secret@cam.local/x"), QString("http://cam.local"));
    QVERIFY(!loggableStreamAddress("concat:rtsp://a:secret@b|c").contains("secret"));

    const QString line = withoutCredentials(
        "Connection to rtsp://admin:p@ss/w0rd@10.0.0.5:554/live?user=admin&password=secret failed");
    QCOMPARE(line, QString("Connection to rtsp://10.0.0.5:554/live?… failed"));
}

void TestVideoStream::pacingInterval_data()
{
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<int>("interval");
    QTest::newRow("25 fps") << 25 << 1 << 40;
    QTest::newRow("30 fps") << 30 << 1 << 33;
    QTest::newRow("29.97 fps") << 30000 << 1001 << 33;
    QTest::newRow("unknown rate") << 0 << 1 << 40;
    QTest::newRow("zero denominator") << 1 << 0 << 40;
    QTest::newRow("negative rate") << -25 << 1 << 40;
    QTest::newRow("240 fps") << 240 << 1 << 4;
    QTest::newRow("above 240 fps") << 241 << 1 << 40;
    QTest::newRow("time base taken for a rate") << 90000 << 1 << 40;
    QTest::newRow("0.5 fps") << 1 << 2 << 2000;
    QTest::newRow("0.5 fps as a large fraction") << 500000 << 1000000 << 2000;
    QTest::newRow("one picture in ten seconds") << 1 << 10 << 10000;
    QTest::newRow("one picture a month") << 1 << 2592000 << std::numeric_limits<int>::max();
}

void TestVideoStream::pacingInterval()
{
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(int, interval);
    QCOMPARE(pacingIntervalMs(num, den), interval);
}

void TestVideoStream::fitPicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("1920x1080 in 400x400") << QSize(1920, 1080) << QSizeF(400, 400) << QRect(0, 87, 400, 225);
    QTest::newRow("640x480 in 800x400") << QSize(640, 480) << QSizeF(800, 400) << QRect(133, 0, 533, 400);
    QTest::newRow("320x240 in 400x200") << QSize(320, 240) << QSizeF(400, 200) << QRect(66, 0, 267, 200);
    QTest::newRow("same aspect") << QSize(320, 240) << QSizeF(640, 480) << QRect(0, 0, 640, 480);
    QTest::newRow("empty item") << QSize(320, 240) << QSizeF(0, 0) << QRect(0, 0, 0, 0);
}

void TestVideoStream::fitPicture()
{
    QFETCH(QSize, picture);
    QFETCH(QSizeF, area);
    QFETCH(QRect, drawn);
    QCOMPARE(Quor::Ferlo::Engine::FFmpeg::fitPicture(picture, area), drawn);
}

void TestVideoStream::emptyUrlStaysStopped()
{
    StreamRun run(QString{});
    run.play();
    QTest::qWait(500);
    QVERIFY(run.states.isEmpty());
    QCOMPARE(run.stream->state(), StreamState::Stopped);
}

void TestVideoStream::refusedAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reported");
    QTest::newRow("file") << "file:///etc/passwd" << "\"file\"";
    QTest::newRow("http with password") << "http://admin:secret@127.0.0.1:9/video" << "\"http\"";
    QTest::newRow("concat") << "concat:/etc/passwd|/etc/hosts" << "\"concat\"";
    QTest::newRow("plain path") << "/etc/passwd" << "no protocol";
}

void TestVideoStream::refusedAddress()
{
    QFETCH(QString, url);
    QFETCH(QString, reported);
    constexpr int speedUp = 100;
    TestSupport::MessageCapture capture;
    StreamRun run(url, speedUp);
    run.play();
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::InitError, 10000);
    // Never tried again: ten reopening delays on, nothing happened.
    QTest::qWait(10 * Stream::reopenDelayMs / speedUp);
    QCOMPARE(names(run.states), names(QVector<State>{StreamState::Opening, StreamState::InitError}));
    const QStringList warnings = capture.texts(QtWarningMsg);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains("refused") && warnings.first().contains(reported),
             qPrintable(warnings.first()));
    QVERIFY(!anyMessageContains(capture, "secret"));
}

// Each opening of a camera that cannot be reached ends in InitError, and
// the stream opens it again by itself, waiting twice as long each time; the
// log says so once, without the address's credentials.
void TestVideoStream::unreachableCameraIsTriedAgainLessOften()
{
    constexpr int speedUp = 10;
    TestSupport::MessageCapture capture;
    const quint16 closedPort = TestSupport::freePort();
    StreamRun run(QString("rtsp://admin:secret@127.0.0.1:%1/video").arg(closedPort), speedUp);
    run.play();
    const auto openings = [&run] {
        QVector<qint64> at;
        for (const auto &stamp : run.stamps())
            at += stamp.first == StreamState::Opening ? QVector<qint64>{stamp.second} : QVector<qint64>{};
        return at;
    };
    QTRY_VERIFY_WITH_TIMEOUT(run.states.count(StreamState::Opening) >= 3, 20000);
    QCOMPARE(names(run.states.mid(0, 7)),
             names(QVector<State>{StreamState::Opening, StreamState::InitError, StreamState::Stopped,
                                  StreamState::Opening, StreamState::InitError, StreamState::Stopped,
                                  StreamState::Opening}));
    const QVector<qint64> at = openings();
    for (int i = 1; i < 3; ++i) {
        const int delay = Stream::reopenDelay(i - 1, Stream::reopenDelayMs / speedUp, Stream::maxReopenDelayMs / speedUp);
        QVERIFY2(at[i] - at[i - 1] >= delay - 1, qPrintable(QStringLiteral("try %1 after %2 ms").arg(i).arg(at[i] - at[i - 1])));
    }
    QCOMPARE(capture.countContaining(QtInfoMsg, " not opened: "), 1);
    QVERIFY(!anyMessageContains(capture, "secret"));
}

// A play from the stream's owner opens at once and starts the back-off
// over: the try after it waits the first delay again, not the next one.
void TestVideoStream::playFromOutsideStartsTheTriesOver()
{
    constexpr int speedUp = 3;
    const quint16 closedPort = TestSupport::freePort();
    StreamRun run(QString("rtsp://127.0.0.1:%1/video").arg(closedPort), speedUp);
    const auto delay = [](int reopenings) {
        return Stream::reopenDelay(reopenings, Stream::reopenDelayMs / speedUp, Stream::maxReopenDelayMs / speedUp);
    };
    const auto openings = [&run] {
        QVector<qint64> at;
        for (const auto &stamp : run.stamps())
            at += stamp.first == StreamState::Opening ? QVector<qint64>{stamp.second} : QVector<qint64>{};
        return at;
    };
    run.play();
    QTRY_VERIFY_WITH_TIMEOUT(openings().size() >= 3, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::InitError, 10000);
    run.play();
    QTRY_VERIFY_WITH_TIMEOUT(openings().size() >= 5, 30000);
    const QVector<qint64> at = openings();
    // Without the fresh start the fourth failure would wait delay(2).
    QVERIFY2(at[4] - at[3] >= delay(0) - 1 && at[4] - at[3] < delay(2),
             qPrintable(QStringLiteral("tried again %1 ms after the play").arg(at[4] - at[3])));
}

// Once a wait has reached the ceiling, the tries of a camera that stays
// away fall on the ceiling's beats of the monotonic clock, a ceiling apart
// (give or take the timer's slack). The first try is made where a schedule
// kept from it would try half a ceiling off the beats.
void TestVideoStream::triesAtTheCeilingFallOnItsBeats()
{
    // A ceiling of whole seconds, as the beats are.
    constexpr int speedUp = 10;
    constexpr int first = Stream::reopenDelayMs / speedUp;
    constexpr qint64 ceiling = Stream::maxReopenDelayMs / speedUp;
    const quint16 closedPort = TestSupport::freePort();
    StreamRun run(QString("rtsp://127.0.0.1:%1/video").arg(closedPort), speedUp);
    const qint64 reference = run.clock.msecsSinceReference();
    const auto now = [&run, reference] { return reference + run.clock.elapsed(); };
    const auto openings = [&run] {
        QVector<qint64> at;
        for (const auto &stamp : run.stamps())
            at += stamp.first == StreamState::Opening ? QVector<qint64>{stamp.second} : QVector<qint64>{};
        return at;
    };
    // Five waits before the beats: to the ceiling and one at it.
    qint64 plain = 0;
    for (int i = 0; i < 5; ++i)
        plain += Stream::reopenDelay(i, first, ceiling);
    const qint64 start = ((ceiling / 2 - plain) % ceiling + ceiling) % ceiling;
    // Not a wait for the stream: the moment to play it.
    QTest::qWait(int(((start - now()) % ceiling + ceiling) % ceiling));
    run.play();
    QTRY_VERIFY_WITH_TIMEOUT(openings().size() >= 8, 30000);
    const QVector<qint64> at = openings();
    QVERIFY2(at[5] - at[0] >= plain - 5, qPrintable(QString::number(at[5] - at[0])));
    // The first on the beats comes within two ceilings, the next one a ceiling on.
    for (int i = 6; i < 8; ++i) {
        const qint64 offBeat = (reference + at[i]) % ceiling;
        const qint64 distance = std::min(offBeat, ceiling - offBeat);
        const qint64 gap = at[i] - at[i - 1];
        QVERIFY2(distance < ceiling / 6 && gap >= ceiling - 50 && gap < (i == 6 ? 2 : 1) * ceiling + ceiling / 6,
                 qPrintable(QStringLiteral("try %1: %2 ms off the beat, %3 ms after the one before")
                                .arg(i).arg(offBeat).arg(gap)));
    }
}

void TestVideoStream::playsLiveStream_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("video") << "/video";
    QTest::newRow("video and sound") << "/av";
}

void TestVideoStream::playsLiveStream()
{
    QFETCH(QString, path);
    RtspServer server;
    PAVIK_START_RTSP_SERVER(server);

    StreamRun run(server.url(path));
    QSignalSpy sizes(run.stream, &Stream::frameSizeChanged);
    run.play();
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::Running, 20000);
    QCOMPARE(names(run.states), names(QVector<State>{StreamState::Opening, StreamState::Running}));
    QCOMPARE(run.stream->frameSize(), QSize(320, 240));
    QCOMPARE(run.stream->pacingInterval(), 40);
    QTRY_VERIFY_WITH_TIMEOUT(showsColourBars(run.picture()), 20000);

    // Pictures keep coming: the renderer's flag is set again after clearing.
    {
        QMutexLocker locker(&run.stream->frameLock());
        run.stream->clearNewFrame();
    }
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 QMutexLocker locker(&run.stream->frameLock());
                                 return run.stream->hasNewFrame();
                             }()),
                             10000);

    // stop then play opens the input again from scratch.
    run.stop();
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::Stopped, 10000);
    run.play();
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::Running, 20000);
    QCOMPARE(names(run.states), names(QVector<State>{StreamState::Opening, StreamState::Running, StreamState::Stopped,
                                          StreamState::Opening, StreamState::Running}));
    QVERIFY(run.last() != StreamState::PlayError);
}

void TestVideoStream::audioOnlyStreamGivesInitError()
{
    RtspServer server;
    PAVIK_START_RTSP_SERVER(server);
    StreamRun run(server.url("/audio"));
    run.play();
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::InitError, 20000);
    QCOMPARE(names(run.states), names(QVector<State>{StreamState::Opening, StreamState::InitError}));
}

void TestVideoStream::droppedConnectionReopensAfterDelay()
{
    RtspServer server;
    PAVIK_START_RTSP_SERVER(server);
    StreamRun run(server.url("/video"));
    run.play();
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::Running, 20000);

    // The connection drops and the camera is there again before the
    // reopening: the server closes it and keeps listening.
    QVERIFY2(server.dropClients(), qPrintable(server.error()));
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::PlayError, 15000);
    const int playError = run.states.size() - 1;
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::Running, 25000);
    QCOMPARE(names(run.states.mid(playError)), names(QVector<State>{StreamState::PlayError, StreamState::Stopped,
                                                         StreamState::Opening, StreamState::Running}));
    // The error is stamped when its queued signal arrives here, which a busy
    // machine delays while the reopen timer already runs.
    const qint64 delay = run.times[playError + 1] - run.times[playError];
    QVERIFY2(delay >= Stream::reopenDelayMs - 500 && delay < Stream::reopenDelayMs + 7000,
             qPrintable(QString::number(delay)));
}

void TestVideoStream::cameraAwayLongerComesBackWithItsServer()
{
    RtspServer server;
    PAVIK_START_RTSP_SERVER(server);
    StreamRun run(server.url("/video"));
    run.play();
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::Running, 20000);

    // The camera restarts: away at the reopening, which fails, and at the
    // next one; then its server is back and the stream plays again by
    // itself, each try a reopening delay after the last.
    server.kill();
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::PlayError, 15000);
    const int playError = run.states.size() - 1;
    const auto failedOpenings = [&run, playError] { return run.states.mid(playError).count(StreamState::InitError); };
    QTRY_VERIFY2_WITH_TIMEOUT(failedOpenings() >= 2, qPrintable(names(run.states)), 4 * Stream::reopenDelayMs + 20000);
    QCOMPARE(names(run.states.mid(playError, 7)),
             names(QVector<State>{StreamState::PlayError, StreamState::Stopped, StreamState::Opening,
                                  StreamState::InitError, StreamState::Stopped, StreamState::Opening,
                                  StreamState::InitError}));
    // Not at once: the stamps are taken on arrival here, so a busy machine
    // may shorten a gap, never to nothing.
    const int secondTry = run.states.indexOf(StreamState::Opening, playError + 3);
    const qint64 gap = run.times[secondTry] - run.times[secondTry - 2];
    QVERIFY2(gap >= Stream::reopenDelayMs / 2, qPrintable(QString::number(gap)));

    QVERIFY2(server.start(), qPrintable(server.error()));
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::Running, 3 * Stream::reopenDelayMs + 20000);
    const QVector<State> sinceBack = run.states.mid(run.states.lastIndexOf(StreamState::InitError));
    QCOMPARE(names(sinceBack.mid(1)), names(QVector<State>{StreamState::Stopped, StreamState::Opening, StreamState::Running}));
    QTRY_VERIFY_WITH_TIMEOUT(showsColourBars(run.picture()), 20000);

    // Stopped by its owner while the camera is away: no try follows.
    server.kill();
    QTRY_COMPARE_WITH_TIMEOUT(run.last(), StreamState::PlayError, 15000);
    run.stop();
    QVERIFY(QMetaObject::invokeMethod(run.stream, [] {}, Qt::BlockingQueuedConnection)); // the stop has run
    QCoreApplication::sendPostedEvents();
    QCOMPARE(run.last(), StreamState::Stopped);
    const int count = run.states.size();
    QTest::qWait(Stream::reopenDelayMs + 1000);
    QCOMPARE(names(run.states.mid(count)), QString());
}

void TestVideoStream::reopenDelay_data()
{
    QTest::addColumn<int>("reopenings");
    QTest::addColumn<int>("firstMs");
    QTest::addColumn<int>("maxMs");
    QTest::addColumn<int>("delay");
    QTest::newRow("first") << 0 << 3000 << 30000 << 3000;
    QTest::newRow("second") << 1 << 3000 << 30000 << 6000;
    QTest::newRow("fourth") << 3 << 3000 << 30000 << 24000;
    QTest::newRow("fifth: the ceiling") << 4 << 3000 << 30000 << 30000;
    QTest::newRow("an hour on") << 120 << 3000 << 30000 << 30000;
    QTest::newRow("no overflow") << std::numeric_limits<int>::max() << 3000 << 30000 << 30000;
    QTest::newRow("first above the ceiling") << 0 << 3000 << 1000 << 1000;
    QTest::newRow("a hundred times faster") << 2 << 30 << 300 << 120;
}

void TestVideoStream::reopenDelay()
{
    QFETCH(int, reopenings);
    QFETCH(int, firstMs);
    QFETCH(int, maxMs);
    QFETCH(int, delay);
    QCOMPARE(Stream::reopenDelay(reopenings, firstMs, maxMs), delay);
}

// A camera away for five minutes, a hundred times faster: the stream tries
// again after 3, 6, 12, 24, then every 30 s (twelve tries), and the log
// gets its loss and its return, nothing of the tries between.
void TestVideoStream::cameraAwayFiveMinutesBacksOffAndLogsLossAndReturn()
{
    constexpr int speedUp = 100;
    constexpr qint64 fiveMinutes = 300000 / speedUp;
    RtspServer server;
    PAVIK_START_RTSP_SERVER(server);
    TestSupport::MessageCapture capture;
    StreamRun run(server.url("/video"), speedUp);
    run.play();
    QTRY_VERIFY_WITH_TIMEOUT(showsColourBars(run.picture()), 20000);
    const int before = capture.messages().size();

    server.kill();
    const auto lostAt = [](const QVector<QPair<State, qint64>> &stamps) {
        return int(std::find_if(stamps.begin(), stamps.end(),
                                [](const QPair<State, qint64> &s) { return s.first == StreamState::PlayError; })
                   - stamps.begin());
    };
    // Until a try comes after the five minutes.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const auto stamps = run.stamps();
                                 const int lost = lostAt(stamps);
                                 return lost < stamps.size()
                                     && stamps.last().second - stamps[lost].second > fiveMinutes;
                             }()),
                             60000);
    const auto stamps = run.stamps();
    const int lost = lostAt(stamps);
    int within = 0;
    for (int i = lost + 1; i < stamps.size(); ++i) {
        QCOMPARE(stamps[i].first, StreamState::Opening);
        const int expected = Stream::reopenDelay(i - lost - 1, Stream::reopenDelayMs / speedUp,
                                                 Stream::maxReopenDelayMs / speedUp);
        // Never sooner than its delay (the clock counts whole milliseconds).
        const qint64 gap = stamps[i].second - stamps[i - 1].second;
        QVERIFY2(gap >= expected - 1, qPrintable(QStringLiteral("try %1 after %2 ms").arg(i - lost).arg(gap)));
        within += stamps[i].second - stamps[lost].second <= fiveMinutes;
    }
    QVERIFY2(within <= 12, qPrintable(QString::number(within)));

    // The whole time the log held what it said when the camera went.
    const QVector<TestSupport::CapturedMessage> away = capture.messages().mid(before);
    QStringList lines;
    for (const TestSupport::CapturedMessage &m : away)
        lines << m.text;
    QCOMPARE(int(std::count_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains(" lost: "); })), 1);
    QVERIFY2(lines.size() <= 3, qPrintable(lines.join('\n')));
    QVERIFY(!lines.join('\n').contains("Connection refused"));

    QVERIFY2(server.start(), qPrintable(server.error()));
    QTRY_VERIFY_WITH_TIMEOUT(run.last() == StreamState::Running && showsColourBars(run.picture()), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(capture.countContaining(QtInfoMsg, " plays, "), 1, 10000);
    const int logged = capture.messages().size() - before;
    QVERIFY2(logged <= lines.size() + 1, qPrintable(QString::number(logged)));
    QVERIFY(!anyMessageContains(capture, "/video"));
}

void TestVideoStream::playerStopThenPlayReopensWithFirstAddress()
{
    RtspServer server;
    PAVIK_START_RTSP_SERVER(server);
    auto player = std::make_unique<VideoPlayer>();
    QSignalSpy states(player.get(), &VideoPlayer::streamStateChanged);
    QSignalSpy urls(player.get(), &VideoPlayer::urlChanged);
    player->setUrl(server.url("/video"));
    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(player->streamState(), StreamState::Running, 20000);

    // The new address is only the property's: the stream keeps its own.
    player->setUrl(server.url("/audio"));
    QCOMPARE(urls.count(), 2);
    QCOMPARE(urls.last().first().toString(), server.url("/audio"));
    player->stop();
    QTRY_COMPARE_WITH_TIMEOUT(player->streamState(), StreamState::Stopped, 10000);
    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(player->streamState(), StreamState::Running, 20000);

    QVector<State> seen;
    for (const QList<QVariant> &args : qAsConst(states))
        seen.append(args.first().value<State>());
    QCOMPARE(names(seen), names(QVector<State>{StreamState::Opening, StreamState::Running, StreamState::Stopped,
                                    StreamState::Opening, StreamState::Running}));
}

void TestVideoStream::destroyingPlayerWhileOpeningReturnsAtOnce()
{
    // A peer that accepts the connection and never answers the RTSP request.
    QTcpServer silentCamera;
    QVERIFY(silentCamera.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    connect(&silentCamera, &QTcpServer::newConnection, this,
            [&] { held.append(silentCamera.nextPendingConnection()); });

    QTRY_COMPARE_WITH_TIMEOUT(threadsDestroyer()->threadCount(), 0, 8000); // earlier players' threads
    auto *player = new VideoPlayer;
    player->setUrl(QString("rtsp://127.0.0.1:%1/video").arg(silentCamera.serverPort()));
    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(player->streamState(), StreamState::Opening, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 10000);
    QTest::qWait(200); // let the open block in its read

    QElapsedTimer clock;
    clock.start();
    delete player;
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));

    // The open gives up through the interrupt callback (well before FFmpeg's
    // own socket timeout of 10 s) and the thread is deleted once it stopped.
    QCOMPARE(threadsDestroyer()->threadCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(threadsDestroyer()->threadCount(), 0, 8000);
    qDeleteAll(held);
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestVideoStream)
#include "tst_videostream.moc"
