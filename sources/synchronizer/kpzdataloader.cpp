#include "synchronizer/kpzdataloader.h"

#include "app/settingsfile.h"

#include "app/filelog.h"
#include "bam/model.h"
#include "json/jsonerror.h"
#include "json/jsonsectionscan.h"
#include "synchronizer/kpzmembers.h"
#include "synchronizer/loadedprojects.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QVector>

#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <stdexcept>

namespace Quor::Ferlo::Synchronizer {

using Bam::EntityType;

const char KpzDataLoader::archiveLimitKey[] = "maxArchiveBytes";

namespace {

const char headerName[] = "header.json";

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

// Shares the lists of the sections taken: their records are not copied.
void takeSections(Bam::Root &root, const Bam::Root &from, SectionFlags taken)
{
    if (taken.testFlag(EntityType::Server))
        root.servers = from.servers;
    if (taken.testFlag(EntityType::Manager))
        root.managers = from.managers;
    if (taken.testFlag(EntityType::Provider))
        root.providers = from.providers;
    if (taken.testFlag(EntityType::Enginery))
        root.engineries = from.engineries;
    if (taken.testFlag(EntityType::Subginery))
        root.subgineries = from.subgineries;
    if (taken.testFlag(EntityType::Model))
        root.models = from.models;
    if (taken.testFlag(EntityType::Location))
        root.locations = from.locations;
    if (taken.testFlag(EntityType::User))
        root.users = from.users;
    if (taken.testFlag(EntityType::CustomType))
        root.customTypes = from.customTypes;
    if (taken.testFlag(EntityType::CustomValue))
        root.customValues = from.customValues;
    if (taken.testFlag(EntityType::Vertex))
        root.vertices = from.vertices;
    if (taken.testFlag(EntityType::Index))
        root.indices = from.indices;
}

// Identical subsurface records, found by their content.
struct KpzSubsurfaceKey
{
    explicit KpzSubsurfaceKey(const Bam::Subsurface &record)
        : vertices(record.vertices)
        , indices(record.indices)
        , fillCount(record.fillCount)
        , edgesCount(record.edgesCount ? qint64(record.edgesCount->value) : -1)
    {
    }
    bool operator==(const KpzSubsurfaceKey &other) const
    {
        return fillCount == other.fillCount && edgesCount == other.edgesCount && vertices == other.vertices
            && indices == other.indices;
    }

    QByteArray vertices;
    QByteArray indices;
    quint32 fillCount;
    qint64 edgesCount;
};

uint qHash(const KpzSubsurfaceKey &key, uint seed = 0)
{
    return qHash(key.vertices, seed) ^ qHash(key.indices, seed) ^ key.fillCount;
}

// Equipment of one kind repeats one marker geometry thousands of times: the
// models share one record of each distinct subsurface, the first read. The
// records are read only after the load; the root is still the loader's own,
// so nothing else sees them change.
class SubsurfacePool
{
public:
    void share(QSharedDataPointer<Bam::Model> &model)
    {
        if (!model)
            return;
        shareList(model->constructionSurfaces);
        shareList(model->navigationSurfaces);
        shareList(model->enginerySurfaces);
    }

private:
    template<typename Surface>
    void shareList(JsonRecordList<Surface> &surfaces)
    {
        for (QSharedDataPointer<Surface> &surface : surfaces) {
            if (!surface)
                continue;
            for (QSharedDataPointer<Bam::Subsurface> &subsurface : surface->subsurfaces) {
                if (!subsurface)
                    continue;
                const KpzSubsurfaceKey key(*subsurface.constData());
                const auto found = m_pool.constFind(key);
                if (found == m_pool.cend())
                    m_pool.insert(key, subsurface);
                else
                    subsurface = found.value();
            }
        }
    }

    QHash<KpzSubsurfaceKey, QSharedDataPointer<Bam::Subsurface>> m_pool;
};

// Reads the records of a section one item at a time, so that its parsed
// document (larger than the text) never exists whole, and shares each
// model's subsurfaces as soon as it is read. False, with nothing read, for a
// text the item scan leaves to the whole-document reader; the parser's reason
// in unread when the text turns out not to be JSON after all.
bool readSectionItems(Bam::Root &root, const QByteArray &bytes, unsigned int bit, SubsurfacePool &pool,
                      QString &unread)
{
    const JsonSectionScan scan = scanJsonSection(bytes, QLatin1String(Bam::sectionKey(bit)));
    if (!scan.found)
        return false;
    for (int i = 0; i < scan.items.size(); ++i) {
        bool parsed = false;
        const QJsonValue item = parseJsonSectionItem(bytes, scan.items.at(i), &parsed);
        if (!parsed) {
            // The scan admits only what Qt parses; should Qt still refuse an
            // item, the whole-document reader reports the text (the records
            // before it stay).
            root.loadSection(bytes, bit, &unread);
            return true;
        }
        const int models = root.models.size();
        root.readSectionItem(item, i, bit);
        if (root.models.size() > models)
            pool.share(root.models.last());
    }
    return true;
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

SectionFlags KpzDataLoader::readSections() const
{
    SectionFlags read = m_sections;
    for (const LoadFailure &section : m_unread)
        read &= ~SectionFlags(int(sectionFileMap().value(section.subject)));
    return read;
}

bool KpzDataLoader::fail(const QString &text, const LoadFailure &failure)
{
    m_error = text;
    m_failure = failure;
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
#ifdef __GLIBC__
    // The inflated sections and their parsed documents are gone: their pages
    // go back to the system rather than stay resident in this thread's arena
    // while other threads build the models.
    malloc_trim(0);
#endif
}

bool KpzDataLoader::readArchive()
{
    m_error.clear();
    m_failure = LoadFailure();
    m_unread.clear();
    const QString notAnArchive = QStringLiteral("Failed to read as archive");
    KpzMembers archive(m_archiveLimit);
    if (!m_data || !archive.openBuffer(*m_data))
        return fail(notAnArchive, LoadFailure(LoadFailure::NotAnArchive));
    const QString refused = QStringLiteral("Archive refused: larger than %1 bytes unpacked").arg(m_archiveLimit);
    const LoadFailure tooLargeFailure(LoadFailure::TooLarge, QString::number(m_archiveLimit));

    // An archive bomb is refused before anything is inflated.
    if (archive.claimsTooMuch()) {
        qWarning().noquote() << QStringLiteral("Archive refused: its members hold %1 bytes, more than the limit of %2")
                                    .arg(archive.claimed()).arg(m_archiveLimit);
        return fail(refused, tooLargeFailure);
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
        for (const QString &name : archive.folders()) {
            QString reason;
            kpzFolderTarget(folderPath, name, reason);
            if (!reason.isEmpty())
                qWarning().noquote() << QStringLiteral("Archive member %1 refused: %2").arg(name, reason);
        }
    }

    const auto tooLarge = [&](const KpzMembers::Member &member) {
        qWarning().noquote() << QStringLiteral("Archive refused: member %1 holds more than %2 bytes")
                                    .arg(member.name).arg(archive.lastBound());
        return fail(refused, tooLargeFailure);
    };
    // Sections this process already read from the same bytes are taken, not read again.
    const LoadedProjects::Loaded loaded = LoadedProjects::find(*m_data);
    const SectionFlags taken = loaded.root ? (m_sections & loaded.sections) : SectionFlags();

    SubsurfacePool subsurfaces;
    // Members in archive order; names are compared as stored (case-sensitive).
    const QMap<QString, unsigned int> &sectionFiles = sectionFileMap();
    for (const KpzMembers::Member &member : archive.files()) {
        const auto known = sectionFiles.constFind(member.name);
        const bool isHeader = member.name == QLatin1String(headerName);
        const bool isSection = !isHeader && known != sectionFiles.cend();
        const unsigned int bit = isSection ? known.value() : 0;
        const bool wanted = isHeader || (bit != 0 && (m_sections & SectionFlags(int(bit))) == SectionFlags(int(bit)));
        if (!wanted && (isSection || !m_unpackMedia))
            continue;
        if (isSection && (taken & SectionFlags(int(bit))) == SectionFlags(int(bit)))
            continue;

        if (!wanted) {
            // A media file goes straight to its place in the per-run folder.
            if (folderPath.isEmpty())
                continue;
            QString reason;
            const QString target = kpzMemberTarget(folderPath, member.name, keptLogs, reason);
            if (!reason.isEmpty())
                qWarning().noquote() << QStringLiteral("Archive member %1 refused: %2").arg(member.name, reason);
            QFile out(target);
            if (target.isNull() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                continue;
            const auto read = archive.read(member, [&out](const char *data, qint64 length) {
                out.write(data, length);
                return true;
            });
            if (read == KpzMembers::Read::TooLarge) {
                out.remove();
                return tooLarge(member);
            }
            continue;
        }

        // A member that cannot be inflated counts as empty.
        QByteArray bytes;
        if (archive.read(member, bytes) == KpzMembers::Read::TooLarge)
            return tooLarge(member);
        if (isHeader) {
            m_root->loadHeader(bytes);
        } else if (bit == EntityType::Vertex || bit == EntityType::Index) {
            m_root->setBinarySection(bytes, bit);
        } else {
            QString unread;
            try {
                if (!readSectionItems(*m_root, bytes, bit, subsurfaces, unread)) {
                    // The text goes once parsed: it is as large as the
                    // document again while the records are filled. Text
                    // that is not JSON goes to loadSection, which reports it.
                    const QJsonDocument document = QJsonDocument::fromJson(bytes);
                    if (document.isNull()) {
                        m_root->loadSection(bytes, bit, &unread);
                    } else {
                        bytes = QByteArray();
                        const int models = m_root->models.size();
                        m_root->readSection(document, bit);
                        for (int i = models; i < m_root->models.size(); ++i)
                            subsurfaces.share(m_root->models[i]);
                    }
                }
            } catch (const JsonError &sectionError) {
                qCritical().noquote() << QStringLiteral("%1: %2").arg(member.name, sectionError.message());
                return fail(QStringLiteral("Failed to read section %1: %2").arg(member.name, sectionError.message()),
                            LoadFailure(LoadFailure::SectionDamaged, member.name));
            }
            // Read as empty: the load goes on, and its end names the section.
            if (!unread.isNull())
                m_unread.append(LoadFailure(LoadFailure::SectionUnreadable, member.name, unread));
        }
    }
    if (taken)
        takeSections(*m_root, *loaded.root.constData(), taken);
    return true;
}

} // namespace Quor::Ferlo::Synchronizer
