/*
 * Connects the climate classes to the factories that build them from records, and to QML. Three
 * independent entry points fill the object creators, fill the couple creators and register the QML
 * types; each ends by calling its air counterpart in the unnamed namespace. Most kinds are filed
 * through a template call, while ventilation units and the air group on the object side have
 * creator slots of their own, because their constructors take extra lists.
 */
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
#include "logic/entities/climate/airfilter.h"
#include "logic/entities/climate/airsubginery.h"
#include "logic/entities/climate/capillarythermostat.h"
#include "logic/entities/climate/electricairheatercouple.h"
#include "logic/entities/climate/electricairheaterobject.h"
#include "logic/entities/climate/onoffcouples.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/thermoregulatorcouple.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/climate/recuperatorcouple.h"
#include "logic/entities/climate/recuperatorobject.h"
#include "logic/entities/climate/tmpsensor.h"
#include "logic/entities/climate/watercouple.h"
#include "logic/entities/climate/watermetercouple.h"
#include "logic/entities/climate/watermeterobject.h"
#include "logic/entities/climate/waterobject.h"
#include "logic/entities/climate/waterpumpcouple.h"
#include "logic/entities/climate/waterpumpobject.h"
#include "logic/entities/climate/watervalvecouple.h"
#include "logic/entities/climate/watervalveobject.h"
#include "logic/entities/climate/ventilationunitcouple.h"
#include "logic/entities/climate/ventilationunitobject.h"
#include "logic/entities/climate/wateraircouples.h"
#include "logic/entities/climate/waterairobjects.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/lbkcreators.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// Files a couple under its own class name (the name the couple rules give).
template<typename T>
void addCouple(CoupleCreators &creators)
{
    // Key and creator are both derived from T, so a couple cannot end up filed under another
    // class's name.
    creators.engineries.insert(classKey<T>(), CoupleCreators::enginery<T>());
}

// The air subginery's kinds: each ventilation unit in its own pass with its
// parts, the group with the units it found, pipes without a couple.
void registerAirObjects(EntityCreators &creators)
{
    creators.addEnginery<RecuperatorObject>();
    creators.addEnginery<WaterAirHeaterObject>();
    creators.addEnginery<WaterAirCoolerObject>();
    creators.addEnginery<ElectricAirHeaterObject>();
    creators.addEnginery<AirFilterObject>();
    creators.addEnginery<CapillaryThermostatObject>();
    creators.addEnginery<AirPipeObject>();
    // This slot holds a single creator, so assigning it again replaces this one. The parts and
    // providers come as non-const references and go on to the constructor unchanged, which lets it
    // alter the caller's lists.
    creators.ventilationUnit = [](const Bam::Enginery *record, EngineryList &parts, ProviderList &providers,
                                  Synchronizer::IKiroManager *manager) -> EngineryObject * {
        return new VentilationUnitObject(record, parts, providers, manager);
    };
    // The units are passed separately from the other engineries and are const, so they have to be
    // built before the group and their list stays as the caller made it. The lambda keeps no
    // pointer to the new object; the caller receives the only one it returns.
    creators.air = [](const Bam::Subginery *record, EngineryList &engineries, const EngineryList &units,
                      Synchronizer::IKiroManager *manager) -> SubgineryObject * {
        return new AirObject(record, engineries, units, manager);
    };
}

// Mirrors registerAirObjects kind by kind, except for the pipes. A kind added to one side without
// the other would have an object but no couple, or the reverse.
void registerAirCouples(CoupleCreators &creators)
{
    addCouple<RecuperatorCouple>(creators);
    addCouple<WaterAirHeaterCouple>(creators);
    addCouple<WaterAirCoolerCouple>(creators);
    addCouple<ElectricAirHeaterCouple>(creators);
    addCouple<AirFilterCouple>(creators);
    addCouple<CapillaryThermostatCouple>(creators);
    // Unlike AirObject, the group couple is filed the way the climate and water groups are,
    // without a list of ventilation units.
    creators.addSubginery<AirCouple>();
    // Takes the same arguments as the object creator for ventilation units but returns the couple
    // base, so the two slots are not interchangeable.
    creators.ventilationUnit = [](const Bam::Enginery *record, EngineryList &parts, ProviderList &providers,
                                  Synchronizer::IKiroManager *manager) -> EngineryCouple * {
        return new VentilationUnitCouple(record, parts, providers, manager);
    };
}

// The capillary thermostat stays a plain object to QML.
void registerAirQmlTypes()
{
    // Uncreatable means that QML knows the type's name and enumerations but reports an error when
    // a document tries to instantiate it; instances come from C++ alone.
    qmlRegisterUncreatableType<AirObject>("Ferlo", 1, 0, "AirObject", QString());
    qmlRegisterUncreatableType<VentilationUnitObject>("Ferlo", 1, 0, "VentilationUnitObject", QString());
    qmlRegisterUncreatableType<RecuperatorObject>("Ferlo", 1, 0, "RecuperatorObject", QString());
    // The rotor, coolant and bypass classes have QML names of their own, though registerAirObjects
    // files no creator under them, only RecuperatorObject.
    qmlRegisterUncreatableType<RotorRecuperatorObject>("Ferlo", 1, 0, "RotorRecuperatorObject", QString());
    qmlRegisterUncreatableType<CoolantRecuperatorObject>("Ferlo", 1, 0, "CoolantRecuperatorObject", QString());
    qmlRegisterUncreatableType<BypassRecuperatorObject>("Ferlo", 1, 0, "BypassRecuperatorObject", QString());
    qmlRegisterUncreatableType<WaterAirHeaterObject>("Ferlo", 1, 0, "WaterAirHeaterObject", QString());
    qmlRegisterUncreatableType<WaterAirCoolerObject>("Ferlo", 1, 0, "WaterAirCoolerObject", QString());
    qmlRegisterUncreatableType<ElectricAirHeaterObject>("Ferlo", 1, 0, "ElectricAirHeaterObject", QString());
    qmlRegisterUncreatableType<AirFilterObject>("Ferlo", 1, 0, "AirFilterObject", QString());
}

} // namespace

// Files the object creators, which must be in place before the first climate record is turned into
// an object. Its entries match those of registerClimateCouples kind for kind, so a new kind
// belongs in both.
void registerClimateObjects(EntityCreators &creators)
{
    creators.addEnginery<ThermoregulatorObject>();
    creators.addEnginery<TmpSensorObject>();
    creators.addEnginery<FanObject>();
    creators.addEnginery<HeatedFloorObject>();
    creators.addEnginery<DuctHumidifierObject>();
    // A group, not a single device: its constructor takes the list of members where an enginery
    // object takes providers, hence addSubginery. WaterObject below is filed the same way.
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
    registerAirObjects(creators);
}

// The couple side of registerClimateObjects. Engineries go through addCouple, which writes into
// the engineries table directly, while the climate and water groups use addSubginery.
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
    registerAirCouples(creators);
}

// Has to run before the engine loads a document that imports Ferlo 1.0 and names one of these
// types. Kinds filed as creators but not registered here, such as FanObject or HeatedFloorObject,
// get no QML type name from this function.
void registerClimateQmlTypes()
{
    qmlRegisterUncreatableType<ThermoregulatorObject>("Ferlo", 1, 0, "ThermoregulatorObject", QString());
    qmlRegisterUncreatableType<ClimateObject>("Ferlo", 1, 0, "ClimateObject", QString());
    // ClimateObject exposes its members as std::vector properties, and registering the class with
    // QML does not register those vector types, so its meta types need this separate call.
    ClimateObject::registerMetaTypes();
    qmlRegisterUncreatableType<DuctFanObject>("Ferlo", 1, 0, "DuctFanObject", QString());
    qmlRegisterUncreatableType<AirValveObject>("Ferlo", 1, 0, "AirValveObject", QString());
    qmlRegisterUncreatableType<WaterPumpObject>("Ferlo", 1, 0, "WaterPumpObject", QString());
    registerAirQmlTypes();
}

} // namespace Quor::Ferlo::Logic::Entities
