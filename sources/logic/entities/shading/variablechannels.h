#pragma once

#include "logic/entities/iequipment.h"
#include "synchronizer/value.h"
#include "zenkot/units/frlinstances.h"

#include <QDateTime>
#include <QDebug>
#include <QUuid>
#include <QVector>

#include <algorithm>

namespace Quor::Ferlo::Logic::Entities {

// The client side of the older shading equipment and the mechanics group,
// over Base (an EngineryObjTemplate or a SubgineryObjTemplate): channels
// that take their states from indexed variables, registered while the
// object is used. A command never changes a channel: only the states the
// controller (in demo mode the couple) reports do.
template<typename Base>
class VariableChannels : public Base
{
public:
    using Base::Base;

    int subscribe() override
    {
        const int count = Base::subscribe();
        if (count == 1) {
            for (const Entry &entry : qAsConst(m_entries))
                this->registerVariable(entry.index);
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = Base::unsubscribe();
        if (count == 0) {
            for (const Entry &entry : qAsConst(m_entries))
                this->unregisterVariable(entry.index);
        }
        return count;
    }

    // A wrongly typed value keeps the channel and is reported; indices the
    // object has no channel for are ignored without a signal.
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool) override
    {
        const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                        [index](const Entry &one) { return one.index == index; });
        if (entry == m_entries.cend())
            return;
        try {
            if (entry->flag)
                entry->flag->template store<bool>(QUuid(), time, value.toBool(), false, false, !valid);
            else
                entry->number->template store<int>(QUuid(), time, value.toInt(), false, false, !valid);
        } catch (const Synchronizer::Value::TypeError &error) {
            // The controller's mistake, not an alarm: the channel keeps its value.
            qWarning() << "Wrong value type:" << int(error.actual);
        }
        emit this->stateChanged(this, QByteArray());
    }

protected:
    // Channels are added in registration order; counts: the flag's validity
    // is part of the object's.
    void addFlag(Zenkot::FRLFUnit<bool, 1> &unit, int index, bool counts)
    {
        m_entries.append({index, &unit, nullptr});
        bind(unit, index, counts);
    }
    void addNumber(Zenkot::FRLFUnit<int, 1> &unit, int index)
    {
        m_entries.append({index, nullptr, &unit});
        bind(unit, index, false);
    }

    // A valid true.
    static bool isTrue(const IStoredChannelProp &channel)
    {
        return channel.state() == StoreType::IsValid && channel.value() == QVariant(true);
    }

private:
    struct Entry
    {
        int index;
        Zenkot::FRLFUnit<bool, 1> *flag;
        Zenkot::FRLFUnit<int, 1> *number;
    };

    void bind(IStoredChannelProp &unit, int index, bool counts)
    {
        unit.setParent(this);
        if (counts)
            this->insertValidity(index);
        QObject::connect(
            &unit, &IStoredChannel::permanent, this,
            [this, &unit, index, counts] {
                if (counts)
                    this->setValid(index, unit.storedValue()->isValid());
                emit this->stateChanged(this, QByteArray());
            },
            Qt::DirectConnection);
    }

    QVector<Entry> m_entries;
};

} // namespace Quor::Ferlo::Logic::Entities
