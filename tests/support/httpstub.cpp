/*
 * Accepts connections on loopback, reads one HTTP request from each and answers it as the handler
 * decides, all driven by Qt signals on the server's thread. incomingConnection() wraps the
 * descriptor in a plain or TLS socket, serve() gathers bytes until takeRequest() can cut out a
 * whole request, and answer() writes the reply and closes. Unfinished input is kept on the socket
 * itself, so connections do not mix, while the handler and the list of requests are shared by all
 * of them. TLS has to be set up before connections arrive, since the kind of socket is chosen on
 * accept.
 */
#include "support/httpstub.h"

#include <QFile>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace TestSupport {

namespace {

// A status outside the list, such as 418, gets the word "Status", so the status line still has its
// third part.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// One complete request from the front of buffer, taken out of it; false while
// it is incomplete.
bool takeRequest(QByteArray &buffer, HttpStub::Request *request)
{
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    HttpStub::Request parsed;
    parsed.requestLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = parsed.requestLine.split(' ');
    parsed.method = parts.value(0);
    parsed.target = parts.value(1);
    // For the target "/a?b=1" the path is "/a"; without a '?' it is the whole target.
    parsed.path = parsed.target.left(parsed.target.indexOf('?') < 0 ? parsed.target.size() : parsed.target.indexOf('?'));
    for (int i = 1; i < lines.size(); ++i) {
        // A line without a colon, or with nothing before it, is ignored. When a name comes twice,
        // the later value replaces the earlier one.
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            parsed.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing or unreadable length counts as 0, meaning no body.
    const int length = parsed.headers.value("content-length", "0").toInt();
    // The four bytes are the blank line's "\r\n\r\n". With end at 60 and a length of 10 the
    // request is complete at 74 bytes. Until then neither buffer nor *request is changed, so the
    // caller can try again with more data.
    if (buffer.size() < end + 4 + length)
        return false;
    parsed.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    *request = parsed;
    return true;
}

} // namespace

HttpStub::HttpStub(QObject *parent)
    : QTcpServer(parent)
{
}

bool HttpStub::useTls(const QString &certFile, const QString &keyFile)
{
    QFile cert(certFile);
    QFile key(keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    m_certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    // Read as an elliptic curve key; a key of another kind comes out null and the call returns
    // false.
    m_key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    m_tls = !m_certificate.isNull() && !m_key.isNull();
    return m_tls;
}

bool HttpStub::start()
{
    // No port is given, so the system picks one; hostAndPort() and origin() are meaningful only
    // after this.
    return listen(QHostAddress::LocalHost);
}

QString HttpStub::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

QString HttpStub::origin() const
{
    return (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + hostAndPort();
}

void HttpStub::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *secure = new QSslSocket(this);
        secure->setLocalCertificate(m_certificate);
        secure->setPrivateKey(m_key);
        // Clients are not asked for a certificate of their own.
        secure->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket = secure;
    } else {
        socket = new QTcpSocket(this);
    }
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The socket deletes itself once the connection ends, whichever side closed it.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
    // The handshake needs the descriptor in place, so it starts last; from then on readyRead
    // delivers decrypted bytes.
    if (auto *secure = qobject_cast<QSslSocket *>(socket))
        secure->startServerEncryption();
}

void HttpStub::serve(QTcpSocket *socket)
{
    // A request may arrive in several pieces, so what earlier calls left over goes in front of the
    // new bytes.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    Request request;
    if (!takeRequest(buffer, &request)) {
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("buffer", QByteArray());
    // Recorded before the handler runs, so stalled and delayed requests are listed too.
    m_requests.append(request);
    const Response response = m_handler ? m_handler(request) : Response{404, QByteArray(), "text/plain", {}, false};
    if (response.stall)
        return;
    if (response.delayMs > 0) {
        // The client may hang up during the delay and the socket be deleted; the guarded pointer
        // is then null and no answer is written.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(response.delayMs, this, [this, guarded, response] {
            if (guarded)
                answer(guarded, response);
        });
        return;
    }
    answer(socket, response);
}

void HttpStub::answer(QTcpSocket *socket, const Response &response)
{
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    reply += "Content-Type: " + response.contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &header : response.headers)
        reply += header.first + ": " + header.second + "\r\n";
    reply += "Connection: close\r\n\r\n";
    if (response.dripMs > 0) {
        socket->write(reply);
        // A child of the socket, so a client that leaves early ends the dripping as well.
        auto *drip = new QTimer(socket);
        auto sent = std::make_shared<int>(0);
        const QByteArray body = response.body;
        connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body] {
            // With a 3-byte body and dripMs 100, the bytes go out at about 100, 200 and 300 ms and
            // the connection closes at 400.
            if (*sent >= body.size()) {
                drip->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        drip->start(response.dripMs);
        return;
    }
    reply += response.body;
    socket->write(reply);
    // Closes only after the pending bytes are written, so the reply is not cut short.
    socket->disconnectFromHost();
}

} // namespace TestSupport
