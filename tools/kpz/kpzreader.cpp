#include "kpzreader.h"

#include "kpzarchive.h"

#include "synchronizer/kpzdataloader.h"
#include "synchronizer/kpzmembers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace Kpz {

using Quor::Ferlo::Synchronizer::KpzDataLoader;
using Quor::Ferlo::Synchronizer::KpzMembers;
using Quor::Ferlo::Synchronizer::kpzFolderTarget;
using Quor::Ferlo::Synchronizer::kpzMemberTarget;

namespace {

// Opens path under the configured limit; false (told on err) when it is no
// archive or claims more than the limit.
bool openArchive(KpzMembers &archive, const QString &path, QTextStream &err)
{
    QString error;
    if (!archive.openFile(path, &error)) {
        err << "kpz: cannot open " << path << ": " << error << '\n';
        return false;
    }
    if (archive.claimsTooMuch()) {
        err << "kpz: archive refused: its members claim " << archive.claimed() << " bytes, more than the limit of "
            << archive.limit() << '\n';
        return false;
    }
    return true;
}

void tellTooLarge(const KpzMembers &archive, const KpzMembers::Member &member, QTextStream &err)
{
    err << "kpz: archive refused: entry " << member.name << " holds more than " << archive.lastBound()
        << " bytes\n";
}

} // namespace

namespace {

bool isInside(const QString &canonical, const QString &root)
{
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}

// Checks a staged path against the target folder by the rules a member
// written there directly would meet: no step through a link that leads out
// of the folder, no file written through a link. Returns the refusal, or
// sets blocked when something of the other kind stands in the way.
QString checkPlace(const QString &root, const QString &relative, bool isFolder, bool &blocked)
{
    const QStringList steps = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = root;
    for (int i = 0; i < steps.size(); ++i) {
        current += QLatin1Char('/') + steps.at(i);
        const QFileInfo info(current);
        if (i == steps.size() - 1 && !isFolder) {
            if (info.isSymLink() || (info.exists() && !isInside(info.canonicalFilePath(), root)))
                return QStringLiteral("resolves outside the folder");
            blocked = info.isDir();
            return QString();
        }
        if (!info.exists() && !info.isSymLink())
            return QString(); // nothing below it exists either
        if (!isInside(info.canonicalFilePath(), root))
            return QStringLiteral("resolves outside the folder");
        if (!info.isDir()) {
            blocked = true;
            return QString();
        }
    }
    return QString();
}

// Everything under folder as relative paths, each folder before what it holds.
QStringList stagedPaths(const QString &folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        return a.count(QLatin1Char('/')) < b.count(QLatin1Char('/'))
            || (a.count(QLatin1Char('/')) == b.count(QLatin1Char('/')) && a < b);
    });
    return paths;
}

// Writes every member of the archive under root; false when anything was
// refused or failed (each told on err).
bool extractAll(KpzMembers &archive, const QString &root, QTextStream &err)
{
    int refused = 0;
    const auto refuse = [&](const QString &name, const QString &reason) {
        err << "kpz: refused entry " << name << ": " << reason << '\n';
        ++refused;
    };
    for (const QString &name : archive.folders()) {
        QString reason;
        if (kpzFolderTarget(root, name, reason).isNull()) {
            if (reason.isEmpty()) {
                err << "kpz: cannot create the folder of " << name << '\n';
                return false;
            }
            refuse(name, reason);
        }
    }
    for (const KpzMembers::Member &member : archive.files()) {
        QString reason;
        const QString target = kpzMemberTarget(root, member.name, QStringList(), reason);
        if (!reason.isEmpty()) {
            refuse(member.name, reason);
            continue;
        }
        QFile file(target);
        if (target.isNull() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            err << "kpz: cannot write " << member.name << '\n';
            return false;
        }
        const KpzMembers::Read read = archive.read(member, [&file](const char *data, qint64 length) {
            return file.write(data, length) == length;
        });
        if (read == KpzMembers::Read::Ok)
            continue;
        if (read == KpzMembers::Read::TooLarge)
            tellTooLarge(archive, member, err);
        else
            err << "kpz: cannot read entry " << member.name << '\n';
        return false;
    }
    return refused == 0;
}

// Moves what was staged into an existing target folder, after checking every
// path there first, so that a refusal leaves the folder as it was.
bool mergeInto(const QString &staging, const QString &root, QTextStream &err)
{
    const QString stagingName = QFileInfo(staging).fileName();
    const QStringList paths = stagedPaths(staging);
    bool good = true;
    for (const QString &path : paths) {
        // A file's check walks its folders; a folder is checked on its own
        // only when it holds nothing.
        const QDir asFolder(staging + QLatin1Char('/') + path);
        const bool isFolder = QFileInfo(asFolder.path()).isDir();
        if (isFolder && !asFolder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            continue;
        bool blocked = false;
        const QString reason = checkPlace(root, path, isFolder, blocked);
        // The staging folder itself is no place for a member.
        blocked = blocked || path.section(QLatin1Char('/'), 0, 0) == stagingName;
        if (!reason.isEmpty()) {
            err << "kpz: refused entry " << path << ": " << reason << '\n';
            good = false;
        } else if (blocked) {
            err << "kpz: cannot write " << root << '/' << path << '\n';
            good = false;
        }
    }
    if (!good)
        return false;
    for (const QString &path : paths) {
        const QString from = staging + QLatin1Char('/') + path;
        const QString to = root + QLatin1Char('/') + path;
        if (QFileInfo(from).isDir()) {
            if (!QFileInfo(to).isDir() && !QDir().mkdir(to)) {
                err << "kpz: cannot create " << to << '\n';
                return false;
            }
        } else if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            // Same file system: each file replaces the old one whole.
            err << "kpz: cannot write " << to << '\n';
            return false;
        }
    }
    return true;
}

} // namespace

int unpack(const QString &archivePath, const QString &folder, QTextStream &err)
{
    KpzMembers archive(KpzDataLoader::configuredArchiveLimit());
    if (!openArchive(archive, archivePath, err))
        return 1;

    // Everything goes to a staging folder first and reaches the target only
    // when every member passed: a refusal half-way leaves the target as it
    // was. A new target is the staging folder renamed, beside it; an
    // existing one gets the staged files moved in, staged inside it so that
    // each move stays on its file system.
    const QFileInfo targetInfo(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const bool existing = targetInfo.exists();
    if (existing && !targetInfo.isDir()) {
        err << "kpz: cannot create " << folder << '\n';
        return 1;
    }
    const QString root = existing ? targetInfo.canonicalFilePath() : QString();
    const QString stagingParent = existing ? root : targetInfo.absolutePath();
    if (!QDir().mkpath(stagingParent)) {
        err << "kpz: cannot create " << folder << '\n';
        return 1;
    }
    QTemporaryDir staging(stagingParent + QStringLiteral("/.") + targetInfo.fileName()
                          + QStringLiteral(".unpack-XXXXXX"));
    if (!staging.isValid()) {
        err << "kpz: cannot create a staging folder beside " << folder << ": " << staging.errorString() << '\n';
        return 1;
    }
    const QString stagingRoot = QFileInfo(staging.path()).canonicalFilePath();
    if (!extractAll(archive, stagingRoot, err))
        return 1;
    if (existing)
        return mergeInto(stagingRoot, root, err) ? 0 : 1;
    if (!QDir().rename(staging.path(), targetInfo.absoluteFilePath())) {
        err << "kpz: cannot create " << folder << '\n';
        return 1;
    }
    staging.setAutoRemove(false);
    return 0;
}

int summarise(const QString &path, QTextStream &out, QTextStream &err)
{
    QVector<Entry> entries;
    if (QFileInfo(path).isDir()) {
        entries = projectFiles(path);
    } else {
        KpzMembers archive(KpzDataLoader::configuredArchiveLimit());
        if (!openArchive(archive, path, err))
            return 1;
        // Only the header and the sections are read; media stay packed.
        const QMap<QString, unsigned int> &sections = KpzDataLoader::sectionFileMap();
        for (const KpzMembers::Member &member : archive.files()) {
            if (member.name != QLatin1String("header.json") && sections.value(member.name) == 0)
                continue;
            Entry entry{member.name, {}};
            const KpzMembers::Read read = archive.read(member, entry.bytes);
            if (read == KpzMembers::Read::TooLarge) {
                tellTooLarge(archive, member, err);
                return 1;
            }
            if (read == KpzMembers::Read::Failed) {
                err << "kpz: cannot read entry " << member.name << '\n';
                return 1;
            }
            entries.append(entry);
        }
    }
    QStringList errors;
    const auto root = readRoot(entries, errors);
    for (const QString &e : qAsConst(errors))
        err << "kpz: " << e << '\n';
    out << summary(*root);
    return errors.isEmpty() ? 0 : 1;
}

} // namespace Kpz
