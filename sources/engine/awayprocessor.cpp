/*
 * Turns timer expiry and operator activity into away and back signals. timeout, update and lock
 * change the shared state under the mutex, keep the outcome in a Notice and pass it to notify
 * after the inner block has closed. That block has to end first, since the mutex is not recursive
 * and a receiver calling back in would deadlock.
 */
#include "engine/awayprocessor.h"

#include "system/coreoptions.h"

namespace Quor::Ferlo::Engine {

namespace {

int settingsInterval()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    // Without a CoreOptions instance the interval falls back to 300000 ms, five minutes.
    return options ? options->awayTimeout() : 300000;
}

} // namespace

AwayProcessor::AwayProcessor(QObject *parent)
    : AwayProcessor(settingsInterval(), parent)
{
}

AwayProcessor::AwayProcessor(int intervalMs, QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &AwayProcessor::timeout);
    m_timer.setInterval(intervalMs);
    m_timer.start();
}

bool AwayProcessor::isLocked() const
{
    QMutexLocker locker(&m_mutex);
    return m_lockCount > 0;
}

bool AwayProcessor::isAway() const
{
    QMutexLocker locker(&m_mutex);
    return m_away;
}

bool AwayProcessor::isRunning() const
{
    QMutexLocker locker(&m_mutex);
    return m_timer.isActive();
}

void AwayProcessor::timeout()
{
    Notice notice = Notice::None;
    {
        QMutexLocker locker(&m_mutex);
        // While locked the repeating timer fires again one interval later.
        if (m_lockCount < 1) {
            m_timer.stop();
            // An unbalanced release restarts the timer while away: no second away().
            if (!m_away) {
                m_away = true;
                notice = Notice::Away;
            }
        }
    }
    notify(notice);
}

void AwayProcessor::update()
{
    Notice notice = Notice::None;
    {
        QMutexLocker locker(&m_mutex);
        // comeBack stops the timer when it ends the away state, so the start has to come after it.
        notice = comeBack();
        // The full interval counts from this input.
        m_timer.start();
    }
    notify(notice);
}

void AwayProcessor::lock(bool on)
{
    Notice notice = Notice::None;
    {
        QMutexLocker locker(&m_mutex);
        if (on)
            ++m_lockCount;
        else if (m_lockCount > 0)
            --m_lockCount;
        // A lock taken while away leaves the timer stopped until the count is back at 0. Going
        // from 2 holders to 1 takes the other branch and restarts nothing.
        if (m_lockCount == 0)
            m_timer.start(); // the full interval counts from the last release
        else
            notice = comeBack();
    }
    notify(notice);
}

AwayProcessor::Notice AwayProcessor::comeBack()
{
    if (!m_away)
        return Notice::None;
    m_timer.stop();
    m_away = false;
    return Notice::Back;
}

void AwayProcessor::notify(Notice notice)
{
    if (notice == Notice::Away)
        emit away();
    else if (notice == Notice::Back)
        emit back();
}

} // namespace Quor::Ferlo::Engine
