// The alarm siren's start to sound, as the monitor of a private
// pulseaudio's null sink hears it: the first start, then ten starts after
// stops spread over its one-second loop, each after two seconds of
// silence. The target is a second from any start to sound.
//   bench_siren  ->  "siren start to sound: first F ms; after a stop: median M ms, worst W ms"
#include "soundbench.h"

#include "engine/quoraudio.h"

#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Quor::Ferlo;

int main(int argc, char *argv[])
{
    SoundBench bench(argc, argv);
    if (!bench.ready("bench_siren"))
        return 1;
    TestSupport::SinkMonitor &monitor = bench.monitor;
    QuorAudio audio;
    QuorCue *siren = audio.cue(QuorAudio::Alarm);

    int owner = 0;
    monitor.mark();
    audio.playAlarm(&owner, QStringLiteral("bench"));
    const qint64 first = monitor.soundAfterMark(10000);
    QVector<qint64> afterStop;
    for (int round = 0; round < 10 && first >= 0; ++round) {
        QTest::qWait(200 + round * 110);
        audio.stopAlarm(&owner, QStringLiteral("bench"));
        (void)QTest::qWaitFor([siren] { return siren->state() == QuorCue::Stopped; }, 10000);
        QTest::qWait(2000);
        monitor.mark();
        audio.playAlarm(&owner, QStringLiteral("bench"));
        afterStop << monitor.soundAfterMark(10000);
    }
    audio.stopAlarmAll();
    if (first < 0 || afterStop.contains(-1)) {
        std::fprintf(stderr, "bench_siren: a start of the siren was not heard in 10 s\n");
        return 1;
    }
    std::printf("siren start to sound: first %lld ms; after a stop: median %lld ms, worst %lld ms\n",
                static_cast<long long>(first), static_cast<long long>(SoundBench::median(afterStop)),
                static_cast<long long>(*std::max_element(afterStop.cbegin(), afterStop.cend())));
    return 0;
}
