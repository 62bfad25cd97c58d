/*
 * Converts between project files, ZIP archives and a loaded Root. Named byte entries are the
 * common currency: projectFiles collects them from a folder, writeArchive packs them through
 * libzip, and readRoot loads them into a Root that summary prints as text. One ordered list of
 * names, the header followed by the section files, decides both what is picked up from a folder
 * and which entries readRoot recognises. No state is kept between calls, and failures come back
 * through the caller's error string or list.
 */
#include "kpzarchive.h"

#include "json/jsonerror.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace Kpz {

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;

namespace {

// The sections an archive carries after "header.json", in archive order.
QVector<unsigned int> archivedSectionBits()
{
    // The order here becomes the order of projectFiles. The two geometry buffers are kept out of
    // recordSectionBits() because they are raw bytes with no record count, and readRoot and
    // summary treat them separately.
    return recordSectionBits() + QVector<unsigned int>{EntityType::Vertex, EntityType::Index};
}

QStringList archiveNames()
{
    QStringList names{QStringLiteral("header.json")};
    for (unsigned int bit : archivedSectionBits())
        names << QString::fromLatin1(sectionEntry(bit));
    return names;
}

// Gives 0 for a name that is no section, which readRoot takes as "skip this entry". "header.json"
// also gives 0, so it has to be matched before this is called.
unsigned int bitOfEntry(const QString &name)
{
    for (unsigned int bit : archivedSectionBits())
        if (name == QLatin1String(sectionEntry(bit)))
            return bit;
    return 0;
}

// When zip_open fails there is no archive to ask for a message, only a code. The text belongs to
// the zip_error_t, so it is copied into a QString before zip_error_fini releases it.
QString zipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// MS-DOS date and time fields of a ZIP entry (two-second resolution).
zip_uint16_t dosDate(const QDate &date)
{
    // Seven bits hold the years since 1980, hence the clamp to 1980..2107; the month sits at bit 5
    // and the day at bit 0. For 2016-12-16 this is (36 << 9) | (12 << 5) | 16 = 18832.
    return zip_uint16_t(((qBound(1980, date.year(), 2107) - 1980) << 9) | (date.month() << 5) | date.day());
}

zip_uint16_t dosTime(const QTime &time)
{
    // Odd seconds round down: 13:45:31 stores 15 in the seconds field and reads back as 13:45:30.
    return zip_uint16_t((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
}

// Discards instead of closing, so an early return from writeArchive drops the pending entries
// without writing them.
struct ZipCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

} // namespace

bool writeArchive(const QString &path, const QVector<Entry> &entries, QString &error, const QDateTime &stamp)
{
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        error = QStringLiteral("cannot create %1: %2").arg(path, zipError(code));
        return false;
    }
    for (const Entry &entry : entries) {
        // The archive copies the bytes when it is closed; keep them alive until then.
        zip_source_t *source = zip_source_buffer(archive.get(), entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        // The archive owns the source only once zip_file_add succeeds; after a failure it must be
        // freed here. With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of
        // failing.
        const zip_int64_t index = source ? zip_file_add(archive.get(), entry.name.toUtf8().constData(), source,
                                                        ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                         : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            error = QStringLiteral("cannot add %1: %2").arg(entry.name, QString::fromUtf8(zip_strerror(archive.get())));
            return false;
        }
        // The default stamp is invalid and skips this call.
        if (stamp.isValid() && zip_file_set_dostime(archive.get(), zip_uint64_t(index), dosTime(stamp.time()), dosDate(stamp.date()), 0) < 0) {
            error = QStringLiteral("cannot stamp %1: %2").arg(entry.name, QString::fromUtf8(zip_strerror(archive.get())));
            return false;
        }
    }
    // The compressing and writing happen here, so disk errors surface now. A failed close leaves
    // the handle valid, which lets zip_strerror read it and ZipCloser discard it.
    if (zip_close(archive.get()) < 0) {
        error = QStringLiteral("cannot write %1: %2").arg(path, QString::fromUtf8(zip_strerror(archive.get())));
        return false;
    }
    // A successful zip_close has already freed the handle; without the release, ZipCloser would
    // free it a second time.
    archive.release();
    return true;
}

QVector<Entry> projectFiles(const QString &folder)
{
    QVector<Entry> entries;
    const QDir dir(folder);
    for (const QString &name : archiveNames()) {
        QFile file(dir.filePath(name));
        // A file that is missing or cannot be opened is left out without an error, so a folder
        // with none of the names gives an empty list.
        if (file.open(QIODevice::ReadOnly))
            entries.append({name, file.readAll()});
    }
    return entries;
}

QSharedDataPointer<Root> readRoot(const QVector<Entry> &entries, QStringList &errors)
{
    QSharedDataPointer<Root> root(new Root);
    for (const Entry &entry : entries) {
        if (entry.name == QLatin1String("header.json")) {
            root->loadHeader(entry.bytes);
            continue;
        }
        const unsigned int bit = bitOfEntry(entry.name);
        if (bit == EntityType::Vertex || bit == EntityType::Index) {
            // The entry is const, so the call gets a named copy; implicit sharing keeps that
            // cheap.
            QByteArray bytes = entry.bytes;
            root->setBinarySection(bytes, bit);
        } else if (bit != 0) {
            // A section can fail by returning false with a reason or by throwing JsonError. Both
            // add one line to errors, and the loop goes on with the next entry.
            try {
                // Read as empty, as the client does, but the run fails.
                QString reason;
                if (!root->loadSection(entry.bytes, bit, &reason))
                    errors << QStringLiteral("%1: %2").arg(entry.name, reason);
            } catch (const JsonError &error) {
                errors << QStringLiteral("%1: %2").arg(entry.name, error.message());
            }
        }
    }
    return root;
}

QString summary(const Root &root)
{
    QString out;
    out += QStringLiteral("title: %1\n").arg(root.projectTitle());
    // Paired by index with recordSectionBits() below, so both must keep the same order and length.
    // A new record section needs its count added here at the matching place.
    const int counts[] = {root.servers.size(), root.managers.size(), root.providers.size(),
                          root.engineries.size(), root.subgineries.size(), root.models.size(),
                          root.locations.size(), root.users.size(), root.customTypes.size(),
                          root.customValues.size()};
    const auto &bits = recordSectionBits();
    for (int i = 0; i < bits.size(); ++i)
        out += QStringLiteral("%1: %2\n").arg(QLatin1String(sectionKey(bits.at(i)))).arg(counts[i]);
    out += QStringLiteral("vertices: %1 bytes\nindices: %2 bytes\n").arg(root.vertices.size()).arg(root.indices.size());

    // Parents from the navigation paths, as the full index derives them.
    QMap<qint32, qint32> parents;
    QMap<qint32, QString> names;
    QList<qint32> order;
    for (const auto &location : root.locations) {
        // Null locations are skipped, and for a repeated id the first one wins.
        if (!location || names.contains(location->id))
            continue;
        names.insert(location->id, location->name);
        order << location->id;
        // The parent is the value just before the location's own id in its path: id 7 with path 1,
        // 4, 7 gets parent 4. A path that starts with the id, or lacks it, leaves -1.
        qint32 parent = -1;
        for (int n = 1; n < location->navigations.size(); ++n) {
            const auto &entry = location->navigations.at(n);
            const auto &before = location->navigations.at(n - 1);
            if (entry && before && entry->value == location->id)
                parent = before->value;
        }
        parents.insert(location->id, parent);
    }
    QMultiMap<qint32, qint32> children;
    for (qint32 id : order)
        children.insert(parents.value(id), id);
    out += QStringLiteral("locations:\n");
    QSet<qint32> seen;
    // A std::function because the lambda calls itself. The seen set prints each id once and ends
    // the recursion on a cycle.
    std::function<void(qint32, int)> walk = [&](qint32 id, int depth) {
        if (seen.contains(id))
            return;
        seen.insert(id);
        out += QString(2 * depth + 2, QLatin1Char(' ')) + QStringLiteral("%1 %2\n").arg(id).arg(names.value(id));
        QList<qint32> kids = children.values(id);
        std::reverse(kids.begin(), kids.end()); // QMultiMap keeps the latest first
        for (qint32 kid : kids)
            walk(kid, depth + 1);
    };
    // Tops come first: locations whose parent is not among the known ids, or is the location
    // itself. Their walks mark all they reach, so the second pass prints only what is left, such
    // as 3 and 4 naming each other.
    for (qint32 id : order)
        if (!names.contains(parents.value(id)) || parents.value(id) == id)
            walk(id, 0);
    // Locations on a cycle of parents have no top; list them at the top.
    for (qint32 id : order)
        walk(id, 0);
    return out;
}

} // namespace Kpz
