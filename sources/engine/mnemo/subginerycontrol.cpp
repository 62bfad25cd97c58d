/*
 * Animates the state value and opacity of one subginery and passes changes on to the scene
 * controls in that group. A state change sets start and target values and runs a timer; each tick
 * interpolates by elapsed time and has the controls update their opacity. A layer change skips the
 * animation and just marks the controls as changed.
 */
#include "engine/mnemo/subginerycontrol.h"

#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"

#include <QTimerEvent>

namespace Quor::Ferlo::Engine {

// Takes over the current state at once, without a transition. If there is no root or no state
// object, nothing is connected.
SubgineryControl::SubgineryControl(QObject *parent, unsigned subginery)
    : QObject(parent)
    , m_subginery(subginery)
{
    const RootUIControl *root = RootUIControl::instance();
    SubgineryState *state = root ? root->subgStates().at(int(subginery)) : nullptr;
    if (!state)
        return;
    connect(state, &SubgineryState::stateChanged, this, &SubgineryControl::stateChanged);
    connect(state, &SubgineryState::layerChanged, this, &SubgineryControl::layerChanged);
    m_stateValue = m_fromState = m_toState = float(state->state());
    m_opacity = m_fromOpacity = m_toOpacity = state->visible() ? 1.0f : 0.0f;
}

SubgineryControl::~SubgineryControl() = default;

void SubgineryControl::stateChanged(SubgineryState *stateObj)
{
    if (!stateObj)
        return;
    const float state = float(stateObj->state());
    const float opacity = stateObj->visible() ? 1.0f : 0.0f;
    // Matching values are not enough while a transition runs. If the state goes 0 to 1 and back to
    // 0 before the first tick, the value is still 0 but the timer is heading for 1.
    if (!isAnimating() && m_stateValue == state && m_opacity == opacity)
        return;
    // From where the layer is now, so that a change during a transition
    // (even back to where it started) ends at the latest target.
    m_fromState = m_stateValue;
    m_toState = state;
    m_fromOpacity = m_opacity;
    m_toOpacity = opacity;
    m_clock.restart();
    // A running timer is kept; the restarted clock alone gives the new target a full transitionMs.
    if (!m_timerId)
        m_timerId = startTimer(tickMs, Qt::CoarseTimer);
}

void SubgineryControl::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return QObject::timerEvent(event);
    // Measured from the clock rather than by counting ticks, so late timer events do not stretch
    // the transition.
    float x = float(m_clock.elapsed()) / float(transitionMs);
    if (x >= 1.0f) {
        killTimer(m_timerId);
        m_timerId = 0;
        x = 1.0f;
    }
    m_stateValue = m_fromState + (m_toState - m_fromState) * x;
    m_opacity = m_fromOpacity + (m_toOpacity - m_fromOpacity) * x;
    if (x == 1.0f) {
        // Exactly the target, whatever the rounding above.
        m_stateValue = m_toState;
        m_opacity = m_toOpacity;
    }
    updateControls();
}

// Does nothing unless the parent is a Mnemo.
template<typename F>
void SubgineryControl::forEachControl(F &&f)
{
    const auto *scene = qobject_cast<const Mnemo *>(parent());
    if (!scene)
        return;
    for (const auto &model : scene->models()) {
        if (!model)
            continue;
        for (MnemoControl *control : model->controls()) {
            if (unsigned(control->group()) == m_subginery)
                f(control);
        }
    }
}

void SubgineryControl::updateControls()
{
    forEachControl([](MnemoControl *control) { control->updateOpacity(); });
}

void SubgineryControl::layerChanged()
{
    forEachControl([](MnemoControl *control) { control->setChanged(); });
}

} // namespace Quor::Ferlo::Engine
