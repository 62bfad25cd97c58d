// kpz pack FOLDER ARCHIVE | unpack ARCHIVE FOLDER | summary ARCHIVE|FOLDER
//
// pack takes "header.json", the section files and the geometry buffers of a
// folder; unpack writes every entry into a folder (names with folders in
// those folders), or none when any would land outside it, write through a
// link or fail; summary prints title, counts per section and the location
// tree. Archives are read under the "maxArchiveBytes" limit of "pavik.conf".
// Exit codes: 0 done, 1 something was refused or failed, 2 usage.
#include "kpzarchive.h"
#include "kpzreader.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: kpz pack FOLDER ARCHIVE | kpz unpack ARCHIVE FOLDER | kpz summary ARCHIVE|FOLDER\n";
    return 2;
}

int fail(const QString &message)
{
    QTextStream(stderr) << "kpz: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("pack")) {
        const auto entries = Kpz::projectFiles(args.at(1));
        if (entries.isEmpty())
            return fail(QStringLiteral("no project files in %1").arg(args.at(1)));
        QString error;
        return Kpz::writeArchive(args.at(2), entries, error) ? 0 : fail(error);
    }
    QTextStream err(stderr);
    if (args.size() == 3 && args.at(0) == QLatin1String("unpack"))
        return Kpz::unpack(args.at(1), args.at(2), err);
    if (args.size() == 2 && args.at(0) == QLatin1String("summary")) {
        QTextStream out(stdout);
        return Kpz::summarise(args.at(1), out, err);
    }
    return usage();
}
