#pragma once

#include "engine/mnemo/mnemolabelcontrol.h"

namespace Quor::Ferlo::Logic::Entities {
class CoworkingResObject;
}

namespace Quor::Ferlo::Engine {

// A meeting room's booking clock over the scene, shown only while the
// coworking subginery is shown alone; the clock is hidden and the room
// withdrawn from the item while the room is not valid.
class CoworkingLabelControl : public MnemoLabelControl
{
public:
    // Its key in the label creator table (the class has no meta-object of its own).
    static constexpr const char *className = "CoworkingLabelControl";

    CoworkingLabelControl(QObject *parent, MnemoControl *control);

    void rebind() override;
    bool wantsLabel() override;
    void updateContent() override;

private:
    QMetaObject::Connection m_events;
    QMetaObject::Connection m_valid;
};

} // namespace Quor::Ferlo::Engine
