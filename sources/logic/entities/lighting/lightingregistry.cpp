#include "logic/entities/lighting/lightingregistry.h"

#include "logic/entities/entitycreators.h"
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
}

void registerLightingQmlTypes()
{
    const char *uri = "Ferlo";
    const QString reason = QStringLiteral("Lamps are built by the live model");
    qmlRegisterUncreatableType<SwitchingLightObject>(uri, 1, 0, "SwitchingLightObject", reason);
    qmlRegisterUncreatableType<DimmingLightObject>(uri, 1, 0, "DimmingLightObject", reason);
    qmlRegisterUncreatableType<TunableWhiteLightObject>(uri, 1, 0, "TunableWhiteLightObject", reason);
    qmlRegisterUncreatableType<RgbLightObject>(uri, 1, 0, "RgbLightObject", reason);
    qmlRegisterUncreatableType<RgbwLightObject>(uri, 1, 0, "RgbwLightObject", reason);
    qmlRegisterUncreatableType<DynamicLightObject>(uri, 1, 0, "DynamicLightObject", reason);
    qmlRegisterUncreatableType<EmergencyUnitObject>(uri, 1, 0, "EmergencyUnitObject", reason);
    DynamicLightObject::registerMetaTypes();
    qRegisterMetaType<QRGBBase>();
    qRegisterMetaType<QRGBWhite>();
    qRegisterMetaType<QTestInfo>();
}

} // namespace Quor::Ferlo::Logic::Entities
