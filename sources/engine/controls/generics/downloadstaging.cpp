/*
 * Keeps downloads in a temporary folder until they are delivered or discarded by name. Both paths
 * go through heldPath, which turns a name into a path only if it stays directly inside that
 * folder.
 */
#include "engine/controls/generics/downloadstaging.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Quor::Ferlo::Engine {

namespace {

// The folder's name pattern in the program's cache, which is made first.
QString stagingPattern()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The temporary folder's constructor does not create missing parents, so the cache folder must
    // exist before the pattern is used.
    QDir().mkpath(cache);
    return QDir(cache).filePath(QStringLiteral("pending-downloads-XXXXXX"));
}

} // namespace

DownloadStaging::DownloadStaging(QObject *parent) : QObject(parent), m_folder(stagingPattern())
{
}

DownloadStaging::~DownloadStaging() = default;

QString DownloadStaging::folder() const
{
    return m_folder.isValid() ? m_folder.path() : QString();
}

QString DownloadStaging::heldPath(const QString &fileName) const
{
    // The engine names the file; only a plain name within the folder counts.
    if (!m_folder.isValid() || fileName.isEmpty() || QFileInfo(fileName).fileName() != fileName
        || fileName == QLatin1String("..") || fileName == QLatin1String("."))
        return QString();
    return m_folder.filePath(fileName);
}

// The checks run in order, so the destination is created only once the held file is known to
// exist. An empty destination is refused because QDir would take it as the current directory.
QString DownloadStaging::deliver(const QString &fileName, const QString &destination)
{
    const QString held = heldPath(fileName);
    QDir target(destination);
    if (held.isEmpty() || !QFileInfo::exists(held) || destination.isEmpty() || !target.mkpath(QStringLiteral("."))) {
        qWarning().noquote() << "Download" << fileName << "not saved to" << destination;
        return QString();
    }
    const QFileInfo name(fileName);
    const QString suffix = name.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + name.completeSuffix();
    QString path = target.filePath(fileName);
    // For a taken "a.tar.gz" the base name is "a" and the suffix ".tar.gz", so "a (2).tar.gz" is
    // tried next, then "a (3).tar.gz".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = target.filePath(QStringLiteral("%1 (%2)%3").arg(name.baseName()).arg(n).arg(suffix));
    // A rename fails across file systems: a copy then.
    if (!QFile::rename(held, path) && !(QFile::copy(held, path) && QFile::remove(held))) {
        qWarning().noquote() << "Download" << fileName << "not saved to" << path;
        return QString();
    }
    return path;
}

void DownloadStaging::discard(const QString &fileName)
{
    // A refused name gives an empty path, and nothing is removed.
    const QString held = heldPath(fileName);
    if (!held.isEmpty())
        QFile::remove(held);
}

} // namespace Quor::Ferlo::Engine
