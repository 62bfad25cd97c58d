/*
 * Holds the presentation state of each subginery kind and makes the set of them readable from QML.
 * The setters compare before they store and store before they emit, so handlers see the new values
 * and a repeated request ends there.
 */
#include "engine/subginerystate.h"

namespace Quor::Ferlo::Engine {

SubgineryState::SubgineryState(QObject *parent)
    : QObject(parent)
{
    // The layer member starts at 0; this moves it to DefaultLayer (3).
    reset();
}

SubgineryState::~SubgineryState() = default;

void SubgineryState::setStateAndVisible(Enum state, bool visible)
{
    if (state == m_state && visible == m_visible)
        return;
    m_state = state;
    m_visible = visible;
    emit stateChanged(this);
}

void SubgineryState::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit stateChanged(this);
}

void SubgineryState::setLayer(int layer)
{
    if (layer == m_layer)
        return;
    m_layer = layer;
    emit layerChanged();
}

// A hidden, collapsed state emits stateChanged twice, the first time still hidden. The owner's
// signal, changed, is not emitted.
void SubgineryState::reset()
{
    setStateAndVisible(EXPANDED, m_visible);
    setVisible(true);
    setLayer(DefaultLayer);
}

void SubgineryState::changeState(Enum state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(this);
    emit changed(this);
}

namespace {

void registerStatesVec()
{
    // QML sees the vector as a read-only array of its states.
    qRegisterMetaType<SubgStatesVec>("SubgStatesVec");
    qRegisterMetaType<SubgineryState *>();
    // The iterable points into the given vector, which must outlive it.
    QMetaType::registerConverter<SubgStatesVec, QtMetaTypePrivate::QSequentialIterableImpl>(
        [](const SubgStatesVec &vec) { return QtMetaTypePrivate::QSequentialIterableImpl(&vec.states()); });
}

} // namespace

SubgStatesVec::SubgStatesVec()
{
    // A static, so the converter is registered once, by the first vector constructed.
    static const bool registered = (registerStatesVec(), true);
    Q_UNUSED(registered)
}

SubgStatesVec SubgStatesVec::create(QObject *parent)
{
    SubgStatesVec vec;
    vec.m_states.reserve(Count);
    for (int kind = 0; kind < Count; ++kind) {
        auto *state = new SubgineryState(parent);
        state->setSubginery(Bam::SubgineryType::Enum(kind));
        vec.m_states.append(state);
    }
    return vec;
}

} // namespace Quor::Ferlo::Engine
