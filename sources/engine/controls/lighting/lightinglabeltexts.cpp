/*
 * Turns raw lighting values into the short strings the lamp and sensor labels show. The functions
 * keep no state and read no source: values and validity flags come in as arguments, so calls may
 * come in any order. The fade functions return language-pack keys, not display text, and the
 * caller has to look them up.
 */
#include "engine/controls/lighting/lightinglabeltexts.h"

#include <QStringList>

#include <cmath>
#include <iterator>

namespace Quor::Ferlo::Engine::LightingLabelTexts {

QString daliLevel(quint8 level, bool linear)
{
    // The logarithmic curve spans three decades: level 1 gives 10^-1 = 0.1, level 229 about 50.5
    // and level 254 exactly 100. Level 0 lies off that curve, so it skips the formula and reads
    // "0.0".
    double percent = 0.0;
    if (level != 0) {
        percent = linear ? level * 100.0 / 254.0
                         : std::pow(10.0, (level - 1) / 253.0 * 3.0 - 1.0);
    }
    // The top of either curve reads as a plain "100".
    if (percent == 100.0)
        return QStringLiteral("100");
    return QString::number(percent, 'f', 1);
}

QString daliLevelOrMask(quint8 level, bool linear)
{
    return level == 255 ? QStringLiteral("MASK") : daliLevel(level, linear);
}

QString daliMinMax(quint8 minLevel, quint8 maxLevel, bool linear)
{
    return daliLevel(minLevel, linear) + QLatin1Char('/') + daliLevel(maxLevel, linear);
}

QString lightGroups(const QVector<int> &groups)
{
    if (groups.isEmpty())
        return QStringLiteral("none");
    QStringList parts;
    for (int g : groups)
        parts << QString::number(g);
    return parts.join(QLatin1Char(';'));
}

QString sensorGroups(const QVector<int> &groups)
{
    if (groups.isEmpty())
        return QStringLiteral("none");
    QStringList parts;
    // Groups 1, 2, 3, 4 read "1,2,3..."; exactly three get no dots.
    for (int i = 0; i < groups.size() && i < 3; ++i)
        parts << QString::number(groups.at(i));
    QString text = parts.join(QLatin1Char(','));
    if (groups.size() > 3)
        text += QLatin1String("...");
    return text;
}

QString fadeTimeKey(int value)
{
    static const char *const suffixes[] = {"0",   "7",   "10",  "14",  "20",  "28",
                                           "40",  "57",  "80",  "113", "160", "226",
                                           "320", "453", "640", "905"};
    // The value is an index into the table, not a time: 3 picks "14". The bound follows the
    // table's size, so 16 gives an empty key.
    if (value < 0 || value >= int(std::size(suffixes)))
        return QString();
    return QLatin1String("enumProviderDaliLightingFadeTime") + QLatin1String(suffixes[value]);
}

QString fadeRateKey(int value)
{
    static const char *const suffixes[] = {"28",  "40",  "56",   "79",   "112",
                                           "158", "224", "316",  "447",  "633",
                                           "894", "1270", "1790", "2530", "3580"};
    // One entry fewer than the fade times, so 14 is the last valid value here.
    if (value < 0 || value >= int(std::size(suffixes)))
        return QString();
    return QLatin1String("enumProviderDaliLightingFadeRate") + QLatin1String(suffixes[value]);
}

QString colourBrightness(int largestChannel)
{
    // Integer division cuts: 5099 gives "50%".
    return QStringLiteral("%1%").arg(largestChannel / 100);
}

QString colourTemperature(uint kelvin)
{
    // Dividing first drops the last two digits: 2790 gives 27, then "2700K".
    return QStringLiteral("%1K").arg(kelvin / 100 * 100);
}

QString emergency(bool chargeValid, uint charge, bool modeValid, const QString &modeKey)
{
    // Validity is tested first; a charge of 10000 still prints as a number, 10001 reads "Unknown".
    const QString chargePart = !chargeValid     ? QStringLiteral("invalid")
                               : charge > 10000 ? QStringLiteral("Unknown")
                                                : QString::number(charge);
    const QString modePart = modeValid ? modeKey : QStringLiteral("invalid");
    return QStringLiteral("%1:%2").arg(chargePart, modePart);
}

QString daliAddress(Bam::BusBinding::Enum binding, quint8 address)
{
    QChar letter = QLatin1Char('U');
    switch (binding) {
    case Bam::BusBinding::Broadcast: letter = QLatin1Char('B'); break;
    case Bam::BusBinding::Group: letter = QLatin1Char('G'); break;
    case Bam::BusBinding::Device: letter = QLatin1Char('A'); break;
    }
    return QString(letter) + QString::number(address);
}

QString holdTime(uint raw)
{
    return QString::number(raw * 10);
}

} // namespace Quor::Ferlo::Engine::LightingLabelTexts
