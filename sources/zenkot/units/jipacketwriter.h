#pragma once

#include <QVector>

namespace Quor::Ferlo::Zenkot {

class SynItem;
class AckItem;

// Where a unit's owner or a gateway-side unit hands items to be sent. The
// implementer takes over the items (and deletes them when done).
class JIPacketWriter
{
public:
    virtual ~JIPacketWriter() = default;

    virtual void send(const QVector<SynItem *> &items) = 0;
    virtual void sendAck(const QVector<AckItem *> &acks) = 0;
};

} // namespace Quor::Ferlo::Zenkot
