#pragma once

#include "json/jsonerror.h"
#include "json/jsonlists.h"
#include "json/jsonmember.h"

#include <QDebug>
#include <QJsonDocument>

namespace Quor::Ferlo {

// Appends the record of item, the position-th of the section key, as
// readJsonDocumentList does: also when the section's items are parsed one
// at a time rather than as one document.
template<typename T>
void reportSkippedRecord(const JsonError &error, int position, const char *key)
{
    QMessageLogger(nullptr, 0, nullptr).critical()
        << QStringLiteral("skipped record %1 of %2: %3")
               .arg(QString::number(position), QString::fromUtf8(key), error.message());
}

template<typename T>
void readJsonDocumentItem(JsonRecordList<T> &list, const QJsonValue &item, int position, const char *key)
{
    try {
        list.append(readJsonObjectEntry<T>(item));
    } catch (const JsonError &error) {
        reportSkippedRecord<T>(error, position, key);
    }
}

// Reads one project section document, an object whose member key holds the
// array of the section's records, into list (appending, as readJsonObjectList
// does). A document without that key, or whose top level is an array, throws
// JsonError("not exists") and leaves list untouched: a section that is not
// there cannot be passed over as empty. Other keys are ignored.
//
// A record whose fill throws JsonError (a record that requires a nested object
// it does not have) is reported at critical level as
// "skipped record %1 of %2: %3" (its position, the section key, the error) and
// left out; the records after it are still read.
template<typename T>
void readJsonDocumentList(JsonRecordList<T> &list, const QJsonDocument &document, const char *key)
{
    const QJsonObject top = document.object();
    if (!hasJsonMember(top, key))
        throw JsonError(QStringLiteral("not exists"));
    const QJsonArray array = ::Quor::Ferlo::detail::readJsonArray(top, key);
    // One block of the final size: growing it step by step makes the heap
    // merge its freed small blocks again at every step.
    list.reserve(list.size() + array.size());
    QJsonObject scratch;
    for (int i = 0; i < array.size(); ++i) {
        try {
            list.append(readJsonObjectItem<T>(array, i, scratch));
        } catch (const JsonError &error) {
            reportSkippedRecord<T>(error, i, key);
        }
    }
}

} // namespace Quor::Ferlo
