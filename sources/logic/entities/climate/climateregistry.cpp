#include "logic/entities/climate/climateregistry.h"

#include "app/classkey.h"

#include "logic/entities/climate/climategroupcouple.h"
#include "logic/entities/climate/climategroupobject.h"
#include "logic/entities/climate/airsensorcouples.h"
#include "logic/entities/climate/airsensorobjects.h"
#include "logic/entities/climate/airvalvecouple.h"
#include "logic/entities/climate/airvalveobject.h"
#include "logic/entities/climate/ductfancouple.h"
#include "logic/entities/climate/ductfanobject.h"
#include "logic/entities/climate/onoffcouples.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/thermoregulatorcouple.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/climate/tmpsensor.h"
#include "logic/entities/climate/watercouple.h"
#include "logic/entities/climate/watermetercouple.h"
#include "logic/entities/climate/watermeterobject.h"
#include "logic/entities/climate/waterobject.h"
#include "logic/entities/climate/waterpumpcouple.h"
#include "logic/entities/climate/waterpumpobject.h"
#include "logic/entities/climate/watervalvecouple.h"
#include "logic/entities/climate/watervalveobject.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/lbkcreators.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// Files a couple under its own class name (the name the couple rules give).
template<typename T>
void addCouple(CoupleCreators &creators)
{
    creators.engineries.insert(classKey<T>(), CoupleCreators::enginery<T>());
}

} // namespace

void registerClimateObjects(EntityCreators &creators)
{
    creators.addEnginery<ThermoregulatorObject>();
    creators.addEnginery<TmpSensorObject>();
    creators.addEnginery<FanObject>();
    creators.addEnginery<HeatedFloorObject>();
    creators.addEnginery<DuctHumidifierObject>();
    creators.addSubginery<ClimateObject>();
    creators.addEnginery<DuctFanObject>();
    creators.addEnginery<AirValveObject>();
    creators.addEnginery<WaterValveObject>();
    creators.addEnginery<WaterPumpObject>();
    creators.addEnginery<AirPressureSensorObject>();
    creators.addEnginery<DuctHumiditySensorObject>();
    creators.addEnginery<ThermoSensorObject>();
    creators.addEnginery<WaterMeterObject>();
    creators.addSubginery<WaterObject>();
}

void registerClimateCouples(CoupleCreators &creators)
{
    addCouple<ThermoregulatorCouple>(creators);
    addCouple<TmpSensorCouple>(creators);
    addCouple<FanCouple>(creators);
    addCouple<HeatedFloorCouple>(creators);
    addCouple<DuctHumidifierCouple>(creators);
    creators.addSubginery<ClimateCouple>();
    addCouple<DuctFanCouple>(creators);
    addCouple<AirValveCouple>(creators);
    addCouple<WaterValveCouple>(creators);
    addCouple<WaterPumpCouple>(creators);
    addCouple<AirPressureSensorCouple>(creators);
    addCouple<DuctHumiditySensorCouple>(creators);
    addCouple<ThermoSensorCouple>(creators);
    addCouple<WaterMeterCouple>(creators);
    creators.addSubginery<WaterCouple>();
}

void registerClimateQmlTypes()
{
    qmlRegisterUncreatableType<ThermoregulatorObject>("Ferlo", 1, 0, "ThermoregulatorObject", QString());
    qmlRegisterUncreatableType<ClimateObject>("Ferlo", 1, 0, "ClimateObject", QString());
    ClimateObject::registerMetaTypes();
    qmlRegisterUncreatableType<DuctFanObject>("Ferlo", 1, 0, "DuctFanObject", QString());
    qmlRegisterUncreatableType<AirValveObject>("Ferlo", 1, 0, "AirValveObject", QString());
    qmlRegisterUncreatableType<WaterPumpObject>("Ferlo", 1, 0, "WaterPumpObject", QString());
}

} // namespace Quor::Ferlo::Logic::Entities
