/*
 * Connects the coworking classes to the entity factory and to QML. One function adds the creators
 * for rooms, workplaces and the group; the other registers the record types first, then the lists
 * and classes built around them.
 */
#include "logic/entities/coworking/coworkingregistry.h"

#include "logic/entities/coworking/coworkingrecords.h"
#include "logic/entities/coworking/coworkingobject.h"
#include "logic/entities/coworking/coworkingresobject.h"
#include "logic/entities/coworking/coworkingrooms.h"
#include "logic/entities/entitycreators.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

void registerCoworkingObjects(EntityCreators &creators)
{
    creators.addEnginery<MeetingRoomObject>();
    creators.addEnginery<WorkplaceObject>();
    creators.addSubginery<CoworkingObject>();
}

void registerCoworkingQmlTypes()
{
    registerCoworkingRecordTypes();
    // The group's two list properties have these types, and Qt needs them registered to pass them
    // on by name.
    qRegisterMetaType<std::vector<MeetingRoomObject *>>();
    qRegisterMetaType<std::vector<WorkplaceObject *>>();
    qmlRegisterUncreatableType<CoworkingResObject>("Ferlo", 1, 0, "CoworkingResObject", QString());
    qmlRegisterUncreatableType<MeetingRoomObject>("Ferlo", 1, 0, "MeetingRoomObject", QString());
    qmlRegisterUncreatableType<WorkplaceObject>("Ferlo", 1, 0, "WorkplaceObject", QString());
    // The one type here that QML can create itself, which is why it needs a constructor without
    // arguments.
    qmlRegisterType<CoworkingObject>("Ferlo", 1, 0, "CoworkingObject");
}

} // namespace Quor::Ferlo::Logic::Entities
