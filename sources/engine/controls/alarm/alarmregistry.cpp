#include "engine/controls/alarm/alarmregistry.h"

#include "engine/controls/alarm/alarmsensorcontrols.h"
#include "engine/mnemo/mnemocontrolfactory.h"

namespace Quor::Ferlo::Engine::Controls {

void registerAlarmControls(MnemoControlCreators &creators)
{
    creators.add<FireSensorControl>();
    creators.add<IntruderSensorControl>();
    creators.add<LeakageSensorControl>();
}

} // namespace Quor::Ferlo::Engine::Controls
