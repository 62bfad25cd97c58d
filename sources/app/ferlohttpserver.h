#pragma once

#include "app/filelog.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <mutex>

class QNetworkRequest;
class QTcpSocket;

namespace Quor::Ferlo {

class TcpListener;

// The GUID of RFC 6455 that the opening handshake appends to the client's key.
inline constexpr char webSocketGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// A minimal HTTP/1.1 server that shows the log live in a browser:
//   "/rawLog"  an HTML page that never ends; each later line is appended as a paragraph,
//   "/fmtLog"  a viewer page whose script reads "/logData" and filters by level,
//   "/logData" a WebSocket; each later line is one text message.
//
// By default it listens on the loopback addresses only; setOpenToAll(true)
// opens it to every address. pushLogLine() may be called on any thread: lines
// are queued and written on the server's thread. The client tables live on
// the server's thread and are changed under the lock given at construction
// (the log mutex), so they can be inspected from elsewhere.
//
// What a web page or a local program can make it do is bounded:
// - "Host" must name this server: "localhost" or an address it listens on
//   (any address of the machine when open to all), with its port; anything
//   else, a name a page of another site may resolve here included, gets 421.
//   A WebSocket "Origin", when sent, must be the page's own origin.
// - At most maxViewers() viewers ("/rawLog" and "/logData"); more get 503.
//   Each viewer may have its share of viewerQueueBudget unsent; a viewer
//   over its share is dropped. Lines waiting for the server's thread are
//   bounded by pendingBudget, the oldest going first.
// - At most maxConnections connections; further ones wait in the system's
//   queue. A connection without a whole request after requestTimeout() ms is
//   closed. Out of descriptors, accepting pauses and retries later (one
//   debug line a pause, and a second at most).
// - Requests never log warnings or errors: an unknown method gets 501 and at
//   most one debug line a second, its text cut to 64 characters.
//
// Invariants: a socket is in at most one client set; a socket that closed or
// failed is dropped from every table, freed, and never written again; a
// request head is parsed only once its blank line has arrived.
class FerloHttpServer : public QObject, public LogLineSink
{
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 58080;
    static constexpr int defaultMaxViewers = 8;
    static constexpr int maxConnections = 64;
    static constexpr int defaultRequestTimeout = 10000;
    static constexpr qint64 viewerQueueBudget = 16 * 1024 * 1024;
    static constexpr qint64 pendingBudget = 4 * 1024 * 1024;

    // Starts listening at once; a port that cannot be bound leaves the server silent.
    // port 0 picks a free port (tests); see serverPort().
    FerloHttpServer(QObject *parent, LogMutex *mutex, bool openToAll = false, quint16 port = defaultPort);
    ~FerloHttpServer() override;

    bool isOpenToAll() const { return m_openToAll; }
    // Listens again, on every address (true) or on 127.0.0.1 and ::1 only (false).
    void setOpenToAll(bool openToAll);
    quint16 port() const { return m_port; }
    void setPort(quint16 port);

    bool isListening() const;
    // The bound port; 0 when not listening.
    quint16 serverPort() const;
    // The addresses listened on.
    QList<QHostAddress> serverAddresses() const;

    // Hands one finished log line to the viewers. Thread-safe and cheap when
    // nobody watches.
    void pushLogLine(const QString &line) override;

    // Clients registered under "/rawLog" or "/logData".
    int clientCount(const QString &path) const;
    // Open connections, viewers included.
    int connectionCount() const;

    int maxViewers() const { return m_maxViewers; }
    // At least one; viewers beyond a lowered limit stay until they leave.
    void setMaxViewers(int viewers);
    int requestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(int ms) { m_requestTimeout = ms; }

    // Whether a "Host" value names this server (see the class comment).
    bool isOwnHost(const QString &host) const;

    // RFC 6455 base framing.
    static QByteArray frameHeader(int opcode, qint64 length, quint32 maskKey = 0, bool final = true);
    static QByteArray textFrame(const QString &text);
    static void sendTextFrame(QTcpSocket *socket, const QString &text);
    static void sendBinaryFrame(QTcpSocket *socket, const QByteArray &bytes);
    static void maskPayload(char *bytes, qint64 length, quint32 maskKey);
    // The "Sec-WebSocket-Accept" value for a client's key.
    static QByteArray webSocketAccept(const QByteArray &key);

signals:
    // A client was registered under "/rawLog" or "/logData".
    void clientJoined(const QString &path);
    // A registered client went away.
    void clientLeft(const QString &path);

private slots:
    void newConnection(qintptr descriptor);
    void clientReadyRead();
    void clientAboutToClose();
    void clientDisconnected();
    void flushPending();

private:
    struct Client
    {
        QByteArray buffer;
        QString path;          // registered path; empty when none
        bool responded = false; // a response (or its head) has been written
        bool streaming = false; // "/rawLog" response in progress
        bool upgraded = false;  // WebSocket
        bool closing = false;
    };

    void listen();
    void holdListeners();
    void requestTimedOut(QTcpSocket *socket);
    void reportUnknownMethod(const QString &method);
    void processInput(QTcpSocket *socket);
    void parseRequest(QTcpSocket *socket, QByteArray head);
    void serveRequest(QTcpSocket *socket, const QNetworkRequest &request);
    void rejectClient(QTcpSocket *socket, int status);
    void closeClient(QTcpSocket *socket);
    void registerClient(QTcpSocket *socket, const QString &path);
    void unregisterClient(QTcpSocket *socket);
    void dropClient(QTcpSocket *socket);
    void writeTo(const QList<QTcpSocket *> &sockets, const QByteArray &bytes);

    LogMutex m_ownMutex;
    LogMutex *m_mutex;
    bool m_openToAll;
    quint16 m_port;
    QList<TcpListener *> m_listeners;
    int m_maxViewers = defaultMaxViewers;
    int m_requestTimeout = defaultRequestTimeout;
    // Debug lines about what clients cause come at most once a second each.
    QElapsedTimer m_lastMethodReport;
    QElapsedTimer m_lastStarvedReport;
    QHash<QTcpSocket *, Client> m_clients;
    QHash<QString, QSet<QTcpSocket *>> m_clientSets;

    std::atomic<int> m_viewers{0};
    std::mutex m_pendingMutex;
    QStringList m_pending;
    qint64 m_pendingBytes = 0;
    bool m_flushQueued = false;
};

} // namespace Quor::Ferlo
