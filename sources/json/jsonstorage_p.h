#pragma once

#include <QJsonValue>
#include <QLatin1String>

// Internal to the JSON area: reads of the storage behind Qt's JSON values,
// for readers that would otherwise copy text only to look at it.
namespace Quor::Ferlo::detail {

// The text of a string value when its storage keeps it as ASCII bytes (the
// parser does so for every ASCII text); a null view otherwise. Valid while
// the value lives.
QLatin1String storedAsciiText(const QJsonValue &value);

// Whether the value is a number (QJsonValue::isDouble), and then its
// toDouble(), in one look at the value.
bool storedNumber(const QJsonValue &value, double &number);

} // namespace Quor::Ferlo::detail
