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

void registerLightingObjects(EntityCreators &creators)
{
    auto &table = creators.engineries;
    table.insert(QStringLiteral("SwitchingLightObject"), EntityCreators::enginery<SwitchingLightObject>());
    table.insert(QStringLiteral("DimmingLightObject"), EntityCreators::enginery<DimmingLightObject>());
    table.insert(QStringLiteral("TunableWhiteLightObject"), EntityCreators::enginery<TunableWhiteLightObject>());
    table.insert(QStringLiteral("RgbLightObject"), EntityCreators::enginery<RgbLightObject>());
    table.insert(QStringLiteral("RgbwLightObject"), EntityCreators::enginery<RgbwLightObject>());
    table.insert(QStringLiteral("DynamicLightObject"), EntityCreators::enginery<DynamicLightObject>());
    table.insert(QStringLiteral("LightSensorObject"), EntityCreators::enginery<LightSensorObject>());
    table.insert(QStringLiteral("PresenceSensorObject"), EntityCreators::enginery<PresenceSensorObject>());
    table.insert(QStringLiteral("EmergencyUnitObject"), EntityCreators::enginery<EmergencyUnitObject>());
    creators.lightingArea = [](const Bam::Enginery *record, ProviderList &providers,
                               Synchronizer::IKiroManager *manager, const QSet<int> &areas,
                               const QMap<int, QSet<int>> &users) -> EngineryObject * {
        return new LightingAreaObject(record, providers, manager, areas, users);
    };
    creators.subgineries.insert(QStringLiteral("LightingObject"), EntityCreators::subginery<LightingObject>());
}

void registerLightingCouples(CoupleCreators &creators)
{
    auto &table = creators.journalingEngineries;
    table.insert(QStringLiteral("SwitchingLightCouple"), CoupleCreators::journalingEnginery<SwitchingLightCouple>());
    table.insert(QStringLiteral("DimmingLightCouple"), CoupleCreators::journalingEnginery<DimmingLightCouple>());
    table.insert(QStringLiteral("TunableWhiteLightCouple"),
                 CoupleCreators::journalingEnginery<TunableWhiteLightCouple>());
    table.insert(QStringLiteral("RgbLightCouple"), CoupleCreators::journalingEnginery<RgbLightCouple>());
    table.insert(QStringLiteral("RgbwLightCouple"), CoupleCreators::journalingEnginery<RgbwLightCouple>());
    table.insert(QStringLiteral("DynamicLightCouple"), CoupleCreators::journalingEnginery<DynamicLightCouple>());
    table.insert(QStringLiteral("LightSensorCouple"), CoupleCreators::journalingEnginery<LightSensorCouple>());
    table.insert(QStringLiteral("PresenceSensorCouple"), CoupleCreators::journalingEnginery<PresenceSensorCouple>());
    table.insert(QStringLiteral("EmergencyUnitCouple"), CoupleCreators::journalingEnginery<EmergencyUnitCouple>());
    creators.lightingArea = [](const Bam::Enginery *record, ProviderList &providers,
                               Synchronizer::IKiroManager *manager, const QSet<int> &areas,
                               const QMap<int, QSet<int>> &users) -> EngineryCouple * {
        return new LightingAreaCouple(record, providers, manager, areas, users);
    };
    creators.subgineries.insert(QStringLiteral("LightingCouple"), CoupleCreators::subginery<LightingCouple>());
}

void registerLightingQmlTypes()
{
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
    qRegisterMetaType<QRGBBase>();
    qRegisterMetaType<QRGBWhite>();
    qRegisterMetaType<QTestInfo>();
}

} // namespace Quor::Ferlo::Logic::Entities
