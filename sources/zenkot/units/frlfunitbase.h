#pragma once

#include "zenkot/units/frlitemreaderimpl.h"
#include "zenkot/units/storedchannel.h"

namespace Quor::Ferlo::Zenkot {

// The shape of every client-side unit: the channel of type C first (the
// QObject; the units add no meta-object of their own), the reader part
// second. C is a StoredChannelType: 0, 1 or 2.
template<int C>
class FRLFUnitBase : public StoredChannelBaseOf<C>::Type, public FRLItemReaderImpl
{
    static_assert(C >= StoredChannelPlain && C <= StoredChannelPropInc, "channel type is 0, 1 or 2");

public:
    using Channel = typename StoredChannelBaseOf<C>::Type;
    static constexpr int channelType = C;

protected:
    // value is the unit's own member, constructed after this base: only its
    // address is kept here (by the channel, which the reader part writes through).
    explicit FRLFUnitBase(IStoredValue *value) : Channel(value), FRLItemReaderImpl(this) {}
};

// A unit over one StoredValue<T> of its own. It is constructed empty, with
// the QML cache filled from that empty value (no signal).
template<typename T, int C>
class FRLStoredFUnit : public FRLFUnitBase<C>
{
public:
    using ValueType = T;

    FRLStoredFUnit() : FRLFUnitBase<C>(&m_stored) { this->initProps(); }

    StoredValue<T> &stored() { return m_stored; }
    const StoredValue<T> &stored() const { return m_stored; }

private:
    StoredValue<T> m_stored;
};

} // namespace Quor::Ferlo::Zenkot
