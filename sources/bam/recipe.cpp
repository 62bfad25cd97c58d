#include "bam/recipe.h"

#include "json/jsonreaders.h"

namespace Quor::Ferlo::Bam {

void Ingredient::fill(const QJsonObject &object)
{
    BamNode::fill(object);
    readJsonField(object, type, "type", false);
    readJsonField(object, index, "index", false);
}

void Recipe::fill(const QJsonObject &object)
{
    readJsonField(object, type, "type", false);
    readOptionalRecords(ingredients, object, "ingredients");
}

} // namespace Quor::Ferlo::Bam
