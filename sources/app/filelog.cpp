/*
 * Fans each Qt message out to standard output, two rotating file series, the log container and a
 * line sink. All functions work on one process-wide state under a recursive mutex. Starting purges
 * stale run folders, empties this run's folder of logs, opens both series with a banner and only
 * then installs the handler; stopping closes the files and restores the earlier handler. From then
 * on the handler turns a message into one prefixed line and passes it along, and a series moves to
 * its next file when a line takes it past its limit.
 */
#include "app/filelog.h"

#include "app/logcontainer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextCodec>
#include <QTextStream>
#include <QUuid>

#include <cstdio>
#include <memory>

namespace Quor::Ferlo {

namespace {

// Files are written in the code page the log readers of the installation expect.
const char logCodecName[] = "Windows-1251";

// One rotating series of files in the run's folder: "<stem>_0.log" to
// "<stem>_<count - 1>.log", each closed once a line takes it past the limit.
struct RotatingFile
{
    const char *stem;
    int count;
    qint64 limit;
    std::unique_ptr<QFile> file;
    std::unique_ptr<QTextStream> stream;
    // Counts rotations since the start and is not wrapped itself; the file number is this value
    // modulo count.
    int rotationCounter = 0;
};

struct LogState
{
    LogMutex mutex;
    const QUuid instanceId = QUuid::createUuid();
    RotatingFile messages{"message", logFileCount, logFileLimit};
    // Warnings and worse only: a busy packet log never rotates them away.
    RotatingFile warnings{"warning", warningFileCount, warningFileLimit};
    QtMessageHandler previousHandler = nullptr;
    // Tells whether previousHandler holds a handler to put back, so repeated starts and stops stay
    // balanced.
    bool installed = false;
    LogLineSink *server = nullptr;
};

// Never destroyed: a message issued during static destruction still finds the lock.
LogState &state()
{
    static LogState *const s = new LogState;
    return *s;
}

// Created with the other process-wide state, before main runs.
const bool stateReady = (state(), true);

void setStreamCodec(QTextStream &stream)
{
    // Without this codec the stream keeps its default encoding. Characters the code page lacks are
    // written as replacements.
    if (QTextCodec *codec = QTextCodec::codecForName(logCodecName))
        stream.setCodec(codec);
}

bool openRotating(RotatingFile &target, const QDir &folder, int number)
{
    // The stream points at the old file and flushes into it when destroyed, so it must go before
    // the file is replaced.
    target.stream.reset();
    target.file = std::make_unique<QFile>(
        folder.filePath(QStringLiteral("%1_%2.log").arg(QLatin1String(target.stem)).arg(number)));
    // Truncate empties a reused file, so its position starts at 0 and measures this round only. On
    // failure the stream stays null, which makes writeRotating skip this series.
    if (!target.file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Truncate | QIODevice::Text))
        return false;
    target.stream = std::make_unique<QTextStream>(target.file.get());
    setStreamCodec(*target.stream);
    return true;
}

void closeRotating(RotatingFile &target)
{
    target.stream.reset();
    if (target.file)
        target.file->close();
    target.file.reset();
}

void writeRotating(RotatingFile &target, const QString &line)
{
    if (!target.stream || !target.stream->device())
        return;
    *target.stream << line << '\n';
    // Flushed before the size check, since text still buffered in the stream would not show in the
    // file's position.
    target.stream->flush();
    // The line that crosses the limit stays in the old file.
    if (target.file->pos() > target.limit) {
        // With 16 files, the rotation that follows "message_15.log" raises the counter to 16, and
        // 16 % 16 reopens "message_0.log" emptied, banner included.
        closeRotating(target);
        ++target.rotationCounter;
        // A file that cannot be opened ends that file's log for the run.
        openRotating(target, sessionFolder(), target.rotationCounter % target.count);
    }
}

void writeBanner(QTextStream &out, const QDateTime &started)
{
    out << "" << '\n'
        << aboutText() << '\n'
        << "Markers:" << '\n'
        << "(DD) debug," << '\n'
        << "(WW) warning," << '\n'
        << "(CC) critical," << '\n'
        << "(FF) fatal," << '\n'
        << "(II) info." << '\n'
        << operatingSystemLine() << '\n'
        << QStringLiteral("Runned at %1.").arg(started.toString(Qt::ISODateWithMs)) << '\n'
        << '\n';
    out.flush();
}

} // namespace

LogMutex *logMutex()
{
    return &state().mutex;
}

QDir logRootFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QDir sessionFolder()
{
    // The braces matter: purgeLogFolders finds run folders by the pattern "{*}".
    return QDir(QDir::toNativeSeparators(logRootFolder().path() + QLatin1Char('/')
                                         + state().instanceId.toString(QUuid::WithBraces)));
}

QString logLinePrefix(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("(DD) ");
    case QtWarningMsg:
        return QStringLiteral("(WW) ");
    case QtCriticalMsg:
        return QStringLiteral("(CC) ");
    case QtFatalMsg:
        return QStringLiteral("(FF) ");
    case QtInfoMsg:
        return QStringLiteral("(II)");
    }
    // Reached only by a value outside the enumeration; such a line gets no prefix.
    return QString();
}

QString aboutText()
{
    return QObject::tr("%1 %2\nBuilt on %3 at %4.\nBased on Qt %5.\nSee also %6\n")
        .arg(QStringLiteral("QFerlo"), QCoreApplication::applicationVersion(),
             QStringLiteral(__DATE__), QStringLiteral(__TIME__), QString::fromLatin1(qVersion()),
             QStringLiteral("https://www.qt.io"));
}

QString operatingSystemLine()
{
    return QStringLiteral("Current Operating System: %1").arg(QSysInfo::prettyProductName());
}

int purgeLogFolders(const QDir &root, const QDateTime &now)
{
    int removed = 0;
    const QFileInfoList folders = root.entryInfoList({QStringLiteral("{*}")}, QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : folders) {
        // daysTo counts date changes, not 24-hour spans: a folder changed Monday at 23:59 is kept
        // through Wednesday (2) and removed from Thursday 00:00 (3). An invalid time gives 0, so
        // that folder stays.
        if (info.metadataChangeTime().daysTo(now) <= 2)
            continue;
        QDir folder(info.absoluteFilePath());
        if (folder.removeRecursively()) {
            ++removed;
            qDebug() << info.absoluteFilePath() << "successfuly removed";
        }
    }
    return removed;
}

bool openLogFile(const QDir &folder, int number)
{
    // Leaves rotationCounter alone: the next rotation is numbered from the counter, not from
    // number, and opens in sessionFolder().
    return openRotating(state().messages, folder, number);
}

void closeLogFile()
{
    closeRotating(state().messages);
}

void setLogFileLimit(qint64 bytes)
{
    // Takes effect with the next line written; a file already past a lowered limit still receives
    // that line, then rotates.
    std::lock_guard<LogMutex> lock(state().mutex);
    state().messages.limit = bytes;
}

void setWarningFileLimit(qint64 bytes)
{
    std::lock_guard<LogMutex> lock(state().mutex);
    state().warnings.limit = bytes;
}

void startFileLog()
{
    LogState &s = state();
    std::lock_guard<LogMutex> lock(s.mutex);

    purgeLogFolders(logRootFolder(), QDateTime::currentDateTime());

    QDir folder = sessionFolder();
    if (folder.exists()) {
        // Only top-level "*.log" files go, because the folder also holds the run's other scratch
        // files.
        const QStringList old = folder.entryList({QStringLiteral("*.log")}, QDir::Files);
        for (const QString &name : old)
            folder.remove(name);
    } else {
        folder.mkpath(QStringLiteral("."));
    }

    // Both files name the same start, so their banners match line for line.
    const QDateTime started = QDateTime::currentDateTime();
    for (RotatingFile *target : {&s.messages, &s.warnings}) {
        target->rotationCounter = 0;
        if (openRotating(*target, folder, 0))
            writeBanner(*target->stream, started);
    }

    // A second start must not install again, or logMessageHandler would be recorded as its own
    // predecessor.
    if (!s.installed) {
        s.previousHandler = qInstallMessageHandler(&logMessageHandler);
        s.installed = true;
    }
}

void stopFileLog()
{
    LogState &s = state();
    std::lock_guard<LogMutex> lock(s.mutex);
    // A thread already waiting in the handler for the lock finds null streams afterwards; its line
    // skips the files but still reaches the other outputs.
    closeRotating(s.messages);
    closeRotating(s.warnings);
    if (s.installed) {
        qInstallMessageHandler(s.previousHandler);
        s.previousHandler = nullptr;
        s.installed = false;
    }
}

void setLogWebServer(LogLineSink *server)
{
    std::lock_guard<LogMutex> lock(state().mutex);
    state().server = server;
}

void clearLogWebServer(LogLineSink *server)
{
    std::lock_guard<LogMutex> lock(state().mutex);
    // The comparison keeps a server that goes away from unregistering another one set after it.
    if (state().server == server)
        state().server = nullptr;
}

void logToContainer(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Takes no lock itself; the handler calls it with the mutex held.
    if (LogContainer *container = LogContainer::instance())
        container->append(type, context, message);
}

void logToWebServer(const QString &line)
{
    // Held throughout the push, so clearLogWebServer on another thread waits until the sink has
    // returned.
    std::lock_guard<LogMutex> lock(state().mutex);
    if (state().server)
        state().server->pushLogLine(line);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogState &s = state();
    std::lock_guard<LogMutex> lock(s.mutex);

    // The container gets the type and bare text, without prefix. A message issued in here
    // re-enters the handler and is written out before the outer line.
    logToContainer(type, context, message);

    const QString line = logLinePrefix(type) + message;

    QByteArray out = line.toUtf8();
    out.append('\n');
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    // Flushed per line because Qt ends the program after a fatal message's handler returns.
    std::fflush(stdout);

    writeRotating(s.messages, line);
    // Compared by name because QtMsgType is not ordered by severity: QtInfoMsg has the highest
    // value.
    if (type != QtDebugMsg && type != QtInfoMsg)
        writeRotating(s.warnings, line);

    logToWebServer(line);
}

} // namespace Quor::Ferlo
