/*
 * Turns entries of a QSettings store into checked values, with a warning and the caller's default
 * where an entry is unfit. The typed readers share one path: an absent key gives the default
 * silently, a present one is brought to text or tested by type, and a failure goes through report.
 * Lists are read between beginArray and endArray, with setArrayIndex before each element; the
 * reader tracks list and index beside QSettings so that fileKey can name an element as the file
 * does. Secrets are looked up by that full name in the raw values. The QSettings object is held by
 * reference and must outlive the reader.
 */
#include "system/settingsreader.h"

#include "app/utilities.h"

#include <QDebug>
#include <QJsonObject>

#include <cmath>

namespace Quor::Ferlo::System {

namespace {

// How much of a bad value a report shows.
constexpr int shownLength = 64;

// The value's text as the file gave it; a value with commas reads as a list.
QString textOf(const QVariant &value)
{
    // QSettings splits an unquoted value at its commas, and toString() on a list of several
    // strings gives an empty text. Joined, an entry such as 1,5 is reported as "1, 5".
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

} // namespace

SettingsReader::SettingsReader(QSettings &settings)
    : m_settings(settings)
    , m_raw(settings.fileName())
{
    const IniRawValues::Unreadable &unreadable = m_raw.unreadable();
    if (unreadable.count == 0)
        return;
    // One line for the file, its first bad line cut short and made printable.
    const QString shown = loggedExcerpt(unreadable.first, unreadable.first.size(), unreadable.firstLength);
    qWarning().noquote() << QStringLiteral("settings: %1 line(s) of \"%2\" cannot be read and are passed over; "
                                           "the first, line %3 (%4 bytes): \"%5\"")
                                .arg(unreadable.count)
                                .arg(settings.fileName())
                                .arg(unreadable.firstLine)
                                .arg(unreadable.firstLength)
                                .arg(shown);
}

QString SettingsReader::fileKey(const QString &key) const
{
    if (m_array.isEmpty())
        return key;
    // QSettings counts elements from 0 but writes them from 1: key "host" at index 0 of the list
    // "servers" is "servers/1/host".
    return QStringLiteral("%1/%2/%3").arg(m_array).arg(m_index + 1).arg(key);
}

void SettingsReader::report(const QString &key, const QVariant &stored, const QString &expected,
                            const QString &byDefault) const
{
    QString shown = textOf(stored);
    if (shown.size() > shownLength)
        shown = shown.left(shownLength) + QStringLiteral("...");
    // The four texts go into one arg call, so a stored value that itself contains %3 is not taken
    // for a placeholder.
    qWarning().noquote() << QStringLiteral("settings: \"%1\" is \"%2\", not %3; %4 is used")
                                .arg(fileKey(key), shown, expected, byDefault);
}

bool SettingsReader::readBool(const QString &key, bool byDefault)
{
    if (!m_settings.contains(key))
        return byDefault;
    const QVariant stored = m_settings.value(key);
    const QString text = textOf(stored).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers also count as flags: 0 and 0.0 are false, 2 and -1 are true. Text such as "yes", an
    // empty value, nan and inf fall through to the report.
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && std::isfinite(number))
        return number != 0;
    report(key, stored, QStringLiteral("true or false"), byDefault ? QStringLiteral("true") : QStringLiteral("false"));
    return byDefault;
}

qint64 SettingsReader::readInteger(const QString &key, qint64 byDefault, qint64 minimum, qint64 maximum)
{
    if (!m_settings.contains(key))
        return byDefault;
    const QVariant stored = m_settings.value(key);
    bool ok = false;
    const qint64 number = textOf(stored).trimmed().toLongLong(&ok);
    // Both bounds are included, and a value outside them gives the default, not the nearest bound:
    // with a range of 0 to 10, 11 yields byDefault. Fractions and numbers too large for 64 bits
    // already fail in toLongLong.
    if (ok && number >= minimum && number <= maximum)
        return number;
    report(key, stored, QStringLiteral("a whole number from %1 to %2").arg(minimum).arg(maximum),
           QString::number(byDefault));
    return byDefault;
}

double SettingsReader::readPositive(const QString &key, double byDefault)
{
    if (!m_settings.contains(key))
        return byDefault;
    const QVariant stored = m_settings.value(key);
    bool ok = false;
    const double number = textOf(stored).trimmed().toDouble(&ok);
    if (ok && std::isfinite(number) && number > 0)
        return number;
    report(key, stored, QStringLiteral("a number above 0"), QString::number(byDefault));
    return byDefault;
}

QString SettingsReader::readString(const QString &key, const QString &byDefault)
{
    return m_settings.value(key, byDefault).toString();
}

QString SettingsReader::readSecret(const QString &key)
{
    // The raw values go by the full name in the file, while m_settings resolves the short key
    // inside the list element that is open.
    const QString name = fileKey(key);
    if (!m_raw.contains(name))
        return m_settings.value(key).toString();
    return IniRawValues::text(m_raw.value(name), m_settings.value(key));
}

// Returns the highest element number present, limited by the size entry and then by cap. With size
// 1000, groups 1, 2 and 5 and a cap of 100, the result is 5, and the gaps at 3 and 4 count as
// elements whose keys are absent. A missing size reads as 0 and gives an empty list without a
// warning. The list stays open even when 0 is returned, so endArray must still follow.
int SettingsReader::beginArray(const QString &key, int cap)
{
    const int claimed = m_settings.beginReadArray(key);
    m_array = key;
    m_index = -1;
    // A size entry is only a claim: the elements end with the last one written.
    int held = 0;
    const QStringList groups = m_settings.childGroups();
    for (const QString &group : groups) {
        bool ok = false;
        const int number = group.toInt(&ok);
        // Groups whose names are not numbers, or whose numbers lie beyond the claimed size, do not
        // extend the list.
        if (ok && number > held && number <= claimed)
            held = number;
    }
    const int count = qMin(held, cap);
    if (count < claimed)
        qWarning().noquote() << QStringLiteral("settings: the list \"%1\" claims %2 entries; %3 are read (at most %4)")
                                    .arg(key)
                                    .arg(claimed)
                                    .arg(count)
                                    .arg(cap);
    return count;
}

void SettingsReader::setArrayIndex(int index)
{
    // The index is zero-based; both copies move together so that reports and secrets name the
    // element being read.
    m_settings.setArrayIndex(index);
    m_index = index;
}

void SettingsReader::endArray()
{
    m_settings.endArray();
    // An empty m_array marks that no list is open, and fileKey then returns keys unchanged.
    m_array.clear();
    m_index = -1;
}

QVariantList SettingsReader::readList(const QString &key, int cap)
{
    if (!m_settings.contains(key))
        return QVariantList();
    const QVariant stored = m_settings.value(key);
    // A single text is refused even if the variant could convert it; a comma-separated value
    // arrives as a string list and is accepted.
    if (!stored.canConvert<QVariantList>() || stored.userType() == QMetaType::QString) {
        report(key, stored, QStringLiteral("a list"), QStringLiteral("an empty list"));
        return QVariantList();
    }
    QVariantList list = stored.toList();
    if (list.size() > cap) {
        qWarning().noquote() << QStringLiteral("settings: the list \"%1\" holds %2 entries; %3 are read")
                                    .arg(key)
                                    .arg(list.size())
                                    .arg(cap);
        // Keeps the first entries in their order: with a cap of 2, a list of five gives entries 0
        // and 1.
        list = list.mid(0, cap);
    }
    return list;
}

QVariantMap SettingsReader::readMap(const QString &key)
{
    if (!m_settings.contains(key))
        return QVariantMap();
    const QVariant stored = m_settings.value(key);
    // The stored type must be a map or a JSON object, and the latter is converted so that callers
    // see one form. Nothing is parsed from text, so a string holding JSON is reported.
    if (stored.userType() == QMetaType::QVariantMap)
        return stored.toMap();
    if (stored.userType() == QMetaType::QJsonObject)
        return stored.toJsonObject().toVariantMap();
    report(key, stored, QStringLiteral("a map"), QStringLiteral("an empty map"));
    return QVariantMap();
}

} // namespace Quor::Ferlo::System
