#pragma once

#include <vector>

// The small interfaces through which the scene's pieces reach each other
// across libraries that come later: the scene item answers the layers of
// the subginery kinds, a lighting-area control its member lights.
namespace Quor::Ferlo::Engine {

class MnemoControl;

// What an equipment control reads of the scene that shows it: the animated
// presentation of a subginery kind (the scene item implements it; a
// control finds it as its model's QObject parent).
class ISubgineryLayers
{
public:
    struct Layer
    {
        float stateValue = 1.0f; // 0 collapsed, 1 expanded, 2 exclusive; between while moving
        float opacity = 1.0f;    // 0 hidden, 1 shown; between while moving
    };

    virtual ~ISubgineryLayers() = default;
    // The layer of kind (0..15); false when the scene has none for it.
    virtual bool subgineryLayer(int kind, Layer *layer) const = 0;
};

// A lighting-area control as its model links it: it picks its member
// controls among the model's controls once the model has ordered them, and
// answers the controls of its lights for the area's graph.
class ILightingAreaLinks
{
public:
    virtual ~ILightingAreaLinks() = default;
    // Called once, on the model-building thread, after the model sorted its
    // controls; reads only the model's own controls.
    virtual void collectMembers() = 0;
    // The controls of the area's lights, in the area's order (not owned).
    virtual std::vector<MnemoControl *> memberControls() const = 0;
};

} // namespace Quor::Ferlo::Engine
