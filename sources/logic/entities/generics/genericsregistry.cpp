/*
 * Enters the generic kinds into the creator tables, once as client objects and once as demo
 * couples, and makes the client types known to QML. The two tables are filled independently, so a
 * new kind needs a line in both, and a type QML should name needs one in the last function as
 * well.
 */
#include "logic/entities/generics/genericsregistry.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/generics/genericcouples.h"
#include "logic/entities/generics/genericobjects.h"
#include "logic/entities/generics/genericsgroup.h"
#include "logic/entities/generics/indicatorcouple.h"
#include "logic/entities/generics/indicatorobject.h"
#include "logic/entities/generics/locatorobjects.h"
#include "logic/entities/lbkcreators.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

void registerGenericsObjects(EntityCreators &creators)
{
    creators.addEnginery<DashboardObject>();
    creators.addEnginery<PortalObject>();
    creators.addEnginery<ButtonObject>();
    creators.addEnginery<SelectorObject>();
    creators.addEnginery<IndicatorObject>();
    creators.addEnginery<RegulatorObject>();
    creators.addEnginery<EditorObject>();
    // The group goes in as a subginery, unlike the kinds above, and is keyed by its static
    // className because it has no meta-object of its own.
    creators.addSubginery<GenericsObject>();
}

void registerGenericsCouples(CoupleCreators &creators)
{
    creators.addEnginery<DashboardCouple>();
    creators.addEnginery<PortalCouple>();
    creators.addEnginery<ButtonCouple>();
    creators.addEnginery<SelectorCouple>();
    // The journaling form is for couples that write to the demo history; EditorCouple, for one,
    // takes it as an extra constructor argument.
    creators.addJournalingEnginery<IndicatorCouple>();
    creators.addEnginery<RegulatorCouple>();
    creators.addJournalingEnginery<EditorCouple>();
    creators.addSubginery<GenericsCouple>();
}

void registerGenericsQmlTypes()
{
    const char *uri = "Ferlo";
    // An empty reason leaves Qt's own message.
    qmlRegisterUncreatableType<ButtonObject>(uri, 1, 0, "ButtonObject", QString());
    qmlRegisterUncreatableType<SelectorObject>(uri, 1, 0, "SelectorObject", QString());
    qmlRegisterUncreatableType<EditorObject>(uri, 1, 0, "EditorObject", QString());
    qmlRegisterUncreatableType<RegulatorObject>(uri, 1, 0, "RegulatorObject", QString());
    qmlRegisterUncreatableType<DashboardObject>(uri, 1, 0, "DashboardObject", QString());
    // The params classes are gadgets without a QObject base, so they are registered through their
    // static meta-object.
    qmlRegisterUncreatableMetaObject(ButtonParams::staticMetaObject, uri, 1, 0, "ButtonParams", QString());
    qmlRegisterUncreatableMetaObject(ModeParams::staticMetaObject, uri, 1, 0, "ModeParams", QString());
    qmlRegisterUncreatableMetaObject(FormsParams::staticMetaObject, uri, 1, 0, "FormsParams", QString());
    qmlRegisterUncreatableMetaObject(RegulatorParams::staticMetaObject, uri, 1, 0, "RegulatorParams", QString());
    qmlRegisterUncreatableType<IndicatorObject>(uri, 1, 0, "IndicatorObject", QString());
    qmlRegisterUncreatableType<MetricsAssistantMgr>(uri, 1, 0, "MetricsAssistantMgr", QString());
    qmlRegisterUncreatableMetaObject(MetricParams::staticMetaObject, uri, 1, 0, "MetricParams", QString());
    qmlRegisterUncreatableMetaObject(AlarmParams::staticMetaObject, uri, 1, 0, "AlarmParams", QString());
    // Naming the types is not enough for reading them: values and vectors returned by properties
    // travel in a QVariant and need their meta-types registered too.
    registerGenericMetaTypes();
}

} // namespace Quor::Ferlo::Logic::Entities
