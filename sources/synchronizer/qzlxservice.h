#pragma once

#include "synchronizer/loadfailure.h"

#include "bam/projectindex.h"
#include "bam/root.h"
#include "mqtt/qabstractservice.h"
#include "mqtt/qmqttsocket.h"
#include "mqtt/qtapebuffer.h"
#include "synchronizer/iinitializable.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/packetio.h"
#include "synchronizer/startupprms.h"
#include "synchronizer/variable.h"
#include "synchronizer/zlxrelaystate.h"
#include "synchronizer/zlxsendpath.h"

#include <QByteArray>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QUuid>
#include <QVector>

#include <functional>

class QEventLoop;

namespace Quor::Ferlo::Zenkot {
class AckItem;
class SynItem;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Synchronizer {

// The controller's side of the framed protocol, in process. A session writes
// framed packets into this device and reads framed packets from it as over a
// TCP connection. Behind it the service serves one source: a file or
// resource (EMBEDDED, FILE) or a cloud download (CLOUD), answered by the
// gateway-side model built from the archive; or an MQTT broker (BROKER),
// whose archive comes from the topic "Project/+/Kpz" and whose topics the
// service relays both ways on the same connection.
//
// Start (startSource) fetches and loads the archive while the state is
// StartPendingState, blocking in local event loops; a failure of any step
// ends in StoppedState with "Loading content error" and leaves no archive
// behind. A stop that keeps the archive lets the next start reuse archive,
// project and model. abortLoading ends a fetch in progress. While it holds a
// project, the project is published (LoadedProjects): the session in the
// same process shares its records instead of reading them again.
//
// Lives on its client's thread; the project loader and the initializer run
// on threads of their own.
class QZlxService : public QAbstractService, public IKiroManager, public IInitializable
{
    Q_OBJECT

public:
    // The topic whose retained message carries a broker project's archive.
    static const char archiveTopic[];

    // Builds the gateway-side live model of a local source from the loaded
    // project, on the initializer's thread, with this service as the
    // model's IKiroManager (its readers register in variableManager()). The
    // service moves the result to the thread that started the load and holds
    // it until the project is released. Installed by the object model at
    // start-up; without one a local source runs without a model.
    using GatewayModelFactory = std::function<QSharedPointer<QObject>(IKiroManager *manager, const Bam::Root &project)>;
    static void setGatewayModelFactory(GatewayModelFactory factory);

    explicit QZlxService(QObject *parent = nullptr);
    ~QZlxService() override;

    // Stores the source and starts (read-write, unbuffered).
    void startSource(ZlxSrcType::Enum type, const QString &location, const QString &password, bool useProxy,
                     int attempts);
    void start(const QString &text, QIODevice::OpenMode mode) override;
    void stop() override;

    // Ends a fetch in progress (true) so that the start fails.
    bool abortLoading();
    // Drops the archive, so that the next stop releases the project.
    void clearArchive();
    // The broker connection's local end ("%1:%2"), or "undefined source".
    QString sourceDescription() const;
    // The EngineryType or SubgineryType key of an entity of a broker project.
    QString entityTypeName(int entityId) const;

    ZlxSrcType::Enum sourceType() const { return m_type; }
    QString location() const { return m_location; }
    // Why the last start could not have the project; None after a good one.
    LoadFailure loadFailure() const { return m_failure; }
    QUuid session() const { return m_session; }
    QByteArray archive() const { return m_archive; }
    quint32 archiveCrc() const { return m_archiveCrc; }
    QSharedDataPointer<Bam::Root> project() const { return m_project; }
    QSharedPointer<QObject> entities() const { return m_entities; }
    QMqttSocket *mqttSocket() { return &m_mqttSocket; }

    qint64 bytesAvailable() const override;

    // IInitializable: builds the gateway-side model (not for a broker).
    void init(QThread *thread) override;

    // IKiroManager
    void send(const QVector<Zenkot::SynItem *> &items) override;
    void sendAck(const QVector<Zenkot::AckItem *> &acks) override;
    void handshake(int flags) override;
    void sendVariables(const QVector<Variable> &variables, bool request, bool rawData) override;
    void upload(const QByteArray &data, const QString &name) override;
    QSharedPointer<MQTTManagerObject> mqttManager() override;

signals:
    void connected();
    void disconnected();
    void requestInitial(QUuid session);

public slots:
    void canceled();
    void mqttInit();
    void recvMessage(const QString &topic, const QByteArray &payload);
    void processVarDelayConveyor();
    void processZnkDelayConveyor();
    void prepareInitial(QUuid session);
    void unpackData();

protected:
    bool startService(const QString &text) override;
    void stopService() override;
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 length) override;

private:
    // Moves the client's deviceInit/deviceDone between the service's
    // running/stopped and the broker connection's connected/disconnected.
    void rewireForBroker(bool on);
    // Fetches (CLOUD, BROKER) or reads (EMBEDDED, FILE) the archive.
    bool acquireArchive();
    // Loads the archive into project (and index or model); false on failure.
    bool loadProject();
    // Drops what a failed start may have left.
    void dropArchive();
    void dispatchPacket();
    // Reads the payload of a request the gateway does not serve (an upload,
    // an entity request) and leaves a warning, so the stream goes on.
    void skipRequest(const PacketHeader &header);
    // What the traffic paths need of the service now.
    ZlxRelayState relayState() const;

    ZlxSrcType::Enum m_type = ZlxSrcType::UNKNOWN;
    QString m_location;
    QString m_password;
    bool m_useProxy = false;
    int m_attempts = 1;
    QUuid m_session;
    QByteArray m_archive;
    LoadFailure m_failure;
    quint32 m_archiveCrc = 0;
    bool m_hashSignalled = false;
    QTapeBuffer m_inputTape;
    QTapeBuffer m_outputTape;
    PacketIO m_reader;
    PacketIO m_writer;
    QMqttSocket m_mqttSocket;
    QEventLoop *m_pendingFetch = nullptr;
    QTimer m_conveyorTimer;
    QVector<Variable> m_variableQueue;
    QVector<Zenkot::AckItem *> m_ackQueue;
    QVector<Zenkot::SynItem *> m_itemQueue;
    QSharedPointer<QObject> m_entities;
    QSharedDataPointer<Bam::Root> m_project;
    QSharedPointer<Bam::ProjectIndex> m_projectIndex;
    QVector<QMetaObject::Connection> m_brokerWires;
    // Commands, items and subscriptions the session writes; after the
    // reader, writer and socket it refers to.
    ZlxSendPath m_sendPath;
};

} // namespace Quor::Ferlo::Synchronizer
