#pragma once

namespace Quor::Ferlo::JsonReport {

// The two problems the readers report themselves, both at critical level with
// no source location and the text streamed as a string (so the log shows it
// between double quotes). Neither names the key: the texts are fixed.

// "invalid type of " followed by the type name: a value of the wrong JSON kind.
void invalidType(const char *typeName);
// "not exists": a required member that the object does not hold.
void notExists();

} // namespace Quor::Ferlo::JsonReport
