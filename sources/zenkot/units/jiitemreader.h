#pragma once

#include <QtGlobal>

namespace Quor::Ferlo::Zenkot {

class SynItem;
class AckItem;

// What the routing delivers to: every function unit, client side or gateway
// side, reads the items and acknowledgements addressed to its
// (entity id, class id) pair through this interface.
class JIItemReader
{
public:
    virtual ~JIItemReader() = default;

    // Forget the received state of the function; called on every registered
    // reader when the device connection is done. Does nothing by default.
    virtual void reset() {}
    // A request or value item for this reader's pair arrived.
    virtual void readSynItem(const SynItem &item) = 0;
    // An acknowledgement for this reader's pair arrived.
    virtual void readAckItem(const AckItem &item) = 0;

    // The class id of the function this reader stands for (a
    // Zenkot::ClassId::Enum value); 0 until the owner sets it.
    qint32 classId() const { return m_classId; }
    void setClassId(qint32 classId) { m_classId = classId; }

private:
    qint32 m_classId = 0;
};

} // namespace Quor::Ferlo::Zenkot
