#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/engineryobject.h"

namespace Quor::Ferlo::Logic::Entities {

// Audio and video renderers of the multiroom subginery: markers only, with
// no state of their own. The factory builds none; whoever supplies
// renderer objects gets their scene controls.
class AudioRendererObject : public EngineryObjTemplate<Bam::Attributes, void>
{
    Q_OBJECT

public:
    using EngineryObjTemplate::EngineryObjTemplate;
};

class VideoRendererObject : public EngineryObjTemplate<Bam::Attributes, void>
{
    Q_OBJECT

public:
    using EngineryObjTemplate::EngineryObjTemplate;
};

} // namespace Quor::Ferlo::Logic::Entities
