/*
 * Carries a camera stream from its decoding thread to the screen. play() creates the Stream on the
 * render thread, and its queued signals bring state, cause and picture arrivals back to the item's
 * thread. An arrival only schedules a repaint; updatePaintNode then takes the frame under the
 * stream's lock, uploads it and fits the node's rectangle. The stream and its thread are kept
 * across stop() and let go only in the destructor.
 */
#include "engine/ffmpeg/videoplayer.h"

#include "engine/ffmpeg/renderthead.h"
#include "engine/ffmpeg/stream.h"
#include "engine/ffmpeg/texturenode.h"
#include "engine/ffmpeg/videolibrary.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <cstring>

namespace Quor::Ferlo::Engine::FFmpeg {

// The smaller of the two ratios wins, so neither side overflows the area. A 1920x1080 picture in
// 800x600 gives min(0.556, 0.417), hence 800x450 at left 0, top 75.
QRect fitPicture(const QSize &picture, const QSizeF &area)
{
    // Also keeps the divisions below from dividing by zero.
    if (picture.width() <= 0 || picture.height() <= 0)
        return QRect();
    const qreal scale = std::min(area.height() / picture.height(), area.width() / picture.width());
    const int width = qRound(picture.width() * scale);
    const int height = qRound(picture.height() * scale);
    const int left = int((area.width() - width) / 2);
    const int top = int((area.height() - height) / 2);
    return QRect(left, top, width, height);
}

VideoPlayer::VideoPlayer(QQuickItem *parent)
    : QQuickItem(parent)
    , m_renderThread(new RenderThead)
{
    setFlag(ItemHasContents, true);
    m_pixelBuffer.setUsagePattern(QOpenGLBuffer::StreamDraw);
}

VideoPlayer::~VideoPlayer()
{
    // The stream lives on the render thread, so it is not deleted directly. Abort and deferred
    // deletion both come before retireThread() asks the thread to quit; the pending deletion is
    // then carried out there at the latest as the thread finishes.
    if (m_stream) {
        m_stream->requestAbort();
        m_stream->deleteLater();
        m_stream = nullptr;
    }
    retireThread(m_renderThread);
    m_renderThread = nullptr;
}

void VideoPlayer::setStreamState(StreamState::Enum state)
{
    if (m_streamState == state)
        return;
    m_streamState = state;
    emit streamStateChanged(state);
    // Entering Running does not make the player live; the next picture does that in
    // pictureArrived().
    if (state != StreamState::Running)
        setLive(false);
}

// The stream's signals arrive in the order it sent them: a picture of an
// earlier opening comes before the state that ended it.
void VideoPlayer::pictureArrived()
{
    update();
    if (m_streamState == StreamState::Running)
        setLive(true);
}

// liveChanged goes out before the cause is cleared, so a listener that reads cause() there still
// sees the old one.
void VideoPlayer::setLive(bool live)
{
    if (m_live == live)
        return;
    m_live = live;
    emit liveChanged(live);
    // Only now: cleared while the old picture still stood, the cause would
    // leave a frozen picture without a word.
    if (live)
        setCause(StreamState::NoCause, QString());
}

void VideoPlayer::setCause(int cause, const QString &detail)
{
    if (m_cause == cause && m_causeDetail == detail)
        return;
    // Both values are stored before the one signal they share, so a listener never reads a new
    // cause with an old detail.
    m_cause = cause;
    m_causeDetail = detail;
    emit causeChanged();
}

void VideoPlayer::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged(url);
}

void VideoPlayer::play()
{
    if (!m_stream) {
        m_stream = new Stream(m_url);
        connect(m_stream, &Stream::stateChanged, this, &VideoPlayer::setStreamState, Qt::QueuedConnection);
        connect(m_stream, &Stream::failed, this, &VideoPlayer::setCause, Qt::QueuedConnection);
        // A frame is drawn when a picture arrives, never in a loop: a player
        // waiting for its camera draws nothing.
        connect(m_stream, &Stream::frameReady, this, &VideoPlayer::pictureArrived, Qt::QueuedConnection);
        // Serves the first start, when the thread is not running yet: the stream begins to play
        // once the thread is up.
        connect(m_renderThread, &QThread::started, m_stream, &Stream::play, Qt::QueuedConnection);
        m_stream->moveToThread(m_renderThread);
    }
    if (!m_renderThread->isRunning()) {
        m_renderThread->start();
        // Without this return the first start would queue Stream::play twice, once through started
        // and once below.
        return;
    }
    QMetaObject::invokeMethod(m_stream, &Stream::play, Qt::QueuedConnection);
}

void VideoPlayer::stop()
{
    setCause(StreamState::NoCause, QString());
    if (m_stream) {
        Stream *stream = m_stream;
        // The lambda holds the stream and not the item, which may be gone when the call runs. With
        // the stream as context, the call is dropped if the stream is deleted first.
        QMetaObject::invokeMethod(stream, [stream] { stream->stop(); }, Qt::QueuedConnection);
    }
}

void VideoPlayer::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // The picture is fitted to the item's size.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// Qt calls this on the scene-graph thread with the GL context current and the GUI thread blocked,
// so the item's members can be read without a lock; only the frame shared with the decoding thread
// needs one.
QSGNode *VideoPlayer::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<TextureNode *>(oldNode);
    if (!node) {
        m_pixelBuffer.create();
        node = new TextureNode;
    }
    if (!m_stream) {
        node->setRect(QRectF());
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }

    QMutexLocker locker(&m_stream->frameLock());
    const QSize size = m_stream->lockedFrameSize();
    if (m_stream->hasNewFrame()) {
        // Cleared even when the size check below turns the frame down, so the same frame is not
        // tried again at the next paint.
        m_stream->clearNewFrame();
        const QByteArray &rgba = m_stream->rgbaBuffer();
        const int bytes = rgba.size();
        // Size and bytes change together under the lock; check anyway, as
        // GL would read past a short buffer.
        if (bytes == size.width() * size.height() * 4 && m_pixelBuffer.bind()) {
            // A 1920x1080 picture takes 8294400 bytes. While that number stays the same the
            // storage is reused, and invalidating the range lets the driver avoid waiting for an
            // earlier upload.
            if (m_pixelBuffer.size() == bytes) {
                void *target = m_pixelBuffer.mapRange(0, bytes, QOpenGLBuffer::RangeWrite
                                                                    | QOpenGLBuffer::RangeInvalidate);
                if (target) {
                    std::memcpy(target, rgba.constData(), size_t(bytes));
                    m_pixelBuffer.unmap();
                } else {
                    m_pixelBuffer.write(0, rgba.constData(), bytes);
                }
            } else {
                m_pixelBuffer.allocate(rgba.constData(), bytes);
            }
            // The pixels are in the GL buffer now, so the decoder need not wait for the texture
            // upload.
            locker.unlock();
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            node->frame()->bind();
            // With an unpack buffer bound, the null pointer means offset 0 in that buffer. The
            // buffer must therefore stay bound until this call is done, and be released afterwards
            // so that other uploads do not read from it.
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width(), size.height(), 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, nullptr);
            gl->glBindTexture(GL_TEXTURE_2D, 0);
            m_pixelBuffer.release();
            node->frame()->setHasImage();
        }
    }
    locker.unlock();

    node->frame()->setSize(size);
    // Nothing is drawn before the first picture: an empty texture would show
    // as a black block.
    const QRectF fitted = node->frame()->hasImage() ? QRectF(fitPicture(size, QSizeF(width(), height())))
                                                    : QRectF();
    // QRectF compares fuzzily.
    if (node->rect() == fitted) {
        // The rectangle is the same but the texture's content may not be, so the node still has to
        // be marked for drawing.
        node->markDirty(QSGNode::DirtyMaterial);
    } else {
        node->setRect(fitted);
        node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    }
    return node;
}

} // namespace Quor::Ferlo::Engine::FFmpeg
