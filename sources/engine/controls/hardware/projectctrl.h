#pragma once

#include "engine/controls/hardware/entityctrl.h"

namespace Quor::Ferlo::Logic::HardwareControls {

// The project entry of the inspector: the loaded archive's header as rows
// with fixed English captions (project id, name and title, the format
// version, the firmware's build, builder, date and type). The rows of a
// header without a project or firmware record are left out.
class ProjectCtrl : public EntityCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ProjectCtrl")

public:
    using EntityCtrl::EntityCtrl;

protected:
    void componentComplete() override;
};

} // namespace Quor::Ferlo::Logic::HardwareControls
