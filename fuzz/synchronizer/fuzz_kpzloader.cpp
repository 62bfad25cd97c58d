// Arbitrary bytes as a project archive: the first byte picks whether media
// are unpacked (bit 0) and which parts are read (bits 1 to 3); the rest is
// the archive. Unpacking goes into a per-run folder under a temporary data
// location, and after every input nothing may exist beside that folder:
// member names must never lead outside it.
#include "app/filelog.h"
#include "synchronizer/kpzdataloader.h"

#include <QDir>
#include <QTemporaryDir>

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Synchronizer;

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceQtMessages();
    const QString &root = dataRoot();
    if (size < 1)
        return 0;
    const bool unpack = data[0] & 0x1;
    const FirmwarePartFlags parts(int((data[0] >> 1) & 0x7));
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    KpzDataLoader loader(nullptr, &bytes, parts, unpack);
    // Small enough that inflating never dominates a run.
    loader.setArchiveLimit(qint64(8) * 1024 * 1024);
    {
        // The section readers parse JSON with Qt, whose parser leaks on
        // malformed text; allocations of the read are not counted.
        FuzzSupport::QtLeaksNotCounted reading;
        loader.readArchive();
    }

    // Only the per-run folder may exist under the data location.
    const QString folder = QDir(sessionFolder()).dirName();
    const QStringList beside = QDir(root + "/data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    const QStringList top = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (beside != QStringList{folder} || top != QStringList{QStringLiteral("data")})
        std::abort();
    return 0;
}
