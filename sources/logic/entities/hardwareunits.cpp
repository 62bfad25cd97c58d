/*
 * Gives a shell's function units their class ids and registers them with, or removes them from, an
 * entity. bind has to come first, as units with class id 0 are passed over.
 */
#include "logic/entities/hardwareunits.h"

#include "synchronizer/ikiromanager.h"

namespace Quor::Ferlo::Logic::Entities {

void HardwareUnits::bind(int deviceClassId, QObject *parent, Synchronizer::IKiroManager *writer)
{
    for (Entry &entry : m_entries) {
        // Number 23 under ObrikDimmer becomes ObrikDimmer + 23. Entries already appended from
        // another list are renumbered too, so a part's units keep their own ids only if appended
        // after this call.
        entry.classId = deviceClassId + entry.number;
        entry.reader->setClassId(entry.classId);
        if (entry.object)
            entry.object->setParent(parent);
        if (entry.gateway)
            entry.gateway->setWriter(writer);
    }
}

void HardwareUnits::registerIn(IEntity &entity) const
{
    for (const Entry &entry : m_entries) {
        if (entry.classId != 0)
            entity.registerReader(entry.classId, entry.reader);
    }
}

void HardwareUnits::unregisterFrom(IEntity &entity) const
{
    for (const Entry &entry : m_entries) {
        if (entry.classId != 0)
            entity.unregisterReader(entry.classId);
    }
}

} // namespace Quor::Ferlo::Logic::Entities
