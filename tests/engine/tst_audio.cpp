// The audio cues played for real into a null sink of a private pulseaudio,
// heard on the sink's monitor: the alarm held by (owner, tag) pairs, looping
// on one stream and audible at once after every stop, the door-phone ring
// that is never held, the one-shot sounds on one stream each, and the mute
// settings, under which no stream opens at all.
#include "engine/quoraudio.h"
#include "system/coreoptions.h"

#include "support/privatepulse.h"
#include "support/tempenvironment.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;

namespace {

int owner1;
int owner2;

bool saw(const QSignalSpy &states, QuorCue::State state)
{
    for (const QList<QVariant> &arguments : states) {
        if (arguments.at(0).value<QuorCue::State>() == state)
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

    QuorCue *alarm() const { return m_audio->cue(QuorAudio::Alarm); }
    QuorCue *ring() const { return m_audio->cue(QuorAudio::DoorPhone); }

private slots:
    void initTestCase()
    {
        if (!TestSupport::PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        const QString problem = m_pulse.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(m_monitor.start());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_audio = std::make_unique<QuorAudio>();
        QVERIFY(!m_audio->cue(-1) && !m_audio->cue(4));
    }

    // No wait of a case takes the sound of an earlier one.
    void init() { m_monitor.mark(); }

    void cleanup()
    {
        m_audio->stopAlarmAll();
        m_audio->stopDoorphone(nullptr);
        m_options->setMute(false);
        m_options->setAlarmsHideBar(false);
        m_options->setEventsHideBar(false);
        QTRY_COMPARE(alarm()->state(), QuorCue::Stopped);
    }

    void cleanupTestCase()
    {
        m_audio.reset();
        m_options.reset();
    }

    // Two alerts share one siren: it sounds until both have been released,
    // looping past the end of its sound meanwhile.
    void alarmHeldByTwoTags()
    {
        m_audio->playAlarm(&owner1, "fire");
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QuorCue::Playing, 10000);
        QVERIFY2(m_monitor.soundAfterMark(10000) >= 0, "the siren is not heard");
        m_audio->playAlarm(&owner2, "leak");
        QSignalSpy states(alarm(), &QuorCue::stateChanged);
        m_audio->stopAlarm(&owner1, "fire");
        // Past the end of the one-second siren, heard all along.
        for (int half = 0; half < 3; ++half)
            QVERIFY2(m_monitor.listen(500) == TestSupport::SinkMonitor::Heard::Sound,
                     qPrintable(QString("silent in half-second %1").arg(half + 1)));
        QCOMPARE(alarm()->state(), QuorCue::Playing);
        QVERIFY(!saw(states, QuorCue::Stopped));
        m_audio->stopAlarm(&owner2, "leak");
        QCOMPARE(alarm()->state(), QuorCue::Stopped);
        QCOMPARE(TestSupport::silenceOnceNoStream(m_monitor, 1000), QString());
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
        QCOMPARE(events.newSinkInputs(), 1);
        events.clear();
        // Five passes of the one-second siren, heard in every second.
        for (int second = 0; second < 5; ++second)
            QVERIFY2(m_monitor.listen(1000) == TestSupport::SinkMonitor::Heard::Sound,
                     qPrintable(QString("silent in second %1").arg(second + 1)));
        QCOMPARE(alarm()->state(), QuorCue::Playing);
        QCOMPARE(events.newSinkInputs(), 0);
        QCOMPARE(events.newClients(), 0);
    }

    // Stopped at any point of its loop and started again a while later, the
    // siren starts on a stream with nothing of the stopped one queued before
    // it: what the stream holds ahead of the siren stays within its own
    // buffer. Measured in audio, not in time, so a busy machine does not
    // change it; the time to sound is a benchmark's (bench_siren).
    void sirenAudibleAfterEveryStop()
    {
        m_audio->playAlarm(&owner1, "fire");
        QVERIFY(m_monitor.soundAfterMark(10000) >= 0);
        for (int round = 0; round < 10; ++round) {
            // Stops a tenth of a pass apart, over the whole pass.
            QTest::qWait(200 + round * 110);
            m_audio->stopAlarm(&owner1, "fire");
            QCOMPARE(alarm()->state(), QuorCue::Stopped);
            QCOMPARE(TestSupport::silenceOnceNoStream(m_monitor, 1500), QString());
            m_monitor.mark();
            m_audio->playAlarm(&owner1, "fire");
            // Until the siren is heard: the most any stream holds ahead of
            // it, asked of the server once a tenth of a second.
            qint64 queued = -1;
            QElapsedTimer asked;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             if (!asked.isValid() || asked.elapsed() >= 100) {
                                 queued = qMax(queued, TestSupport::largestStreamBufferMs());
                                 asked.start();
                             }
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
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QuorCue::Playing, 10000);
        m_audio->stopAlarm(&owner1, "fire");
        QCOMPARE(alarm()->state(), QuorCue::Stopped);
    }

    // Without a tag nothing is held: any release stops it.
    void untaggedAlarm()
    {
        m_audio->playAlarm(&owner1, QString());
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QuorCue::Playing, 10000);
        m_audio->stopAlarm(&owner2, "other");
        QCOMPARE(alarm()->state(), QuorCue::Stopped);

        m_audio->playAlarm(&owner1, "a");
        m_audio->playAlarm(&owner2, "b");
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QuorCue::Playing, 10000);
        m_audio->stopAlarmAll();
        QCOMPARE(alarm()->state(), QuorCue::Stopped);
        // Nothing is held any more.
        m_audio->playAlarm(nullptr, "x");
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QuorCue::Playing, 10000);
        m_audio->stopAlarm(&owner2, "b");
        QCOMPARE(alarm()->state(), QuorCue::Stopped);
    }

    // Whichever door phone stops the ring ends it.
    void ringIsNeverHeld()
    {
        m_audio->playDoorphone(&owner1);
        m_audio->playDoorphone(&owner2);
        QTRY_COMPARE_WITH_TIMEOUT(ring()->state(), QuorCue::Playing, 10000);
        QVERIFY2(m_monitor.soundAfterMark(10000) >= 0, "the ring is not heard");
        m_audio->stopDoorphone(&owner1);
        QCOMPARE(ring()->state(), QuorCue::Stopped);
    }

    // One-shot sounds are heard, play to their end and stop by themselves,
    // each on one stream; one asked for again while it plays starts over.
    void oneShots()
    {
        TestSupport::PulseEvents events;
        QVERIFY(events.start());
        for (const int sound : {int(QuorAudio::Touch), int(QuorAudio::Confirm)}) {
            QuorCue *cue = m_audio->cue(sound);
            QSignalSpy states(cue, &QuorCue::stateChanged);
            m_monitor.mark();
            events.clear();
            if (sound == QuorAudio::Touch)
                m_audio->playTouch();
            else
                m_audio->playConfirm();
            QVERIFY2(m_monitor.soundAfterMark(10000) >= 0, qPrintable(QString("sound %1 is not heard").arg(sound)));
            QTRY_VERIFY_WITH_TIMEOUT(saw(states, QuorCue::Playing), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(cue->state(), QuorCue::Stopped, 10000);
            QCOMPARE(events.newSinkInputs(), 1);
        }
        m_audio->playAAlarm();
        QCOMPARE(alarm()->state(), QuorCue::Stopped);

        // Twice in a row: the second starts over, and ends.
        QuorCue *click = m_audio->cue(QuorAudio::Touch);
        QSignalSpy clicks(click, &QuorCue::stateChanged);
        m_audio->playTouch();
        m_audio->playTouch();
        QTRY_VERIFY_WITH_TIMEOUT(saw(clicks, QuorCue::Playing), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(click->state(), QuorCue::Stopped, 10000);
        for (int i = 0; i < 3; ++i) {
            m_monitor.mark();
            m_audio->playTouch();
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
        QVERIFY(m_monitor.soundAfterMark(10000) >= 0);
        m_options->setMute(mute);
        m_options->setAlarmsHideBar(alarmsHidden);
        m_options->setEventsHideBar(eventsHidden);
        QCOMPARE(alarm()->isMuted(), alarmMuted);
        for (const int sound : {int(QuorAudio::DoorPhone), int(QuorAudio::Touch), int(QuorAudio::Confirm)})
            QCOMPARE(m_audio->cue(sound)->isMuted(), othersMuted);
        if (alarmMuted)
            QCOMPARE(TestSupport::silenceOnceNoStream(m_monitor, 1000), QString());
        else
            QVERIFY2(m_monitor.listen(1000) == TestSupport::SinkMonitor::Heard::Sound, "the siren fell silent");
        // Muting silences without stopping: unmuted, the siren is heard again.
        m_options->setMute(false);
        m_options->setAlarmsHideBar(false);
        QVERIFY(!alarm()->isMuted());
        m_monitor.mark();
        QVERIFY2(m_monitor.soundAfterMark(10000) >= 0, "the unmuted siren is not heard");
        QTRY_COMPARE_WITH_TIMEOUT(alarm()->state(), QuorCue::Playing, 10000);

        // The click and the chime, alone, with the same settings.
        m_audio->stopAlarmAll();
        QCOMPARE(TestSupport::silenceOnceNoStream(m_monitor, 300), QString());
        m_options->setMute(mute);
        m_options->setAlarmsHideBar(alarmsHidden);
        m_monitor.mark();
        QuorCue *confirm = m_audio->cue(QuorAudio::Confirm);
        QSignalSpy chimes(confirm, &QuorCue::stateChanged);
        m_audio->playTouch();
        m_audio->playConfirm();
        if (othersMuted) {
            // Nothing plays, so nothing is waited for.
            QCOMPARE(confirm->state(), QuorCue::Stopped);
            QVERIFY(m_monitor.silentFor(1000));
            QVERIFY(chimes.isEmpty());
        } else {
            QVERIFY(m_monitor.soundAfterMark(10000) >= 0);
            QTRY_VERIFY_WITH_TIMEOUT(saw(chimes, QuorCue::Playing), 10000);
        }
    }

    // Muted, a sound opens no stream on the server at all, whichever is
    // asked for; the first sound after unmuting is the first stream.
    void mutedOpensNoStream()
    {
        TestSupport::PulseEvents events;
        QVERIFY(events.start());
        m_options->setMute(true);
        m_audio->playTouch();
        m_audio->playConfirm();
        m_audio->playAlarm(&owner1, "fire");
        m_audio->playDoorphone(&owner1);
        m_audio->playTouch();
        m_audio->stopDoorphone(&owner1);
        m_audio->stopAlarm(&owner1, "fire");
        m_options->setMute(false);
        m_monitor.mark();
        m_audio->playTouch();
        QVERIFY(m_monitor.soundAfterMark(10000) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(events.newSinkInputs() >= 1, 10000);
        QCOMPARE(events.newSinkInputs(), 1);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAudio)
#include "tst_audio.moc"
