#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

// Numeric and text conversions shared by the object model, the equipment
// objects, the scene and the charts. Stateless; callable from any thread.
namespace Quor::Ferlo::System {

// One decimal, cut toward zero, not rounded: 2.99 gives 2.9.
double truncateToTenths(double x);
// 0 below 50, else 100 (a NaN gives 100).
double snapToOnOff(double x);
double celsiusToKelvin(double x);
double kelvinHundredthsToCelsius(unsigned a);
// x × 100 rounded with halves going up (2.5 to 3, -2.5 to -2); the unsigned
// form gives the unsigned image of a negative result.
unsigned toHundredths(double x);
int toHundredthsSigned(double x);
double fromHundredths(unsigned a);
double fromHundredthsSigned(int a);
// The object of a JSON text; an empty object for anything else.
QJsonObject jsonObjectFromString(const QString &text);
// 0 to 32766 from the process-wide generator.
int randomValue();
// From now on randomValue draws the repeatable sequence of seed (tests);
// unseedRandomValues returns to the system's generator.
void seedRandomValues(quint32 seed);
void unseedRandomValues();
// The first moment of the date in local time.
QDateTime startOfDay(const QDate &date);

} // namespace Quor::Ferlo::System
