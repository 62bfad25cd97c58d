#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct CoupleCreators;
struct EntityCreators;

// The client-side alarm sensors, the alarm group and the access group.
void registerAlarmObjects(EntityCreators &creators);
// The demo couples of the alarm sensors and the alarm group.
void registerAlarmCouples(CoupleCreators &creators);
void registerAlarmQmlTypes();

} // namespace Quor::Ferlo::Logic::Entities
