/*
 * Copies two colours out of the current skin; without a skin both stay invalid, and drawing code
 * must handle that.
 */
#include "engine/mnemo/sceneskin.h"

#include "engine/quorview.h"
#include "logic/skin.h"

namespace Quor::Ferlo::Engine {

SceneSkinColours sceneSkinColours()
{
    SceneSkinColours colours;
    if (const Logic::Skin *skin = currentSkin()) {
        colours.background = skin->application.background;
        colours.constructionEdge = skin->constractionEdge;
    }
    return colours;
}

} // namespace Quor::Ferlo::Engine
