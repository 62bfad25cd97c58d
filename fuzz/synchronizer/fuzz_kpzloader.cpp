// A project archive read by the loader, the way a synchronised project is.
//
// The first byte: bit 0 unpacks media, bits 1 to 3 pick the parts read,
// bit 5 takes the next byte for a small limit on the unpacked size (else
// 8 MiB), bit 4 says what the rest is:
// - clear: the archive's own bytes, so names, structure and the ZIP reader's
//   checks meet outside input;
// - set: members that the harness writes into a valid archive, stored or
//   deflated, correct checksums and all, so that mutations reach the
//   section readers, the geometry and the size limits instead of failing a
//   CRC. Members are separated by "@@"; each starts with a name byte (a
//   section, a media name, a name that must be refused, or >= 0xE0: the
//   name up to the first newline) and a method byte (bit 0 deflates; bit 1
//   makes the directory claim a wrong size, bits 2 and 3 which: half, more,
//   none, a lot).
//
// Unpacking goes into a per-run folder under a temporary data location, and
// after every input nothing may exist beside that folder: member names must
// never lead outside it. For archives the harness wrote truthfully, an
// archive whose members hold more than the limit is refused, and one within
// it is not refused, and after a successful read every unpacked media file
// holds its member's bytes.
#include "synchronizer/kpzdataloader.h"

#include "app/filelog.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "fuzzsupport.h"
#include "projectprobe.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Synchronizer;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The data location (and so the per-run folder) points into a fresh
// temporary folder for the whole process.
const QString &dataRoot()
{
    static QTemporaryDir *const root = [] {
        auto *dir = new QTemporaryDir;
        qputenv("XDG_DATA_HOME", (dir->path() + "/data").toUtf8());
        QDir().mkpath(sessionFolder().path());
        return dir;
    }();
    static const QString path = root->path();
    return path;
}

// A log file of the running program: unpacking keeps it.
const char keptLog[] = "pavik.log";
const QByteArray keptLogText = QByteArrayLiteral("a running log\n");

// Every input starts from the same per-run folder: empty but for a log.
void resetSessionFolder()
{
    QDir session(sessionFolder());
    session.removeRecursively();
    QDir().mkpath(session.path());
    QFile log(session.filePath(QLatin1String(keptLog)));
    require(log.open(QIODevice::WriteOnly) && log.write(keptLogText) == keptLogText.size());
}

// Media names that are safe to unpack, and so are checked on disk.
const char *const mediaNames[] = {"media/picture.png", "sounds/alarm.wav", "notes.txt", "textures\\floor.png"};
// Names that must be refused or that only look like sections.
const char *const otherNames[] = {"../escape.txt", "/absolute.txt", "a/../../b.txt", "C:/drive.txt", "media/",
                                  "deep/er/", "Header.json", "./header.json", keptLog, ".", "media/../x"};

struct Member
{
    QByteArray name;
    QByteArray content;
    bool deflate = false;
    int lie = -1;         // which wrong size the directory claims; -1: the true one
    bool safeMedia = false;
    bool named = false;   // the name came from the input
};

// The member names the byte picks: the sections the loader knows (header
// first), then the media, then the other names.
QByteArray memberName(quint8 pick, QByteArray &content, bool &safeMedia, bool &named)
{
    static const QList<QByteArray> names = [] {
        QList<QByteArray> list{QByteArrayLiteral("header.json")};
        const auto sections = KpzDataLoader::sectionFileMap().keys();
        for (const QString &name : sections)
            list << name.toUtf8();
        for (const char *name : mediaNames)
            list << QByteArray(name);
        for (const char *name : otherNames)
            list << QByteArray(name);
        return list;
    }();
    safeMedia = false;
    named = pick >= 0xE0;
    if (named) {
        const int newline = content.indexOf('\n');
        const QByteArray name = content.left(newline < 0 ? content.size() : newline);
        content = newline < 0 ? QByteArray() : content.mid(newline + 1);
        return name;
    }
    const int index = pick % names.size();
    const int firstMedia = 1 + KpzDataLoader::sectionFileMap().size();
    safeMedia = index >= firstMedia && index < firstMedia + int(sizeof mediaNames / sizeof *mediaNames);
    return names.at(index);
}

void appendLE(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
}

// A raw deflate stream with a small window, which keeps a run cheap.
QByteArray deflated(const QByteArray &bytes)
{
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -9, 1, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(int(deflateBound(&z, uLong(bytes.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return result == Z_STREAM_END ? out : QByteArray();
}

// The members as a ZIP archive with true checksums and sizes, except the
// uncompressed sizes that the central directory is told to lie about (the
// local headers keep the true ones, as an archive built to mislead would).
QByteArray writeArchive(const QList<Member> &members)
{
    QByteArray archive;
    QByteArray directory;
    for (const Member &member : members) {
        const bool folder = member.name.endsWith('/');
        const QByteArray content = folder ? QByteArray() : member.content;
        const bool deflate = member.deflate && !folder;
        const QByteArray stored = deflate ? deflated(content) : content;
        const quint32 crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
        const quint32 size = quint32(content.size());
        const quint32 claims[] = {size / 2, 2 * size + 1, 0, 0x7FFFFFF0u};
        const quint32 claimed = member.lie < 0 ? size : claims[member.lie];
        const auto header = [&](QByteArray &out, bool central, quint32 uncompressed) {
            appendLE(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                appendLE(out, 0x0314, 2); // made by: Unix
            appendLE(out, 20, 2);          // needed: 2.0
            appendLE(out, 0, 2);           // flags
            appendLE(out, deflate ? 8 : 0, 2);
            appendLE(out, 0, 2);           // time
            appendLE(out, 0x21, 2);        // date: 1980-01-01
            appendLE(out, crc, 4);
            appendLE(out, quint32(stored.size()), 4);
            appendLE(out, uncompressed, 4);
            appendLE(out, quint32(member.name.size()), 2);
            appendLE(out, 0, 2);           // extra field
            if (central) {
                appendLE(out, 0, 2);       // comment
                appendLE(out, 0, 2);       // disk
                appendLE(out, 0, 2);       // internal attributes
                appendLE(out, folder ? 0x41ED0010u : 0x81A40000u, 4);
                appendLE(out, quint32(archive.size()), 4);
            }
            out.append(member.name);
        };
        header(directory, true, claimed);
        header(archive, false, size);
        archive.append(stored);
    }
    const quint32 directoryStart = quint32(archive.size());
    archive.append(directory);
    appendLE(archive, 0x06054b50, 4);
    appendLE(archive, 0, 4); // disks
    appendLE(archive, quint32(members.size()), 2);
    appendLE(archive, quint32(members.size()), 2);
    appendLE(archive, quint32(directory.size()), 4);
    appendLE(archive, directoryStart, 4);
    appendLE(archive, 0, 2); // comment
    return archive;
}

QList<Member> readMembers(FuzzSupport::Input &input)
{
    QList<Member> members;
    while (!input.atEnd() && members.size() < 32) {
        QByteArray chunk = input.until(QByteArrayLiteral("@@"));
        Member member;
        const quint8 pick = chunk.size() > 0 ? quint8(chunk.at(0)) : 0;
        const quint8 method = chunk.size() > 1 ? quint8(chunk.at(1)) : 0;
        member.content = chunk.mid(2);
        member.name = memberName(pick, member.content, member.safeMedia, member.named);
        member.deflate = method & 1;
        if (method & 2)
            member.lie = (method >> 2) & 3;
        members << member;
    }
    return members;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceQtMessages();
    const QString &root = dataRoot();
    resetSessionFolder();
    FuzzSupport::Input input(data, size);
    const quint8 flags = input.byte();
    const bool unpack = flags & 0x1;
    const FirmwarePartFlags parts(int((flags >> 1) & 0x7));
    const bool built = flags & 0x10;
    // Small enough that inflating never dominates a run.
    qint64 limit = qint64(8) * 1024 * 1024;
    if (flags & 0x20) {
        const qint64 pick = input.byte();
        limit = 1 + pick * pick * 8;
    }

    QList<Member> members;
    QByteArray bytes;
    if (built) {
        members = readMembers(input);
        if (!members.isEmpty())
            bytes = writeArchive(members);
    } else {
        bytes = input.rest();
    }

    KpzDataLoader loader(nullptr, &bytes, parts, unpack);
    loader.setArchiveLimit(limit);
    bool ok;
    {
        // The section readers parse JSON with Qt, whose parser leaks on
        // malformed text; allocations of the read are not counted.
        FuzzSupport::QtLeaksNotCounted reading;
        ok = loader.readArchive();
        if (ok) {
            QSharedDataPointer<Bam::Root> project = loader.root();
            FuzzSupport::probeProject(project);
        }
    }

    // Only the per-run folder may exist under the data location.
    const QString folder = QDir(sessionFolder()).dirName();
    const QStringList beside = QDir(root + "/data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    const QStringList top = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    require(beside == QStringList{folder} && top == QStringList{QStringLiteral("data")});
    // The running log is never replaced.
    QFile log(QDir(sessionFolder()).filePath(QLatin1String(keptLog)));
    require(log.open(QIODevice::ReadOnly) && log.readAll() == keptLogText);

    if (!built || bytes.isEmpty())
        return 0;
    bool truthful = true;
    bool named = false;
    qint64 held = 0;
    QHash<QByteArray, QByteArray> media; // the last member of each safe name wins
    for (const Member &member : qAsConst(members)) {
        truthful = truthful && member.lie < 0;
        named = named || member.named;
        if (!member.name.endsWith('/'))
            held += member.content.size();
        if (member.safeMedia)
            media.insert(member.name, member.content);
    }
    // What the harness wrote is an archive, at least with names of its own.
    const bool opened = loader.errorText() != QLatin1String("Failed to read as archive");
    require(opened || named);
    if (!opened || !truthful)
        return 0;
    const bool refused = loader.errorText().startsWith(QLatin1String("Archive refused"));
    require(refused == (held > limit));
    // A name from the input may lead to the same file as another member.
    if (!ok || !unpack || named)
        return 0;
    const QDir session(sessionFolder());
    for (auto it = media.cbegin(); it != media.cend(); ++it) {
        QFile file(session.filePath(QString::fromUtf8(it.key()).replace(QLatin1Char('\\'), QLatin1Char('/'))));
        require(file.open(QIODevice::ReadOnly) && file.readAll() == it.value());
    }
    return 0;
}
