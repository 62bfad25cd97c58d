#pragma once

#include "synchronizer/clientsession.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/packetio.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/sessionerror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSharedPointer>
#include <QString>

namespace Quor::Ferlo::Auth {
class Sender;
}

namespace Quor::Ferlo::Synchronizer {

class ClientBase;
class MQTTManagerObject;

// The client's session with a controller, in the framed protocol: the UI
// session starts a transfer (kpzStart) with a project type; the session
// creates the matching client (the in-process gateway service for the local,
// cloud and broker sources, a TCP connection for a server), performs the
// handshake whenever the client's device comes up, hands the project archive
// back through kpzLoaded and then carries items, variables and relayed
// topic messages both ways. Every live object sends through it as its
// IKiroManager.
//
// Invariants:
// - kpzType is -1 exactly when no transfer runs; a client is held only while
//   one runs. kpzStart, kpzStop and kpzCancel are refused while paused, and
//   pausing and resuming alternate; a refusal (SessionError) changes nothing.
// - dataHash names an archive this session received completely; a transfer
//   cut or failed keeps the previous one, so a reconnect never claims an
//   archive the session does not hold. kpzStop forgets it.
// - Packets are read one at a time by unpackData and never re-entered: a
//   ready-read arriving while a large archive trickles in is served by the
//   running read loop.
// - The packet log never shows the password (only the digest's length is
//   logged) nor, in relayed messages and JSON payloads, passwords and tokens.
//
// Lives on the thread that created it, like its client and managers; the
// sending operations only report ("wrong thread") calls from elsewhere.
class LKiroSession : public ClientSession, public IKiroManager
{
    Q_OBJECT

public:
    // The "code" of the error objects that kpzLoaded carries with ok false.
    enum ErrorCode : int {
        CancelledError = -1,      // "cancel async loading"
        InvalidPasswordError = 3, // "invalid password"
        UnavailableError = 4,     // "is unavailable"
        SessionFailure = 5,       // a refused control operation (SessionError) caught in a slot
    };

    explicit LKiroSession(QObject *parent = nullptr);
    ~LKiroSession() override;

    // Starts a transfer of type (ProjectType) with the parameter block the UI
    // session wrote (big-endian QDataStream: embedded/file: QString path;
    // cloud: QUrl, int attempts; broker: QUrl, int attempts, bool proxy;
    // server: QHostAddress, qint16 port, bool proxy). A type outside 0..4
    // makes no client and keeps the one held. Throws SessionError "wrong
    // isPaused" or "wrong kpz type" (a transfer already runs).
    void kpzStart(int type, const QByteArray &parameters, const QString &password);
    // Ends the transfer: closes the client (dropping a fetched archive),
    // detaches and releases it, forgets dataHash and the password.
    void kpzStop();
    // Pauses (closing the device but keeping the start-up record) or resumes
    // (reconnecting) the running transfer.
    void kpzSetPaused(bool pause);
    // Aborts a client that is still connecting; the transfer stays started.
    void kpzCancel();

    // Takes sender over (owned); a different previous sender is deleted.
    void setSender(Auth::Sender *sender);
    const Auth::Sender *sender() const { return m_sender; }

    // Runs operation; a SessionError it throws is logged and reported as
    // kpzLoaded with SessionFailure and the error's text, and false is
    // returned. For slots that call the control operations, so that a
    // refusal never leaves a slot.
    template<typename Operation>
    bool reportingErrors(Operation &&operation)
    {
        try {
            operation();
            return true;
        } catch (const SessionError &error) {
            reportSessionError(error);
            return false;
        }
    }

    int kpzType() const { return m_kpzType; }
    bool isPaused() const { return m_isPaused; }
    qint32 dataHash() const { return m_dataHash; }
    QSharedPointer<ClientBase> client() const { return m_client; }
    const PacketIO &packetIO() const { return m_packetIO; }

    // ClientSession
    void attach(ClientBase *client) override;
    void detach(ClientBase *client) override;
    void connectClient(ClientBase *client) override;
    void disconnectClient(ClientBase *client) override;

    // IKiroManager. handshake needs the state Active, sendVariables and
    // upload need Ready; otherwise they log "invalid state" and send nothing.
    // sendVariables leaves out (and reports) the non-request variables of
    // equipment the user may not edit, as send does with its items.
    void handshake(int flags) override;
    void sendVariables(const QVector<Variable> &variables, bool request, bool rawData) override;
    void upload(const QByteArray &data, const QString &name) override;
    // Stamps the sender into every item and sends one ZENKOT_SYN; the items
    // are taken over. With access rights held, a set, reset or run item of
    // equipment the user may not edit is not sent: it is reported ("command
    // refused: entity %1, right %2") and answered by a failed
    // acknowledgement delivered locally, after the call.
    void send(const QVector<Zenkot::SynItem *> &items) override;
    // Acknowledgements do not travel over this protocol; they are dropped.
    void sendAck(const QVector<Zenkot::AckItem *> &acks) override;
    // Null for a server transfer and when none runs.
    QSharedPointer<MQTTManagerObject> mqttManager() override;

signals:
    // ok true: data is a project archive; ok false: data is the compact JSON
    // of {"code": ErrorCode, "details": text}.
    void kpzLoaded(const QByteArray &data, bool ok);
    // The controller announced an archive hash.
    void kpzHashChanged(const QByteArray &hash);

public slots:
    void onDeviceInit() override;
    void onDeviceDone() override;
    void maxConnectionAttempts();
    void asyncLoadingCanceling();
    // Reads and handles every packet the device holds.
    void unpackData();

protected:
    void stateAssigned(State state) override;

private:
    enum class Read { Next, Stop };
    Read handlePacket();
    void handleInitResponse(const PacketHeader &header);
    void handleStateIndication();
    void handleSynPacket();
    void handleAckPacket();
    void handleSynItem();
    void handleBrokerMessage();
    // Runs delivery on the variable manager with its mutex held; a
    // SessionError is reported.
    template<typename Delivery>
    void toVariables(Delivery &&delivery);
    // Reads a JSON payload, logs it with its secrets masked and fills packet
    // from it; an unreadable one is logged critical after unreadable and
    // gives false.
    template<typename Packet>
    bool readJsonPayload(Packet &packet, const char *unreadable);
    // Live values from the peer: the JSON object of bytes, or false after a
    // dropped-value line under subject (malformed JSON, no object).
    static bool liveObject(const QByteArray &bytes, const QString &subject, QJsonObject &object);
    // Fills item from element; false, after a dropped-value line naming its
    // class and entity, when it does not read whole or names no known
    // function.
    static bool readLiveItem(const QJsonValue &element, Zenkot::SynItem &item);
    // One item of a packet: each on its own, one that does not read goes.
    void readLivePacketItem(const QJsonValue &element);

    bool requireState(State required) const;
    // Whether the user may command entityId; a refusal is reported.
    // A query (a read) also passes for a Reviewer.
    bool commandPermitted(int entityId, bool query);
    // The items that may go out; the refused ones are answered locally and released.
    QVector<Zenkot::SynItem *> withoutRefused(const QVector<Zenkot::SynItem *> &items);
    void closeClient();
    // {"code": code, "details": "Server <peer> <what>"}, the peer's URL
    // password masked.
    QJsonObject peerError(int code, const QString &what) const;
    void emitError(int code, const QString &what);
    void reportSessionError(const SessionError &error);
    void releaseClient();
    void releaseMqttManager();
    // A data line of the packet log, secrets masked.
    void logData(const QByteArray &bytes);

    QSharedPointer<ClientBase> m_client;
    QSharedPointer<MQTTManagerObject> m_mqttManager;
    bool m_isPaused = false;
    int m_kpzType = ProjectType::empty;
    QString m_password;
    qint32 m_dataHash = 0;
    Auth::Sender *m_sender = nullptr;
    PacketIO m_packetIO;
    bool m_unpacking = false;
};

} // namespace Quor::Ferlo::Synchronizer
