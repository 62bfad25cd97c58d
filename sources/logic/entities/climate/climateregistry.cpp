#include "logic/entities/climate/climateregistry.h"

#include "logic/entities/climate/onoffcouples.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/thermoregulatorcouple.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/climate/tmpsensor.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/lbkcreators.h"

#include <QtQml>

#include <type_traits>

namespace Quor::Ferlo::Logic::Entities {

namespace {

template<typename T, typename = void>
struct HasClassName : std::false_type
{
};
template<typename T>
struct HasClassName<T, std::void_t<decltype(T::className)>> : std::true_type
{
};

// The name the kind rules give a class: its own constant where it has one
// (a couple without a meta-object of its own), else its meta-object's name
// without the namespaces.
template<typename T>
QString classNameOf()
{
    if constexpr (HasClassName<T>::value) {
        return QLatin1String(T::className);
    } else {
        const QString full = QLatin1String(T::staticMetaObject.className());
        return full.mid(full.lastIndexOf(QLatin1Char(':')) + 1);
    }
}

template<typename T, typename Creators>
void add(Creators &creators)
{
    creators.engineries.insert(classNameOf<T>(), Creators::template enginery<T>());
}

} // namespace

void registerClimateObjects(EntityCreators &creators)
{
    add<ThermoregulatorObject>(creators);
    add<TmpSensorObject>(creators);
    add<FanObject>(creators);
    add<HeatedFloorObject>(creators);
    add<DuctHumidifierObject>(creators);
}

void registerClimateCouples(CoupleCreators &creators)
{
    add<ThermoregulatorCouple>(creators);
    add<TmpSensorCouple>(creators);
    add<FanCouple>(creators);
    add<HeatedFloorCouple>(creators);
    add<DuctHumidifierCouple>(creators);
}

void registerClimateQmlTypes()
{
    qmlRegisterUncreatableType<ThermoregulatorObject>("Ferlo", 1, 0, "ThermoregulatorObject", QString());
}

} // namespace Quor::Ferlo::Logic::Entities
