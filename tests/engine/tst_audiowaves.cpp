// The sound output with waves of the test's own: WAV files read whole or
// refused, waves that cannot sound (no samples, a broken format, a rate no
// server plays, too many channels) ended at once whatever their kind, a
// wave that is not whole frames heard to its last whole frame (of up to 8
// channels), and a one-shot the frozen server never answers (its end, or
// its stream) given up alone, with nothing of it left on the server, a loop
// beside it playing on and the streams of others left alone. Played into a
// private pulseaudio's null sink and heard on its monitor.
#include "engine/soundoutput.h"

#include "support/privatepulse.h"
#include "support/tempenvironment.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <pulse/sample.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using Quor::Ferlo::Engine::SoundOutput;

namespace {

constexpr int waveRate = 22050;

// A 1 kHz tone at half scale, 16-bit at waveRate, the same in every channel.
QByteArray tone(int ms, int channels = 1)
{
    QByteArray samples;
    const int frames = waveRate * ms / 1000;
    for (int n = 0; n < frames; ++n) {
        const auto value = qint16(16000 * std::sin(2 * M_PI * 1000 * n / waveRate));
        for (int channel = 0; channel < channels; ++channel) {
            const qint16 little = qToLittleEndian(value);
            samples.append(reinterpret_cast<const char *>(&little), 2);
        }
    }
    return samples;
}

SoundOutput::Wave wave(const QByteArray &samples, int rate = waveRate, int channels = 1)
{
    SoundOutput::Wave made;
    made.name = QStringLiteral("test tone");
    made.samples = samples;
    made.rate = rate;
    made.channels = channels;
    return made;
}

SoundOutput::Wave named(const QString &name, SoundOutput::Wave made)
{
    made.name = name;
    return made;
}

QByteArray le32(quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&little), 4);
}

QByteArray le16(quint16 value)
{
    const quint16 little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&little), 2);
}

// A chunk that says it is length bytes long, whatever follows it.
QByteArray chunk(const QByteArray &id, quint32 length, const QByteArray &body)
{
    return id + le32(length) + body;
}

QByteArray chunk(const QByteArray &id, const QByteArray &body)
{
    return chunk(id, quint32(body.size()), body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray()));
}

QByteArray format(int code, int channels, int rate, int bits)
{
    return chunk("fmt ", le16(quint16(code)) + le16(quint16(channels)) + le32(quint32(rate))
                             + le32(quint32(rate * channels * bits / 8)) + le16(quint16(channels * bits / 8))
                             + le16(quint16(bits)));
}

QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

} // namespace

class TestAudioWaves : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    TestSupport::PrivatePulse m_pulse;
    TestSupport::SinkMonitor m_monitor;

    bool startPulse() { return TestSupport::startForTest(m_pulse, m_monitor, __FILE__, __LINE__); }

private slots:
    void initTestCase() { (void)startPulse(); }

    // Whatever a file's chunks claim, reading it ends, within the file.
    void wavFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("samples");
        QTest::addColumn<int>("channels");
        const QByteArray samples = tone(5);
        const QByteArray fmt = format(1, 1, waveRate, 16);
        QTest::newRow("plain") << riff(fmt + chunk("data", samples)) << samples << 1;
        QTest::newRow("an odd chunk before the data") << riff(fmt + chunk("LIST", "abc") + chunk("data", samples))
                                                      << samples << 1;
        QTest::newRow("data longer than the file") << riff(fmt + chunk("data", 100000, samples)) << samples << 1;
        QTest::newRow("stereo, a frame cut short")
            << riff(format(1, 2, waveRate, 16) + chunk("data", tone(5, 2) + "abc")) << tone(5, 2) << 2;
        QTest::newRow("data before its format") << riff(chunk("data", samples) + fmt) << QByteArray() << 0;
        QTest::newRow("8-bit") << riff(format(1, 1, waveRate, 8) + chunk("data", samples)) << QByteArray() << 1;
        QTest::newRow("not PCM") << riff(format(3, 1, waveRate, 16) + chunk("data", samples)) << QByteArray() << 1;
        QTest::newRow("not RIFF") << QByteArray("RIFX") + riff(fmt).mid(4) << QByteArray() << 0;
        // Lengths past 2^31: a chunk said to be 2 GiB, and one that with its
        // padding byte comes to 8 bytes short of 4 GiB.
        QTest::newRow("a 2 GiB chunk") << riff(fmt + chunk("junk", 0x80000000u, "x") + chunk("data", samples))
                                       << QByteArray() << 1;
        QTest::newRow("a chunk 9 bytes short of 4 GiB")
            << riff(fmt + chunk("junk", 0xfffffff7u, "x") + chunk("data", samples)) << QByteArray() << 1;
        QTest::newRow("empty") << QByteArray() << QByteArray() << 0;
    }
    void wavFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, samples);
        QFETCH(int, channels);
        const SoundOutput::Wave read = SoundOutput::fromWav(QStringLiteral("read"), file);
        QCOMPARE(read.name, QStringLiteral("read"));
        QCOMPARE(read.samples, samples);
        QCOMPARE(read.channels, channels);
        if (!samples.isEmpty())
            QCOMPARE(read.rate, waveRate);
    }

    // A wave that cannot sound fails at once, once, whether it loops or
    // not, and is not tried again: no stream opens for it, and the output
    // goes on playing what can sound.
    void unplayableWavesEnd()
    {
        if (!TestSupport::PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        TestSupport::PulseEvents events;
        QVERIFY(events.start());
        // No samples, less than a frame, no rate, no channel, a rate above
        // the highest a server plays (which the library lets pass), more
        // channels than a WAV file names speakers for (which the library's
        // channel count lets pass).
        std::vector<SoundOutput::Wave> waves = {
            wave(QByteArray()), wave("a"), wave(tone(100), 0), wave(tone(100), waveRate, 0),
            wave(tone(100), int(PA_RATE_MAX) + 1), wave(tone(100, 19), waveRate, 19),
        };
        const int unplayable = int(waves.size());
        waves.push_back(wave(tone(300)));
        SoundOutput output(waves);
        QSignalSpy failed(&output, &SoundOutput::failed);
        QSignalSpy finished(&output, &SoundOutput::finished);
        QList<quint64> plays;
        // The loops last: a play of the same wave would replace them.
        for (const bool loop : {false, true}) {
            for (int each = 0; each < unplayable; ++each)
                plays << output.play(each, loop);
        }
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), plays.count(), 10000);
        for (int i = 0; i < plays.count(); ++i) {
            QCOMPARE(failed.at(i).at(0).toInt(), i % unplayable);
            QCOMPARE(failed.at(i).at(1).value<quint64>(), plays.at(i));
            QVERIFY2(!failed.at(i).at(2).toString().isEmpty(), "no cause given");
        }
        // The wave that can sound plays past every retry time of the others.
        m_monitor.mark();
        const quint64 heard = output.play(unplayable, false);
        QVERIFY2(m_monitor.soundAfterMark(10000) >= 0, "the playable wave is not heard");
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().at(1).value<quint64>(), heard);
        QTest::qWait(3 * SoundOutput::retryMs);
        QVERIFY(events.settle());
        QCOMPARE(events.newSinkInputs(), 1);
        QCOMPARE(failed.count(), plays.count());
    }

    // Samples that end inside a frame are played to the last whole frame,
    // once or in a loop, in a wave of more channels than the library lays
    // out by itself (a 7.1 sound) too.
    void partialFrameHeard_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("loop");
        QTest::newRow("mono, once") << 1 << 1 << false;
        QTest::newRow("stereo, once") << 2 << 3 << false;
        QTest::newRow("mono, looping") << 1 << 1 << true;
        QTest::newRow("7 channels, once") << 7 << 13 << false;
        QTest::newRow("8 channels, looping") << 8 << 3 << true;
    }
    void partialFrameHeard()
    {
        QFETCH(int, channels);
        QFETCH(int, extra);
        QFETCH(bool, loop);
        if (!TestSupport::PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        SoundOutput output({wave(tone(300, channels) + QByteArray(extra, '\x7f'), waveRate, channels)});
        QSignalSpy finished(&output, &SoundOutput::finished);
        QSignalSpy failed(&output, &SoundOutput::failed);
        m_monitor.mark();
        output.play(0, loop);
        QVERIFY2(m_monitor.soundAfterMark(10000) >= 0,
                 qPrintable("not heard; failed: " + failed.value(0).value(2).toString()));
        if (loop) {
            // Heard on past its first pass.
            QVERIFY(m_monitor.recordFor(300));
            QVERIFY2(m_monitor.listen(300) == TestSupport::SinkMonitor::Heard::Sound, "the loop fell silent");
            output.stop(0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(2).toString()));
        QCOMPARE(TestSupport::silenceOnceNoStream(m_monitor, 300), QString());
    }

    // The server freezes beside a loop while a one-shot plays (the library
    // stops waiting for the end of its drain) or when one is asked for (the
    // library stops waiting for its stream, which the server makes once it
    // runs again): that play alone ends, as failed. Once the server runs
    // again the one-shot's stream goes from it, the loop plays on on the
    // stream it had, never failed nor started again, and the next sound is
    // heard. The streams of others on the server (another client's, and
    // the server's own, which no client holds) play on through it all, on
    // an older server too, which does not tell a connection its number. No
    // wait here doubles when it fails (as a QTRY's does), and the server
    // runs again however the case ends: the cases after it need it.
    void frozenServerEndsTheOneShotOnly_data()
    {
        QTest::addColumn<bool>("askedFrozen");
        QTest::addColumn<bool>("older");
        QTest::newRow("its drain unanswered") << false << false;
        QTest::newRow("its stream unanswered") << true << false;
        QTest::newRow("its stream unanswered, on an older server") << true << true;
    }
    void frozenServerEndsTheOneShotOnly()
    {
        QFETCH(bool, askedFrozen);
        QFETCH(bool, older);
        if (!TestSupport::PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        // An older server is the row's own; the shared one is named again
        // after it.
        const auto sharedBack = qScopeGuard([server = qgetenv("PULSE_SERVER")] { qputenv("PULSE_SERVER", server); });
        std::optional<TestSupport::PrivatePulse> olderPulse;
        TestSupport::SinkMonitor olderMonitor;
        if (older) {
            olderPulse.emplace(TestSupport::PrivatePulse::Requests::Shared, TestSupport::PrivatePulse::Protocol::Older);
            if (!TestSupport::startForTest(*olderPulse, olderMonitor, __FILE__, __LINE__))
                return;
        }
        TestSupport::PrivatePulse &pulse = older ? *olderPulse : m_pulse;
        TestSupport::SinkMonitor &monitor = older ? olderMonitor : m_monitor;
        std::optional<TestSupport::ForeignStreams> foreign;
        foreign.emplace();
        const QString foreignProblem = foreign->start();
        QVERIFY2(foreignProblem.isEmpty(), qPrintable(foreignProblem));
        // The one-shot long enough that the freeze comes before its end,
        // however busy the machine; short ones are heard after the thaw.
        SoundOutput output({named("one-shot", wave(tone(10000))), named("loop", wave(tone(300))),
                            named("next", wave(tone(300)))});
        QSignalSpy started(&output, &SoundOutput::started);
        QSignalSpy finished(&output, &SoundOutput::finished);
        QSignalSpy failed(&output, &SoundOutput::failed);
        const auto causes = [&failed] {
            QStringList said;
            for (const QList<QVariant> &arguments : failed)
                said << QString("wave %1: %2").arg(arguments.at(0).toInt()).arg(arguments.at(2).toString());
            return said.join(" | ");
        };
        quint64 play = 0;
        if (!askedFrozen) {
            monitor.mark();
            play = output.play(0, false);
            // Heard: its samples are written, and the wait for their end asked.
            QVERIFY2(monitor.soundAfterMark(10000) >= 0, "not heard");
        }
        const quint64 loop = output.play(1, true);
        std::optional<TestSupport::PlayingStream> looping;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return started.count() == (askedFrozen ? 1 : 2)
                             && (looping = TestSupport::playingStream("loop"));
                     },
                     10000),
                 "the loop does not start");
        QCOMPARE(started.last().at(1).value<quint64>(), loop);
        {
            pulse.hold(true);
            const auto thaw = qScopeGuard([&pulse] { pulse.hold(false); });
            QElapsedTimer frozen;
            frozen.start();
            if (askedFrozen)
                play = output.play(0, false);
            // The library waits 30 s for the drain's answer; a stream not
            // made in 3 s is given up at once, and the library's own wait
            // for it ends 30 s after it was asked for.
            QVERIFY2(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 60000), "the frozen one-shot never fails");
            if (askedFrozen)
                QTest::qWait(int(std::max<qint64>(0, 35000 - frozen.elapsed())));
        }
        QCOMPARE(failed.first().at(1).value<quint64>(), play);
        QVERIFY(finished.isEmpty());
        // Of the output's streams only the loop's left, the one it had
        // before the freeze; the others' all there.
        QList<TestSupport::PlayingStream> streams;
        QList<TestSupport::PlayingStream> outputs;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         streams = TestSupport::playingStreams();
                         outputs.clear();
                         std::copy_if(streams.cbegin(), streams.cend(), std::back_inserter(outputs),
                                      [&](const TestSupport::PlayingStream &stream) { return !foreign->contains(stream); });
                         return outputs.size() == 1 && outputs.first().name == "loop"
                             && foreign->missingFrom(streams).isEmpty();
                     },
                     10000),
                 qPrintable(QString("10 s after the thaw: %1 streams of the output on the server; others' gone: %2")
                                .arg(outputs.size())
                                .arg(foreign->missingFrom(streams).join(", "))));
        QVERIFY2(failed.count() == 1, qPrintable("failed: " + causes()));
        QCOMPARE(started.count(), askedFrozen ? 1 : 2);
        QCOMPARE(outputs.first().index, looping->index);
        foreign.reset();
        QVERIFY(monitor.start());
        QVERIFY2(monitor.listen(300) == TestSupport::SinkMonitor::Heard::Sound, "the loop is not heard after the thaw");

        output.stop(1);
        const int left = TestSupport::streamsLeftAfter(10000);
        QVERIFY2(left == 0, qPrintable(QString("%1 streams left on the server once the loop stopped").arg(left)));
        QVERIFY(monitor.start());
        monitor.mark();
        output.play(2, false);
        QVERIFY2(monitor.soundAfterMark(20000) >= 0, "the next sound is not heard");
        QVERIFY2(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000), "the next sound does not finish");
        QVERIFY2(failed.count() == 1, qPrintable("failed: " + causes()));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAudioWaves)
#include "tst_audiowaves.moc"
