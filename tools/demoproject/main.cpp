// demoproject OUTDIR | demoproject --help
//
// Writes the embedded demo project: OUTDIR/Project1.kpz, the recordings
// OUTDIR/JSONs/*.json and OUTDIR/demoproject.qrc, which puts the archive at
// "://Project1" and the recordings under ":/JSONs/". The output depends on
// nothing but this program: the same bytes on every machine and in every
// time zone.
#include "demoproject.h"

#include "kpzarchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Always returns 0. The help branch passes that on as the exit code, while the bad-argument branch
// prints the same text to stderr, ignores the result and exits with 2.
int usage(QTextStream &out)
{
    out << "usage: demoproject OUTDIR\n"
           "Writes the embedded demo project: Project1.kpz, JSONs/*.json and demoproject.qrc.\n"
           "\n"
           "Demo logins (they open the demo and guard nothing real):\n"
           "  user \"" << DemoProject::guestLogin << "\": no password\n"
           "  user \"" << DemoProject::operatorLogin << "\": password \"" << DemoProject::operatorPassword << "\"\n"
           "  project pin: " << DemoProject::demoPin << "\n";
    return 0;
}

int fail(const QString &message)
{
    QTextStream(stderr) << "demoproject: " << message << '\n';
    return 1;
}

// QSaveFile collects the bytes in a temporary file, and commit() puts it in place of path. A
// failed open, a short write or a failed commit gives false and leaves an earlier file at path as
// it was.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        QTextStream out(stdout);
        return usage(out);
    }
    // An argument with a leading dash is taken for a mistyped option, not a folder. Such a folder
    // can still be given as "./-name".
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        QTextStream err(stderr);
        usage(err);
        return 2;
    }

    const QDir out(args.first());
    // mkpath also makes OUTDIR itself and succeeds when the folders already exist, so a repeated
    // run passes here.
    if (!QDir().mkpath(out.filePath(QStringLiteral("JSONs"))))
        return fail(QStringLiteral("cannot create %1").arg(out.filePath(QStringLiteral("JSONs"))));

    QVector<Kpz::Entry> entries;
    for (const DemoProject::File &file : DemoProject::projectFiles())
        entries.append({file.name, file.bytes});
    QString error;
    // The entries carry the project's own date, not the time of the build.
    const QDateTime stamp(QDate(2016, 12, 16), QTime(0, 0), Qt::UTC);
    const QString archive = out.filePath(QStringLiteral("Project1.kpz"));
    // The archive is built under a second name, so a failure in writeArchive leaves an earlier
    // Project1.kpz untouched.
    const QString partial = archive + QStringLiteral(".part");
    if (!Kpz::writeArchive(partial, entries, error, stamp))
        return fail(error);
    // QFile::rename does not overwrite, so the old archive has to go first. The result is not
    // checked: false is normal on a first run, and a file that could not be removed makes the
    // rename fail.
    QFile::remove(archive);
    if (!QFile::rename(partial, archive))
        return fail(QStringLiteral("cannot write %1").arg(archive));

    QString qrc = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n"
                                 "    <file alias=\"Project1\">Project1.kpz</file>\n");
    for (const DemoProject::File &file : DemoProject::recordings()) {
        const QString name = QStringLiteral("JSONs/") + file.name;
        if (!writeFile(out.filePath(name), file.bytes))
            return fail(QStringLiteral("cannot write %1").arg(out.filePath(name)));
        qrc += QStringLiteral("    <file>%1</file>\n").arg(name);
    }
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    // Written last, so the list appears only once the archive and each recording it names are on
    // disk.
    if (!writeFile(out.filePath(QStringLiteral("demoproject.qrc")), qrc.toUtf8()))
        return fail(QStringLiteral("cannot write %1").arg(out.filePath(QStringLiteral("demoproject.qrc"))));
    return 0;
}
