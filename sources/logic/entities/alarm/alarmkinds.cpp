/*
 * Small conversions shared by the alarm code: class id to enum name, the item setting of the demo,
 * and a boolean packed as a Value.
 */
#include "logic/entities/alarm/alarmkinds.h"

#include "logic/entities/entityoptions.h"
#include "zenkot/classid.h"

#include <QMetaEnum>

namespace Quor::Ferlo::Logic::Entities {

QString classKeyOf(int classId)
{
    // valueToKey returns null for an id outside the enum, and the result is then a null QString.
    return QString::fromLatin1(QMetaEnum::fromType<Zenkot::ClassId::Enum>().valueToKey(classId));
}

bool alarmCouplesUseItems()
{
    return EntityOptions::current().useJSONPacketsInDemo;
}

Synchronizer::Value alarmBoolValue(bool value)
{
    Synchronizer::Value typed;
    typed.setBool(value);
    return typed;
}

} // namespace Quor::Ferlo::Logic::Entities
