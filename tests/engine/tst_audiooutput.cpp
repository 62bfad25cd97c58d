// The audio cues where no sound output opens: no sound server answers and
// ALSA has no device, as on a console PC with its audio off; a server that
// takes connections and answers none; or the server goes away while the
// siren sounds, and comes back. A process of its own: GStreamer's pulse sink
// shares one connection per process, which a player of an earlier case
// would keep open.
#include "engine/quoraudio.h"
#include "system/coreoptions.h"

#include "support/messagecapture.h"
#include "support/privatepulse.h"
#include "support/tempenvironment.h"

#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <optional>

extern char **environ;

using namespace Quor::Ferlo;

namespace {

int environmentSize()
{
    int size = 0;
    while (environ[size])
        ++size;
    return size;
}

int outputOwner1;
int outputOwner2;

const char alarmCannot[] = "The alarm sound cannot play: ";
const char touchCannot[] = "The touch sound cannot play: ";

bool everPlayed(const QSignalSpy &states)
{
    for (const QList<QVariant> &arguments : states) {
        if (arguments.at(0).value<QMediaPlayer::State>() == QMediaPlayer::PlayingState)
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

} // namespace

class TestAudioOutput : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    QTemporaryDir m_nowhere;
    // An ALSA without devices, and the pulse server's address put back after
    // each case.
    std::optional<OutputVariable> m_alsa;
    std::optional<OutputVariable> m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_nowhere.isValid());
        QFile empty(m_nowhere.filePath("asound.conf"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        m_alsa.emplace("ALSA_CONFIG_PATH", empty.fileName().toLocal8Bit());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
    }

    void init()
    {
        // A socket nobody listens on: no server, and none started on demand.
        m_server.emplace("PULSE_SERVER", "unix:" + m_nowhere.filePath("native").toLocal8Bit());
    }

    void cleanup() { m_server.reset(); }

    void cleanupTestCase() { m_options.reset(); }

    // Making the players never adds a variable to the process's environment
    // nor removes one: either moves the array that other threads (Mesa's,
    // GStreamer's) read at any time, and a read of the old one crashes them.
    // The video-sink variables are there, empty, before any thread runs.
    void cuePlayersKeepTheEnvironment()
    {
        for (const char *name : {"QT_GSTREAMER_WINDOW_VIDEOSINK", "QT_GSTREAMER_WIDGET_VIDEOSINK"})
            QVERIFY2(qEnvironmentVariableIsSet(name), name);
        char **const array = environ;
        const int size = environmentSize();
        for (int round = 0; round < 8; ++round) {
            QuorAudio audio;
            for (int sound = QuorAudio::Alarm; sound <= QuorAudio::Confirm; ++sound)
                QVERIFY(audio.player(sound));
        }
        QVERIFY(environ == array);
        QCOMPARE(environmentSize(), size);
    }

    // A sound says once which it is and why it cannot play, and stays
    // silent: the siren does not try again on every pass of its loop; a
    // later alarm tries once more, and sounds once a server answers.
    void noSoundServer()
    {
        TestSupport::MessageCapture messages;
        QuorAudio audio;
        QMediaPlayer *siren = audio.player(QuorAudio::Alarm);
        QSignalSpy states(siren, &QMediaPlayer::stateChanged);

        audio.playAlarm(&outputOwner1, "fire");
        QTRY_COMPARE(messages.countContaining(QtWarningMsg, alarmCannot), 1);
        QCOMPARE(messages.count(QtWarningMsg), 1);
        // Two passes of the one-second siren: nothing more happens.
        QTest::qWait(2500);
        QVERIFY2(!everPlayed(states), "the siren played into nothing");
        QCOMPARE(siren->state(), QMediaPlayer::StoppedState);
        // A later alarm tries once more, and fails the same way unsaid.
        audio.playAlarm(&outputOwner2, "leak");
        QTest::qWait(500);
        QVERIFY(!everPlayed(states));
        QCOMPARE(messages.count(QtWarningMsg), 1);
        // The silent siren still follows the mute settings.
        m_options->setMute(true);
        QVERIFY(siren->isMuted());
        m_options->setMute(false);
        QVERIFY(!siren->isMuted());
        // A one-shot says so once too, however often it is asked for.
        audio.playTouch();
        audio.playTouch();
        QTRY_COMPARE(messages.countContaining(QtWarningMsg, touchCannot), 1);
        QTest::qWait(500);
        QCOMPARE(messages.count(QtWarningMsg), 2);

        // A server answers: the next alarm sounds, held as before.
        if (!TestSupport::PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        TestSupport::PrivatePulse pulse;
        const QString problem = pulse.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        audio.playAlarm(&outputOwner1, "smoke");
        QTRY_COMPARE_WITH_TIMEOUT(siren->state(), QMediaPlayer::PlayingState, 10000);
        audio.stopAlarm(&outputOwner1, "fire");
        audio.stopAlarm(&outputOwner2, "leak");
        QCOMPARE(siren->state(), QMediaPlayer::PlayingState);
        audio.stopAlarm(&outputOwner1, "smoke");
        QTRY_COMPARE(siren->state(), QMediaPlayer::StoppedState);
        QCOMPARE(messages.count(QtWarningMsg), 2);
    }

    // A server that takes the connection and never answers: the check of
    // the output waits on it away from the interface, which goes on
    // meanwhile, and the sound says why it cannot play once the wait ends.
    // Nor does a check still waiting hold the end of the program.
    void checkWaitsAside()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        m_server.emplace("PULSE_SERVER", "tcp:127.0.0.1:" + QByteArray::number(server.serverPort()));
        TestSupport::MessageCapture messages;
        auto audio = std::make_unique<QuorAudio>();
        QMediaPlayer *click = audio->player(QuorAudio::Touch);
        QSignalSpy states(click, &QMediaPlayer::stateChanged);

        audio->playTouch();
        // Only an event loop that runs takes the connection.
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 10000);
        QCOMPARE(messages.count(QtWarningMsg), 0);
        audio->playTouch();
        QTcpSocket *peer = server.nextPendingConnection();
        QTRY_VERIFY(peer->bytesAvailable() > 0);
        QCOMPARE(messages.count(QtWarningMsg), 0);

        // The server hangs up and goes (the other sinks tried after it reach
        // for the same server, and must be refused too).
        const quint16 port = server.serverPort();
        peer->abort();
        server.close();
        QTRY_COMPARE_WITH_TIMEOUT(messages.countContaining(QtWarningMsg, touchCannot), 1, 10000);
        QTest::qWait(200);
        QCOMPARE(messages.count(QtWarningMsg), 1);
        QVERIFY(!everPlayed(states));

        // Back and silent again: tried on the next touch, and left waiting.
        QVERIFY(server.listen(QHostAddress::LocalHost, port));
        audio->playTouch();
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 10000);
        QTcpSocket *second = server.nextPendingConnection();
        QTRY_VERIFY(second->bytesAvailable() > 0);
        audio.reset();
        // Had the end waited for the check, the sound server's client would
        // have given up by now and hung up.
        QTest::qWait(200);
        QCOMPARE(second->state(), QAbstractSocket::ConnectedState);
        second->abort();
        server.close();
        QTest::qWait(200);
        QCOMPARE(messages.count(QtWarningMsg), 1);
        // Checks run one after another: a new one answers once the check
        // left behind has ended, before the next case changes the
        // environment it reads.
        QuorAudio after;
        after.playTouch();
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(QtWarningMsg), 2, 10000);
    }

    // A check that gets no answer counts as failed after a few seconds,
    // said once, and a start meanwhile fails at once (a click never waits
    // on it). The answer, when it comes, brings the held siren back.
    void checkWaitIsBounded()
    {
        if (!TestSupport::PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        TestSupport::PrivatePulse pulse;
        const QString problem = pulse.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        TestSupport::MessageCapture messages;
        QuorAudio audio;
        QMediaPlayer *siren = audio.player(QuorAudio::Alarm);
        QMediaPlayer *click = audio.player(QuorAudio::Touch);
        QSignalSpy clicks(click, &QMediaPlayer::stateChanged);

        pulse.hold(true);
        audio.playAlarm(&outputOwner1, "fire");
        // Without a bound the wait lasts the client's three time-outs of 30 s.
        QTRY_COMPARE_WITH_TIMEOUT(messages.countContaining(QtWarningMsg, alarmCannot), 1, 15000);
        QVERIFY2(messages.texts(QtWarningMsg).first().contains("no answer"),
                 qPrintable(messages.texts(QtWarningMsg).join('\n')));
        audio.playTouch();
        QCOMPARE(messages.countContaining(QtWarningMsg, touchCannot), 1);
        audio.playTouch();
        QCOMPARE(messages.count(QtWarningMsg), 2);
        QVERIFY(!everPlayed(clicks));

        // The server answers: the siren, still held, sounds.
        pulse.hold(false);
        QTRY_COMPARE_WITH_TIMEOUT(siren->state(), QMediaPlayer::PlayingState, 15000);
        audio.stopAlarm(&outputOwner1, "fire");
        QTRY_COMPARE(siren->state(), QMediaPlayer::StoppedState);
        QCOMPARE(messages.count(QtWarningMsg), 2);
    }

    // An alarm released (or all forgotten) while its output check waits on
    // the server never sounds once the check says the output opens.
    void releasedWhileChecking_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("released") << false;
        QTest::newRow("all forgotten") << true;
    }
    void releasedWhileChecking()
    {
        QFETCH(bool, all);
        if (!TestSupport::PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        TestSupport::PrivatePulse pulse;
        const QString problem = pulse.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        TestSupport::MessageCapture messages;
        QuorAudio audio;
        QMediaPlayer *siren = audio.player(QuorAudio::Alarm);
        QMediaPlayer *click = audio.player(QuorAudio::Touch);
        QSignalSpy states(siren, &QMediaPlayer::stateChanged);

        pulse.hold(true);
        audio.playAlarm(&outputOwner1, "fire");
        QTest::qWait(300);
        if (all)
            audio.stopAlarmAll();
        else
            audio.stopAlarm(&outputOwner1, "fire");
        pulse.hold(false);
        // The check answered that the output opens: a click now plays at once.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                audio.playTouch();
                return click->state() == QMediaPlayer::PlayingState;
            }(),
            10000);
        QTest::qWait(1500);
        QVERIFY2(!everPlayed(states), "the released siren sounded");
        QCOMPARE(siren->state(), QMediaPlayer::StoppedState);
        QCOMPARE(messages.count(QtWarningMsg), 0);
    }

    // The server goes away while the siren sounds: the siren stops and says
    // why once; it is tried again on a slow timer, quietly while the cause
    // stays, and sounds again once the server is back.
    void sirenComesBackWithItsServer()
    {
        if (!TestSupport::PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        TestSupport::PrivatePulse pulse;
        const QString problem = pulse.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        TestSupport::MessageCapture messages;
        QuorAudio audio;
        QMediaPlayer *siren = audio.player(QuorAudio::Alarm);
        audio.playAlarm(&outputOwner1, "fire");
        QTRY_COMPARE_WITH_TIMEOUT(siren->state(), QMediaPlayer::PlayingState, 10000);

        pulse.stop();
        QTRY_COMPARE_WITH_TIMEOUT(siren->state(), QMediaPlayer::StoppedState, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(messages.countContaining(QtWarningMsg, alarmCannot), 1, 10000);
        // Two passes of the one-second siren: it does not start again by
        // itself into nothing.
        QSignalSpy states(siren, &QMediaPlayer::stateChanged);
        QTest::qWait(2500);
        QVERIFY2(!everPlayed(states), "the siren started again");

        // Back: the siren sounds again by itself, heard on the sink.
        QCOMPARE(pulse.start(), QString());
        TestSupport::SinkMonitor monitor;
        QVERIFY(monitor.start());
        monitor.mark();
        QTRY_COMPARE_WITH_TIMEOUT(siren->state(), QMediaPlayer::PlayingState, 30000);
        QVERIFY2(monitor.soundAfterMark(10000) >= 0, "the siren is not heard");
        // Ours names the sound, once per cause (the lost connection, and
        // the refused one of the tries meanwhile); the media framework's own
        // lines come once each.
        const QStringList warnings = messages.texts(QtWarningMsg);
        QVERIFY2(messages.countContaining(QtWarningMsg, alarmCannot) <= 2, qPrintable(warnings.join('\n')));
        QVERIFY2(warnings.count() == QSet<QString>(warnings.begin(), warnings.end()).count(),
                 qPrintable(warnings.join('\n')));
        audio.stopAlarm(&outputOwner1, "fire");
        QTRY_COMPARE(siren->state(), QMediaPlayer::StoppedState);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAudioOutput)
#include "tst_audiooutput.moc"
