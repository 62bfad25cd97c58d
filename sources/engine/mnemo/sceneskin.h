#pragma once

#include <QColor>

namespace Quor::Ferlo::Engine {

// The skin colours the scene frame draws with.
struct SceneSkinColours
{
    QColor background;       // the clear colour: the skin's application background
    QColor constructionEdge; // edges of construction surfaces
};

// The current skin's colours (invalid ones while no skin is loaded). Read
// by the frame at the start of every drawing, while the GUI thread waits
// in the scene graph's synchronisation.
SceneSkinColours sceneSkinColours();

} // namespace Quor::Ferlo::Engine
