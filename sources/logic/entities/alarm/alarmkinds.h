#pragma once

#include "synchronizer/value.h"

#include <QString>

namespace Quor::Ferlo::Logic::Entities {

// The ClassId key of a unit class ("FireSensor_Triggered"): the alert's key.
QString classKeyOf(int classId);

// Whether the alarm couples speak items; the couples follow the demo's JSON
// packet setting alone, read at every use.
bool alarmCouplesUseItems();

Synchronizer::Value alarmBoolValue(bool value);

} // namespace Quor::Ferlo::Logic::Entities
