/*
 * Holds the type-independent helpers behind the climate templates. readWritten asks
 * isWrittenNumber before it converts a value and calls warnOutOfRange when the number does not
 * fit; ProcessVariable calls warnWrongType when reading a received value throws.
 */
#include "logic/entities/climate/climateobject.h"

#include <QDebug>

namespace Quor::Ferlo::Logic::Entities {

bool isWrittenNumber(const QVariant &written)
{
    switch (written.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        // Bool and QString land here and are refused, although QVariant could convert both to a
        // number.
        return QMetaType::typeFlags(written.userType()).testFlag(QMetaType::IsEnumeration);
    }
}

void warnOutOfRange(int classId, const QVariant &value, qint64 min, quint64 max)
{
    // The lower bound is signed and the upper unsigned, so the limits of quint64 print as
    // correctly as those of qint64.
    qWarning().noquote() << QStringLiteral("Value %1 for unit %2 is outside %3..%4: refused")
                                .arg(value.toString())
                                .arg(classId)
                                .arg(min)
                                .arg(max);
}

void warnWrongType(const Synchronizer::Value::TypeError &error)
{
    qWarning() << "Wrong value type:" << int(error.actual);
}

} // namespace Quor::Ferlo::Logic::Entities
