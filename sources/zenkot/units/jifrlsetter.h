#pragma once

#include <QDateTime>
#include <QUuid>

namespace Quor::Ferlo::Zenkot {

// Writes value into a client-side unit as a confirmed local value: valid,
// consistent, without time stamp, then committed (history dropped, QML
// told). Nothing is sent to the controller.
template<typename Unit>
void writeLocalValue(Unit &unit, const typename Unit::ValueType &value)
{
    auto &stored = unit.stored();
    stored.setStamp(QDateTime(), true, false);
    stored.value = value;
    unit.releaseRequest(QUuid(), QDateTime());
}

// The same final, valid write through the channel's typed store.
template<typename Unit>
void storeLocalValue(Unit &unit, const typename Unit::ValueType &value)
{
    unit.template store<typename Unit::ValueType>(QUuid(), QDateTime(), value, false, false, false);
}

} // namespace Quor::Ferlo::Zenkot

// A unit accessor followed by its setter, which writes a confirmed local
// value into the unit the accessor returns. The unit type comes last (it
// may hold commas).
#define PAVIK_JIFRL_SETTABLE(name, Name, ...)                                                               \
    virtual __VA_ARGS__ *name() = 0;                                                                         \
    virtual void set##Name(const typename __VA_ARGS__::ValueType &value) { writeLocalValue(*name(), value); }
