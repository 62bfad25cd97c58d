#pragma once

#include "zenkot/atomdata.h"
#include "zenkot/enumdata.h"
#include "zenkot/flagsdata.h"
#include "zenkot/nvaldata.h"
#include "zenkot/units/frlfunitbase.h"

#include <limits>
#include <type_traits>

namespace Quor::Ferlo::Zenkot {

// A unit (on Base, an FRLStoredFUnit) whose one value comes whole out of one
// payload class P: Unit supplies valueOf(const P &). The tag is ignored.
template<typename Base, typename P, typename Unit>
class FRLPayloadFUnit : public Base
{
protected:
    void apply(const SynDataBase *payload, const QString &tag, const QUuid &request, const QDateTime &time,
               const Auth::Sender *sender, ActionModes flags) override
    {
        Q_UNUSED(tag)
        const P *data = this->template payloadAs<P>(payload);
        if (!data)
            return;
        this->applyValue(Unit::valueOf(*data), request, time, sender, flags);
    }
};

// One plain, Qt or gadget value (AtomData<T>).
template<typename T, int C>
class FRLFUnit : public FRLPayloadFUnit<FRLStoredFUnit<T, C>, AtomData<T>, FRLFUnit<T, C>>
{
public:
    static T valueOf(const AtomData<T> &data) { return data.value; }
};

// One enumeration value (EnumData<E>).
template<typename E, int C>
class FRLEnumFUnit : public FRLPayloadFUnit<FRLStoredFUnit<E, C>, EnumData<E>, FRLEnumFUnit<E, C>>
{
public:
    static E valueOf(const EnumData<E> &data) { return data.value; }
};

// A flag set (FlagsData<E>).
template<typename E, int C>
class FRLFlagsFUnit : public FRLPayloadFUnit<FRLStoredFUnit<QFlags<E>, C>, FlagsData<E>, FRLFlagsFUnit<E, C>>
{
public:
    static QFlags<E> valueOf(const FlagsData<E> &data) { return data.value; }
};

// A number that may be absent (NValData<T>); absent is stored as nullValue.
template<typename T, int C>
class FRLNValFUnit : public FRLPayloadFUnit<FRLStoredFUnit<T, C>, NValData<T>, FRLNValFUnit<T, C>>
{
    static_assert(std::is_unsigned_v<T>, "the absent value is the all-ones value of an unsigned type");

public:
    // All bits set: 255 for 8 bits, 65535 for 16 bits.
    static constexpr T nullValue() { return std::numeric_limits<T>::max(); }
    static T valueOf(const NValData<T> &data)
    {
        const QValueShell<T> *shell = data.value.constData();
        return shell ? shell->value : nullValue();
    }
};

} // namespace Quor::Ferlo::Zenkot
