/*
 * Fills the tables from which lighting entities are created and makes the client classes known to
 * QML. Two functions cover the two sides, objects for the client and couples for the gateway; each
 * enters its classes by template argument, except for the lighting area, which gets a function of
 * its own. The third function is independent of the tables: it registers types with Qt under one
 * module name and version.
 */
#include "logic/entities/lighting/lightingregistry.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/lbkcreators.h"
#include "logic/entities/lighting/dimminglightcouple.h"
#include "logic/entities/lighting/dynamiclightcouple.h"
#include "logic/entities/lighting/emergencyunitcouple.h"
#include "logic/entities/lighting/lightingareacouple.h"
#include "logic/entities/lighting/lightingareaprofile.h"
#include "logic/entities/lighting/lightingsubginerycouple.h"
#include "logic/entities/lighting/lightingsubgineryobject.h"
#include "logic/entities/lighting/rgblightcouple.h"
#include "logic/entities/lighting/rgbwlightcouple.h"
#include "logic/entities/lighting/sensorcouples.h"
#include "logic/entities/lighting/switchinglightcouple.h"
#include "logic/entities/lighting/tunablewhitelightcouple.h"
#include "logic/entities/lighting/dimminglightobject.h"
#include "logic/entities/lighting/dynamiclightobject.h"
#include "logic/entities/lighting/emergencyunitobject.h"
#include "logic/entities/lighting/rgblightobject.h"
#include "logic/entities/lighting/rgbwlightobject.h"
#include "logic/entities/lighting/sensorobjects.h"
#include "logic/entities/lighting/switchinglightobject.h"
#include "logic/entities/lighting/tunablewhitelightobject.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

// The nine addEnginery lines name the same kinds, in the same order, as those in
// registerLightingCouples, so a new kind usually means an entry in both.
void registerLightingObjects(EntityCreators &creators)
{
    creators.addEnginery<SwitchingLightObject>();
    creators.addEnginery<DimmingLightObject>();
    creators.addEnginery<TunableWhiteLightObject>();
    creators.addEnginery<RgbLightObject>();
    creators.addEnginery<RgbwLightObject>();
    creators.addEnginery<DynamicLightObject>();
    creators.addEnginery<LightSensorObject>();
    creators.addEnginery<PresenceSensorObject>();
    creators.addEnginery<EmergencyUnitObject>();
    // The area's constructor also takes the area set and the user map, so it gets a factory with
    // those parameters. The result is a plain new object, handed to the caller.
    creators.lightingArea = [](const Bam::Enginery *record, ProviderList &providers,
                               Synchronizer::IKiroManager *manager, const QSet<int> &areas,
                               const QMap<int, QSet<int>> &users) -> EngineryObject * {
        return new LightingAreaObject(record, providers, manager, areas, users);
    };
    creators.addSubginery<LightingObject>();
}

// Mirrors registerLightingObjects with the couple classes, entered through addJournalingEnginery
// instead of addEnginery.
void registerLightingCouples(CoupleCreators &creators)
{
    creators.addJournalingEnginery<SwitchingLightCouple>();
    creators.addJournalingEnginery<DimmingLightCouple>();
    creators.addJournalingEnginery<TunableWhiteLightCouple>();
    creators.addJournalingEnginery<RgbLightCouple>();
    creators.addJournalingEnginery<RgbwLightCouple>();
    creators.addJournalingEnginery<DynamicLightCouple>();
    creators.addJournalingEnginery<LightSensorCouple>();
    creators.addJournalingEnginery<PresenceSensorCouple>();
    creators.addJournalingEnginery<EmergencyUnitCouple>();
    // Has the same parameters as the object factory but returns an EngineryCouple.
    creators.lightingArea = [](const Bam::Enginery *record, ProviderList &providers,
                               Synchronizer::IKiroManager *manager, const QSet<int> &areas,
                               const QMap<int, QSet<int>> &users) -> EngineryCouple * {
        return new LightingAreaCouple(record, providers, manager, areas, users);
    };
    creators.addSubginery<LightingCouple>();
}

// Must run before the engine loads a page that imports the module, or the import and its type
// names fail to resolve. Uncreatable types can still be named in QML for properties and enums, but
// a page cannot instantiate them.
void registerLightingQmlTypes()
{
    // Pages import this name with version 1.0, so changing either breaks their import lines.
    const char *uri = "Ferlo";
    // An empty reason leaves Qt's own message.
    qmlRegisterUncreatableType<SwitchingLightObject>(uri, 1, 0, "SwitchingLightObject", QString());
    qmlRegisterUncreatableType<DimmingLightObject>(uri, 1, 0, "DimmingLightObject", QString());
    qmlRegisterUncreatableType<TunableWhiteLightObject>(uri, 1, 0, "TunableWhiteLightObject", QString());
    qmlRegisterUncreatableType<RgbLightObject>(uri, 1, 0, "RgbLightObject", QString());
    qmlRegisterUncreatableType<RgbwLightObject>(uri, 1, 0, "RgbwLightObject", QString());
    qmlRegisterUncreatableType<DynamicLightObject>(uri, 1, 0, "DynamicLightObject", QString());
    qmlRegisterUncreatableType<EmergencyUnitObject>(uri, 1, 0, "EmergencyUnitObject",
                                                    QStringLiteral("EmergencyUnitObject uncreatable"));
    // A meta-object is registered here rather than a class, which gives QML the enums it declares.
    qmlRegisterUncreatableMetaObject(DynamicLightScenario::staticMetaObject, uri, 1, 0, "DynamicLightScenario",
                                     QString());
    qmlRegisterUncreatableType<LightingAreaObject>(uri, 1, 0, "LightingAreaObject", QString());
    qmlRegisterUncreatableType<LightingObject>(uri, 1, 0, "LightingObject", QString());
    // A value QML pages may make for themselves.
    qmlRegisterType<LightingAreaProfile>(uri, 1, 0, "LightingAreaProfile");
    qmlRegisterUncreatableMetaObject(OnOffState::staticMetaObject, uri, 1, 0, "OnOffState",
                                     QStringLiteral("It's enum"));
    DynamicLightObject::registerMetaTypes();
    LightingObject::registerMetaTypes();
    // Registration at run time lets these values travel in queued signals and be found by type
    // name.
    qRegisterMetaType<QRGBBase>();
    qRegisterMetaType<QRGBWhite>();
    qRegisterMetaType<QTestInfo>();
}

} // namespace Quor::Ferlo::Logic::Entities
