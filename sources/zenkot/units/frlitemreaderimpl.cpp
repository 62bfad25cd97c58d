/*
 * Maps items onto the unit's channel: data goes to the unit's apply with absent parts replaced by
 * neutral values, and acknowledgements go to registerAck.
 */
#include "zenkot/units/frlitemreaderimpl.h"

#include <QDebug>

namespace Quor::Ferlo::Zenkot {

void FRLItemReaderImpl::reset()
{
    m_channel->resetValue(QDateTime::currentDateTime());
}

void FRLItemReaderImpl::readSynItem(const SynItem &item)
{
    const QUuid request = item.requestId();
    const QDateTime time = item.timestamp;
    const SynDataBase *payload = item.data();
    if (!payload) {
        // There is no value to store, so apply is skipped; the request is released here because no
        // store call follows to do it.
        m_channel->storedValue()->invalidate();
        m_channel->releaseRequest(request, time);
        return;
    }
    const Address *address = item.address();
    apply(payload, address ? address->tag : QString(), request, time, item.sender(), item.flags);
}

void FRLItemReaderImpl::readAckItem(const AckItem &item)
{
    const QUuid request = item.requestId();
    const QDateTime time = item.timestamp;
    const AckErrorBase *error = item.error();
    // Empty bytes stand for an acknowledgement without error.
    const QByteArray bytes = error ? AckErrorBase::toJson(*error) : QByteArray();
    m_channel->registerAck(request, time, bytes);
    if (error)
        qWarning() << bytes;
}

// Kept out of the payloadAs template; the class id in the message tells which unit got the
// payload.
void FRLItemReaderImpl::reportWrongPayload() const
{
    qWarning("payload of another class ignored by function unit %d", int(classId()));
}

} // namespace Quor::Ferlo::Zenkot
