#pragma once

#include "synchronizer/lkiropackettype.h"
#include "synchronizer/packetheader.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

namespace Quor::Ferlo::Synchronizer {

// The packet lines' own category, "pavik.packet": a busy site switches them
// off with QT_LOGGING_RULES="pavik.packet.info=false" and keeps the rest.
Q_DECLARE_LOGGING_CATEGORY(lcPacket)

// The packet log of the framed protocol: info lines without quoting.
//
// Secrets never reach it: the payload of a topic that carries a secret (the
// web token, any level naming a password or token) is replaced by a mask.
class PacketLog
{
public:
    // An empty text, the local time (ISO 8601 with ms) and the direction;
    // then " Header:" and the compact JSON of the header.
    static void header(const PacketHeader &header, PacketDirection::Enum direction);
    // " Data:" and the bytes; " Data: [is to big to display]" when the
    // bound is above 1024 and the bytes are longer than it.
    static void data(const QByteArray &bytes);
    // " Topic:" and the topic.
    static void topic(const QString &topic);
    // An empty text, the local time and "KIRO3 state:" with the state number.
    static void state(int state);

    // The payload of a relayed broker message as it may be logged.
    static QByteArray loggable(const QString &topic, const QByteArray &payload);
    // Whether text (a topic or a JSON key) names a password or a token.
    static bool namesSecret(const QString &text);

    // The bound of a logged payload (the setting maxLogDataLen); 8192 until set.
    static int maxDataLength();
    static void setMaxDataLength(int length);

    static const QByteArray mask;
};

} // namespace Quor::Ferlo::Synchronizer
