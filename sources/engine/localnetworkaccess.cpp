/*
 * Limits what QML can fetch through the engine to local content. The factory's create hands out a
 * manager whose createRequest checks the request's URL with isLocal: a local one goes on to Qt's
 * own implementation, another gets a RefusedReply and a warning. That reply is already finished
 * when constructed but signals its failure later, so a caller can handle a refusal like an
 * ordinary asynchronous error.
 */
#include "engine/localnetworkaccess.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace Quor::Ferlo::Engine {

namespace {

// A reply that has already failed: it finishes on the next event-loop turn
// with ContentAccessDenied and no data.
class RefusedReply final : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        setError(ContentAccessDenied, QStringLiteral("Only local files may be read here"));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setFinished(true);
        // The caller can connect to the reply only once it has been returned, so signals emitted
        // in the constructor would reach nobody. With this as the context, the call is dropped if
        // the reply is deleted first.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(ContentAccessDenied);
            emit finished();
        });
    }

    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class LocalNetworkAccessManager final : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        if (LocalNetworkAccessFactory::isLocal(request.url()))
            return QNetworkAccessManager::createRequest(operation, request, data);
        qWarning().noquote() << "QML may not read" << request.url().toDisplayString(QUrl::RemoveUserInfo)
                             << "(only local files)";
        return new RefusedReply(operation, request, this);
    }
};

} // namespace

QNetworkAccessManager *LocalNetworkAccessFactory::create(QObject *parent)
{
    return new LocalNetworkAccessManager(parent);
}

bool LocalNetworkAccessFactory::isLocal(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return url.host().isEmpty() || url.host() == QLatin1String("localhost");
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("data");
}

} // namespace Quor::Ferlo::Engine
