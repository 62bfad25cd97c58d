/*
 * Routes each report either to the innermost Collector on the current thread or straight to the Qt
 * log. The counter and the collector pointer are thread-local, so no locking is needed and threads
 * do not see each other's reports.
 */
#include "app/readreports.h"

#include <QDebug>

namespace Quor::Ferlo::ReadReports {

namespace {

thread_local quint64 reports = 0;
thread_local Collector *collector = nullptr;

// QtInfoMsg is numbered after QtFatalMsg.
int severity(QtMsgType level)
{
    // Debug, info, warning, critical and fatal become 0 to 4; a warning, numbered 1 by Qt, moves
    // to 2 to leave 1 for info.
    return level == QtInfoMsg ? 1 : level == QtDebugMsg ? 0 : int(level) + 1;
}

void logAt(QtMsgType level, const QString &text, bool plain)
{
    const QMessageLogger logger(nullptr, 0, nullptr);
    // A fatal level goes out through critical(), so logging it does not abort the process.
    QDebug stream = level == QtDebugMsg     ? logger.debug()
                    : level == QtInfoMsg    ? logger.info()
                    : level == QtWarningMsg ? logger.warning()
                                            : logger.critical();
    if (plain)
        stream.noquote();
    stream << text;
}

} // namespace

void report(const QString &text, QtMsgType level)
{
    ++reports;
    if (collector) {
        if (collector->m_texts.size() < Collector::keptTexts)
            collector->m_texts.append(text);
        ++collector->m_count;
        if (severity(level) > severity(collector->m_worst))
            collector->m_worst = level;
        return;
    }
    logAt(level, text, false);
}

quint64 count()
{
    return reports;
}

Collector::Collector() : m_outer(collector)
{
    collector = this;
}

Collector::~Collector()
{
    // Restores the enclosing collector, which requires nested collectors to be destroyed in
    // reverse order of creation, on the thread that made them.
    collector = m_outer;
}

QString Collector::summary(int first) const
{
    if (m_count == 0)
        return QString();
    QString text = m_texts.mid(0, first).join(QStringLiteral("; "));
    // With first = 3, five reports give three texts and "(5 reports in all)"; two reports give
    // both texts and no suffix.
    if (m_count > quint64(qMin(first, m_texts.size())))
        text += QStringLiteral(" (%1 reports in all)").arg(m_count);
    return text;
}

void Collector::logSummary(const QString &subject) const
{
    if (m_count > 0)
        logAt(m_worst, subject + QStringLiteral(": ") + summary(), true);
}

} // namespace Quor::Ferlo::ReadReports
