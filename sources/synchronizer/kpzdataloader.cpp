#include "synchronizer/kpzdataloader.h"

#include "app/settingsfile.h"

#include "app/filelog.h"
#include "json/jsonerror.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QVector>

#include <zip.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace Quor::Ferlo::Synchronizer {

using Bam::EntityType;

const char KpzDataLoader::archiveLimitKey[] = "maxArchiveBytes";

namespace {

const char headerName[] = "header.json";

struct ZipDiscard
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileClose
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

QMutex &hookMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void()> &afterLoadHook()
{
    static std::function<void()> hook;
    return hook;
}

struct Member
{
    zip_uint64_t index;
    QString name;
    qint64 size; // as the archive claims it; -1 when it does not say
};

// Refusal reason for a member name, empty when it may be placed in the folder.
QString unsafeNameReason(const QString &name, QStringList &steps)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return QStringLiteral("absolute path");
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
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
        if (info.exists() || info.isSymLink()) {
            if (!isInside(info.canonicalFilePath(), root)) {
                reason = QStringLiteral("resolves outside the folder");
                return QString();
            }
            // A file in the way is a write error: silent, as the others.
            if (!info.isDir())
                return QString();
        } else if (!QDir().mkdir(next)) {
            return QString();
        }
        current = next;
    }
    return current;
}

// Writes a media member under root; a name that is unsafe, would overwrite a
// kept log file or resolves outside root is refused with a warning.
void placeMember(const QString &root, const QStringList &keptLogs, const QString &name, const QByteArray &bytes)
{
    QStringList steps;
    QString reason = unsafeNameReason(name, steps);
    QString target;
    if (reason.isEmpty() && steps.size() == 1 && keptLogs.contains(steps.first()))
        reason = QStringLiteral("would overwrite a log file");
    if (reason.isEmpty()) {
        const QString fileName = steps.takeLast();
        const QString parent = placeFolders(root, steps, reason);
        if (parent.isNull() && reason.isEmpty())
            return;
        if (!parent.isNull()) {
            target = parent + QLatin1Char('/') + fileName;
            const QFileInfo info(target);
            if (info.isSymLink() || (info.exists() && !isInside(info.canonicalFilePath(), root)))
                reason = QStringLiteral("resolves outside the folder");
        }
    }
    if (!reason.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Archive member %1 refused: %2").arg(name, reason);
        return;
    }
    QFile out(target);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
}

} // namespace

KpzDataLoader::KpzDataLoader(QEventLoop *loop, const QByteArray *data, FirmwarePartFlags parts, bool unpackMedia)
    : QLoader(loop)
    , m_sections(sectionsOf(parts))
    , m_data(data)
    , m_unpackMedia(unpackMedia)
    , m_root(new Bam::Root)
    , m_archiveLimit(configuredArchiveLimit())
{
}

SectionFlags KpzDataLoader::sectionsOf(FirmwarePartFlags parts)
{
    SectionFlags sections;
    if (parts.testFlag(FirmwareParts::Equipment))
        sections |= SectionFlags(EntityType::Enginery | EntityType::Subginery);
    if (parts.testFlag(FirmwareParts::Hardware))
        sections |= SectionFlags(EntityType::Server | EntityType::Manager | EntityType::Provider);
    if (parts.testFlag(FirmwareParts::Other))
        sections |= SectionFlags(EntityType::Model | EntityType::Location | EntityType::User | EntityType::CustomType
                                 | EntityType::CustomValue | EntityType::Vertex | EntityType::Index);
    return sections;
}

const QMap<QString, unsigned int> &KpzDataLoader::sectionFileMap()
{
    static const QMap<QString, unsigned int> map{
        {QStringLiteral("servers.json"), EntityType::Server},
        {QStringLiteral("managers.json"), EntityType::Manager},
        {QStringLiteral("providers.json"), EntityType::Provider},
        {QStringLiteral("engineries.json"), EntityType::Enginery},
        {QStringLiteral("subgineries.json"), EntityType::Subginery},
        {QStringLiteral("models.json"), EntityType::Model},
        {QStringLiteral("locations.json"), EntityType::Location},
        {QStringLiteral("users.json"), EntityType::User},
        {QStringLiteral("customTypes.json"), EntityType::CustomType},
        {QStringLiteral("customValues.json"), EntityType::CustomValue},
        {QStringLiteral("vertices.Default"), EntityType::Vertex},
        {QStringLiteral("indices.Default"), EntityType::Index},
        {QStringLiteral("modules.json"), 0},
        {QStringLiteral("devices.json"), 0},
    };
    return map;
}

qint64 KpzDataLoader::configuredArchiveLimit()
{
    bool ok = false;
    const qint64 value = settingsFileValue(QLatin1String(archiveLimitKey)).toLongLong(&ok);
    return ok && value > 0 ? value : defaultArchiveLimit;
}

void KpzDataLoader::setAfterLoadHook(std::function<void()> hook)
{
    QMutexLocker lock(&hookMutex());
    afterLoadHook() = std::move(hook);
}

bool KpzDataLoader::fail(const QString &text)
{
    m_error = text;
    return false;
}

void KpzDataLoader::load()
{
    if (!readArchive())
        throw std::runtime_error(m_error.toStdString());
    std::function<void()> hook;
    {
        QMutexLocker lock(&hookMutex());
        hook = afterLoadHook();
    }
    if (hook)
        hook();
}

bool KpzDataLoader::readArchive()
{
    m_error.clear();
    const QString notAnArchive = QStringLiteral("Failed to read as archive");
    // libzip takes zero bytes for an empty archive; they are no project.
    if (!m_data || m_data->isEmpty())
        return fail(notAnArchive);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(m_data->constData(), zip_uint64_t(m_data->size()), 0, &error);
    zip_error_fini(&error);
    if (!source)
        return fail(notAnArchive);
    zip_error_init(&error);
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return fail(notAnArchive);
    }

    // Members in archive order; names are compared as stored (case-sensitive).
    QVector<Member> files;
    QStringList folders;
    qint64 claimed = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            continue;
        const QString name = QString::fromUtf8(stat.name);
        if (name.endsWith(QLatin1Char('/'))) {
            folders << name;
            continue;
        }
        const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(qMin<zip_uint64_t>(stat.size, zip_uint64_t(1) << 62)) : -1;
        if (size > 0)
            claimed += size;
        files.append({zip_uint64_t(i), name, size});
        if (claimed > m_archiveLimit)
            break;
    }
    // An archive bomb is refused before anything is inflated.
    if (claimed > m_archiveLimit) {
        qWarning().noquote() << QStringLiteral("Archive refused: its members hold %1 bytes, more than the limit of %2")
                                    .arg(claimed).arg(m_archiveLimit);
        return fail(QStringLiteral("Archive refused: larger than %1 bytes unpacked").arg(m_archiveLimit));
    }

    QDir folder = sessionFolder();
    if (!folder.exists())
        QDir().mkpath(folder.path());
    const QString folderPath = QFileInfo(folder.path()).canonicalFilePath();

    QStringList keptLogs;
    if (m_unpackMedia && !folderPath.isEmpty()) {
        // The running log files stay; every other entry goes (links are left alone).
        keptLogs = folder.entryList({QStringLiteral("*.log")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden);
        const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir())
                QDir(entry.filePath()).removeRecursively();
            else if (!keptLogs.contains(entry.fileName()))
                QFile::remove(entry.filePath());
        }
        for (const QString &name : qAsConst(folders)) {
            QStringList steps;
            QString reason = unsafeNameReason(name, steps);
            if (reason.isEmpty())
                placeFolders(folderPath, steps, reason);
            if (!reason.isEmpty())
                qWarning().noquote() << QStringLiteral("Archive member %1 refused: %2").arg(name, reason);
        }
    }

    const QMap<QString, unsigned int> &sectionFiles = sectionFileMap();
    qint64 budget = m_archiveLimit;
    for (const Member &member : qAsConst(files)) {
        const auto known = sectionFiles.constFind(member.name);
        const bool isHeader = member.name == QLatin1String(headerName);
        const bool isSection = !isHeader && known != sectionFiles.cend();
        const unsigned int bit = isSection ? known.value() : 0;
        const bool wanted = isHeader || (bit != 0 && (m_sections & SectionFlags(int(bit))) == SectionFlags(int(bit)));
        if (!wanted && (isSection || !m_unpackMedia))
            continue;

        // Inflate, bounded by what the member claims and by the archive's budget.
        QByteArray bytes;
        char buffer[65536];
        std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(archive.get(), member.index, 0));
        if (file) {
            const qint64 bound = qMin(member.size >= 0 ? qMin(member.size, budget) : budget,
                                      qint64(INT_MAX) - qint64(sizeof buffer));
            bytes.reserve(int(qMin<qint64>(bound, 1 << 24)));
            zip_int64_t got = 0;
            while ((got = zip_fread(file.get(), buffer, sizeof buffer)) > 0) {
                if (bytes.size() + got > bound) {
                    qWarning().noquote() << QStringLiteral("Archive refused: member %1 holds more than %2 bytes")
                                                .arg(member.name).arg(bound);
                    return fail(QStringLiteral("Archive refused: larger than %1 bytes unpacked").arg(m_archiveLimit));
                }
                bytes.append(buffer, int(got));
            }
            // A member that cannot be inflated counts as empty.
            if (got < 0)
                bytes.clear();
        }
        budget -= bytes.size();

        if (isHeader) {
            m_root->loadHeader(bytes);
        } else if (isSection) {
            if (bit == EntityType::Vertex || bit == EntityType::Index) {
                m_root->setBinarySection(bytes, bit);
            } else {
                try {
                    m_root->loadSection(bytes, bit);
                } catch (const JsonError &sectionError) {
                    qCritical().noquote() << QStringLiteral("%1: %2").arg(member.name, sectionError.message());
                    return fail(QStringLiteral("Failed to read section %1: %2").arg(member.name, sectionError.message()));
                }
            }
        } else if (!folderPath.isEmpty()) {
            placeMember(folderPath, keptLogs, member.name, bytes);
        }
    }
    return true;
}

} // namespace Quor::Ferlo::Synchronizer
