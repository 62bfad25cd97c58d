#pragma once

#include <QObject>
#include <QTimer>
#include <QUuid>

namespace Quor::Ferlo::Logic::Entities {

// Moves an integer position toward a target in fixed steps on a timer, the
// way a valve, a fan or a blind travels in demo mode, and reports every
// change. Knows nothing of units or items: the owning couple turns the
// signals into the state it publishes.
//
// Invariants: the timer runs exactly while the state is Up or Down; a motion
// never leaves [lowerLimit, upperLimit] once inside; the arrival lands on the
// target exactly. Changes a request causes carry its id, the timer's carry a
// null id. Lives on its owner's thread; signals are direct calls.
class LoopbackEngine : public QObject
{
    Q_OBJECT

public:
    enum State : int { Down = -1, Stop = 0, Up = 1 };

    struct Params
    {
        int step = 1;
        int lowerLimit = 0;
        int upperLimit = 100;
        int interval = 100; // ms
        // Every tick reports; otherwise only the end of a motion and a stop.
        bool reportEachStep = true;
    };

    // The engines of the demo couples; the older shading couples move in
    // whole percent and degrees, the newer ones in hundredths.
    enum Role {
        AirValve,
        WaterValve,
        DuctFan,
        BlindMotion,
        BlindRotation,
        Veil,
        OlderBlindMotion,
        OlderBlindRotation,
        OlderVeil,
    };
    static Params paramsOf(Role role);
    static int initialValueOf(Role role);

    // The initial value is taken as it is, inside the limits or not.
    LoopbackEngine(QObject *parent, const Params &params, int initialValue);
    LoopbackEngine(QObject *parent, Role role);
    ~LoopbackEngine() override;

    // Up or Down travel to the limit; Stop halts at once, also before the
    // first step of a motion. The direction of a running motion again (one
    // toward a set position too) takes it on to the limit without a report;
    // Stop while stopped does nothing.
    void setState(const QUuid &request, State newState);
    // Travels toward target, clamped to the limits; restarts the timer and
    // reports the start even when the direction stays.
    void setTarget(const QUuid &request, int target);

    bool isLowerLimit(int v) const { return v == m_params.lowerLimit; }
    bool isUpperLimit(int v) const { return v == m_params.upperLimit; }

    const Params &params() const { return m_params; }
    State state() const { return m_state; }
    int value() const { return m_value; }
    int targetValue() const { return m_targetValue; }
    int reportedValue() const { return m_reportedValue; }

signals:
    void stateChanged(const QUuid &request, Quor::Ferlo::Logic::Entities::LoopbackEngine::State oldState,
                      Quor::Ferlo::Logic::Entities::LoopbackEngine::State newState, int value);
    void valueChanged(const QUuid &request, int previous, int current);

public slots:
    // One timer tick; nothing while stopped (a tick queued before a stop).
    void doRoute();

private:
    void startMotion(const QUuid &request, State direction, int target);
    void arrive();

    Params m_params;
    QTimer m_timer;
    State m_state = Stop;
    int m_reportedValue;
    int m_value;
    int m_targetValue;
};

// A couple with one engine, driven by its subginery.
class EngineFacility
{
public:
    explicit EngineFacility(LoopbackEngine *engine = nullptr) : m_engine(engine) {}
    virtual ~EngineFacility() = default;

    void setEngineState(const QUuid &request, LoopbackEngine::State state)
    {
        if (m_engine)
            m_engine->setState(request, state);
    }
    LoopbackEngine *travelEngine() const { return m_engine; }

protected:
    LoopbackEngine *m_engine; // not owned: a QObject child of the couple
};

// A couple with a motion engine and a rotation engine (blinds).
class EngineFacility2
{
public:
    EngineFacility2(LoopbackEngine *motion = nullptr, LoopbackEngine *rotation = nullptr)
        : m_motion(motion), m_rotation(rotation)
    {
    }
    virtual ~EngineFacility2() = default;

    void setEngineState(const QUuid &request, LoopbackEngine::State state)
    {
        if (m_motion)
            m_motion->setState(request, state);
    }
    void setRotationEngineState(const QUuid &request, LoopbackEngine::State state)
    {
        if (m_rotation)
            m_rotation->setState(request, state);
    }
    LoopbackEngine *travelEngine() const { return m_motion; }

protected:
    LoopbackEngine *m_motion;   // not owned
    LoopbackEngine *m_rotation; // not owned
};

// Tells every child couple that has an engine to move or stop (null request),
// as a subginery does for "all up", "all down" and "stop"; rotation drives
// the rotation engines of the two-engine couples instead.
template<typename Couples>
void setEnginesState(const Couples &children, LoopbackEngine::State state, bool rotation = false)
{
    for (const auto &child : children) {
        if (!child)
            continue;
        if (auto *one = dynamic_cast<EngineFacility *>(&*child)) {
            if (!rotation)
                one->setEngineState(QUuid(), state);
        } else if (auto *two = dynamic_cast<EngineFacility2 *>(&*child)) {
            if (rotation)
                two->setRotationEngineState(QUuid(), state);
            else
                two->setEngineState(QUuid(), state);
        }
    }
}

} // namespace Quor::Ferlo::Logic::Entities
