/*
 * Records each class id and variable index as it is registered with an equipment shell, so that
 * removeAll() can later unregister the same set.
 */
#include "logic/entities/climate/registrations.h"

#include "logic/entities/equipmentshell.h"

namespace Quor::Ferlo::Logic::Entities {

void Registrations::addReader(EquipmentShell &shell, int classId, Zenkot::JIItemReader *reader)
{
    shell.registerReader(classId, reader);
    // Duplicates are not filtered: an id added twice is also unregistered twice.
    m_readers.append(classId);
}

void Registrations::addVariable(EquipmentShell &shell, int index)
{
    shell.registerVariable(index);
    m_variables.append(index);
}

void Registrations::removeAll(EquipmentShell &shell)
{
    for (int classId : qAsConst(m_readers))
        shell.unregisterReader(classId);
    for (int index : qAsConst(m_variables))
        shell.unregisterVariable(index);
    m_readers.clear();
    m_variables.clear();
}

} // namespace Quor::Ferlo::Logic::Entities
