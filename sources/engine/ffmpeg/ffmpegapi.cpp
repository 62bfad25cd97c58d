/*
 * Opens the FFmpeg libraries on the first api() call, fills the function table from them and sends
 * FFmpeg's error messages to the log. Streams get the table from api(), which also brings the
 * network layer up, while openedApi() and stopNetwork() only use what is already open. The table
 * is shared by all threads and does not change once published; quietness is kept per thread.
 */
#include "engine/ffmpeg/ffmpegapi.h"

#include "engine/ffmpeg/streamaddress.h"

#include <QDebug>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdarg>

namespace Quor::Ferlo::Engine::FFmpeg {

namespace {

struct Opened
{
    Api api;
    bool complete = false;
    QString error;
};

// Points into the static result inside api() and is set only when every function was found, so a
// non-null table is complete.
std::atomic<const Api *> s_opened{nullptr};
std::atomic_bool s_networkUp{false};
QMutex s_networkMutex;
thread_local bool t_quiet = false;

// FFmpeg writes to stderr by default, which bypasses the log and may repeat
// an address with its password. Only errors pass, scrubbed, at debug level:
// a camera that is away must not flood the operator's error bar.
void forwardFFmpegMessage(void *context, int level, const char *format, va_list args)
{
    const Api *ff = s_opened.load();
    // FFmpeg's less severe levels have higher numbers. Until api() has published the table there
    // is no formatter to call, and the message is dropped.
    if (level > AV_LOG_ERROR || !ff || t_quiet)
        return;
    char line[1024];
    int printPrefix = 1;
    va_list copy;
    // Formatting uses up an argument list, so it works on a copy and the caller's list stays as it
    // was.
    va_copy(copy, args);
    ff->av_log_format_line2(context, level, format, copy, line, int(sizeof line), &printPrefix);
    va_end(copy);
    const QString text = withoutCredentials(QString::fromUtf8(line).trimmed());
    if (!text.isEmpty())
        qDebug().noquote() << "FFmpeg:" << text;
}

Opened openLibraries()
{
    Opened opened;
    // Never unloaded: FFmpeg keeps process-wide state.
    QLibrary avutil(QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR);
    QLibrary avcodec(QStringLiteral("avcodec"), LIBAVCODEC_VERSION_MAJOR);
    QLibrary avformat(QStringLiteral("avformat"), LIBAVFORMAT_VERSION_MAJOR);
    QLibrary swscale(QStringLiteral("swscale"), LIBSWSCALE_VERSION_MAJOR);
    for (QLibrary *library : {&avutil, &avcodec, &avformat, &swscale}) {
        if (!library->load()) {
            opened.error = library->errorString();
            return opened;
        }
    }
    // Names are collected rather than stopping at the first, so one message lists every missing
    // function.
    QStringList missing;
#define PAVIK_FFMPEG_RESOLVE(library, name)                                                                            \
    opened.api.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                                   \
    if (!opened.api.name)                                                                                              \
        missing << QStringLiteral(#name);
    PAVIK_FFMPEG_FUNCTIONS(PAVIK_FFMPEG_RESOLVE)
#undef PAVIK_FFMPEG_RESOLVE
    if (!missing.isEmpty()) {
        opened.error = QStringLiteral("FFmpeg lacks %1").arg(missing.join(QStringLiteral(", ")));
        return opened;
    }
    opened.complete = true;
    return opened;
}

} // namespace

const Api *api(QString *error)
{
    // Runs once, and threads arriving meanwhile wait for it. A failure is kept too: later calls
    // return null with the same error and do not try the libraries again.
    static const Opened opened = [] {
        Opened result = openLibraries();
        if (result.complete) {
            result.api.av_log_set_callback(&forwardFFmpegMessage);
        } else {
            qWarning().noquote() << "Camera video unavailable:" << result.error;
        }
        return result;
    }();
    if (!opened.complete) {
        if (error)
            *error = opened.error;
        return nullptr;
    }
    s_opened.store(&opened.api);
    // The first check spares later calls the lock; the second, under the lock, keeps two threads
    // from both starting the network.
    if (!s_networkUp.load()) {
        QMutexLocker locker(&s_networkMutex);
        if (!s_networkUp.load()) {
            opened.api.avformat_network_init();
            s_networkUp.store(true);
        }
    }
    return &opened.api;
}

const Api *openedApi()
{
    return s_opened.load();
}

QuietMessages::QuietMessages(bool quiet)
    : m_before(t_quiet)
{
    // An inner object given false cannot undo an outer quiet one. Each restores what it found, so
    // they must end in reverse order on the thread that made them.
    t_quiet = m_before || quiet;
}

QuietMessages::~QuietMessages()
{
    t_quiet = m_before;
}

void stopNetwork()
{
    const Api *ff = s_opened.load();
    // Takes the same lock as the start in api(), so each shutdown matches one start and a second
    // call does nothing.
    QMutexLocker locker(&s_networkMutex);
    if (ff && s_networkUp.load()) {
        ff->avformat_network_deinit();
        s_networkUp.store(false);
    }
}

} // namespace Quor::Ferlo::Engine::FFmpeg
