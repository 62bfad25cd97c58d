/*
 * Turns calls for containers, keys and values into compact JSON in one buffer. Whatever starts an
 * entry first goes through separate(), which places the comma from two pieces of shared state:
 * m_first, a stack with one flag per open container, and m_afterKey, set between a key and its
 * value. Callers must pair begin and end calls and follow each key with one value; neither is
 * checked here.
 */
#include "json/jsontextwriter.h"

#include "json/isodatetime.h"
#include "json/jsonitem.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace Quor::Ferlo {

namespace {

char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

void appendEscape(QByteArray &out, ushort unit)
{
    const char escaped[] = {'\\', 'u', hexDigit(unit >> 12), hexDigit((unit >> 8) & 0xF), hexDigit((unit >> 4) & 0xF),
                            hexDigit(unit & 0xF)};
    out.append(escaped, 6);
}

// Plain ASCII goes as it is; anything else through the full escaping.
void appendLatin1(QByteArray &out, QLatin1String text)
{
    // One byte outside plain ASCII sends the whole text the other way; nothing is appended before
    // the loop ends, so no half-written string is left.
    for (const char c : text) {
        const auto u = uchar(c);
        if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') {
            JsonTextWriter::appendString(out, QString(text));
            return;
        }
    }
    out.append('"');
    out.append(text.data(), text.size());
    out.append('"');
}

} // namespace

// For [1,2], beginArray pushes true, the 1 turns it to false without a comma, and the 2 finds
// false and adds one. At top level the stack is empty and nothing is added.
void JsonTextWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_first.isEmpty())
        return;
    if (m_first.last())
        m_first.last() = false;
    else
        m_text.append(',');
}

void JsonTextWriter::beginObject()
{
    // Called before the push, so that the comma and the flag are the parent's; after it, they
    // would be the new object's.
    separate();
    m_text.append('{');
    m_first.append(true);
}

void JsonTextWriter::endObject()
{
    m_first.removeLast();
    m_text.append('}');
}

void JsonTextWriter::beginArray()
{
    separate();
    m_text.append('[');
    m_first.append(true);
}

void JsonTextWriter::endArray()
{
    m_first.removeLast();
    m_text.append(']');
}

void JsonTextWriter::key(QLatin1String name)
{
    separate();
    appendLatin1(m_text, name);
    m_text.append(':');
    m_afterKey = true;
}

void JsonTextWriter::null()
{
    separate();
    m_text.append("null");
}

void JsonTextWriter::boolean(bool value)
{
    separate();
    m_text.append(value ? "true" : "false");
}

void JsonTextWriter::integer(qint64 value)
{
    separate();
    m_text.append(QByteArray::number(value));
}

void JsonTextWriter::string(const QString &text)
{
    separate();
    appendString(m_text, text);
}

void JsonTextWriter::string(QLatin1String text)
{
    separate();
    appendLatin1(m_text, text);
}

void JsonTextWriter::dateTime(const QDateTime &value)
{
    char buffer[24];
    const int length = writeIsoDateTime(buffer, value);
    // separate() waits until the length is known, since string() calls it too and a second call
    // would add a stray comma.
    if (length < 0) {
        string(value.toString(Qt::ISODateWithMs));
        return;
    }
    separate();
    m_text.append('"');
    m_text.append(buffer, length);
    m_text.append('"');
}

void JsonTextWriter::value(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        boolean(value.toBool());
        break;
    case QJsonValue::Double: {
        // Written as a negation so that NaN, which is not less than anything, also takes this
        // branch.
        if (!(std::abs(value.toDouble()) < 9007199254740992.0)) {
            // Beyond 2^53 (and for NaN) whether Qt writes an integer or a
            // double is its own business: let it write the number.
            separate();
            // A document holds only an array or object at its top, so the number travels in a
            // one-element array and the two brackets are cut off: [1e+300] gives 1e+300.
            const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
            m_text.append(text.constData() + 1, text.size() - 2);
            break;
        }
        // Qt keeps whole numbers that a double holds exactly as integers.
        const QCborValue number = QCborValue::fromJsonValue(value);
        separate();
        // 3.0 is written as 3, and 2.5 as 2.5, with the fewest digits that read back as the same
        // double.
        if (number.isInteger()) {
            m_text.append(QByteArray::number(number.toInteger()));
        } else {
            const double d = number.toDouble();
            if (std::isfinite(d))
                m_text.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
            else
                m_text.append("null");
        }
        break;
    }
    case QJsonValue::String:
        string(value.toString());
        break;
    case QJsonValue::Array:
        separate();
        m_text.append(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::Object:
        separate();
        m_text.append(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        null();
        break;
    }
}

void JsonTextWriter::item(const JsonItem &item)
{
    item.writeJson(*this);
}

void JsonTextWriter::appendString(QByteArray &out, const QString &text)
{
    out.append('"');
    const ushort *unit = reinterpret_cast<const ushort *>(text.constData());
    const ushort *const end = unit + text.size();
    while (unit != end) {
        const ushort u = *unit++;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                out.append(char(u));
                continue;
            }
            switch (u) {
            case '"': out.append("\\\"", 2); break;
            case '\\': out.append("\\\\", 2); break;
            case '\b': out.append("\\b", 2); break;
            case '\f': out.append("\\f", 2); break;
            case '\n': out.append("\\n", 2); break;
            case '\r': out.append("\\r", 2); break;
            case '\t': out.append("\\t", 2); break;
            default: appendEscape(out, u); break;
            }
        } else if (u < 0x800) {
            out.append(char(0xC0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3F)));
        } else if (!QChar::isSurrogate(u)) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out.append(char(0xE0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
            // The pair D83D DE00 is U+1F600 and becomes F0 9F 98 80. The increment consumes the
            // low half, so the loop does not meet it again.
            const uint code = QChar::surrogateToUcs4(u, *unit++);
            out.append(char(0xF0 | (code >> 18)));
            out.append(char(0x80 | ((code >> 12) & 0x3F)));
            out.append(char(0x80 | ((code >> 6) & 0x3F)));
            out.append(char(0x80 | (code & 0x3F)));
        } else {
            appendEscape(out, u); // a lone surrogate cannot be UTF-8
        }
    }
    out.append('"');
}

} // namespace Quor::Ferlo
