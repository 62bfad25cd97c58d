// kpz pack FOLDER ARCHIVE | unpack ARCHIVE FOLDER | summary ARCHIVE|FOLDER
//
// pack takes "header.json", the section files and the geometry buffers of a
// folder; unpack writes every entry with a plain file name into a folder and
// refuses the rest; summary prints title, counts per section and the
// location tree.
#include "kpzarchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

int unpack(const QString &archive, const QString &folder)
{
    QVector<Kpz::Entry> entries;
    QString error;
    if (!Kpz::readArchive(archive, entries, error))
        return fail(error);
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create %1").arg(folder));
    const QDir target(folder);
    int refused = 0;
    for (const Kpz::Entry &entry : entries) {
        if (!Kpz::isSafeEntryName(entry.name)) {
            QTextStream(stderr) << "kpz: refused entry " << entry.name << '\n';
            ++refused;
            continue;
        }
        QFile file(target.filePath(entry.name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(entry.bytes) != entry.bytes.size())
            return fail(QStringLiteral("cannot write %1").arg(file.fileName()));
    }
    return refused ? 1 : 0;
}

int summary(const QString &path)
{
    QVector<Kpz::Entry> entries;
    QString error;
    if (QFileInfo(path).isDir())
        entries = Kpz::projectFiles(path);
    else if (!Kpz::readArchive(path, entries, error))
        return fail(error);
    QStringList errors;
    const auto root = Kpz::readRoot(entries, errors);
    for (const QString &e : errors)
        QTextStream(stderr) << "kpz: " << e << '\n';
    QTextStream(stdout) << Kpz::summary(*root);
    return 0;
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
    if (args.size() == 3 && args.at(0) == QLatin1String("unpack"))
        return unpack(args.at(1), args.at(2));
    if (args.size() == 2 && args.at(0) == QLatin1String("summary"))
        return summary(args.at(1));
    return usage();
}
