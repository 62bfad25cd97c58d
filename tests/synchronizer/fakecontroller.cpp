/*
 * Plays the controller's end of the framed protocol on a loopback TCP port. Incoming bytes gather
 * in m_buffer, and parseOne() cuts whole packets off its front; a Cursor that runs short throws,
 * and the partial packet waits for more bytes. A decoded packet is recorded, answered if it is an
 * INIT_REQ, and then signalled. Other replies are left to the test, which builds them with Frame
 * and passes them to send(). One client is served at a time, and the handshake fields must be set
 * before its INIT_REQ arrives.
 */
#include "fakecontroller.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace FakeKiro {

namespace {

void appendLE32(QByteArray &out, quint32 value)
{
    // Shifting fixes the byte order on the wire whatever the host's own order is.
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

void appendLE16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

// Not an error: it tells parseOne() that the packet has not arrived in full.
struct NeedMore
{
};

// Reads from the front of a buffer; throws NeedMore when it runs short.
class Cursor
{
public:
    explicit Cursor(const QByteArray &data) : m_data(data) {}

    int position() const { return m_pos; }
    QByteArray take(int n)
    {
        // A negative length read from the wire is refused like a short buffer. The position moves
        // only when the read succeeds.
        if (n < 0 || m_pos + n > m_data.size())
            throw NeedMore();
        const QByteArray out = m_data.mid(m_pos, n);
        m_pos += n;
        return out;
    }
    qint32 int32()
    {
        const QByteArray b = take(4);
        quint32 v = 0;
        // Starts at the last byte, the highest: 4B 52 4F 33 becomes 0x334F524B.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | quint8(b.at(i));
        return qint32(v);
    }
    quint8 byte() { return quint8(take(1).at(0)); }
    QByteArray bytes() { return take(int32()); }
    QString string() { return QString::fromUtf8(bytes()); }

    // A type byte comes first and decides how much follows; lists hold tagged values again, hence
    // the recursion. A time stamp is read past, not kept, and yields a fixed text. An unknown type
    // consumes its type byte alone and yields an invalid QVariant.
    QVariant value()
    {
        switch (byte()) {
        case 1: return int32();
        case 2: return byte() != 0;
        case 3: {
            const QByteArray b = take(8);
            return qFromLittleEndian<double>(b.constData());
        }
        case 4: return string();
        case 5: return bytes();
        case 6: {
            QVariantList list;
            const qint32 n = int32();
            for (qint32 i = 0; i < n; ++i)
                list.append(value());
            return list;
        }
        case 7: stamp(); return QStringLiteral("datetime");
        default: return QVariant();
        }
    }
    void stamp()
    {
        // Bit f of the mask says that field f is present. The sizes run from year to milliseconds:
        // mask 0x7F takes 9 bytes, mask 0x07 only the 4 of the date.
        const quint8 mask = byte();
        const int sizes[7] = {2, 1, 1, 1, 1, 1, 2};
        for (int f = 0; f < 7; ++f)
            if (mask & (1 << f))
                take(sizes[f]);
    }

private:
    // A reference, so the buffer must outlive the cursor and stay unchanged while it reads.
    const QByteArray &m_data;
    int m_pos = 0;
};

} // namespace

Frame::Frame(qint32 seq, qint32 type, qint32 attr, qint32 sig)
{
    // The signature leads on the wire although it is the last parameter. These four words are the
    // 16 bytes that header() returns.
    appendLE32(m_data, quint32(sig));
    appendLE32(m_data, quint32(seq));
    appendLE32(m_data, quint32(type));
    appendLE32(m_data, quint32(attr));
}

Frame &Frame::int32(qint32 value)
{
    appendLE32(m_data, quint32(value));
    return *this;
}

Frame &Frame::byte(quint8 value)
{
    m_data.append(char(value));
    return *this;
}

Frame &Frame::bytes(const QByteArray &value)
{
    appendLE32(m_data, quint32(value.size()));
    m_data.append(value);
    return *this;
}

Frame &Frame::string(const QString &value)
{
    return bytes(value.toUtf8());
}

Frame &Frame::stringList(const QStringList &list)
{
    int32(list.size());
    for (const QString &s : list)
        string(s);
    return *this;
}

Frame &Frame::raw(const QByteArray &value)
{
    m_data.append(value);
    return *this;
}

Frame &Frame::intVariable(quint32 key, qint32 value, const QDateTime &stamp)
{
    int32(qint32(key));
    // Bit 1 announces a value, bit 2 a time stamp, as parseOne() reads them. The variable takes 10
    // bytes without a stamp and 20 with one: a mask and 9 bytes of fields more.
    byte(stamp.isValid() ? 0x03 : 0x01);
    byte(1);
    int32(value);
    if (stamp.isValid()) {
        byte(0x7F);
        const QDate d = stamp.date();
        const QTime t = stamp.time();
        appendLE16(m_data, quint16(qint16(d.year())));
        byte(quint8(d.month()));
        byte(quint8(d.day()));
        byte(quint8(t.hour()));
        byte(quint8(t.minute()));
        byte(quint8(t.second()));
        appendLE16(m_data, quint16(t.msec()));
    }
    return *this;
}

Frame &Frame::boolVariable(quint32 key, bool value)
{
    int32(qint32(key));
    byte(0x01);
    byte(2);
    return byte(value ? 1 : 0);
}

Frame &Frame::stringVariable(quint32 key, const QString &value)
{
    int32(qint32(key));
    byte(0x01);
    byte(4);
    return string(value);
}

Controller::Controller(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &Controller::accept);
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
}

void Controller::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_socket)
            m_socket->deleteLater();
        m_socket = socket;
        // Half a packet from the previous client must not be joined to the new client's stream.
        m_buffer.clear();
        ++connections;
        connect(socket, &QTcpSocket::readyRead, this, &Controller::readAvailable);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // A replaced socket may disconnect later; that must not be reported as the current
            // client leaving.
            if (socket == m_socket)
                emit clientGone();
        });
    }
}

void Controller::send(const QByteArray &bytes)
{
    if (m_socket)
        m_socket->write(bytes);
}

void Controller::drop()
{
    // What was sent goes out first; then the line closes.
    if (m_socket)
        m_socket->disconnectFromHost();
}

QVector<Received> Controller::ofType(qint32 type) const
{
    QVector<Received> out;
    for (const Received &r : received)
        if (r.type == type)
            out.append(r);
    return out;
}

void Controller::readAvailable()
{
    if (!m_socket)
        return;
    m_buffer.append(m_socket->readAll());
    // One readyRead may bring several packets or only part of one, so parsing goes on until
    // parseOne() finds no complete packet.
    while (!m_buffer.isEmpty() && parseOne()) {
    }
}

// Decodes the packet at the front of m_buffer. The header holds no total length, so the packet's
// end is known only once its payload is decoded. Until then nothing is removed, and the next call
// starts again at the first byte.
bool Controller::parseOne()
{
    Cursor in(m_buffer);
    Received r;
    try {
        r.header = in.take(16);
        Cursor h(r.header);
        if (h.int32() != signature) {
            // Without a valid header there is no telling where the next packet starts, so
            // everything buffered goes.
            m_buffer.clear();
            return false;
        }
        r.seq = h.int32();
        r.type = h.int32();
        r.attr = h.int32();
        switch (r.type) {
        case INIT_REQ:
            r.words.append(in.int32());
            // Attribute bits choose the optional parts: 1 the hash, 2 the digest, in that order
            // after the version.
            if (r.attr & 1)
                r.words.append(in.int32());
            if (r.attr & 2)
                r.data = in.bytes();
            break;
        case COMMAND_REQ: {
            const qint32 count = in.int32();
            r.words.append(count);
            for (qint32 i = 0; i < count; ++i) {
                QVariantMap v;
                v.insert("key", quint32(in.int32()));
                const quint8 flags = in.byte();
                v.insert("flags", flags);
                if (flags & 1)
                    v.insert("value", in.value());
                // Flag 4 means that no stamp bytes follow even when flag 2 is set: flags 3 bring a
                // value and a stamp, flags 7 a value alone.
                if ((flags & 2) && !(flags & 4))
                    in.stamp();
                r.variables.append(v);
            }
            break;
        }
        case UPLOAD_REQ:
            if (r.attr & 1) {
                QByteArray name = in.bytes();
                // The name may arrive with its terminating zero, which would otherwise become part
                // of the text.
                if (name.endsWith('\0'))
                    name.chop(1);
                r.text = QString::fromLocal8Bit(name);
            }
            for (int i = 0; i < 4; ++i)
                r.words.append(in.int32());
            r.data = in.bytes();
            break;
        case ZENKOT_SYN:
            r.data = in.bytes();
            break;
        case SUBSCRIBE_REQ:
        case UNSUBSCRIBE_REQ: {
            const qint32 count = in.int32();
            for (qint32 i = 0; i < count; ++i)
                r.strings.append(in.string());
            break;
        }
        // Taken as a bare header: payload bytes of such a packet would be read as the next header.
        default:
            break;
        }
    } catch (const NeedMore &) {
        return false;
    }
    // The packet leaves the buffer before any handler runs. The handshake is answered before the
    // signal, so what a slot sends on an INIT_REQ follows the INIT_RSP.
    m_buffer.remove(0, in.position());
    received.append(r);
    if (r.type == INIT_REQ)
        answerInitRequest(r);
    emit packet(r);
    return true;
}

void Controller::answerInitRequest(const Received &request)
{
    ++initRequests;
    bool digestOk = true;
    if (!password.isEmpty()) {
        // The digest covers the password and the request's own 16 header bytes, sequence number
        // included, so it changes from request to request. With an empty password none is checked.
        const QByteArray expected =
            QCryptographicHash::hash(password.toLatin1() + request.header, QCryptographicHash::Md5);
        digestOk = (request.attr & 2) && request.data == expected;
        if (!digestOk)
            ++badDigests;
    }
    if (!answerInit)
        return;
    // A forced result wins over the digest check, though a wrong digest has already been counted.
    const qint32 result = forcedResult != 0 ? forcedResult : (digestOk ? 0 : 5);
    if (result != 0) {
        send(Frame(nextSeq(), INIT_RSP, 0).int32(result));
        return;
    }
    // The attribute bit is tested first because value(1) gives 0 for an absent hash, which would
    // match an archiveHash left at 0. A client with the current hash gets the result alone; others
    // get the hash and the archive too, marked by attribute 1.
    const bool current = (request.attr & 1) && request.words.value(1) == archiveHash;
    if (current)
        send(Frame(nextSeq(), INIT_RSP, 0).int32(0));
    else
        send(Frame(nextSeq(), INIT_RSP, 1).int32(0).int32(archiveHash).bytes(archive));
}

} // namespace FakeKiro
