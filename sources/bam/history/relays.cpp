/*
 * Emits updateHistory on objects whose class is not known here, by looking the signal up by name
 * at run time. Each emitHistory overload supplies the signature and type name for its payload, and
 * emitOn does the lookup and the call. The relay must not be null, since it is dereferenced at
 * once.
 */
#include "bam/history/relays.h"

#include <QDebug>
#include <QMetaMethod>
#include <QObject>

namespace Quor::Ferlo::Bam {

namespace {

// The payload travels as an untyped pointer, so P, payloadType and the first parameter in
// signature have to name the same type.
template<typename P>
void emitOn(QObject *relay, const char *signature, const char *payloadType, const P &payload, const QDateTime &timestamp,
            const QUuid &key)
{
    const QMetaObject *meta = relay->metaObject();
    // The lookup compares normalized text, so a signal declared with const references matches too;
    // -1 means not found.
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
    if (index < 0) {
        qWarning().noquote() << "history relay" << meta->className() << "has no signal" << signature;
        return;
    }
    // Direct: the signal itself decides, per connection, how its receivers get it.
    meta->method(index).invoke(relay, Qt::DirectConnection, QGenericArgument(payloadType, &payload), Q_ARG(QDateTime, timestamp),
                               Q_ARG(QUuid, key));
}

} // namespace

void emitHistory(QObject *relay, const QJsonValue &payload, const QDateTime &timestamp, const QUuid &key)
{
    emitOn(relay, "updateHistory(QJsonValue,QDateTime,QUuid)", "QJsonValue", payload, timestamp, key);
}

void emitHistory(QObject *relay, const QJsonObject &payload, const QDateTime &timestamp, const QUuid &key)
{
    emitOn(relay, "updateHistory(QJsonObject,QDateTime,QUuid)", "QJsonObject", payload, timestamp, key);
}

void emitHistory(QObject *relay, const QJsonArray &payload, const QDateTime &timestamp, const QUuid &key)
{
    emitOn(relay, "updateHistory(QJsonArray,QDateTime,QUuid)", "QJsonArray", payload, timestamp, key);
}

} // namespace Quor::Ferlo::Bam
