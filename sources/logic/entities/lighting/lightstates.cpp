/*
 * Keeps one table that drives registration, removal and the reading of states. An owner fills it
 * with add() before registerAll(), then passes each arriving variable to process(), which finds
 * the entry by index and lets its routine store the value. Removal walks the same table, so it
 * must get the same variables flag as registration did.
 */
#include "logic/entities/lighting/lightstates.h"

#include "logic/entities/entitylist.h"

#include "zenkot/units/jiitemreader.h"

#include <QDebug>

namespace Quor::Ferlo::Logic::Entities {

void LightStates::add(Zenkot::JIItemReader *unit, int classId, int index, Read read)
{
    appendTight(m_entries, Entry{unit, classId, index, std::move(read)});
}

void LightStates::registerAll(EquipmentShell &shell, bool variables) const
{
    if (variables) {
        for (const Entry &entry : m_entries) {
            if (entry.index >= 0)
                shell.registerVariable(entry.index);
        }
    }
    for (const Entry &entry : m_entries)
        shell.registerReader(entry.classId, entry.unit);
}

void LightStates::unregisterAll(EquipmentShell &shell, bool variables) const
{
    for (const Entry &entry : m_entries)
        shell.unregisterReader(entry.classId);
    if (variables) {
        for (const Entry &entry : m_entries) {
            if (entry.index >= 0)
                shell.unregisterVariable(entry.index);
        }
    }
}

bool LightStates::process(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time) const
{
    for (const Entry &entry : m_entries) {
        // The first entry with this index and a routine takes the value, so a second one with the
        // same index is never reached. An entry without a routine is passed over, and the variable
        // then counts as not held.
        if (entry.index != index || !entry.read)
            continue;
        try {
            entry.read(value, valid, time);
        } catch (const Synchronizer::Value::TypeError &error) {
            if (m_warnOnly)
                warnWrongValueType(error);
            else
                EquipmentShell::reportWrongValueType(error);
        }
        return true;
    }
    return false;
}

void warnWrongValueType(const Synchronizer::Value::TypeError &error)
{
    qWarning() << "Wrong value type:" << int(error.actual);
}

} // namespace Quor::Ferlo::Logic::Entities
