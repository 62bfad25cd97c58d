#pragma once

#include <QtGlobal>

namespace Quor::Ferlo::JsonReport {

// The two problems the readers report themselves, through ReadReports: at
// critical level with no source location and the text streamed as a string
// (so the log shows it between double quotes). Neither names the key: the
// texts are fixed.

// "invalid type of " followed by the type name: a value of the wrong JSON kind.
void invalidType(const char *typeName);
// "not exists": a required member that the object does not hold.
void notExists();

// How many reports this thread made while the tally lived (these two and
// the other reading problems, ReadReports): a reader that must not pass on a
// half-read record (a message from outside) checks it after the record's
// fill. A ReadReports::Collector keeps the texts instead of logging them.
class Tally
{
public:
    Tally();
    int count() const;

private:
    quint64 m_start;
};

} // namespace Quor::Ferlo::JsonReport
