#pragma once

#include "mqtt/tlspolicy.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QUrl>

class QSslSocket;
class QMqttSocketPrivate;

// The long-lived MQTT 3.1.1 client connection (clean session, keep-alive 60 s,
// PINGREQ every 30 s). It connects and reconnects on its own while an open is
// in force, backing off from 1 s, doubling up to 30 s, back to 1 s after an
// accepted CONNACK. Subscriptions request QoS 2; deliveries at QoS 1 and 2 are
// acknowledged, and a QoS 2 message is delivered once. The owner restores its
// subscriptions on every connected(), since a clean session drops them.
//
// TLS is used when the URL scheme is "mqtts" or setTlsEnabled(true) says so;
// the peer is checked by the TlsPolicy. A one-shot request may bring the MQTT
// session up on sslSocket() and leave it open: open() then adopts it.
class QMqttSocket : public QObject
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(QMqttSocket)

public:
    explicit QMqttSocket(QObject *parent = nullptr);
    ~QMqttSocket() override;

    QUrl url() const;
    // Ignored while an open is in force.
    void setUrl(const QUrl &url);

    // TLS even without the "mqtts" scheme.
    bool tlsEnabled() const;
    void setTlsEnabled(bool enabled);
    Quor::Ferlo::Synchronizer::TlsPolicy tlsPolicy() const;
    void setTlsPolicy(const Quor::Ferlo::Synchronizer::TlsPolicy &policy);
    // Whether the next connection will be encrypted.
    bool isEncryptionWanted() const;

    // Bound, in milliseconds, on the wait for the transport, the TLS
    // handshake and the CONNACK, and on a packet that stops half-way.
    int answerTimeout() const;
    void setAnswerTimeout(int milliseconds);
    // Milliseconds from one PINGREQ to the next, sent on the beats of this
    // period (app/beat.h), and the wait for the broker's answer to one: the
    // connection drops when nothing came for that long after a PINGREQ. At
    // most 30000 (the default), half the keep-alive the CONNECT announces.
    int pingInterval() const;
    void setPingInterval(int milliseconds);
    int stallTimeout() const;
    void setStallTimeout(int milliseconds);
    // Largest accepted packet body, and so the bound of buffered input.
    quint32 maximumPacketSize() const;
    void setMaximumPacketSize(quint32 bytes);
    // Input that arrives within this many milliseconds of the previous read
    // is gathered for as long before it is read, so a busy stream costs one
    // wake-up per interval instead of one per packet. The first packet after
    // a quieter spell is read at once. 0 reads every arrival at once; at
    // most 1000. Default 1.
    int readHoldInterval() const;
    void setReadHoldInterval(int milliseconds);
    // How often input has been held back so far.
    quint64 heldReads() const;

    QString clientId() const;
    QSslSocket *sslSocket() const;
    QAbstractSocket::SocketState state() const;
    bool isConnected() const;

    // False, with nothing sent, when the session is not established or the
    // packet cannot be built (a topic or packet too big).
    bool publish(const QString &topic, const QByteArray &payload);
    bool subscribe(const QStringList &topics);
    bool unsubscribe(const QStringList &topics);

public Q_SLOTS:
    void open();
    void open(const QUrl &url);
    void close(bool abort);

Q_SIGNALS:
    void connected();
    void disconnected();
    void aboutToClose();
    void recvMessage(const QString &topic, const QByteArray &payload);
    void stateChanged(QAbstractSocket::SocketState state);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    Q_DISABLE_COPY(QMqttSocket)
};
