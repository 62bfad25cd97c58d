#pragma once

#include <QString>
#include <QVariant>

// The per-user settings file. The settings objects own it; the lower layers
// (network, loaders) read the few keys they need straight from it, since
// they sit below the settings objects.
namespace Quor::Ferlo {

// "pavik.conf" in the per-user configuration folder.
QString settingsFilePath();

// A value of the settings file, or byDefault when the file or the key is
// missing.
QVariant settingsFileValue(const QString &key, const QVariant &byDefault = QVariant());

// A boolean as written by QSettings or by hand: "true"/"false" in any case,
// or a number (non-zero is true). A string that is neither gives byDefault;
// a value of another type converts as QVariant does; no value gives byDefault.
bool settingsBool(const QVariant &value, bool byDefault = false);

} // namespace Quor::Ferlo
