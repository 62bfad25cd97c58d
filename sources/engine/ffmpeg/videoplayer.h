#pragma once

#include "engine/ffmpeg/streamstate.h"

#include <QOpenGLBuffer>
#include <QQuickItem>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace Quor::Ferlo::Engine::FFmpeg {

class RenderThead;
class Stream;

// Where a picture of this size is drawn inside an area: scaled to fit with
// its aspect ratio kept, centred (letterboxed or pillarboxed). The size is
// rounded to the nearest pixel, the offsets truncated.
QRect fitPicture(const QSize &picture, const QSizeF &area);

// The QML item that shows one camera stream. It owns a RenderThead and, from
// its first play, a Stream decoding on that thread; each new RGBA picture is
// copied through a pixel-unpack buffer into a texture and drawn by
// fitPicture. It asks for a frame only when a picture arrives or its size
// changes. Destroying the player returns at once: the stream is aborted
// and deleted on its own thread, and the thread is retired to the
// VideoThreadsDestroyer.
class VideoPlayer : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "VideoPlayer")
    Q_PROPERTY(Quor::Ferlo::Engine::FFmpeg::StreamState::Enum streamState READ streamState WRITE setStreamState
                   NOTIFY streamStateChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    // Why the stream does not play (a StreamState::Cause) and its detail:
    // set when an opening or a read fails, kept through the next tries,
    // NoCause once pictures come and after stop().
    Q_PROPERTY(int cause READ cause NOTIFY causeChanged)
    Q_PROPERTY(QString causeDetail READ causeDetail NOTIFY causeChanged)
    // Whether the picture shown is the camera's of now: a picture came since
    // the stream last opened. Running alone is not enough: a camera that is
    // back may open well before its next picture, and until then the last
    // one stays drawn, frozen.
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)

public:
    explicit VideoPlayer(QQuickItem *parent = nullptr);
    ~VideoPlayer() override;

    StreamState::Enum streamState() const { return m_streamState; }
    void setStreamState(Quor::Ferlo::Engine::FFmpeg::StreamState::Enum state);

    QString url() const { return m_url; }
    // A stream that already exists keeps the address it was created with.
    void setUrl(const QString &url);

    int cause() const { return m_cause; }
    QString causeDetail() const { return m_causeDetail; }
    bool live() const { return m_live; }

signals:
    void streamStateChanged(Quor::Ferlo::Engine::FFmpeg::StreamState::Enum state);
    void urlChanged(QString url);
    void causeChanged();
    void liveChanged(bool live);

public slots:
    void play();
    void stop();

protected:
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    void setCause(int cause, const QString &detail);
    void pictureArrived();
    void setLive(bool live);

    QString m_url;
    int m_cause = StreamState::NoCause;
    QString m_causeDetail;
    StreamState::Enum m_streamState = StreamState::Stopped;
    bool m_live = false;
    RenderThead *m_renderThread;
    Stream *m_stream = nullptr;
    QOpenGLBuffer m_pixelBuffer{QOpenGLBuffer::PixelUnpackBuffer};
};

} // namespace Quor::Ferlo::Engine::FFmpeg
