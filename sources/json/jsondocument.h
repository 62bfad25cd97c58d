#pragma once

#include "json/jsonerror.h"
#include "json/jsonlists.h"

#include <QJsonDocument>

namespace Quor::Ferlo {

// Reads one project section document, an object whose member key holds the
// array of the section's records, into list (appending, as readJsonObjectList
// does). A document without that key, or whose top level is an array, throws
// JsonError("not exists") and leaves list untouched: a section that is not
// there cannot be passed over as empty. Other keys are ignored.
template<typename T>
void readJsonDocumentList(JsonRecordList<T> &list, const QJsonDocument &document, const char *key)
{
    const QJsonObject top = document.object();
    if (!top.contains(QString::fromUtf8(key)))
        throw JsonError(QStringLiteral("not exists"));
    readJsonObjectList<T>(list, top, key);
}

} // namespace Quor::Ferlo
