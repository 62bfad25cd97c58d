#include "logic/entities/coworking/coworkingregistry.h"

#include "logic/entities/coworking/coworkingrecords.h"
#include "logic/entities/coworking/coworkingresobject.h"
#include "logic/entities/entitycreators.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

void registerCoworkingObjects(EntityCreators &creators)
{
    Q_UNUSED(creators)
}

void registerCoworkingQmlTypes()
{
    registerCoworkingRecordTypes();
    qmlRegisterUncreatableType<CoworkingResObject>("Ferlo", 1, 0, "CoworkingResObject", QString());
}

} // namespace Quor::Ferlo::Logic::Entities
