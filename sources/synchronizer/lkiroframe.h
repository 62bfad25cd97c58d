#pragma once

#include "synchronizer/packetheader.h"
#include "synchronizer/variable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>

namespace Quor::Ferlo::Synchronizer {

class PacketIO;

// One packet of the framed protocol read completely: the header and the
// payload laid out by the packet type, still undecoded (JSON stays bytes).
//
// A packet read Complete has consumed exactly its own bytes, so the next
// packet of the stream starts right after it whatever its JSON holds. After
// BadSignature or BadType the stream cannot be resynchronised (the protocol
// has no length in its header) and the connection must be closed.
struct LKiroFrame
{
    enum Status {
        Complete,
        BadSignature, // reported "KIRO3: bad signature"; nothing after the header read
        BadType,      // reported "KIRO3: bad type"; nothing after the header read
    };

    Status status = Complete;
    PacketHeader header;
    // The int32 words of the payload in wire order: INIT_REQ version[, hash];
    // INIT_RSP result[, hash]; COMMAND_RSP and UPLOAD_RSP their two words;
    // UPLOAD_REQ its four words; ENTITY_REQ its three words; ENTITY_RSP the
    // first word, n and the two words of each entry; ZENKOT_ACK the code.
    QVector<qint32> words;
    // The byte array of the payload: INIT_REQ digest, INIT_RSP archive,
    // UPLOAD_REQ data, ZENKOT_SYN / ZENKOT_ACK / ZENKOT_ITEM JSON,
    // DIR_BROKER_MSG message payload, KPZ_HASH_IND hash.
    QByteArray data;
    // DIR_BROKER_MSG topic or UPLOAD_REQ name.
    QString text;
    // SUBSCRIBE_REQ / UNSUBSCRIBE_REQ topic filters; ENTITY_RSP strings.
    QStringList strings;
    // COMMAND_REQ / STATE_IND variables, in order.
    QVector<Variable> variables;
    // ENTITY_REQ UUID.
    QUuid uuid;

    // Reads one packet. archiveWait is the wait per round for the archive of
    // an INIT_RSP (the session uses 5 ms). Short reads, closed devices and
    // lengths out of bounds throw std::ios_base::failure from PacketIO.
    static LKiroFrame read(PacketIO &io, int archiveWait = 0);
};

} // namespace Quor::Ferlo::Synchronizer
