#pragma once

#include "ews/ewsenums.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Every answer becomes {"Items": [...]}: calendar items, resolutions,
// folders, mailboxes, personas, or texts (photo data, content type, password
// expiry), in document order. Elements are told apart by namespace URI and
// local name, never by prefix.
namespace Quor::Ferlo::EWS {

// What the server said about one response message (or a response that is
// its own message): the class and the "ResponseCode" text, if any. An
// undeclared class reads as -1.
struct ResponseStatus
{
    QString element;
    ResponseClass::Enum responseClass = ResponseClass::Success;
    QString responseCode;
};

// An empty answer (or only white space) yields empty "Items" and no text.
// Anything else that is not a whole SOAP envelope (malformed or cut-off XML,
// an HTML page, XML of another kind) yields empty "Items" and the reader's
// reason in error. Elements and keys the reader does not know are logged in
// one line per answer. Nothing is thrown.
QJsonObject readAnswer(const QByteArray &answer, QString *error = nullptr, QList<ResponseStatus> *statuses = nullptr);

// Copies fields of the source items into every target item with the same
// "Id" and "ChangeKey": mode 0 "IsCancelled", 1 the three attendee lists,
// other both. A field the source lacks becomes null.
void mergeItemFields(QJsonObject &target, const QJsonArray &source, int mode);

} // namespace Quor::Ferlo::EWS
