#include "system/conversions.h"

#include <QJsonDocument>
#include <QRandomGenerator64>
#include <QtMath>

#include <cmath>

namespace Quor::Ferlo::System {

double truncateToTenths(double x)
{
    const double scaled = x * 10;
    // Beyond a 64-bit integer (or NaN) the value carries no tenths to cut.
    if (!(std::fabs(scaled) < 9.2e18))
        return x;
    return double(qint64(scaled)) / 10;
}

double snapToOnOff(double x)
{
    return x < 50 ? 0 : 100;
}

double celsiusToKelvin(double x)
{
    return x + 273.15;
}

double kelvinHundredthsToCelsius(unsigned a)
{
    return a / 100.0 - 273.15;
}

unsigned toHundredths(double x)
{
    return unsigned(qRound(x * 100));
}

int toHundredthsSigned(double x)
{
    return qRound(x * 100);
}

double fromHundredths(unsigned a)
{
    return a / 100.0;
}

double fromHundredthsSigned(int a)
{
    return a / 100.0;
}

QJsonObject jsonObjectFromString(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QJsonObject();
    return document.object();
}

int randomValue()
{
    return int(quint32(QRandomGenerator64::global()->generate()) % 32767u);
}

QDateTime startOfDay(const QDate &date)
{
    return date.startOfDay(Qt::LocalTime);
}

} // namespace Quor::Ferlo::System
