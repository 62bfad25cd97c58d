#pragma once

#include "bam/bamnode.h"
#include "bam/recordoptions.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"

namespace Quor::Ferlo::Bam {

// One provider of an enginery and the role it plays there; its id is the
// provider's id.
class Ingredient : public BamNode, public JsonObject<Ingredient>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Ingredient> &ownFields();

    IngredientType::Enum type = IngredientType::Solid; // "type", read only when given
    qint32 index = 0;                                  // "index", optional
};

// How an enginery is made of providers (key "recipe" of an enginery).
class Recipe : public JsonItem, public JsonObject<Recipe>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Recipe> &ownFields();

    RecipeType::Enum type = RecipeType::Simple; // "type", read only when given
    JsonRecordList<Ingredient> ingredients;     // "ingredients", when given and not null
};

} // namespace Quor::Ferlo::Bam
