#pragma once

// The demo archive of the program's resources without its users, so that a
// benchmark's program opens it without a login.
#include "kpzarchive.h"
#include "support/kpzentries.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace BenchSupport {

inline bool writeDemoWithoutUsers(const QString &path, QString *error)
{
    QFile resource(QStringLiteral("://Project1"));
    if (!resource.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the demo project is not in the resources");
        return false;
    }
    QVector<Kpz::Entry> entries;
    if (!TestSupport::readEntries(resource.readAll(), entries)) {
        *error = QStringLiteral("the demo project does not read");
        return false;
    }
    for (Kpz::Entry &entry : entries) {
        if (entry.name == QLatin1String("users.json"))
            entry.bytes = QJsonDocument(QJsonObject{{"users", QJsonArray()}}).toJson(QJsonDocument::Compact);
    }
    return Kpz::writeArchive(path, entries, *error);
}

} // namespace BenchSupport
