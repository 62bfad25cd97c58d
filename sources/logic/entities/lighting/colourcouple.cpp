/*
 * Draws the starting white of an RGBW demo lamp, 128 to 255.
 */
#include "logic/entities/lighting/colourcouple.h"

namespace Quor::Ferlo::Logic::Entities {

int ColourKind<QRGBWhite>::demoWhite()
{
    return System::randomValue() % 128 + 128;
}

} // namespace Quor::Ferlo::Logic::Entities
