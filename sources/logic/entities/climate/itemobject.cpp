/*
 * Looks up a class id's enumerator name through Qt's meta-object system; addAlert() names its
 * alerts with it.
 */
#include "logic/entities/climate/itemobject.h"

#include "zenkot/classid.h"

#include <QMetaEnum>

namespace Quor::Ferlo::Logic::Entities {

QString unitClassKey(int classId)
{
    return QString::fromLatin1(QMetaEnum::fromType<Zenkot::ClassId::Enum>().valueToKey(classId));
}

} // namespace Quor::Ferlo::Logic::Entities
