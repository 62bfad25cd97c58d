#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Quor::Ferlo::ReadReports {

// A problem met while reading data (a member of the wrong kind, a missing
// one, an enumeration key nobody declared): logged at the level given
// (critical unless told) with no source location, the text streamed as a
// string (so the log shows it between double quotes), unless a Collector on
// this thread keeps it.
void report(const QString &text, QtMsgType level = QtCriticalMsg);

// How many reports this thread has made, kept or logged.
quint64 count();

// While one lives on this thread, the reports are kept here instead of
// logged: a reader that drops a message from outside names the reasons in
// one line of its own, as often as it sees fit. Nested collectors each keep
// their own. Only the first keptTexts texts are kept, the rest counted: an
// answer from outside may hold millions of faults.
class Collector
{
public:
    static constexpr int keptTexts = 8;

    Collector();
    ~Collector();
    Collector(const Collector &) = delete;
    Collector &operator=(const Collector &) = delete;

    // The first texts, in the order they were reported.
    const QStringList &texts() const { return m_texts; }
    // How many reports came, kept or not.
    quint64 count() const { return m_count; }
    // The first few texts joined by "; ", with "(N reports in all)" after
    // them when more came; empty without reports.
    QString summary(int first = 3) const;
    // Logs "<subject>: <summary>" once at the level of the worst report,
    // when there were reports.
    void logSummary(const QString &subject) const;

private:
    friend void report(const QString &text, QtMsgType level);

    QStringList m_texts;
    quint64 m_count = 0;
    QtMsgType m_worst = QtDebugMsg;
    Collector *m_outer;
};

} // namespace Quor::Ferlo::ReadReports
