/*
 * Small numeric, JSON and date conversions that depend only on their arguments, plus a random
 * source shared by the whole process. Draws and seed changes take the same mutex, so a generator
 * is not replaced in the middle of a draw.
 */
#include "system/conversions.h"

#include <QJsonDocument>
#include <QRandomGenerator64>
#include <QtMath>

#include <cmath>
#include <mutex>
#include <optional>

namespace Quor::Ferlo::System {

double truncateToTenths(double x)
{
    // Casting to an integer cuts toward zero, so -2.99 becomes -29 and then -2.9. The test is
    // negated because a NaN fails every comparison.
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
    // Dividing by 100.0 keeps the fraction: 29315 gives 293.15 and so 20 degrees.
    return a / 100.0 - 273.15;
}

unsigned toHundredths(double x)
{
    // Through 64 bits: a value past the int range (a command of a peer) must
    // not overflow the rounding.
    return unsigned(qRound64(x * 100));
}

int toHundredthsSigned(double x)
{
    return int(qRound64(x * 100));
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

namespace {

struct RandomSource
{
    std::mutex mutex;
    std::optional<QRandomGenerator64> seeded;
};

RandomSource &randomSource()
{
    // Built on the first call; C++ makes that initialisation thread-safe.
    static RandomSource source;
    return source;
}

} // namespace

int randomValue()
{
    RandomSource &source = randomSource();
    std::lock_guard<std::mutex> lock(source.mutex);
    const quint64 drawn = source.seeded ? source.seeded->generate() : QRandomGenerator64::global()->generate();
    // The remainder is taken unsigned so that it cannot be negative; 32767 itself is never
    // returned.
    return int(quint32(drawn) % 32767u);
}

void seedRandomValues(quint32 seed)
{
    RandomSource &source = randomSource();
    std::lock_guard<std::mutex> lock(source.mutex);
    source.seeded.emplace(seed);
}

void unseedRandomValues()
{
    RandomSource &source = randomSource();
    std::lock_guard<std::mutex> lock(source.mutex);
    source.seeded.reset();
}

QDateTime startOfDay(const QDate &date)
{
    return date.startOfDay(Qt::LocalTime);
}

} // namespace Quor::Ferlo::System
