/*
 * Adds the alarm and access controls to the creator list and registers the group guard with QML,
 * which may create it itself.
 */
#include "engine/controls/alarm/alarmregistry.h"

#include "engine/controls/alarm/accesscontrols.h"
#include "engine/controls/alarm/alarmgroupguard.h"
#include "engine/controls/alarm/alarmsensorcontrols.h"
#include "engine/controls/alarm/handlingcontrols.h"
#include "engine/mnemo/mnemocontrolfactory.h"

#include <QQmlEngine>

namespace Quor::Ferlo::Engine::Controls {

void registerAlarmControls(MnemoControlCreators &creators)
{
    creators.add<FireSensorControl>();
    creators.add<IntruderSensorControl>();
    creators.add<LeakageSensorControl>();
    creators.add<DoorControl>();
    creators.add<TurnstileControl>();
    creators.add<CameraControl>();
    creators.add<DoorPhoneControl>();
}

// Separate from the scene controls above, because the guard is a plain object that belongs to no
// scene.
void registerAlarmControlTypes()
{
    qmlRegisterTypesAndRevisions<AlarmGroupGuard>("Ferlo", 1);
}

} // namespace Quor::Ferlo::Engine::Controls
