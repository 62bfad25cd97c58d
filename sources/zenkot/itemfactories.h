#pragma once

#include "zenkot/address.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/idxvaldata.h"
#include "zenkot/nvaldata.h"

#include <QVector>

#include <functional>

// Builders of outgoing items: a fresh request id, the current time, the
// action and a payload holding a copy of the value. Each returns a new item
// with count 0 that belongs to its first holder (the packet or queue it is
// handed to). A null address leaves the item without one.
namespace Quor::Ferlo::Zenkot {

namespace detail {
SynItem *makeItem(Action::Enum action, Address *address, SynDataBase *payload);
} // namespace detail

template<typename T>
SynItem *makeSetItem(const T &value, Address *address)
{
    return detail::makeItem(Action::set, address, new AtomData<T>(value));
}

template<typename T>
SynItem *makeStateItem(const T &value, Address *address)
{
    return detail::makeItem(Action::state, address, new AtomData<T>(value));
}

// A level that counts as unset (isUnset(value) true) travels as {"value": null}.
SynItem *makeNValSetItem(quint8 value, const std::function<bool(quint8)> &isUnset, Address *address);

// Every pair is sent: the JSON array has no length limit of its own.
SynItem *makeIdxValVectorSetItem(const QVector<IdxVal<bool>> &pairs, Address *address);

} // namespace Quor::Ferlo::Zenkot
