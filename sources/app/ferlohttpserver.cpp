#include "app/ferlohttpserver.h"

#include "app/httpmethod.h"
#include "app/enumhelpers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// Resources of a static library are registered by hand; outside any namespace.
static void initLogPages()
{
    Q_INIT_RESOURCE(logpages);
}

namespace Quor::Ferlo {

namespace {

const QString rawLogPath = QStringLiteral("/rawLog");
const QString fmtLogPath = QStringLiteral("/fmtLog");
const QString logDataPath = QStringLiteral("/logData");

// A head that has not ended after this many bytes is refused.
constexpr int maxHeadSize = 16 * 1024;
// A viewer that lets this much pile up unread is dropped.
constexpr qint64 maxUnsentBytes = 16 * 1024 * 1024;
// Lines waiting for the server's thread; the oldest go first when it stalls.
constexpr int maxPendingLines = 100000;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Internal Server Error";
    }
}

// RFC 7230 token characters: no blanks, controls or separators.
bool isToken(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+$"));
    return token.match(text).hasMatch();
}

QByteArray upToZero(QByteArray bytes)
{
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

// The host part of a plain host[:port], without brackets, lower case.
QString hostPart(const QString &host)
{
    QString name = host;
    if (name.startsWith(QLatin1Char('['))) {
        name = name.mid(1, name.indexOf(QLatin1Char(']')) - 1);
    } else {
        const int colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            name.truncate(colon);
    }
    return name.toLower();
}

bool isValidWebSocketKey(const QByteArray &key)
{
    const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    return key.size() == 24 && decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok
        && decoded.decoded.size() == 16;
}

} // namespace

FerloHttpServer::FerloHttpServer(QObject *parent, LogMutex *mutex, bool openToAll, quint16 port)
    : QObject(parent)
    , m_mutex(mutex ? mutex : &m_ownMutex)
    , m_openToAll(openToAll)
    , m_port(port)
{
    initLogPages();
    listen();
}

FerloHttpServer::~FerloHttpServer()
{
    // No line reaches this object once the log has let go of it; lines
    // already queued die with the object's posted events.
    clearLogWebServer(this);
    m_viewers.store(0);

    const QList<QTcpSocket *> sockets = m_clients.keys();
    {
        std::lock_guard<LogMutex> lock(*m_mutex);
        m_clients.clear();
        m_clientSets.clear();
    }
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    qDeleteAll(m_listeners);
}

void FerloHttpServer::setOpenToAll(bool openToAll)
{
    if (openToAll == m_openToAll)
        return;
    m_openToAll = openToAll;
    listen();
}

void FerloHttpServer::setPort(quint16 port)
{
    if (port == m_port)
        return;
    m_port = port;
    listen();
}

bool FerloHttpServer::isListening() const
{
    for (QTcpServer *listener : m_listeners)
        if (listener->isListening())
            return true;
    return false;
}

quint16 FerloHttpServer::serverPort() const
{
    for (QTcpServer *listener : m_listeners)
        if (listener->isListening())
            return listener->serverPort();
    return 0;
}

QList<QHostAddress> FerloHttpServer::serverAddresses() const
{
    QList<QHostAddress> addresses;
    for (QTcpServer *listener : m_listeners)
        if (listener->isListening())
            addresses.append(listener->serverAddress());
    return addresses;
}

void FerloHttpServer::listen()
{
    qDeleteAll(m_listeners);
    m_listeners.clear();

    auto add = [this](const QHostAddress &address, quint16 port) -> QTcpServer * {
        auto *listener = new QTcpServer;
        if (!listener->listen(address, port)) {
            delete listener;
            return nullptr;
        }
        connect(listener, &QTcpServer::newConnection, this, &FerloHttpServer::newConnection);
        m_listeners.append(listener);
        return listener;
    };

    if (m_openToAll) {
        add(QHostAddress::Any, m_port);
    } else {
        QTcpServer *v4 = add(QHostAddress::LocalHost, m_port);
        // Both loopback listeners share one port, also when it was picked freely.
        add(QHostAddress::LocalHostIPv6, v4 ? v4->serverPort() : m_port);
    }
}

void FerloHttpServer::newConnection()
{
    auto *listener = qobject_cast<QTcpServer *>(sender());
    if (!listener)
        return;
    while (QTcpSocket *socket = listener->nextPendingConnection()) {
        // Owned by the server, so a new listener does not take them along.
        socket->setParent(this);
        {
            std::lock_guard<LogMutex> lock(*m_mutex);
            m_clients.insert(socket, Client());
        }
        connect(socket, &QTcpSocket::readyRead, this, &FerloHttpServer::clientReadyRead);
        connect(socket, &QTcpSocket::aboutToClose, this, &FerloHttpServer::clientAboutToClose);
        connect(socket, &QTcpSocket::disconnected, this, &FerloHttpServer::clientDisconnected);
    }
}

void FerloHttpServer::clientReadyRead()
{
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        processInput(socket);
}

void FerloHttpServer::clientAboutToClose()
{
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        dropClient(socket);
}

void FerloHttpServer::clientDisconnected()
{
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        dropClient(socket);
}

void FerloHttpServer::processInput(QTcpSocket *socket)
{
    const QByteArray bytes = socket->readAll();
    auto it = m_clients.find(socket);
    if (it == m_clients.end() || it->closing)
        return;

    if (it->upgraded) {
        // Incoming frames are not decoded: whatever the viewer sends (its
        // close frame, normally) is answered with a close frame.
        unregisterClient(socket);
        m_clients[socket].closing = true;
        socket->write(frameHeader(8, 0));
        socket->disconnectFromHost();
        return;
    }
    if (it->streaming) {
        // The "/rawLog" response never ends, so no further request can be answered.
        closeClient(socket);
        return;
    }

    it->buffer.append(bytes);
    for (;;) {
        it = m_clients.find(socket);
        if (it == m_clients.end() || it->closing || it->streaming || it->upgraded)
            return;
        const int end = it->buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (it->buffer.size() > maxHeadSize)
                rejectClient(socket, 431);
            return;
        }
        const QByteArray head = it->buffer.left(end + 4);
        it->buffer.remove(0, end + 4);
        parseRequest(socket, head);
    }
}

void FerloHttpServer::parseRequest(QTcpSocket *socket, QByteArray head)
{
    const QString text = QString::fromUtf8(upToZero(head));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty()) {
        rejectClient(socket, 400);
        return;
    }
    const QStringList requestLine = lines.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (requestLine.size() != 3 || !isToken(requestLine.at(0))) {
        rejectClient(socket, 400);
        return;
    }
    // An unknown method leaves "unknown key" in the log.
    if (enumKeyToValue<HttpMethod::Enum>(QLatin1Char('_') + requestLine.at(0)) != HttpMethod::_GET) {
        rejectClient(socket, 405);
        return;
    }

    QNetworkRequest request;
    static const QRegularExpression separator(QStringLiteral(":\\s"));
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QRegularExpressionMatch match = separator.match(line);
        if (!match.hasMatch()) {
            rejectClient(socket, 400);
            return;
        }
        request.setRawHeader(line.left(match.capturedStart()).toUtf8(), line.mid(match.capturedEnd()).toUtf8());
    }
    request.setUrl(QUrl(requestLine.at(1), QUrl::TolerantMode));
    serveRequest(socket, request);
}

QString FerloHttpServer::hostFor(QTcpSocket *socket, const QNetworkRequest &request) const
{
    const QString host = QString::fromUtf8(request.rawHeader("Host"));
    if (isPlainHost(host))
        return host;

    // Anything else could break out of the page's script: use the address the
    // client reached.
    QHostAddress address = socket->localAddress();
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    QString name;
    if (isV4) {
        name = QHostAddress(v4).toString();
    } else {
        address.setScopeId(QString());
        name = QLatin1Char('[') + address.toString() + QLatin1Char(']');
    }
    return name + QLatin1Char(':') + QString::number(socket->localPort());
}

bool FerloHttpServer::isPlainHost(const QString &host)
{
    static const QRegularExpression plain(
        QStringLiteral("^(?:[A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(?::[0-9]{1,5})?$"));
    return plain.match(host).hasMatch();
}

void FerloHttpServer::serveRequest(QTcpSocket *socket, const QNetworkRequest &request)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    const QString path = request.url().path(QUrl::FullyDecoded);

    if (path == rawLogPath || path == fmtLogPath) {
        const bool raw = path == rawLogPath;
        QFile page(raw ? QStringLiteral(":/HTMLs/rawLog.html") : QStringLiteral(":/HTMLs/fmtLog.html"));
        if (!page.open(QIODevice::ReadOnly)) {
            rejectClient(socket, 500);
            return;
        }
        QString body = QString::fromUtf8(upToZero(page.readAll()));
        body.replace(QStringLiteral("%host%"), hostFor(socket, request));

        QByteArray out = "HTTP/1.1 200 Ok\r\n"
                         "Content-Type: text/html; charset=\"utf-8\"\r\n"
                         "Connection: keep-alive\r\n"
                         "Keep-Alive: timeout=5\r\n"
                         "\r\n";
        out += body.toUtf8();
        it->responded = true;
        socket->write(out);
        if (raw) {
            m_clients[socket].streaming = true;
            registerClient(socket, rawLogPath);
        } else {
            closeClient(socket);
        }
        return;
    }

    if (path == logDataPath) {
        const QByteArray key = upToZero(request.rawHeader("Sec-WebSocket-Key")).trimmed();
        if (!isValidWebSocketKey(key)) {
            rejectClient(socket, 400);
            return;
        }
        // A page of another site must not read the log through the visitor's browser.
        const QString origin = QString::fromUtf8(request.rawHeader("Origin"));
        if (!origin.isEmpty()) {
            const QUrl originUrl(origin);
            if (!originUrl.isValid() || originUrl.host().isEmpty()
                || originUrl.host().toLower() != hostPart(hostFor(socket, request))) {
                rejectClient(socket, 403);
                return;
            }
        }
        QByteArray out = "HTTP/1.1 101 Switching Protocols\r\n"
                         "Upgrade: websocket\r\n"
                         "Connection: Upgrade\r\n"
                         "Sec-WebSocket-Accept: ";
        out += webSocketAccept(key);
        out += "\r\n\r\n";
        it->responded = true;
        it->upgraded = true;
        socket->write(out);
        registerClient(socket, logDataPath);
        return;
    }

    rejectClient(socket, 404);
}

void FerloHttpServer::rejectClient(QTcpSocket *socket, int status)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    if (!it->responded) {
        it->responded = true;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
                      + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    closeClient(socket);
}

void FerloHttpServer::closeClient(QTcpSocket *socket)
{
    unregisterClient(socket);
    auto it = m_clients.find(socket);
    if (it != m_clients.end()) {
        it->closing = true;
        it->buffer.clear();
    }
    // Sends what is buffered, then closes; dropClient runs on disconnected().
    socket->disconnectFromHost();
}

void FerloHttpServer::registerClient(QTcpSocket *socket, const QString &path)
{
    unregisterClient(socket);
    {
        std::lock_guard<LogMutex> lock(*m_mutex);
        auto it = m_clients.find(socket);
        if (it == m_clients.end())
            return;
        it->path = path;
        m_clientSets[path].insert(socket);
    }
    m_viewers.fetch_add(1);
    emit clientJoined(path);
}

void FerloHttpServer::unregisterClient(QTcpSocket *socket)
{
    QString path;
    {
        std::lock_guard<LogMutex> lock(*m_mutex);
        auto it = m_clients.find(socket);
        if (it == m_clients.end() || it->path.isEmpty())
            return;
        path = it->path;
        it->path.clear();
        m_clientSets[path].remove(socket);
    }
    m_viewers.fetch_sub(1);
    emit clientLeft(path);
}

void FerloHttpServer::dropClient(QTcpSocket *socket)
{
    if (!m_clients.contains(socket))
        return;
    unregisterClient(socket);
    {
        std::lock_guard<LogMutex> lock(*m_mutex);
        m_clients.remove(socket);
    }
    socket->disconnect(this);
    socket->deleteLater();
}

int FerloHttpServer::clientCount(const QString &path) const
{
    std::lock_guard<LogMutex> lock(*m_mutex);
    return m_clientSets.value(path).size();
}

void FerloHttpServer::pushLogLine(const QString &line)
{
    if (m_viewers.load() == 0)
        return;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        if (m_pending.size() >= maxPendingLines)
            m_pending.removeFirst();
        m_pending.append(line);
        post = !m_flushQueued;
        m_flushQueued = true;
    }
    // The sockets belong to the server's thread; never write them from the
    // logging thread, nor from inside the handler.
    if (post)
        QMetaObject::invokeMethod(this, "flushPending", Qt::QueuedConnection);
}

void FerloHttpServer::flushPending()
{
    QStringList lines;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        lines.swap(m_pending);
        m_flushQueued = false;
    }
    if (lines.isEmpty())
        return;

    QList<QTcpSocket *> rawClients;
    QList<QTcpSocket *> dataClients;
    {
        std::lock_guard<LogMutex> lock(*m_mutex);
        rawClients = m_clientSets.value(rawLogPath).values();
        dataClients = m_clientSets.value(logDataPath).values();
    }

    if (!rawClients.isEmpty()) {
        QByteArray paragraphs;
        for (const QString &line : qAsConst(lines))
            paragraphs += "<p>" + line.toHtmlEscaped().toUtf8() + "</p>";
        writeTo(rawClients, paragraphs);
    }
    if (!dataClients.isEmpty()) {
        QByteArray frames;
        for (const QString &line : qAsConst(lines))
            frames += textFrame(line);
        writeTo(dataClients, frames);
    }
}

void FerloHttpServer::writeTo(const QList<QTcpSocket *> &sockets, const QByteArray &bytes)
{
    // Walks a copy: a socket that fails during the walk leaves the tables at
    // once (and is freed later), so it is looked up before each write.
    for (QTcpSocket *socket : sockets) {
        auto it = m_clients.constFind(socket);
        if (it == m_clients.constEnd() || it->path.isEmpty())
            continue;
        if (socket->state() != QAbstractSocket::ConnectedState) {
            dropClient(socket);
            continue;
        }
        if (socket->bytesToWrite() > maxUnsentBytes) {
            socket->abort();
            dropClient(socket);
            continue;
        }
        socket->write(bytes);
    }
}

QByteArray FerloHttpServer::frameHeader(int opcode, qint64 length, quint32 maskKey, bool final)
{
    QByteArray header;
    header.append(char((final ? 0x80 : 0x00) | (opcode & 0x0F)));
    const char maskBit = maskKey ? char(0x80) : char(0);
    if (length <= 125) {
        header.append(char(length) | maskBit);
    } else if (length <= 0xFFFF) {
        header.append(char(126) | maskBit);
        header.append(char((length >> 8) & 0xFF));
        header.append(char(length & 0xFF));
    } else {
        header.append(char(127) | maskBit);
        for (int shift = 56; shift >= 0; shift -= 8)
            header.append(char((quint64(length) >> shift) & 0xFF));
    }
    if (maskKey) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((maskKey >> shift) & 0xFF));
    }
    return header;
}

QByteArray FerloHttpServer::textFrame(const QString &text)
{
    const QByteArray payload = text.toUtf8();
    return frameHeader(1, payload.size()) + payload;
}

void FerloHttpServer::sendTextFrame(QTcpSocket *socket, const QString &text)
{
    socket->write(textFrame(text));
}

void FerloHttpServer::sendBinaryFrame(QTcpSocket *socket, const QByteArray &bytes)
{
    socket->write(frameHeader(2, bytes.size()) + bytes);
}

void FerloHttpServer::maskPayload(char *bytes, qint64 length, quint32 maskKey)
{
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char(bytes[i] ^ char((maskKey >> (8 * (3 - i % 4))) & 0xFF));
}

QByteArray FerloHttpServer::webSocketAccept(const QByteArray &key)
{
    return QCryptographicHash::hash(key + QByteArray(webSocketGuid), QCryptographicHash::Sha1).toBase64();
}

} // namespace Quor::Ferlo
