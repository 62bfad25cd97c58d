#pragma once

// A controller on loopback TCP that speaks the framed protocol with its own
// encoder and decoder (independent of the client's), for the session tests.
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVector>
#include <QVariant>

namespace FakeKiro {

constexpr qint32 signature = 0x334F524B;

enum Type : qint32 {
    INIT_REQ = 1,
    INIT_RSP = 2,
    COMMAND_REQ = 3,
    COMMAND_RSP = 4,
    STATE_IND = 5,
    UPLOAD_REQ = 6,
    UPLOAD_RSP = 7,
    SYSCOMMAND = 8,
    ENTITY_RSP = 201,
    ZENKOT_SYN = 300,
    ZENKOT_ACK = 301,
    SUBSCRIBE_REQ = 302,
    SUBSCRIBE_RSP = 303,
    UNSUBSCRIBE_REQ = 304,
    UNSUBSCRIBE_RSP = 305,
    ZENKOT_ITEM = 306,
    DIR_BROKER_MSG = 307,
    KPZ_HASH_IND = 308,
};

// Builds one packet: the header first, then the payload pieces in order.
class Frame
{
public:
    Frame(qint32 seq, qint32 type, qint32 attr = 0, qint32 sig = signature);

    Frame &int32(qint32 value);
    Frame &byte(quint8 value);
    Frame &bytes(const QByteArray &value);      // int32 length, bytes
    Frame &string(const QString &value);        // int32 length, UTF-8
    Frame &stringList(const QStringList &list); // int32 count, strings
    Frame &raw(const QByteArray &value);
    // A variable with an int value and, when stamp is valid, a packed time
    // stamp (int16 year).
    Frame &intVariable(quint32 key, qint32 value, const QDateTime &stamp = QDateTime());
    // Valid variables without a time stamp.
    Frame &boolVariable(quint32 key, bool value);
    Frame &stringVariable(quint32 key, const QString &value);

    QByteArray data() const { return m_data; }
    QByteArray header() const { return m_data.left(16); }

private:
    QByteArray m_data;
};

// One packet the client sent, decoded by the controller.
struct Received
{
    qint32 seq = 0;
    qint32 type = 0;
    qint32 attr = 0;
    QByteArray header;         // the 16 header bytes
    QVector<qint32> words;     // INIT_REQ version[, hash]; UPLOAD_REQ four words; COMMAND_REQ count
    QByteArray data;           // INIT_REQ digest, ZENKOT_SYN JSON, UPLOAD_REQ data
    QString text;              // UPLOAD_REQ name
    QStringList strings;       // SUBSCRIBE_REQ / UNSUBSCRIBE_REQ topics
    QVector<QVariantMap> variables; // COMMAND_REQ: key, flags, value
};

class Controller : public QObject
{
    Q_OBJECT

public:
    explicit Controller(QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }

    // What the handshake expects and answers.
    QString password;
    QByteArray archive;
    qint32 archiveHash = 0;
    // Answered to every INIT_REQ when not 0 (and for a wrong digest: 5).
    qint32 forcedResult = 0;
    bool answerInit = true;

    QVector<Received> received;
    int connections = 0;
    int initRequests = 0;
    int badDigests = 0;

    bool isConnected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes);
    void send(const Frame &frame) { send(frame.data()); }
    qint32 nextSeq() { return m_seq++; }
    // Closes the current connection once what was sent has gone out.
    void drop();

    QVector<Received> ofType(qint32 type) const;

signals:
    void packet(const FakeKiro::Received &packet);
    void clientGone();

private:
    void accept();
    void readAvailable();
    bool parseOne();
    void answerInitRequest(const Received &request);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    qint32 m_seq = 0;
};

} // namespace FakeKiro
