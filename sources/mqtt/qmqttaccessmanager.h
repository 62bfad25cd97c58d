#pragma once

#include "mqtt/qmqttrequest.h"

#include <QObject>

class QMqttReply;
class QMqttAccessManagerPrivate;

// Turns one-shot requests into running replies, each a child of the manager,
// and announces the first finished() of each reply. The caller deletes a
// reply when it is done with it.
class QMqttAccessManager : public QObject
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(QMqttAccessManager)

public:
    explicit QMqttAccessManager(QObject *parent = nullptr);
    ~QMqttAccessManager() override;

    QMqttReply *get(const QMqttRequest &request);

Q_SIGNALS:
    void finished(QMqttReply *reply);

protected:
    virtual QMqttReply *createRequest(const QMqttRequest &request);

private:
    void _q_replyFinished();
    Q_DISABLE_COPY(QMqttAccessManager)
};
