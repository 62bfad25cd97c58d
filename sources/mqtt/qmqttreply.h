#pragma once

#include "mqtt/qmqttrequest.h"

#include <QAbstractSocket>
#include <QIODevice>

class QMqttAccessManager;
class QMqttReplyPrivate;
class QSslSocket;

// A running one-shot request: connect, subscribe, take the first payload,
// unsubscribe, finish. Once finished() it reads like a file: the bytes are the
// collected payload (empty when nothing arrived before the collection
// timeout). On a borrowed socket the MQTT session is left open for the
// QMqttSocket to adopt; on its own socket the reply sends DISCONNECT and
// closes the connection itself, finishing as soon as the last expected
// packet is in.
class QMqttReply : public QIODevice
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(QMqttReply)

public:
    enum MqttError {
        NoError = 0,
        ConnectionRefusedError = 1,
        RemoteHostClosedError = 2,
        HostNotFoundError = 3,
        TimeoutError = 4,
        SslHandshakeFailedError = 5,
        NotAuthorizedError = 6, // the broker refused the login (bad user name or password, not authorized)
        UnknownNetworkError = 99,
    };
    Q_ENUM(MqttError)

    // socket null: the reply uses a socket of its own.
    explicit QMqttReply(QSslSocket *socket = nullptr, QObject *parent = nullptr);
    ~QMqttReply() override;

    MqttError error() const;
    QMqttRequest request() const;
    QMqttAccessManager *manager() const;
    bool isFinished() const;

    bool isSequential() const override;
    qint64 bytesAvailable() const override;

Q_SIGNALS:
    void finished();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;
    void timerEvent(QTimerEvent *event) override;

private:
    friend class QMqttAccessManager;
    Q_DISABLE_COPY(QMqttReply)
};
