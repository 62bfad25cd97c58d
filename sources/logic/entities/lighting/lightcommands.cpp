/*
 * Converts lamp commands and colours between Qt types and the two protocols. A request is packed
 * into a two-element list for a channel's setter, the read functions unpack such a list, and the
 * send functions choose a set item or a variable post at the time of the call. Received colour
 * lists are checked for length, read as ints and clamped before a QColor is built. Nothing is
 * remembered between calls.
 */
#include "logic/entities/lighting/lightcommands.h"

#include "logic/entities/entityoptions.h"

#include <QVariantList>

namespace Quor::Ferlo::Logic::Entities {

Synchronizer::Value boolValueOf(bool value)
{
    Synchronizer::Value typed;
    typed.setBool(value);
    return typed;
}

Synchronizer::Value intValueOf(int value)
{
    Synchronizer::Value typed;
    typed.setInt(value);
    return typed;
}

namespace {

QVector<Synchronizer::Value> hundredthsOf(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return {intValueOf(qRound(rgb.redF() * 100)), intValueOf(qRound(rgb.greenF() * 100)),
            intValueOf(qRound(rgb.blueF() * 100))};
}

} // namespace

Synchronizer::Value colourListOf(const QColor &colour)
{
    Synchronizer::Value list;
    list.setList(hundredthsOf(colour));
    return list;
}

Synchronizer::Value colourWhiteListOf(const QColor &colour, int white)
{
    Synchronizer::Value list;
    // White is appended as given, not scaled to hundredths: pure red with white 255 becomes [100,
    // 0, 0, 255].
    list.setList(hundredthsOf(colour) << intValueOf(white));
    return list;
}

void sendSwitch(EquipmentShell &shell, const SwitchRoute &route, bool on, bool singleAction)
{
    if (usesItemProtocol()) {
        if (singleAction)
            sendSetItem<bool>(shell, route.onClass, on);
        else if (route.groupTakesBool)
            sendSetItem<bool>(shell, route.groupClass, on);
        else
            sendSetItem<quint8>(shell, route.groupClass, on ? 100 : 0);
        return;
    }
    // With on, off, group on and group off at 0, 1, 3 and 4, a group switch-off picks 4 and posts
    // true there.
    const int index = singleAction ? (on ? route.onIndex : route.offIndex)
                                   : (on ? route.groupOnIndex : route.groupOffIndex);
    shell.postLocalBool(index, true);
}

void sendLevel(EquipmentShell &shell, const LevelRoute &route, quint8 level, bool singleAction)
{
    if (usesItemProtocol())
        sendSetItem<quint8>(shell, singleAction ? route.levelClass : route.groupClass, level);
    else
        shell.postLocalInt(singleAction ? route.index : route.groupIndex, level);
}

void sendLevelArgument(EquipmentShell &shell, const LevelRoute &route, const QVariant &argument, uint lowerLimit)
{
    quint8 level = 0;
    bool singleAction = false;
    if (!readLevelArgument(argument, level, singleAction))
        return;
    // The test is strict: with a limit of 10, level 9 goes out as 0 and level 10 stays 10.
    sendLevel(shell, route, level < lowerLimit ? 0 : level, singleAction);
}

void requestLevel(IStoredChannelProp &unit, quint8 current, uint level, bool singleAction)
{
    // The comparison comes before the wrap, so level 300 with current 44 is still sent, as 44.
    if (level == current)
        return;
    unit.setValue(QVariantList{int(level % 256), singleAction});
}

QVariant switchArgument(bool on, bool singleAction)
{
    return QVariantList{on, singleAction};
}

namespace {

bool pairOf(const QVariant &argument, QVariantList &pair)
{
    if (!argument.canConvert<QVariantList>())
        return false;
    // A list of the wrong length is still copied into pair, so callers use it only after a true
    // result.
    pair = argument.toList();
    return pair.size() == 2;
}

} // namespace

bool readSwitchArgument(const QVariant &argument, bool &on, bool &singleAction)
{
    QVariantList pair;
    // The order matters: pairOf has to confirm two elements before at(0) and at(1) are read.
    if (!pairOf(argument, pair) || !pair.at(0).canConvert<bool>() || !pair.at(1).canConvert<bool>())
        return false;
    on = pair.at(0).toBool();
    singleAction = pair.at(1).toBool();
    return true;
}

bool readLevelArgument(const QVariant &argument, quint8 &level, bool &singleAction)
{
    QVariantList pair;
    if (!pairOf(argument, pair) || !pair.at(0).canConvert<quint8>() || !pair.at(1).canConvert<bool>())
        return false;
    level = pair.at(0).value<quint8>();
    singleAction = pair.at(1).toBool();
    return true;
}

namespace {

// The elements as ints, after the checks Value::toRGB makes.
QVector<int> listOf(const Synchronizer::Value &value, int count)
{
    const QVector<Synchronizer::Value> list = value.toList();
    // The callers index the result without checks of their own, up to element 2 or 3, and rely on
    // this exact length.
    if (list.size() != count)
        throw Synchronizer::Value::TypeError{0, 0, QStringLiteral("Wrong color format")};
    QVector<int> numbers;
    numbers.reserve(count);
    for (const Synchronizer::Value &element : list)
        numbers.append(element.toInt());
    return numbers;
}

QColor fromHundredths(const QVector<int> &numbers)
{
    // QColor::fromRgbF needs 0.0 to 1.0, so 150 is first cut to 100 and gives 1.0, and -5 gives
    // 0.0. Dividing by 100.0 keeps the fraction: 25 gives 0.25.
    const auto channel = [&](int i) { return qBound(0, numbers.at(i), 100) / 100.0; };
    return QColor::fromRgbF(channel(0), channel(1), channel(2), 1.0);
}

} // namespace

QColor colourFromList(const Synchronizer::Value &value, bool rgbModel)
{
    const QColor colour = fromHundredths(listOf(value, 3));
    return rgbModel ? colour : colour.toHsv();
}

std::pair<QColor, int> colourWhiteFromList(const Synchronizer::Value &value)
{
    const QVector<int> numbers = listOf(value, 4);
    // fromHundredths reads only the first three numbers; [50, 0, 0, 300] gives half red and white
    // 255.
    return {fromHundredths(numbers), qBound(0, numbers.at(3), 255)};
}

QColor colourOf(const QRGBBase &colour, bool rgbModel)
{
    // The scale here is 0..10000, not hundredths: 12000 becomes 10000 and -1 becomes 0.
    const auto clamp = [](int channel) { return qBound(0, channel, 10000); };
    return QRGBBase(clamp(colour.r()), clamp(colour.g()), clamp(colour.b())).toColor(rgbModel);
}

} // namespace Quor::Ferlo::Logic::Entities
