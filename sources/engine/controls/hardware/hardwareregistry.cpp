#include "engine/controls/hardware/hardwareregistry.h"

#include "engine/controls/hardware/entitybases.h"
#include "engine/controls/hardware/knxobrikctrls.h"
#include "engine/controls/hardware/projectctrl.h"
#include "engine/controls/hardware/serverctrls.h"

#include <QQmlEngine>

namespace Quor::Ferlo::Logic::HardwareControls {

void registerHardwareControlTypes()
{
    qmlRegisterTypesAndRevisions<DefaultPvdCtrl, DefaultMgrCtrl, DefaultEqCtrl, ProjectCtrl, KnxPvdCtrl, KnxMgrCtrl,
                                 ObrikDimmerCtrl, ObrikMgrCtrl, NeskSrvCtrl, TolvexSrvCtrl>("Ferlo", 1);
}

} // namespace Quor::Ferlo::Logic::HardwareControls
