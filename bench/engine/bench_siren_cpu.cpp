// What the looping siren costs: the sound thread's CPU time over a minute of
// the siren on a private pulseaudio, against pacat playing a minute of the
// same samples on the same server (its whole process, start included), with
// the wake-ups of each (voluntary context switches).
//   bench_siren_cpu [seconds]
//   ->  "siren loop cpu: sound thread T ms, pacat P ms over S s; wake-ups W, pacat V"
#include "soundbench.h"

#include "engine/quoraudio.h"
#include "engine/soundoutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <optional>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

using namespace Quor::Ferlo;
using Quor::Ferlo::Engine::SoundOutput;

namespace {

struct Usage
{
    double cpuMs = 0;
    qint64 wakeups = 0;
};

// The thread of this process with that name.
QString threadNamed(const QByteArray &name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return tasks.filePath(task);
    }
    return QString();
}

// A thread's CPU time and wake-ups so far. The time is the scheduler's own
// count in nanoseconds (the first field of schedstat), user and system
// alike: a minute of the siren takes a few clock ticks at most, which the
// tick counts of /proc's stat would round to one or none. The count is
// brought up to date each time the thread sleeps, as the sound thread
// does between refills.
std::optional<Usage> threadUsage(const QString &task)
{
    QFile schedstat(task + "/schedstat");
    QFile status(task + "/status");
    if (!schedstat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool read = false;
    const qint64 ns = schedstat.readAll().split(' ').value(0).toLongLong(&read);
    if (!read)
        return std::nullopt;
    Usage usage;
    usage.cpuMs = double(ns) / 1e6;
    for (const QByteArray &entry : status.readAll().split('\n')) {
        if (entry.startsWith("voluntary_ctxt_switches:"))
            usage.wakeups = entry.mid(24).trimmed().toLongLong();
    }
    return usage;
}

// pacat playing a raw file to its end: its whole process's CPU and wake-ups.
std::optional<Usage> pacatUsage(const SoundOutput::Wave &wave, const QString &file)
{
    const QByteArray rate = "--rate=" + QByteArray::number(wave.rate);
    const QByteArray channels = "--channels=" + QByteArray::number(wave.channels);
    const QByteArray path = QFile::encodeName(file);
    const char *arguments[] = {"pacat", "--playback", "--raw", "--format=s16le", rate.constData(), channels.constData(),
                               "--property=media.role=event", path.constData(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, "pacat", nullptr, nullptr, const_cast<char **>(arguments), environ) != 0)
        return std::nullopt;
    int status = 0;
    rusage used{};
    if (::wait4(child, &status, 0, &used) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    Usage usage;
    usage.cpuMs = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000
                  + double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
    usage.wakeups = used.ru_nvcsw;
    return usage;
}

} // namespace

int main(int argc, char *argv[])
{
    SoundBench bench(argc, argv);
    if (!bench.ready("bench_siren_cpu"))
        return 1;
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: bench_siren_cpu [seconds]\n");
        return 2;
    }
    QuorAudio audio;
    int owner = 0;
    bench.monitor.mark();
    audio.playAlarm(&owner, QStringLiteral("bench"));
    if (bench.monitor.soundAfterMark(10000) < 0) {
        std::fprintf(stderr, "bench_siren_cpu: the siren is not heard\n");
        return 1;
    }
    const QString thread = threadNamed("pavik-sound");
    const std::optional<Usage> before = threadUsage(thread);
    if (!before) {
        std::fprintf(stderr, "bench_siren_cpu: no sound thread (\"pavik-sound\") with its CPU time found\n");
        return 1;
    }
    // Counted from the first sound on: the stream's first fill is behind.
    QTest::qWait(seconds * 1000);
    const std::optional<Usage> after = threadUsage(thread);
    audio.stopAlarmAll();
    if (!after)
        return 1;

    QFile source(QStringLiteral(":/Sound/ed_alarm_light_hard.wav"));
    const QByteArray file = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    const SoundOutput::Wave wave = SoundOutput::fromWav(QStringLiteral("alarm"), file);
    const qint64 bytesPerSecond = qint64(wave.rate) * wave.channels * 2;
    QTemporaryFile samples;
    if (wave.samples.isEmpty() || !samples.open()) {
        std::fprintf(stderr, "bench_siren_cpu: no siren samples\n");
        return 1;
    }
    for (qint64 written = 0; written < seconds * bytesPerSecond; written += wave.samples.size())
        samples.write(wave.samples);
    samples.close();
    const std::optional<Usage> pacat = pacatUsage(wave, samples.fileName());
    if (!pacat) {
        std::fprintf(stderr, "bench_siren_cpu: pacat did not play the samples\n");
        return 1;
    }
    std::printf("siren loop cpu: sound thread %.2f ms, pacat %.2f ms over %d s; wake-ups %lld, pacat %lld\n",
                after->cpuMs - before->cpuMs, pacat->cpuMs, seconds,
                static_cast<long long>(after->wakeups - before->wakeups), static_cast<long long>(pacat->wakeups));
    return 0;
}
