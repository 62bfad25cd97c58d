/*
 * Gives each atom type its JSON value through one overload set, from which AtomData's save() picks
 * by its value type. The generic writeAtom() also goes through these overloads, for JSON
 * containers, surfaces, URLs, colours, test records and double. Strings, date-times, bool and the
 * integers have direct writers in the header, so a change of form here must be repeated there.
 */
#include "zenkot/atomjson.h"

#include "app/enumhelpers.h"
#include "json/isodatetime.h"

namespace Quor::Ferlo::Zenkot {

namespace {

QString colorText(const QColor &color)
{
    // Qt gives the hex digits in lower case: opaque red comes as "#ffff0000" and leaves as
    // "#FFFF0000".
    return color.name(QColor::HexArgb).toUpper();
}

} // namespace

QJsonValue atomToJson(const QJsonArray &value)
{
    return value;
}

QJsonValue atomToJson(const QJsonValue &value)
{
    return value;
}

QJsonValue atomToJson(const QJsonObject &value)
{
    return value;
}

QJsonValue atomToJson(const QGenericSurface &value)
{
    QJsonObject object;
    // Each test guards the dereference below it and keeps unset apart from false: useLight set to
    // false is written, an unset one is left out.
    if (value.hasFillColor())
        object.insert(QStringLiteral("fillColor"), colorText(*value.fillColor()));
    if (value.hasEdgeColor())
        object.insert(QStringLiteral("edgeColor"), colorText(*value.edgeColor()));
    if (value.hasUseLight())
        object.insert(QStringLiteral("useLight"), *value.useLight());
    if (value.hasWriteToDepth())
        object.insert(QStringLiteral("writeToDepth"), *value.writeToDepth());
    if (value.hasSignature()) {
        // The reader takes the first byte of the text's UTF-8 form, so an
        // ASCII signature (the only kind in use) reads back unchanged.
        const char signature = *value.signature();
        // The length is passed because a single char has no terminating zero.
        object.insert(QStringLiteral("signature"), QString::fromLatin1(&signature, 1));
    }
    return object;
}

QJsonValue atomToJson(const QUrl &value)
{
    // The readable form, with most percent-encoded characters decoded; an invalid URL gives an
    // empty string.
    return value.toString();
}

QJsonValue atomToJson(const QString &value)
{
    return value;
}

QJsonValue atomToJson(const QRGBBase &value)
{
    return QJsonObject{{QStringLiteral("red"), value.r()},
                       {QStringLiteral("green"), value.g()},
                       {QStringLiteral("blue"), value.b()}};
}

QJsonValue atomToJson(const QDateTime &value)
{
    return isoDateTimeText(value);
}

QJsonValue atomToJson(const QRGBWhite &value)
{
    return QJsonObject{{QStringLiteral("red"), value.r()},
                       {QStringLiteral("green"), value.g()},
                       {QStringLiteral("blue"), value.b()},
                       {QStringLiteral("white"), value.w()}};
}

QJsonValue atomToJson(const QTestInfo &value)
{
    QJsonObject object;
    object.insert(QStringLiteral("timestamp"), value.timestamp().toString(Qt::ISODateWithMs));
    if (value.duration() > 0)
        object.insert(QStringLiteral("duration"), value.duration());
    if (value.ratedDuration() > 0)
        object.insert(QStringLiteral("ratedDuration"), value.ratedDuration());
    // A result without a key is written as "".
    object.insert(QStringLiteral("result"), QJsonValue(enumValueToKey(value.result())));
    return object;
}

QJsonValue atomToJson(qint8 value)
{
    return int(value);
}

// Without this overload a bool would promote to qint32 and be written as 1 or 0.
QJsonValue atomToJson(bool value)
{
    return value;
}

QJsonValue atomToJson(double value)
{
    return value;
}

QJsonValue atomToJson(quint8 value)
{
    return int(value);
}

QJsonValue atomToJson(qint32 value)
{
    return value;
}

QJsonValue atomToJson(quint32 value)
{
    // A cast to int would turn 4000000000 into -294967296.
    return qint64(value);
}

QJsonValue atomToJson(qint16 value)
{
    return int(value);
}

QJsonValue atomToJson(quint16 value)
{
    return int(value);
}

} // namespace Quor::Ferlo::Zenkot
