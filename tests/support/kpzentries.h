#pragma once

// The members of an archive held in memory, for tests and tools that
// rewrite a known archive (the demo's): no limits are checked, so it is
// for archives of our own only.
#include "kpzarchive.h"
#include "support/ziptesting.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>

#include <functional>

#include <zip.h>

#include <limits>

namespace TestSupport {

// Every member of an archive held in memory, in archive order; false when
// it does not open or a member does not read.
inline bool readEntries(const QByteArray &archive, QVector<Kpz::Entry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t *zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
        if (source)
            zip_source_free(source);
        return false;
    }
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_file_t *member = nullptr;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
            && stat.size < zip_uint64_t(std::numeric_limits<int>::max()))
            member = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!member)
            break;
        QByteArray bytes(int(stat.size), Qt::Uninitialized);
        ok = zip_fread(member, bytes.data(), stat.size) == zip_int64_t(stat.size);
        zip_fclose(member);
        entries.append({QString::fromUtf8(stat.name), bytes});
    }
    zip_discard(zip);
    return ok && entries.size() == count;
}

// The archive with the record of the given id in a section's list (the
// header's project for "header.json") changed by edit; empty on failure.
inline QByteArray withRecord(const QByteArray &archive, const QString &member, int id,
                             const std::function<void(QJsonObject &)> &edit)
{
    QVector<Kpz::Entry> entries;
    if (!readEntries(archive, entries))
        return QByteArray();
    for (const Kpz::Entry &entry : qAsConst(entries)) {
        if (entry.name != member)
            continue;
        QJsonObject top = QJsonDocument::fromJson(entry.bytes).object();
        const QString key = top.keys().value(0);
        if (member == QLatin1String("header.json")) {
            QJsonObject header = top.value(key).toObject();
            QJsonObject project = header.value("project").toObject();
            edit(project);
            header["project"] = project;
            top[key] = header;
        } else {
            QJsonArray records = top.value(key).toArray();
            for (int i = 0; i < records.size(); ++i) {
                QJsonObject record = records.at(i).toObject();
                if (record.value("id").toInt() == id) {
                    edit(record);
                    records[i] = record;
                }
            }
            top[key] = records;
        }
        return ZipTesting::withMember(archive, member.toUtf8(), QJsonDocument(top).toJson(QJsonDocument::Compact));
    }
    return QByteArray();
}

} // namespace TestSupport
