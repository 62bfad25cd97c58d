#pragma once

// Archives built in memory for the tests of the loaders, the service and the
// loading display. Header-only; tests that include it link libzip (through
// the synchronizer).
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QtEndian>

#include <zip.h>

namespace ZipTesting {

using Entries = QList<QPair<QByteArray, QByteArray>>;

// A ZIP of the entries in the given order (names stored as given, so names
// such as "../x" reach the reader unchanged); empty on failure.
inline QByteArray makeZip(const Entries &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return QByteArray();
    for (const auto &entry : entries) {
        if (entry.first.endsWith('/')) {
            zip_dir_add(archive, entry.first.left(entry.first.size() - 1).constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t *source = zip_source_buffer(archive, entry.second.constData(), zip_uint64_t(entry.second.size()), 0);
        zip_file_add(archive, entry.first.constData(), source, ZIP_FL_ENC_UTF_8);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return QByteArray();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// zip with the member name holding bytes in place of what it held (added
// when it had none); empty on failure.
inline QByteArray withMember(const QByteArray &zip, const QByteArray &name, const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(zip) != zip.size())
        return QByteArray();
    file.close();
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!archive)
        return QByteArray();
    zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        zip_discard(archive);
        return QByteArray();
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return QByteArray();
    }
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the member name of zip claim size bytes unpacked, in its local
// header and in the central directory, whatever it holds: a member that lies.
inline void claimSize(QByteArray &zip, const QByteArray &name, quint32 size)
{
    const auto word = [&zip](int at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    const auto half = [&zip](int at) { return int(qFromLittleEndian<quint16>(zip.constData() + at)); };
    for (int at = zip.indexOf(QByteArray("PK\x01\x02", 4)); at >= 0; at = zip.indexOf(QByteArray("PK\x01\x02", 4), at + 4)) {
        if (zip.mid(at + 46, half(at + 28)) != name)
            continue;
        qToLittleEndian(size, zip.data() + at + 24);
        qToLittleEndian(size, zip.data() + int(word(at + 42)) + 22);
    }
}

inline QByteArray header(int projectId = 77, const QByteArray &title = "Head office")
{
    return "{\"header\":{\"version\":\"QF08\",\"project\":{\"id\":" + QByteArray::number(projectId)
        + ",\"cloudCode\":\"123456789012\",\"name\":\"Office\",\"title\":\"" + title
        + "\",\"rootLocationID\":1,\"pin\":\"\"}}}";
}

inline QByteArray section(const QByteArray &key, const QByteArray &records)
{
    return "{\"" + key + "\":[" + records + "]}";
}

} // namespace ZipTesting
