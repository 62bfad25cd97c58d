#pragma once

#include "logic/entities/engineryshell.h"
#include "synchronizer/variable.h"

#include <QUuid>
#include <QVector>

namespace Quor::Ferlo::Zenkot {
class SynItem;
}

namespace Quor::Ferlo::Logic::Entities {

class EngLbkResource;

// The gateway-side enginery couple: answers items as the device would.
class EngineryCouple : public EngineryShell
{
    Q_OBJECT

public:
    using EngineryShell::EngineryShell;

    virtual bool isOn() const = 0;
    // Switches on or off on behalf of the subginery; fromAttributes: on takes
    // the level the attributes prescribe instead of the last one.
    virtual void switchState(bool on, bool fromAttributes, const QUuid &requestId) = 0;
    // Starts the couple's demo value source; nothing by default.
    virtual void start();
    // The present state as state items (the caller takes them over) or as
    // framed variables; empty when there is nothing to report.
    virtual QVector<Zenkot::SynItem *> stateItems() = 0;
    virtual QVector<Synchronizer::Variable> stateVariables() = 0;
    // The value store whose series a subginery's chart aggregates: the
    // resource child, if any. Kinds that seldom need theirs make it here.
    virtual EngLbkResource *chartResource();
};

namespace detail {

// The value memory of a couple: earlier values and the current one.
template<typename V>
struct CoupleValues
{
    QVector<V> previous;
    V current{};
};

template<>
struct CoupleValues<void>
{
};

} // namespace detail

// The base of the gateway-side enginery kinds: the attribute block, the on
// flag (isOn) and, unless V is void, the value memory the kind uses (a
// dimmer keeps its earlier levels and restores the last on switching on).
template<typename A, typename V>
class EngineryCplTemplate : public AttributedShell<EngineryCouple, A>
{
public:
    using ValueType = V;
    using AttributedShell<EngineryCouple, A>::AttributedShell;

    bool isOn() const override { return m_on; }

protected:
    bool m_on = false;
    detail::CoupleValues<V> m_values;
};

} // namespace Quor::Ferlo::Logic::Entities
