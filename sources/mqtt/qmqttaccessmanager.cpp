/*
 * Makes a reply for each request and relays its first finished(). get() goes through the virtual
 * createRequest and then sets the manager and the connection itself, so replies from a subclass
 * are relayed too.
 */
#include "mqtt/qmqttaccessmanager.h"

#include "mqtt/qmqttreply_p.h"

#include <QtCore/private/qobject_p.h>

class QMqttAccessManagerPrivate : public QObjectPrivate
{
};

QMqttAccessManager::QMqttAccessManager(QObject *parent)
    : QObject(*new QMqttAccessManagerPrivate, parent)
{
    // Lets the pointer travel as a signal argument through queued connections.
    qRegisterMetaType<QMqttReply *>();
}

QMqttAccessManager::~QMqttAccessManager() = default;

QMqttReply *QMqttAccessManager::get(const QMqttRequest &request)
{
    QMqttReply *reply = createRequest(request);
    reply->d_func()->manager = this;
    connect(reply, &QMqttReply::finished, this, &QMqttAccessManager::_q_replyFinished);
    return reply;
}

QMqttReply *QMqttAccessManager::createRequest(const QMqttRequest &request)
{
    auto *reply = new QMqttReply(request.sslSocket(), this);
    reply->d_func()->setup(request);
    return reply;
}

void QMqttAccessManager::_q_replyFinished()
{
    // sender() is null unless a signal made this call.
    auto *reply = qobject_cast<QMqttReply *>(sender());
    if (!reply)
        return;
    emit finished(reply);
    // Only the first finished() of a reply is relayed.
    disconnect(reply, &QMqttReply::finished, this, &QMqttAccessManager::_q_replyFinished);
}
