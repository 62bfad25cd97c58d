/*
 * Serves the log to browsers: two HTML pages, one of which stays open as an endless response, and
 * a WebSocket stream of log lines. Bytes of a connection collect in its entry of m_clients until a
 * whole request head is there, which is then parsed, checked and either rejected, answered or
 * turned into a registered viewer. Log lines enter through pushLogLine, wait in a bounded queue
 * under a mutex of its own, and are written to the viewers by flushPending on the server's thread.
 * Entries and viewer sets are added and removed under the log mutex, while m_viewers is atomic so
 * that logging can test it without a lock.
 */
#include "app/ferlohttpserver.h"

#include "app/enumhelpers.h"
#include "app/httpmethod.h"
#include "app/tcplistener.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QNetworkInterface>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

// Resources of a static library are registered by hand; outside any namespace.
static void initLogPages()
{
    Q_INIT_RESOURCE(logpages);
}

namespace Quor::Ferlo {

namespace {

// The two viewer paths are also the keys of m_clientSets, so registration, clientCount and
// flushPending must agree on these strings.
const QString rawLogPath = QStringLiteral("/rawLog");
const QString fmtLogPath = QStringLiteral("/fmtLog");
const QString logDataPath = QStringLiteral("/logData");

// A head longer than this is refused, whether it is still arriving or came
// whole in one read.
constexpr int maxHeadSize = 16 * 1024;
// How much of a request method a debug line shows.
constexpr int methodReportLength = 64;

// A status without a case here gets the phrase of 500, which serveRequest uses when a page's
// resource does not open.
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
    case 421:
        return "Misdirected Request";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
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

// Header and page bytes end at their first zero byte, as a C string would; without one they come
// back unchanged.
QByteArray upToZero(QByteArray bytes)
{
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

bool isValidWebSocketKey(const QByteArray &key)
{
    // A WebSocket key is 16 bytes in Base64, which with padding makes 24 characters; both sizes
    // are checked as well as the alphabet.
    const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    return key.size() == 24 && decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok
        && decoded.decoded.size() == 16;
}

// The scope is cleared on the copies because an interface's address may carry one ("fe80::1%eth0")
// while isOwnHost admits no "%" in a name. An IPv4 address mapped into IPv6 equals its plain form.
bool sameAddress(QHostAddress a, QHostAddress b)
{
    a.setScopeId(QString());
    b.setScopeId(QString());
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

// The page's origin for a "Host" this server accepted.
bool isOrigin(const QString &origin, const QString &host)
{
    const QUrl page(QStringLiteral("http://") + host, QUrl::StrictMode);
    const QUrl url(origin, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("http") && url.userInfo().isEmpty()
        && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment()
        && url.host().compare(page.host(), Qt::CaseInsensitive) == 0 && url.port(80) == page.port(80);
}

} // namespace

FerloHttpServer::FerloHttpServer(QObject *parent, LogMutex *mutex, bool openToAll, quint16 port)
    : QObject(parent)
    , m_mutex(mutex ? mutex : &m_ownMutex)
    , m_openToAll(openToAll)
    , m_port(port)
{
    // The pages must be registered before a request can ask for them. A failure to listen is not
    // reported here; isListening() tells.
    initLogPages();
    listen();
}

FerloHttpServer::~FerloHttpServer()
{
    // No line reaches this object once the log has let go of it; lines
    // already queued die with the object's posted events.
    clearLogWebServer(this);
    m_viewers.store(0);

    // The list is taken before the tables are emptied, as it is the one way left to reach the
    // sockets afterwards.
    const QList<QTcpSocket *> sockets = m_clients.keys();
    {
        std::lock_guard<LogMutex> lock(*m_mutex);
        m_clients.clear();
        m_clientSets.clear();
    }
    for (QTcpSocket *socket : sockets) {
        // Signals are cut first: abort() emits disconnected(), which would call back into this
        // object while it is being destroyed.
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
    // Replaces the listeners but leaves accepted connections open; their later requests are
    // checked against the new setting in isOwnHost.
    listen();
}

void FerloHttpServer::setPort(quint16 port)
{
    if (port == m_port)
        return;
    m_port = port;
    listen();
}

void FerloHttpServer::setMaxViewers(int viewers)
{
    // At least 1, because the queue budget is divided by this number. Lowering it closes no
    // viewer, but new ones are refused until enough have left, and each viewer's share grows.
    m_maxViewers = qMax(1, viewers);
}

bool FerloHttpServer::isListening() const
{
    for (TcpListener *listener : m_listeners)
        if (listener->isListening())
            return true;
    return false;
}

quint16 FerloHttpServer::serverPort() const
{
    // With two loopback listeners either can answer, as they share a port; 0 means that none is
    // listening.
    for (TcpListener *listener : m_listeners)
        if (listener->isListening())
            return listener->serverPort();
    return 0;
}

QList<QHostAddress> FerloHttpServer::serverAddresses() const
{
    QList<QHostAddress> addresses;
    for (TcpListener *listener : m_listeners)
        if (listener->isListening())
            addresses.append(listener->serverAddress());
    return addresses;
}

void FerloHttpServer::listen()
{
    // The old listeners go before new ones are made, since the new ones may have to bind the same
    // port.
    qDeleteAll(m_listeners);
    m_listeners.clear();

    auto add = [this](const QHostAddress &address, quint16 port) -> TcpListener * {
        auto *listener = new TcpListener(this);
        // An address that cannot be bound is left out, so a machine without IPv6 still serves over
        // IPv4.
        if (!listener->listen(address, port)) {
            delete listener;
            return nullptr;
        }
        connect(listener, &TcpListener::accepted, this, &FerloHttpServer::newConnection);
        connect(listener, &TcpListener::starved, this, [this, listener] {
            // One line for a pause, whichever listener it reaches first, and
            // one a second at most for pauses that follow one another closely.
            for (const TcpListener *other : qAsConst(m_listeners))
                if (other != listener && other->isPaused())
                    return;
            if (m_lastStarvedReport.isValid() && m_lastStarvedReport.elapsed() < 1000)
                return;
            m_lastStarvedReport.start();
            qDebug("log viewer: no descriptor left for a connection; accepting pauses");
        });
        m_listeners.append(listener);
        return listener;
    };

    if (m_openToAll) {
        add(QHostAddress::Any, m_port);
    } else {
        TcpListener *v4 = add(QHostAddress::LocalHost, m_port);
        // Both loopback listeners share one port, also when it was picked freely.
        add(QHostAddress::LocalHostIPv6, v4 ? v4->serverPort() : m_port);
    }
    // New listeners know nothing of the connections still open, so the limit has to be applied to
    // them again.
    holdListeners();
}

// Pauses accepting at the connection limit and resumes below it. Whatever changes the size of
// m_clients while the server runs must call this afterwards, as newConnection and dropClient do.
void FerloHttpServer::holdListeners()
{
    const bool full = m_clients.size() >= maxConnections;
    for (TcpListener *listener : qAsConst(m_listeners))
        listener->setHeld(full);
}

void FerloHttpServer::newConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    // The socket owns the descriptor once this succeeds; on failure nobody does, so it is closed
    // by hand.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        return;
    }
    {
        std::lock_guard<LogMutex> lock(*m_mutex);
        m_clients.insert(socket, Client());
    }
    // The entry is in the table before the slots are connected, as they look the socket up there
    // and ignore one they do not find.
    connect(socket, &QTcpSocket::readyRead, this, &FerloHttpServer::clientReadyRead);
    connect(socket, &QTcpSocket::aboutToClose, this, &FerloHttpServer::clientAboutToClose);
    connect(socket, &QTcpSocket::disconnected, this, &FerloHttpServer::clientDisconnected);
    // The timer dies with the socket.
    QTimer::singleShot(m_requestTimeout, socket, [this, socket] { requestTimedOut(socket); });
    holdListeners();
}

void FerloHttpServer::requestTimedOut(QTcpSocket *socket)
{
    auto it = m_clients.constFind(socket);
    // The timer covers the time up to the first response. After that responded stays set, so a
    // viewer may remain connected for as long as it likes.
    if (it == m_clients.constEnd() || it->responded)
        return;
    // Dropping first disconnects the slots, so abort() does not lead back into dropClient. The
    // socket is still valid here because it is freed through deleteLater().
    dropClient(socket);
    socket->abort();
}

void FerloHttpServer::clientReadyRead()
{
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        processInput(socket);
}

void FerloHttpServer::clientAboutToClose()
{
    // Whichever of aboutToClose() and disconnected() comes first drops the client; the other then
    // finds its connection cut.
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
    // Read before any test, so that the bytes of a closing client are taken off the socket and
    // discarded.
    const QByteArray bytes = socket->readAll();
    auto it = m_clients.find(socket);
    if (it == m_clients.end() || it->closing)
        return;

    if (it->upgraded) {
        // Incoming frames are not decoded: whatever the viewer sends (its
        // close frame, normally) is answered with a close frame.
        unregisterClient(socket);
        m_clients[socket].closing = true;
        // An empty close frame: 0x80 | 8 gives 0x88, followed by a length of 0.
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
        // Several requests may arrive in one read. Each one parsed can close, upgrade or drop the
        // client, so the entry is looked up and its state tested again on every pass.
        it = m_clients.find(socket);
        if (it == m_clients.end() || it->closing || it->streaming || it->upgraded)
            return;
        const int end = it->buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (it->buffer.size() > maxHeadSize)
                rejectClient(socket, 431);
            return;
        }
        // The four bytes of the blank line count towards the size: with a limit of 16384, end may
        // be 16380 at most.
        if (end + 4 > maxHeadSize) {
            rejectClient(socket, 431);
            return;
        }
        const QByteArray head = it->buffer.left(end + 4);
        it->buffer.remove(0, end + 4);
        parseRequest(socket, head);
    }
}

void FerloHttpServer::reportUnknownMethod(const QString &method)
{
    // Anybody can send these: one line a second at most, never above debug,
    // so a flood can neither fill nor rotate the log.
    if (m_lastMethodReport.isValid() && m_lastMethodReport.elapsed() < 1000)
        return;
    m_lastMethodReport.start();
    qDebug().noquote() << "log viewer: unknown request method" << method.left(methodReportLength);
}

// Checks one request head and passes it on to serveRequest. The first check that fails answers
// with its own status and ends the work: 400 for bad form, 501 for an unknown method, 405 for a
// known one other than GET, 421 for a foreign host.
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
    bool known = false;
    // The enumeration's keys start with an underscore, so "GET" is looked up as "_GET". Keys are
    // case-sensitive, which makes "get" an unknown method.
    const HttpMethod::Enum method = tryEnumKeyToValue<HttpMethod::Enum>(QLatin1Char('_') + requestLine.at(0), &known);
    if (!known) {
        reportUnknownMethod(requestLine.at(0));
        rejectClient(socket, 501);
        return;
    }
    if (method != HttpMethod::_GET) {
        rejectClient(socket, 405);
        return;
    }

    QNetworkRequest request;
    static const QRegularExpression separator(QStringLiteral(":\\s"));
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // The first colon followed by white space splits the line, so "Host: localhost:8080" keeps
        // the port in its value.
        const QRegularExpressionMatch match = separator.match(line);
        if (!match.hasMatch()) {
            rejectClient(socket, 400);
            return;
        }
        // A repeated header replaces the earlier one, so the host checked below is the one
        // serveRequest reads again.
        request.setRawHeader(line.left(match.capturedStart()).toUtf8(), line.mid(match.capturedEnd()).toUtf8());
    }
    // A page of another site that had its name resolve to this machine
    // (DNS rebinding) sends its own name: refused before anything is served.
    if (!isOwnHost(QString::fromUtf8(upToZero(request.rawHeader("Host"))))) {
        rejectClient(socket, 421);
        return;
    }
    request.setUrl(QUrl(requestLine.at(1), QUrl::TolerantMode));
    serveRequest(socket, request);
}

bool FerloHttpServer::isOwnHost(const QString &host) const
{
    // host[:port] with an IPv6 address in brackets.
    static const QRegularExpression form(QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([^\\[\\]:]+))(?::([0-9]{1,5}))?$"));
    // A request without a Host header arrives here as empty text, which the form does not match.
    const QRegularExpressionMatch match = form.match(host);
    if (!match.hasMatch())
        return false;
    // A host without a port means 80, so plain "localhost" passes only when the server listens on
    // port 80.
    const int port = match.captured(3).isEmpty() ? 80 : match.captured(3).toInt();
    if (port != serverPort())
        return false;

    const bool bracketed = !match.captured(1).isEmpty();
    const QString name = bracketed ? match.captured(1) : match.captured(2);
    if (!bracketed && name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    if (!address.setAddress(name))
        return false;
    // Literal addresses only in their plain form: IPv6 in brackets, IPv4 as
    // four decimal numbers (browsers send nothing else).
    if (bracketed != (address.protocol() == QAbstractSocket::IPv6Protocol))
        return false;
    if (!bracketed && address.toString() != name)
        return false;

    // When open to all, the listener's own address is the wildcard, which no browser names; the
    // addresses of the interfaces are compared instead.
    const QList<QHostAddress> own = m_openToAll ? QNetworkInterface::allAddresses() : serverAddresses();
    for (const QHostAddress &candidate : own)
        if (sameAddress(candidate, address))
            return true;
    return false;
}

void FerloHttpServer::serveRequest(QTcpSocket *socket, const QNetworkRequest &request)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    const QString path = request.url().path(QUrl::FullyDecoded);
    const QString host = QString::fromUtf8(upToZero(request.rawHeader("Host")));
    // These two paths hold their connection open and count against m_maxViewers. The "/fmtLog"
    // page is sent and closed, so it is served even when all places are taken.
    const bool viewer = path == rawLogPath || path == logDataPath;
    if (viewer && m_viewers.load() >= m_maxViewers) {
        rejectClient(socket, 503);
        return;
    }

    if (path == rawLogPath || path == fmtLogPath) {
        const bool raw = path == rawLogPath;
        QFile page(raw ? QStringLiteral(":/HTMLs/rawLog.html") : QStringLiteral(":/HTMLs/fmtLog.html"));
        if (!page.open(QIODevice::ReadOnly)) {
            rejectClient(socket, 500);
            return;
        }
        QString body = QString::fromUtf8(upToZero(page.readAll()));
        // The host was checked to be one of this server's names: safe in the page's script.
        body.replace(QStringLiteral("%host%"), host);

        // There is no Content-Length, so the body lasts until the connection closes: that ends
        // "/fmtLog", while "/rawLog" goes on receiving paragraphs.
        QByteArray out = "HTTP/1.1 200 Ok\r\n"
                         "Content-Type: text/html; charset=\"utf-8\"\r\n"
                         "Connection: keep-alive\r\n"
                         "Keep-Alive: timeout=5\r\n"
                         "\r\n";
        out += body.toUtf8();
        // From here requestTimedOut leaves the connection alone and rejectClient would close it
        // without writing a second head.
        it->responded = true;
        socket->write(out);
        if (raw) {
            m_clients[socket].streaming = true;
            // Registered after the page is written, so that log lines follow the page's start in
            // the stream.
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
        if (request.hasRawHeader("Origin") && !isOrigin(QString::fromUtf8(request.rawHeader("Origin")), host)) {
            rejectClient(socket, 403);
            return;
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
        // Registered after the handshake is written, because a frame sent ahead of it would break
        // the upgrade.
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
    // Once a response has begun, another status line would land in its body, so the connection is
    // just closed.
    if (!it->responded) {
        it->responded = true;
        // The reason as the body, so a browser shows it.
        const QByteArray reason = reasonPhrase(status);
        // The length includes the newline after the reason: "Not Found" has 9 characters and is
        // announced as 10.
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                      + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(reason.size() + 1)
                      + "\r\nConnection: close\r\n\r\n" + reason + '\n');
    }
    closeClient(socket);
}

void FerloHttpServer::closeClient(QTcpSocket *socket)
{
    // Leaving the viewer set first keeps flushPending from writing more lines to a connection that
    // is going away.
    unregisterClient(socket);
    auto it = m_clients.find(socket);
    if (it != m_clients.end()) {
        // The entry stays until the socket is disconnected and still counts as a connection; the
        // mark makes processInput ignore further input. Disconnecting may drop the client at once,
        // so the iterator must not be used after it.
        it->closing = true;
        it->buffer.clear();
    }
    // Sends what is buffered, then closes; dropClient runs on disconnected().
    socket->disconnectFromHost();
}

void FerloHttpServer::registerClient(QTcpSocket *socket, const QString &path)
{
    // A client that was already a viewer leaves its old set first, so it is counted once.
    unregisterClient(socket);
    {
        std::lock_guard<LogMutex> lock(*m_mutex);
        auto it = m_clients.find(socket);
        if (it == m_clients.end())
            return;
        // A path that is not empty marks a registered viewer: the socket is then in the set of
        // that path and counted in m_viewers. The three change together here and in
        // unregisterClient.
        it->path = path;
        m_clientSets[path].insert(socket);
    }
    // Done after the lock is released, so that a receiver of the signal can call clientCount,
    // which takes the same lock.
    m_viewers.fetch_add(1);
    emit clientJoined(path);
}

void FerloHttpServer::unregisterClient(QTcpSocket *socket)
{
    QString path;
    {
        std::lock_guard<LogMutex> lock(*m_mutex);
        auto it = m_clients.find(socket);
        // An empty path means not registered, so repeated calls neither lower the count twice nor
        // emit clientLeft again.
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
    // Several paths lead here for one socket; those after the first find no entry and do nothing.
    if (!m_clients.contains(socket))
        return;
    // Must come before the removal, since it reads the path from the entry to correct the set and
    // the count.
    unregisterClient(socket);
    {
        std::lock_guard<LogMutex> lock(*m_mutex);
        m_clients.remove(socket);
    }
    socket->disconnect(this);
    // The call may come from one of the socket's own signals, so the socket must outlive it.
    socket->deleteLater();
    holdListeners();
}

int FerloHttpServer::clientCount(const QString &path) const
{
    std::lock_guard<LogMutex> lock(*m_mutex);
    // A path that nobody has registered for gives an empty set and so 0.
    return m_clientSets.value(path).size();
}

int FerloHttpServer::connectionCount() const
{
    std::lock_guard<LogMutex> lock(*m_mutex);
    // Counts every accepted connection, also those that have sent no request yet or are closing.
    return m_clients.size();
}

void FerloHttpServer::pushLogLine(const QString &line)
{
    // Without viewers a line costs one atomic read and is not kept, so a viewer gets no lines from
    // before it joined.
    if (m_viewers.load() == 0)
        return;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending.append(line);
        // Counted in UTF-16 units, the size of a QString, and not in the bytes later sent.
        m_pendingBytes += line.size();
        // A stalled server thread loses the oldest lines, never memory.
        while (m_pendingBytes > pendingBudget && m_pending.size() > 1)
            m_pendingBytes -= m_pending.takeFirst().size();
        // The flag is set while a flushPending call is on its way, so a burst of lines posts one
        // event and not one for each line.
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
    // One pass writes at most a quarter of a viewer's share, so a viewer that
    // keeps up is never dropped for a burst; the rest follows in the next pass.
    const qint64 share = viewerQueueBudget / m_maxViewers;
    QStringList lines;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        qint64 taken = 0;
        // The first line is taken whatever its length, or a very long one would block the queue
        // for good. With a share of 4000 a pass holds 1000: two lines of 400 go, a third would
        // make 1200 and waits.
        while (!m_pending.isEmpty() && (lines.isEmpty() || taken + m_pending.first().size() <= share / 4)) {
            taken += m_pending.first().size();
            lines.append(m_pending.takeFirst());
        }
        m_pendingBytes -= taken;
        more = !m_pending.isEmpty();
        // Stays set when lines remain, because the next pass is queued right here and pushLogLine
        // must not queue another.
        m_flushQueued = more;
    }
    if (more)
        QMetaObject::invokeMethod(this, "flushPending", Qt::QueuedConnection);
    if (lines.isEmpty())
        return;

    QList<QTcpSocket *> rawClients;
    QList<QTcpSocket *> dataClients;
    {
        // The sets are copied under the lock and written to after its release, as writeTo may call
        // dropClient, which takes the lock itself.
        std::lock_guard<LogMutex> lock(*m_mutex);
        rawClients = m_clientSets.value(rawLogPath).values();
        dataClients = m_clientSets.value(logDataPath).values();
    }

    if (!rawClients.isEmpty()) {
        // Built once for all raw viewers. Each paragraph extends the page they hold open, and
        // escaping keeps markup in a log line from acting as HTML.
        QByteArray paragraphs;
        for (const QString &line : qAsConst(lines))
            paragraphs += "<p>" + line.toHtmlEscaped().toUtf8() + "</p>";
        writeTo(rawClients, paragraphs);
    }
    if (!dataClients.isEmpty()) {
        // Each line becomes a text frame of its own, though the whole batch goes out in one write.
        QByteArray frames;
        for (const QString &line : qAsConst(lines))
            frames += textFrame(line);
        writeTo(dataClients, frames);
    }
}

void FerloHttpServer::writeTo(const QList<QTcpSocket *> &sockets, const QByteArray &bytes)
{
    const qint64 share = viewerQueueBudget / m_maxViewers;
    // Walks a copy: a socket that fails during the walk leaves the tables at
    // once (and is freed later), so it is looked up before each write.
    for (QTcpSocket *socket : sockets) {
        auto it = m_clients.constFind(socket);
        // An empty path means that the client stopped being a viewer after the list was copied.
        if (it == m_clients.constEnd() || it->path.isEmpty())
            continue;
        if (socket->state() != QAbstractSocket::ConnectedState) {
            dropClient(socket);
            continue;
        }
        // A viewer that does not read is dropped once its unsent bytes would
        // pass its share; one that has read everything takes any batch.
        const qint64 unsent = socket->bytesToWrite();
        // With a share of 4000, 3500 unsent bytes and a batch of 1000 drop the viewer; with
        // nothing unsent even a batch of 5000 is written.
        if (unsent > 0 && unsent + bytes.size() > share) {
            dropClient(socket);
            socket->abort();
            continue;
        }
        socket->write(bytes);
    }
}

QByteArray FerloHttpServer::frameHeader(int opcode, qint64 length, quint32 maskKey, bool final)
{
    QByteArray header;
    // The top bit marks the last fragment and the low four bits hold the opcode, so a whole text
    // frame starts with 0x81.
    header.append(char((final ? 0x80 : 0x00) | (opcode & 0x0F)));
    // A key of 0 stands for no mask, which is the default, as a WebSocket server sends its frames
    // unmasked.
    const char maskBit = maskKey ? char(0x80) : char(0);
    // The length takes the shortest of three forms, high byte first: 125 fits the second byte, 300
    // is written as 126, 0x01, 0x2C, and 65536 as 127 and eight bytes.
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
    // The header needs the length in UTF-8 bytes, which can exceed the number of characters.
    const QByteArray payload = text.toUtf8();
    return frameHeader(1, payload.size()) + payload;
}

// Neither the table nor the socket's state is looked at, so the caller must pass a live, upgraded
// socket on the server's thread.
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
    // Byte 0 is combined with the key's top eight bits, byte 3 with the lowest, and byte 4 starts
    // over, matching the order in which frameHeader writes the key. A second run with the same key
    // restores the bytes.
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char(bytes[i] ^ char((maskKey >> (8 * (3 - i % 4))) & 0xFF));
}

QByteArray FerloHttpServer::webSocketAccept(const QByteArray &key)
{
    // The key is hashed as the text that was sent, not decoded. The 20 bytes of SHA-1 become 28
    // Base64 characters, which the browser compares with its own result.
    return QCryptographicHash::hash(key + QByteArray(webSocketGuid), QCryptographicHash::Sha1).toBase64();
}

} // namespace Quor::Ferlo
