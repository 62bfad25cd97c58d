#include "engine/ffmpeg/stream.h"

#include "app/beat.h"
#include "app/beattimer.h"
#include "engine/ffmpeg/ffmpegapi.h"
#include "engine/ffmpeg/streamaddress.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimerEvent>

#include <algorithm>
#include <limits>

namespace Quor::Ferlo::Engine::FFmpeg {

namespace {

// Opening analyses at most half a second of the stream.
constexpr int64_t maxAnalyzeDurationUs = 500000;
// A camera that stops sending without closing the connection must still end
// in an error: socket reads and writes give up after this long.
constexpr const char *socketTimeoutUs = "10000000";

// The full-range ("J") formats are the plain ones with full-range samples.
AVPixelFormat plainPixelFormat(AVPixelFormat format, bool *fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: *fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: *fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: *fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: *fullRange = true; return AV_PIX_FMT_YUV440P;
    default: return format;
    }
}

} // namespace

int pacingIntervalMs(int num, int den)
{
    // A zero or negative rate is unknown; one above 240 frames a second is a
    // time base taken for a rate. Either gets 25 frames a second.
    constexpr int fallbackMs = 40;
    constexpr qint64 maxFramesPerSecond = 240;
    if (num <= 0 || den <= 0 || qint64(num) > maxFramesPerSecond * den)
        return fallbackMs;
    // Slow cameras (one picture in several seconds) are paced as they send.
    const qint64 interval = qint64(1000) * den / num;
    return int(std::min<qint64>(interval, std::numeric_limits<int>::max()));
}

Stream::Stream(const QString &url)
    : m_url(url)
{
    qRegisterMetaType<StreamState::Enum>();
    m_reopenTimer.setSingleShot(true);
    m_reopenTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_reopenTimer, &QTimer::timeout, this, &Stream::reopen);
}

Stream::~Stream()
{
    stop(true);
}

int Stream::reopenDelay(int reopenings, int firstMs, int maxMs)
{
    qint64 delay = std::max(firstMs, 1);
    for (int i = 0; i < reopenings && delay < maxMs; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, maxMs));
}

void Stream::setReopenDelays(int firstMs, int maxMs)
{
    m_firstReopenDelayMs = firstMs;
    m_maxReopenDelayMs = maxMs;
}

void Stream::setState(StreamState::Enum state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QSize Stream::frameSize() const
{
    QMutexLocker locker(&m_frameLock);
    return m_frameSize;
}

void Stream::setFrameSize(const QSize &size)
{
    {
        QMutexLocker locker(&m_frameLock);
        if (m_frameSize == size)
            return;
        m_frameSize = size;
    }
    emit frameSizeChanged(size);
}

void Stream::setUrl(QString url)
{
    // Another camera: its first failure is news.
    if (url != m_url) {
        m_failureLogged = false;
        m_reopenings = 0;
    }
    m_url = url;
    if (m_state == StreamState::Running)
        play();
}

int Stream::interruptCallback(void *opaque)
{
    return static_cast<Stream *>(opaque)->abortRequested() ? 1 : 0;
}

void Stream::play()
{
    // First: the input of a stream that failed may be broken, and what
    // FFmpeg says while closing it is no news.
    const QuietMessages quiet(m_failureLogged);
    m_reopenings = 0;
    m_tryBeatMs = -1;
    openInput();
}

void Stream::openInput()
{
    stop(false);
    if (m_url.isEmpty() || abortRequested())
        return;
    m_tryStartedMs = beatClockMs();
    setState(StreamState::Opening);
    QString reason;
    if (!isAllowedStreamAddress(m_url, &reason)) {
        fail(StreamState::Refused, reason, StreamState::InitError);
        return;
    }
    m_failure = StreamState::Unsupported;
    m_failureDetail.clear();
    if (!open()) {
        // Straight from Opening to InitError: the player shows no "Stopped"
        // in between.
        release();
        fail(m_failure, m_failureDetail, StreamState::InitError);
        return;
    }
    setState(StreamState::Running);
}

// Opened again after a failure. A camera that restarts is away for longer
// than one delay: while it cannot be reached, or answers without its video
// yet, it is tried again, each time after twice the last delay up to the
// ceiling, until it plays.
void Stream::reopen()
{
    const QuietMessages quiet(m_failureLogged);
    ++m_reopenings;
    m_tryBeatMs = m_reopenBeatMs;
    openInput();
}

// Nobody else tries again (the player, the gadget and the viewer only
// play and stop), so there is one schedule per stream. A refused address or
// a missing library stays as it is; stop() ends the tries, play() starts
// them over.
void Stream::fail(StreamState::Cause cause, const QString &detail, StreamState::Enum state)
{
    m_failure = cause;
    if (!m_failureLogged) {
        m_failureLogged = true;
        m_failingSince.start();
        logFailure(cause, detail);
    }
    emit failed(int(cause), detail);
    setState(state);
    const bool mayPass = cause != StreamState::Refused && cause != StreamState::NoLibrary;
    if (mayPass && !abortRequested())
        scheduleReopen();
}

// Once a wait has reached the ceiling, the tries that follow fall on the
// ceiling's beats (app/beat.h): each on the first beat at least the ceiling
// after the last try began, or the beat after the one it fell on. A camera
// that stays away is then tried when the program wakes for its other
// periodic work, not a few seconds off it. A ceiling of no whole seconds
// (the tests' faster ones) has no beats to share and keeps its plain pace.
void Stream::scheduleReopen()
{
    const int delay = reopenDelay(m_reopenings, m_firstReopenDelayMs, m_maxReopenDelayMs);
    const bool capped = m_reopenings > 0
        && reopenDelay(m_reopenings - 1, m_firstReopenDelayMs, m_maxReopenDelayMs) >= m_maxReopenDelayMs;
    if (!capped || beatTimerType(m_maxReopenDelayMs) != Qt::VeryCoarseTimer) {
        m_reopenBeatMs = -1;
        m_reopenTimer.setTimerType(Qt::PreciseTimer);
        m_reopenTimer.start(delay);
        return;
    }
    const qint64 period = m_maxReopenDelayMs;
    const qint64 now = beatClockMs();
    const qint64 earliest = std::max((m_tryBeatMs >= 0 ? m_tryBeatMs : m_tryStartedMs) + period, now);
    m_reopenBeatMs = (earliest + period - 1) / period * period;
    m_reopenTimer.setTimerType(Qt::VeryCoarseTimer);
    m_reopenTimer.start(int(m_reopenBeatMs - now));
}

// The address's credentials never reach the log, nor does its path.
void Stream::logFailure(StreamState::Cause cause, const QString &detail) const
{
    const QString address = loggableStreamAddress(m_url);
    switch (cause) {
    case StreamState::Refused:
        qWarning().noquote() << QStringLiteral("Camera stream %1 refused: %2").arg(address, detail);
        break;
    case StreamState::NoLibrary:
        qWarning().noquote() << QStringLiteral("Camera stream %1 not opened: %2").arg(address, detail);
        break;
    case StreamState::Broken:
        qInfo().noquote() << QStringLiteral(" camera stream %1 lost: %2; reopening it, less often while it stays away")
                                 .arg(address, detail.isEmpty() ? QStringLiteral("undecodable video") : detail);
        break;
    default:
        qInfo().noquote() << QStringLiteral(" camera stream %1 not opened: %2; trying again, less often while it stays away")
                                 .arg(address, detail.isEmpty() ? QStringLiteral("no video it can decode") : detail);
        break;
    }
}

QString Stream::errorText(int error) const
{
    const Api *ff = openedApi();
    char text[128] = {};
    if (!ff || ff->av_strerror(error, text, sizeof text) < 0)
        return QString::number(error);
    return QString::fromUtf8(text);
}

bool Stream::open()
{
    QString unavailable;
    const Api *ff = api(&unavailable);
    if (!ff) {
        m_failure = StreamState::NoLibrary;
        m_failureDetail = unavailable;
        return false;
    }
    if (!m_formatContext) {
        m_formatContext = ff->avformat_alloc_context();
        if (!m_formatContext)
            return false;
        m_formatContext->interrupt_callback.callback = &Stream::interruptCallback;
        m_formatContext->interrupt_callback.opaque = this;
    }

    AVDictionary *options = nullptr;
    ff->av_dict_set(&options, "rtsp_transport", "tcp", 0);
    ff->av_dict_set(&options, "protocol_whitelist", streamProtocolWhitelist, 0);
    ff->av_dict_set(&options, "timeout", socketTimeoutUs, 0);
    const QByteArray url = m_url.toUtf8();
    // On failure FFmpeg frees the context and nulls the pointer.
    const int opened = ff->avformat_open_input(&m_formatContext, url.constData(), nullptr, &options);
    ff->av_dict_free(&options);
    if (opened < 0) {
        m_failure = StreamState::Unreachable;
        m_failureDetail = errorText(opened);
        return false;
    }

    m_formatContext->max_analyze_duration = maxAnalyzeDurationUs;
    if (ff->avformat_find_stream_info(m_formatContext, nullptr) < 0)
        return false;

    m_videoStreamIndex = -1;
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        if (m_formatContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            m_videoStreamIndex = int(i);
            break;
        }
    }
    if (m_videoStreamIndex < 0)
        return false;
    AVStream *video = m_formatContext->streams[m_videoStreamIndex];

    const AVCodec *decoder = ff->avcodec_find_decoder(video->codecpar->codec_id);
    if (!decoder)
        return false;
    m_codecContext = ff->avcodec_alloc_context3(nullptr);
    if (!m_codecContext || ff->avcodec_parameters_to_context(m_codecContext, video->codecpar) < 0
        || ff->avcodec_open2(m_codecContext, decoder, nullptr) < 0) {
        return false;
    }
    if (m_codecContext->width <= 0 || m_codecContext->height <= 0)
        return false;

    m_decodedFrame = ff->av_frame_alloc();
    m_rgbaFrame = ff->av_frame_alloc();
    m_packet = ff->av_packet_alloc();
    if (!m_decodedFrame || !m_rgbaFrame || !m_packet)
        return false;
    if (!prepareConversion(m_codecContext->width, m_codecContext->height, m_codecContext->pix_fmt,
                           m_codecContext->color_range == AVCOL_RANGE_JPEG)) {
        return false;
    }

    const AVRational rate = ff->av_guess_frame_rate(m_formatContext, video, nullptr);
    m_pacingInterval = pacingIntervalMs(rate.num, rate.den);
    m_decodeTimerId = startTimer(m_pacingInterval, Qt::PreciseTimer);
    return m_decodeTimerId != 0;
}

// (Re)builds the conversion to RGBA for pictures of this size and format, and
// the buffers it writes. Runs at opening and whenever the camera changes its
// picture size or format while running.
bool Stream::prepareConversion(int width, int height, int pixelFormat, bool fullRange)
{
    const Api *ff = openedApi();
    bool sourceFullRange = fullRange;
    const AVPixelFormat source = plainPixelFormat(AVPixelFormat(pixelFormat), &sourceFullRange);
    ff->sws_freeContext(m_swsContext);
    m_swsContext = nullptr;
    m_swsWidth = 0;
    if (width <= 0 || height <= 0 || source == AV_PIX_FMT_NONE)
        return false;
    m_swsContext = ff->sws_getContext(width, height, source, width, height, AV_PIX_FMT_RGBA,
                                  SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_swsContext)
        return false;
    if (sourceFullRange) {
        // Tell swscale the samples span 0..255, as the "J" formats said
        // before they were folded into the plain ones.
        const int *coefficients = ff->sws_getCoefficients(SWS_CS_DEFAULT);
        ff->sws_setColorspaceDetails(m_swsContext, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
    }

    const int size = ff->av_image_get_buffer_size(AV_PIX_FMT_RGBA, width, height, 1);
    if (size <= 0)
        return false;
    m_conversionBuffer = QByteArray(size, '\0');
    const QSize frameSize(width, height);
    bool sizeChanged = false;
    {
        QMutexLocker locker(&m_frameLock);
        m_rgbaBuffer = QByteArray(size, '\0');
        m_hasNewFrame = false;
        sizeChanged = m_frameSize != frameSize;
        m_frameSize = frameSize;
    }
    m_rgbaFrame->width = width;
    m_rgbaFrame->height = height;
    m_rgbaFrame->format = AV_PIX_FMT_RGBA;
    m_swsWidth = width;
    m_swsHeight = height;
    m_swsFormat = pixelFormat;
    m_swsFullRange = fullRange;
    if (sizeChanged)
        emit frameSizeChanged(frameSize);
    return true;
}

void Stream::stop(bool bReleaseContext)
{
    Q_UNUSED(bReleaseContext) // closing the input releases the context either way
    const QuietMessages quiet(m_failureLogged);
    release();
    setState(StreamState::Stopped);
}

void Stream::release()
{
    m_reopenTimer.stop();
    if (m_decodeTimerId != 0) {
        killTimer(m_decodeTimerId);
        m_decodeTimerId = 0;
    }
    m_pacingInterval = 0;
    m_swsWidth = 0;
    m_conversionBuffer.clear();
    // Nothing of FFmpeg's exists before a stream opened it.
    const Api *ff = openedApi();
    if (!ff)
        return;
    ff->av_frame_free(&m_decodedFrame);
    ff->av_frame_free(&m_rgbaFrame);
    ff->av_packet_free(&m_packet);
    ff->sws_freeContext(m_swsContext);
    m_swsContext = nullptr;
    ff->avcodec_free_context(&m_codecContext);
    if (m_formatContext)
        ff->avformat_close_input(&m_formatContext);
}

void Stream::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_decodeTimerId && m_decodeTimerId != 0 && m_state == StreamState::Running)
        decodeFrame();
}

// One tick: reads packets until one of the video stream has been decoded.
// Packets of other streams (audio) are dropped on the way, so that a camera
// with sound is not read at half pace and does not fall ever further behind;
// a bounded number of them per tick keeps queued calls flowing.
void Stream::decodeFrame()
{
    constexpr int maxPacketsPerTick = 64;
    const Api *ff = openedApi();
    const QuietMessages quiet(m_failureLogged);
    for (int i = 0; i < maxPacketsPerTick && !abortRequested(); ++i) {
        const int read = ff->av_read_frame(m_formatContext, m_packet);
        if (read < 0) {
            fail(StreamState::Broken, errorText(read), StreamState::PlayError);
            return;
        }
        const bool video = m_packet->stream_index == m_videoStreamIndex;
        const bool ok = !video || decodePacket();
        ff->av_packet_unref(m_packet);
        if (!ok) {
            fail(StreamState::Broken, QString(), StreamState::PlayError);
            return;
        }
        if (video)
            return;
    }
}

bool Stream::decodePacket()
{
    const Api *ff = openedApi();
    int sent = ff->avcodec_send_packet(m_codecContext, m_packet);
    if (sent == AVERROR(EAGAIN)) {
        if (!receivePictures())
            return false;
        sent = ff->avcodec_send_packet(m_codecContext, m_packet);
    }
    return sent >= 0 && receivePictures();
}

// Converts every picture the decoder has ready (one a packet, as a rule).
bool Stream::receivePictures()
{
    const Api *ff = openedApi();
    for (;;) {
        const int received = ff->avcodec_receive_frame(m_codecContext, m_decodedFrame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        const bool converted = convertPicture();
        ff->av_frame_unref(m_decodedFrame);
        if (!converted)
            return false;
    }
}

bool Stream::convertPicture()
{
    const Api *ff = openedApi();
    const AVFrame *picture = m_decodedFrame;
    const bool fullRange = picture->color_range == AVCOL_RANGE_JPEG;
    // A camera may change its picture size or format while running; the
    // conversion must then follow, or it would read past the picture.
    if (picture->width != m_swsWidth || picture->height != m_swsHeight || picture->format != m_swsFormat
        || fullRange != m_swsFullRange) {
        if (!prepareConversion(picture->width, picture->height, picture->format, fullRange))
            return false;
    }
    // The conversion fills the back buffer without the lock; the lock is
    // held only to swap it with the front buffer the renderer reads.
    ff->av_image_fill_arrays(m_rgbaFrame->data, m_rgbaFrame->linesize,
                         reinterpret_cast<uint8_t *>(m_conversionBuffer.data()), AV_PIX_FMT_RGBA,
                         m_swsWidth, m_swsHeight, 1);
    ff->sws_scale(m_swsContext, picture->data, picture->linesize, 0, m_swsHeight, m_rgbaFrame->data,
              m_rgbaFrame->linesize);
    {
        QMutexLocker locker(&m_frameLock);
        m_rgbaBuffer.swap(m_conversionBuffer);
        m_hasNewFrame = true;
    }
    // Back once pictures come, not when the address merely opens.
    m_reopenings = 0;
    if (m_failureLogged) {
        m_failureLogged = false;
        qInfo().noquote() << QStringLiteral(" camera stream %1 plays, %2 s after it failed")
                                 .arg(loggableStreamAddress(m_url))
                                 .arg(m_failingSince.elapsed() / 1000);
    }
    emit frameReady();
    return true;
}

} // namespace Quor::Ferlo::Engine::FFmpeg
