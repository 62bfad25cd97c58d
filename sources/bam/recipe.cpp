#include "bam/recipe.h"

#include "bam/attributes/fieldtable.h"

namespace Quor::Ferlo::Bam {

FERLO_FIELD_TABLE(Ingredient, required(&C::id, "id"), optional(&C::type, "type"), optional(&C::index, "index"))
FERLO_FIELD_TABLE(Recipe, optional(&C::type, "type"), recordList(&C::ingredients, "ingredients"))

FERLO_FILL_BY_TABLE(Ingredient)
FERLO_FILL_BY_TABLE(Recipe)

} // namespace Quor::Ferlo::Bam
