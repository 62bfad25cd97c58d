#include "engine/awayprocessor.h"

namespace Quor::Ferlo::Engine {

AwayProcessor::AwayProcessor(QObject *parent, int awayMs)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(awayMs);
    connect(&m_timer, &QTimer::timeout, this, &AwayProcessor::away);
    m_timer.start();
}

void AwayProcessor::update()
{
    emit activityNoticed();
    if (!m_locked)
        m_timer.start();
}

void AwayProcessor::lock(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    if (locked)
        m_timer.stop();
    else
        m_timer.start();
    emit isLockedChanged(locked);
}

} // namespace Quor::Ferlo::Engine
