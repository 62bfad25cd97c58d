#pragma once

#include "logic/entities/equipmentshell.h"
#include "zenkot/units/storedchannel.h"

#include <QDateTime>
#include <QUuid>
#include <QVector>

#include <functional>

namespace Quor::Ferlo::Zenkot {
class JIItemReader;
}

namespace Quor::Ferlo::Logic::Entities {

// The state functions of a client-side object, in registration order: each
// unit's reader under its class id and, with the variable protocol, the
// framed index its state arrives at, with the routine that reads the value
// into the unit.
//
// Invariant: registration and removal touch only the class ids and indexes
// kept here, never the units, so an object may drop its users from a base
// destructor after its own units are gone.
class LightStates
{
public:
    // Reads value into the unit (Value's getters throw TypeError before
    // anything is written).
    using Read = std::function<void(const Synchronizer::Value &value, bool valid, const QDateTime &time)>;

    // A unit that reports its state at index (-1: items only).
    void add(Zenkot::JIItemReader *unit, int classId, int index, Read read);

    // Readers in table order, preceded by the indexes when variables travel.
    void registerAll(EquipmentShell &shell, bool variables) const;
    // The readers, then the indexes when variables travel.
    void unregisterAll(EquipmentShell &shell, bool variables) const;

    // Reads a state variable into its unit. False for an index the table does
    // not hold (nothing done); true otherwise, also when the value had the
    // wrong type, which is reported ("Wrong value type:" and its tag) at
    // critical level, or at warning level where warnOnly is set.
    bool process(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time) const;
    void setWarnOnly(bool warnOnly) { m_warnOnly = warnOnly; }

private:
    struct Entry
    {
        Zenkot::JIItemReader *unit;
        int classId;
        int index;
        Read read;
    };
    QVector<Entry> m_entries;
    bool m_warnOnly = false;
};

// The commit of a received state: stamp, validity and value, then the
// unit's pending request completes (null id), so the channel notifies.
template<typename T, typename Unit>
void storeReceived(Unit &unit, const T &value, bool valid, const QDateTime &time)
{
    unit.template store<typename Unit::ValueType>(QUuid(), time, typename Unit::ValueType(value), false, false,
                                                  !valid);
}

// Reports a wrongly typed value at warning level (the couples, the RGB object).
void warnWrongValueType(const Synchronizer::Value::TypeError &error);

} // namespace Quor::Ferlo::Logic::Entities
