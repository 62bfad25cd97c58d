/*
 * Finds the elements of one array held directly by a text's top-level object and notes where each
 * begins and ends, so that Qt can parse them one at a time. StrictJson walks the whole text with a
 * single cursor and builds no values; a refusal anywhere, even past the section, makes
 * scanJsonSection drop all it gathered. parseJsonSectionItem then needs the same text with one of
 * the noted ranges. The check is narrower than JSON itself in depth, number length and escapes, so
 * a refusal does not prove the text malformed.
 */
#include "json/jsonsectionscan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Quor::Ferlo {

namespace {

// Qt refuses documents nested deeper than 1024 levels.
constexpr int depthLimit = 512;
// Short enough that Qt never finds the number out of range.
constexpr int numberLimit = 30;
// With numberLimit this bounds the magnitude: 26 digits followed by e+99 stay below 1e126, far
// inside a double's range of about 1.8e308. Leading zeros count too, so 1e005 is refused.
constexpr int exponentDigitsLimit = 2;

bool isDigit(uchar c)
{
    return c >= '0' && c <= '9';
}

int hexValue(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A recursive-descent check of the JSON grammar that accepts only what Qt's
// parser accepts too (see JsonSectionScan); it builds nothing.
class StrictJson
{
public:
    StrictJson(const QByteArray &text)
        : m_begin(reinterpret_cast<const uchar *>(text.constData())), m_p(m_begin), m_end(m_begin + text.size())
    {
    }

    // Succeeds only if the text is one object with nothing but space after it. scan may be half
    // filled when this returns false.
    bool section(QLatin1String key, JsonSectionScan &scan)
    {
        space();
        if (!take('{'))
            return false;
        space();
        if (!take('}')) {
            for (;;) {
                const uchar *keyBegin = m_p;
                bool plain = true;
                // An escaped key could spell the wanted name in other bytes, which the comparison
                // below would miss, so any escape in a top-level key refuses the text.
                if (!string(&plain) || !plain)
                    return false;
                // The span includes both quotes: "items" covers 7 bytes, and 7 - 2 = 5 is compared
                // with the key's size before any bytes are.
                const bool ours = m_p - keyBegin - 2 == key.size()
                                  && std::memcmp(keyBegin + 1, key.data(), size_t(key.size())) == 0;
                space();
                if (!take(':'))
                    return false;
                space();
                if (ours) {
                    // A later occurrence replaces an earlier one.
                    scan.items.clear();
                    scan.found = m_p < m_end && *m_p == '[';
                    // The outer object is level 1. A value that is not an array is still checked,
                    // but leaves found false and items empty.
                    if (!(scan.found ? array(1, &scan.items) : value(1)))
                        return false;
                } else if (!value(1)) {
                    return false;
                }
                space();
                if (take('}'))
                    break;
                if (!take(','))
                    return false;
                space();
            }
        }
        space();
        return m_p == m_end;
    }

private:
    // Moves only on a match and is false at the end of the text, so it serves both to require a
    // character and to probe for an optional one.
    bool take(uchar c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    void space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // Expects space to be skipped already. depth is the number of containers open around the
    // value.
    bool value(int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{': return object(depth);
        case '[': return array(depth, nullptr);
        case '"': return string(nullptr);
        case 't': return literal("true", 4);
        case 'f': return literal("false", 5);
        case 'n': return literal("null", 4);
        default: return number();
        }
    }

    bool literal(const char *word, int length)
    {
        if (m_end - m_p < length || std::memcmp(m_p, word, size_t(length)) != 0)
            return false;
        m_p += length;
        return true;
    }

    bool digits()
    {
        const uchar *start = m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
        return m_p > start;
    }

    bool number()
    {
        const uchar *start = m_p;
        take('-');
        // A zero ends the integer part: in 01 the 1 is left over, and the caller, expecting a
        // comma or a closing bracket, refuses it.
        if (!take('0') && !(m_p < m_end && *m_p >= '1' && *m_p <= '9' && digits()))
            return false;
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            const uchar *exponent = m_p;
            if (!digits() || m_p - exponent > exponentDigitsLimit)
                return false;
        }
        return m_p - start <= numberLimit;
    }

    bool object(int depth)
    {
        if (++depth > depthLimit)
            return false;
        ++m_p; // '{'
        space();
        if (take('}'))
            return true;
        for (;;) {
            if (!string(nullptr))
                return false;
            space();
            if (!take(':'))
                return false;
            space();
            if (!value(depth))
                return false;
            space();
            if (take('}'))
                return true;
            if (!take(','))
                return false;
            // A key must follow a comma, so {"a":1,} fails in string() at the brace.
            space();
        }
    }

    bool array(int depth, QVector<JsonSectionScan::Item> *items)
    {
        if (++depth > depthLimit)
            return false;
        ++m_p; // '['
        space();
        if (take(']'))
            return true;
        for (;;) {
            const uchar *begin = m_p;
            if (!value(depth))
                return false;
            // Offsets from the start of the text, end exclusive and without surrounding space: in
            // {"k":[1, 22]} the items are 6 to 7 and 9 to 11. Nested arrays pass no list, so only
            // the section's own elements are noted.
            if (items)
                items->append({int(begin - m_begin), int(m_p - m_begin)});
            space();
            if (take(']'))
                return true;
            if (!take(','))
                return false;
            space();
        }
    }

    // Past the plain characters: printable ASCII other than '"' and '\'.
    void plainRun()
    {
#ifdef __SSE2__
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        // Signed: below 0x20 and from 0x80 on are both less than 0x20.
        const __m128i control = _mm_set1_epi8(0x20);
        // Whole chunks only, so no load reads past m_end; the loop below takes the rest and must
        // stop at the same bytes.
        while (m_end - m_p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p));
            const __m128i special = _mm_or_si128(_mm_cmplt_epi8(chunk, control),
                                                 _mm_or_si128(_mm_cmpeq_epi8(chunk, quote),
                                                              _mm_cmpeq_epi8(chunk, backslash)));
            const int mask = _mm_movemask_epi8(special);
            if (mask) {
                // Bit i of the mask stands for byte i, so the lowest set bit is the distance to
                // the first special byte: mask 0b1000 moves on by 3. The count is undefined for
                // zero, hence the test.
                m_p += __builtin_ctz(unsigned(mask));
                return;
            }
            m_p += 16;
        }
#endif
        while (m_p < m_end && *m_p >= 0x20 && *m_p < 0x80 && *m_p != '"' && *m_p != '\\')
            ++m_p;
    }

    // plain, when given, turns false at an escape.
    bool string(bool *plain)
    {
        if (!take('"'))
            return false;
        for (;;) {
            plainRun();
            if (m_p == m_end)
                return false;
            const uchar c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c == '\\') {
                if (plain)
                    *plain = false;
                if (!escape())
                    return false;
            } else if (c >= 0x80) {
                if (!utf8())
                    return false;
            } else if (c == 0) {
                return false;
            } else {
                ++m_p; // a control character, which Qt takes as it is
            }
        }
    }

    bool escape()
    {
        ++m_p; // '\'
        if (m_p == m_end)
            return false;
        const uchar c = *m_p++;
        // strchr also finds the terminating zero, so a zero byte has to be excluded first.
        if (c && std::strchr("\"\\/bfnrt", c))
            return true;
        if (c != 'u' || m_end - m_p < 4)
            return false;
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(*m_p++);
            if (digit < 0)
                return false;
            code = code * 16 + digit;
        }
        // Surrogate escapes are left to Qt, pairs and strays alike.
        return code < 0xd800 || code > 0xdfff;
    }

    // One well-formed UTF-8 sequence of two to four bytes.
    bool utf8()
    {
        const uchar lead = *m_p;
        int more = 0;
        // Bounds of the second byte alone. The narrowed ones keep out overlong forms (after e0 and
        // f0), surrogates (ed) and code points above U+10FFFF (f4).
        uchar low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            more = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            more = 2;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            more = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        if (m_end - m_p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            const uchar next = m_p[i];
            if (next < low || next > high)
                return false;
            low = 0x80;
            high = 0xbf;
        }
        m_p += 1 + more;
        return true;
    }

    const uchar *m_begin;
    const uchar *m_p;
    const uchar *m_end;
};

} // namespace

JsonSectionScan scanJsonSection(const QByteArray &text, QLatin1String key)
{
    JsonSectionScan scan;
    // A fresh result replaces a partial one, so items found before the refusal never reach the
    // caller.
    if (!StrictJson(text).section(key, scan))
        scan = JsonSectionScan();
    return scan;
}

// The item must not be empty, since its first byte is read, and ok must not be null. Check ok
// before using the value: a failed parse still returns one.
QJsonValue parseJsonSectionItem(const QByteArray &text, const JsonSectionScan::Item &item, bool *ok)
{
    const char *data = text.constData() + item.begin;
    const int size = item.end - item.begin;
    QJsonParseError error;
    if (*data == '{' || *data == '[') {
        // Wraps the bytes without copying them; text outlives the parse.
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(data, size), &error);
        *ok = error.error == QJsonParseError::NoError;
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    if (size == 4 && std::memcmp(data, "null", 4) == 0) {
        *ok = true;
        return QJsonValue(QJsonValue::Null);
    }
    // Qt 5 parses only an object or array at the top level, so a string, number or boolean goes in
    // brackets: 12 becomes [12], and element 0 is the value.
    QByteArray wrapped;
    wrapped.reserve(size + 2);
    wrapped.append('[').append(data, size).append(']');
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    *ok = error.error == QJsonParseError::NoError;
    return document.array().at(0);
}

} // namespace Quor::Ferlo
