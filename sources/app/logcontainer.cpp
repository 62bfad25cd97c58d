/*
 * Turns critical and fatal messages into JSON records in a bounded queue and hands them out as an
 * array or a text file. append() builds the record first and takes m_mutex just to change the
 * queue, the dropped count and the flags. Signals go out after the lock is released, because a
 * slot that calls back into isEmpty() or errors() would deadlock on the non-recursive mutex.
 * Records from another thread reach emitChanged() through a queued announceAppended(). Fetching
 * with errors() clears the changed flag, while saveToFile() leaves it alone.
 */
#include "app/logcontainer.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QJsonObject>
#include <QTextCodec>
#include <QTextStream>
#include <QThread>

namespace Quor::Ferlo {

namespace {

Q_GLOBAL_STATIC(LogContainer, processContainer)

// Created with the other process-wide state before main runs, so that it
// belongs to the main thread whatever thread logs first.
const bool containerReady = (processContainer(), true);

} // namespace

LogContainer::LogContainer(QObject *parent)
    : QObject(parent)
{
}

LogContainer::~LogContainer() = default;

LogContainer *LogContainer::instance()
{
    return processContainer.isDestroyed() ? nullptr : processContainer();
}

bool LogContainer::isEmpty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records.empty();
}

bool LogContainer::hasChanged() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changed;
}

void LogContainer::append(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;

    // Qt leaves the file and function pointers null when message context is compiled out, so both
    // fall back to an empty string.
    const QString where = QStringLiteral("in file %1, function %2, line %3")
                              .arg(QString::fromUtf8(context.file ? context.file : ""),
                                   QString::fromUtf8(context.function ? context.function : ""))
                              .arg(context.line);
    const QJsonObject record{
        {QStringLiteral("type"), int(type)},
        {QStringLiteral("message"), message},
        {QStringLiteral("context"), where},
        {QStringLiteral("dt"), QDateTime::currentDateTime().toString(Qt::TextDate)},
    };
    const bool onOwnThread = QThread::currentThread() == thread();
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Room is made before adding, so the queue never exceeds maxRecords: with 1000 kept, the
        // next record pushes out the oldest and m_dropped goes from 0 to 1.
        if (m_records.size() >= size_t(maxRecords)) {
            m_records.pop_front();
            ++m_dropped;
        }
        m_records.push_back(record);
        m_changed = true;
        if (!onOwnThread) {
            // One call waits for every record kept meanwhile: a flood from
            // another thread must not queue an event per line.
            post = !m_announceQueued;
            m_announceQueued = true;
        }
    }

    if (onOwnThread)
        emitChanged();
    else if (post)
        QMetaObject::invokeMethod(this, "announceAppended", Qt::QueuedConnection);
}

void LogContainer::announceAppended()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before the signals go out, so a record that another thread appends while the
        // slots run queues a fresh announcement instead of going unannounced.
        m_announceQueued = false;
    }
    emitChanged();
}

void LogContainer::emitChanged()
{
    emit chChanged();
    emit emptyChanged();
}

quint64 LogContainer::dropped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

// The caller must hold m_mutex. It is not taken here, since the callers need the copy and their
// other changes under one lock.
QJsonArray LogContainer::recordsLocked() const
{
    QJsonArray records;
    if (m_dropped > 0) {
        // front() is valid here: records leave the queue only in append(), which adds one straight
        // after, so a non-zero m_dropped implies a non-empty queue. The notice takes the time of
        // the oldest record still kept.
        records.append(QJsonObject{
            {QStringLiteral("type"), int(QtWarningMsg)},
            {QStringLiteral("message"), QStringLiteral("%1 earlier messages dropped").arg(m_dropped)},
            {QStringLiteral("context"), QString()},
            {QStringLiteral("dt"), m_records.front().value(QLatin1String("dt"))},
        });
    }
    for (const QJsonObject &record : m_records)
        records.append(record);
    return records;
}

QJsonArray LogContainer::errors()
{
    QJsonArray copy;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared under the same lock as the copy: a record arriving later sets the flag again, so
        // it cannot be marked as fetched without being in the copy.
        m_changed = false;
        copy = recordsLocked();
    }
    emit chChanged();
    return copy;
}

void LogContainer::save()
{
    const QString name = QFileDialog::getSaveFileName(nullptr, tr("Save File"), QString(), tr("Text file (*.txt)"));
    if (name.isEmpty())
        return;
    saveToFile(name);
}

void LogContainer::sendMail()
{
}

bool LogContainer::saveToFile(const QString &fileName) const
{
    QString name = fileName;
    if (!name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        name += QLatin1String(".txt");
    QFile file(name);
    // Binary mode: the lines end in CR LF on every platform.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    QJsonArray records;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied under the lock and written after it, so slow disk output does not hold up threads
        // that are logging.
        records = recordsLocked();
    }
    QTextStream out(&file);
    // Qt 5 text streams default to the locale's codec, so UTF-8 is set explicitly.
    out.setCodec(QTextCodec::codecForName("UTF-8"));
    for (const QJsonValue &value : qAsConst(records)) {
        const QJsonObject record = value.toObject();
        out << typeName(record.value(QLatin1String("type")).toInt(-1)) << ": "
            << record.value(QLatin1String("message")).toString() << ' '
            << record.value(QLatin1String("context")).toString() << "\r\n";
    }
    out.flush();
    // Checked after the flush, because a write error can stay hidden while text is still buffered.
    return file.error() == QFileDevice::NoError;
}

QString LogContainer::typeName(int type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("QtDebugMsg");
    case QtInfoMsg:
        return QStringLiteral("QtInfoMsg");
    case QtWarningMsg:
        return QStringLiteral("QtWarningMsg");
    case QtCriticalMsg:
        return QStringLiteral("QtCriticalMsg");
    case QtFatalMsg:
        return QStringLiteral("QtFatalMsg");
    }
    return QStringLiteral("Unknown");
}

} // namespace Quor::Ferlo
