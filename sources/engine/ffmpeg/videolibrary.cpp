#include "engine/ffmpeg/videolibrary.h"

#include "engine/ffmpeg/streamaddress.h"
#include "engine/ffmpeg/streamstate.h"
#include "engine/ffmpeg/videoplayer.h"
#include "engine/ffmpeg/videothreadsdestroyer.h"

#include <QDebug>
#include <QSharedPointer>
#include <QThread>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdarg>

namespace Quor::Ferlo::Engine::FFmpeg {

namespace {

// Released at process exit when deinit was not called.
QSharedPointer<VideoThreadsDestroyer> &destroyerInstance()
{
    static QSharedPointer<VideoThreadsDestroyer> instance;
    return instance;
}

// FFmpeg writes to stderr by default, which bypasses the log and may repeat
// an address with its password. Only errors pass, scrubbed, at debug level:
// a camera that is away must not flood the operator's error bar.
void forwardFFmpegMessage(void *context, int level, const char *format, va_list args)
{
    if (level > AV_LOG_ERROR)
        return;
    char line[1024];
    int printPrefix = 1;
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(context, level, format, copy, line, int(sizeof line), &printPrefix);
    va_end(copy);
    const QString text = withoutCredentials(QString::fromUtf8(line).trimmed());
    if (!text.isEmpty())
        qDebug().noquote() << "FFmpeg:" << text;
}

} // namespace

void init()
{
    // av_register_all is gone from FFmpeg: formats and codecs need no registration.
    avformat_network_init();
    av_log_set_callback(&forwardFFmpegMessage);
    destroyerInstance().reset(new VideoThreadsDestroyer);
}

void deinit()
{
    destroyerInstance().reset();
    avformat_network_deinit();
}

void retireThread(QThread *thread)
{
    if (!thread)
        return;
    if (VideoThreadsDestroyer *destroyer = destroyerInstance().data()) {
        destroyer->addThread(thread);
        return;
    }
    if (thread->wait(0)) { // never started, or already over
        delete thread;
        return;
    }
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->quit();
}

VideoThreadsDestroyer *threadsDestroyer()
{
    return destroyerInstance().data();
}

} // namespace Quor::Ferlo::Engine::FFmpeg
