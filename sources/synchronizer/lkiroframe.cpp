/*
 * Reads one packet from a PacketIO into a plain value: the header first, then the payload fields
 * in the order the packet type lays down. The attribute bits and some of the words just read
 * decide whether optional fields follow, so the order of the reads is the wire format itself. Read
 * errors are not caught here and reach the caller as exceptions, without a frame.
 */
#include "synchronizer/lkiroframe.h"

#include "synchronizer/lkiropackettype.h"
#include "synchronizer/packetio.h"

#include <QDebug>

namespace Quor::Ferlo::Synchronizer {

namespace {

void readVariables(PacketIO &io, LKiroFrame &frame)
{
    // A zero or negative count reads no variables.
    const qint32 count = io.readInt();
    // Each variable takes at least five bytes, so the count cannot outgrow
    // the data; no space is reserved from it.
    for (qint32 i = 0; i < count; ++i)
        frame.variables.append(io.readVariable());
}

void readWords(PacketIO &io, LKiroFrame &frame, int count)
{
    // Words are appended, so repeated calls extend the list and words.first() remains the first
    // word of the payload.
    for (int i = 0; i < count; ++i)
        frame.words.append(io.readInt());
}

} // namespace

LKiroFrame LKiroFrame::read(PacketIO &io, int archiveWait)
{
    LKiroFrame frame;
    frame.header = io.readHeader();
    if (!PacketIO::headerSignature(frame.header.sig)) {
        frame.status = BadSignature;
        return frame;
    }
    const qint32 attr = frame.header.attr;
    switch (frame.header.type) {
    case LKiroPacketType::INIT_REQ:
        // Bit 0 adds the hash and bit 1 the digest: attr 3 reads two words and the bytes, attr 2
        // one word and the bytes.
        readWords(io, frame, (attr & 1) ? 2 : 1);
        if (attr & 2)
            frame.data = io.readBytes();
        break;
    case LKiroPacketType::INIT_RSP:
        readWords(io, frame, 1);
        // A hash and an archive follow only a zero result with bit 0 set; reading them in other
        // cases would eat into the next packet.
        if (frame.words.first() == 0 && (attr & 1)) {
            readWords(io, frame, 1);
            frame.data = io.readBytes(archiveWait);
        }
        break;
    case LKiroPacketType::COMMAND_REQ:
    case LKiroPacketType::STATE_IND:
        readVariables(io, frame);
        break;
    case LKiroPacketType::COMMAND_RSP:
    case LKiroPacketType::UPLOAD_RSP:
        readWords(io, frame, 2);
        break;
    case LKiroPacketType::UPLOAD_REQ:
        if (attr & 1)
            frame.text = io.readString();
        readWords(io, frame, 4);
        frame.data = io.readBytes();
        break;
    case LKiroPacketType::ENTITY_REQ:
        readWords(io, frame, 3);
        frame.uuid = io.readUuid();
        break;
    case LKiroPacketType::ENTITY_RSP: {
        readWords(io, frame, 2);
        // The count is copied before the loop because words grows with each entry. With n = 2 the
        // frame ends with six words and two strings.
        const qint32 count = frame.words.last();
        for (qint32 i = 0; i < count; ++i) {
            readWords(io, frame, 2);
            frame.strings.append(io.readString());
        }
        break;
    }
    case LKiroPacketType::ZENKOT_SYN:
    case LKiroPacketType::ZENKOT_ITEM:
    case LKiroPacketType::KPZ_HASH_IND:
        frame.data = io.readBytes();
        break;
    case LKiroPacketType::ZENKOT_ACK:
        readWords(io, frame, 1);
        // A negative code ends the packet, with no byte array after it.
        if (frame.words.first() >= 0)
            frame.data = io.readBytes();
        break;
    case LKiroPacketType::SUBSCRIBE_REQ:
    case LKiroPacketType::UNSUBSCRIBE_REQ:
        frame.strings = io.readStringList();
        break;
    case LKiroPacketType::SUBSCRIBE_RSP:
    case LKiroPacketType::UNSUBSCRIBE_RSP:
        break;
    case LKiroPacketType::DIR_BROKER_MSG:
        frame.text = io.readString();
        frame.data = io.readBytes();
        break;
    default:
        qCritical() << "KIRO3: bad type" << LKiroPacketType::Enum(frame.header.type);
        frame.status = BadType;
        break;
    }
    return frame;
}

} // namespace Quor::Ferlo::Synchronizer
