/*
 * Makes the status-bar controls available in two ways: as QML types, and as a creator function in
 * the entities' status-control table.
 */
#include "engine/controls/status/statusregistry.h"

#include "engine/controls/status/demomodecontrol.h"
#include "engine/controls/status/netsavecontrol.h"
#include "engine/controls/status/operreportcontrol.h"
#include "engine/controls/status/statusbarcontrols.h"
#include "logic/entities/entitycreators.h"

#include <QtQml>

namespace Quor::Ferlo::Engine::Controls {

void registerStatusControls(Logic::Entities::EntityCreators &creators)
{
    creators.statusControls.append(createStatusBarControl);
}

void registerStatusControlTypes()
{
    qmlRegisterTypesAndRevisions<DemoModeControl, OperReportControl, NetSaveControl, DoorphoneStControl>("Ferlo", 1);
    // A function-local static is initialised on the first call only, so repeated calls cannot
    // append the creator twice.
    static const bool filed = [] {
        Logic::Entities::EntityCreators::editGlobal(registerStatusControls);
        return true;
    }();
    Q_UNUSED(filed)
}

} // namespace Quor::Ferlo::Engine::Controls
