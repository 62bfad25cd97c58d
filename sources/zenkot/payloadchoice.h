#pragma once

#include "zenkot/bundleitem.h"

// The payload class of each class id, per action. Every function returns a
// new, empty payload (count 0) that the caller fills and owns, or null when
// the class id carries none for that action. Pure; any thread.
namespace Quor::Ferlo::Zenkot {

SynDataBase *makeStatePayload(qint32 classId);
SynDataBase *makeSetPayload(qint32 classId);
// Set and state by the tables above; get, run, found and progress for the bus
// units (and run for the chart and journal classes); nothing otherwise.
SynDataBase *makeItemPayload(Action::Enum action, qint32 classId);

// Whether the tables made a decision for the class id: false only for a
// hardware function whose name nobody placed, which the tests catch.
bool isPayloadDecided(qint32 classId);

} // namespace Quor::Ferlo::Zenkot
