#include "synchronizer/value.h"

#include "synchronizer/variable.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace Quor::Ferlo::Synchronizer {

namespace {

// Text that is not valid JSON, or whose top level is an array, gives an empty object.
QJsonObject objectFromText(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

// Carries milliseconds but no zone or offset, so the reader has to know which time is meant.
const QString dateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

} // namespace

quint8 Value::checkType(quint8 expected) const
{
    // An Empty value passes for every expected type, and the getter then returns its member as it
    // stands.
    if (m_type != expected && m_type != Empty)
        throw TypeError{expected, m_type, QString()};
    return m_type;
}

int Value::toInt() const
{
    checkType(Int);
    return m_int;
}

bool Value::toBool() const
{
    checkType(Bool);
    return m_bool;
}

double Value::toDouble() const
{
    checkType(Double);
    return m_double;
}

// The reference points into this value, so it must not outlive it and changes with the next
// setString().
const QString &Value::toString() const
{
    checkType(String);
    return m_string;
}

QByteArray Value::toByteArray() const
{
    checkType(Bytes);
    return m_bytes;
}

QVector<Value> Value::toList() const
{
    checkType(List);
    return m_list;
}

QDateTime Value::toDateTime() const
{
    checkType(DateTime);
    return m_dateTime;
}

void Value::setInt(int value)
{
    m_int = value;
    m_type = Int;
}

void Value::setBool(bool value)
{
    m_bool = value;
    m_type = Bool;
}

void Value::setDouble(double value)
{
    m_double = value;
    m_type = Double;
}

void Value::setString(const QString &value)
{
    m_string = value;
    m_type = String;
}

void Value::setByteArray(const QByteArray &value)
{
    m_bytes = value;
    m_type = Bytes;
}

void Value::setList(const QVector<Value> &value)
{
    m_list = value;
    m_type = List;
}

void Value::setDateTime(const QDateTime &value)
{
    m_dateTime = value;
    m_type = DateTime;
}

namespace {

// The colour of a list of exactly count int elements, the first three its
// red, green and blue in hundredths (a fourth, white, is the caller's).
QColor colourOf(const QVector<Value> &list, int count)
{
    // The size must match exactly: a four-element list is refused by toRGB(), a three-element one
    // by toRGBW().
    if (list.size() != count)
        throw Value::TypeError{0, 0, QStringLiteral("Wrong color format")};
    for (const Value &element : list)
        element.checkType(Value::Int);
    // Dividing by 100.0 keeps the fraction: 100, 50, 0 becomes 1.0, 0.5, 0.0, where integer
    // division would turn 50 into 0.
    return QColor::fromRgbF(list.at(0).toInt() / 100.0, list.at(1).toInt() / 100.0, list.at(2).toInt() / 100.0, 1.0);
}

} // namespace

QColor Value::toRGB(bool rgbSpec) const
{
    checkType(List);
    const QColor colour = colourOf(m_list, 3);
    // The HSV result is the same colour in another representation.
    return rgbSpec ? colour : colour.toHsv();
}

std::pair<QColor, int> Value::toRGBW() const
{
    checkType(List);
    // Braces evaluate left to right, so colourOf() has checked size and element types before at(3)
    // is read. White is returned undivided: 100, 50, 0, 30 gives the colour and 30.
    return {colourOf(m_list, 4), m_list.at(3).toInt()};
}

void Value::writeTo(QDataStream &stream) const
{
    // The tag byte goes first and tells a reader what follows: an Int takes five bytes in all, a
    // Bool two, and an Empty value the tag alone.
    stream << qint8(m_type);
    switch (m_type) {
    case Int:
        stream << qint32(m_int);
        break;
    case Bool:
        stream << qint8(m_bool ? 1 : 0);
        break;
    case Double:
        stream << m_double;
        break;
    case String: {
        const QByteArray utf8 = m_string.toUtf8();
        // The length counts UTF-8 bytes, not characters, so "é" is written as 2. writeRawData()
        // adds no length of its own.
        stream << qint32(utf8.size());
        stream.writeRawData(utf8.constData(), utf8.size());
        break;
    }
    case Bytes:
        stream << qint32(m_bytes.size());
        stream.writeRawData(m_bytes.constData(), m_bytes.size());
        break;
    case List:
        // The count is followed by complete values, each with its own tag, so lists can nest. Two
        // Ints take 1 + 4 + 2 * 5 = 15 bytes.
        stream << qint32(m_list.size());
        for (const Value &element : m_list)
            element.writeTo(stream);
        break;
    case DateTime: {
        const QByteArray packed = packDateTime(m_dateTime);
        // No length precedes the packed bytes, unlike strings and byte arrays.
        stream.writeRawData(packed.constData(), packed.size());
        break;
    }
    default:
        break;
    }
}

void Value::toJson(QJsonObject &object, bool plainString) const
{
    const QString key = QStringLiteral("value");
    switch (m_type) {
    case Empty:
        object.insert(key, QJsonValue::Null);
        break;
    case Int:
        object.insert(key, m_int);
        break;
    case Bool:
        object.insert(key, m_bool);
        break;
    case Double:
        object.insert(key, m_double);
        break;
    case String:
        // Without plainString the text is parsed as JSON, so a plain word such as "on" comes out
        // as {}.
        if (plainString)
            object.insert(key, m_string);
        else
            object.insert(key, objectFromText(m_string));
        break;
    case List: {
        QJsonArray array;
        for (const Value &element : m_list) {
            QJsonObject item;
            // Each element gets an object of its own: 1 and 2 become [{"value":1},{"value":2}].
            // Strings inside a list are always parsed as JSON objects, whatever the caller passed
            // for plainString.
            element.toJson(item, false);
            array.append(item);
        }
        object.insert(key, array);
        break;
    }
    case DateTime:
        // The C locale: a system locale could write non-ASCII digits.
        object.insert(key, QLocale::c().toString(m_dateTime, dateTimeFormat));
        break;
    default: // byte arrays and unknown tags leave the key absent
        break;
    }
}

bool Value::operator==(const Value &other) const
{
    // The check is one-sided: an Empty left side gives false against anything, even another Empty,
    // while an Empty right side throws under a typed left one. Comparing lists can throw too,
    // through their elements.
    if (m_type != other.m_type && m_type != Empty)
        throw TypeError{other.m_type, m_type, QString()};
    switch (m_type) {
    case Int:
        return m_int == other.m_int;
    case Bool:
        return m_bool == other.m_bool;
    case Double:
        return m_double == other.m_double; // NaN never equal
    case String:
        return m_string == other.m_string;
    case Bytes:
        return m_bytes == other.m_bytes;
    case List:
        return m_list == other.m_list;
    case DateTime:
        return m_dateTime == other.m_dateTime;
    default:
        return false;
    }
}

} // namespace Quor::Ferlo::Synchronizer
