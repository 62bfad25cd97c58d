/*
 * Makes the entity types known to Qt's type systems in one pass: enumerations and value types to
 * the meta-type registry, object bases to the QML module, then the types of the equipment families
 * through their own functions. It has to run before QML that imports the module is loaded, since
 * names not yet registered do not resolve there.
 */
#include "logic/entities/entityqmltypes.h"

#include "logic/entities/alarm/alarmregistry.h"
#include "logic/entities/alarmparams.h"
#include "logic/entities/alarmsmap.h"
#include "logic/entities/alerts.h"
#include "logic/entities/climate/climateregistry.h"
#include "logic/entities/coworking/coworkingregistry.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/generics/genericsregistry.h"
#include "logic/entities/history/journalassistant.h"
#include "logic/entities/history/chartregistry.h"
#include "logic/entities/historyobject.h"
#include "logic/entities/lighting/lightingregistry.h"
#include "logic/entities/shading/shadingregistry.h"
#include "logic/entities/media/mediaregistry.h"
#include "logic/entities/subgineryshell.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

void registerEntityQmlTypes()
{
    // The flag makes repeated calls harmless: every call after the first returns without
    // registering anything again.
    static bool done = false;
    if (done)
        return;
    done = true;
    const char *uri = "Ferlo";
    // Registration at run time lets these enumerations be found by name, which queued signal
    // arguments depend on.
    qRegisterMetaType<Auth::AccessRights::Enum>();
    qRegisterMetaType<Bam::SubgineryType::Enum>();
    qRegisterMetaType<Bam::EngineryType::Enum>();
    // Uncreatable types can still be named in QML, for typed properties and enumerator access;
    // only instantiating one there fails, with the given string as the error message.
    qmlRegisterUncreatableType<IEntity>(uri, 1, 0, "IEntity", QStringLiteral("IEntity uncreatable"));
    qmlRegisterUncreatableType<EngineryShell>(uri, 1, 0, "EngineryShell", QString());
    qmlRegisterUncreatableType<SubgineryShell>(uri, 1, 0, "SubgineryShell", QString());
    qmlRegisterUncreatableType<IAlertNode>(uri, 1, 0, "IAlertNode", QString());
    qmlRegisterUncreatableType<HistoryObject>(uri, 1, 0, "HistoryObject", QString());
    qmlRegisterUncreatableType<JournalAssistant>(uri, 1, 0, "JournalAssistant", QString());
    qmlRegisterUncreatableType<FRLEntities>(uri, 1, 0, "FRLEntities", QString());
    qmlRegisterUncreatableType<Project>(uri, 1, 0, "Project", QString());
    qmlRegisterUncreatableType<ILocation>(uri, 1, 0, "ILocation", QStringLiteral("ILocation uncreatable"));
    qmlRegisterUncreatableType<IModel>(uri, 1, 0, "IModel", QStringLiteral("IModel uncreatable"));
    qmlRegisterUncreatableType<AlarmsMapObject>(uri, 1, 0, "AlarmsMapObject", QString());
    qmlRegisterUncreatableType<AlarmsMapRow>(uri, 1, 0, "AlarmsMapRow", QString());
    // Registered from its meta-object alone, as QML needs just the enumerators and no instance
    // ever exists on that side.
    qmlRegisterUncreatableMetaObject(AlarmsMapStatus::staticMetaObject, uri, 1, 0, "AlarmsMapStatus", QStringLiteral("It's enum"));
    // A value type passed by copy, so it goes to the meta-type registry and gets no QML element
    // name here.
    qRegisterMetaType<AlarmParams>();
    FRLEntities::registerMetaTypes();
    registerLocationMetaTypes();
    // Each family registers its own types, so a new QML-visible class in a family belongs in that
    // family's function, while a new family needs a call here.
    registerLightingQmlTypes();
    registerMediaQmlTypes();
    registerClimateQmlTypes();
    registerGenericsQmlTypes();
    registerAlarmQmlTypes();
    registerShadingQmlTypes();
    registerCoworkingQmlTypes();
    registerChartQmlTypes();
}

} // namespace Quor::Ferlo::Logic::Entities
