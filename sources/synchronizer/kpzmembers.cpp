/*
 * Opens a ZIP archive from memory or disk, lists its entries and inflates them chunk by chunk
 * under one byte budget that all reads share. Either opener works once per object and fills the
 * lists; the claimed total is only added up there, so a caller has to ask claimsTooMuch itself
 * before reading. The public read overloads both end in the private one, which enforces the bound
 * and charges the budget. The free functions at the end turn a stored name into a path under a
 * root folder, checking the name first and then each folder on the disk.
 */
#include "synchronizer/kpzmembers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <climits>
#include <limits>
#include <memory>

namespace Quor::Ferlo::Synchronizer {

namespace {

// Deleter for the unique_ptr in read, so the member is closed on each of its return paths.
struct ZipFileClose
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

constexpr qint64 chunkSize = 65536;

QString zipErrorText(int code)
{
    // The text returned by zip_error_strerror belongs to the error object, so it is copied into
    // the QString before zip_error_fini releases it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Why a member name may not be placed in the folder, empty when it may;
// steps receives its path steps ("." steps dropped).
QString unsafeNameReason(const QString &name, QStringList &steps)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return QStringLiteral("absolute path");
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Both separators split and empty parts vanish: "media\\..\\a" gives media, .., a and is
    // refused, "a//b" gives a, b, and "./" leaves no step at all.
    steps = name.split(separators, Qt::SkipEmptyParts);
    steps.removeAll(QStringLiteral("."));
    if (steps.contains(QStringLiteral("..")))
        return QStringLiteral("parent folder step");
    if (steps.isEmpty())
        return QStringLiteral("empty path");
    return QString();
}

bool isInside(const QString &canonical, const QString &root)
{
    // The added slash keeps siblings out: with root "/p/kit", "/p/kit/a" is inside but "/p/kit2"
    // is not.
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}

// Walks (and creates) the folders of steps under root, refusing any step that
// leaves root through a link. Returns the last folder or a null string.
QString placeFolders(const QString &root, const QStringList &steps, QString &reason)
{
    QString current = root;
    for (const QString &step : steps) {
        const QString next = current + QLatin1Char('/') + step;
        const QFileInfo info(next);
        // exists() follows links and is false for a dangling one, hence the extra isSymLink test.
        // Such a link has an empty canonical path, fails isInside and is refused instead of
        // reaching mkdir.
        if (info.exists() || info.isSymLink()) {
            if (!isInside(info.canonicalFilePath(), root)) {
                reason = QStringLiteral("resolves outside the folder");
                return QString();
            }
            // A file in the way is a write error, not a refusal.
            if (!info.isDir())
                return QString();
        } else if (!QDir().mkdir(next)) {
            return QString();
        }
        current = next;
    }
    return current;
}

} // namespace

KpzMembers::KpzMembers(qint64 limit) : m_limit(limit), m_budget(limit) {}

KpzMembers::~KpzMembers()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool KpzMembers::openBuffer(const QByteArray &bytes)
{
    // libzip takes zero bytes for an empty archive; they are no project.
    if (m_zip || bytes.isEmpty())
        return false;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays the caller's.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // An opened archive owns its source; only after a failed open must the source be freed
        // here.
        if (!m_zip)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!m_zip)
        return false;
    list();
    return true;
}

bool KpzMembers::openFile(const QString &path, QString *error)
{
    if (m_zip)
        return false;
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        if (error)
            *error = zipErrorText(code);
        return false;
    }
    list();
    return true;
}

void KpzMembers::list()
{
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            continue;
        const QString name = QString::fromUtf8(stat.name);
        if (name.endsWith(QLatin1Char('/'))) {
            m_folders << name;
            continue;
        }
        // A missing claim becomes -1 and adds nothing to m_claimed. The cap keeps a huge unsigned
        // claim from turning negative in qint64.
        const qint64 size =
            (stat.valid & ZIP_STAT_SIZE) ? qint64(qMin<zip_uint64_t>(stat.size, zip_uint64_t(1) << 62)) : -1;
        if (size > 0)
            m_claimed = qMin(m_claimed + size, qint64(1) << 62); // no overflow, however many claim much
        // The archive's own index is stored because list positions differ from it: after a folder
        // entry at 0, the first file has index 1 but sits at position 0.
        m_files.append({zip_uint64_t(i), name, size});
    }
}

KpzMembers::Read KpzMembers::read(const Member &member, const Sink &sink)
{
    return read(member, std::numeric_limits<qint64>::max(), sink);
}

KpzMembers::Read KpzMembers::read(const Member &member, QByteArray &bytes)
{
    bytes.clear();
    // One chunk below INT_MAX, so the int casts for reserve and append hold.
    const qint64 cap = qint64(INT_MAX) - chunkSize;
    const qint64 expected = member.size >= 0 ? qMin(member.size, m_budget) : m_budget;
    // A claim is within the archive's limit (checked before anything is
    // inflated): reserving it whole spares the growth copies and their slack,
    // and pages a lying claim leaves untouched are never resident. Without a
    // claim the bytes grow from a modest start.
    bytes.reserve(int(qMin(member.size >= 0 ? expected : qMin<qint64>(expected, 1 << 24), cap)));
    const Read result = read(member, cap, [&bytes](const char *data, qint64 length) {
        bytes.append(data, int(length));
        return true;
    });
    if (result != Read::Ok)
        bytes.clear();
    return result;
}

KpzMembers::Read KpzMembers::read(const Member &member, qint64 cap, const Sink &sink)
{
    // The bound is fixed before the loop, since m_budget shrinks while reading. A claim of 100
    // with 60 left gives 60; without a claim the budget and the cap decide.
    const qint64 bound = qMin(member.size >= 0 ? qMin(member.size, m_budget) : m_budget, cap);
    m_lastBound = bound;
    if (!m_zip)
        return Read::Failed;
    std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(m_zip, member.index, 0));
    if (!file)
        return Read::Failed;
    char buffer[chunkSize];
    qint64 total = 0;
    zip_int64_t got = 0;
    while ((got = zip_fread(file.get(), buffer, sizeof buffer)) > 0) {
        // Tested before the sink and the budget see the chunk. Earlier chunks were already
        // delivered and stay charged, so a caller must discard what its sink took unless the
        // result is Ok.
        if (total + got > bound)
            return Read::TooLarge;
        total += got;
        m_budget -= got;
        if (!sink(buffer, got))
            return Read::Failed;
    }
    return got < 0 ? Read::Failed : Read::Ok;
}

QString kpzMemberTarget(const QString &root, const QString &name, const QStringList &keptNames, QString &reason)
{
    QStringList steps;
    reason = unsafeNameReason(name, steps);
    // Kept names count only at the top level: with "log.txt" kept, "log.txt" and "./log.txt" are
    // refused while "media/log.txt" passes.
    if (reason.isEmpty() && steps.size() == 1 && keptNames.contains(steps.first()))
        reason = QStringLiteral("would overwrite a log file");
    // Returning before placeFolders means a name refused by its text creates no folders.
    if (!reason.isEmpty())
        return QString();
    const QString fileName = steps.takeLast();
    const QString parent = placeFolders(root, steps, reason);
    if (parent.isNull())
        return QString();
    const QString target = parent + QLatin1Char('/') + fileName;
    const QFileInfo info(target);
    // A link is refused even when it points inside root, because writing to it would change
    // another file.
    if (info.isSymLink() || (info.exists() && !isInside(info.canonicalFilePath(), root))) {
        reason = QStringLiteral("resolves outside the folder");
        return QString();
    }
    return target;
}

QString kpzFolderTarget(const QString &root, const QString &name, QString &reason)
{
    QStringList steps;
    reason = unsafeNameReason(name, steps);
    return reason.isEmpty() ? placeFolders(root, steps, reason) : QString();
}

} // namespace Quor::Ferlo::Synchronizer
