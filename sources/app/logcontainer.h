#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <deque>
#include <mutex>

namespace Quor::Ferlo {

// Keeps the critical and fatal messages of the process as JSON records for the
// error bar and the log bar ("type", "message", "context", "dt"). One per
// process (instance()), published to QML as "logContainer".
//
// It holds the newest maxRecords records: an older one is dropped and
// counted, so a flood of messages cannot grow the process without bound.
//
// append() may be called on any thread; the records are behind a lock of the
// container's own. The signals are always emitted on the container's thread:
// records kept on another thread are announced by a queued call, at most one
// waiting at a time.
class LogContainer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool empty READ isEmpty NOTIFY emptyChanged)
    Q_PROPERTY(bool changed READ hasChanged NOTIFY chChanged)

public:
    static constexpr int maxRecords = 1000;

    explicit LogContainer(QObject *parent = nullptr);
    ~LogContainer() override;

    // The process-wide container; null once it has been destroyed at exit.
    static LogContainer *instance();

    bool isEmpty() const;
    // A record arrived since the records were last fetched with errors().
    bool hasChanged() const;

    // Keeps critical and fatal messages; the other types are ignored.
    void append(QtMsgType type, const QMessageLogContext &context, const QString &message);

    // How many records were dropped to keep the newest maxRecords.
    quint64 dropped() const;

    // A copy of the records, after dropped ones a first record (type
    // QtWarningMsg) that says how many; clears "changed".
    Q_INVOKABLE QJsonArray errors();
    // Asks for a file name and writes the records there (see saveToFile).
    Q_INVOKABLE void save();
    Q_INVOKABLE void sendMail();

    // Writes one line per record of errors(): type name, message and context. ".txt" is
    // appended unless the name already ends with it. False when the file
    // cannot be written.
    bool saveToFile(const QString &fileName) const;

    // "QtWarningMsg", "QtCriticalMsg", "QtFatalMsg" and so on; "Unknown" otherwise.
    static QString typeName(int type);

signals:
    void emptyChanged();
    void chChanged();

private slots:
    void announceAppended();

private:
    mutable std::mutex m_mutex;
    QJsonArray recordsLocked() const;
    void emitChanged();

    std::deque<QJsonObject> m_records;
    quint64 m_dropped = 0;
    bool m_changed = false;
    bool m_announceQueued = false;
};

} // namespace Quor::Ferlo
