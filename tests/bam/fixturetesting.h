#pragma once

// The fixture files of the project-model tests, under FIXTURE_DIR
// (tests/bam/fixtures); a missing file ends the test.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace FixtureTesting {

inline QByteArray fixture(const QString &path)
{
    QFile file(QStringLiteral(FIXTURE_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

} // namespace FixtureTesting
