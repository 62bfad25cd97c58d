// The audio cues played for real into a null sink of a private pulseaudio,
// heard on the sink's monitor: the alarm held by (owner, tag) pairs, looping
// on one stream and audible at once after every stop, the door-phone ring
// that is never held, the one-shot sounds that start without waiting, and
// the mute settings.
#include "engine/quoraudio.h"
#include "system/coreoptions.h"

#include "support/privatepulse.h"
#include "support/tempenvironment.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;

namespace {

int owner1;
int owner2;

// The GStreamer video-sink variables as the process has them.
QStringList videoSinkVariables()
{
    QStringList values;
    for (const char *name : {"QT_GSTREAMER_WINDOW_VIDEOSINK", "QT_GSTREAMER_WIDGET_VIDEOSINK"})
        values << (qEnvironmentVariableIsSet(name) ? name + QStringLiteral("=") + qEnvironmentVariable(name)
                                                   : name + QStringLiteral(" unset"));
    return values;
}

bool saw(const QSignalSpy &states, QMediaPlayer::State state)
{
    for (const QList<QVariant> &arguments : states) {
        if (arguments.at(0).value<QMediaPlayer::State>() == state)
            return true;
    }
    return false;
}

} // namespace

class TestAudio : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    TestSupport::PrivatePulse m_pulse;
    TestSupport::SinkMonitor m_monitor;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<QuorAudio> m_audio;
    QStringList m_videoSinksBefore;

    QMediaPlayer *alarm() const { return m_audio->player(QuorAudio::Alarm); }
    QMediaPlayer *ring() const { return m_audio->player(QuorAudio::DoorPhone); }

private slots:
    void initTestCase()
    {
        if (!TestSupport::PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        const QString problem = m_pulse.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(m_monitor.start());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_videoSinksBefore = videoSinkVariables();
        m_audio = std::make_unique<QuorAudio>();
        // The players load their sounds from the resources.
        QTRY_VERIFY_WITH_TIMEOUT(alarm()->mediaStatus() != QMediaPlayer::LoadingMedia, 10000);
    }

    void cleanup()
    {
        m_audio->stopAlarmAll();
        m_audio->stopDoorphone(nullptr);
        m_options->setMute(false);
        m_options->setAlarmsHideBar(false);
        m_options->setEventsHideBar(false);
        QTRY_COMPARE(alarm()->state(), QMediaPlayer::StoppedState);
    }

    void cleanupTestCase()
    {
        m_audio.reset();
        m_options.reset();
    }

    // Sound changes nothing for the video and media items made after it:
    // the process's video-sink variables stay as they were.
    void videoSinksUntouched()
    {
        for (int sound = QuorAudio::Alarm; sound <= QuorAudio::Confirm; ++sound)
            QVERIFY(m_audio->player(sound));
        QCOMPARE(videoSinkVariables(), m_videoSinksBefore);
    }

    // Two alerts share one siren: it sounds until both have been released,
    // looping past the end of its sound meanwhile.
    void alarmHeldByTwoTags()
    {
        m_audio->playAlarm(&owner1, "fire");
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QMediaPlayer::PlayingState, 10000);
        QCOMPARE(alarm()->error(), QMediaPlayer::NoError);
        m_audio->playAlarm(&owner2, "leak");
        QSignalSpy states(alarm(), &QMediaPlayer::stateChanged);
        m_audio->stopAlarm(&owner1, "fire");
        QTest::qWait(1500); // past the end of the one-second siren
        QCOMPARE(alarm()->state(), QMediaPlayer::PlayingState);
        QVERIFY(!saw(states, QMediaPlayer::StoppedState));
        m_audio->stopAlarm(&owner2, "leak");
        QTRY_COMPARE(alarm()->state(), QMediaPlayer::StoppedState);
    }

    // While it loops the siren is one stream on the sound server, heard
    // throughout: no new stream nor connection at each pass.
    void sirenLoopsOnOneStream()
    {
        TestSupport::PulseEvents events;
        QVERIFY(events.start());
        m_monitor.mark();
        m_audio->playAlarm(&owner1, "fire");
        QVERIFY2(m_monitor.soundAfterMark(10000) >= 0, "the siren is not heard");
        QTRY_VERIFY_WITH_TIMEOUT(events.newSinkInputs() >= 1, 10000);
        events.clear();
        // Five passes of the one-second siren, heard in every second.
        for (int second = 0; second < 5; ++second)
            QVERIFY2(!m_monitor.silentFor(1000), qPrintable(QString("silent in second %1").arg(second + 1)));
        QCOMPARE(alarm()->state(), QMediaPlayer::PlayingState);
        QCOMPARE(events.newSinkInputs(), 0);
        QCOMPARE(events.newClients(), 0);
    }

    // Stopped at any point of its loop and started again a while later, the
    // siren starts on a stream with nothing of the stopped one queued before
    // it: what the stream holds ahead of the siren stays within the player's
    // own buffer, where a resumed stream held as much silence as the siren
    // had been stopped. Measured in audio, not in time, so a busy machine
    // does not change it; the time to sound is a benchmark's (bench_siren).
    void sirenAudibleAfterEveryStop()
    {
        m_audio->playAlarm(&owner1, "fire");
        QVERIFY(m_monitor.soundAfterMark(10000) >= 0);
        for (int round = 0; round < 10; ++round) {
            // Stops a tenth of a pass apart, over the whole pass.
            QTest::qWait(200 + round * 110);
            m_audio->stopAlarm(&owner1, "fire");
            QTRY_COMPARE(alarm()->state(), QMediaPlayer::StoppedState);
            // What the sink had taken plays out first.
            QTest::qWait(500);
            QVERIFY2(m_monitor.silentFor(1500), "the siren goes on after its stop");
            m_monitor.mark();
            m_audio->playAlarm(&owner1, "fire");
            // Until the siren is heard: the most any stream holds ahead of it.
            qint64 queued = -1;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             queued = qMax(queued, TestSupport::largestStreamBufferMs());
                             return m_monitor.soundAfterMark(0) >= 0;
                         },
                         10000),
                     qPrintable(QString("round %1: the siren is not heard").arg(round)));
            qInfo("stopped after %d ms of sound: %lld ms queued ahead of the siren", 200 + round * 110, queued);
            QVERIFY2(queued < 1000, qPrintable(QString("round %1: %2 ms queued ahead of the siren").arg(round).arg(queued)));
        }
    }

    // The same pair twice is held once: one release stops the siren.
    void samePairHeldOnce()
    {
        m_audio->playAlarm(&owner1, "fire");
        m_audio->playAlarm(&owner1, "fire");
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QMediaPlayer::PlayingState, 10000);
        m_audio->stopAlarm(&owner1, "fire");
        QTRY_COMPARE(alarm()->state(), QMediaPlayer::StoppedState);
    }

    // Without a tag nothing is held: any release stops it.
    void untaggedAlarm()
    {
        m_audio->playAlarm(&owner1, QString());
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QMediaPlayer::PlayingState, 10000);
        m_audio->stopAlarm(&owner2, "other");
        QTRY_COMPARE(alarm()->state(), QMediaPlayer::StoppedState);

        m_audio->playAlarm(&owner1, "a");
        m_audio->playAlarm(&owner2, "b");
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QMediaPlayer::PlayingState, 10000);
        m_audio->stopAlarmAll();
        QTRY_COMPARE(alarm()->state(), QMediaPlayer::StoppedState);
        // Nothing is held any more.
        m_audio->playAlarm(nullptr, "x");
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QMediaPlayer::PlayingState, 10000);
        m_audio->stopAlarm(&owner2, "b");
        QTRY_COMPARE(alarm()->state(), QMediaPlayer::StoppedState);
    }

    // Whichever door phone stops the ring ends it.
    void ringIsNeverHeld()
    {
        m_audio->playDoorphone(&owner1);
        m_audio->playDoorphone(&owner2);
        QTRY_COMPARE_WITH_TIMEOUT(ring()->state(), QMediaPlayer::PlayingState, 10000);
        m_audio->stopDoorphone(&owner1);
        QTRY_COMPARE(ring()->state(), QMediaPlayer::StoppedState);
    }

    // One-shot sounds play to their end and stop by themselves. Once the
    // output is known to open, a click starts at once, checked no more.
    void oneShots()
    {
        for (const int sound : {int(QuorAudio::Touch), int(QuorAudio::Confirm)}) {
            QMediaPlayer *player = m_audio->player(sound);
            QSignalSpy states(player, &QMediaPlayer::stateChanged);
            if (sound == QuorAudio::Touch)
                m_audio->playTouch();
            else
                m_audio->playConfirm();
            QTRY_VERIFY_WITH_TIMEOUT(saw(states, QMediaPlayer::PlayingState), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(player->state(), QMediaPlayer::StoppedState, 10000);
            QCOMPARE(player->error(), QMediaPlayer::NoError);
        }
        m_audio->playAAlarm();
        QCOMPARE(alarm()->state(), QMediaPlayer::StoppedState);

        QMediaPlayer *click = m_audio->player(QuorAudio::Touch);
        for (int i = 0; i < 3; ++i) {
            m_monitor.mark();
            m_audio->playTouch();
            QCOMPARE(click->state(), QMediaPlayer::PlayingState);
            QVERIFY(m_monitor.soundAfterMark(5000) >= 0);
        }
    }

    void muting_data()
    {
        QTest::addColumn<bool>("mute");
        QTest::addColumn<bool>("alarmsHidden");
        QTest::addColumn<bool>("eventsHidden");
        QTest::addColumn<bool>("alarmMuted");
        QTest::addColumn<bool>("othersMuted");
        QTest::newRow("audible") << false << false << false << false << false;
        QTest::newRow("one bar hidden") << false << true << false << false << false;
        QTest::newRow("both bars hidden") << false << true << true << true << false;
        QTest::newRow("muted") << true << false << false << true << true;
    }
    void muting()
    {
        QFETCH(bool, mute);
        QFETCH(bool, alarmsHidden);
        QFETCH(bool, eventsHidden);
        QFETCH(bool, alarmMuted);
        QFETCH(bool, othersMuted);
        m_audio->playAlarm(&owner1, "fire");
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QMediaPlayer::PlayingState, 10000);
        m_options->setMute(mute);
        m_options->setAlarmsHideBar(alarmsHidden);
        m_options->setEventsHideBar(eventsHidden);
        QCOMPARE(alarm()->isMuted(), alarmMuted);
        for (const int sound : {int(QuorAudio::DoorPhone), int(QuorAudio::Touch), int(QuorAudio::Confirm)})
            QCOMPARE(m_audio->player(sound)->isMuted(), othersMuted);
        // What the sink had taken plays out first.
        QTest::qWait(500);
        QCOMPARE(m_monitor.silentFor(1000), alarmMuted);
        // Muting silences without stopping: unmuted, the siren is heard again.
        QCOMPARE(alarm()->state(), QMediaPlayer::PlayingState);
        m_options->setMute(false);
        m_options->setAlarmsHideBar(false);
        QVERIFY(!alarm()->isMuted());
        QCOMPARE(alarm()->state(), QMediaPlayer::PlayingState);
        QVERIFY(!m_monitor.silentFor(1000));

        // The click and the chime, alone, with the same settings.
        m_audio->stopAlarmAll();
        QTest::qWait(500);
        QVERIFY(m_monitor.silentFor(300));
        m_options->setMute(mute);
        m_options->setAlarmsHideBar(alarmsHidden);
        m_monitor.mark();
        m_audio->playTouch();
        m_audio->playConfirm();
        // Both played out (muted or not), then the monitor says what was heard.
        QMediaPlayer *touch = m_audio->player(QuorAudio::Touch);
        QMediaPlayer *confirm = m_audio->player(QuorAudio::Confirm);
        QTRY_VERIFY_WITH_TIMEOUT(touch->mediaStatus() == QMediaPlayer::EndOfMedia
                                     && confirm->mediaStatus() == QMediaPlayer::EndOfMedia,
                                 15000);
        QCOMPARE(m_monitor.soundAfterMark(othersMuted ? 500 : 5000) < 0, othersMuted);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAudio)
#include "tst_audio.moc"
