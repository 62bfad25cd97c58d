#pragma once

#include <QJsonValue>

namespace Quor::Ferlo::Zenkot {

// The "data" that stands in for a value a peer reported as invalid or
// inconsistent without sending one: {"value": default} in the JSON form that
// the payload class of the function reads, or a bare null (not an object) for
// a class id without a default. Bare null makes the item reader drop the
// payload, which is what such ids need. Pure; any thread.
QJsonValue defaultData(qint32 classId);

} // namespace Quor::Ferlo::Zenkot
