#pragma once

#include "synchronizer/client.h"
#include "synchronizer/clienthandler.h"
#include "synchronizer/startupprms.h"

#include <QTcpSocket>

namespace Quor::Ferlo::Synchronizer {

// A TCP connection to a controller.
class TcpClient : public Client<QTcpSocket, TcpStartupPrms, AbstractCSocketHandler>
{
    Q_OBJECT

public:
    explicit TcpClient(QObject *parent = nullptr, qint64 reconnectInterval = 0);
    ~TcpClient() override;

    // Starts the one transfer of this client; ignored when it is not stopped
    // or the address is null or the port 0.
    void connectTo(const QHostAddress &address, quint16 port, bool useProxy);

    QString description(bool local) const override;
    LoadFailure failure() const override;

public slots:
    void generalConnect() override;
    void abortConnection() override;
};

} // namespace Quor::Ferlo::Synchronizer
