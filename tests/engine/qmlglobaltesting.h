#pragma once

// A QmlGlobal over settings of the test's own: a temporary settings file,
// prepared before the settings object reads it, and passwords in memory.
#include "engine/qmlglobal.h"
#include "system/coreoptions.h"

#include "support/tempenvironment.h"

#include <QFile>
#include <QSettings>

#include <functional>
#include <memory>

namespace TestSupport {

struct SourcesFixture
{
    using Prepare = std::function<void(QSettings &)>;

    explicit SourcesFixture(const Prepare &prepare = {})
    {
        if (prepare) {
            QSettings settings(fileName(), QSettings::IniFormat);
            prepare(settings);
        }
        options = std::make_unique<Quor::Ferlo::System::CoreOptions>(store);
        global = std::make_unique<Quor::Ferlo::Engine::QmlGlobal>();
    }

    QString fileName() const { return environment.configHome() + "/pavik.conf"; }
    // The file as stored, past QSettings' per-process cache.
    QByteArray fileText() const
    {
        QFile file(fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempEnvironment environment;
    QSharedPointer<Quor::Ferlo::System::MemoryCredentialStore> store{new Quor::Ferlo::System::MemoryCredentialStore};
    std::unique_ptr<Quor::Ferlo::System::CoreOptions> options;
    std::unique_ptr<Quor::Ferlo::Engine::QmlGlobal> global;
};

// Writes a settings array of entries (each a map of key to value).
inline void writeArray(QSettings &settings, const QString &key, const QVector<QVariantMap> &entries)
{
    settings.beginWriteArray(key, entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(i);
        for (auto it = entries.at(i).cbegin(); it != entries.at(i).cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    settings.endArray();
}

} // namespace TestSupport
