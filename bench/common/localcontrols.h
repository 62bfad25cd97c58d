#pragma once

// The scene controls of the large generated project: lights without a scene
// control of their own yet show their marker ("S") through a bench-local kind.
#include "bam/attributes/engineryattributes.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemocontrolfactory.h"

#include <QColor>

namespace LargeProject {

class LocalLightControl : public Quor::Ferlo::Engine::MnemoControl
{
public:
    using MnemoControl::MnemoControl;

protected:
    void setupParts() override
    {
        showPart('S');
        if (Quor::Ferlo::Engine::MnemoSurface *symbol = part('S'))
            symbol->fill = QColor(255, 140, 0);
    }
};

// The built-in controls, with the bench-local light control where none exists.
inline Quor::Ferlo::Engine::MnemoControlCreators sceneControls()
{
    using namespace Quor::Ferlo;
    Engine::MnemoControlCreators creators = Engine::MnemoControlCreators::global();
    const QString light = Engine::mnemoControlClass(Bam::EngineryType::DimmingLight, false);
    if (!creators.has(light))
        creators.controls.insert(light, [](Logic::Entities::EngineryShell *equipment) -> Engine::MnemoControl * {
            return new LocalLightControl(equipment);
        });
    return creators;
}

// Whether the light's scene control is the bench-local one.
inline bool localLightControl()
{
    using namespace Quor::Ferlo;
    return !Engine::MnemoControlCreators::global().has(Engine::mnemoControlClass(Bam::EngineryType::DimmingLight, false));
}

} // namespace LargeProject
