#pragma once

#include "bam/root.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

// Project archives on disk: a ZIP of "header.json", the section files and the
// two geometry buffers.
namespace Kpz {

struct Entry
{
    QString name;
    QByteArray bytes;
};

// Writes the entries as a new archive (replacing path). Entries are stamped
// with stamp's date and time fields as they stand (no zone conversion), so
// the same stamp gives the same bytes anywhere; without one they carry the
// current time.
bool writeArchive(const QString &path, const QVector<Entry> &entries, QString &error,
                  const QDateTime &stamp = QDateTime());

// The project files of folder that an archive carries, in archive order.
QVector<Entry> projectFiles(const QString &folder);

// A root read from the entries: the header, each section and the buffers.
// A section whose document lacks its key, or whose text is not JSON, is
// reported to errors (member and reason) and read as empty.
QSharedDataPointer<Quor::Ferlo::Bam::Root> readRoot(const QVector<Entry> &entries, QStringList &errors);

// Title, count per section and the location tree, one item a line.
QString summary(const Quor::Ferlo::Bam::Root &root);

} // namespace Kpz
