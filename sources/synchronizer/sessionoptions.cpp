/*
 * Answers a request for options from the installed provider or, without one, from a snapshot of
 * the settings file. A mutex guards the provider slot, and a key absent from the file keeps the
 * default of its field.
 */
#include "synchronizer/sessionoptions.h"

#include "app/settingsfile.h"

#include <QFile>
#include <QMutex>
#include <QSettings>

namespace Quor::Ferlo::Synchronizer {

namespace {

QMutex &providerMutex()
{
    static QMutex mutex;
    return mutex;
}

SessionOptions::Provider &installedProvider()
{
    static SessionOptions::Provider provider;
    return provider;
}

} // namespace

SessionOptions SessionOptions::current()
{
    Provider provider;
    {
        // The provider is copied out and called after the lock ends, so it may itself call
        // setProvider() without deadlocking on this non-recursive mutex.
        QMutexLocker lock(&providerMutex());
        provider = installedProvider();
    }
    if (provider)
        return provider();
    // Filled at the first call without a provider; later edits to the file do not show here.
    static const SessionOptions fromFile = fromSettingsFile();
    return fromFile;
}

void SessionOptions::setProvider(Provider provider)
{
    QMutexLocker lock(&providerMutex());
    installedProvider() = std::move(provider);
}

SessionOptions SessionOptions::fromSettingsFile()
{
    SessionOptions options;
    const QString file = settingsFilePath();
    if (!QFile::exists(file))
        return options;
    const QSettings settings(file, QSettings::IniFormat);
    options.useTolvexProto = settingsBool(settings.value(QStringLiteral("useTolvexProto")), options.useTolvexProto);
    options.disableDeviceControl =
        settingsBool(settings.value(QStringLiteral("disableDeviceControl")), options.disableDeviceControl);
    options.maxLogDataLen = settings.value(QStringLiteral("Logging/MaxLogDataLen"), options.maxLogDataLen).toInt();
    return options;
}

} // namespace Quor::Ferlo::Synchronizer
