// The kpz tool as a user runs it: the fixture project packed, summarised and
// unpacked again, and archives whose entry names would escape the target
// folder refused.
#include <QProcess>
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

    void unpackStaysInside()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("evil.kpz");
        writeZip(archive, {{"../escaped.json", "x"},
                           {"/tmp/absolute.json", "x"},
                           {"sub/nested.json", "x"},
                           {"..", "x"},
                           {"servers.json", R"({"servers":[]})"}});
        const QString target = dir.filePath("target");
        const Run run = kpz({"unpack", archive, target});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err.count(QStringLiteral("refused entry")), 4);
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"servers.json"});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{"evil.kpz", "target"}));
        QVERIFY(!QFile::exists("/tmp/absolute.json") || QFileInfo("/tmp/absolute.json").lastModified() < QDateTime::currentDateTime().addSecs(-60));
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

        // A section without its key is reported and the rest still read.
        const QString archive = dir.filePath("partial.kpz");
        writeZip(archive, {{"servers.json", R"({"other":[]})"}, {"users.json", R"({"users":[null]})"}});
        const Run partial = kpz({"summary", archive});
        QCOMPARE(partial.code, 0);
        QVERIFY(partial.err.contains(QStringLiteral("servers.json: not exists")));
        QVERIFY(partial.out.contains(QStringLiteral("users: 1\n")));
    }
};

QTEST_GUILESS_MAIN(TestKpzTool)
#include "tst_kpztool.moc"
