#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QtGlobal>

#include <mutex>

namespace Quor::Ferlo {

// Receives every finished log line (the log web server); called under
// logMutex() from any thread.
class LogLineSink
{
public:
    virtual ~LogLineSink() = default;
    virtual void pushLogLine(const QString &line) = 0;
};

// The process-wide log lock. It guards the file log, the message handler and
// the hand-over to the log web server. Recursive, because a message issued
// while the handler runs on the same thread enters the handler again. A
// pthread mutex rather than QMutex so that ThreadSanitizer sees it.
using LogMutex = std::recursive_mutex;
LogMutex *logMutex();

// Size after which the current file is closed and the next one opened.
inline constexpr qint64 logFileLimit = 1048576;
// Files per run: "message_0.log" to "message_15.log", reused in turn.
inline constexpr int logFileCount = 16;
// Warnings, criticals and fatals also go to "warning_0.log" to
// "warning_3.log", rotated the same way under a cap of their own.
inline constexpr qint64 warningFileLimit = 262144;
inline constexpr int warningFileCount = 4;

// Purges old run folders, prepares this run's folder, opens "message_0.log"
// and "warning_0.log", writes the banner to both and installs logMessageHandler. Before it and after
// stopFileLog, messages reach only the previously installed handler.
void startFileLog();
// Closes the files and puts back the handler that was installed before startFileLog.
void stopFileLog();
// The installed handler: prefix, standard output, files (with rotation; the
// warnings file only for warnings and worse), log container and log web server, all under logMutex().
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// The per-user data folder of the application; run folders live under it.
QDir logRootFolder();
// This run's folder: logRootFolder() plus the run's identifier in braces. It is
// also the run's scratch folder (unpacked media, project QML). May not exist yet.
QDir sessionFolder();

// "(DD) ", "(WW) ", "(CC) ", "(FF) " or "(II)" (info texts bring their own blank).
QString logLinePrefix(QtMsgType type);
// The four identification lines at the top of a run's first file.
QString aboutText();
QString operatingSystemLine();

// Removes every run folder ("{…}") under root whose metadata changed more than
// two midnights before now; other folders are never touched. Returns how many
// were removed.
int purgeLogFolders(const QDir &root, const QDateTime &now);

// Log web server that receives every finished line; null for none. The server
// clears itself when destroyed.
void setLogWebServer(LogLineSink *server);
void clearLogWebServer(LogLineSink *server);

// The handler's two hand-overs, callable on their own (both under logMutex()).
void logToContainer(QtMsgType type, const QMessageLogContext &context, const QString &message);
void logToWebServer(const QString &line);

// The rotation thresholds; logFileLimit and warningFileLimit unless a test
// lowers them.
void setLogFileLimit(qint64 bytes);
void setWarningFileLimit(qint64 bytes);

// Lower-level file handling; the caller holds logMutex().
// Opens "message_<number>.log" in folder emptied; false when it cannot be opened.
bool openLogFile(const QDir &folder, int number);
void closeLogFile();

} // namespace Quor::Ferlo
