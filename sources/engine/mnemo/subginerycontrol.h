#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace Quor::Ferlo::Engine {

class SubgineryState;

// The scene's animated copy of one subginery kind's presentation: when the
// kind's state (collapsed, expanded, exclusive) or visibility changes, the
// layer moves its state position and opacity from where they are to the new
// target over 250 ms in 10 ms ticks, and at every tick has the controls of
// its kind recompute their marker opacity. A change of the kind's page
// (layer) only marks those controls changed.
//
// Invariants: at most one tick timer runs; when it stops, the values are
// exactly the target. The parent is the scene item (Mnemo), whose models
// hold the controls; without it the layer animates for nobody.
// Threads: GUI thread only.
class SubgineryControl : public QObject
{
    Q_OBJECT

public:
    static constexpr int transitionMs = 250;
    static constexpr int tickMs = 10;

    // Starts at the kind's current state (expanded and visible without a
    // root UI control); nothing animates.
    SubgineryControl(QObject *parent, unsigned subginery);
    ~SubgineryControl() override;

    unsigned subginery() const { return m_subginery; }
    float fromState() const { return m_fromState; }
    float toState() const { return m_toState; }
    float fromOpacity() const { return m_fromOpacity; }
    float toOpacity() const { return m_toOpacity; }
    float stateValue() const { return m_stateValue; }
    float opacity() const { return m_opacity; }
    bool isAnimating() const { return m_timerId != 0; }

    // updateOpacity on every control of the kind on the scene.
    void updateControls();

public slots:
    // Retargets from the current values; nothing when idle and already there.
    void stateChanged(Quor::Ferlo::Engine::SubgineryState *stateObj);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void layerChanged();
    template<typename F>
    void forEachControl(F &&f);

    unsigned m_subginery;
    float m_fromState = 1.0f;
    float m_toState = 1.0f;
    float m_fromOpacity = 1.0f;
    float m_toOpacity = 1.0f;
    float m_stateValue = 1.0f;
    float m_opacity = 1.0f;
    QElapsedTimer m_clock;
    int m_timerId = 0;
};

} // namespace Quor::Ferlo::Engine
