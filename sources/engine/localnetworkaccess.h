#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QUrl;

namespace Quor::Ferlo::Engine {

// The network access of the QML engine: QML (pages, skins and the files a
// project archive brings) may read local files, the program's resources and
// data URLs, never the network. Anything else gets a reply that fails with
// ContentAccessDenied without a byte sent, and a warning.
//
// Stateless: the engine may call create from any of its threads.
class LocalNetworkAccessFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;

    // file: without a host, qrc: and data: URLs.
    static bool isLocal(const QUrl &url);
};

} // namespace Quor::Ferlo::Engine
