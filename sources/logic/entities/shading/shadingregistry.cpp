/*
 * Enters the shading classes in the creator tables and in the QML type system. Three independent
 * functions do this: one for the client objects, one for the couples and one for QML. Classes
 * whose names differ only by a trailing underscore are separate types and need separate entries.
 */
#include "logic/entities/shading/shadingregistry.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/lbkcreators.h"
#include "logic/entities/shading/blindobject.h"
#include "logic/entities/shading/mechanicsobject.h"
#include "logic/entities/shading/oldercouples.h"
#include "logic/entities/shading/olderobjects.h"
#include "logic/entities/shading/shadingcouples.h"
#include "logic/entities/shading/shadinggroupcouple.h"
#include "logic/entities/shading/shadingsubgineryobject.h"
#include "logic/entities/shading/veilobject.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// The couple table has no filing helper for the plain enginery shape.
template<typename T>
void addCouple(CoupleCreators &creators)
{
    creators.engineries.insert(classKey<T>(), CoupleCreators::enginery<T>());
}

// Uncreatable, under the element name and reason its class information gives.
template<typename T>
void addQmlType()
{
    // Looks the entry up in the class and then in its base classes. A name found nowhere gives an
    // empty string, so T must declare or inherit both entries.
    const QMetaObject &meta = T::staticMetaObject;
    const auto info = [&meta](const char *name) {
        return QString::fromLatin1(meta.classInfo(meta.indexOfClassInfo(name)).value());
    };
    // The temporary string behind qPrintable lives until the end of this statement, which covers
    // the call.
    qmlRegisterUncreatableType<T>("Ferlo", 1, 0, qPrintable(info("QML.Element")), info("QML.UncreatableReason"));
}

} // namespace

void registerShadingObjects(EntityCreators &creators)
{
    creators.addEnginery<BlindObject_>();
    creators.addEnginery<CurtainObject_>();
    creators.addEnginery<ShutterObject_>();
    creators.addSubginery<ShadingObject>();
    // The older generation, where no items travel.
    creators.addEnginery<BlindObject>();
    // Curtain and shutter share one meta-object, so their separate className constants have to
    // keep these entries apart.
    creators.addEnginery<CurtainObject>();
    creators.addEnginery<ShutterObject>();
    creators.addSubginery<MechanicsObject>();
}

void registerShadingCouples(CoupleCreators &creators)
{
    addCouple<BlindCouple_>(creators);
    addCouple<CurtainCouple_>(creators);
    addCouple<ShutterCouple_>(creators);
    // These go through the table's own helper, unlike the three plain couples above.
    creators.addEnginery<BlindCouple>();
    creators.addEnginery<CurtainCouple>();
    creators.addEnginery<ShutterCouple>();
    creators.addSubginery<ShadingCouple>();
    creators.addSubginery<MechanicsCouple>();
}

void registerShadingQmlTypes()
{
    // The older BlindObject, CurtainObject and ShutterObject are not listed: they declare no QML
    // class information of their own, which addQmlType reads the element name from.
    addQmlType<BlindObject_>();
    addQmlType<CurtainObject_>();
    addQmlType<ShutterObject_>();
    addQmlType<ShadingObject>();
    addQmlType<MechanicsObject>();
}

} // namespace Quor::Ferlo::Logic::Entities
