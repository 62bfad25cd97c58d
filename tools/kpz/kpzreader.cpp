#include "kpzreader.h"

#include "kpzarchive.h"

#include "synchronizer/kpzdataloader.h"
#include "synchronizer/kpzmembers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

int unpack(const QString &archivePath, const QString &folder, QTextStream &err)
{
    KpzMembers archive(KpzDataLoader::configuredArchiveLimit());
    if (!openArchive(archive, archivePath, err))
        return 1;
    if (!QDir().mkpath(folder)) {
        err << "kpz: cannot create " << folder << '\n';
        return 1;
    }
    const QString root = QFileInfo(folder).canonicalFilePath();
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
                return 1;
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
            err << "kpz: cannot write " << (target.isNull() ? member.name : target) << '\n';
            return 1;
        }
        const KpzMembers::Read read = archive.read(member, [&file](const char *data, qint64 length) {
            return file.write(data, length) == length;
        });
        if (read == KpzMembers::Read::Ok)
            continue;
        // What was written of a refused or broken member goes.
        file.remove();
        if (read == KpzMembers::Read::TooLarge)
            tellTooLarge(archive, member, err);
        else
            err << "kpz: cannot read entry " << member.name << '\n';
        return 1;
    }
    return refused ? 1 : 0;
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
