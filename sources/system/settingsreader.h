#pragma once

#include "system/inirawvalues.h"

#include <QMetaEnum>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace Quor::Ferlo::System {

// Reads the values of a settings file with their checks. A value that does
// not parse or lies outside its range is reported (a warning naming the key
// and the value, cut to 64 characters) and gives the key's default; a list
// whose size entry claims more than it holds or than its cap is read up to
// what it holds and the cap, and reported. Reading writes nothing.
class SettingsReader
{
public:
    explicit SettingsReader(QSettings &settings);

    bool readBool(const QString &key, bool byDefault);
    qint64 readInteger(const QString &key, qint64 byDefault, qint64 minimum, qint64 maximum);
    // A finite number above zero.
    double readPositive(const QString &key, double byDefault);
    QString readString(const QString &key, const QString &byDefault);
    // A password as written, see IniRawValues::text; empty when absent.
    QString readSecret(const QString &key);

    // A value of an enumeration registered with Q_ENUM; the file holds its number.
    template<typename E>
    E readEnum(const QString &key, E byDefault)
    {
        const QMetaEnum meta = QMetaEnum::fromType<E>();
        int minimum = 0;
        int maximum = 0;
        for (int i = 0; i < meta.keyCount(); ++i) {
            minimum = i == 0 ? meta.value(i) : qMin(minimum, meta.value(i));
            maximum = i == 0 ? meta.value(i) : qMax(maximum, meta.value(i));
        }
        // Every enumeration of the settings counts up without gaps.
        return E(readInteger(key, int(byDefault), minimum, maximum));
    }

    // Opens a list in the store's array form; returns how many elements to
    // read, at most cap. Keys read until endArray() are the element's.
    int beginArray(const QString &key, int cap);
    void setArrayIndex(int index);
    void endArray();

    // A JSON-like value stored as a list or a map: reported when it is not one.
    QVariantList readList(const QString &key, int cap);
    QVariantMap readMap(const QString &key);

    // The warning for a value that is not valid; byDefault as shown.
    void report(const QString &key, const QVariant &stored, const QString &expected, const QString &byDefault) const;

private:
    // The key as the file names it, with the list and element it belongs to.
    QString fileKey(const QString &key) const;

    QSettings &m_settings;
    IniRawValues m_raw;
    QString m_array;
    int m_index = -1;
};

} // namespace Quor::Ferlo::System
