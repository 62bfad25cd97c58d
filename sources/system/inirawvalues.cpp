#include "system/inirawvalues.h"

#include <QFile>
#include <QTextCodec>

namespace Quor::Ferlo::System {

namespace {

QByteArray trimmedBlanks(const QByteArray &bytes)
{
    int begin = 0;
    int end = bytes.size();
    while (begin < end && (bytes.at(begin) == ' ' || bytes.at(begin) == '\t'))
        ++begin;
    while (end > begin && (bytes.at(end - 1) == ' ' || bytes.at(end - 1) == '\t' || bytes.at(end - 1) == '\r'))
        --end;
    return bytes.mid(begin, end - begin);
}

bool isUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Text a settings file can hold: UTF-8 without control characters but tabs.
bool isText(const QByteArray &line)
{
    for (const char c : line) {
        if ((uchar(c) < 0x20 && c != '\t') || c == 0x7f)
            return false;
    }
    return isUtf8(line);
}

// How much of an unreadable line the log is given.
constexpr int unreadableShown = 64;

} // namespace

IniRawValues::IniRawValues(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString section;
    int number = 0;
    for (const QByteArray &rawLine : file.readAll().split('\n')) {
        ++number;
        const QByteArray line = trimmedBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        const bool sectionLine = line.startsWith('[') && line.endsWith(']');
        if (!isText(line) || (!sectionLine && line.indexOf('=') <= 0)) {
            if (m_unreadable.count++ == 0) {
                m_unreadable.firstLine = number;
                m_unreadable.first = line.left(unreadableShown);
                m_unreadable.firstLength = line.size();
            }
        }
        if (sectionLine) {
            section = QString::fromLatin1(line.mid(1, line.size() - 2));
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const int equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        // The store writes "/" in a key as "\".
        QString key = QString::fromLatin1(trimmedBlanks(line.left(equals))).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!section.isEmpty())
            key = section + QLatin1Char('/') + key;
        m_values.insert(key, trimmedBlanks(line.mid(equals + 1)));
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
