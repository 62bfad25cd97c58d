/*
 * Keeps the secrets as one compact JSON object in a file named at construction. Loading parses the
 * whole file and gives an empty map when it cannot be opened or parsed. Saving writes a complete
 * replacement, or removes the file when no secrets are left.
 */
#include "system/filecredentialstore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace Quor::Ferlo::System {

FileCredentialStore::FileCredentialStore(const QString &fileName)
    : m_fileName(fileName)
{
}

QString FileCredentialStore::defaultFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation))
        .filePath(QStringLiteral("pavik.credentials"));
}

CredentialStore::Secrets FileCredentialStore::load()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Secrets();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "credential file" << m_fileName << "is not readable:" << error.errorString();
        return Secrets();
    }
    return secretsFromJson(document.object());
}

bool FileCredentialStore::save(const Secrets &secrets)
{
    // With no file there is nothing to remove, which counts as success. Returning here also avoids
    // creating the directory for an empty map.
    if (secrets.isEmpty())
        return !QFileInfo::exists(m_fileName) || QFile::remove(m_fileName);

    // QSaveFile creates its temporary file beside the target, so the directory must exist first;
    // if it cannot be made, open() below fails.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());

    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is restricted before a secret is written to it; the
    // rename on commit keeps the mode.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        file.cancelWriting();
        return false;
    }
    // The write result needs no check: QSaveFile remembers a write error, and commit() then
    // returns false and leaves the old file in place.
    file.write(QJsonDocument(secretsToJson(secrets)).toJson(QJsonDocument::Compact));
    return file.commit();
}

} // namespace Quor::Ferlo::System
