/*
 * Splits the answers of a bus scan over three stored channels. A data item goes by its action to
 * an apply method, which casts the payload and stores its value; an item without payload only
 * marks that channel invalid. An acknowledgement carries no action of its own, so it is looked up
 * in the requests map by request id, which works only if the id was registered before sending.
 */
#include "zenkot/units/frlbusfunit.h"

#include "zenkot/atomdata.h"
#include "zenkot/busdata.h"

#include <QDebug>
#include <QMetaEnum>

namespace Quor::Ferlo::Zenkot {

namespace {

void reportUnexpected(Action::Enum action)
{
    // valueToKey gives null for a number that is no enumerator, and a null must not reach %s.
    const char *key = QMetaEnum::fromType<Action::Enum>().valueToKey(action);
    qCritical("unexpected: %s", key ? key : "");
}

template<typename P>
const P *typed(const SynDataBase *payload)
{
    const P *data = dynamic_cast<const P *>(payload);
    if (!data)
        qWarning("bus unit: payload of another class ignored");
    return data;
}

// An answer without payload: the last value stays, marked invalid.
void invalidate(IStoredChannel &channel, const QUuid &request, const QDateTime &time)
{
    channel.storedValue()->invalidate();
    channel.releaseRequest(request, time);
}

} // namespace

void FRLBusFUnit::reset()
{
    // One time for all three, so the channels carry the same reset stamp. The requests map is
    // kept: an acknowledgement that arrives after a reset still finds its action.
    const QDateTime now = QDateTime::currentDateTime();
    progress.resetValue(now);
    found.resetValue(now);
    getResponse.resetValue(now);
}

void FRLBusFUnit::readSynItem(const SynItem &item)
{
    const QUuid request = item.requestId();
    const SynDataBase *payload = item.data();
    const QDateTime time = item.timestamp;
    switch (item.action) {
    case Action::found:
        payload ? applyFound(request, time, payload) : invalidate(found, request, time);
        break;
    case Action::progress:
        payload ? applyProgress(request, time, payload) : invalidate(progress, request, time);
        break;
    case Action::state:
        payload ? applyGetResponse(request, time, payload) : invalidate(getResponse, request, time);
        break;
    default:
        reportUnexpected(item.action);
        break;
    }
}

void FRLBusFUnit::readAckItem(const AckItem &item)
{
    const QUuid request = item.requestId();
    const AckErrorBase *error = item.error();
    const QDateTime time = item.timestamp;
    // An id nobody registered counts as list, which is then unexpected.
    const Action::Enum action = requests.take(request);
    switch (action) {
    case Action::get: {
        const QByteArray bytes = error ? AckErrorBase::toJson(*error) : QByteArray();
        getResponse.registerAck(request, time, bytes);
        if (error)
            qWarning() << bytes;
        break;
    }
    // Nothing to record on a channel; take has already removed the entry.
    case Action::run:
        break;
    default:
        reportUnexpected(action);
        break;
    }
}

// The three false arguments of store are, in order, inconsistent, preliminary and invalid.
void FRLBusFUnit::applyProgress(const QUuid &request, const QDateTime &time, const SynDataBase *payload)
{
    if (const auto *data = typed<AtomData<double>>(payload))
        progress.store(request, time, data->value, false, false, false);
}

void FRLBusFUnit::applyFound(const QUuid &request, const QDateTime &time, const SynDataBase *payload)
{
    // The braces fill by position: total, scope, value must keep the order BusFoundEvent expects.
    if (const auto *data = typed<BusFoundEventData>(payload))
        found.store(request, time, BusFoundEvent{data->total, data->scope, data->value}, false, false, false);
}

void FRLBusFUnit::applyGetResponse(const QUuid &request, const QDateTime &time, const SynDataBase *payload)
{
    if (const auto *data = typed<BusGetResponceData>(payload))
        getResponse.store(request, time, BusGetResponce{data->value}, false, false, false);
}

} // namespace Quor::Ferlo::Zenkot
