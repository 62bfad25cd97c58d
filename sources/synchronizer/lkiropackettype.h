#pragma once

#include <QObject>

namespace Quor::Ferlo::Synchronizer {

// Packet types of the framed controller protocol; the key names appear in
// the packet log. "Client" is the controller session, "controller" the
// remote server or the gateway service.
class LKiroPacketType
{
    Q_GADGET
public:
    enum Enum : qint32 {
        INIT_REQ = 1,        // client: version[, hash][, digest]
        INIT_RSP = 2,        // controller: result[, hash, archive]
        COMMAND_REQ = 3,     // client: variables
        COMMAND_RSP = 4,     // controller: key, status
        STATE_IND = 5,       // controller: variables
        UPLOAD_REQ = 6,      // client: [name,] four words, data
        UPLOAD_RSP = 7,      // controller: two words
        SYSCOMMAND = 8,      // no payload defined; never valid on the wire
        ENTITY_REQ = 200,    // client: word, 1, word, UUID
        ENTITY_RSP = 201,    // controller: word, n, n x (word, word, string)
        ZENKOT_SYN = 300,    // both: JSON item packet
        ZENKOT_ACK = 301,    // controller: code[, JSON acknowledgement packet]
        SUBSCRIBE_REQ = 302, // client: topic filters
        SUBSCRIBE_RSP = 303,
        UNSUBSCRIBE_REQ = 304,
        UNSUBSCRIBE_RSP = 305,
        ZENKOT_ITEM = 306,     // controller: one JSON item
        DIR_BROKER_MSG = 307,  // controller: topic, payload
        KPZ_HASH_IND = 308,    // controller: archive hash
    };
    Q_ENUM(Enum)
};

// Direction of a packet in the packet log.
class PacketDirection
{
    Q_GADGET
public:
    enum Enum : int { incoming = 0, outgoing = 1 };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Synchronizer
