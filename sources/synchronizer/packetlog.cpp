/*
 * Writes the framed protocol's traffic as info lines of one logging category and decides which
 * payloads are masked. The only state that changes is the length bound, an atomic, so one thread
 * may set it while another logs. Masking happens in loggable(), which a caller applies before
 * data(); data() prints the bytes it is given.
 */
#include "synchronizer/packetlog.h"

#include "synchronizer/packetio.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QMetaEnum>

namespace Quor::Ferlo::Synchronizer {

Q_LOGGING_CATEGORY(lcPacket, "pavik.packet")

namespace {

QAtomicInt maxLogDataLength(8192);

QString now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

} // namespace

const QByteArray PacketLog::mask = QByteArrayLiteral("********");

void PacketLog::header(const PacketHeader &header, PacketDirection::Enum direction)
{
    qCInfo(lcPacket).noquote() << QString() << now()
                      << QString::fromLatin1(QMetaEnum::fromType<PacketDirection::Enum>().valueToKey(direction));
    qCInfo(lcPacket).noquote() << " Header:"
                      << QString::fromUtf8(QJsonDocument(PacketIO::headerToJson(header)).toJson(QJsonDocument::Compact));
}

void PacketLog::data(const QByteArray &bytes)
{
    const int bound = maxDataLength();
    // A bound of 1024 or less switches the cut off: at 8192, a payload of 8193 bytes gives the
    // placeholder, while at 1000 the same payload is printed whole.
    if (bound > 1024 && bytes.size() > bound)
        qCInfo(lcPacket).noquote() << " Data: [is to big to display]";
    else
        qCInfo(lcPacket).noquote() << " Data:" << bytes;
}

void PacketLog::topic(const QString &topic)
{
    qCInfo(lcPacket).noquote() << " Topic:" << topic;
}

void PacketLog::state(int state)
{
    qCInfo(lcPacket).noquote() << QString() << now() << "KIRO3 state:" << state;
}

bool PacketLog::namesSecret(const QString &text)
{
    return text.contains(QLatin1String("password"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("token"), Qt::CaseInsensitive);
}

QByteArray PacketLog::loggable(const QString &topic, const QByteArray &payload)
{
    // The topic is searched, not the payload.
    return namesSecret(topic) && !payload.isEmpty() ? mask : payload;
}

int PacketLog::maxDataLength()
{
    return maxLogDataLength.loadRelaxed();
}

void PacketLog::setMaxDataLength(int length)
{
    maxLogDataLength.storeRelaxed(length);
}

} // namespace Quor::Ferlo::Synchronizer
