/*
 * Makes the hardware inspector controls, an enum holder and a list view known to the QML engine
 * under the module "Ferlo", major version 1. Each class is passed as a template argument, and its
 * QML name comes from the class information in its own declaration.
 */
#include "engine/controls/hardware/hardwareregistry.h"

#include "engine/controls/hardware/dali2instancectrl.h"
#include "engine/controls/hardware/dalicombisensctrl.h"
#include "engine/controls/hardware/dalilightingctrl.h"
#include "engine/controls/hardware/dalimgrctrl.h"
#include "engine/controls/hardware/entitybases.h"
#include "engine/controls/hardware/ewsctrls.h"
#include "engine/controls/hardware/knxobrikctrls.h"
#include "engine/controls/hardware/lightareaeqctrl.h"
#include "engine/controls/hardware/projectctrl.h"
#include "engine/controls/hardware/serverctrls.h"
#include "engine/idxvalchannelview.h"
#include "logic/expanderstate.h"

#include <QQmlEngine>

namespace Quor::Ferlo::Logic::HardwareControls {

// It has to run before the engine loads QML that imports the module, since an import resolves only
// against types already registered.
void registerHardwareControlTypes()
{
    qmlRegisterTypesAndRevisions<DefaultPvdCtrl, DefaultMgrCtrl, DefaultEqCtrl, ProjectCtrl, KnxPvdCtrl, KnxMgrCtrl,
                                 ObrikDimmerCtrl, ObrikMgrCtrl, NeskSrvCtrl, TolvexSrvCtrl>("Ferlo", 1);
    qmlRegisterTypesAndRevisions<DaliLightingCtrl, Dali2InstanceCtrl, DaliCombiSensCtrl>("Ferlo", 1);
    qmlRegisterTypesAndRevisions<EwsPvdCtrl, EwsMgrCtrl>("Ferlo", 1);
    // The DALI line's bus operations and its configuration panel's expanders.
    qmlRegisterTypesAndRevisions<DaliMgrCtrl>("Ferlo", 1);
    // Only the enum values are exposed here: QML can read them through the name ExpanderState,
    // while an attempt to create one fails with the given text.
    qmlRegisterUncreatableMetaObject(ExpanderState::staticMetaObject, "Ferlo", 1, 0, "ExpanderState",
                                     QStringLiteral("It's enum"));
    qmlRegisterTypesAndRevisions<LightAreaEqCtrl>("Ferlo", 1);
    // The editors of the DALI pages' scene and group lists.
    qmlRegisterTypesAndRevisions<Engine::IdxValChannelView>("Ferlo", 1);
}

} // namespace Quor::Ferlo::Logic::HardwareControls
