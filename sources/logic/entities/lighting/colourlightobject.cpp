/*
 * Converts lamp colours between synchroniser values and the RGB and RGBW types, with one overload
 * per type so that the same class template can read and send either.
 */
#include "logic/entities/lighting/colourlightobject.h"

namespace Quor::Ferlo::Logic::Entities {

bool isSimpleRecipe(const Bam::Enginery &record)
{
    const Bam::Recipe *recipe = record.recipe.constData();
    return recipe && recipe->type == Bam::RecipeType::Simple;
}

// The unnamed pointer only selects the overload; GColourLightObject passes null, so it must not be
// dereferenced.
QRGBBase colourOfState(const Synchronizer::Value &value, const QRGBBase *)
{
    return QRGBBase(colourFromList(value, false));
}

QRGBWhite colourOfState(const Synchronizer::Value &value, const QRGBWhite *)
{
    const auto [colour, white] = colourWhiteFromList(value);
    return QRGBWhite(colour, white);
}

void postColour(EquipmentShell &shell, int index, const QRGBBase &colour)
{
    shell.postLocalColor(index, colourOf(colour, true));
}

void postColour(EquipmentShell &shell, int index, const QRGBWhite &colour)
{
    shell.postLocalColorWhite(index, colourOf(colour, true), qBound(0, colour.white255(), 255));
}

} // namespace Quor::Ferlo::Logic::Entities
