/*
 * Enters the alarm classes in the three places that create or expose them: the object creators,
 * the demo couple creators and the QML type system. The lists are independent, so a new sensor
 * kind needs its own line in each one that should know it.
 */
#include "logic/entities/alarm/alarmregistry.h"

#include "logic/entities/alarm/accessobjects.h"
#include "logic/entities/alarm/alarmcouples.h"
#include "logic/entities/alarm/alarmobject.h"
#include "logic/entities/alarm/alarmsensorobjects.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/lbkcreators.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

void registerAlarmObjects(EntityCreators &creators)
{
    creators.addEnginery<FireSensorObject>();
    creators.addEnginery<IntruderSensorObject>();
    creators.addEnginery<LeakageSensorObject>();
    creators.addSubginery<AlarmObject>();
    // The access group is entered as an object alone; the couple and QML lists below have no entry
    // for it.
    creators.addSubginery<AccessObject>();
}

void registerAlarmCouples(CoupleCreators &creators)
{
    creators.addEnginery<FireSensorCouple>();
    creators.addEnginery<IntruderSensorCouple>();
    creators.addEnginery<LeakageSensorCouple>();
    creators.addSubginery<AlarmCouple>();
}

void registerAlarmQmlTypes()
{
    // Uncreatable types can be named in QML and their properties read, while the instances come
    // from C++.
    const char *uri = "Ferlo";
    // An empty reason leaves Qt's own message.
    qmlRegisterUncreatableType<FireSensorObject>(uri, 1, 0, "FireSensorObject", QString());
    qmlRegisterUncreatableType<LeakageSensorObject>(uri, 1, 0, "LeakageSensorObject", QString());
    qmlRegisterUncreatableType<IntruderSensorObject>(uri, 1, 0, "IntruderSensorObject", QString());
    qmlRegisterUncreatableType<AlarmObject>(uri, 1, 0, "AlarmObject", QString());
}

} // namespace Quor::Ferlo::Logic::Entities
