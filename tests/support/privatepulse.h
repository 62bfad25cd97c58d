#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// A pulseaudio of the test's own with one null sink ("test_null"), on a
// socket in a temporary folder; the process's players reach it through
// PULSE_SERVER, and so do the pactl and parec the helpers below start.
class PrivatePulse
{
public:
    ~PrivatePulse();
    // Whether the pulseaudio program is there at all: the only reason a
    // test of the sounds may skip.
    static bool installed();
    // Empty when it runs; otherwise why not. Starts it again, on the same
    // socket, after stop().
    QString start();
    // Ends the server as an outage would; its clients lose their connection.
    void stop();
    // A held server (stopped by a signal) takes connections and answers
    // none until let go. Holding returns once every thread of it has
    // stopped: a request sent right after is never answered.
    void hold(bool held);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// What reaches the null sink, as its monitor records it (parec): when sound
// (a sample well above silence) was last heard, and how loud it was. Every
// wait on it counts from a mark the caller sets first: sound heard before
// the mark, in an earlier step, never answers it.
class SinkMonitor
{
public:
    SinkMonitor();
    ~SinkMonitor();
    // Waits until it records; false when it does not.
    bool start();
    // From now on only sound recorded later counts.
    void mark();
    // Milliseconds from the mark until sound was recorded, waiting up to
    // timeoutMs; -1 when none came.
    qint64 soundAfterMark(int timeoutMs);
    // Whether all that was recorded over the next ms milliseconds is silence.
    // Sets a new mark.
    bool silentFor(int ms);
    // The loudest sample recorded since the mark (0 to 32767).
    int peakSinceMark();

private:
    void read();

    QProcess m_process;
    QElapsedTimer m_clock;
    qint64 m_mark = 0;
    qint64 m_lastSound = -1;
    // When the first sound after the mark was recorded.
    qint64 m_firstSound = -1;
    int m_peak = 0;
    bool m_recording = false;
};

// Starts the server and then the monitor of its sink: empty when both run,
// otherwise why not.
QString startWithMonitor(PrivatePulse &pulse, SinkMonitor &monitor);

// The level of a sound against another's, in decibels.
double decibels(int peak, int reference);

// The objects the server makes while it lives ("pactl subscribe"): sink
// inputs (streams) and clients (connections).
class PulseEvents
{
public:
    PulseEvents();
    ~PulseEvents();
    // False when the subscription does not start.
    bool start();
    int newSinkInputs() const { return m_sinkInputs; }
    int newClients() const { return m_clients; }
    void clear() { m_sinkInputs = m_clients = 0; }

private:
    QProcess m_process;
    int m_sinkInputs = 0;
    int m_clients = 0;
};

// The most audio any stream on the server holds ahead of what the sink
// plays ("Buffer Latency" of pactl's sink inputs), in milliseconds: what a
// sound just started waits behind, however busy the machine. -1 when no
// stream is there. Runs pactl once: a caller that polls spaces its calls.
qint64 largestStreamBufferMs();

// How many streams play into the server's sinks now ("pactl list short
// sink-inputs"); -1 when pactl gives no answer. Runs pactl once.
int streamCount();

} // namespace TestSupport
