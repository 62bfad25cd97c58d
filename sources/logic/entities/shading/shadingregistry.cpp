#include "logic/entities/shading/shadingregistry.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/lbkcreators.h"
#include "logic/entities/shading/blindobject.h"
#include "logic/entities/shading/shadingcouples.h"
#include "logic/entities/shading/shadingsubgineryobject.h"
#include "logic/entities/shading/veilobject.h"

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

// The name the kind rules use for T: its className constant where it has
// no meta-object of its own, else its meta-object's name without namespaces.
template<typename T>
QString nameOf()
{
    if constexpr (HasClassName<T>::value) {
        return QLatin1String(T::className);
    } else {
        const QString full = QLatin1String(T::staticMetaObject.className());
        return full.mid(full.lastIndexOf(QLatin1Char(':')) + 1);
    }
}

template<typename T, typename Creators>
void addEnginery(Creators &creators)
{
    creators.engineries.insert(nameOf<T>(), Creators::template enginery<T>());
}

template<typename T, typename Creators>
void addSubginery(Creators &creators)
{
    creators.subgineries.insert(nameOf<T>(), Creators::template subginery<T>());
}

// Uncreatable, under the element name and reason its class information gives.
template<typename T>
void addQmlType()
{
    const QMetaObject &meta = T::staticMetaObject;
    const auto info = [&meta](const char *name) {
        return QString::fromLatin1(meta.classInfo(meta.indexOfClassInfo(name)).value());
    };
    qmlRegisterUncreatableType<T>("Ferlo", 1, 0, qPrintable(info("QML.Element")), info("QML.UncreatableReason"));
}

} // namespace

void registerShadingObjects(EntityCreators &creators)
{
    addEnginery<BlindObject_>(creators);
    addEnginery<CurtainObject_>(creators);
    addEnginery<ShutterObject_>(creators);
    addSubginery<ShadingObject>(creators);
}

void registerShadingCouples(CoupleCreators &creators)
{
    addEnginery<BlindCouple_>(creators);
    addEnginery<CurtainCouple_>(creators);
    addEnginery<ShutterCouple_>(creators);
}

void registerShadingQmlTypes()
{
    addQmlType<BlindObject_>();
    addQmlType<CurtainObject_>();
    addQmlType<ShutterObject_>();
    addQmlType<ShadingObject>();
}

} // namespace Quor::Ferlo::Logic::Entities
