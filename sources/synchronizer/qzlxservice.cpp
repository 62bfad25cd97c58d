/*
 * Serves a project archive to a session in the same process as a controller would: the session
 * writes request packets into this device and reads the answers from it. Written bytes land on the
 * input tape, whose readyRead drives unpackData; answers go to the output tape, whose readyRead is
 * passed on as the device's own. A start fetches and loads the archive unless one is still held,
 * opens the tapes and then runs the broker socket or the timer of the local emulation. INIT_REQ is
 * answered first, and only then does the emulation send its initial state.
 */
#include "synchronizer/qzlxservice.h"

#include "app/utilities.h"
#include "bam/requests/blockingrequests.h"
#include "synchronizer/clientbase.h"
#include "synchronizer/initializer.h"
#include "synchronizer/ilocalgatewaymodel.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/loadedprojects.h"
#include "synchronizer/localgatewayemulation.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/zlxreceivepath.h"
#include "zenkot/bundleitem.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QMutex>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QStandardPaths>
#include <QThread>

#include <ios>

namespace Quor::Ferlo::Synchronizer {

const char QZlxService::archiveTopic[] = "Project/+/Kpz";

namespace {

// What a drained output tape may keep of the room it grew to.
constexpr int drainedTapeRoom = 1 << 20;

// A function-local static is built on first use, so a factory may be registered even while other
// static objects are being initialized.
QMutex &factoryMutex()
{
    static QMutex mutex;
    return mutex;
}

QZlxService::GatewayModelFactory &gatewayModelFactory()
{
    static QZlxService::GatewayModelFactory factory;
    return factory;
}

} // namespace

void QZlxService::setGatewayModelFactory(GatewayModelFactory factory)
{
    QMutexLocker lock(&factoryMutex());
    gatewayModelFactory() = std::move(factory);
}

QZlxService::QZlxService(QObject *parent)
    : QAbstractService(parent),
      m_sendPath(m_reader, m_writer, m_mqttSocket, *variableManager())
{
    connect(this, &QAbstractService::running, this, &QZlxService::connected);
    connect(this, &QAbstractService::stopped, this, &QZlxService::disconnected);
    connect(this, &QAbstractService::canceled, this, &QZlxService::canceled);
    connect(this, &QZlxService::requestInitial, this, &QZlxService::prepareInitial);
    // Reader and writer stay bound to the tapes until the destructor; a start or stop of the
    // service only opens and closes the tapes.
    m_reader.setDevice(&m_inputTape);
    m_writer.setDevice(&m_outputTape);
}

QZlxService::~QZlxService()
{
    disconnect(this, &QAbstractService::running, this, &QZlxService::connected);
    disconnect(this, &QAbstractService::stopped, this, &QZlxService::disconnected);
    disconnect(this, &QAbstractService::canceled, this, &QZlxService::canceled);
    disconnect(this, &QZlxService::requestInitial, this, &QZlxService::prepareInitial);
    m_reader.takeDevice();
    m_writer.takeDevice();
    for (QMetaObject::Connection &wire : m_brokerWires)
        disconnect(wire);
    // The queues own their entries as raw pointers, so those still waiting for the conveyor are
    // deleted here.
    qDeleteAll(m_ackQueue);
    qDeleteAll(m_itemQueue);
    LoadedProjects::withdraw(this);
}

void QZlxService::startSource(ZlxSrcType::Enum type, const QString &location, const QString &password, bool useProxy,
                              int attempts)
{
    // Stored before start(), which reads the type to choose the wiring; the fetch then uses the
    // other fields.
    m_type = type;
    m_location = location;
    m_password = password;
    m_useProxy = useProxy;
    m_attempts = attempts;
    start(QString(), QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void QZlxService::start(const QString &text, QIODevice::OpenMode mode)
{
    // Wired before the base start, so that the socket's signals find their receivers however early
    // they come.
    if (m_type == ZlxSrcType::BROKER)
        rewireForBroker(true);
    QAbstractService::start(text, mode);
}

void QZlxService::stop()
{
    // Rewired before the base stop: the socket's disconnected no longer reaches the client, and
    // the service's stopped is tied to deviceDone again, so the two do not both report the end.
    if (m_type == ZlxSrcType::BROKER)
        rewireForBroker(false);
    QAbstractService::stop();
}

void QZlxService::canceled()
{
    if (m_type == ZlxSrcType::BROKER)
        rewireForBroker(false);
}

// With a broker the device counts as up when the MQTT socket connects, not when the service runs.
// While on is true, deviceInit and deviceDone therefore hang on the socket's signals; otherwise
// they hang on running and stopped. Each call first removes what an earlier one made, so it may be
// repeated in either direction.
void QZlxService::rewireForBroker(bool on)
{
    ClientBase *client = qobject_cast<ClientBase *>(parent());
    for (QMetaObject::Connection &wire : m_brokerWires)
        disconnect(wire);
    m_brokerWires.clear();
    if (client) {
        // Removed in both directions first, so that the wires are never doubled.
        disconnect(this, &QAbstractService::stopped, client, &ClientBase::deviceDone);
        disconnect(this, &QAbstractService::running, client, &ClientBase::deviceInit);
    }
    if (!on) {
        if (client) {
            connect(this, &QAbstractService::running, client, &ClientBase::deviceInit);
            connect(this, &QAbstractService::stopped, client, &ClientBase::deviceDone);
        }
        return;
    }
    if (client)
        m_brokerWires << connect(&m_mqttSocket, &QMqttSocket::connected, client, &ClientBase::deviceInit)
                      << connect(&m_mqttSocket, &QMqttSocket::disconnected, client, &ClientBase::deviceDone);
    // These two do not depend on a ClientBase parent: the service itself subscribes and takes in
    // the messages.
    m_brokerWires << connect(&m_mqttSocket, &QMqttSocket::connected, this, &QZlxService::mqttInit)
                  << connect(&m_mqttSocket, &QMqttSocket::recvMessage, this, &QZlxService::recvMessage);
    // DefaultProxy follows the proxy set for the application, while NoProxy connects directly even
    // if one is set.
    if (QSslSocket *socket = m_mqttSocket.sslSocket())
        socket->setProxy(m_useProxy ? QNetworkProxy(QNetworkProxy::DefaultProxy)
                                    : QNetworkProxy(QNetworkProxy::NoProxy, QString(), 0, QString(), QString()));
}

// The pointer is handed to the download and cleared when that returns, so a non-null one means a
// fetch is still waiting and can be told to exit. The result speaks of that fetch alone: it is
// false without one, even if a broker socket was aborted just before.
bool QZlxService::abortLoading()
{
    if (m_type == ZlxSrcType::BROKER) {
        if (QSslSocket *socket = m_mqttSocket.sslSocket())
            socket->abort();
    }
    if (m_pendingFetch) {
        m_pendingFetch->exit(-1);
        return true;
    }
    return false;
}

// An empty archive is the mark of "nothing loaded": the next start fetches again, and a stop
// releases the project. Clearing it before a stop thus turns a restart into a full unload.
void QZlxService::clearArchive()
{
    m_archiveCrc = 0;
    m_archive.clear();
}

QString QZlxService::sourceDescription() const
{
    if (m_type == ZlxSrcType::BROKER) {
        // The const_cast is there to call sslSocket(); the socket is only read. Address and port
        // are those of the local end, not of the broker.
        if (const QSslSocket *socket = const_cast<QMqttSocket &>(m_mqttSocket).sslSocket())
            return QStringLiteral("%1:%2").arg(socket->localAddress().toString()).arg(socket->localPort());
    }
    return QStringLiteral("undefined source");
}

// Engineries are searched before subgineries. Both the index range and the record pointer are
// checked, so an id found in neither list gives an empty name, as does a call before project and
// index exist.
QString QZlxService::entityTypeName(int entityId) const
{
    if (!m_project || !m_projectIndex)
        return QString();
    const int enginery = m_projectIndex->engineryIndex(entityId);
    if (enginery >= 0 && enginery < m_project->engineries.size() && m_project->engineries.at(enginery))
        return QString::fromLatin1(
            QMetaEnum::fromType<Bam::EngineryType::Enum>().valueToKey(m_project->engineries.at(enginery)->type));
    const int subginery = m_projectIndex->subgineryIndex(entityId);
    if (subginery >= 0 && subginery < m_project->subgineries.size() && m_project->subgineries.at(subginery))
        return QString::fromLatin1(
            QMetaEnum::fromType<Bam::SubgineryType::Enum>().valueToKey(m_project->subgineries.at(subginery)->type));
    return QString();
}

// Answers wait on the output tape and not in a QIODevice buffer, so an unbuffered device has to
// report the tape's own count.
qint64 QZlxService::bytesAvailable() const
{
    if (openMode() & QIODevice::Unbuffered)
        return m_outputTape.bytesAvailable();
    return QAbstractService::bytesAvailable();
}

// Reads of the session are served from the output tape. The limit of 1 << 20 is 1048576 bytes: a
// fully read tape with room for 40 MiB gives it up, one with 64 KiB keeps it for the next packets.
// Unread bytes keep the buffer in place.
qint64 QZlxService::readData(char *data, qint64 maxSize)
{
    const qint64 read = m_outputTape.read(data, maxSize);
    // The initial state of a large project passes as one burst of tens of
    // megabytes: once read, the tape lets go of the room it grew to.
    if (m_outputTape.bytesAvailable() == 0 && m_outputTape.buffer().capacity() > drainedTapeRoom)
        m_outputTape.buffer() = QByteArray();
    return read;
}

// The opposite direction: requests of the session are stored on the input tape, whose readyRead
// leads to unpackData.
qint64 QZlxService::writeData(const char *data, qint64 length)
{
    return m_inputTape.write(data, length);
}

// Fills m_archive from the chosen source, or returns false. The caller resets m_failure
// beforehand, so branches that return without setting it leave it in that reset state.
bool QZlxService::acquireArchive()
{
    switch (m_type) {
    case ZlxSrcType::CLOUD:
    case ZlxSrcType::BROKER: {
        QUrl url(m_location, QUrl::TolerantMode);
        // DecodedMode takes the password literally, so that a percent sign in it is not read as
        // the start of an escape.
        url.setPassword(m_password, QUrl::DecodedMode);
        const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        cache.mkpath(QStringLiteral("."));
        // Clamped before the cast: -1 would otherwise become 4294967295 attempts.
        const unsigned int attempts = unsigned(qMax(0, m_attempts));
        std::unique_ptr<QString> error;
        int code = 0;
        // Taken once, so that the fetch, the socket that outlives it and the failure
        // classification all go by the same policy.
        const TlsPolicy policy = Bam::requestTlsPolicy();
        // The bytes go to the archive; the cache file names are never written.
        if (m_type == ZlxSrcType::CLOUD) {
            error = Bam::downloadOverHttp(url, QByteArray(), QByteArray(), cache.filePath(QStringLiteral("cloud")),
                                          &m_pendingFetch, attempts, &m_archive, &code, &policy);
        } else {
            // The socket keeps the broker connection after the fetch and
            // reconnects on its own: it checks the broker as the fetch did.
            m_mqttSocket.setTlsPolicy(policy);
            error = Bam::downloadOverMqtt(url, &m_mqttSocket, {QString::fromLatin1(archiveTopic)},
                                          cache.filePath(QStringLiteral("broker")), &m_pendingFetch, attempts,
                                          &m_archive, &code, &policy);
        }
        // Must not outlast the fetch, because abortLoading() calls exit() on any non-null pointer
        // it finds here.
        m_pendingFetch = nullptr;
        // An aborted download is not described as a failure, yet the function still returns false
        // for it.
        if (error && code != Bam::DownloadAborted) {
            // QUrl::port() is -1 when the location names no port: "example:8883" keeps its port in
            // the text, "example" stands alone.
            const QString host = url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
            m_failure = m_type == ZlxSrcType::CLOUD ? LoadFailure::ofHttpError(code, url.host(), policy)
                                                    : LoadFailure::ofMqttError(code, url.host(), policy);
            // The user reads which server: with its port where it has one.
            if (m_failure.cause == LoadFailure::NoAnswer || m_failure.cause == LoadFailure::WrongPassword
                || m_failure.cause == LoadFailure::NoProject)
                m_failure.subject = host;
        }
        return !error;
    }
    case ZlxSrcType::EMBEDDED:
    case ZlxSrcType::FILE: {
        QFile file(m_location);
        // Tested apart from open(), so that a missing file and one that cannot be read give
        // different causes.
        if (!file.exists()) {
            m_failure = LoadFailure(LoadFailure::FileNotFound, m_location);
            return false;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            m_failure = LoadFailure(LoadFailure::FileUnreadable, m_location);
            return false;
        }
        m_archive = file.readAll();
        file.close();
        return true;
    }
    default:
        return false;
    }
}

// Parses the archive into project records, swaps them in, publishes them and then prepares what
// the source type needs. For a broker that is the index alone; the other sources also read the
// Hardware part and run the Initializer.
bool QZlxService::loadProject()
{
    const bool broker = m_type == ZlxSrcType::BROKER;
    const FirmwarePartFlags parts = broker ? FirmwarePartFlags(FirmwareParts::Equipment)
                                           : FirmwarePartFlags(FirmwareParts::Equipment | FirmwareParts::Hardware);
    QSharedDataPointer<Bam::Root> loaded;
    SectionFlags read;
    {
        QEventLoop loop;
        KpzDataLoader loader(&loop, &m_archive, parts, false);
        if (loader.runInThread(500) || loader.failed()) {
            m_failure = loader.failure();
            return false;
        }
        // Root and section flags are copied out here, because the loader and its loop end with
        // this scope.
        loaded = loader.root();
        read = loader.readSections();
    }
    // The model was built from the old project, so it is released before that project is replaced.
    // The old index goes as well, since it describes records that are no longer current.
    m_entities.reset();
    m_project = loaded;
    m_projectIndex.reset();
    // The session in this process reads the same archive next: it takes
    // these records rather than holding a second copy. A section read as
    // empty is left to it, so that its own load names the section.
    LoadedProjects::publish(this, m_archive, m_project, read);
    if (broker) {
        m_projectIndex.reset(new Bam::ProjectIndex(*m_project));
        return true;
    }
    QEventLoop loop;
    Initializer initializer(&loop, this);
    // A failure here comes after the publishing, so it has to be undone too: otherwise the session
    // could take over records of a project that did not start.
    if (initializer.runInThread(100) || initializer.failed()) {
        m_entities.reset();
        m_project = QSharedDataPointer<Bam::Root>();
        LoadedProjects::withdraw(this);
        return false;
    }
    return true;
}

void QZlxService::dropArchive()
{
    m_pendingFetch = nullptr;
    clearArchive();
    LoadedProjects::withdraw(this);
}

// Runs in two ways: with a held archive it only reopens the channels, without one it fetches and
// loads first. The tapes open after loading has succeeded, so no request is unpacked against a
// half-loaded project.
bool QZlxService::startService(const QString &text)
{
    Q_UNUSED(text);
    const bool broker = m_type == ZlxSrcType::BROKER;
    // A fresh id for each run: it goes into the broker subscriptions and marks the delayed initial
    // state, so that one from an earlier run can be told apart.
    m_session = QUuid::createUuid();
    if (!m_archive.isEmpty()) {
        // A restart that kept the archive: project, index and model stay.
        if (!broker)
            variableManager()->resetInitial();
    } else {
        if (!broker)
            variableManager()->clear();
        // A failed step leaves no archive: the next start must fetch and load
        // again rather than take unchecked bytes for a loaded project.
        m_failure = LoadFailure();
        if (!acquireArchive() || !loadProject()) {
            dropArchive();
            return false;
        }
    }
    // Computed on both paths; the handshake compares it with the session's checksum to decide
    // whether the archive has to be sent.
    m_archiveCrc = crc32(m_archive.constData(), m_archive.size());

    // Each connect from here on has its disconnect in stopService(); one left over would run its
    // slot twice per signal after a restart.
    connect(&m_inputTape, &QIODevice::readyRead, this, &QZlxService::unpackData);
    // Truncate empties the tape, so the remains of a packet from an earlier run are not parsed as
    // a new header.
    m_inputTape.open(QIODevice::ReadWrite | QIODevice::Truncate);
    // Signal to signal: the session listens to the service and learns this way that answers are
    // waiting on the tape.
    connect(&m_outputTape, &QIODevice::readyRead, this, &QIODevice::readyRead);
    m_outputTape.open(QIODevice::ReadWrite | QIODevice::Truncate);

    if (broker) {
        // The fetch left its MQTT session open on this socket: adopted here.
        m_mqttSocket.open();
    } else {
        // Qt calls slots in the order of connection, so each 100 ms round handles variables before
        // acknowledgements and items.
        connect(&m_conveyorTimer, &QTimer::timeout, this, &QZlxService::processVarDelayConveyor);
        connect(&m_conveyorTimer, &QTimer::timeout, this, &QZlxService::processZnkDelayConveyor);
        m_conveyorTimer.start(100);
    }
    return true;
}

// Takes the start apart and uses the archive to tell what follows. While it is held, project,
// index, model and queued items stay for a restart; once it has been cleared, they are released
// and the published records withdrawn.
void QZlxService::stopService()
{
    const bool broker = m_type == ZlxSrcType::BROKER;
    if (broker) {
        m_mqttSocket.close(true);
    } else {
        m_conveyorTimer.stop();
        disconnect(&m_conveyorTimer, &QTimer::timeout, this, &QZlxService::processVarDelayConveyor);
        disconnect(&m_conveyorTimer, &QTimer::timeout, this, &QZlxService::processZnkDelayConveyor);
    }
    m_outputTape.close();
    disconnect(&m_outputTape, &QIODevice::readyRead, this, &QIODevice::readyRead);
    m_inputTape.close();
    disconnect(&m_inputTape, &QIODevice::readyRead, this, &QZlxService::unpackData);

    if (!broker)
        variableManager()->resetReaders();

    if (m_archive.isEmpty()) {
        qDeleteAll(m_ackQueue);
        m_ackQueue.clear();
        qDeleteAll(m_itemQueue);
        m_itemQueue.clear();
        if (!broker)
            m_entities.reset();
        m_project = QSharedDataPointer<Bam::Root>();
        m_projectIndex.reset();
        LoadedProjects::withdraw(this);
    }
    // A null id makes prepareInitial() turn away a timer that is still pending from this run.
    m_session = QUuid();
}

// Builds the gateway model from the loaded project and hands it to the given thread. Without a
// registered factory the service runs without a new model; a broker source needs none, because its
// messages come from the broker.
void QZlxService::init(QThread *thread)
{
    if (m_type == ZlxSrcType::BROKER || !m_project)
        return;
    GatewayModelFactory factory;
    {
        QMutexLocker lock(&factoryMutex());
        // Copied under the lock and called outside it: the mutex is not recursive, so a factory
        // that registered another one would otherwise block itself.
        factory = gatewayModelFactory();
    }
    if (!factory)
        return;
    QSharedPointer<QObject> model = factory(this, *m_project);
    // Moved here because Qt lets an object be pushed to another thread only from the one it
    // currently lives in.
    if (model)
        model->moveToThread(thread);
    m_entities = model;
}

// The attribute bits of INIT_REQ say which fields follow: bit 0 a checksum, bit 1 a byte array.
// With flags 3 both are read, in this order; with 0 nothing is read and the archive is sent. A
// field that is present must be consumed even if its value is not used, or the next header would
// be read from the middle of it.
void QZlxService::handshake(int flags)
{
    bool current = false;
    if (flags & 0x1)
        current = quint32(m_reader.readInt()) == m_archiveCrc;
    // The session's credential digest is not checked in process.
    if (flags & 0x2)
        m_reader.readBytes();
    // Attribute 0 tells the session that its copy is current, and one zero word ends the answer.
    // Attribute 1 announces the checksum and the archive after that word.
    if (current) {
        m_writer.writeHeader(m_writer.packetHeader(LKiroPacketType::INIT_RSP, 0));
        m_writer.writeInt(0);
    } else {
        m_writer.writeHeader(m_writer.packetHeader(LKiroPacketType::INIT_RSP, 1));
        m_writer.writeInt(0);
        m_writer.writeInt(qint32(m_archiveCrc));
        m_writer.writeBytes(m_archive);
    }
    // The burst belongs to the run that answered this INIT: a stop or a
    // restart before the timer fires must not receive it.
    if (m_type != ZlxSrcType::BROKER)
        QTimer::singleShot(1, Qt::PreciseTimer, this, [this, session = m_session] { emit requestInitial(session); });
}

// The local emulation's delay queues: kept in time-stamp order, stable for
// equal stamps, and released by the conveyor when due.
void QZlxService::send(const QVector<Zenkot::SynItem *> &items)
{
    LocalGatewayEmulation::enqueue(m_itemQueue, items);
}

void QZlxService::sendAck(const QVector<Zenkot::AckItem *> &acks)
{
    LocalGatewayEmulation::enqueue(m_ackQueue, acks);
}

void QZlxService::sendVariables(const QVector<Variable> &variables, bool request, bool rawData)
{
    Q_UNUSED(request);
    Q_UNUSED(rawData);
    LocalGatewayEmulation::enqueue(m_variableQueue, variables);
}

void QZlxService::upload(const QByteArray &data, const QString &name)
{
    Q_UNUSED(data);
    Q_UNUSED(name);
}

QSharedPointer<MQTTManagerObject> QZlxService::mqttManager()
{
    return QSharedPointer<MQTTManagerObject>();
}

// Built anew for each packet or message, so it reflects the current run. The name lookup captures
// this, hence a state must not be kept beyond the life of the service.
ZlxRelayState QZlxService::relayState() const
{
    ZlxRelayState state;
    state.broker = m_type == ZlxSrcType::BROKER;
    state.hasProject = bool(m_project);
    state.projectId = m_project ? m_project->projectId() : 0;
    state.session = m_session;
    state.archiveCrc = m_archiveCrc;
    state.entityTypeName = [this](int entityId) { return entityTypeName(entityId); };
    return state;
}

// Runs on each connected signal of the socket, so a reconnect subscribes again, with the id of the
// run that is then current.
void QZlxService::mqttInit()
{
    if (!m_project)
        return;
    m_mqttSocket.subscribe(
        ZlxReceivePath::subscriptions(m_project->projectId(), m_session, SessionOptions::current().useTolvexProto));
}

// Messages are relayed through m_writer, so the session reads them from the output tape in the
// same way as answers to its requests.
void QZlxService::recvMessage(const QString &topic, const QByteArray &payload)
{
    ZlxReceivePath::recvMessage(m_writer, relayState(), m_hashSignalled, topic, payload);
}

void QZlxService::processVarDelayConveyor()
{
    LocalGatewayEmulation::processVarDelayConveyor(m_writer, m_variableQueue);
}

void QZlxService::processZnkDelayConveyor()
{
    LocalGatewayEmulation::processZnkDelayConveyor(m_writer, m_ackQueue, m_itemQueue);
}

void QZlxService::prepareInitial(QUuid session)
{
    // The null test is needed beside the comparison: after a stop m_session is null as well, and
    // two null ids would be equal.
    if (session.isNull() || session != m_session || state() != RunningState || !m_entities || !m_project)
        return;
    // A model without the emulation's interface has no initial state to
    // give; the presets still follow the INIT answer.
    if (auto *model = dynamic_cast<ILocalGatewayModel *>(m_entities.data())) {
        LocalGatewayEmulation::prepareInitial(m_writer, *model, m_project->projectId(), m_variableQueue,
                                              m_itemQueue);
        return;
    }
    LocalGatewayEmulation::writeButtonPresets(m_writer, m_project->projectId(),
                                              QString::fromLatin1(LocalGatewayEmulation::presetResource));
}

// Handles packets until the tape is empty. The state is tested again before each one, because the
// packet before it may have ended the run. A short read throws and leaves the stream position
// undefined, so the service goes into its error state rather than looking for the next header.
void QZlxService::unpackData()
{
    try {
        while (m_inputTape.bytesAvailable() > 0 && state() == RunningState)
            dispatchPacket();
    } catch (const std::ios_base::failure &failure) {
        qCritical() << failure.what();
        setInternalError();
    }
}

// Reads one header and then the whole body that belongs to its type. The header carries no body
// length, so each branch must consume exactly what the sender wrote, and a packet that no branch
// knows cannot be skipped.
void QZlxService::dispatchPacket()
{
    const PacketHeader header = m_reader.readHeader();
    if (!PacketIO::headerSignature(header.sig)) {
        setInternalError();
        return;
    }
    switch (header.type) {
    case LKiroPacketType::INIT_REQ:
        // The word in front of the optional fields is read only to reach them.
        m_reader.readInt();
        handshake(header.attr);
        break;
    case LKiroPacketType::UPLOAD_REQ:
    case LKiroPacketType::ENTITY_REQ:
        skipRequest(header);
        break;
    default: {
        // Commands, items and subscriptions.
        if (m_sendPath.dispatch(header, relayState()))
            break;
        // valueToKey() gives null for a number outside the enum; the bare number is logged then.
        const char *key = QMetaEnum::fromType<LKiroPacketType::Enum>().valueToKey(header.type);
        if (key)
            qCritical() << "KIRO3: bad type" << key;
        else
            qCritical() << "KIRO3: bad type" << header.type;
        setInternalError();
        break;
    }
    }
}

// Consumes the body of a request that gets no answer, so that the stream stands at the next header
// and the run goes on. For UPLOAD_REQ with attribute 1 that is the name, 4 * 4 = 16 bytes of words
// and the prefixed data; with attribute 0 the words come first.
void QZlxService::skipRequest(const PacketHeader &header)
{
    if (header.type == LKiroPacketType::UPLOAD_REQ) {
        // An optional name (attribute bit 0), four words, then the data.
        if (header.attr & 1)
            m_reader.readString();
        for (int i = 0; i < 4; ++i)
            m_reader.readInt();
        m_reader.readBytes();
    } else {
        // Two parameters around a constant word, then a UUID.
        for (int i = 0; i < 3; ++i)
            m_reader.readInt();
        m_reader.readUuid();
    }
    qWarning().noquote() << "KIRO3: request not served:"
                         << QMetaEnum::fromType<LKiroPacketType::Enum>().valueToKey(header.type);
}

} // namespace Quor::Ferlo::Synchronizer
