/*
 * Answers questions about one enginery from its record and keeps shared ownership of the provider
 * shells given at construction.
 */
#include "logic/entities/engineryshell.h"

#include "logic/entities/entityoptions.h"
#include "logic/entities/hardwareshell.h"

namespace Quor::Ferlo::Logic::Entities {

EngineryShell::EngineryShell(const Bam::Enginery *record, const Providers &providers,
                             Synchronizer::IKiroManager *session)
    : EquShellTemplate<Bam::Enginery>(record, session)
    , m_providers(providers)
{
}

EngineryShell::~EngineryShell() = default;

Bam::SubgineryType::Enum EngineryShell::group() const
{
    // Options are read at each call, so the group can change with the settings while the record
    // stays the same.
    return record().subgineryType(EntityOptions::current().usesItems());
}

int EngineryShell::ingredientId(int type, int index) const
{
    const Bam::Recipe *recipe = record().recipe.constData();
    if (!recipe)
        return -1;
    for (const auto &ingredient : recipe->ingredients) {
        // Null entries are skipped; if two ingredients share type and index, the first in recipe
        // order wins.
        if (ingredient && int(ingredient->type) == type && ingredient->index == index)
            return ingredient->id;
    }
    return -1;
}

} // namespace Quor::Ferlo::Logic::Entities
