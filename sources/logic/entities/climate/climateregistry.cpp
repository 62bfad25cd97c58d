#include "logic/entities/climate/climateregistry.h"

#include "app/classkey.h"

#include "logic/entities/climate/climategroupcouple.h"
#include "logic/entities/climate/climategroupobject.h"
#include "logic/entities/climate/onoffcouples.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/thermoregulatorcouple.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/climate/tmpsensor.h"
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
}

void registerClimateCouples(CoupleCreators &creators)
{
    addCouple<ThermoregulatorCouple>(creators);
    addCouple<TmpSensorCouple>(creators);
    addCouple<FanCouple>(creators);
    addCouple<HeatedFloorCouple>(creators);
    addCouple<DuctHumidifierCouple>(creators);
    creators.addSubginery<ClimateCouple>();
}

void registerClimateQmlTypes()
{
    qmlRegisterUncreatableType<ThermoregulatorObject>("Ferlo", 1, 0, "ThermoregulatorObject", QString());
    qmlRegisterUncreatableType<ClimateObject>("Ferlo", 1, 0, "ClimateObject", QString());
    ClimateObject::registerMetaTypes();
}

} // namespace Quor::Ferlo::Logic::Entities
