#include "engine/controls/hardware/hardwareregistry.h"

#include "engine/controls/hardware/entitybases.h"
#include "engine/controls/hardware/projectctrl.h"

#include <QQmlEngine>

namespace Quor::Ferlo::Logic::HardwareControls {

void registerHardwareControlTypes()
{
    qmlRegisterTypesAndRevisions<DefaultPvdCtrl, DefaultMgrCtrl, DefaultEqCtrl, ProjectCtrl>("Ferlo", 1);
}

} // namespace Quor::Ferlo::Logic::HardwareControls
