#pragma once

#include "bam/climateflags.h"
#include "bam/recordoptions.h"
#include "zenkot/atomdata.h"
#include "zenkot/enumdata.h"
#include "zenkot/eventflags.h"
#include "zenkot/flagsdata.h"
#include "zenkot/nvaldata.h"
#include "zenkot/protocolenums.h"
#include "zenkot/units/lbkfunitbase.h"

#include <QFlags>

#include <limits>
#include <type_traits>

namespace Quor::Ferlo::Zenkot {

// The value a new gateway-side enumeration unit holds: the first key, except
// where the simulated device starts elsewhere.
template<typename E>
E lbkInitialValue()
{
    return E(0);
}
template<> inline Bam::LouverMode::Enum lbkInitialValue<Bam::LouverMode::Enum>() { return Bam::LouverMode::Auto; }
template<> inline Bam::FanSpeedMode::Enum lbkInitialValue<Bam::FanSpeedMode::Enum>() { return Bam::FanSpeedMode::Auto; }
template<> inline Bam::Mode::Enum lbkInitialValue<Bam::Mode::Enum>() { return Bam::Mode::Auto; }
template<> inline Bam::Preset::Enum lbkInitialValue<Bam::Preset::Enum>() { return Bam::Preset::Auto; }
template<> inline VacancyAction::Enum lbkInitialValue<VacancyAction::Enum>() { return VacancyAction::Scene; }
template<> inline OccupancyAction::Enum lbkInitialValue<OccupancyAction::Enum>() { return OccupancyAction::Scene; }
template<> inline ELMode::Enum lbkInitialValue<ELMode::Enum>() { return ELMode::Normal; }
template<> inline FadeRate::Enum lbkInitialValue<FadeRate::Enum>() { return FadeRate::Enum(14); }

// A unit over one plain, Qt or gadget value, carried as AtomData<T>. The
// owning couple reads and writes value directly when it simulates the device.
template<typename T>
class LbkFUnit : public LbkFUnitBase
{
public:
    explicit LbkFUnit(QObject *parent = nullptr) : LbkFUnitBase(parent), value(initialValue()) {}

    static T initialValue() { return T(); }

    SynDataBase *data() const override { return new AtomData<T>(value); }
    void set(const SynItem &item) override
    {
        if (const auto *payload = setPayload<AtomData<T>>(item))
            value = payload->value;
    }
    void resetValue() override {}

    T value;
};

// A unit over one enumeration value, carried as EnumData<E> under E's key
// prefix (the key travels without it: CLTuningSpeed ts5Hz as "5Hz").
template<typename E>
class LbkEnumFUnit : public LbkFUnitBase
{
public:
    explicit LbkEnumFUnit(QObject *parent = nullptr) : LbkFUnitBase(parent), value(initialValue()) {}

    static E initialValue() { return lbkInitialValue<E>(); }

    SynDataBase *data() const override { return new EnumData<E>(value, enumKeyPrefix<E>()); }
    void set(const SynItem &item) override
    {
        if (const auto *payload = setPayload<EnumData<E>>(item))
            value = payload->value;
    }
    void resetValue() override {}

    E value;
};

// A unit over a flag set of E, carried as FlagsData<E>; starts empty.
template<typename E>
class LbkFlagsFUnit : public LbkFUnitBase
{
public:
    explicit LbkFlagsFUnit(QObject *parent = nullptr) : LbkFUnitBase(parent) {}

    SynDataBase *data() const override { return new FlagsData<E>(value); }
    void set(const SynItem &item) override
    {
        if (const auto *payload = setPayload<FlagsData<E>>(item))
            value = payload->value;
    }
    void resetValue() override {}

    QFlags<E> value;
};

// A unit over a number whose all-ones value means "no value" (an unset DALI
// level), carried as NValData<T>: the mark travels as {"value": null}.
template<typename T>
class LbkNValFUnit : public LbkFUnitBase
{
    static_assert(std::is_unsigned_v<T>, "the no-value mark is the all-ones value of an unsigned type");

public:
    explicit LbkNValFUnit(QObject *parent = nullptr) : LbkFUnitBase(parent), value(initialValue()) {}

    static constexpr T initialValue() { return std::numeric_limits<T>::max(); }
    static bool isNull(const T &value) { return value == initialValue(); }

    SynDataBase *data() const override
    {
        auto *payload = new NValData<T>;
        if (!isNull(value))
            payload->value = new QValueShell<T>(value);
        return payload;
    }
    void set(const SynItem &item) override
    {
        if (const auto *payload = setPayload<NValData<T>>(item)) {
            const QValueShell<T> *shell = payload->value.constData();
            value = shell ? shell->value : initialValue();
        }
    }
    void resetValue() override {}

    T value;
};

} // namespace Quor::Ferlo::Zenkot
