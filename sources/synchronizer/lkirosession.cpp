/*
 * Runs the client side of the framed controller protocol. kpzStart makes a client for the project
 * type, gives its device to the packet IO and connects; onDeviceInit then sets Active and sends
 * INIT_REQ, and the answer sets Ready, which sendVariables and upload require. Incoming bytes pass
 * through unpackData and handlePacket to the handler for their type, which delivers values to the
 * variable or broker manager under its mutex, or emits a signal. The data hash and the password
 * last until kpzStop, so a new handshake within the same transfer can use them again.
 */
#include "synchronizer/lkirosession.h"

#include "app/readreports.h"
#include "bam/auth/sender.h"
#include "synchronizer/clientbase.h"
#include "synchronizer/droppedvalues.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/mqttmanager.h"
#include "synchronizer/packetlog.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/tcpclient.h"
#include "synchronizer/zlxclient.h"
#include "json/jsonerror.h"
#include "json/jsonsectionscan.h"
#include "zenkot/bundleitem.h"
#include "zenkot/classidtests.h"
#include "zenkot/packets.h"

#include <QDataStream>
#include <QDebug>
#include <QExplicitlySharedDataPointer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrl>
#include <QWeakPointer>

#include <ios>

namespace Quor::Ferlo::Synchronizer {

namespace {

constexpr qint64 defaultReconnectInterval = 2000;
// The wait per round while the project archive arrives.
constexpr int archiveWait = 5;

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Works on copies and descends through objects and arrays. A member whose key names a secret is
// replaced whole, even if it holds an object, so nothing below it is visited; a null stays null,
// which shows in the log that no value was given.
QJsonValue maskedValue(const QJsonValue &value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (PacketLog::namesSecret(it.key()) && !it.value().isNull())
                it.value() = QString::fromLatin1(PacketLog::mask);
            else
                it.value() = maskedValue(it.value());
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = maskedValue(*it);
        return array;
    }
    return value;
}

// The payload as the packet log may show it: JSON with its password and
// token members masked; a payload naming a secret that is no JSON, whole.
QByteArray loggablePayload(const QByteArray &bytes)
{
    // The cheap text search spares most of the work: a payload without either word is returned as
    // it is and never parsed. The lowered copy serves the search only.
    const QByteArray lower = bytes.toLower();
    if (!lower.contains("password") && !lower.contains("token"))
        return bytes;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return PacketLog::mask;
    if (document.isArray())
        return compact(maskedValue(document.array()).toArray());
    return compact(maskedValue(document.object()).toObject());
}

// Throws JsonError for malformed text as well as for a root that is not an object; readJsonPayload
// catches it.
QJsonObject parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw JsonError(QStringLiteral("not a JSON object: %1").arg(error.errorString()));
    return document.object();
}

// The text with the password of every URL in it masked: a broker URL names
// its user's password, and the peer description carries the URL.
QString withoutUrlPasswords(QString text)
{
    // Matches from "://" through the user name and colon up to the "@": "://user:abc@host" keeps
    // "://user:" and "@host" around the mask. A port, as in "://host:1883", has no "@" after it
    // and stays untouched.
    static const QRegularExpression userInfo(QStringLiteral("(://[^/\\s:@]*:)[^/\\s@]*@"));
    return text.replace(userInfo, QStringLiteral("\\1") + QString::fromLatin1(PacketLog::mask) + QLatin1Char('@'));
}

// A project archive is a ZIP: it starts with a local file header, or with
// the end record when it is empty.
bool looksLikeArchive(const QByteArray &archive)
{
    return archive.startsWith("PK\x03\x04") || archive.startsWith("PK\x05\x06");
}

} // namespace

LKiroSession::LKiroSession(QObject *parent)
    : ClientSession(parent)
{
    // Puts the starting state into the packet log; later ones get there through stateAssigned.
    PacketLog::state(state());
}

LKiroSession::~LKiroSession()
{
    delete m_sender;
    m_sender = nullptr;
    m_password.clear();
    releaseMqttManager();
    // The client is deleted through deleteLater and may still emit after this destructor, so its
    // connections to the session are cut before the pointer is let go.
    if (m_client)
        disconnect(m_client.data(), nullptr, this, nullptr);
    m_client.reset();
}

void LKiroSession::stateAssigned(State state)
{
    PacketLog::state(state);
}

// Transfer control ----------------------------------------------------------

void LKiroSession::kpzStart(int type, const QByteArray &parameters, const QString &password)
{
    qDebug() << "kpz turn to Start";
    if (m_isPaused)
        throw SessionError(QStringLiteral("wrong isPaused"));
    // A running transfer must be stopped before another starts; kpzStop is what sets the type back
    // to empty.
    if (m_kpzType != ProjectType::empty)
        throw SessionError(QStringLiteral("wrong kpz type"));

    m_password = password;
    m_kpzType = type;

    // Only the known types make a client; any other type keeps the one held
    // (none, as kpzStop releases it), so the transfer starts and stops but
    // connects nowhere.
    if (ProjectType::isKnown(type)) {
        ClientBase *client = ProjectType::isGateway(type) ? static_cast<ClientBase *>(new ZlxClient(nullptr, 0))
                                                          : new TcpClient(nullptr, defaultReconnectInterval);
        // deleteLater as the deleter lets the last reference go while one of the client's own
        // signals is being handled: the object is destroyed later, from the event loop.
        m_client = QSharedPointer<ClientBase>(client, &QObject::deleteLater);
    }
    // Attached before connectTo, so the packet IO already has the device when the first bytes
    // arrive.
    attach(m_client.data());
    if (!m_client)
        return;
    if (!m_client->hasReconnectInterval())
        m_client->setReconnectInterval(defaultReconnectInterval);
    if (!ProjectType::isKnown(type))
        return;

    // The parameters are a QDataStream whose fields depend on the type: embedded and file hold a
    // string; other gateway types a URL and a number of attempts, with a proxy flag for broker;
    // the direct connection an address, a port and a proxy flag. Whoever writes them must keep
    // this order.
    QDataStream stream(parameters);
    if (ProjectType::isGateway(type)) {
        QString location;
        int attempts = 1;
        bool useProxy = false;
        if (type == ProjectType::embedded || type == ProjectType::file) {
            stream >> location;
        } else {
            QUrl url;
            stream >> url;
            location = url.toString();
            stream >> attempts;
            // A failed read overwrites its target with zero, so the default has to be set again.
            // The stream's error status also stays set, so a missing attempt count leaves the
            // proxy flag at false too.
            if (stream.status() != QDataStream::Ok)
                attempts = 1;
            if (type == ProjectType::broker) {
                stream >> useProxy;
                if (stream.status() != QDataStream::Ok)
                    useProxy = false;
            }
        }
        // A manager from before is unbound first, as the new one is built on the same m_packetIO.
        releaseMqttManager();
        m_mqttManager = QSharedPointer<MQTTManagerObject>(new MQTTManager(&m_packetIO, this));
        qobject_cast<ZlxClient *>(m_client.data())
            ->connectTo(ZlxSrcType::Enum(type), location, m_password, attempts, useProxy);
    } else {
        QHostAddress address;
        qint16 port = 0;
        bool useProxy = false;
        stream >> address >> port >> useProxy;
        // The port travels as a signed 16-bit number: 40000 arrives as -25536, and the cast turns
        // it back into 40000.
        qobject_cast<TcpClient *>(m_client.data())->connectTo(address, quint16(port), useProxy);
    }
}

void LKiroSession::kpzStop()
{
    qDebug() << "kpz turn to Stop";
    if (m_isPaused)
        throw SessionError(QStringLiteral("wrong isPaused"));
    if (m_kpzType == ProjectType::empty)
        throw SessionError(QStringLiteral("wrong kpz type"));

    const int type = m_kpzType;
    // Cleared before the client is stopped, so a handler that calls kpzStop again during the
    // closing signals gets the "wrong kpz type" error instead of a second teardown. The local copy
    // keeps the type for the checks below.
    m_kpzType = ProjectType::empty;
    // Keeps the client alive while its closing signals are delivered.
    const QSharedPointer<ClientBase> client = m_client;
    if (client && ProjectType::isKnown(type)) {
        client->stopTransfer();
        if (ProjectType::isGateway(type))
            releaseMqttManager();
    }
    ClientSession::detach(client.data());
    m_packetIO.takeDevice();

    releaseClient();
    // Zero means that no archive is held, so the first handshake of the next transfer claims none.
    // A mere loss of connection does not pass here and keeps the hash.
    m_dataHash = 0;
    m_password.clear();
}

void LKiroSession::kpzSetPaused(bool pause)
{
    qDebug() << (pause ? "kpz turn to Pause" : "kpz turn to Resume");
    if (pause == m_isPaused)
        throw SessionError(QStringLiteral("wrong isPaused"));
    // The flag changes even without a running transfer. While it is set, kpzStart, kpzStop and
    // kpzCancel all throw, so a transfer has to be resumed before it can be stopped.
    m_isPaused = pause;
    if (!ProjectType::isKnown(m_kpzType) || !m_client)
        return;
    const QSharedPointer<ClientBase> client = m_client;
    if (pause)
        client->suspendTransfer();
    else
        client->resumeTransfer();
}

void LKiroSession::kpzCancel()
{
    qDebug() << "kpz turn to Cancel";
    if (m_isPaused)
        throw SessionError(QStringLiteral("wrong isPaused"));
    if (m_kpzType == ProjectType::empty)
        throw SessionError(QStringLiteral("wrong kpz type"));
    const QSharedPointer<ClientBase> client = m_client;
    // Cancelling acts only on a client in the Started state; otherwise the call has no effect. The
    // type is left as it is, so kpzStop is still needed afterwards.
    if (client && client->state() == ClientBase::Started)
        client->abortConnection();
}

void LKiroSession::setSender(Auth::Sender *sender)
{
    // The session owns its sender. Setting the same pointer again must do nothing, or the object
    // would be deleted and then kept.
    if (sender == m_sender)
        return;
    delete m_sender;
    m_sender = sender;
}

void LKiroSession::releaseClient()
{
    m_client.reset();
}

void LKiroSession::releaseMqttManager()
{
    if (!m_mqttManager)
        return;
    // Unbound even if others still hold the manager, since it was built with a pointer to this
    // session's m_packetIO and may outlive it.
    if (auto *framed = qobject_cast<MQTTManager *>(m_mqttManager.data()))
        framed->unbind();
    // Whoever still holds the manager owns it from now on; the session, its
    // parent, must not delete it under them.
    const QWeakPointer<MQTTManagerObject> weak = m_mqttManager;
    m_mqttManager.reset();
    // The weak pointer finds out whether anyone else holds the manager: if the session had the
    // last reference, reset() has deleted it and there is no parent left to clear.
    if (const QSharedPointer<MQTTManagerObject> held = weak.toStrongRef()) {
        if (held->parent() == this)
            held->setParent(nullptr);
    }
}

QSharedPointer<MQTTManagerObject> LKiroSession::mqttManager()
{
    return m_mqttManager;
}

void LKiroSession::reportSessionError(const SessionError &error)
{
    qCritical().noquote() << "session error:" << error.message();
    const QJsonObject object{{QStringLiteral("code"), int(SessionFailure)},
                             {QStringLiteral("details"), error.message()}};
    // Emitted directly and not through reportingErrors, since this is itself the path for
    // reporting an error.
    try {
        emit kpzLoaded(compact(object), false);
    } catch (const SessionError &again) {
        // A handler that fails on the report itself is only logged.
        qCritical().noquote() << "session error:" << again.message();
    }
}

// Builds the object with code and details that goes out through kpzLoaded. Without a client the
// peer text is empty; with one, passwords in its URLs are masked first.
QJsonObject LKiroSession::peerError(int code, const QString &what) const
{
    const QString peer = m_client ? withoutUrlPasswords(m_client->description(false)) : QString();
    return QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("details"), QStringLiteral("Server %1 %2").arg(peer, what)}};
}

void LKiroSession::emitError(int code, const QString &what)
{
    const QJsonObject object = peerError(code, what);
    reportingErrors([&] { emit kpzLoaded(compact(object), false); });
}

// Client attachment -----------------------------------------------------------

void LKiroSession::attach(ClientBase *client)
{
    // A device already set in the packet IO is kept; the client's is taken only when there is
    // none.
    if (client && !m_packetIO.device())
        m_packetIO.setDevice(qobject_cast<QIODevice *>(client->device()));
    ClientSession::attach(client);
}

void LKiroSession::detach(ClientBase *client)
{
    ClientSession::detach(client);
    m_packetIO.takeDevice();
}

void LKiroSession::connectClient(ClientBase *client)
{
    ClientSession::connectClient(client);
    if (!client)
        return;
    // These connections go by signature text and are resolved at run time, so renaming a signal or
    // slot still compiles but breaks the link. disconnectClient must list the same three pairs.
    connect(client, SIGNAL(readyRead()), this, SLOT(unpackData()));
    connect(client, SIGNAL(maxConnectionAttempts()), this, SLOT(maxConnectionAttempts()));
    connect(client, SIGNAL(asyncLoadingCanceling()), this, SLOT(asyncLoadingCanceling()));
}

void LKiroSession::disconnectClient(ClientBase *client)
{
    if (client) {
        disconnect(client, SIGNAL(asyncLoadingCanceling()), this, SLOT(asyncLoadingCanceling()));
        disconnect(client, SIGNAL(maxConnectionAttempts()), this, SLOT(maxConnectionAttempts()));
        disconnect(client, SIGNAL(readyRead()), this, SLOT(unpackData()));
    }
    ClientSession::disconnectClient(client);
}

// Client signals --------------------------------------------------------------

void LKiroSession::onDeviceInit()
{
    reportingErrors([this] {
        variableManager()->resetInitial();
        // Active has to be set before the handshake, which sends nothing in any other state.
        setState(Active);
        handshake(0);
    });
}

void LKiroSession::onDeviceDone()
{
    reportingErrors([this] {
        // Remembered before setState, because the readers are reset only when a session that had
        // reached Ready is lost.
        const bool wasReady = isReady();
        setState(Inactive);
        if (wasReady)
            variableManager()->resetReaders();
    });
}

void LKiroSession::maxConnectionAttempts()
{
    QJsonObject object = peerError(UnavailableError, QStringLiteral("is unavailable"));
    // Adds what the client knows about its failure to the general "is unavailable" report.
    if (m_client)
        m_client->failure().writeTo(object);
    reportingErrors([&] { emit kpzLoaded(compact(object), false); });
}

void LKiroSession::asyncLoadingCanceling()
{
    emitError(CancelledError, QStringLiteral("cancel async loading"));
}

// Sending -----------------------------------------------------------------------

bool LKiroSession::requireState(State required) const
{
    if (state() == required)
        return true;
    qDebug() << "invalid state" << int(state()) << "required" << int(required);
    return false;
}

// Writes the bytes as given, so a caller with a foreign payload runs it through loggablePayload
// first. The length limit is read from the options on each call, and a changed setting applies to
// the next packet.
void LKiroSession::logData(const QByteArray &bytes)
{
    PacketLog::setMaxDataLength(SessionOptions::current().maxLogDataLen);
    PacketLog::data(bytes);
}

void LKiroSession::handshake(int)
{
    checkThread();
    if (!requireState(Active) || !m_packetIO.device())
        return;

    // Bit 0 announces the hash, bit 1 the digest, and the payload must match. With hash 77 and a
    // password, attr is 3 and the payload 1, 77, digest; with only the password, attr is 2 and the
    // payload 1, digest.
    const qint32 attr = (m_dataHash != 0 ? 1 : 0) | (!m_password.isEmpty() ? 2 : 0);
    const PacketHeader header = m_packetIO.packetHeader(LKiroPacketType::INIT_REQ, attr);
    m_packetIO.writeHeader(header);
    PacketLog::header(header, PacketDirection::outgoing);

    QJsonObject log;
    m_packetIO.writeInt(1);
    log.insert(QStringLiteral("version"), 1);
    if (attr & 1) {
        m_packetIO.writeInt(m_dataHash);
        log.insert(QStringLiteral("dataHash"), m_dataHash);
    }
    if (attr & 2) {
        // The digest binds the password to this very packet (its sequence
        // number), so a recorded INIT_REQ cannot be replayed as is.
        const QByteArray digest = PacketIO::initDigest(m_password, header);
        m_packetIO.writeBytes(digest);
        log.insert(QStringLiteral("cryptoHashLen"), digest.size());
    }
    logData(compact(log));
}

bool LKiroSession::commandPermitted(int entityId, bool query)
{
    Auth::AccessRights::Enum right = Auth::AccessRights::Editor;
    // permitsCommand also fills in the right, which decides on queries next: one is let through
    // from Reviewer upwards even where a command is not. The same value goes into the warning.
    if (permitsCommand(entityId, &right))
        return true;
    if (query && right >= Auth::AccessRights::Reviewer)
        return true;
    qWarning().noquote() << QStringLiteral("command refused: entity %1, right %2")
                                .arg(entityId)
                                .arg(QLatin1String(QMetaEnum::fromType<Auth::AccessRights::Enum>().valueToKey(right)));
    return false;
}

// Returns the items that may be sent, in their order. Refused ones are released here and answered
// with an error acknowledgement, so the caller must not touch an item that is missing from the
// result.
QVector<Zenkot::SynItem *> LKiroSession::withoutRefused(const QVector<Zenkot::SynItem *> &items)
{
    QVector<Zenkot::SynItem *> kept;
    kept.reserve(items.size());
    for (Zenkot::SynItem *item : items) {
        // Only set, reset and run on an addressed item need the right; everything else, null
        // pointers included, is kept.
        const bool command = item && item->address()
            && (item->action == Zenkot::Action::set || item->action == Zenkot::Action::reset
                || item->action == Zenkot::Action::run);
        if (!command || commandPermitted(item->address()->id, item->query)) {
            kept.append(item);
            continue;
        }
        // The unit learns of the refusal as of any failed request, once the
        // caller's command has returned.
        const QUuid request = item->requestId();
        QExplicitlySharedDataPointer<Zenkot::AckItem> ack(new Zenkot::AckItem(&request, qint64(0)));
        // The address is copied because the item may be gone by the time the queued
        // acknowledgement is delivered.
        ack->setAddress(new Zenkot::Address(*item->address()));
        auto *error = new Zenkot::DefaultAckError;
        error->code = -1;
        error->message = QStringLiteral("command refused");
        ack->setError(error);
        // The temporary takes a reference and gives it up at the end of the scope, which deletes
        // the item if nobody else holds it.
        QExplicitlySharedDataPointer<Zenkot::SynItem> drop(item);
        // The lambda holds its own reference to the acknowledgement until it runs. With this
        // session as the context object, the call is dropped if the session is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, ack] { toVariables([&](VariableManager &manager) { manager.receiveAckItem(*ack); }); },
            Qt::QueuedConnection);
    }
    return kept;
}

void LKiroSession::sendVariables(const QVector<Variable> &variables, bool request, bool rawData)
{
    checkThread();
    if (!request) {
        QVector<Variable> permitted;
        permitted.reserve(variables.size());
        for (const Variable &variable : variables) {
            // The entity id sits above the low eight bits of the key: key 4613 (0x1205) belongs to
            // entity 18.
            if (commandPermitted(int(variable.key() >> 8), variable.isQuery()))
                permitted.append(variable);
        }
        // With one of three variables refused, the call repeats itself with the other two and this
        // round ends; with all refused, nothing is written. The normal path below thus always
        // works on an unfiltered list.
        if (permitted.size() != variables.size()) {
            if (!permitted.isEmpty())
                sendVariables(permitted, request, rawData);
            return;
        }
    }
    if (!requireState(Ready) || !m_packetIO.device())
        return;
    // A controller takes variables as they are; requests are the gateway's.
    if (m_kpzType == ProjectType::server)
        request = false;

    const PacketHeader header = m_packetIO.packetHeader(LKiroPacketType::COMMAND_REQ, 0);
    m_packetIO.writeHeader(header);
    PacketLog::header(header, PacketDirection::outgoing);
    // The count goes ahead of the variables and must equal the number written in the loop, since
    // the receiver has no other way to find the end of the packet.
    m_packetIO.writeInt(variables.size());
    QJsonArray log;
    for (const Variable &variable : variables) {
        log.append(variable.toJson(request, rawData));
        m_packetIO.writeVariable(variable, request, rawData);
    }
    logData(compact(log));
}

void LKiroSession::upload(const QByteArray &data, const QString &name)
{
    checkThread();
    if (!requireState(Ready) || !m_packetIO.device())
        return;
    // Bit 0 says that a name precedes the four words. A named upload of 10 bytes has attr 3 and
    // sends the name, 0, 10, 1, 0 and then the bytes.
    const PacketHeader header = m_packetIO.packetHeader(LKiroPacketType::UPLOAD_REQ, name.isEmpty() ? 2 : 3);
    m_packetIO.writeHeader(header);
    PacketLog::header(header, PacketDirection::outgoing);
    if (!name.isEmpty())
        m_packetIO.writeCString(name.toLocal8Bit());
    m_packetIO.writeInt(0);
    m_packetIO.writeInt(data.size());
    m_packetIO.writeInt(1);
    m_packetIO.writeInt(0);
    m_packetIO.writeBytes(data);
}

void LKiroSession::send(const QVector<Zenkot::SynItem *> &sent)
{
    checkThread();
    const QVector<Zenkot::SynItem *> items = withoutRefused(sent);
    // An empty result from a non-empty list means that all items were refused, so no packet goes
    // out. A list that was empty from the start does not stop here.
    if (items.isEmpty() && !sent.isEmpty())
        return;
    if (!m_packetIO.device()) {
        // Taken over all the same: the items nobody else holds go now.
        for (Zenkot::SynItem *item : items)
            QExplicitlySharedDataPointer<Zenkot::SynItem> drop(item);
        return;
    }
    for (Zenkot::SynItem *item : items) {
        if (!item)
            continue;
        if (m_sender) {
            // Each item gets a sender object of its own; m_sender stays with the session for the
            // next call. This happens before packing, so that the packed items carry their sender.
            item->setSender(new Auth::Sender(*m_sender));
        } else {
            auto *data = new Auth::SenderUserData;
            data->displayName = m_client ? m_client->description(true) : QString();
            // Without a sender set, the items name a user with id -1, shown under the client's
            // description.
            data->id = -1;
            item->setSender(new Auth::Sender(Auth::SenderType::User, data));
        }
    }

    const PacketHeader header = m_packetIO.packetHeader(LKiroPacketType::ZENKOT_SYN, 0);
    m_packetIO.writeHeader(header);
    PacketLog::header(header, PacketDirection::outgoing);
    const QByteArray payload = Zenkot::SynPacket::pack(items, SessionOptions::current().clearsRequestIds());
    m_packetIO.writeBytes(payload);
    logData(loggablePayload(payload));
}

// Acknowledgements are not sent by this session: they are taken over and released, and those that
// nobody else holds are deleted.
void LKiroSession::sendAck(const QVector<Zenkot::AckItem *> &acks)
{
    for (Zenkot::AckItem *ack : acks)
        QExplicitlySharedDataPointer<Zenkot::AckItem> drop(ack);
}

// Receiving ---------------------------------------------------------------------

void LKiroSession::closeClient()
{
    if (m_client)
        m_client->closeDevice(false);
}

void LKiroSession::unpackData()
{
    // A ready-read while a packet is half read (the archive wait runs
    // events) is served by the loop below.
    if (m_unpacking)
        return;
    m_unpacking = true;
    // Keeps the client and its device alive if a handler stops the transfer.
    const QSharedPointer<ClientBase> client = m_client;
    try {
        // The device is asked for anew before each packet, since a handler may have stopped the
        // transfer and taken it away.
        while (m_packetIO.device() && m_packetIO.device()->bytesAvailable() > 0) {
            if (handlePacket() == Read::Stop)
                break;
        }
    } catch (const std::ios_base::failure &failure) {
        qCritical() << failure.what();
        if (client)
            client->closeDevice(false);
    } catch (const SessionError &error) {
        reportSessionError(error);
    }
    m_unpacking = false;
}

// Reads exactly one packet. Stop means that the stream cannot be followed any further and the
// client has been closed.
LKiroSession::Read LKiroSession::handlePacket()
{
    const PacketHeader header = m_packetIO.readHeader();
    PacketLog::header(header, PacketDirection::incoming);
    if (!PacketIO::headerSignature(header.sig)) {
        closeClient();
        return Read::Stop;
    }
    const State expected = header.type == LKiroPacketType::INIT_RSP ? Active : Ready;
    // A packet in the wrong state is logged and still handled: its payload has to be read off in
    // any case to reach the next header.
    if (state() != expected)
        qWarning() << "KIRO3: invalid state" << int(state()) << "required" << int(expected);

    // Each case must consume its whole payload, even one nobody uses, or the rest would be read as
    // the next header. A new type needs its layout here and in LKiroFrame::read; one that is not
    // listed closes the connection.
    switch (header.type) {
    case LKiroPacketType::INIT_RSP:
        handleInitResponse(header);
        break;
    case LKiroPacketType::COMMAND_RSP:
    case LKiroPacketType::UPLOAD_RSP:
        m_packetIO.readInt();
        m_packetIO.readInt();
        break;
    case LKiroPacketType::STATE_IND:
        handleStateIndication();
        break;
    case LKiroPacketType::ENTITY_RSP: {
        m_packetIO.readInt();
        const qint32 count = m_packetIO.readInt();
        for (qint32 i = 0; i < count; ++i) {
            m_packetIO.readInt();
            m_packetIO.readInt();
            m_packetIO.readString();
        }
        break;
    }
    case LKiroPacketType::ZENKOT_SYN:
        handleSynPacket();
        break;
    case LKiroPacketType::ZENKOT_ACK:
        handleAckPacket();
        break;
    case LKiroPacketType::SUBSCRIBE_RSP:
    case LKiroPacketType::UNSUBSCRIBE_RSP:
        break;
    case LKiroPacketType::ZENKOT_ITEM:
        handleSynItem();
        break;
    case LKiroPacketType::DIR_BROKER_MSG:
        handleBrokerMessage();
        break;
    case LKiroPacketType::KPZ_HASH_IND:
    {
        const QByteArray hash = m_packetIO.readBytes();
        reportingErrors([&] { emit kpzHashChanged(hash); });
        break;
    }
    default:
        qCritical() << "KIRO3: bad type" << LKiroPacketType::Enum(header.type);
        closeClient();
        return Read::Stop;
    }
    return Read::Next;
}

void LKiroSession::handleInitResponse(const PacketHeader &header)
{
    QJsonObject log;
    const qint32 result = m_packetIO.readInt();
    log.insert(QStringLiteral("result"), result);
    if (result != 0) {
        // The old values are cleared before the failure is announced, so handlers of kpzLoaded do
        // not find them.
        variableManager()->clear();
        QJsonObject error = peerError(InvalidPasswordError, QStringLiteral("invalid password"));
        // Marks the report as a wrong password, with the subject taken from the client's own
        // failure.
        if (m_client)
            LoadFailure(LoadFailure::WrongPassword, m_client->failure().subject).writeTo(error);
        log.insert(QStringLiteral("error"), error);
        logData(compact(log));
        reportingErrors([&] { emit kpzLoaded(compact(error), false); });
        // A wrong password stays wrong: no reconnecting with it.
        if (m_client)
            m_client->setReconnectInterval(0);
    } else if (header.attr & 1) {
        variableManager()->clear();
        // The hash precedes the archive on the wire but is stored only after readBytes returns. If
        // that call throws halfway, m_dataHash keeps its former value for the next handshake.
        const qint32 hash = m_packetIO.readInt();
        log.insert(QStringLiteral("dataHash"), hash);
        const QByteArray archive = m_packetIO.readBytes(archiveWait);
        // Claimed on the next handshake only once the whole archive is here.
        if (looksLikeArchive(archive))
            m_dataHash = hash;
        else
            qWarning() << "KIRO3: the project archive is no ZIP archive; its hash is not kept";
        logData(compact(log));
        reportingErrors([&] { emit kpzLoaded(archive, true); });
    } else {
        // No archive was sent: kpzLoaded is not emitted, and the variables and the hash stay as
        // they are.
        logData(compact(log));
    }
    // Ready follows the emission of kpzLoaded, so handlers connected directly see the archive
    // before sendVariables and upload are let through.
    reportingErrors([this] { setState(Ready); });
}

template<typename Delivery>
void LKiroSession::toVariables(Delivery &&delivery)
{
    reportingErrors([&] {
        // The lock is taken inside the lambda, so an exception from the delivery releases the
        // mutex on its way out, before it gets to reportingErrors.
        QMutexLocker lock(variableManager()->mutex());
        delivery(*variableManager());
    });
}

template<typename Packet>
bool LKiroSession::readJsonPayload(Packet &packet, const char *unreadable)
{
    // The bytes are taken off the stream before parsing, so unreadable JSON costs only this packet
    // and the next one still starts in the right place. A JsonError from parsing or from fill ends
    // in false.
    const QByteArray bytes = m_packetIO.readBytes();
    logData(loggablePayload(bytes));
    try {
        packet.fill(parseObject(bytes));
        return true;
    } catch (const JsonError &error) {
        qCritical().noquote() << unreadable << error.message();
        return false;
    }
}

void LKiroSession::handleStateIndication()
{
    const qint32 count = m_packetIO.readInt();
    QJsonArray log;
    for (qint32 i = 0; i < count; ++i) {
        const Variable variable = m_packetIO.readVariable();
        log.append(variable.toJson(false, false));
        // Delivered one by one as they are read: the mutex is not held while waiting for the
        // device, and a read that fails later leaves the earlier variables delivered.
        toVariables([&](VariableManager &manager) { manager.receiveVariable(variable); });
    }
    logData(compact(log));
}

void LKiroSession::handleSynPacket()
{
    const QByteArray bytes = m_packetIO.readBytes();
    logData(loggablePayload(bytes));
    // Item by item where the scan can: the first state of a large site is a
    // packet whose parsed document is several times its text.
    const JsonSectionScan scan = scanJsonSection(bytes, QLatin1String("items"));
    if (scan.found) {
        for (const JsonSectionScan::Item &span : scan.items) {
            bool parsed = false;
            const QJsonValue element = parseJsonSectionItem(bytes, span, &parsed);
            if (!parsed) {
                // Ruled out by the scan; should Qt refuse it, named as before.
                QJsonObject ignored;
                // Parses the whole packet again only to get the fault reported. Items before this
                // one have already been delivered.
                liveObject(bytes, QStringLiteral("in an unreadable packet of items"), ignored);
                return;
            }
            readLivePacketItem(element);
        }
        return;
    }
    // Reached when the scan found no items section: the whole document is parsed. Missing or null
    // items end quietly, while any other value that is no array is reported.
    QJsonObject packet;
    if (!liveObject(bytes, QStringLiteral("in an unreadable packet of items"), packet))
        return;
    const QJsonValue items = packet.value(QStringLiteral("items"));
    if (items.isUndefined() || items.isNull())
        return;
    if (!items.isArray()) {
        DroppedValues::report(QtDebugMsg, QStringLiteral("in an unreadable packet of items"),
                              QStringLiteral("items is not an array"));
        return;
    }
    // Each item on its own: one that does not read goes, the others pass.
    for (const QJsonValue &element : items.toArray())
        readLivePacketItem(element);
}

void LKiroSession::readLivePacketItem(const QJsonValue &element)
{
    // A null element is skipped without a report, unlike other values that are no object.
    if (element.isNull())
        return;
    Zenkot::SynItem item;
    if (readLiveItem(element, item))
        toVariables([&](VariableManager &manager) { manager.receiveSynItem(item); });
}

void LKiroSession::handleAckPacket()
{
    // A negative code has no JSON after it, the same rule as in LKiroFrame::read; trying to read
    // bytes here would run into the next packet.
    if (m_packetIO.readInt() < 0)
        return;
    Zenkot::AckPacket packet;
    if (!readJsonPayload(packet, "KIRO3: unreadable acknowledgements:"))
        return;
    for (const auto &ack : qAsConst(packet.items)) {
        if (ack)
            toVariables([&](VariableManager &manager) { manager.receiveAckItem(*ack); });
    }
}

// The payload is a single item as the root object, without the items array of a ZENKOT_SYN packet;
// from there on it is checked and delivered in the same way.
void LKiroSession::handleSynItem()
{
    const QByteArray bytes = m_packetIO.readBytes();
    logData(loggablePayload(bytes));
    QJsonObject object;
    if (!liveObject(bytes, QStringLiteral("in an unreadable item"), object))
        return;
    Zenkot::SynItem item;
    if (readLiveItem(object, item))
        toVariables([&](VariableManager &manager) { manager.receiveSynItem(item); });
}

// Fills object only when it returns true. Otherwise the reason has already been reported under the
// given subject, so callers simply return.
bool LKiroSession::liveObject(const QByteArray &bytes, const QString &subject, QJsonObject &object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        DroppedValues::report(QtDebugMsg, subject, QStringLiteral("malformed JSON (%1)").arg(error.errorString()));
        return false;
    }
    if (!document.isObject()) {
        DroppedValues::report(QtDebugMsg, subject, QStringLiteral("not a JSON object"));
        return false;
    }
    object = document.object();
    return true;
}

// On false the item may be partly filled and must not be delivered; the reason has been reported.
// An item without an address passes if all its values read whole.
bool LKiroSession::readLiveItem(const QJsonValue &element, Zenkot::SynItem &item)
{
    if (!element.isObject()) {
        DroppedValues::report(QtDebugMsg, QStringLiteral("in an unreadable item"), QStringLiteral("not a JSON object"));
        return false;
    }
    const QJsonObject object = element.toObject();
    // A value from outside that does not read whole is dropped, and named:
    // passed on, its unit would show a defaulted value.
    QStringList reasons;
    {
        // The collector lives only for the fill, and its texts are copied out before the block
        // ends. A single text is enough to drop the item.
        const ReadReports::Collector reports;
        item.fill(object);
        reasons = reports.texts();
    }
    const Zenkot::Address *address = item.address();
    const QString subject = address ? QStringLiteral("of class %1 for entity %2").arg(address->classId).arg(address->id)
                                    : QStringLiteral("in an item without address");
    if (!reasons.isEmpty()) {
        DroppedValues::report(QtWarningMsg, subject, reasons.join(QStringLiteral("; ")));
        return false;
    }
    // Checked after the values, so an item with both faults is reported once, as a warning about
    // its values.
    if (address && !Zenkot::hasClassKey(address->classId)) {
        DroppedValues::report(QtDebugMsg, subject, QStringLiteral("unknown function"));
        return false;
    }
    return true;
}

void LKiroSession::handleBrokerMessage()
{
    const QString topic = m_packetIO.readString();
    PacketLog::topic(topic);
    const QByteArray payload = m_packetIO.readBytes();
    // The topic takes part in what may be shown, and the result then goes through the masking of
    // JSON members as well.
    logData(loggablePayload(PacketLog::loggable(topic, payload)));
    // The local pointer keeps the manager, and with it the locked mutex, alive if a handler stops
    // the transfer during dispatch. Without a manager the message has been read off and logged,
    // and goes no further.
    if (const QSharedPointer<MQTTManagerObject> manager = m_mqttManager) {
        reportingErrors([&] {
            QMutexLocker lock(manager->mutex());
            manager->dispatch(topic, payload);
        });
    }
}

} // namespace Quor::Ferlo::Synchronizer
