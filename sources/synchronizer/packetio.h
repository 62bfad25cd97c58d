#pragma once

#include "synchronizer/packetheader.h"
#include "synchronizer/value.h"
#include "synchronizer/variable.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>

#include <ios>
#include <string>

class QIODevice;

namespace Quor::Ferlo::Synchronizer {

// The stream failure of a short or refused read. It is a std::ios_base::failure,
// but what() is the message alone: the library's own form appends the text of
// its error code (": iostream error"), which the log must not show.
class StreamFailure : public std::ios_base::failure
{
public:
    explicit StreamFailure(const QString &message);
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// Reader and writer of the framed controller protocol over a sequential
// device (a TCP socket or the gateway service's device). Both ends use it.
//
// Invariants:
// - All numbers are little-endian. Every write encodes one primitive into a
//   buffer and hands it to the device in one write call; writes without a
//   device, or to a closed one, are lost silently.
// - seq starts at 0, counts every header built and is never reset, not even
//   when the device is rebound.
// - Every read goes through readExact and either fills its buffer completely
//   or throws StreamFailure; after a throw the stream position is
//   undefined and the connection must be closed.
// - A length prefix above maxLength() throws "invalid length ..." before any
//   allocation; a byte array is buffered only as fast as its bytes arrive.
//   Values nest at most maxValueDepth lists deep.
//
// Used from the thread that owns the device. readExact blocks that thread;
// with a wait above 0 it also runs that thread's pending events in between.
class PacketIO
{
public:
    // The default bound of a length prefix: 64 MiB.
    static constexpr qint64 defaultMaxLength = qint64(64) * 1024 * 1024;
    // The settings key (in "pavik.conf") that overrides the default bound, in
    // bytes; a missing or non-positive value keeps the default.
    static const char *const maxLengthSettingsKey;
    static constexpr int maxValueDepth = 32;

    PacketIO();

    // Binds device unless one is bound already. Not owned.
    void setDevice(QIODevice *device);
    // Returns the bound device (or null) and unbinds it.
    QIODevice *takeDevice();
    QIODevice *device() const { return m_device; }

    // The bound of a length prefix; starts at the configured bound.
    qint64 maxLength() const { return m_maxLength; }
    // A non-positive length restores the default; the bound never exceeds
    // what one byte array can hold.
    void setMaxLength(qint64 length);
    // The bound read from the settings file once per process.
    static qint64 configuredMaxLength();

    // A header with the signature, the current seq (then incremented), type and attr.
    PacketHeader packetHeader(qint32 type, qint32 attr);
    qint32 nextSeq() const { return m_seq; }

    void writeHeader(const PacketHeader &header);
    void writeInt(qint32 value);
    void writeByte(quint8 value);
    // int32 n+1, the n bytes, one zero byte.
    void writeCString(const QByteArray &text);
    // int32 n, the n bytes of UTF-8, no terminator.
    void writeString(const QString &text);
    void writeStringList(const QStringList &list);
    // int32 n, the n bytes.
    void writeBytes(const QByteArray &bytes);
    // The bytes without a prefix.
    void writeRaw(const QByteArray &bytes);
    // isRequest and isRawData are or-ed into the flag byte when asked for.
    void writeVariable(const Variable &variable, bool request, bool rawData);
    void writeUuid(const QUuid &uuid);

    // True for the protocol signature; otherwise logs "KIRO3: bad signature"
    // (critical) with the received and the required value.
    static bool headerSignature(qint32 signature);

    // Exactly length bytes or std::ios_base::failure ("invalid length", "at
    // end, readed %1 of %2", "close or at end on wait, readed %1 of %2",
    // "unexpected close on while, readed %1 of %2"). A wait above 0 runs
    // pending events for up to that many ms per round.
    void readExact(char *buffer, qint64 length, int wait);

    PacketHeader readHeader();
    qint32 readInt();
    quint8 readByte();
    // int32 n, n bytes; the text up to the first zero byte, as UTF-8.
    QString readString();
    // int32 count, then count strings; a count of 0 or less reads none.
    QStringList readStringList();
    // int32 n, then n bytes read with the given wait.
    QByteArray readBytes(int wait = 0);
    // Flags byte, then only the fields whose bit is set; local time.
    QDateTime readDateTime();
    // Tag byte, then the member of the tag; an unknown tag reads nothing more
    // and gives an empty value.
    Value readValue();
    // int32 count, then count values.
    QVector<Value> readValueList();
    Variable readVariable();
    QUuid readUuid();

    // The 16 bytes of a header as written.
    static QByteArray headerBytes(const PacketHeader &header);
    // The password digest of an INIT_REQ: MD5 over the Latin-1 bytes of the
    // password followed by the 16 bytes of that very header.
    static QByteArray initDigest(const QString &password, const PacketHeader &header);

    // {"sig", "seq", "type" (key name, empty for an unknown type), "attr"}.
    static QJsonObject headerToJson(const PacketHeader &header);

private:
    void write(const QByteArray &bytes);
    // Fills fixed, or appends to grow as the bytes arrive.
    void readInto(char *fixed, QByteArray *grow, qint64 length, int wait);
    // A count or length prefix checked against maxLength.
    qint64 readLength();
    Value readValueAt(int depth);
    // A count of values at depth, then the values.
    QVector<Value> readValuesAt(int depth);
    // Fails (std::ios_base::failure) for a length above maxLength().
    void checkLimit(qint64 length) const;

    qint32 m_seq = 0;
    QPointer<QIODevice> m_device;
    qint64 m_maxLength;
};

} // namespace Quor::Ferlo::Synchronizer
