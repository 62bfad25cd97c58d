/*
 * Keeps the settings of one broker request in a private object that copies share until one of them
 * is changed. Calling a setter through one handle detaches it first, so other copies keep their
 * values. The borrowed socket is held as a QPointer, not owned: the client identifier and
 * transport are looked up through it at each call and turn into an empty string or null once it is
 * destroyed.
 */
#include "mqtt/qmqttrequest.h"

#include "mqtt/qmqttcodec.h"
#include "mqtt/qmqttsocket.h"

#include <QPointer>

#include <memory>
#include <optional>

class QMqttRequestPrivate : public QSharedData
{
public:
    QPointer<QMqttSocket> socket;
    QUrl url;
    int timeout = -1;
    int answerTimeout = 15000;
    int stallTimeout = 5000;
    quint32 maximumPacketSize = mqttDefaultMaximumPacketSize;
    QStringList topics;
    // Filled on first use; mutable because the getter that fills it is const and so works on the
    // shared object without detaching.
    mutable std::optional<QSslConfiguration> sslConfiguration;
    bool tlsEnabled = false;
    Quor::Ferlo::Synchronizer::TlsPolicy tlsPolicy;
};

QMqttRequest::QMqttRequest(const QUrl &url)
    : d(new QMqttRequestPrivate)
{
    // A function-local static, so the registration runs once, with the first request built from a
    // URL.
    static const int registered = qRegisterMetaType<QMqttRequest>("QMqttRequest");
    Q_UNUSED(registered)
    d->url = url;
}

QMqttRequest::QMqttRequest(const QMqttRequest &other) = default;
QMqttRequest &QMqttRequest::operator=(const QMqttRequest &other) = default;
QMqttRequest::~QMqttRequest() = default;

bool QMqttRequest::operator==(const QMqttRequest &other) const
{
    // Only the URL decides for unshared data: two requests for one URL with different topics or
    // timeouts compare equal.
    return d == other.d || d->url == other.d->url;
}

QUrl QMqttRequest::url() const { return d->url; }
void QMqttRequest::setUrl(const QUrl &url) { d->url = url; }
int QMqttRequest::timeout() const { return d->timeout; }
void QMqttRequest::setTimeout(int milliseconds) { d->timeout = milliseconds; }
int QMqttRequest::answerTimeout() const { return d->answerTimeout; }
// Zero and negative values become 1 ms, so the wait is always bounded; setTimeout() keeps them,
// because there they mean no limit.
void QMqttRequest::setAnswerTimeout(int milliseconds) { d->answerTimeout = qMax(1, milliseconds); }
int QMqttRequest::stallTimeout() const { return d->stallTimeout; }
void QMqttRequest::setStallTimeout(int milliseconds) { d->stallTimeout = qMax(1, milliseconds); }

quint32 QMqttRequest::maximumPacketSize() const { return d->maximumPacketSize; }
void QMqttRequest::setMaximumPacketSize(quint32 bytes) { d->maximumPacketSize = bytes; }

QStringList QMqttRequest::topics() const
{
    // Covers a request on which setTopics() was never called; the setter itself never stores an
    // empty list.
    return d->topics.isEmpty() ? QStringList{QStringLiteral("#")} : d->topics;
}

void QMqttRequest::setTopics(const QStringList &topics)
{
    d->topics = topics.isEmpty() ? QStringList{QStringLiteral("#")} : topics;
}

QSslConfiguration QMqttRequest::sslConfiguration() const
{
    // Once taken, the default stays with this request and its sharers; a later change of the
    // process-wide default no longer shows here.
    if (!d->sslConfiguration)
        d->sslConfiguration = QSslConfiguration::defaultConfiguration();
    return *d->sslConfiguration;
}

void QMqttRequest::setSslConfiguration(const QSslConfiguration &configuration)
{
    d->sslConfiguration = configuration;
}

bool QMqttRequest::tlsEnabled() const { return d->tlsEnabled; }
void QMqttRequest::setTlsEnabled(bool enabled) { d->tlsEnabled = enabled; }

bool QMqttRequest::isEncryptionWanted() const
{
    return d->tlsEnabled || d->url.scheme() == QLatin1String("mqtts");
}

Quor::Ferlo::Synchronizer::TlsPolicy QMqttRequest::tlsPolicy() const { return d->tlsPolicy; }
void QMqttRequest::setTlsPolicy(const Quor::Ferlo::Synchronizer::TlsPolicy &policy) { d->tlsPolicy = policy; }

void QMqttRequest::setSocket(QMqttSocket *socket)
{
    Q_ASSERT(socket);
    if (!socket)
        return;
    // A later setUrl() on the request does not reach the socket, so the URL must be set before
    // this call.
    socket->setUrl(d->url);
    d->socket = socket;
}

QString QMqttRequest::clientId() const
{
    return d->socket ? d->socket->clientId() : QString();
}

QSslSocket *QMqttRequest::sslSocket() const
{
    return d->socket ? d->socket->sslSocket() : nullptr;
}
