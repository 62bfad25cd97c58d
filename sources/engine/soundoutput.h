#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace Quor::Ferlo::Engine {

class SoundOutputPrivate;

// Plays short sounds on the sound server (PulseAudio, or PipeWire serving its
// protocol) from a thread of its own: every call returns at once, and what
// the server answers comes back as signals on the caller's thread. A server
// that stops answering, goes away or comes back never holds the caller.
//
// The connection opens at construction, so that the first sound needs only
// its stream. Each play is a stream of its own, filled from the samples
// given once at construction; a looping play refills its stream from the
// samples for as long as it lasts. A looping play that loses its stream
// (the server went away, or refused it) is tried again every two seconds
// until stopped; a one-shot play that cannot start in time, or whose end the
// server does not confirm in time, is given up. A wave that cannot sound at
// all (no whole frame of samples, a format no server takes, more channels
// than there are speakers for) fails at once whatever its kind, and is not
// tried again.
class SoundOutput : public QObject
{
    Q_OBJECT

public:
    // 16-bit little-endian samples, channels interleaved in a WAV file's
    // order of speakers (left, right, centre, LFE, rear left, rear right,
    // left and right of centre, ...; one channel sounds on all); a frame
    // cut short at the end is left out.
    struct Wave
    {
        QString name; // names the stream on the server
        QByteArray samples;
        int rate = 0;
        int channels = 0;
        // For the operator to act on (an alarm, a ring): played unmuted, as
        // a kind of sound that the desktop's "system sounds" switch, which
        // mutes the interface's clicks with the rest of its kind, leaves
        // alone.
        bool alert = false;
    };

    // How long a play may wait for the server before it counts as failed.
    static constexpr int answerWaitMs = 3000;
    // How often a looping play without a stream is tried again.
    static constexpr int retryMs = 2000;

    // The samples of a 16-bit PCM RIFF WAV file; none when it is another
    // kind, or its chunks do not fit in it.
    static Wave fromWav(const QString &name, const QByteArray &file);

    explicit SoundOutput(std::vector<Wave> waves, QObject *parent = nullptr);
    // Ends the thread; a server that holds it (by name lookup, say) is not
    // waited for longer than a moment.
    ~SoundOutput() override;

    // Starts a wave from its beginning, once or in a loop until stopped,
    // replacing a play of the same wave under way. Returns the play's
    // number, which the signals name.
    quint64 play(int wave, bool loop);
    // Ends the play of a wave, if any; it is not heard from again.
    void stop(int wave);

signals:
    // The server took the play's stream, filled with its first samples.
    void started(int wave, quint64 play);
    // A one-shot play was heard to its end.
    void finished(int wave, quint64 play);
    // The play cannot sound now: a looping play is tried again, unless its
    // wave cannot sound at all; any other play is over.
    void failed(int wave, quint64 play, const QString &cause);

private:
    std::shared_ptr<SoundOutputPrivate> d;
};

} // namespace Quor::Ferlo::Engine
