/*
 * Formats the warning for a shading write that is dropped, naming the unit by its key or, when
 * that comes back empty, by its class number.
 */
#include "logic/entities/shading/shadingunits.h"

namespace Quor::Ferlo::Logic::Entities::ShadingWrites {

void reportUnsent(int entityId, int classId, const QVariant &written)
{
    const QString unit = enumValueToKey(Zenkot::ClassId::Enum(classId));
    qWarning().noquote() << QStringLiteral("%1 of %2: \"%3\" is no value of the unit, nothing sent")
                                .arg(unit.isEmpty() ? QString::number(classId) : unit)
                                .arg(entityId)
                                .arg(written.toString());
}

} // namespace Quor::Ferlo::Logic::Entities::ShadingWrites
