/*
 * Fills the creator tables from which Exchange managers and mailbox resources are made by class
 * name.
 */
#include "logic/entities/ews/ewsregistry.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/ews/ewsdemoobject.h"
#include "logic/entities/ews/ewshostobject.h"
#include "logic/entities/ews/ewsresourceobject.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

// Keyed by the short name of the class's meta-object.
template<typename T>
void addEwsManager(EntityCreators &creators)
{
    // Keeps the part after the last "::", so "Quor::Ferlo::Logic::Entities::EwsHostObject" is
    // entered as "EwsHostObject".
    const QString name = QString::fromLatin1(T::staticMetaObject.className()).section(QLatin1String("::"), -1);
    creators.managers.insert(name, EntityCreators::manager<T>());
}

} // namespace

void registerEwsObjects(EntityCreators &creators)
{
    addEwsManager<EwsDemoObject>(creators);
    addEwsManager<EwsHostObject>(creators);
    // The resource class supplies its name as a constant, already without namespaces.
    creators.providers.insert(QLatin1String(EwsResourceObject::className),
                              EntityCreators::provider<EwsResourceObject>());
}

} // namespace Quor::Ferlo::Logic::Entities
