#include "engine/ffmpeg/videolibrary.h"

#include "engine/ffmpeg/ffmpegapi.h"
#include "engine/ffmpeg/videothreadsdestroyer.h"

#include <QSharedPointer>
#include <QThread>

namespace Quor::Ferlo::Engine::FFmpeg {

namespace {

// Released at process exit when deinit was not called.
QSharedPointer<VideoThreadsDestroyer> &destroyerInstance()
{
    static QSharedPointer<VideoThreadsDestroyer> instance;
    return instance;
}

} // namespace

void init()
{
    // FFmpeg itself is opened by the first stream (ffmpegapi.h), which also
    // routes its messages and starts its network layer.
    destroyerInstance().reset(new VideoThreadsDestroyer);
}

void deinit()
{
    destroyerInstance().reset();
    stopNetwork();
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
