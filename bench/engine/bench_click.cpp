// The touch click from playTouch() to sound, as the monitor of a private
// pulseaudio's null sink hears it: the first click of a run, a moment after
// the audio cues are made (as a login's OK comes after the window), and the
// median of twenty more; against paplay of the same file, measured the same
// way in the same run, its first start and the median of twenty.
//   bench_click  ->  "click to sound: first F ms, median M ms; paplay: first PF ms, median PM ms"
#include "soundbench.h"

#include "engine/quoraudio.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Quor::Ferlo;

namespace {

constexpr int rounds = 20;

// Milliseconds from start() to sound on the monitor, once the sink has been
// silent a while; -1 when nothing is heard in 5 s.
qint64 toSound(TestSupport::SinkMonitor &monitor, const std::function<void()> &start)
{
    QTest::qWait(300);
    (void)monitor.silentFor(100);
    monitor.mark();
    start();
    return monitor.soundAfterMark(5000);
}

} // namespace

int main(int argc, char *argv[])
{
    SoundBench bench(argc, argv);
    if (!bench.ready("bench_click"))
        return 1;
    TestSupport::SinkMonitor &monitor = bench.monitor;

    // paplay of the click's own file.
    QTemporaryDir folder;
    const QString wave = folder.filePath("touch3.wav");
    QuorAudio audio; // also makes the resources reachable
    if (!QFile::copy(":/Sound/touch3.wav", wave)) {
        std::fprintf(stderr, "bench_click: the click's sound is not in the resources\n");
        return 1;
    }
    QVector<QProcess *> players;
    const auto paplay = [&] {
        auto *process = new QProcess(&bench.app);
        process->start(QStringLiteral("paplay"), {wave});
        players << process;
    };

    // The user's first click comes a moment after the window.
    QTest::qWait(1000);
    const qint64 first = toSound(monitor, [&] { audio.playTouch(); });
    const qint64 paplayFirst = toSound(monitor, paplay);
    QVector<qint64> ours;
    QVector<qint64> theirs;
    for (int round = 0; round < rounds; ++round) {
        ours << toSound(monitor, [&] { audio.playTouch(); });
        theirs << toSound(monitor, paplay);
    }
    for (QProcess *process : players)
        process->waitForFinished(5000);
    if (first < 0 || paplayFirst < 0 || ours.contains(-1) || theirs.contains(-1)) {
        std::fprintf(stderr, "bench_click: a click was not heard in 5 s\n");
        return 1;
    }
    std::printf("click to sound: first %lld ms, median %lld ms; paplay: first %lld ms, median %lld ms\n",
                static_cast<long long>(first), static_cast<long long>(SoundBench::median(ours)),
                static_cast<long long>(paplayFirst), static_cast<long long>(SoundBench::median(theirs)));
    return 0;
}
