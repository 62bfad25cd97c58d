#pragma once

#include "logic/entities/equipmentshell.h"
#include "zenkot/itemfactories.h"
#include "zenkot/units/storedchannel.h"

#include <QColor>
#include <QVariant>

#include <utility>

namespace Quor::Ferlo::Logic::Entities {

// Where a lamp's switch command goes. With items: the lamp's own on function
// (a bool) for a single action, else its group function (a level byte, 100
// or 0, or a bool where groupTakesBool). With variables the index carries the
// command and the value is always true.
struct SwitchRoute
{
    int onClass;
    int groupClass;
    bool groupTakesBool;
    int onIndex;
    int offIndex;
    int groupOnIndex;
    int groupOffIndex;
};

// Where a lamp's level command goes: the level function and its variable
// index for a single action, the group function and its index otherwise.
struct LevelRoute
{
    int levelClass;
    int groupClass;
    int index;
    int groupIndex;
};

// One set item of classId (owner path, fresh request id, now) carrying value,
// sent alone.
template<typename T>
void sendSetItem(EquipmentShell &shell, int classId, const T &value)
{
    QVector<Zenkot::SynItem *> items{Zenkot::makeSetItem<T>(value, shell.address(classId, true))};
    shell.send(items);
}

// The protocol is chosen at every call (usesItemProtocol).
void sendSwitch(EquipmentShell &shell, const SwitchRoute &route, bool on, bool singleAction);
void sendLevel(EquipmentShell &shell, const LevelRoute &route, quint8 level, bool singleAction);

// The level setter of a lamp: argument [level, isSingleAction]; a level
// below lowerLimit goes out as 0; an argument of another shape sends nothing.
void sendLevelArgument(EquipmentShell &shell, const LevelRoute &route, const QVariant &argument,
                       uint lowerLimit = 0);

// The argument a lamp's on unit takes: [on, isSingleAction].
QVariant switchArgument(bool on, bool singleAction);
// [on, isSingleAction]: a list of exactly two elements convertible to bool;
// false (and nothing written) for any other shape.
bool readSwitchArgument(const QVariant &argument, bool &on, bool &singleAction);
// [level, isSingleAction]: the first element convertible to an unsigned byte.
bool readLevelArgument(const QVariant &argument, quint8 &level, bool &singleAction);

// A level command from QML or a control: nothing when level (the whole
// argument) equals the current byte; else [level % 256, singleAction] goes to
// the level unit's setter.
void requestLevel(IStoredChannelProp &unit, quint8 current, uint level, bool singleAction);

// Values of framed variables.
Synchronizer::Value boolValueOf(bool value);
Synchronizer::Value intValueOf(int value);

// The colour list a colour command or state carries: red, green and blue in
// hundredths of the colour in the RGB model (halves away from zero), then
// the white where given.
Synchronizer::Value colourListOf(const QColor &colour);
Synchronizer::Value colourWhiteListOf(const QColor &colour, int white);

// Colour lists of the variable protocol: channels in hundredths. A value that
// is not a list of count int elements throws Synchronizer::Value::TypeError
// as Value::toRGB does ("Wrong color format", tags 0, for another length).
// Channels are clamped to 0..100, so the colour built is always valid.
QColor colourFromList(const Synchronizer::Value &value, bool rgbModel);
// Four elements: the colour (RGB model) and the white, clamped to 0..255.
std::pair<QColor, int> colourWhiteFromList(const Synchronizer::Value &value);
// A 0..10000 colour as a QColor, its channels clamped first (a set item may
// carry anything).
QColor colourOf(const QRGBBase &colour, bool rgbModel);

} // namespace Quor::Ferlo::Logic::Entities
