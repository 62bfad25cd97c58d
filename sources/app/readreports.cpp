#include "app/readreports.h"

#include <QDebug>

namespace Quor::Ferlo::ReadReports {

namespace {

thread_local quint64 reports = 0;
thread_local Collector *collector = nullptr;

} // namespace

void report(const QString &text, QtMsgType level)
{
    ++reports;
    if (collector) {
        collector->m_texts.append(text);
        return;
    }
    const QMessageLogger logger(nullptr, 0, nullptr);
    switch (level) {
    case QtDebugMsg: logger.debug() << text; break;
    case QtInfoMsg: logger.info() << text; break;
    case QtWarningMsg: logger.warning() << text; break;
    default: logger.critical() << text; break;
    }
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
    collector = m_outer;
}

} // namespace Quor::Ferlo::ReadReports
