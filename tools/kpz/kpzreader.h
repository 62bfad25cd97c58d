#pragma once

#include <QString>
#include <QTextStream>

// Reading project archives under the project loader's rules: the limit on
// what an archive unpacks to ("maxArchiveBytes" in "pavik.conf", default
// 512 MiB) holds per member and for the archive, claims are checked before
// anything is inflated, members are inflated in chunks straight to their
// file, and nothing is written outside the target folder or through a
// symbolic link in it. Both return the tool's exit code: 0 when everything
// was read and written, 1 when anything was refused or failed (each told on
// err as "kpz: ...").
namespace Kpz {

// Writes every member of archive into folder (made when missing); names with
// folders land in those folders. All or nothing: when any member is refused
// or fails, the folder is left as it was.
int unpack(const QString &archive, const QString &folder, QTextStream &err);

// Prints the title, counts per section and the location tree of an archive
// or of a project folder; a section that fails to read is told and makes
// the exit code 1, after the summary of the rest.
int summarise(const QString &path, QTextStream &out, QTextStream &err);

} // namespace Kpz
