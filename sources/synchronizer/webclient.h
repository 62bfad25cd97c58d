#pragma once

#include "synchronizer/client.h"
#include "synchronizer/clienthandler.h"
#include "synchronizer/startupprms.h"

#include <QWebSocket>

namespace Quor::Ferlo::Synchronizer {

// A WebSocket connection. No session uses it yet, and it forwards no
// readyRead(): received messages have no way to a session.
class WebClient : public Client<QWebSocket, WebStartupPrms, AbstractCSocketHandler>
{
    Q_OBJECT

public:
    explicit WebClient(QObject *parent = nullptr, qint64 reconnectInterval = 0);
    ~WebClient() override;

    // Starts the one transfer of this client (always without a proxy);
    // ignored when it is not stopped or the URL is empty.
    void connectTo(const QUrl &url);

    QString description(bool local) const override;
    LoadFailure failure() const override;
    // A normal closure (code 1000) with an empty reason.
    void closeDevice(bool keepData) override;

public slots:
    void generalConnect() override;
    void abortConnection() override;

private:
    static QWebSocket *newWebSocket(QObject *parent);
};

} // namespace Quor::Ferlo::Synchronizer
