#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

class QObject;

// Emission on the relay objects of the history views. The relays belong to
// the settings layer, above this one, so they are reached through their
// meta-objects: any QObject with the signal updateHistory(payload, QDateTime,
// QUuid) of the payload's type serves. A relay without it is reported at
// warning level and nothing is emitted.
namespace Quor::Ferlo::Bam {

void emitHistory(QObject *relay, const QJsonValue &payload, const QDateTime &timestamp, const QUuid &key);
void emitHistory(QObject *relay, const QJsonObject &payload, const QDateTime &timestamp, const QUuid &key);
void emitHistory(QObject *relay, const QJsonArray &payload, const QDateTime &timestamp, const QUuid &key);

} // namespace Quor::Ferlo::Bam
