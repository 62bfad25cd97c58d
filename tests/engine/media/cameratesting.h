#pragma once

// What the window shows of a camera's picture, for the window tests of the
// camera gadget and viewer. Header-only.
#include "engine/ffmpeg/videoplayer.h"
#include "engine/rtspserver.h"

#include <QImage>
#include <QQuickItem>
#include <QRect>

namespace TestSupport {

inline QRect sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

// Where the window draws the test server's 320 x 240 picture inside a video item.
inline QRect drawnPicture(const QQuickItem *video)
{
    QRect drawn = Quor::Ferlo::Engine::FFmpeg::fitPicture(QSize(320, 240), QSizeF(video->width(), video->height()));
    drawn.translate(sceneRect(video).topLeft());
    return drawn;
}

// Whether the window shows the test pattern's colour bars across drawn.
inline bool showsColourBars(const QImage &image, const QRect &drawn)
{
    const QVector<QColor> bars = smpteBars();
    const int y = drawn.top() + drawn.height() / 4;
    for (int i = 0; i < bars.size(); ++i) {
        const int x = drawn.left() + int((i + 0.5) * drawn.width() / bars.size());
        if (!nearColour(image.pixelColor(x, y), bars[i]))
            return false;
    }
    return true;
}

// The test pattern's corner of noise (its bottom right quarter), which
// changes with every picture: the same on two grabs, the picture stood.
inline QImage patternNoise(const QImage &image, const QRect &drawn)
{
    const QRect noise(drawn.left() + drawn.width() * 3 / 4 + 2, drawn.top() + drawn.height() * 3 / 4 + 2,
                      drawn.width() / 4 - 4, drawn.height() / 4 - 4);
    return image.copy(noise);
}

} // namespace TestSupport
