// The audio cues where the sound server fails them: none answers, one takes
// the connection and never answers, one freezes, one goes away and comes
// back on the same socket again and again, one whose mixer has muted the
// desktop's system sounds or the alerts' kind of stream. The interface never
// waits on it, each sound says once why it cannot play, nothing else reaches
// the terminal, the sounds come back whole with their server, and the alarm
// and the ring are heard whatever a mixer muted. A window test keeps off the
// server of whoever runs it.
#include "engine/quoraudio.h"
#include "system/coreoptions.h"

#include "support/messagecapture.h"
#include "support/privatepulse.h"
#include "support/tempenvironment.h"

#include <QElapsedTimer>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>
#include <optional>

#include <unistd.h>

using namespace Quor::Ferlo;

namespace {

int outputOwner1;
int outputOwner2;

const char alarmCannot[] = "The alarm sound cannot play: ";
const char touchCannot[] = "The touch sound cannot play: ";

bool everPlayed(const QSignalSpy &states)
{
    for (const QList<QVariant> &arguments : states) {
        if (arguments.at(0).value<QuorCue::State>() == QuorCue::Playing)
            return true;
    }
    return false;
}

// Sets an environment variable until the end of the scope.
class OutputVariable
{
public:
    OutputVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~OutputVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    OutputVariable(const OutputVariable &) = delete;
    OutputVariable &operator=(const OutputVariable &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// What the process writes to its standard error while alive, kept in a file.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    // Puts the terminal back and says what was written meanwhile.
    QByteArray restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

// A click played and heard to its end: its cue has gone from playing back
// to stopped (the sound can reach the monitor before the cue says it plays).
bool clickHeard(QuorAudio &audio, TestSupport::SinkMonitor &monitor)
{
    QSignalSpy states(audio.cue(QuorAudio::Touch), &QuorCue::stateChanged);
    monitor.mark();
    audio.playTouch();
    return monitor.soundAfterMark(10000) >= 0 && QTest::qWaitFor(
               [&] { return everPlayed(states) && audio.cue(QuorAudio::Touch)->state() == QuorCue::Stopped; }, 10000);
}

// The longest the event loop went without running a 100 ms timer, over ms.
qint64 longestStall(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = qMax(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(100);
    while (clock.elapsed() < ms)
        QTest::qWait(50);
    return qMax(longest, clock.elapsed() - last);
}

} // namespace

class TestAudioOutput : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    QTemporaryDir m_nowhere;
    // The pulse server's address put back after each case.
    std::optional<OutputVariable> m_server;

    // A server of the case's own, with its sink's monitor; skips where
    // pulseaudio is not installed.
    bool startPulse(TestSupport::PrivatePulse &pulse, TestSupport::SinkMonitor &monitor)
    {
        m_server.reset();
        return TestSupport::startForTest(pulse, monitor, __FILE__, __LINE__);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_nowhere.isValid());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
    }

    void init()
    {
        // A socket nobody listens on: no server, and none started on demand.
        m_server.emplace("PULSE_SERVER", "unix:" + m_nowhere.filePath("native").toLocal8Bit());
    }

    void cleanup() { m_server.reset(); }

    void cleanupTestCase() { m_options.reset(); }

    // A sound says once which it is and why it cannot play, and stays
    // silent; the held siren is tried again quietly, a later alarm tries
    // once more unsaid, and the siren sounds once a server answers. Over
    // the whole of it, nothing reaches the terminal but the test's own.
    void noSoundServer()
    {
        TestSupport::MessageCapture messages;
        StderrCapture terminal;
        QuorAudio audio;
        QSignalSpy states(audio.cue(QuorAudio::Alarm), &QuorCue::stateChanged);

        audio.playAlarm(&outputOwner1, "fire");
        QTRY_COMPARE(messages.countContaining(QtWarningMsg, alarmCannot), 1);
        QCOMPARE(messages.count(QtWarningMsg), 1);
        // A minute of clicks with the alarm held: the siren is tried again
        // every few seconds, each click tries too, and nothing more is said.
        QElapsedTimer minute;
        minute.start();
        while (minute.elapsed() < 60000) {
            audio.playTouch();
            if (minute.elapsed() > 30000)
                audio.playAlarm(&outputOwner2, "leak");
            QTest::qWait(1000);
        }
        QVERIFY2(!everPlayed(states), "the siren played into nothing");
        QCOMPARE(messages.countContaining(QtWarningMsg, touchCannot), 1);
        QVERIFY2(messages.count(QtWarningMsg) == 2, qPrintable(messages.texts(QtWarningMsg).join('\n')));
        // The silent siren still follows the mute settings.
        m_options->setMute(true);
        QVERIFY(audio.cue(QuorAudio::Alarm)->isMuted());
        m_options->setMute(false);
        QVERIFY(!audio.cue(QuorAudio::Alarm)->isMuted());
        const QByteArray written = terminal.restore();
        QVERIFY2(written.isEmpty(), written.left(2000).constData());

        // A server answers: the siren, still held, sounds by itself.
        TestSupport::PrivatePulse pulse;
        TestSupport::SinkMonitor monitor;
        if (!startPulse(pulse, monitor))
            return;
        monitor.mark();
        QVERIFY2(monitor.soundAfterMark(20000) >= 0, "the held siren is not heard once a server answers");
        audio.stopAlarm(&outputOwner1, "fire");
        QCOMPARE(audio.cue(QuorAudio::Alarm)->state(), QuorCue::Playing);
        audio.stopAlarm(&outputOwner2, "leak");
        QCOMPARE(audio.cue(QuorAudio::Alarm)->state(), QuorCue::Stopped);
        QCOMPARE(messages.count(QtWarningMsg), 2);
    }

    // A server that takes the connection and never answers: the interface
    // goes on meanwhile, a click says once that no answer came, and the
    // end of the program is not held by the connection still waiting.
    void silentServerHoldsNothing()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        m_server.emplace("PULSE_SERVER", "tcp:127.0.0.1:" + QByteArray::number(server.serverPort()));
        TestSupport::MessageCapture messages;
        auto audio = std::make_unique<QuorAudio>();
        QSignalSpy clicks(audio->cue(QuorAudio::Touch), &QuorCue::stateChanged);

        // Connected from the start, before any sound is asked for.
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 10000);
        QTcpSocket *peer = server.nextPendingConnection();
        QTRY_VERIFY(peer->bytesAvailable() > 0);
        QElapsedTimer clock;
        clock.start();
        audio->playTouch();
        audio->playTouch();
        QVERIFY2(clock.elapsed() < 1000, "a click waited on the server");
        QTRY_COMPARE_WITH_TIMEOUT(messages.countContaining(QtWarningMsg, touchCannot), 1, 15000);
        QVERIFY2(messages.texts(QtWarningMsg).first().contains("no answer"),
                 qPrintable(messages.texts(QtWarningMsg).join('\n')));
        QVERIFY(!everPlayed(clicks));

        clock.restart();
        audio.reset();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString("the end waited %1 ms").arg(clock.elapsed())));
        // The connection goes with the output.
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 10000);
        QCOMPARE(messages.count(QtWarningMsg), 1);
    }

    // A server that freezes after a click has played: clicks, a chime and
    // the siren asked for meanwhile never hold the window, and once the
    // server runs again the siren sounds and so does the next click.
    void frozenServerLeavesTheWindowAnswering()
    {
        TestSupport::PrivatePulse pulse;
        TestSupport::SinkMonitor monitor;
        if (!startPulse(pulse, monitor))
            return;
        TestSupport::MessageCapture messages;
        QuorAudio audio;
        QVERIFY2(clickHeard(audio, monitor), "the first click is not heard");

        pulse.hold(true);
        QTimer::singleShot(0, &audio, [&audio] {
            audio.playTouch();
            audio.playConfirm();
            audio.playAlarm(&outputOwner1, "fire");
        });
        QTimer::singleShot(3000, &audio, &QuorAudio::playTouch);
        const qint64 stall = longestStall(10000);
        QVERIFY2(stall < 2000, qPrintable(QString("the window stood still for %1 ms").arg(stall)));
        // Said once each, that the server gives no answer.
        QTRY_COMPARE_WITH_TIMEOUT(messages.countContaining(QtWarningMsg, "no answer"), 3, 10000);

        pulse.hold(false);
        monitor.mark();
        QTRY_COMPARE_WITH_TIMEOUT(audio.cue(QuorAudio::Alarm)->state(), QuorCue::Playing, 20000);
        QVERIFY2(monitor.soundAfterMark(10000) >= 0, "the siren is not heard after the freeze");
        audio.stopAlarm(&outputOwner1, "fire");
        QCOMPARE(TestSupport::silenceOnceNoStream(monitor, 500), QString());
        QVERIFY2(clickHeard(audio, monitor), "a click is not heard after the freeze");
    }

    // A freeze longer than the sound library waits for an answer: the
    // clicks asked for meanwhile are given up, and once the server runs
    // again none of them is left on it as a silent stream, which would keep
    // its sink busy for as long as the program runs.
    void longFreezeLeavesNoStream()
    {
        TestSupport::PrivatePulse pulse;
        TestSupport::SinkMonitor monitor;
        if (!startPulse(pulse, monitor))
            return;
        TestSupport::MessageCapture messages;
        QuorAudio audio;
        QVERIFY(clickHeard(audio, monitor));

        pulse.hold(true);
        audio.playTouch();
        QTRY_VERIFY2_WITH_TIMEOUT(messages.countContaining(QtWarningMsg, "no answer") == 1,
                                  qPrintable("said: " + messages.texts(QtWarningMsg).join(" | ")), 10000);
        audio.playConfirm();
        // Past the library's own wait of 30 s for the server's answers.
        QTest::qWait(35000);
        pulse.hold(false);
        monitor.mark();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                audio.playTouch();
                return monitor.soundAfterMark(1000) >= 0;
            }(),
            30000);
        QTRY_COMPARE_WITH_TIMEOUT(audio.cue(QuorAudio::Touch)->state(), QuorCue::Stopped, 10000);
        const int streams = TestSupport::streamsLeftAfter(10000);
        QVERIFY2(streams == 0, qPrintable(QString("%1 streams left on the server").arg(streams)));
    }

    // An alarm released (or all forgotten) while its stream waits on a
    // frozen server never sounds once the server answers.
    void releasedWhileWaiting_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("released") << false;
        QTest::newRow("all forgotten") << true;
    }
    void releasedWhileWaiting()
    {
        QFETCH(bool, all);
        // Where the request for the siren's stream is seen waiting.
        TestSupport::PrivatePulse pulse(TestSupport::PrivatePulse::Requests::OnSocket);
        TestSupport::SinkMonitor monitor;
        if (!startPulse(pulse, monitor))
            return;
        TestSupport::MessageCapture messages;
        TestSupport::PulseEvents events;
        QVERIFY(events.start());
        QuorAudio audio;
        QSignalSpy states(audio.cue(QuorAudio::Alarm), &QuorCue::stateChanged);
        // Connected, then frozen once the click has gone.
        QVERIFY(clickHeard(audio, monitor));
        QCOMPARE(TestSupport::silenceOnceNoStream(monitor, 300), QString());
        QVERIFY(events.settle());
        events.clear();

        pulse.hold(true);
        audio.playAlarm(&outputOwner1, "fire");
        // Released once the server holds the request for its stream.
        QVERIFY2(QTest::qWaitFor([&] { return pulse.unreadBytes() > 0; }, 30000),
                 qPrintable(QString("the siren's request does not reach the server (%1 bytes unread)")
                                .arg(pulse.unreadBytes())));
        if (all)
            audio.stopAlarmAll();
        else
            audio.stopAlarm(&outputOwner1, "fire");
        monitor.mark();
        pulse.hold(false);
        // The server makes the siren's stream it was asked for, and it goes
        // again unheard.
        QTRY_VERIFY_WITH_TIMEOUT(events.newSinkInputs() == 1, 30000);
        QVERIFY2(TestSupport::streamsLeftAfter(30000) == 0, "the released siren's stream stays");
        QVERIFY2(monitor.soundAfterMark(0) < 0, "the released siren sounded");
        QVERIFY2(!everPlayed(states), "the released siren sounded");
        // And the server answers the next click.
        QVERIFY(clickHeard(audio, monitor));
        QCOMPARE(messages.count(QtWarningMsg), 0);
    }

    // A mixer has muted a kind of stream, and the server keeps that for
    // every later stream of the kind: the desktop's system sounds (the role
    // "event"), or the kind the alerts play as themselves ("alarm"). The
    // siren and the door-phone ring are heard all the same, on streams that
    // are not muted.
    void alertsHeardWhateverAMixerKept_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::newRow("system sounds (event)") << QByteArray("event");
        QTest::newRow("alerts (alarm)") << QByteArray("alarm");
    }
    void alertsHeardWhateverAMixerKept()
    {
        QFETCH(QByteArray, role);
        TestSupport::PrivatePulse pulse;
        TestSupport::SinkMonitor monitor;
        if (!startPulse(pulse, monitor))
            return;
        const QString muted = pulse.muteRole(role);
        QVERIFY2(muted.isEmpty(), qPrintable(muted));
        QuorAudio audio;
        struct Alert
        {
            const char *name;
            std::function<void()> start;
            std::function<void()> stop;
        };
        const Alert alerts[] = {
            {"alarm", [&] { audio.playAlarm(&outputOwner1, "fire"); }, [&] { audio.stopAlarmAll(); }},
            {"door-phone ring", [&] { audio.playDoorphone(&outputOwner1); },
             [&] { audio.stopDoorphone(&outputOwner1); }},
        };
        for (const Alert &alert : alerts) {
            monitor.mark();
            alert.start();
            QVERIFY2(monitor.soundAfterMark(10000) >= 0, qPrintable(QString("the %1 is not heard").arg(alert.name)));
            const std::optional<TestSupport::PlayingStream> stream = TestSupport::playingStream(alert.name);
            QVERIFY2(stream, qPrintable(QString("no stream of the %1").arg(alert.name)));
            QVERIFY2(!stream->muted, qPrintable(QString("the %1's stream is muted").arg(alert.name)));
            alert.stop();
            QCOMPARE(TestSupport::silenceOnceNoStream(monitor, 300), QString());
        }
    }

    // A window test started where a sound server is named in its
    // environment (the user's own, say) never connects to it.
    void windowTestsKeepOffTheSoundServer()
    {
        const QStringList command = qEnvironmentVariable("PAVIK_WINDOW_TEST").split('|', Qt::SkipEmptyParts);
        if (command.isEmpty())
            QSKIP("no window test is named (PAVIK_WINDOW_TEST)");
        TestSupport::PrivatePulse pulse;
        TestSupport::SinkMonitor monitor;
        if (!startPulse(pulse, monitor))
            return;
        TestSupport::PulseEvents events;
        QVERIFY(events.start());
        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // As ctest starts it: PULSE_SERVER names this server.
        environment.remove("QT_QPA_PLATFORM");
        window.setProcessEnvironment(environment);
        window.setProcessChannelMode(QProcess::MergedChannels);
        window.start(command.first(), command.mid(1));
        QVERIFY2(window.waitForFinished(120000), "the window test does not end");
        const QByteArray output = window.readAll();
        QVERIFY2(window.exitStatus() == QProcess::NormalExit && window.exitCode() == 0, output.right(3000).constData());
        QVERIFY(events.settle());
        QCOMPARE(events.newClients(), 0);
    }

    // A click, a chime and the siren played; then five times in a row the
    // server goes away, a click is asked for meanwhile, and the server
    // comes back on the same socket: each time the held siren is heard
    // again within 20 s by itself, and so is the next click, each at the
    // level of before.
    void outagesAfterEverySound()
    {
        TestSupport::PrivatePulse pulse;
        TestSupport::SinkMonitor monitor;
        if (!startPulse(pulse, monitor))
            return;
        TestSupport::MessageCapture messages;
        QuorAudio audio;
        // Each sound's level: its loudest sample over a whole pass, counted
        // from before it starts (a short one may have reached the monitor
        // whole by the time it is heard).
        const auto levelOf = [&](const std::function<void()> &play, int passMs) {
            monitor.mark();
            play();
            if (monitor.soundAfterMark(20000) < 0 || !monitor.recordFor(passMs))
                return 0;
            return monitor.peakSinceMark();
        };
        const auto settle = [&] { return TestSupport::silenceOnceNoStream(monitor, 500); };
        const int click = levelOf([&] { audio.playTouch(); }, 300);
        QVERIFY2(click > 0, "the click is not heard");
        QCOMPARE(settle(), QString());
        const int chime = levelOf([&] { audio.playConfirm(); }, 500);
        QVERIFY2(chime > 0, "the chime is not heard");
        QCOMPARE(settle(), QString());
        const int siren = levelOf([&] { audio.playAlarm(&outputOwner1, "fire"); }, 1200);
        QVERIFY2(siren > 0, "the siren is not heard");

        for (int round = 1; round <= 5; ++round) {
            const QString where = QString("outage %1: ").arg(round);
            pulse.stop();
            QTRY_COMPARE_WITH_TIMEOUT(audio.cue(QuorAudio::Alarm)->state(), QuorCue::Stopped, 10000);
            audio.playTouch();
            QCOMPARE(pulse.start(), QString());
            QVERIFY(monitor.start());
            QElapsedTimer back;
            back.start();
            const int sirenAgain = levelOf([] {}, 1200);
            QVERIFY2(sirenAgain > 0, qPrintable(where + "the siren is not heard within 20 s; said: "
                                                + messages.texts(QtWarningMsg).join(" | ")));
            qInfo("outage %d: the siren back %lld ms after the server", round, back.elapsed() - 1200);
            QVERIFY2(qAbs(TestSupport::decibels(sirenAgain, siren)) <= 1,
                     qPrintable(where + QString("the siren at %1 dB").arg(TestSupport::decibels(sirenAgain, siren))));
            audio.stopAlarm(&outputOwner1, "fire");
            QCOMPARE(settle(), QString());
            QSignalSpy clickStates(audio.cue(QuorAudio::Touch), &QuorCue::stateChanged);
            const int clickAgain = levelOf([&] { audio.playTouch(); }, 300);
            QStringList went;
            for (const QList<QVariant> &arguments : clickStates)
                went << QMetaEnum::fromType<QuorCue::State>().valueToKey(arguments.at(0).value<QuorCue::State>());
            QVERIFY2(clickAgain > 0, qPrintable(where + "the next click is not heard; its cue went " + went.join(", ")
                                                + "; said: " + messages.texts(QtWarningMsg).join(" | ")));
            QVERIFY2(qAbs(TestSupport::decibels(clickAgain, click)) <= 1,
                     qPrintable(where + QString("the click at %1 dB").arg(TestSupport::decibels(clickAgain, click))));
            QCOMPARE(settle(), QString());
            const int chimeAgain = levelOf([&] { audio.playConfirm(); }, 500);
            QVERIFY2(qAbs(TestSupport::decibels(chimeAgain, chime)) <= 1,
                     qPrintable(where + QString("the chime at %1 dB").arg(TestSupport::decibels(chimeAgain, chime))));
            QCOMPARE(settle(), QString());
            // Held again for the next outage.
            monitor.mark();
            audio.playAlarm(&outputOwner1, "fire");
            QVERIFY2(monitor.soundAfterMark(20000) >= 0, qPrintable(where + "the siren does not start again"));
        }
        audio.stopAlarm(&outputOwner1, "fire");
        // Once per sound and cause: the lost connection, the refused one.
        const QStringList warnings = messages.texts(QtWarningMsg);
        QVERIFY2(warnings.count() == QSet<QString>(warnings.begin(), warnings.end()).count(),
                 qPrintable(warnings.join('\n')));
        QVERIFY2(messages.countContaining(QtWarningMsg, alarmCannot) <= 2, qPrintable(warnings.join('\n')));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAudioOutput)
#include "tst_audiooutput.moc"
