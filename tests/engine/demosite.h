#pragma once

// The embedded demo as a site's own project file whose cameras stream from a
// test's RTSP server. The demo's cameras expect the README's server on port
// 8554, which a user's running demo may hold: a window test gives the
// program its server's port the way a site does, in the project, and leaves
// 8554 alone. Header-only; tests using it link pavik_demoresources and
// include tools/kpz.
#include "support/kpzentries.h"
#include "support/ziptesting.h"

#include <QFile>
#include <QString>

namespace TestSupport {

// The address prefix of the demo's cameras.
inline QByteArray demoCameraPrefix()
{
    return QByteArrayLiteral("rtsp://127.0.0.1:8554/");
}

// Writes the demo project to file with each camera's address on port of
// the loopback address. An empty string when done, else why not.
inline QString writeDemoSite(const QString &file, quint16 port)
{
    QFile demo(QStringLiteral(":/Project1"));
    if (!demo.open(QIODevice::ReadOnly))
        return QStringLiteral("the embedded demo is missing");
    QByteArray archive = demo.readAll();
    QVector<Kpz::Entry> entries;
    if (!readEntries(archive, entries))
        return QStringLiteral("the embedded demo does not open");
    int cameras = 0;
    for (Kpz::Entry &entry : entries) {
        if (!entry.bytes.contains(demoCameraPrefix()))
            continue;
        cameras += entry.bytes.count(demoCameraPrefix());
        entry.bytes.replace(demoCameraPrefix(), "rtsp://127.0.0.1:" + QByteArray::number(port) + '/');
        archive = ZipTesting::withMember(archive, entry.name.toUtf8(), entry.bytes);
        if (archive.isEmpty())
            return QStringLiteral("the archive could not be rewritten");
    }
    if (cameras == 0)
        return QStringLiteral("the demo has no camera at %1").arg(QString::fromUtf8(demoCameraPrefix()));
    QFile site(file);
    if (!site.open(QIODevice::WriteOnly) || site.write(archive) != archive.size())
        return QStringLiteral("%1: %2").arg(file, site.errorString());
    return QString();
}

} // namespace TestSupport
