#include "system/inirawvalues.h"

#include <QFile>
#include <QTextCodec>

#include <cstring>

namespace Quor::Ferlo::System {

namespace {

bool isUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// How much of an unreadable line the log is given.
constexpr int unreadableShown = 64;
// No key the program reads is longer: a longer key or section name is
// passed over instead of held (a line can be hundreds of megabytes).
constexpr int longestName = 4096;
// The file is read in pieces of this size: no copy of all of it is held
// beside the one QSettings has read.
constexpr qint64 pieceSize = 64 * 1024;

// One line of the file, given piece by piece; it keeps what the line
// becomes (a section, a key and its value) and what the log needs of it.
class Line
{
public:
    void add(const char *bytes, qint64 size)
    {
        qint64 at = 0;
        if (!m_started) {
            while (at < size && isBlank(bytes[at]))
                ++at;
            if (at == size)
                return;
            m_started = true;
            m_comment = bytes[at] == ';' || bytes[at] == '#';
        }
        if (m_comment)
            return;
        checkText(bytes + at, size - at);
        if (m_head.size() < unreadableShown)
            m_head.append(bytes + at, int(qMin<qint64>(unreadableShown - m_head.size(), size - at)));
        const qint64 begin = m_length;
        m_length += size - at;
        if (m_equals < 0) {
            const char *equals = static_cast<const char *>(std::memchr(bytes + at, '=', size_t(size - at)));
            const qint64 before = equals ? equals - (bytes + at) : size - at;
            if (equals)
                m_equals = begin + before;
            keepName(bytes + at, before);
            if (!equals)
                return;
            at += before + 1;
        }
        if (!m_nameTooLong)
            m_rest.append(bytes + at, int(size - at));
    }

    // The line without its blanks at both ends (and a carriage return at its end).
    qint64 length() const { return m_length - m_trailing; }
    bool isEmpty() const { return length() == 0 || m_comment; }
    bool isText() const { return m_text && m_state.invalidChars == 0 && m_state.remainingChars == 0; }
    bool isSection() const { return m_head.startsWith('[') && m_last == ']'; }
    // Where "=" is, from the start of the line; -1 without one.
    qint64 equals() const { return m_equals; }
    QByteArray head() const { return m_head.left(int(qMin<qint64>(m_head.size(), length()))); }
    // Too long to be one the program reads, as a key or a section's name.
    bool isNameTooLong() const { return m_nameTooLong; }
    QByteArray sectionName() const
    {
        QByteArray text = m_name;
        if (m_equals >= 0)
            text += '=' + m_rest;
        text.chop(int(text.size() - (length() - 1)));
        return text.mid(1);
    }
    QByteArray key() const { return trimmed(m_name); }
    QByteArray takeValue()
    {
        QByteArray value = std::move(m_rest);
        int begin = 0;
        while (begin < value.size() && isBlank(value.at(begin)))
            ++begin;
        value.remove(0, begin);
        value.chop(int(qMin<qint64>(m_trailing, value.size())));
        return value;
    }

private:
    static QByteArray trimmed(const QByteArray &bytes)
    {
        int begin = 0;
        int end = bytes.size();
        while (begin < end && isBlank(bytes.at(begin)))
            ++begin;
        while (end > begin && (isBlank(bytes.at(end - 1)) || bytes.at(end - 1) == '\r'))
            --end;
        return bytes.mid(begin, end - begin);
    }

    void keepName(const char *bytes, qint64 size)
    {
        if (m_nameTooLong)
            return;
        if (m_name.size() + size > longestName) {
            m_nameTooLong = true;
            m_name.clear();
            m_rest.clear();
            return;
        }
        m_name.append(bytes, int(size));
    }

    // Text is UTF-8 without control characters but tabs; blanks and a
    // carriage return at the end are no part of the line.
    void checkText(const char *bytes, qint64 size)
    {
        for (qint64 i = 0; i < size; ++i) {
            const char c = bytes[i];
            if (isBlank(c) || c == '\r') {
                ++m_trailing;
                m_carriageReturn = m_carriageReturn || c == '\r';
                continue;
            }
            if ((uchar(c) < 0x20) || c == 0x7f || m_carriageReturn)
                m_text = false;
            m_trailing = 0;
            m_carriageReturn = false;
            m_last = c;
        }
        if (m_text)
            QTextCodec::codecForMib(106)->toUnicode(bytes, int(size), &m_state);
    }

    bool m_started = false;
    bool m_comment = false;
    bool m_text = true;
    bool m_carriageReturn = false; // in the blanks at the end so far
    bool m_nameTooLong = false;
    char m_last = 0;               // the last byte that is no blank
    qint64 m_length = 0;           // from the first byte that is no blank
    qint64 m_trailing = 0;         // blanks at the end so far
    qint64 m_equals = -1;
    QByteArray m_head;
    QByteArray m_name;             // before "="
    QByteArray m_rest;             // after "="
    QTextCodec::ConverterState m_state{QTextCodec::IgnoreHeader};
};

} // namespace

IniRawValues::IniRawValues(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // An editor's byte order mark, which QSettings passes over too.
    if (file.peek(3) == "\xef\xbb\xbf")
        file.skip(3);
    QString section;
    bool sectionTooLong = false;
    int number = 0;
    QByteArray piece(int(pieceSize), Qt::Uninitialized);
    bool atEnd = false;
    while (!atEnd) {
        Line line;
        ++number;
        for (;;) {
            const qint64 read = file.readLine(piece.data(), pieceSize);
            if (read <= 0) {
                atEnd = true;
                break;
            }
            const bool ends = piece.at(int(read) - 1) == '\n';
            line.add(piece.constData(), ends ? read - 1 : read);
            if (ends)
                break;
        }
        if (line.isEmpty())
            continue;
        const bool sectionLine = line.isSection();
        if (!line.isText() || (!sectionLine && line.equals() <= 0)) {
            if (m_unreadable.count++ == 0) {
                m_unreadable.firstLine = number;
                m_unreadable.first = line.head();
                m_unreadable.firstLength = line.length();
            }
        }
        if (sectionLine) {
            sectionTooLong = line.isNameTooLong();
            section = sectionTooLong ? QString() : QString::fromLatin1(line.sectionName());
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        if (line.equals() <= 0)
            continue;
        if (line.isNameTooLong() || sectionTooLong)
            continue;
        // The store writes "/" in a key as "\".
        QString key = QString::fromLatin1(line.key()).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!section.isEmpty())
            key = section + QLatin1Char('/') + key;
        m_values.insert(key, line.takeValue());
    }
}

QByteArray IniRawValues::value(const QString &key) const
{
    return m_values.value(key);
}

QString IniRawValues::text(const QByteArray &raw, const QVariant &storeValue)
{
    if (storeValue.userType() == QMetaType::QString && storeForm(storeValue.toString()) == raw)
        return storeValue.toString();
    return isUtf8(raw) ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
}

QByteArray IniRawValues::storeForm(const QString &value)
{
    // QSettings' own rules for a text value in an INI file without a codec:
    // a leading "@" doubled, controls and non-ASCII characters as escapes,
    // quotes around a value with ";", "," or "=" or with blanks at its ends.
    QString text = value;
    if (text.contains(QChar::Null))
        text = QStringLiteral("@String(") + text + QLatin1Char(')');
    else if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));

    QByteArray result;
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (const QChar c : qAsConst(text)) {
        const ushort ch = c.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit
            && ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            result += "\\a";
            break;
        case '\b':
            result += "\\b";
            break;
        case '\f':
            result += "\\f";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\v':
            result += "\\v";
            break;
        case '"':
        case '\\':
            result += '\\';
            result += char(ch);
            break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                result += char(ch);
            }
        }
    }
    if (needsQuotes || (!result.isEmpty() && (result.startsWith(' ') || result.endsWith(' '))))
        result = '"' + result + '"';
    return result;
}

} // namespace Quor::Ferlo::System
