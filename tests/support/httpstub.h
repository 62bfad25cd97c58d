#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QVector>

#include <functional>

namespace TestSupport {

// A scripted HTTP/1.1 server on 127.0.0.1 (plain, or TLS with a certificate
// of the test's own) that records every request as it came on the wire and
// answers what its handler says, closing the connection after each answer.
// Runs on the thread that owns it: clients that wait in a local event loop
// (blocking requests) are served meanwhile.
class HttpStub : public QTcpServer
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray requestLine; // "GET /path?query HTTP/1.1"
        QByteArray method;
        QByteArray target;      // path and query as sent
        QByteArray path;        // target up to the first '?'
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers; // further response headers, in order
        // Holds the connection open without answering (the client's idle
        // limit ends it).
        bool stall = false;
        int delayMs = 0; // answers this much later (other requests are served meanwhile)
        // Sends the headers at once and then the body one byte every dripMs
        // (a server that never goes idle and never finishes).
        int dripMs = 0;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit HttpStub(QObject *parent = nullptr);

    // Serves TLS with these PEM files; call before start().
    bool useTls(const QString &certFile, const QString &keyFile);
    // Listens on a free port of 127.0.0.1.
    bool start();

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QVector<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // "http://127.0.0.1:PORT" or "https://..." without a path.
    QString origin() const;
    QString hostAndPort() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Response &response);

    Handler m_handler;
    QVector<Request> m_requests;
    QSslCertificate m_certificate;
    QSslKey m_key;
    bool m_tls = false;
};

} // namespace TestSupport
