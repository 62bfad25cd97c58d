#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QVector>

#include "demoplan.h"

// The embedded demo project: the archive's files and the value recordings
// that demo mode replays.
namespace DemoProject {

// Demo values printed by --help; they open a demo and guard nothing real.
// (demoPin is in demoplan.h.)
extern const char guestLogin[];
extern const char operatorLogin[];
extern const char operatorPassword[];

struct File
{
    QString name;
    QByteArray bytes;
};

// "header.json", the ten section files, the two raw geometry sections and the
// dashboards' pages under "resources/", in archive order.
QVector<File> projectFiles();

// The ten recordings ("TmpLbkData.json", ...), in the order of their table.
QVector<File> recordings();

// Section documents, used by projectFiles.
class RawSections;
QJsonDocument modelsDocument(RawSections &raw);
QJsonDocument locationsDocument();

} // namespace DemoProject
