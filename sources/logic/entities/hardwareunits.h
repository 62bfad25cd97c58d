#pragma once

#include "logic/entities/ientity.h"
#include "zenkot/units/jiitemreader.h"
#include "zenkot/units/lbkfunitbase.h"

#include <QMutexLocker>
#include <QObject>
#include <QRecursiveMutex>
#include <QVector>

#include <array>
#include <cstddef>
#include <type_traits>

namespace Quor::Ferlo::Logic::Entities {

// The function units of a hardware shell (or of a part it owns), in the
// order they register, each with its unit number: the last two digits of
// its class id, whose leading digits name the device kind. Only bind gives
// the units their class ids, so a shell built for a kind it does not serve
// keeps them all at 0 and registers none.
//
// The class ids are kept here as well: unregistering never touches a unit,
// which may already be gone when a base class's destructor runs.
class HardwareUnits
{
public:
    template<typename Unit>
    void add(Unit &unit, int number)
    {
        Entry entry{&unit, nullptr, nullptr, number, 0};
        // A plain reader (a run unit) has no QObject to parent.
        if constexpr (std::is_base_of_v<QObject, Unit>)
            entry.object = &unit;
        if constexpr (std::is_base_of_v<Zenkot::LbkFUnitBase, Unit>)
            entry.gateway = &unit;
        m_entries.append(entry);
    }
    // units in order, each with the number at its place in numbers: one
    // numbering serves a kind's client-side and gateway-side units alike.
    template<std::size_t N, typename... Unit>
    void addInOrder(const std::array<int, N> &numbers, Unit &...units)
    {
        static_assert(N == sizeof...(Unit), "one number per unit");
        std::size_t at = 0;
        (add(units, numbers[at++]), ...);
    }
    // Every unit gets the class id deviceClassId + its number and parent as
    // its QObject parent; the gateway-side ones also get writer.
    void bind(int deviceClassId, QObject *parent, Synchronizer::IKiroManager *writer = nullptr);
    // Another list's units join this one's registration (a part's units
    // register under the shell that owns the part).
    void append(const HardwareUnits &other) { m_entries += other.m_entries; }

    // Registers each bound unit under (entity's devId, its class id); the
    // caller holds the entity's variable mutex.
    void registerIn(IEntity &entity) const;
    void unregisterFrom(IEntity &entity) const;

    int size() const { return m_entries.size(); }

private:
    struct Entry
    {
        Zenkot::JIItemReader *reader;
        QObject *object;
        Zenkot::LbkFUnitBase *gateway;
        int number;
        int classId;
    };
    QVector<Entry> m_entries;
};

// A client-side hardware object with function units: they register while
// somebody uses the object, together with its state topics (everything
// below the object: no suffixes). The most-derived destructor calls
// dropUsers while its units still exist.
template<typename Base>
class UnitObjTemplate : public Base
{
public:
    using Base::Base;

    int subscribe() override
    {
        const int count = Base::subscribe();
        if (count == 1) {
            m_units.registerIn(*this);
            this->subscribeTopics({});
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = Base::unsubscribe();
        if (count == 0) {
            // The peer stops sending before the readers go.
            this->unsubscribeTopics({});
            m_units.unregisterFrom(*this);
        }
        return count;
    }

protected:
    HardwareUnits &units() { return m_units; }

private:
    HardwareUnits m_units;
};

// A gateway-side hardware couple with function units: registered from its
// construction (subscribeSelf, the concrete constructor's last step) for as
// long as the gateway model lives; it never asks for topics.
template<typename Base>
class UnitCplTemplate : public Base
{
public:
    using Base::Base;

    int subscribe() override
    {
        const int count = Base::subscribe();
        if (count == 1)
            m_units.registerIn(*this);
        return count;
    }
    int unsubscribe() override
    {
        const int count = Base::unsubscribe();
        if (count == 0)
            m_units.unregisterFrom(*this);
        return count;
    }

protected:
    HardwareUnits &units() { return m_units; }
    // The gateway service may deliver on another thread while the model is
    // built: the registration holds the session's mutex (none without a session).
    void subscribeSelf()
    {
        QMutexLocker lock(this->variableMutex());
        subscribe();
    }

private:
    HardwareUnits m_units;
};

} // namespace Quor::Ferlo::Logic::Entities
