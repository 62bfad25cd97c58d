#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/accessors.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/historycouple.h"
#include "logic/entities/loopback/historylbkresource.h"
#include "logic/entities/lighting/lightcommands.h"
#include "logic/entities/lighting/lightstates.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/atomdata.h"
#include "zenkot/units/jilbklighting.h"
#include "zenkot/units/lbkinstances.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMutexLocker>
#include <QVariant>

#include <type_traits>

namespace Quor::Ferlo::Logic::Entities {

// What the lighting subginery couple drives in each lamp couple.
class ILightingCouple
{
public:
    virtual ~ILightingCouple() = default;

    // Reports the state: part 0 everything, otherwise the kind's bits (-1 all).
    virtual void publishState(int part, const QUuid &request) = 0;
    virtual QVariant value() const = 0;
    // Stores the value unclamped, then publishes it (part -1).
    virtual void setValue(const QVariant &value) = 0;
    virtual bool isValue(const QVariant &value) const = 0;
    virtual uint nominalPower() const = 0;
    // A value to start from, drawn anew at every call; a random bool here.
    virtual QVariant demoValue() const;
};

// The marker of the sensor couples.
class ISensorCouple
{
public:
    virtual ~ISensorCouple() = default;
};

// Whether the couples speak items (the demo's JSON packets) rather than
// framed variables; read at every use. Unlike the objects, the couples
// look at this one setting only.
bool couplesUseItems();

// The demo device behind a couple: its command units or command indexes,
// the demo journal, and the replies it publishes. Base is an
// EngineryCplTemplate. With items at construction each unit answers
// requests (class id, reply mode and delay, the manager as writer) and
// calls its handler on feedback; otherwise the units stay mute. While
// used, the couple registers the units (items) or the indexes (variables),
// by the setting at that moment.
template<typename Base>
class DemoCouple : public Base
{
public:
    DemoCouple(const Bam::Enginery *record, const EngineryShell::Providers &providers,
               Synchronizer::IKiroManager *manager, const QSharedPointer<HistoryCouple> &history)
        : Base(record, providers, manager), m_history(history), m_itemsAtStart(couplesUseItems())
    {
    }
    ~DemoCouple() override { this->dropUsers(); }

    int subscribe() override
    {
        const int count = Base::subscribe();
        if (count != 1)
            return count;
        if (couplesUseItems()) {
            for (const UnitEntry &entry : qAsConst(m_units))
                this->registerReader(entry.classId, entry.unit);
        } else {
            for (int index : qAsConst(m_indexes))
                this->registerVariable(index);
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = Base::unsubscribe();
        // Only class ids and indexes: the units may be gone (base destructor).
        if (count == 0) {
            for (const UnitEntry &entry : qAsConst(m_units))
                this->unregisterReader(entry.classId);
            for (int index : qAsConst(m_indexes))
                this->unregisterVariable(index);
        }
        return count;
    }

    const QSharedPointer<HistoryCouple> &history() const { return m_history; }

protected:
    // A command unit, registered in call order unless registered is false.
    // replyDelay 0 keeps the unit's.
    template<typename Unit, typename Handler>
    void addUnit(Unit &unit, int classId, int replyMode, qint64 replyDelay, Handler handler, bool registered = true)
    {
        unit.setClassId(classId);
        if (registered)
            m_units.append({&unit, classId});
        if (!m_itemsAtStart)
            return;
        unit.setReplyMode(replyMode);
        if (replyDelay > 0)
            unit.setReplyDelay(replyDelay);
        unit.setWriter(this->session());
        unit.setParent(this);
        unit.setFeedbackHandler([handler](Zenkot::Action::Enum, const QUuid &request) { handler(request); });
    }
    // A unit that answers alone (reply mode 0, its default delays).
    template<typename Unit>
    void addReportingUnit(Unit &unit, int classId)
    {
        unit.setClassId(classId);
        m_units.append({&unit, classId});
        if (!m_itemsAtStart)
            return;
        unit.setWriter(this->session());
        unit.setParent(this);
    }
    void setCommandIndexes(const QVector<int> &indexes) { m_indexes = indexes; }
    bool unitsAnswer() const { return m_itemsAtStart; }

    // The unit's value follows the device while items travel.
    template<typename Unit, typename T>
    static void follow(Unit &unit, const T &value)
    {
        if (couplesUseItems())
            unit.value = typename std::decay_t<decltype(unit.value)>(value);
    }

    // A commanded value of the unit classId into the demo journal.
    void journal(int classId, const QJsonValue &value) const
    {
        if (m_history && m_history->resource())
            m_history->resource()->addRecord(this->id(), classId, QJsonObject{{QStringLiteral("value"), value}});
    }

    // A state item of classId carrying payload, stamped 40 ms ahead, with the
    // request it answers (a null id stays null).
    void publishPayload(int classId, Zenkot::SynDataBase *payload, const QUuid &request)
    {
        this->publish(classId, &request, 40, payload, false);
    }
    template<typename T>
    void publishItem(int classId, const T &value, const QUuid &request)
    {
        publishPayload(classId, new Zenkot::AtomData<T>(value), request);
    }

    // A state item of the present value, for the initial state.
    Zenkot::SynItem *stateItem(int classId, Zenkot::SynDataBase *payload) const
    {
        auto *item = new Zenkot::SynItem(nullptr, qint64(0));
        item->action = Zenkot::Action::state;
        item->setAddress(this->address(classId, false));
        item->setData(payload);
        return item;
    }
    Synchronizer::Variable stateVariable(int index, const Synchronizer::Value &value) const
    {
        return Synchronizer::Variable(Synchronizer::VariableManager::makeKey(this->id(), index), value);
    }

    // A state item of every registered unit's value, in registration order.
    QVector<Zenkot::SynItem *> unitStateItems() const
    {
        QVector<Zenkot::SynItem *> items;
        for (const UnitEntry &entry : m_units)
            items << stateItem(entry.classId, entry.unit->data());
        return items;
    }

    // A handled command announced with its request id's text.
    void announce(const QUuid &request) { emit this->stateChanged(this, request.toByteArray()); }
    void announceVariable() { emit this->stateChanged(this, QByteArray()); }

    void subscribeFirst()
    {
        QMutexLocker lock(this->variableMutex());
        subscribe();
    }

private:
    struct UnitEntry
    {
        Zenkot::LbkFUnitBase *unit;
        int classId;
    };
    QSharedPointer<HistoryCouple> m_history;
    bool m_itemsAtStart;
    QVector<UnitEntry> m_units;
    QVector<int> m_indexes;
};

// Field by field: the value types have no equality that QVariant could use.
inline bool sameValue(const QRGBPair &a, const QRGBPair &b)
{
    return a.level() == b.level() && a.color() == b.color();
}
inline bool sameValue(const QRGBWData &a, const QRGBWData &b)
{
    return sameValue(static_cast<const QRGBPair &>(a), static_cast<const QRGBPair &>(b)) && a.white() == b.white();
}
inline bool sameValue(const QTWPair &a, const QTWPair &b)
{
    return a.level() == b.level() && a.temperature() == b.temperature();
}

// The base of every lamp couple: the ILightingCouple value operations over
// the on flag and, unless V is void, the value V (current()).
template<typename A, typename V>
class GLightingCouple : public DemoCouple<EngineryCplTemplate<A, V>>, public ILightingCouple
{
public:
    using DemoCouple<EngineryCplTemplate<A, V>>::DemoCouple;

    QVariant value() const override
    {
        if constexpr (std::is_void_v<V>)
            return QVariant(this->m_on);
        else
            return QVariant::fromValue(this->m_values.current);
    }
    void setValue(const QVariant &value) override
    {
        if constexpr (std::is_void_v<V>)
            this->m_on = value.toBool();
        else
            this->m_values.current = value.canConvert<V>() ? value.value<V>() : V();
        publishState(-1, QUuid());
    }
    bool isValue(const QVariant &value) const override
    {
        if constexpr (std::is_void_v<V> || std::is_arithmetic_v<V>)
            return value == this->value();
        else
            return value.canConvert<V>() && sameValue(value.value<V>(), this->m_values.current);
    }
    uint nominalPower() const override { return powerOf(this->record()); }
};

} // namespace Quor::Ferlo::Logic::Entities
