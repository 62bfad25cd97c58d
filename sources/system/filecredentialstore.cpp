#include "system/filecredentialstore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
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
    Secrets secrets;
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return secrets;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "credential file" << m_fileName << "is not readable:" << error.errorString();
        return secrets;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        secrets.insert(it.key(), it.value().toString());
    return secrets;
}

bool FileCredentialStore::save(const Secrets &secrets)
{
    if (secrets.isEmpty())
        return !QFileInfo::exists(m_fileName) || QFile::remove(m_fileName);

    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QJsonObject object;
    for (auto it = secrets.begin(); it != secrets.end(); ++it)
        object.insert(it.key(), it.value());

    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is restricted before a secret is written to it; the
    // rename on commit keeps the mode.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        file.cancelWriting();
        return false;
    }
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return file.commit();
}

} // namespace Quor::Ferlo::System
