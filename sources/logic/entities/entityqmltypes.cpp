#include "logic/entities/entityqmltypes.h"

#include "logic/entities/alerts.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/historyobject.h"
#include "logic/entities/subgineryshell.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

void registerEntityQmlTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char *uri = "Ferlo";
    qRegisterMetaType<Auth::AccessRights::Enum>();
    qRegisterMetaType<Bam::SubgineryType::Enum>();
    qRegisterMetaType<Bam::EngineryType::Enum>();
    qmlRegisterUncreatableType<IEntity>(uri, 1, 0, "IEntity", QStringLiteral("IEntity uncreatable"));
    qmlRegisterUncreatableType<EngineryShell>(uri, 1, 0, "EngineryShell", QString());
    qmlRegisterUncreatableType<SubgineryShell>(uri, 1, 0, "SubgineryShell", QString());
    qmlRegisterUncreatableType<IAlertNode>(uri, 1, 0, "IAlertNode", QString());
    qmlRegisterUncreatableType<HistoryObject>(uri, 1, 0, "HistoryObject", QString());
}

} // namespace Quor::Ferlo::Logic::Entities
