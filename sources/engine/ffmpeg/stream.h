#pragma once

#include "engine/ffmpeg/streamstate.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <atomic>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace Quor::Ferlo::Engine::FFmpeg {

// Interval of the pacing timer for a frame rate num/den, in whole
// milliseconds: 1000 / (num / den), truncated, for every rate up to 240
// frames a second (so 2000 ms for one picture in two seconds). An unknown
// rate, or one above 240 frames a second, gives 40 ms (25 frames a second).
int pacingIntervalMs(int num, int den);

// One camera stream: opens the address with FFmpeg (RTSP over TCP), decodes
// its first video stream and converts each picture to RGBA for the player's
// renderer.
//
// The stream is the one that tries again: a failed opening or a broken
// read is retried on the back-off of reopenDelay until pictures come, or
// until stop(). A play() from outside is a fresh start: it tries at once
// and starts the back-off over.
//
// A stream that fails says so in the log once, and once more when pictures
// come again; the tries in between, its own reopenings and the plays of its
// owner, add nothing (FFmpeg's messages included).
//
// Lives on its player's RenderThead; play, stop and setUrl arrive as queued
// calls. The renderer reads rgbaBuffer, frameSize and hasNewFrame under
// frameLock on the scene-graph thread; the stream writes them only under it,
// and holds it only to swap in a finished picture, never while decoding.
class Stream : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::Engine::FFmpeg::StreamState::Enum state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QSize frameSize READ frameSize WRITE setFrameSize NOTIFY frameSizeChanged)

public:
    // Delay of the reopening after a failed opening or a read or decode
    // failure. Each reopening that brings no picture doubles it, up to
    // maxReopenDelayMs, so that a camera that stays away is tried a dozen
    // times in five minutes; after the first wait of maxReopenDelayMs the
    // tries fall on the beats of that period (app/beat.h) when it is of
    // whole seconds.
    static constexpr int reopenDelayMs = 3000;
    static constexpr int maxReopenDelayMs = 30000;
    // The wait before reopening after `reopenings` reopenings that brought
    // no picture: firstMs doubled each time, never past maxMs.
    static int reopenDelay(int reopenings, int firstMs = reopenDelayMs, int maxMs = maxReopenDelayMs);

    explicit Stream(const QString &url);
    ~Stream() override;

    StreamState::Enum state() const { return m_state; }
    void setState(StreamState::Enum state);

    QSize frameSize() const;
    void setFrameSize(const QSize &size);

    QString url() const { return m_url; }

    // Another first delay and ceiling of the reopenings (the tests run the
    // back-off faster); called before the stream moves to its thread.
    void setReopenDelays(int firstMs, int maxMs);

    // Set from any thread when the owner goes away: a blocking open or read
    // gives up and no reopening is scheduled any more. Never goes back.
    void requestAbort() { m_abortRequested.store(true); }
    bool abortRequested() const { return m_abortRequested.load(); }

    // For the renderer: hold frameLock() while reading the picture.
    QMutex &frameLock() { return m_frameLock; }
    const QByteArray &rgbaBuffer() const { return m_rgbaBuffer; }
    QSize lockedFrameSize() const { return m_frameSize; }
    bool hasNewFrame() const { return m_hasNewFrame; }
    void clearNewFrame() { m_hasNewFrame = false; }

    // Pacing interval of the current opening in ms; 0 while no timer runs.
    int pacingInterval() const { return m_pacingInterval; }

signals:
    void stateChanged(Quor::Ferlo::Engine::FFmpeg::StreamState::Enum state);
    // Sent before the state turns to InitError or PlayError: a
    // StreamState::Cause and its detail (never the address, which may
    // carry credentials).
    void failed(int cause, QString detail);
    void frameSizeChanged(QSize size);
    // A new picture waits under frameLock (emitted on the stream's thread).
    void frameReady();

public slots:
    // From the stream's owner: opens now, and the back-off starts over.
    void play();
    void stop(bool bReleaseContext = false);
    void setUrl(QString url);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    static int interruptCallback(void *opaque);
    // One opening; play() and the reopenings both come here.
    void openInput();
    void reopen();
    void scheduleReopen();
    // On failure m_failure and m_failureDetail say why.
    bool open();
    // Reports the failure, enters state and schedules the next try when the
    // cause may pass.
    void fail(StreamState::Cause cause, const QString &detail, StreamState::Enum state);
    void logFailure(StreamState::Cause cause, const QString &detail) const;
    QString errorText(int error) const;
    // Closes everything the opening made; the state stays.
    void release();
    void decodeFrame();
    bool decodePacket();
    bool receivePictures();
    bool prepareConversion(int width, int height, int pixelFormat, bool fullRange);
    bool convertPicture();

    StreamState::Enum m_state = StreamState::Stopped;
    StreamState::Cause m_failure = StreamState::Unsupported;
    QString m_failureDetail;
    QSize m_frameSize{1, 1};
    QString m_url;
    AVFormatContext *m_formatContext = nullptr;
    AVCodecContext *m_codecContext = nullptr;
    SwsContext *m_swsContext = nullptr;
    int m_videoStreamIndex = -1;
    AVFrame *m_decodedFrame = nullptr;
    AVFrame *m_rgbaFrame = nullptr;
    AVPacket *m_packet = nullptr;
    int m_decodeTimerId = 0;
    int m_pacingInterval = 0;
    QByteArray m_rgbaBuffer;      // front: the latest picture, for the renderer
    QByteArray m_conversionBuffer; // back: written by sws_scale without the lock
    mutable QMutex m_frameLock;
    bool m_hasNewFrame = false;
    std::atomic_bool m_abortRequested{false};
    // The source format the conversion was built for.
    int m_swsWidth = 0;
    int m_swsHeight = 0;
    int m_swsFormat = -1;
    bool m_swsFullRange = false;
    QTimer m_reopenTimer{this};
    int m_firstReopenDelayMs = reopenDelayMs;
    int m_maxReopenDelayMs = maxReopenDelayMs;
    // Reopenings since the last picture, for the back-off.
    int m_reopenings = 0;
    // On the monotonic clock: when the last try began, the beat it was
    // made for (-1: none) and the beat of the next (-1: none).
    qint64 m_tryStartedMs = 0;
    qint64 m_tryBeatMs = -1;
    qint64 m_reopenBeatMs = -1;
    // A failure is in the log and no picture came since: later failures
    // stay out of it. m_failingSince runs from that failure.
    bool m_failureLogged = false;
    QElapsedTimer m_failingSince;
};

} // namespace Quor::Ferlo::Engine::FFmpeg
