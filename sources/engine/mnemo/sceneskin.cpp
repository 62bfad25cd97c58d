#include "engine/mnemo/sceneskin.h"

#include "engine/quorview.h"
#include "logic/skin.h"

namespace Quor::Ferlo::Engine {

SceneSkinColours sceneSkinColours()
{
    SceneSkinColours colours;
    if (const Logic::Skin *skin = currentSkin())
        colours.background = skin->background();
    return colours;
}

} // namespace Quor::Ferlo::Engine
