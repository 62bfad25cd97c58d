#include "bam/requests/blockingrequests.h"

#include "app/settingsfile.h"

#include "mqtt/qmqttaccessmanager.h"
#include "mqtt/qmqttreply.h"
#include "mqtt/qmqttrequest.h"
#include "mqtt/qmqttsocket.h"

#include <QAuthenticator>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QThread>
#include <QTimer>

namespace Quor::Ferlo::Bam {

using Synchronizer::TlsPolicy;

namespace {

const char *const s_abortedText = "loop aborted by exit";

// The error text of a reply for callers and the log: URL user information and
// the request's password, in whatever form the text carries them, removed.
QString scrubbed(const QString &text, const QUrl &url)
{
    QString result = withoutUserInfo(text);
    const QUrl::ComponentFormattingOption forms[] = {QUrl::FullyDecoded, QUrl::FullyEncoded, QUrl::PrettyDecoded};
    for (QUrl::ComponentFormattingOption form : forms) {
        const QString password = url.password(form);
        if (!password.isEmpty())
            result.replace(password, QStringLiteral("********"));
    }
    return result;
}

QNetworkRequest httpRequest(const QUrl &url, const TlsPolicy &policy)
{
    QNetworkRequest request(url);
    QSslConfiguration configuration = request.sslConfiguration();
    configuration.setProtocol(QSsl::SecureProtocols);
    request.setSslConfiguration(configuration);
    policy.set(&request); // verification and authorities are the policy's
    request.setTransferTimeout(httpTransferTimeoutMs);
    return request;
}

QNetworkReply *sendHttp(QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &body,
                        const QByteArray &contentType, const TlsPolicy &policy)
{
    QNetworkReply *reply = nullptr;
    if (body.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        reply = manager.post(request, body);
    }
    policy.watch(reply);
    return reply;
}

// Runs loop until the reply has finished; the loop's return code (negative
// when it was exited from outside).
template<typename Reply>
int waitFor(QEventLoop &loop, Reply *reply)
{
    return reply->isFinished() ? 0 : loop.exec();
}

// The two transports of the downloads, over one retry loop.
struct HttpTransport
{
    using Reply = QNetworkReply;

    HttpTransport(const QUrl &url, const QByteArray &body, const QByteArray &contentType, const TlsPolicy &policy)
        : request(httpRequest(url, policy)), body(body), contentType(contentType), policy(policy)
    {
    }

    void connectTo(QEventLoop &loop)
    {
        QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    }
    void disconnectFrom(QEventLoop &loop) { QObject::disconnect(&manager, nullptr, &loop, nullptr); }
    Reply *send() { return sendHttp(manager, request, body, contentType, policy); }
    static bool failed(const Reply *reply) { return reply->error() != QNetworkReply::NoError; }
    static int code(const Reply *reply)
    {
        return reply->property(TlsPolicy::pinRefusedProperty).toBool() ? int(DownloadPinRefused) : int(reply->error());
    }
    static void cancel(Reply *reply) { reply->abort(); }

    QNetworkAccessManager manager;
    QNetworkRequest request;
    QByteArray body;
    QByteArray contentType;
    TlsPolicy policy;
};

struct MqttTransport
{
    using Reply = QMqttReply;

    MqttTransport(const QUrl &url, QMqttSocket *socket, const QStringList &topics, const TlsPolicy &policy)
        : request(url)
    {
        QSslConfiguration configuration = request.sslConfiguration();
        configuration.setProtocol(QSsl::SecureProtocols);
        request.setSslConfiguration(configuration);
        request.setTlsPolicy(policy);
        if (socket) {
            request.setTlsEnabled(socket->tlsEnabled());
            request.setSocket(socket);
        }
        request.setTimeout(mqttRequestTimeoutMs);
        request.setTopics(topics);
    }

    void connectTo(QEventLoop &loop)
    {
        QObject::connect(&manager, &QMqttAccessManager::finished, &loop, &QEventLoop::quit);
    }
    void disconnectFrom(QEventLoop &loop) { QObject::disconnect(&manager, nullptr, &loop, nullptr); }
    Reply *send() { return manager.get(request); }
    static bool failed(const Reply *reply) { return reply->error() != QMqttReply::NoError; }
    static int code(const Reply *reply) { return int(reply->error()); }
    static void cancel(Reply *) {}

    QMqttAccessManager manager;
    QMqttRequest request;
};

std::unique_ptr<QString> writeFile(const QString &filePath, const QByteArray &bytes)
{
    // Replaced completely or left as it was; a file in a folder where nothing
    // new can be created is written in place.
    QSaveFile file(filePath);
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return nullptr;
    const QString reason = file.errorString();
    file.cancelWriting();
    return std::make_unique<QString>(QStringLiteral("cannot write %1: %2").arg(filePath, reason));
}

void setError(int *error, int code)
{
    if (error)
        *error = code;
}

template<typename Transport>
std::unique_ptr<QString> download(Transport &transport, const QUrl &url, const QString &filePath,
                                  QEventLoop **loopHolder, unsigned int attempts, QByteArray *data, int *error)
{
    using Reply = typename Transport::Reply;
    QEventLoop loop;
    transport.connectTo(loop);
    if (loopHolder)
        *loopHolder = &loop;

    std::unique_ptr<QString> result;
    setError(error, 0);
    for (unsigned int attempt = 1;; ++attempt) {
        std::unique_ptr<Reply> reply(transport.send());
        if (waitFor(loop, reply.get()) < 0) {
            transport.disconnectFrom(loop);
            Transport::cancel(reply.get());
            result = std::make_unique<QString>(QString::fromLatin1(s_abortedText));
            setError(error, DownloadAborted);
            break;
        }
        if (!Transport::failed(reply.get())) {
            const QByteArray bytes = reply->readAll();
            if (data) {
                *data = bytes;
            } else if ((result = writeFile(filePath, bytes))) {
                qWarning().noquote() << "download:" << *result;
                setError(error, DownloadFileNotWritten);
            }
            break;
        }
        logReplyFailure(reply.get());
        QThread::msleep(downloadRetryPauseMs);
        if (attempt >= attempts) {
            result = std::make_unique<QString>(scrubbed(reply->errorString(), url));
            setError(error, Transport::code(reply.get()));
            break;
        }
    }
    transport.disconnectFrom(loop);
    return result;
}

void logFailure(const QString &errorText, int code)
{
    qInfo().noquote() << "" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << errorText
                      << ", err number:" << code;
}

} // namespace

QString withoutUserInfo(const QString &text)
{
    // scheme://user:password@host -> scheme://host
    static const QRegularExpression userInfo(QStringLiteral("\\b([A-Za-z][A-Za-z0-9+.\\-]*://)[^\\s/?#@]*@"));
    QString result = text;
    result.replace(userInfo, QStringLiteral("\\1"));
    return result;
}

TlsPolicy requestTlsPolicy()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    return TlsPolicy::fromSettings(settings);
}

std::unique_ptr<QByteArray> blockingHttpRequest(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                                const QHash<QByteArray, QByteArray> *headers, int *error,
                                                const TlsPolicy *policy, const HttpCredentials *credentials,
                                                qint64 maxReplyBytes, int deadlineMs, HttpReplyInfo *info)
{
    const TlsPolicy tls = policy ? *policy : requestTlsPolicy();
    QNetworkAccessManager manager;
    QNetworkRequest request = httpRequest(url, tls);
    if (headers) {
        for (auto it = headers->cbegin(); it != headers->cend(); ++it)
            request.setRawHeader(it.key(), it.value());
    }
    // Answered once: a server that challenges again has refused them, and
    // leaving the authenticator empty ends the request there.
    int challenges = 0;
    QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired,
                     [credentials, &challenges](QNetworkReply *, QAuthenticator *authenticator) {
                         if (!credentials || ++challenges > 1)
                             return;
                         authenticator->setUser(credentials->user);
                         authenticator->setPassword(credentials->password);
                     });
    QEventLoop loop;
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    std::unique_ptr<QNetworkReply> reply(sendHttp(manager, request, body, contentType, tls));
    bool tooLong = false;
    if (maxReplyBytes > 0) {
        QNetworkReply *watched = reply.get();
        QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                         [watched, maxReplyBytes, &tooLong](qint64 received, qint64 total) {
                             if (!tooLong && (received > maxReplyBytes || total > maxReplyBytes)) {
                                 tooLong = true;
                                 watched->abort();
                             }
                         });
    }
    bool timedOut = false;
    QTimer deadline;
    if (deadlineMs > 0) {
        QNetworkReply *watched = reply.get();
        deadline.setSingleShot(true);
        // A coarse timer may fire up to 5% early; the reply is promised its whole time.
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, watched, [watched, &timedOut] {
            timedOut = true;
            watched->abort();
        });
        deadline.start(deadlineMs);
    }
    waitFor(loop, reply.get());
    deadline.stop();
    QObject::disconnect(&manager, nullptr, &loop, nullptr);

    if (info) {
        info->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        info->redirect = target.isEmpty() ? QUrl() : url.resolved(target).adjusted(QUrl::RemoveUserInfo);
        info->timedOut = timedOut;
    }
    if (timedOut) {
        setError(error, int(QNetworkReply::TimeoutError));
        return std::make_unique<QByteArray>(QByteArrayLiteral("no complete reply within ") + QByteArray::number(deadlineMs)
                                            + " ms");
    }
    if (tooLong) {
        setError(error, int(QNetworkReply::ProtocolFailure));
        return std::make_unique<QByteArray>(QByteArrayLiteral("reply longer than ") + QByteArray::number(maxReplyBytes)
                                            + " bytes");
    }
    setError(error, int(reply->error()));
    if (reply->error() != QNetworkReply::NoError)
        return std::make_unique<QByteArray>(scrubbed(reply->errorString(), url).toUtf8());
    return std::make_unique<QByteArray>(reply->readAll());
}

std::unique_ptr<QString> downloadOverHttp(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                          const QString &filePath, QEventLoop **loopHolder, unsigned int attempts,
                                          QByteArray *data, int *error, const TlsPolicy *policy)
{
    HttpTransport transport(url, body, contentType, policy ? *policy : requestTlsPolicy());
    return download(transport, url, filePath, loopHolder, attempts, data, error);
}

std::unique_ptr<QString> downloadOverMqtt(const QUrl &url, QMqttSocket *socket, const QStringList &topics,
                                          const QString &filePath, QEventLoop **loopHolder, unsigned int attempts,
                                          QByteArray *data, int *error, const TlsPolicy *policy)
{
    MqttTransport transport(url, socket, topics, policy ? *policy : requestTlsPolicy());
    return download(transport, url, filePath, loopHolder, attempts, data, error);
}

void logReplyFailure(const QNetworkReply *reply)
{
    logFailure(scrubbed(reply->errorString(), reply->url()), int(reply->error()));
}

void logReplyFailure(const QMqttReply *reply)
{
    logFailure(scrubbed(reply->errorString(), reply->request().url()), int(reply->error()));
}

} // namespace Quor::Ferlo::Bam
