#include "json/jsonconverters.h"

#include "json/isodatetime.h"
#include "json/jsonmembers.h"
#include "json/jsonreaders.h"
#include "json/jsonstorage_p.h"

#include <QVariant>

#include <array>
#include <cmath>
#include <limits>

namespace Quor::Ferlo {

namespace {

// A whole number within [low, high]; anything else (fractions, magnitudes out
// of range, NaN, infinities) is not one.
bool isWholeIn(double number, double low, double high)
{
    return number >= low && number <= high && std::floor(number) == number;
}

// The signed 32-bit conversion shared by the integer targets: 0 for numbers
// it cannot take.
qint32 toInt32(double number)
{
    if (!isWholeIn(number, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())))
        return 0;
    return qint32(number);
}

template<typename T>
T integerFrom(const QJsonValue &value, const char *typeName)
{
    double number;
    if (!detail::storedNumber(value, number)) {
        JsonReport::invalidType(typeName);
        return T(0);
    }
    // Narrowing keeps the low bits; widening sign-extends.
    return T(toInt32(number));
}

// The first byte of the text's UTF-8 form; 0 for the empty text.
char firstByte(const QString &text)
{
    if (text.isEmpty())
        return char(0);
    // An ASCII first character is its own UTF-8 byte: no conversion needed.
    const ushort first = text.at(0).unicode();
    if (first < 0x80)
        return char(first);
    return text.toUtf8().at(0);
}

constexpr std::array<qint8, 256> uuidHexDigits()
{
    std::array<qint8, 256> digits{};
    for (auto &digit : digits)
        digit = -1;
    for (int i = 0; i < 10; ++i)
        digits[size_t('0' + i)] = qint8(i);
    for (int i = 0; i < 6; ++i) {
        digits[size_t('a' + i)] = qint8(10 + i);
        digits[size_t('A' + i)] = qint8(10 + i);
    }
    return digits;
}

constexpr std::array<qint8, 256> s_uuidHexDigits = uuidHexDigits();

// An id in its usual form, "{8-4-4-4-12}" hex digits or the same without the
// braces, read without QUuid's copy of the text; false for any other text,
// which then goes to QUuid's own reading. Where this gives an id, QUuid gives
// the same one.
bool readUsualUuid(QLatin1String text, QUuid &uuid)
{
    const char *at = text.data();
    if (text.size() == 38 && at[0] == '{' && at[37] == '}')
        ++at;
    else if (text.size() != 36)
        return false;
    if (at[8] != '-' || at[13] != '-' || at[18] != '-' || at[23] != '-')
        return false;
    static constexpr int places[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    uchar bytes[16];
    int wrong = 0;
    for (int i = 0; i < 16; ++i) {
        const int high = s_uuidHexDigits[uchar(at[places[i]])];
        const int low = s_uuidHexDigits[uchar(at[places[i] + 1])];
        wrong |= high | low;
        // Shifted unsigned: a wrong digit is -1, and the byte is then unused.
        bytes[i] = uchar(unsigned(high) << 4 | unsigned(low));
    }
    if (wrong < 0)
        return false;
    uuid = QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10],
                 bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return true;
}

} // namespace

template<>
bool fromJsonValue<bool>(const QJsonValue &value)
{
    if (!value.isBool()) {
        JsonReport::invalidType("bool");
        return false;
    }
    return value.toBool();
}

template<>
quint8 fromJsonValue<quint8>(const QJsonValue &value)
{
    return integerFrom<quint8>(value, "quint8");
}

template<>
quint16 fromJsonValue<quint16>(const QJsonValue &value)
{
    return integerFrom<quint16>(value, "quint16");
}

template<>
quint32 fromJsonValue<quint32>(const QJsonValue &value)
{
    double number;
    if (!detail::storedNumber(value, number)) {
        JsonReport::invalidType("quint32");
        return 0;
    }
    // Values from 2^31 up are written as such and must read back; negative
    // values keep their 32-bit pattern as before (-1 is 4294967295).
    if (isWholeIn(number, 2147483648.0, 4294967295.0))
        return quint32(number);
    return quint32(toInt32(number));
}

template<>
qint8 fromJsonValue<qint8>(const QJsonValue &value)
{
    return integerFrom<qint8>(value, "qint8");
}

template<>
qint16 fromJsonValue<qint16>(const QJsonValue &value)
{
    return integerFrom<qint16>(value, "qint16");
}

template<>
qint32 fromJsonValue<qint32>(const QJsonValue &value)
{
    return integerFrom<qint32>(value, "qint32");
}

template<>
qint64 fromJsonValue<qint64>(const QJsonValue &value)
{
    if (!value.isDouble()) {
        JsonReport::invalidType("qint64");
        return 0;
    }
    // A JSON integer keeps all 64 bits in QJsonValue (its variant is a
    // qlonglong); a number written with a fraction or exponent is a double
    // and counts when it is whole and in range.
    const QVariant exact = value.toVariant();
    if (exact.userType() == QMetaType::LongLong)
        return exact.toLongLong();
    const double number = value.toDouble();
    if (number >= -9223372036854775808.0 && number < 9223372036854775808.0 && std::floor(number) == number)
        return qint64(number);
    return 0;
}

template<>
qreal fromJsonValue<qreal>(const QJsonValue &value)
{
    double number;
    if (!detail::storedNumber(value, number)) {
        JsonReport::invalidType("qreal");
        return std::numeric_limits<qreal>::quiet_NaN();
    }
    return number;
}

template<>
char fromJsonValue<char>(const QJsonValue &value)
{
    if (!value.isString()) {
        JsonReport::invalidType("char");
        return '0';
    }
    // Most texts are stored as ASCII: no copy needed for their first byte.
    const QLatin1String ascii = detail::storedAsciiText(value);
    if (!ascii.isNull())
        return ascii.isEmpty() ? char(0) : ascii.at(0).toLatin1();
    return firstByte(value.toString());
}

QLatin1String jsonAsciiText(const QJsonValue &value)
{
    return detail::storedAsciiText(value);
}

template<>
QString fromJsonValue<QString>(const QJsonValue &value)
{
    if (!value.isString()) {
        JsonReport::invalidType("QString");
        return QString();
    }
    return value.toString();
}

template<>
QUrl fromJsonValue<QUrl>(const QJsonValue &value)
{
    if (!value.isString()) {
        JsonReport::invalidType("QUrl");
        return QUrl();
    }
    return QUrl(value.toString(), QUrl::TolerantMode);
}

template<>
QUuid fromJsonValue<QUuid>(const QJsonValue &value)
{
    if (!value.isString()) {
        JsonReport::invalidType("QUuid");
        return QUuid();
    }
    // A stored ASCII text in the usual form is read in place; other stored
    // ASCII text is widened on the stack: the same parse without a heap copy.
    const QLatin1String ascii = detail::storedAsciiText(value);
    QUuid uuid;
    if (!ascii.isNull() && readUsualUuid(ascii, uuid))
        return uuid;
    constexpr int stackChars = 64;
    if (!ascii.isNull() && ascii.size() <= stackChars) {
        char16_t text[stackChars];
        for (int i = 0; i < ascii.size(); ++i)
            text[i] = char16_t(uchar(ascii.data()[i]));
        return QUuid::fromString(QStringView(text, ascii.size()));
    }
    return QUuid::fromString(value.toString());
}

template<>
QDateTime fromJsonValue<QDateTime>(const QJsonValue &value)
{
    if (!value.isString()) {
        JsonReport::invalidType("QDateTime");
        return QDateTime();
    }
    const QDateTime parsed = isoDateTimeFromText(value.toString());
    return parsed.isValid() ? parsed.toTimeSpec(Qt::LocalTime) : parsed;
}

template<>
QHostAddress fromJsonValue<QHostAddress>(const QJsonValue &value)
{
    if (!value.isString()) {
        JsonReport::invalidType("QHostAddress");
        return QHostAddress();
    }
    return QHostAddress(value.toString());
}

template<>
QJsonValue fromJsonValue<QJsonValue>(const QJsonValue &value)
{
    return value;
}

template<>
QJsonArray fromJsonValue<QJsonArray>(const QJsonValue &value)
{
    if (!value.isArray()) {
        JsonReport::invalidType("QJsonArray");
        return QJsonArray();
    }
    return value.toArray();
}

template<>
QJsonObject fromJsonValue<QJsonObject>(const QJsonValue &value)
{
    if (!value.isObject()) {
        JsonReport::invalidType("QJsonObject");
        return QJsonObject();
    }
    return value.toObject();
}

template<>
QVector3D fromJsonValue<QVector3D>(const QJsonValue &value)
{
    if (!value.isObject()) {
        JsonReport::invalidType("QVector3D");
        return QVector3D();
    }
    // Read in one pass: the scene's records hold many of these.
    const QJsonObject object = value.toObject();
    static const QLatin1String keys[] = {QLatin1String("x"), QLatin1String("y"), QLatin1String("z")};
    static JsonMemberShape shape;
    JsonMemberValues members(3);
    if (!jsonOnePassReading() || !jsonMembersInOrder(object, keys, 3, members.data(), &shape)) {
        for (int k = 0; k < 3; ++k)
            members[k] = jsonMember(object, keys[k]);
    }
    qreal xyz[3];
    for (int k = 0; k < 3; ++k)
        readJsonMember(members[k], xyz[k], true);
    return QVector3D(float(xyz[0]), float(xyz[1]), float(xyz[2]));
}

template<>
QColor fromJsonValue<QColor>(const QJsonValue &value)
{
    if (value.isString()) {
        QColor color;
        color.setNamedColor(value.toString());
        return color;
    }
    if (!value.isObject()) {
        JsonReport::invalidType("QColor");
        return QColor();
    }
    const QJsonObject object = value.toObject();
    if (readJsonValue<bool>(object, "isDouble", true)) {
        const qreal a = readJsonValue<qreal>(object, "a", true);
        const qreal b = readJsonValue<qreal>(object, "b", true);
        const qreal g = readJsonValue<qreal>(object, "g", true);
        const qreal r = readJsonValue<qreal>(object, "r", true);
        // A mistyped channel reads as NaN, which QColor cannot take (it would
        // round NaN to an integer): such a colour is invalid.
        if (std::isnan(a) || std::isnan(b) || std::isnan(g) || std::isnan(r))
            return QColor();
        return QColor::fromRgbF(r, g, b, a);
    }
    const qint32 a = readJsonValue<qint32>(object, "a", true);
    const qint32 b = readJsonValue<qint32>(object, "b", true);
    const qint32 g = readJsonValue<qint32>(object, "g", true);
    const qint32 r = readJsonValue<qint32>(object, "r", true);
    return QColor::fromRgb(r, g, b, a);
}

template<>
QRGBBase fromJsonValue<QRGBBase>(const QJsonValue &value)
{
    if (!value.isObject()) {
        JsonReport::invalidType("QRGBBase");
        return QRGBBase();
    }
    const QJsonObject object = value.toObject();
    const qint32 blue = readJsonValue<qint32>(object, "blue", true);
    const qint32 green = readJsonValue<qint32>(object, "green", true);
    const qint32 red = readJsonValue<qint32>(object, "red", true);
    return QRGBBase(red, green, blue);
}

template<>
QRGBWhite fromJsonValue<QRGBWhite>(const QJsonValue &value)
{
    if (!value.isObject()) {
        JsonReport::invalidType("QRGBWhite");
        return QRGBWhite();
    }
    const QJsonObject object = value.toObject();
    const qint32 white = readJsonValue<qint32>(object, "white", true);
    const qint32 blue = readJsonValue<qint32>(object, "blue", true);
    const qint32 green = readJsonValue<qint32>(object, "green", true);
    const qint32 red = readJsonValue<qint32>(object, "red", true);
    return QRGBWhite(red, green, blue, white);
}

template<>
QTestResult::Enum fromJsonValue<QTestResult::Enum>(const QJsonValue &value)
{
    // One colon in the name: the report has always read this way.
    return enumFromJsonValue(value, "QTestResult:Enum", QTestResult::Unknown);
}

template<>
QTestInfo fromJsonValue<QTestInfo>(const QJsonValue &value)
{
    if (!value.isObject()) {
        JsonReport::invalidType("QTestInfo");
        return QTestInfo();
    }
    const QJsonObject object = value.toObject();
    const QTestResult::Enum result = readJsonValue<QTestResult::Enum>(object, "result", true);
    const qint32 ratedDuration =
        object.contains(QLatin1String("ratedDuration")) ? readJsonValue<qint32>(object, "ratedDuration", true) : -1;
    const qint32 duration = object.contains(QLatin1String("duration")) ? readJsonValue<qint32>(object, "duration", true) : -1;
    const QDateTime timestamp = readJsonValue<QDateTime>(object, "timestamp", true);
    return QTestInfo(timestamp, duration, ratedDuration, result);
}

template<>
QGenericSurface fromJsonValue<QGenericSurface>(const QJsonValue &value)
{
    QGenericSurface surface;
    if (!value.isObject()) {
        JsonReport::invalidType("QGenericSurface");
        return surface;
    }
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("fillColor")))
        surface.setFillColor(new QColor(fromJsonValue<QColor>(object.value(QLatin1String("fillColor")))));
    if (object.contains(QLatin1String("edgeColor")))
        surface.setEdgeColor(new QColor(fromJsonValue<QColor>(object.value(QLatin1String("edgeColor")))));
    if (object.contains(QLatin1String("useLight")))
        surface.setUseLight(new bool(fromJsonValue<bool>(object.value(QLatin1String("useLight")))));
    if (object.contains(QLatin1String("writeToDepth")))
        surface.setWriteToDepth(new bool(fromJsonValue<bool>(object.value(QLatin1String("writeToDepth")))));
    if (object.contains(QLatin1String("signature")))
        surface.setSignature(new char(firstByte(fromJsonValue<QString>(object.value(QLatin1String("signature"))))));
    return surface;
}

QJsonValue readJsonRawValue(const QJsonObject &object, const char *key, bool required)
{
    const QJsonValue value = jsonMember(object, key);
    if (required && value.isUndefined()) {
        JsonReport::notExists();
        return QJsonValue();
    }
    return value;
}

} // namespace Quor::Ferlo
