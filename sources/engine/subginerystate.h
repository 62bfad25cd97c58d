#pragma once

#include "bam/entitykinds.h"

#include <QMetaType>
#include <QObject>
#include <QVector>

namespace Quor::Ferlo::Engine {

// How one subginery kind is presented: hidden, shown or shown alone
// (ordered, so "above COLLAPSED" means shown), whether its equipment is on
// the scheme now, and its active layer (page). The root UI control owns one
// per kind and keeps them consistent: a user's or control's request goes
// through changeState, which alone emits `changed` (for the owner); the
// owner's own adjustments use setStateAndVisible and setVisible, which emit
// only stateChanged, so they never call the owner back.
class SubgineryState : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "SubgineryState")
    Q_PROPERTY(Quor::Ferlo::Engine::SubgineryState::Enum state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY stateChanged)
    Q_PROPERTY(int layer READ layer WRITE setLayer NOTIFY layerChanged)
    Q_PROPERTY(Quor::Ferlo::Bam::SubgineryType::Enum subginery READ subginery CONSTANT)

public:
    enum Enum : int {
        COLLAPSED = 0,
        EXPANDED = 1,
        MONOPOLY = 2,
    };
    Q_ENUM(Enum)

    // The lighting kind's layers, the pages of its exclusive side bar: the
    // scene shows sensors below LightingAreas, the areas on it and the
    // lamps above it. Other kinds keep the default layer.
    enum LightingLayer : int {
        SensorsAdjustment = 0,
        SensorsControl = 1,
        LightingAreas = 2,
        LightingControl = 3,
        LightingAdjustment = 4,
    };
    Q_ENUM(LightingLayer)

    static constexpr int DefaultLayer = LightingControl;

    explicit SubgineryState(QObject *parent = nullptr);
    ~SubgineryState() override;

    Enum state() const { return m_state; }
    bool visible() const { return m_visible; }
    int layer() const { return m_layer; }
    Bam::SubgineryType::Enum subginery() const { return m_subginery; }

    // Set once by the owner.
    void setSubginery(Bam::SubgineryType::Enum subginery) { m_subginery = subginery; }
    // One stateChanged when either differs.
    void setStateAndVisible(Enum state, bool visible);
    void setVisible(bool visible);
    void setLayer(int layer);
    // EXPANDED, visible, the default layer; a signal for each value that changes.
    void reset();

    // The change a user or control asks for: stateChanged, then changed.
    Q_INVOKABLE void changeState(Quor::Ferlo::Engine::SubgineryState::Enum state);

signals:
    void stateChanged(Quor::Ferlo::Engine::SubgineryState *stateObj);
    void layerChanged();
    void changed(Quor::Ferlo::Engine::SubgineryState *stateObj);

private:
    Bam::SubgineryType::Enum m_subginery = Bam::SubgineryType::Unknown;
    Enum m_state = EXPANDED;
    int m_layer = 0;
    bool m_visible = true;
};

// The sixteen states, indexed by subginery kind (Lighting 0 .. Gas 15). QML
// indexes it (subgStates[SubgineryType.Lighting]), iterates it and reads its
// length; a kind outside 0..15 (Unknown included) has no state.
class SubgStatesVec
{
public:
    static constexpr int Count = int(Bam::SubgineryType::Unknown);

    SubgStatesVec();
    // One state per kind, in kind order, each a child of parent with its kind set.
    static SubgStatesVec create(QObject *parent);

    SubgineryState *at(int kind) const
    {
        return kind >= 0 && kind < m_states.size() ? m_states.at(kind) : nullptr;
    }
    SubgineryState *operator[](Bam::SubgineryType::Enum kind) const { return at(int(kind)); }
    int size() const { return m_states.size(); }
    QVector<SubgineryState *>::const_iterator begin() const { return m_states.cbegin(); }
    QVector<SubgineryState *>::const_iterator end() const { return m_states.cend(); }
    const QVector<SubgineryState *> &states() const { return m_states; }

    friend bool operator==(const SubgStatesVec &a, const SubgStatesVec &b) { return a.m_states == b.m_states; }
    friend bool operator!=(const SubgStatesVec &a, const SubgStatesVec &b) { return !(a == b); }

private:
    QVector<SubgineryState *> m_states;
};

} // namespace Quor::Ferlo::Engine

Q_DECLARE_METATYPE(Quor::Ferlo::Engine::SubgStatesVec)
