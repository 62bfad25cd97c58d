/*
 * Turns the descriptor's surface records into the plain list the scene takes, one entry per record
 * in the same order.
 */
#include "logic/entities/generics/genericobject.h"

#include "bam/attributes/nestedrecords.h"

namespace Quor::Ferlo::Logic::Entities {

std::vector<Zenkot::GenericSurface> surfacesOf(const Bam::GenericDesc &desc)
{
    std::vector<Zenkot::GenericSurface> list;
    list.reserve(desc.surfaces.size());
    for (const auto &surface : desc.surfaces) {
        Zenkot::GenericSurface entry;
        entry.signature = surface->signature;
        if (surface->fillColor)
            entry.fillColor = surface->fillColor->value;
        if (surface->edgeColor)
            entry.edgeColor = surface->edgeColor->value;
        // The flag is allocated only when the project sets it, so the scene can tell an explicit
        // false from no setting at all.
        if (surface->useLight)
            entry.useLight = QSharedPointer<bool>::create(surface->useLight->value);
        if (surface->writeToDepth)
            entry.writeToDepth = QSharedPointer<bool>::create(surface->writeToDepth->value);
        list.push_back(entry);
    }
    return list;
}

} // namespace Quor::Ferlo::Logic::Entities
