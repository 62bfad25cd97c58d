// The kpz tool as a user runs it: the fixture project packed, summarised and
// unpacked again; names with folders unpacked into them; names that would
// escape the target folder or write through a link in it refused; archives
// that claim or hold more than the limit refused before they use memory.
#include "support/tempenvironment.h"
#include "support/ziptesting.h"

#include <QProcess>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run kpz(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(KPZ_TOOL), args);
    Run run;
    if (!process.waitForFinished(30000))
        return run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

const QString fixtureDir = QStringLiteral(FIXTURE_DIR "/project");

// An archive with the given entries, written by libzip directly.
void writeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const auto &entry : entries) {
        zip_source_t *source = zip_source_buffer(archive, entry.second.constData(), zip_uint64_t(entry.second.size()), 0);
        QVERIFY(zip_file_add(archive, entry.first.constData(), source, ZIP_FL_OVERWRITE) >= 0);
    }
    QCOMPARE(zip_close(archive), 0);
}

// Everything under folder, as relative paths.
QStringList tree(const QString &folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestKpzTool : public QObject
{
    Q_OBJECT

private slots:
    void packSummaryUnpack()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("office.kpz");
        QCOMPARE(kpz({"pack", fixtureDir, archive}).code, 0);

        const Run summary = kpz({"summary", archive});
        QCOMPARE(summary.code, 0);
        QCOMPARE(summary.err, QString());
        QCOMPARE(summary.out, QStringLiteral("title: Head office\n"
                                             "servers: 1\nmanagers: 1\nproviders: 2\nengineries: 4\nsubgineries: 2\n"
                                             "models: 1\nlocations: 5\nusers: 2\ncustomTypes: 1\ncustomValues: 1\n"
                                             "vertices: 12 bytes\nindices: 6 bytes\n"
                                             "locations:\n"
                                             "  1 Building\n"
                                             "    2 Floor 1\n"
                                             "      3 Room 101\n"
                                             "      4 Room 102\n"
                                             "    5 Floor 2\n"));
        QCOMPARE(kpz({"summary", fixtureDir}).out, summary.out);

        const QString unpacked = dir.filePath("out");
        QCOMPARE(kpz({"unpack", archive, unpacked}).code, 0);
        const QStringList names = QDir(fixtureDir).entryList(QDir::Files);
        QCOMPARE(QDir(unpacked).entryList(QDir::Files), names);
        for (const QString &name : names) {
            QFile a(QDir(fixtureDir).filePath(name)), b(QDir(unpacked).filePath(name));
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QCOMPARE(b.readAll(), a.readAll());
        }
    }

    // Names with folders land in them; a good archive exits 0.
    void unpackWritesFolders()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("media.kpz");
        writeZip(archive, {{"servers.json", R"({"servers":[]})"},
                           {"media/", ""},
                           {"media/readme.txt", "read me"},
                           {"media/icons/./lamp.svg", "<svg/>"},
                           {"docs\\manual.txt", "manual"}});
        const QString target = dir.filePath("out");
        const Run run = kpz({"unpack", archive, target});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(tree(target), (QStringList{"docs", "docs/manual.txt", "media", "media/icons", "media/icons/lamp.svg",
                                            "media/readme.txt", "servers.json"}));
        QCOMPARE(fileBytes(target + "/media/readme.txt"), QByteArray("read me"));
        QCOMPARE(fileBytes(target + "/media/icons/lamp.svg"), QByteArray("<svg/>"));
    }

    void unpackStaysInside()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("evil.kpz");
        writeZip(archive, {{"../escaped.json", "x"},
                           {"/tmp/absolute.json", "x"},
                           {"sub/../../up.json", "x"},
                           {"..", "x"},
                           {"sub/nested.json", "x"},
                           {"servers.json", R"({"servers":[]})"}});
        const QString target = dir.filePath("target");
        const Run run = kpz({"unpack", archive, target});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err.count(QStringLiteral("kpz: refused entry")), 4);
        QVERIFY(run.err.contains(QStringLiteral("kpz: refused entry ../escaped.json: parent folder step")));
        QVERIFY(run.err.contains(QStringLiteral("kpz: refused entry /tmp/absolute.json: absolute path")));
        // Refused: nothing is written, not even the good members.
        QCOMPARE(tree(dir.path()), QStringList{"evil.kpz"});
        QVERIFY(!QFile::exists("/tmp/absolute.json") || QFileInfo("/tmp/absolute.json").lastModified() < QDateTime::currentDateTime().addSecs(-60));
    }

    // Links already in the target folder are not written through, whether
    // they stand for a member's file or for one of its folders.
    void unpackRefusesLinks()
    {
        QTemporaryDir dir;
        const QString outside = dir.filePath("outside");
        QVERIFY(QDir().mkpath(outside));
        QFile kept(outside + "/servers.json");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
        kept.close();
        const QString target = dir.filePath("target");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::link(outside + "/servers.json", target + "/servers.json"));
        QVERIFY(QFile::link(outside, target + "/media"));
        QVERIFY(QFile::link(target + "/inside.json", target + "/loop.json")); // a link, even one that stays inside

        const QString archive = dir.filePath("links.kpz");
        writeZip(archive, {{"servers.json", "overwritten"},
                           {"media/readme.txt", "escaped"},
                           {"loop.json", "x"},
                           {"users.json", R"({"users":[]})"}});
        const QStringList before = tree(target);
        const Run run = kpz({"unpack", archive, target});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err.count(QStringLiteral(": resolves outside the folder")), 3);
        QVERIFY(run.err.contains(QStringLiteral("kpz: refused entry media/readme.txt: resolves outside the folder")));
        QCOMPARE(fileBytes(outside + "/servers.json"), QByteArray("kept"));
        QCOMPARE(tree(outside), QStringList{"servers.json"});
        // The good member is not written either: the folder stays as it was.
        QCOMPARE(tree(target), before);
        QCOMPARE(tree(dir.path()).filter(".unpack-"), QStringList());
    }

    // A member refused half-way (larger than it claims, after a good one)
    // leaves the target as it was, new or existing, with no staging folder
    // behind; a good archive unpacked over an existing folder replaces its
    // files and keeps the rest.
    void unpackAllOrNothing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new target") << false;
        QTest::newRow("existing target") << true;
    }
    void unpackAllOrNothing()
    {
        QFETCH(bool, existing);
        TestSupport::TempEnvironment env;
        QFile conf(env.configHome() + "/pavik.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[General]\nmaxArchiveBytes=4096\n");
        conf.close();

        QTemporaryDir dir;
        const QString target = dir.filePath("out");
        if (existing) {
            QVERIFY(QDir().mkpath(target + "/media"));
            QFile old(target + "/users.json");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old users");
        }
        const QStringList before = tree(target);
        const QString broken = dir.filePath("broken.kpz");
        {
            QByteArray zip = ZipTesting::makeZip({{"users.json", "new users"},
                                                  {"media/readme.txt", "read me"},
                                                  {"servers.json", QByteArray(8192, ' ')}});
            ZipTesting::claimSize(zip, "servers.json", 1000);
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(zip);
        }
        Run run = kpz({"unpack", broken, target});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QStringLiteral("kpz: archive refused: entry servers.json holds more than 1000 bytes\n"));
        QCOMPARE(tree(target), before);
        QCOMPARE(fileBytes(target + "/users.json"), existing ? QByteArray("old users") : QByteArray("(missing)"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 existing ? (QStringList{"broken.kpz", "out"}) : QStringList{"broken.kpz"});

        const QString good = dir.filePath("good.kpz");
        writeZip(good, {{"users.json", "new users"}, {"media/readme.txt", "read me"}});
        run = kpz({"unpack", good, target});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(tree(target), (QStringList{"media", "media/readme.txt", "users.json"}));
        QCOMPARE(fileBytes(target + "/users.json"), QByteArray("new users"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"broken.kpz", "good.kpz", "out"}));
    }

    // The limit ("maxArchiveBytes") holds for what members claim, before
    // anything is inflated, and for what they turn out to hold.
    void limits_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("lie");
        QTest::addColumn<QString>("error");
        const QString claimed = "kpz: archive refused: its members claim 8192 bytes, more than the limit of 4096\n";
        const QString held = "kpz: archive refused: entry servers.json holds more than 1000 bytes\n";
        QTest::newRow("claims too much: summary") << "summary" << false << claimed;
        QTest::newRow("claims too much: unpack") << "unpack" << false << claimed;
        QTest::newRow("holds more than it claims: summary") << "summary" << true << held;
        QTest::newRow("holds more than it claims: unpack") << "unpack" << true << held;
    }
    void limits()
    {
        QFETCH(QString, command);
        QFETCH(bool, lie);
        QFETCH(QString, error);
        TestSupport::TempEnvironment env;
        QFile conf(env.configHome() + "/pavik.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[General]\nmaxArchiveBytes=4096\n");
        conf.close();

        QTemporaryDir dir;
        const QString archive = dir.filePath("big.kpz");
        // Two members of 4 KiB each claim 8 KiB; one of 8 KiB that claims
        // 1000 bytes passes the claims and is caught while it is read.
        if (lie) {
            QByteArray zip = ZipTesting::makeZip({{"servers.json", QByteArray(8192, ' ')}});
            ZipTesting::claimSize(zip, "servers.json", 1000);
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(zip);
        } else {
            writeZip(archive, {{"servers.json", QByteArray(4096, ' ')}, {"users.json", QByteArray(4096, ' ')}});
        }
        const QString target = dir.filePath("out");
        const Run run = kpz(command == "unpack" ? QStringList{"unpack", archive, target} : QStringList{"summary", archive});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, error);
        QCOMPARE(run.out, QString());
        // Refused by its claims, the archive leaves no folder; a member caught
        // while it is written leaves no file.
        if (command == "unpack")
            QCOMPARE(tree(target), QStringList());
    }

    void badInput()
    {
        QTemporaryDir dir;
        QFile junk(dir.filePath("junk.kpz"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a zip");
        junk.close();
        const Run run = kpz({"summary", junk.fileName()});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.startsWith(QStringLiteral("kpz: cannot open")));
        QCOMPARE(kpz({"pack", dir.filePath("empty"), dir.filePath("x.kpz")}).code, 1);
        QCOMPARE(kpz({"frobnicate"}).code, 2);

        // A section without its key is reported and the rest still read, but
        // the run fails.
        const QString archive = dir.filePath("partial.kpz");
        writeZip(archive, {{"servers.json", R"({"other":[]})"}, {"users.json", R"({"users":[null]})"}});
        const Run partial = kpz({"summary", archive});
        QCOMPARE(partial.code, 1);
        QVERIFY(partial.err.contains(QStringLiteral("servers.json: not exists")));
        QVERIFY(partial.out.contains(QStringLiteral("users: 1\n")));
    }

    // A section whose text is not JSON is counted as empty, as the client
    // reads it, and named with the parser's reason; the run fails.
    void damagedSectionFailsTheSummary_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("too deeply nested") << QByteArray(2000, '[') << "too deeply nested document";
        QTest::newRow("cut short") << QByteArray(R"({"locations":[{"id":1,)") << "unterminated object";
    }
    void damagedSectionFailsTheSummary()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString archive = dir.filePath("damaged.kpz");
        writeZip(archive, {{"locations.json", text}, {"users.json", R"({"users":[null]})"}});
        const Run run = kpz({"summary", archive});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("kpz: locations.json: %1\n").arg(reason)), qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("locations: 0\nusers: 1\n")), qPrintable(run.out));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestKpzTool)
#include "tst_kpztool.moc"
