// Feeds arbitrary bytes, in arbitrary pieces, to the MQTT packet reader and
// decodes every packet it takes as the client would.
#include "mqtt/qmqttcodec.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the piece size, so packets also arrive split.
    const int piece = 1 + data[0] % 16;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));

    QByteArray stream;
    QBuffer device(&stream);
    device.open(QIODevice::ReadWrite);
    QMqttPacketReader reader(4096);
    QMqttPacket packet;
    int offset = 0;
    while (offset < input.size()) {
        // Append the next piece behind what is still unread.
        const qint64 readPosition = device.pos();
        device.seek(stream.size());
        device.write(input.constData() + offset, qMin(piece, input.size() - offset));
        device.seek(readPosition);
        offset += piece;
        for (;;) {
            const QMqttPacketReader::Status status = reader.take(&device, &packet);
            if (status == QMqttPacketReader::Failed)
                return 0;
            if (status == QMqttPacketReader::Incomplete)
                break;
            QString topic;
            quint16 id = 0;
            int flags = 0;
            // A packet the client accepts must decode within its body.
            const bool accepted = mqttPacketViolation(packet).isEmpty();
            switch (packet.type()) {
            case MqttConnAck:
                mqttReadConnAck(packet.body, &flags);
                break;
            case MqttPublish: {
                const QByteArray payload = mqttReadPublish(packet.body, &topic, packet.qos() > 0 ? &id : nullptr);
                const int fields = 2 + topic.toUtf8().size() + (packet.qos() > 0 ? 2 : 0);
                if (accepted && (packet.qos() > 0 && id == 0))
                    __builtin_trap();
                if (accepted && !topic.contains(QChar(0xFFFD)) && fields + payload.size() > packet.body.size())
                    __builtin_trap();
                break;
            }
            case MqttSubAck:
                mqttReadSubAck(packet.body, &id);
                break;
            default:
                mqttReadPacketId(packet.body, &id);
                break;
            }
            // What was read must encode back within the writers' limits.
            try {
                mqttFixedHeader(packet.firstByte, quint64(packet.body.size()), packet.qos(), packet.dup(), packet.retain());
            } catch (const QMqttTooBig &) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
