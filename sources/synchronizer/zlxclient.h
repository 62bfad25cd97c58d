#pragma once

#include "synchronizer/client.h"
#include "synchronizer/clienthandler.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/startupprms.h"

namespace Quor::Ferlo::Synchronizer {

// The in-process gateway service as a session's transport: its running and
// stopped states stand for a connection (for a broker source, the broker
// connection's state does while the service runs).
class ZlxClient : public Client<QZlxService, ZlxStartupPrms, AbstractCServiceHandler>
{
    Q_OBJECT

public:
    explicit ZlxClient(QObject *parent = nullptr, qint64 reconnectInterval = 0);
    ~ZlxClient() override;

    // Starts the one transfer of this client; ignored when it is not stopped,
    // the type is UNKNOWN or the location is a null string.
    void connectTo(ZlxSrcType::Enum type, const QString &location, const QString &password, int attempts,
                   bool useProxy);

    QString description(bool local) const override;
    LoadFailure failure() const override { return m_socket->loadFailure(); }
    // keepData false drops the archive, so that the next start loads anew.
    void closeDevice(bool keepData) override;

public slots:
    void generalConnect() override;
    void abortConnection() override;
};

} // namespace Quor::Ferlo::Synchronizer
