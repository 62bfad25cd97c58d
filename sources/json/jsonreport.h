#pragma once

#include <QtGlobal>

namespace Quor::Ferlo::JsonReport {

// The two problems the readers report themselves, both at critical level with
// no source location and the text streamed as a string (so the log shows it
// between double quotes). Neither names the key: the texts are fixed.

// "invalid type of " followed by the type name: a value of the wrong JSON kind.
void invalidType(const char *typeName);
// "not exists": a required member that the object does not hold.
void notExists();

// How many of the two reports this thread made while the tally lived: a
// reader that must not pass on a half-read record (a message from outside)
// checks it after the record's fill.
class Tally
{
public:
    Tally();
    int count() const;

private:
    quint64 m_start;
};

} // namespace Quor::Ferlo::JsonReport
