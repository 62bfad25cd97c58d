#include "logic/entities/loopback/loopbackengine.h"

#include <algorithm>

namespace Quor::Ferlo::Logic::Entities {

LoopbackEngine::LoopbackEngine(QObject *parent, const Params &params, int initialValue)
    : QObject(parent)
    , m_params(params)
    , m_reportedValue(initialValue)
    , m_value(initialValue)
    , m_targetValue(initialValue)
{
    m_timer.setParent(this);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LoopbackEngine::doRoute);
}

LoopbackEngine::~LoopbackEngine()
{
    m_timer.stop();
    disconnect(&m_timer, &QTimer::timeout, this, &LoopbackEngine::doRoute);
}

void LoopbackEngine::setState(const QUuid &request, State newState)
{
    if (newState == m_state)
        return;
    switch (newState) {
    case Stop: {
        // Halts at once wherever the motion is, also before its first step.
        m_timer.stop();
        const State old = m_state;
        m_state = Stop;
        emit stateChanged(request, old, Stop, m_value);
        if (!m_params.reportEachStep)
            emit valueChanged(request, m_reportedValue, m_value);
        m_reportedValue = m_value;
        break;
    }
    case Up:
        if (m_value != m_params.upperLimit)
            startMotion(request, Up, m_params.upperLimit);
        break;
    case Down:
        if (m_value != m_params.lowerLimit)
            startMotion(request, Down, m_params.lowerLimit);
        break;
    }
}

void LoopbackEngine::setTarget(const QUuid &request, int target)
{
    if (target == m_value)
        return;
    if (target < m_value) {
        if (m_value != m_params.lowerLimit)
            startMotion(request, Down, std::max(target, m_params.lowerLimit));
    } else if (m_value != m_params.upperLimit) {
        startMotion(request, Up, std::min(target, m_params.upperLimit));
    }
}

void LoopbackEngine::startMotion(const QUuid &request, State direction, int target)
{
    m_timer.stop();
    const State old = m_state;
    m_state = direction;
    emit stateChanged(request, old, direction, m_value);
    m_targetValue = target;
    m_timer.start(m_params.interval);
}

void LoopbackEngine::doRoute()
{
    if (m_state == Stop)
        return;
    if (m_params.reportEachStep)
        m_reportedValue = m_value;
    // 64 bits: a step near the int range must not wrap past the target.
    const qint64 next = m_state == Up ? qint64(m_value) + m_params.step : qint64(m_value) - m_params.step;
    const bool before = m_state == Up ? next < m_targetValue : next > m_targetValue;
    if (!before) {
        arrive();
        return;
    }
    m_value = int(next);
    if (m_params.reportEachStep)
        emit valueChanged(QUuid(), m_reportedValue, m_value);
}

void LoopbackEngine::arrive()
{
    m_value = m_targetValue;
    emit valueChanged(QUuid(), m_reportedValue, m_targetValue);
    m_reportedValue = m_value;
    m_timer.stop();
    const State old = m_state;
    m_state = Stop;
    emit stateChanged(QUuid(), old, Stop, m_value);
}

} // namespace Quor::Ferlo::Logic::Entities
