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

namespace {

struct Setup
{
    LoopbackEngine::Params params;
    int initialValue;
};

// A full travel takes 100 ticks of 216 ms for valves, blinds and veils, 180
// of 120 ms for a rotation and 10 of 360 ms for a duct fan.
const Setup &setupOf(LoopbackEngine::Role role)
{
    static const Setup setups[] = {
        {{100, 0, 10000, 216, true}, 0},         // AirValve
        {{100, 0, 10000, 216, true}, 0},         // WaterValve
        {{1000, 0, 10000, 360, true}, 10000},    // DuctFan
        {{100, 0, 10000, 216, true}, 0},         // BlindMotion
        {{100, -9000, 9000, 120, true}, -9000},  // BlindRotation
        {{100, 0, 10000, 216, true}, 0},         // Veil
        {{1, 0, 100, 216, true}, 0},             // OlderBlindMotion
        {{1, -90, 90, 120, true}, -90},          // OlderBlindRotation
        {{1, 0, 100, 216, true}, 0},             // OlderVeil
    };
    return setups[role];
}

} // namespace

LoopbackEngine::Params LoopbackEngine::paramsOf(Role role)
{
    return setupOf(role).params;
}

int LoopbackEngine::initialValueOf(Role role)
{
    return setupOf(role).initialValue;
}

LoopbackEngine::LoopbackEngine(QObject *parent, Role role)
    : LoopbackEngine(parent, paramsOf(role), initialValueOf(role))
{
}

LoopbackEngine::~LoopbackEngine()
{
    m_timer.stop();
    disconnect(&m_timer, &QTimer::timeout, this, &LoopbackEngine::doRoute);
}

void LoopbackEngine::setState(const QUuid &request, State newState)
{
    if (newState == m_state) {
        // Already on the way, perhaps toward a set position: the command
        // goes on to the limit without a second start report.
        if (newState == Up)
            m_targetValue = m_params.upperLimit;
        else if (newState == Down)
            m_targetValue = m_params.lowerLimit;
        return;
    }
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
