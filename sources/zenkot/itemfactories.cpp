/*
 * Builds outgoing set items by making a payload and passing it to makeItem, which fills in a new
 * item.
 */
#include "zenkot/itemfactories.h"

namespace Quor::Ferlo::Zenkot {

SynItem *detail::makeItem(Action::Enum action, Address *address, SynDataBase *payload)
{
    auto *item = new SynItem(nullptr, qint64(0));
    item->setAddress(address);
    item->action = action;
    item->setData(payload);
    return item;
}

SynItem *makeNValSetItem(quint8 value, const std::function<bool(quint8)> &isUnset, Address *address)
{
    // Calling an empty std::function throws, so the caller must supply the test.
    Q_ASSERT(isUnset);
    auto *payload = new NValData<quint8>;
    // For an unset level the holder stays null, which NValData saves as null.
    if (!isUnset(value))
        payload->value = new QValueShell<quint8>(value);
    return detail::makeItem(Action::set, address, payload);
}

SynItem *makeIdxValVectorSetItem(const QVector<IdxVal<bool>> &pairs, Address *address)
{
    return detail::makeItem(Action::set, address, makeIdxValVectorData<bool>(pairs, pairs.size()));
}

} // namespace Quor::Ferlo::Zenkot
