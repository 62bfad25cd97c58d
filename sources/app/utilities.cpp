/*
 * Stateless helpers for checksums, base64, powers of two and log text. The loggedExcerpt()
 * overloads share one template and differ in escape prefix and digit count; the base64 pair shares
 * one alphabet, spelled as a string for encoding and as ranges for decoding.
 */
#include "app/utilities.h"

#include <QMetaEnum>

#include <array>

namespace Quor::Ferlo {

namespace {

// Entry i is byte i after eight shifts through the reflected CRC-32 polynomial. Built at compile
// time, it leaves crc32() one lookup per byte.
constexpr std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto crcTable = makeCrcTable();

uint codeOf(char c)
{
    return uchar(c);
}

uint codeOf(QChar c)
{
    return c.unicode();
}

template <typename Units>
QString escapedStart(const Units &units, int shown, qint64 length, QLatin1String escape, int digits)
{
    const int kept = int(qBound<qint64>(0, shown, units.size()));
    QString result;
    result.reserve(kept);
    for (int i = 0; i < kept; ++i) {
        // Backslash is escaped too, so an escape in the result cannot be mistaken for original
        // text. With the \x prefix and two digits, a newline becomes \x0a.
        const uint code = codeOf(units.at(i));
        if (code >= 0x20 && code < 0x7f && code != '\\')
            result += QChar(code);
        else
            result += escape + QString::number(code, 16).rightJustified(digits, QLatin1Char('0'));
    }
    // length may exceed the data at hand when the caller holds only the start of it: 2 units kept
    // of a length of 10 still end in dots.
    if (qMax<qint64>(length, units.size()) > kept)
        result += QLatin1String("...");
    return result;
}

const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Index(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

unsigned int crc32(const char *bytes, int length)
{
    if (length <= 0)
        return 0;
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i)
        crc = (crc >> 8) ^ crcTable[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF];
    return ~crc;
}

// Returns 2 to the power n: 3 gives 8. From 31 up the result is the bit pattern 0x80000000, a
// negative int; the cap also avoids shifting by 32 or more, which is undefined.
int pow2Round(unsigned int n)
{
    // Unsigned shifts: 2^31 does not fit an int, so go through its bit pattern
    // instead of a double-to-int conversion.
    const quint32 bits = n >= 31 ? 0x80000000u : (1u << n);
    return static_cast<int>(bits);
}

std::string base64Encode(const unsigned char *bytes, unsigned int length)
{
    std::string out;
    out.reserve((size_t(length) + 2) / 3 * 4);
    unsigned int i = 0;
    for (; i + 3 <= length; i += 3) {
        const quint32 v = (quint32(bytes[i]) << 16) | (quint32(bytes[i + 1]) << 8) | bytes[i + 2];
        out += base64Alphabet[(v >> 18) & 63];
        out += base64Alphabet[(v >> 12) & 63];
        out += base64Alphabet[(v >> 6) & 63];
        out += base64Alphabet[v & 63];
    }
    const unsigned int rest = length - i;
    if (rest > 0) {
        quint32 v = quint32(bytes[i]) << 16;
        if (rest == 2)
            v |= quint32(bytes[i + 1]) << 8;
        out += base64Alphabet[(v >> 18) & 63];
        out += base64Alphabet[(v >> 12) & 63];
        out += rest == 2 ? base64Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64Decode(const std::string &text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    quint32 group = 0;
    int count = 0;
    for (const char ch : text) {
        const int index = base64Index(static_cast<unsigned char>(ch));
        // Padding, line breaks and any other foreign character end the decoding; what came before
        // is kept.
        if (index < 0)
            break;
        group = (group << 6) | quint32(index);
        if (++count == 4) {
            out += char((group >> 16) & 0xFF);
            out += char((group >> 8) & 0xFF);
            out += char(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // Two characters carry 12 bits and three carry 18; the lowest 4 or 2 are filler and shifted
    // out. "TWE" leaves 79236 in group: >> 10 gives 77, 'M', and >> 2 with the mask gives 97, 'a'.
    // A single leftover character yields nothing.
    if (count == 2) {
        out += char((group >> 4) & 0xFF);
    } else if (count == 3) {
        out += char((group >> 10) & 0xFF);
        out += char((group >> 2) & 0xFF);
    }
    return out;
}

QString networkErrorName(QNetworkReply::NetworkError error)
{
    const QMetaEnum meta = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    const char *key = meta.valueToKey(error);
    // A value outside the enum has no key and gives a null string.
    return key ? QString::fromLatin1(key) : QString();
}

QString loggedExcerpt(QStringView text, int shown)
{
    return escapedStart(text, shown, text.size(), QLatin1String("\\u"), 4);
}

QString loggedExcerpt(const QByteArray &bytes, int shown, qint64 length)
{
    return escapedStart(bytes, shown, length, QLatin1String("\\x"), 2);
}

} // namespace Quor::Ferlo
