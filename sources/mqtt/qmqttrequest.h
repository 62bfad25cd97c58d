#pragma once

#include "mqtt/tlspolicy.h"

#include <QMetaType>
#include <QSharedDataPointer>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>

class QMqttSocket;
class QSslSocket;
class QMqttRequestPrivate;

// Describes a one-shot broker request (implicitly shared): broker URL, topics
// ("#" when none), collection timeout after the subscription is granted (0 or
// less: none), TLS settings and, optionally, the QMqttSocket whose transport
// and client identifier the request borrows.
class QMqttRequest
{
public:
    explicit QMqttRequest(const QUrl &url = QUrl());
    QMqttRequest(const QMqttRequest &other);
    QMqttRequest &operator=(const QMqttRequest &other);
    ~QMqttRequest();

    // Same shared data or equal URLs.
    bool operator==(const QMqttRequest &other) const;
    bool operator!=(const QMqttRequest &other) const { return !(*this == other); }

    QUrl url() const;
    void setUrl(const QUrl &url);

    int timeout() const;
    void setTimeout(int milliseconds);

    // Bound on each wait for the broker (connection, handshake, CONNACK,
    // SUBACK, UNSUBACK, PUBREL); TimeoutError when it runs out.
    int answerTimeout() const;
    void setAnswerTimeout(int milliseconds);

    // Bound on the gap in a packet that stops arriving half-way (default 5 s);
    // a packet that keeps arriving may take as long as it needs.
    int stallTimeout() const;
    void setStallTimeout(int milliseconds);

    // Largest accepted packet body (default 64 MiB), and so the bound of
    // buffered input; a larger packet ends the reply with an error.
    quint32 maximumPacketSize() const;
    void setMaximumPacketSize(quint32 bytes);

    QStringList topics() const;
    void setTopics(const QStringList &topics);

    // Base of the TLS configuration (protocol, ciphers, client certificate);
    // certificate authorities and peer verification come from tlsPolicy().
    QSslConfiguration sslConfiguration() const;
    void setSslConfiguration(const QSslConfiguration &configuration);

    // TLS is used for the scheme "mqtts" or when enabled here.
    bool tlsEnabled() const;
    void setTlsEnabled(bool enabled);
    bool isEncryptionWanted() const;
    Quor::Ferlo::Synchronizer::TlsPolicy tlsPolicy() const;
    void setTlsPolicy(const Quor::Ferlo::Synchronizer::TlsPolicy &policy);

    // Gives the socket this request's URL (ignored while it has an open in
    // force) and borrows its transport. socket must not be null.
    void setSocket(QMqttSocket *socket);
    QString clientId() const;
    QSslSocket *sslSocket() const;

private:
    QSharedDataPointer<QMqttRequestPrivate> d;
};

Q_DECLARE_METATYPE(QMqttRequest)
