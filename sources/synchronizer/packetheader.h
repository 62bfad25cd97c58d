#pragma once

#include <QtGlobal>

namespace Quor::Ferlo::Synchronizer {

// The 16-byte header in front of every framed packet: four little-endian
// int32 words in this order.
struct PacketHeader
{
    static constexpr qint32 signature = 0x334F524B; // "KRO3" in wire order
    static constexpr int size = 16;

    qint32 sig = signature;
    qint32 seq = 0;  // the sender's running packet counter
    qint32 type = 0; // an LKiroPacketType value
    qint32 attr = 0; // per-type flags
};

} // namespace Quor::Ferlo::Synchronizer
