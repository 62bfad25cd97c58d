/*
 * Finds the per-user INI file, reads single keys from it and turns loosely typed values into
 * booleans. Each lookup builds the path and a new QSettings, so callers share no state here.
 */
#include "app/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace Quor::Ferlo {

QString settingsFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)).filePath(QStringLiteral("pavik.conf"));
}

QVariant settingsFileValue(const QString &key, const QVariant &byDefault)
{
    const QString file = settingsFilePath();
    // QSettings would create nothing, but it would also report nothing: a
    // missing file is simply the defaults.
    if (!QFile::exists(file))
        return byDefault;
    const QSettings settings(file, QSettings::IniFormat);
    return settings.value(key, byDefault);
}

bool settingsBool(const QVariant &value, bool byDefault)
{
    if (!value.isValid())
        return byDefault;
    // INI values usually come back as strings, and QVariant::toBool would take any text but empty,
    // "0" and "false" as true. Parsing here makes " 0.0 " false, "2" true and "yes" byDefault.
    if (value.type() == QVariant::String || value.type() == QVariant::ByteArray) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? number != 0 : byDefault;
    }
    return value.toBool();
}

} // namespace Quor::Ferlo
