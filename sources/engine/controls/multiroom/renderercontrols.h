#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/media/rendererobjects.h"

namespace Quor::Ferlo::Engine::Controls {

// A renderer's static marker: a frame, a state face and (video) a zone,
// each in its multiroom skin colour whatever the renderer does. A tap only
// gives the touch sound.
class AudioRendererControl : public MnemoControlTemplate<Logic::Entities::AudioRendererObject>
{
    Q_OBJECT

public:
    using MnemoControlTemplate::MnemoControlTemplate;

public slots:
    void updateColors() override;

protected:
    void setupParts() override;
};

class VideoRendererControl : public MnemoControlTemplate<Logic::Entities::VideoRendererObject>
{
    Q_OBJECT

public:
    using MnemoControlTemplate::MnemoControlTemplate;

public slots:
    void updateColors() override;

protected:
    void setupParts() override;
};

} // namespace Quor::Ferlo::Engine::Controls
