#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace Quor::Ferlo::Synchronizer::DroppedValues {

// Tells in one line that a live value from outside was dropped, and why:
// "Dropped value <subject>: <reason>", the subject naming the topic or the
// class id and entity. Anybody who can publish can send these, so a subject
// is told at most once a minute and all subjects together at most
// maxLinesPerMinute times, after which one line says that more are held
// back: a flood can neither fill nor rotate the log. Values that do not
// read are told as warnings; malformed JSON and unknown functions at debug
// level. Thread-safe.
void report(QtMsgType level, const QString &subject, const QString &reason);

constexpr int maxLinesPerMinute = 60;

// For tests: the clock in milliseconds (null: the process's monotonic
// clock); setting it also forgets what was told.
void setClock(std::function<qint64()> clock);

} // namespace Quor::Ferlo::Synchronizer::DroppedValues
