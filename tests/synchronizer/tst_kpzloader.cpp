// The project archive loader on its worker thread: which members are read,
// which are unpacked into the per-run folder and which are refused (names
// that would leave the folder, archives that inflate past the limit), and
// the initializer that runs after a load.
#include "synchronizer/iinitializable.h"
#include "synchronizer/initializer.h"
#include "synchronizer/kpzdataloader.h"

#include "app/filelog.h"
#include "json/jsonerror.h"
#include "json/jsonsectionscan.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "support/ziptesting.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Synchronizer;
using namespace ZipTesting;
using TestSupport::MessageCapture;

namespace {

// The ids and keys are fixed so that a record read back can be told by its values; the records are
// wrapped into a section document before they go into an archive.
const QByteArray server = "{\"id\":1,\"key\":\"{6f1c2a50-0000-4000-8000-000000000001}\",\"name\":\"Main\",\"type\":\"Nesk\"}";
// Its spelling matters: the item-by-item rows build variants by replacing the exact texts "id":10
// and Lamp. If those texts change here, replace() finds nothing, the variants equal the plain
// record and the bad-byte rows lose their bad bytes.
const QByteArray enginery = "{\"id\":10,\"key\":\"{6f1c2a50-0000-4000-8000-000000000010}\",\"name\":\"Lamp\",\"type\":\"DimmingLight\"}";
const QByteArray customValue = "{\"id\":5,\"key\":\"{6f1c2a50-0000-4000-8000-000000000005}\"}";

// What a load left behind, copied out before the loader goes out of scope. The root is held
// through a shared pointer, so the records stay valid for as long as the Run does.
struct Run
{
    // Both flags start at the bad outcome, so a value that is not filled in makes a test fail
    // instead of pass.
    bool cancelled = true;
    bool failed = true;
    QSharedDataPointer<Bam::Root> root;
};

// Loads on a worker thread as the callers do.
Run load(const QByteArray &bytes, FirmwarePartFlags parts, bool unpack, qint64 limit = 0)
{
    QEventLoop loop;
    // The loader is given the address of the bytes, so they have to outlive it; here the caller's
    // argument lives until load() returns.
    KpzDataLoader loader(&loop, &bytes, parts, unpack);
    // Zero means the limit is not set here, and the loader keeps the one it took from the settings
    // or the default.
    if (limit > 0)
        loader.setArchiveLimit(limit);
    Run run;
    // The return value tells whether the run was cancelled, not whether it went well. Failure is a
    // separate flag, read along with the root once the run is over.
    run.cancelled = loader.runInThread(0);
    run.failed = loader.failed();
    run.root = loader.root();
    return run;
}

// What tells the records apart: id, key, name, type and label; "null" for a null entry.
QStringList describe(const JsonRecordList<Bam::Enginery> &records)
{
    // One string per record lets two lists be compared with a single QCOMPARE, which then prints
    // the first differing entry. A null entry keeps its place, so a dropped null shows up as a
    // shift.
    QStringList out;
    for (const auto &record : records)
        out << (record ? QStringList{QString::number(record->id), record->key.toString(), record->name,
                                     QString::number(int(record->type)), record->label}
                             .join('|')
                       : QStringLiteral("null"));
    return out;
}

QString folderPath()
{
    // Asked afresh on each call, since the environment is replaced between tests.
    return sessionFolder().path();
}

// The QVERIFY inside marks the running test as failed but returns from this helper alone; the
// calling test goes on to its next statement.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing does not create its folders, so these are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    // A missing file and an empty one both give an empty array, so compare the result with
    // non-empty content, as the callers here do.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under path, relative, sorted.
QStringList filesUnder(const QString &path)
{
    // Hidden and system entries are asked for so that a dot file or a dangling link is not
    // overlooked. Folders are not listed, and links to folders are not entered, so a test that
    // cares about a folder has to ask for it with QFileInfo. The iterator promises no order, hence
    // the sort.
    QStringList out;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(path).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Records two threads that are easily confused: the one handed to init() as argument and the one
// init() is running on.
class Target : public IInitializable
{
public:
    void init(QThread *thread) override
    {
        given = thread;
        ranOn = QThread::currentThread();
    }
    QThread *given = nullptr;
    QThread *ranOn = nullptr;
};

} // namespace

// QtTest runs init() before and cleanup() after each test function, and for data-driven tests
// around each row, so no row sees files or settings left by another.
class TestKpzLoader : public QObject
{
    Q_OBJECT

private slots:
    // The per-run folder is created here because some tests put links straight into it, which
    // needs an existing folder.
    void init()
    {
        m_env.reset(new TestSupport::TempEnvironment);
        QDir().mkpath(folderPath());
    }
    // The old environment is dropped here rather than by the next init(), where the new one would
    // be constructed before reset() deleted the old, and the two would overlap.
    void cleanup() { m_env.reset(); }

    // Each row gives a part mask and the number of records expected per section. Every archive
    // member holds one record, so a count is 1 if the section's part was asked for and 0
    // otherwise.
    void partsSelectSections_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("engineries");
        QTest::addColumn<int>("customValues");
        QTest::newRow("none") << 0 << 0 << 0 << 0;
        QTest::newRow("equipment") << int(FirmwareParts::Equipment) << 0 << 1 << 0;
        QTest::newRow("hardware") << int(FirmwareParts::Hardware) << 1 << 0 << 0;
        QTest::newRow("equipment+hardware") << int(FirmwareParts::Equipment | FirmwareParts::Hardware) << 1 << 1 << 0;
        QTest::newRow("all") << int(FirmwareParts::Equipment | FirmwareParts::Hardware | FirmwareParts::Other) << 1 << 1
                             << 1;
    }
    void partsSelectSections()
    {
        QFETCH(int, parts);
        // The header comes last: archive order is kept and the header is read anyway.
        const QByteArray zip = makeZip({{"servers.json", section("servers", server)},
                                        {"engineries.json", section("engineries", enginery)},
                                        {"customValues.json", section("customValues", customValue)},
                                        {"header.json", header(77)}});
        // Unpacking is switched on so that the last check means something: the folder is empty
        // because section files are held back, not because nothing was to be written.
        const Run run = load(zip, FirmwarePartFlags(parts), true);
        QVERIFY(!run.cancelled);
        QVERIFY(!run.failed);
        QCOMPARE(run.root->projectId(), 77);
        QTEST(run.root->servers.size(), "servers");
        QTEST(run.root->engineries.size(), "engineries");
        QTEST(run.root->customValues.size(), "customValues"); // 17-byte name read whole
        // Section files are never unpacked, selected or not.
        QCOMPARE(filesUnder(folderPath()), QStringList());
    }

    // Pins the masks as numbers. They do not overlap: 0x18 is bits 3 and 4, 0x7 is bits 0 to 2,
    // and 0x1BE0 is bits 5 to 9 with 11 and 12. Together they give 0x1BFF, so bit 10 belongs to
    // none of the three parts.
    void sectionBitsOfParts()
    {
        QCOMPARE(int(KpzDataLoader::sectionsOf(FirmwareParts::Equipment)), 0x18);
        QCOMPARE(int(KpzDataLoader::sectionsOf(FirmwareParts::Hardware)), 0x7);
        QCOMPARE(int(KpzDataLoader::sectionsOf(FirmwareParts::Other)), 0x1BE0);
    }

    // Markers repeated across models share one subsurface record; a
    // subsurface that differs in any member keeps its own.
    void identicalSubsurfacesShareOneRecord()
    {
        const QByteArray geometry = "\"vertices\":\"AwAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\","
                                    "\"indices\":\"BQAAAAAAAQACAAAAAQA=\"";
        // The two subsurfaces have the same geometry and edge count and differ in fillCount alone,
        // 3 against 0, which is the smallest difference that must keep them apart.
        const QByteArray marker = "{" + geometry + ",\"fillCount\":3,\"edgesCount\":2}";
        const QByteArray lines = "{" + geometry + ",\"fillCount\":0,\"edgesCount\":2}";
        const auto surface = [](int device, const QByteArray &subsurface) {
            return "{\"DeviceId\":" + QByteArray::number(device) + ",\"Signature\":\"S\",\"subsurfaces\":["
                + subsurface + "]}";
        };
        // The id also completes the key: ten digits stand in the last group and the id adds two,
        // so 10 gives 000000000110. An id of another length would make the key malformed.
        const auto model = [](int id, const QByteArray &surfaces) {
            return "{\"id\":" + QByteArray::number(id) + ",\"key\":\"{6f1c2a50-0000-4000-8000-0000000001"
                + QByteArray::number(id) + "}\",\"enginerySurfaces\":[" + surfaces + "]}";
        };
        // Three surfaces in two models: marker and lines in the first, marker again in the second.
        // Sharing therefore has to reach across models and not just within one.
        const QByteArray models = model(10, surface(1, marker) + "," + surface(2, lines)) + ","
            + model(11, surface(3, marker));
        const Run run = load(makeZip({{"header.json", header(77)}, {"models.json", section("models", models)}}),
                             FirmwareParts::Other, false);
        QVERIFY(!run.failed);
        QCOMPARE(run.root->models.size(), 2);
        // Takes positions in the lists, not ids: model 0 is the one with id 10, surface 1 of it
        // the one for device 2.
        const auto subsurfaceOf = [&run](int model, int surface) {
            return run.root->models.at(model)->enginerySurfaces.at(surface)->subsurfaces.at(0);
        };
        // Compares addresses, not contents: equal contents in two separate records would fail
        // here. constData() reads the pointer without detaching, which would make a copy and spoil
        // the comparison.
        QCOMPARE(subsurfaceOf(1, 0).constData(), subsurfaceOf(0, 0).constData());
        QVERIFY(subsurfaceOf(0, 1).constData() != subsurfaceOf(0, 0).constData());
        QCOMPARE(subsurfaceOf(0, 1)->fillCount, 0u);
        QCOMPARE(subsurfaceOf(1, 0)->fillCount, 3u);
        // Four base64 characters carry three bytes, so 60 characters give 60 / 4 * 3 = 45 bytes.
        QCOMPARE(subsurfaceOf(1, 0)->vertices.size(), 45); // sixty base64 characters
        // Sharing stops at the subsurface: the surface around the shared record keeps its own
        // device number.
        QCOMPARE(run.root->models.at(1)->enginerySurfaces.at(0)->DeviceId, 3);
    }

    // The loader reads a section item by item where a scan finds its items,
    // else the whole document; either way the records and the reports are
    // those of the whole-document reader, and an odd text is left to it.
    void sectionItemsReadAsTheWholeDocument_data()
    {
        // The second column says whether the scan is expected to find the items. It does not say
        // whether the text is valid: several texts with false are proper JSON that the scan leaves
        // to the whole-document reader.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("itemwise");
        // The replacement works on a copy, since it changes the array in place. The copy keeps the
        // key of the first lamp, so the two records differ by id alone.
        const QByteArray lamp2 = QByteArray(enginery).replace("\"id\":10", "\"id\":11");
        QTest::newRow("records") << section("engineries", enginery + "," + lamp2) << true;
        QTest::newRow("spaces") << " {\r\n\t\"engineries\" : [ " + enginery + " ,\n" + lamp2 + " ] }\n" << true;
        QTest::newRow("empty array") << section("engineries", "") << true;
        QTest::newRow("null and non-object items")
            << section("engineries", "null,5,\"lamp\",[1,{}],{},true," + enginery) << true;
        QTest::newRow("wrong field types")
            << section("engineries", "{\"id\":\"ten\",\"key\":7,\"name\":[],\"type\":\"NoSuchKind\"}") << true;
        QTest::newRow("repeated key, last wins")
            << "{\"engineries\":[" + enginery + "],\"other\":{\"engineries\":[]},\"engineries\":[" + lamp2 + "]}"
            << true;
        // The later value decides, and here it is an object, so the array before it must not be
        // served as the section.
        QTest::newRow("repeated key, last not an array")
            << "{\"engineries\":[" + enginery + "],\"engineries\":{}}" << false;
        QTest::newRow("not an array") << QByteArray("{\"engineries\":\"none\"}") << false;
        QTest::newRow("escaped key") << "{\"engin\\u0065ries\":[" + enginery + "]}" << false;
        QTest::newRow("escapes and unicode elsewhere")
            << "{\"note\":\"caf\\u00e9 \\\"q\\\" \xc3\xa9 \xe2\x98\x83 \xf0\x9f\x98\x80\\n\",\"engineries\":["
                   + QByteArray(enginery).replace("Lamp", "L\xc3\xa1mpa \xf0\x9f\x92\xa1 \\t") + "]}"
            << true;
        QTest::newRow("control character") << QByteArray(enginery).replace("Lamp", "La\x01mp").prepend("{\"engineries\":[").append("]}")
                                           << true;
        QTest::newRow("numbers") << "{\"n\":[-0,0.5e-10,12E+99,-3.25],\"engineries\":[" + enginery + "]}" << true;
        // The exponent is beyond what a double can hold, unlike the numbers in the row before.
        QTest::newRow("number out of range") << "{\"n\":1e999,\"engineries\":[" + enginery + "]}" << false;
        // JSON wants a digit after the decimal point, so "1." is not a proper number.
        QTest::newRow("lenient number") << "{\"n\":1.,\"engineries\":[" + enginery + "]}" << false;
        QTest::newRow("surrogate escapes") << "{\"n\":\"\\ud83d\\ude00\",\"engineries\":[" + enginery + "]}" << false;
        QTest::newRow("byte order mark") << "\xef\xbb\xbf" + section("engineries", enginery) << false;
        // These three bytes encode half of a surrogate pair, which UTF-8 does not allow.
        QTest::newRow("bad UTF-8") << "{\"n\":\"\xed\xa0\x80\",\"engineries\":[" + enginery + "]}" << false;
        // The bytes C0 AF are an overlong form, likewise not allowed, and here they sit inside a
        // record rather than beside the section.
        QTest::newRow("bad UTF-8 in an item")
            << section("engineries", enginery + "," + QByteArray(enginery).replace("Lamp", "\xc0\xafLamp")) << false;
        QTest::newRow("trailing text") << section("engineries", enginery) + " x" << false;
        QTest::newRow("cut short") << "{\"engineries\":[" + enginery + "," << false;
        QTest::newRow("missing comma") << "{\"engineries\":[" + enginery + " " + lamp2 + "]}" << false;
        // The 600 nested arrays are closed properly and have nothing to do with the section, yet
        // their depth alone makes the scan give up.
        QTest::newRow("deep elsewhere")
            << "{\"deep\":" + QByteArray(600, '[') + QByteArray(600, ']') + ",\"engineries\":[" + enginery + "]}"
            << false;
        QTest::newRow("no key") << QByteArray("{\"other\":[]}") << false;
        QTest::newRow("top-level array") << "[" + enginery + "]" << false;
    }
    void sectionItemsReadAsTheWholeDocument()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, itemwise);
        // Checks the path first. Without this a scan that found nothing would still pass the
        // comparison below, as both sides would then go through the whole-document reader.
        QCOMPARE(scanJsonSection(text, QLatin1String("engineries")).found, itemwise);

        // The reference result: the same text read directly on this thread, with its messages and
        // whether it threw.
        Bam::Root whole;
        bool wholeThrew = false;
        QStringList wholeReports;
        {
            // This capture ends with its block, before the one for the loader begins, so the two
            // sets of messages do not mix.
            MessageCapture capture;
            try {
                whole.loadSection(text, Bam::EntityType::Enginery);
            } catch (const JsonError &) {
                // A document that lacks the key is such a case. Text that is no JSON is a
                // different one: it is reported and leaves the section empty.
                wholeThrew = true;
            }
            for (const auto &message : capture.messages())
                wholeReports << message.text;
        }
        MessageCapture capture;
        const Run run = load(makeZip({{"header.json", header()}, {"engineries.json", text}}), FirmwareParts::Equipment,
                             false);
        QVERIFY(!run.cancelled);
        // An exception from the reader must come out of the loader as a failed load, and nothing
        // else in this archive may make it fail.
        QCOMPARE(run.failed, wholeThrew);
        // After a failure there are no records to compare, and the loader adds a line of its own
        // about the section, so the messages would differ.
        if (wholeThrew)
            return;
        QStringList reports;
        for (const auto &message : capture.messages())
            reports << message.text;
        QCOMPARE(reports, wholeReports);
        QCOMPARE(describe(run.root->engineries), describe(whole.engineries));
    }

    // A section that was asked for but has no member in the archive is not an error; it stays
    // empty.
    void headerOnly()
    {
        const Run run = load(makeZip({{"header.json", header(5, "Solo")}}), FirmwareParts::Equipment, false);
        QVERIFY(!run.failed);
        QCOMPARE(run.root->projectTitle(), QStringLiteral("Solo"));
        QVERIFY(run.root->engineries.isEmpty());
        QVERIFY(run.root->vertices.isEmpty());
    }

    // The first archive has no header.json, so this also shows that a load does not depend on one.
    // The buffers are taken byte for byte, not parsed.
    void geometryBuffers()
    {
        const Run run = load(makeZip({{"vertices.Default", QByteArray(24, 'v')}, {"indices.Default", "iiii"}}),
                             FirmwareParts::Other, false);
        QVERIFY(!run.failed);
        QCOMPARE(run.root->vertices, QByteArray(24, 'v'));
        QCOMPARE(run.root->indices, QByteArray("iiii"));

        // Skipped, as the session skips them: neither kept nor unpacked as
        // media, while the other sections of the part stay asked for.
        const QByteArray zip = makeZip({{"header.json", header(5, "Skip")},
                                        {"vertices.Default", QByteArray(24, 'v')},
                                        {"indices.Default", "iiii"}});
        QEventLoop loop;
        KpzDataLoader loader(&loop, &zip, FirmwareParts::Other, true);
        // Has to be called before the run, as it narrows what the run will read.
        loader.skipSections(SectionFlags(Bam::EntityType::Vertex | Bam::EntityType::Index));
        QVERIFY(!loader.runInThread(0));
        QVERIFY2(!loader.failed(), qPrintable(loader.errorText()));
        // The title proves that the archive was read, so the empty buffers below come from
        // skipping and not from a load that did nothing.
        QCOMPARE(loader.root()->projectTitle(), QStringLiteral("Skip"));
        QVERIFY(loader.root()->vertices.isEmpty());
        QVERIFY(loader.root()->indices.isEmpty());
        QVERIFY(!QFile::exists(folderPath() + "/vertices.Default"));
        QVERIFY(!QFile::exists(folderPath() + "/indices.Default"));
        QVERIFY(loader.sections().testFlag(Bam::EntityType::Location));
    }

    void unpacksMediaAndKeepsLogs()
    {
        const QString folder = folderPath();
        // Three files from an earlier run: the log must survive the cleaning, while the picture
        // and the subfolder must go.
        writeFile(folder + "/message_0.log", "running log");
        writeFile(folder + "/old.png", "stale");
        writeFile(folder + "/sub/deep.txt", "stale");
        const QByteArray zip = makeZip({{"header.json", header()},
                                        {"textures/floor1.png", "PNG"},
                                        {"empty/", QByteArray()},
                                        {"modules.json", "{}"},
                                        {"devices.json", "{}"},
                                        {"Header.json", "case matters"},
                                        {"notes.txt", "hello"}});
        const Run run = load(zip, FirmwareParts::Equipment, true);
        QVERIFY(!run.failed);
        // Header.json is unpacked because member names are matched with case, while modules.json
        // and devices.json are held back although this part yields no file for them. The list is
        // in sort order, capitals before small letters.
        QCOMPARE(filesUnder(folder),
                 QStringList({"Header.json", "message_0.log", "notes.txt", "textures/floor1.png"}));
        QCOMPARE(readFile(folder + "/message_0.log"), QByteArray("running log"));
        QCOMPARE(readFile(folder + "/textures/floor1.png"), QByteArray("PNG"));
        // An entry whose name ends in a slash is a folder. It holds no file, so the list above
        // cannot show it.
        QVERIFY(QFileInfo(folder + "/empty").isDir());
        QVERIFY(!QFileInfo::exists(folder + "/sub"));
    }

    void withoutUnpackNothingIsTouched()
    {
        const QString folder = folderPath();
        // Undoes what init() prepared, so that the folder found after the load must have been made
        // by the loader.
        QDir(folder).removeRecursively();
        const Run first = load(makeZip({{"header.json", header()}, {"a.png", "A"}}), FirmwareParts::Equipment, false);
        QVERIFY(!first.failed);
        QVERIFY(QFileInfo(folder).isDir()); // created when missing
        writeFile(folder + "/old.png", "stale");
        const Run second = load(makeZip({{"a.png", "A"}}), FirmwareParts::Equipment, false);
        QVERIFY(!second.failed);
        // The stale file is still there and a.png is not, so without unpacking the folder is
        // neither cleaned nor filled.
        QCOMPARE(filesUnder(folder), QStringList({"old.png"}));
    }

    void notAnArchive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("thirty bytes of text, no zip!!");
        QTest::newRow("empty") << QByteArray();
        // A ZIP member starts with 30 fixed bytes and its name; header.json has 11 letters, so the
        // cut at 40 falls inside the name and the directory at the end of the archive is gone.
        QTest::newRow("truncated") << makeZip({{"header.json", header()}}).left(40);
    }
    void notAnArchive()
    {
        QFETCH(QByteArray, bytes);
        MessageCapture capture;
        const Run run = load(bytes, FirmwareParts::Equipment, true);
        QVERIFY(!run.cancelled);
        QVERIFY(run.failed);
        QCOMPARE(capture.count(QtDebugMsg, "Failed to read as archive"), 1);
    }

    void refusesNamesOutsideTheFolder_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("parent") << QByteArray("../escape.txt");
        // Goes down one folder and up two, ending one level above; checking just the start of the
        // name would miss it.
        QTest::newRow("nested parent") << QByteArray("media/../../escape.txt");
        QTest::newRow("absolute") << QByteArray("/tmp/escape.txt");
        QTest::newRow("backslash parent") << QByteArray("..\\escape.txt");
        QTest::newRow("drive") << QByteArray("C:/escape.txt");
        QTest::newRow("parent folder entry") << QByteArray("../escaped/");
    }
    void refusesNamesOutsideTheFolder()
    {
        QFETCH(QByteArray, name);
        const QString folder = folderPath();
        // The listing is taken one level above the per-run folder, where an escaped ../ name would
        // land.
        const QString parent = QFileInfo(folder).path();
        const QStringList before = filesUnder(parent);
        MessageCapture capture;
        const Run run = load(makeZip({{name, "x"}, {"kept.png", "K"}}), FirmwareParts::Equipment, true);
        // A refused name does not fail the load: the member after it, kept.png, is still unpacked
        // and is the one new file expected.
        QVERIFY(!run.failed);
        QCOMPARE(capture.countContaining(QtWarningMsg, QStringLiteral("Archive member %1 refused").arg(QString::fromUtf8(name))), 1);
        QStringList expected = before;
        expected << QDir(parent).relativeFilePath(folder + "/kept.png");
        expected.sort();
        QCOMPARE(filesUnder(parent), expected);
        // The file listing leaves out folders, so the folder entry needs a check of its own.
        QVERIFY(!QFileInfo::exists(parent + "/escaped"));
    }

    void refusesWritesThroughLinks()
    {
        const QString folder = folderPath();
        QTemporaryDir outside;
        QVERIFY(QFile::link(outside.path(), folder + "/link"));
        // The target does not exist yet. Writing through this link would create it outside, so it
        // is not enough to check targets that are already there.
        QVERIFY(QFile::link(outside.path() + "/target.txt", folder + "/file.png"));
        MessageCapture capture;
        const Run run = load(makeZip({{"link/evil.txt", "x"}, {"file.png", "y"}, {"link/sub/", QByteArray()}}),
                             FirmwareParts::Equipment, true);
        QVERIFY(!run.failed);
        // One refusal for each member: a file below a linked folder, a file whose own name is a
        // link, and a folder entry below a linked folder.
        QCOMPARE(capture.countContaining(QtWarningMsg, "refused: resolves outside the folder"), 3);
        QCOMPARE(filesUnder(outside.path()), QStringList());
    }

    // Cleaning spares the log, so a member of the same name would meet the existing file; it is
    // refused and the load still succeeds.
    void refusesLogOverwrite()
    {
        const QString folder = folderPath();
        writeFile(folder + "/message_0.log", "running log");
        MessageCapture capture;
        const Run run = load(makeZip({{"message_0.log", "forged"}}), FirmwareParts::Equipment, true);
        QVERIFY(!run.failed);
        QCOMPARE(readFile(folder + "/message_0.log"), QByteArray("running log"));
        QCOMPARE(capture.countContaining(QtWarningMsg, "would overwrite a log file"), 1);
    }

    // The test sets a limit of 1000 bytes. The first row breaks it with one member of 5000. In the
    // second each member has 600 and the sum counts: 1200 after two. In the third, servers.json is
    // not in the part asked for but counts all the same.
    void refusesArchiveBombs_data()
    {
        QTest::addColumn<QByteArray>("zip");
        // Zeros compress to almost nothing: small archives, large contents.
        QTest::newRow("one member") << makeZip({{"header.json", header()}, {"big.bin", QByteArray(5000, 0)}});
        QTest::newRow("members together") << makeZip(
            {{"a.bin", QByteArray(600, 0)}, {"b.bin", QByteArray(600, 0)}, {"engineries.json", QByteArray(600, ' ')}});
        QTest::newRow("unread section") << makeZip({{"servers.json", QByteArray(5000, ' ')}});
    }
    void refusesArchiveBombs()
    {
        QFETCH(QByteArray, zip);
        // The archive itself stays below the limit, so a refusal must come from the unpacked size.
        QVERIFY(zip.size() < 1000);
        const QString folder = folderPath();
        writeFile(folder + "/old.png", "stale");
        MessageCapture capture;
        const Run run = load(zip, FirmwareParts::Equipment, true, 1000);
        QVERIFY(run.failed);
        QCOMPARE(capture.countContaining(QtWarningMsg, "Archive refused"), 1);
        // Refused before the folder is cleaned.
        QCOMPARE(filesUnder(folder), QStringList({"old.png"}));
    }

    // A member that holds more than it claims is caught while it is read, a
    // section in memory as a media file on its way to disk (which then goes).
    void refusesMembersHoldingMoreThanTheyClaim_data()
    {
        QTest::addColumn<QByteArray>("zip");
        // Within this function the variable hides the section() helper used elsewhere.
        QByteArray section = makeZip({{"header.json", header()}, {"engineries.json", QByteArray(5000, ' ')}});
        // Changes the claimed size from 5000 to 100, which keeps the claimed total within the
        // limit of 1000. The message expected below names the 100, so it is the member's own claim
        // that stops the reading.
        claimSize(section, "engineries.json", 100);
        QTest::newRow("section") << section;
        QByteArray media = makeZip({{"header.json", header()}, {"media/big.bin", QByteArray(5000, 0)}});
        claimSize(media, "media/big.bin", 100);
        QTest::newRow("media file") << media;
    }
    void refusesMembersHoldingMoreThanTheyClaim()
    {
        QFETCH(QByteArray, zip);
        MessageCapture capture;
        const Run run = load(zip, FirmwareParts::Equipment, true, 1000);
        QVERIFY(run.failed);
        QCOMPARE(capture.countContaining(QtWarningMsg, "holds more than 100 bytes"), 1);
        QCOMPARE(filesUnder(folderPath()), QStringList());
    }

    void limitFromSettings()
    {
        QCOMPARE(KpzDataLoader::configuredArchiveLimit(), KpzDataLoader::defaultArchiveLimit);
        {
            // The inner block matters: QSettings writes its changes out when destroyed, so the
            // value is in the file before it is read back.
            QSettings settings(m_env->configHome() + "/pavik.conf", QSettings::IniFormat);
            settings.setValue(KpzDataLoader::archiveLimitKey, 4096);
        }
        QCOMPARE(KpzDataLoader::configuredArchiveLimit(), qint64(4096));
        const QByteArray bytes = makeZip({{"big.bin", QByteArray(5000, 0)}});
        // No event loop is needed here, as readArchive() is called directly on this thread. The
        // member of 5000 bytes exceeds the configured 4096, so it returns false without
        // setArchiveLimit() having been called.
        KpzDataLoader loader(nullptr, &bytes, FirmwareParts::Equipment, false);
        QCOMPARE(loader.archiveLimit(), qint64(4096));
        QVERIFY(!loader.readArchive());
    }

    // The text here is valid JSON, which is what sets this case apart: a missing key fails the
    // whole load, while text that cannot be parsed costs just its section.
    void sectionErrorFailsTheLoad()
    {
        MessageCapture capture;
        // A section document without its key cannot be read.
        const Run run = load(makeZip({{"header.json", header()}, {"engineries.json", "{\"other\":[]}"}}),
                             FirmwareParts::Equipment, false);
        QVERIFY(run.failed);
        QCOMPARE(capture.countContaining(QtCriticalMsg, "engineries.json: not exists"), 1);
        QCOMPARE(capture.countContaining(QtDebugMsg, "Failed to read section engineries.json"), 1);
    }

    // A section that is not JSON is reported and read as empty; the others load.
    void sectionTextNotJsonIsReported()
    {
        MessageCapture capture;
        const Run run = load(makeZip({{"header.json", header()},
                                      {"servers.json", "{\"servers\":["},
                                      {"engineries.json", section("engineries", enginery)}}),
                             FirmwarePartFlags(FirmwareParts::Equipment | FirmwareParts::Hardware), false);
        QVERIFY(!run.failed);
        QVERIFY(run.root->servers.isEmpty());
        QCOMPARE(run.root->engineries.size(), 1);
        QCOMPARE(capture.countContaining(QtCriticalMsg, "error loading entry type: \"Server\" parse error:"), 1);
    }

    // Each section whose text is not JSON is named with the parser's reason,
    // in archive order, and left out of what was read; the rest loads.
    void unreadSectionsAreNamed_data()
    {
        QTest::addColumn<Entries>("damaged");
        QTest::newRow("cut short") << Entries{{"servers.json", "{\"servers\":["}};
        QTest::newRow("too deeply nested")
            << Entries{{"locations.json", QByteArray(2000, '[')}};
        QTest::newRow("models, read item by item") << Entries{{"models.json", "{\"models\":[{"}};
        // A member with no bytes counts as unreadable, unlike a section with no member at all.
        QTest::newRow("empty member") << Entries{{"customValues.json", ""}};
        QTest::newRow("two sections") << Entries{{"users.json", "not json"},
                                                                                {"managers.json", "{\"managers\":[}"}};
    }
    void unreadSectionsAreNamed()
    {
        QFETCH(Entries, damaged);
        Entries members{{"header.json", header()},
                                                     {"engineries.json", section("engineries", enginery)}};
        // The expected failures are worked out from the data: Qt's own parser is run on each text
        // and its error string becomes the expected reason, so the test does not spell out the
        // wording.
        QVector<LoadFailure> expected;
        SectionFlags unread;
        for (const auto &member : damaged) {
            members << member;
            QJsonParseError error;
            QJsonDocument::fromJson(member.second, &error);
            // Guards the rows: a text that parses after all would make the expectation
            // meaningless.
            QVERIFY(error.error != QJsonParseError::NoError);
            expected << LoadFailure(LoadFailure::SectionUnreadable, member.first, error.errorString());
            unread |= SectionFlags(int(KpzDataLoader::sectionFileMap().value(member.first)));
        }
        MessageCapture capture;
        const QByteArray bytes = makeZip(members);
        QEventLoop loop;
        // The parts asked for have to cover each damaged section, as one that is not asked for
        // would not be read and so not named.
        KpzDataLoader loader(&loop, &bytes, FirmwarePartFlags(7), false);
        QVERIFY(!loader.runInThread(0));
        QVERIFY(!loader.failed());
        QCOMPARE(loader.failure(), LoadFailure());
        QCOMPARE(loader.unreadSections(), expected);
        // The read sections are those asked for minus the damaged ones. Sections without a member
        // in this archive therefore count as read.
        QCOMPARE(loader.readSections(), loader.sections() & ~unread);
        QCOMPARE(loader.root()->engineries.size(), 1);
        QCOMPARE(capture.countContaining(QtCriticalMsg, "error loading entry type:"), damaged.size());
        // The English line the log gives it.
        QCOMPARE(expected.first().describe(), QStringLiteral("section %1 could not be read: %2")
                                                  .arg(QString::fromLatin1(damaged.first().first), expected.first().detail));

    }

    void afterLoadHookRunsOnTheLoaderThread()
    {
        // Written on the worker thread and read here, hence atomic.
        std::atomic<int> calls{0};
        QThread *ranOn = nullptr;
        // The hook is set on the class, not on one loader, so it holds for both loads below. It
        // refers to local variables and must be removed before they go.
        KpzDataLoader::setAfterLoadHook([&] {
            ++calls;
            ranOn = QThread::currentThread();
        });
        load(makeZip({{"header.json", header()}}), FirmwareParts::Equipment, false);
        load(QByteArray("no archive"), FirmwareParts::Equipment, false);
        // Removed before the checks, because a failing check returns at once and would leave the
        // hook pointing at dead variables.
        KpzDataLoader::setAfterLoadHook(nullptr);
        // Two loads but one call: the second one is given no archive, fails, and does not reach
        // the hook.
        QCOMPARE(calls.load(), 1);
        QVERIFY(ranOn && ranOn != QThread::currentThread());
    }

    // init() runs on the worker thread but is handed the thread that started the run, so the two
    // recorded values must differ.
    void initializerHandsTheCallersThread()
    {
        Target target;
        QEventLoop loop;
        Initializer initializer(&loop, &target);
        QVERIFY(!initializer.runInThread(0));
        QVERIFY(!initializer.failed());
        QCOMPARE(target.given, QThread::currentThread());
        QVERIFY(target.ranOn && target.ranOn != QThread::currentThread());
    }

private:
    QScopedPointer<TestSupport::TempEnvironment> m_env;
};

#include "support/testmain.h"
// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included at the end;
// without it the meta-object would be missing when linking.
PAVIK_TEST_GUILESS_MAIN(TestKpzLoader)
#include "tst_kpzloader.moc"
