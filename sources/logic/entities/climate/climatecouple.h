#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/climate/registrations.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/entityoptions.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/lbkinstances.h"

#include <QMutexLocker>
#include <QUuid>

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

// The base of the gateway-side climate kinds (A: the attribute record): the
// device in demo mode. Its command units answer items (item mode) or its
// command indexes take command variables (variable mode); its states go
// out as state items or state variables.
//
// The gateway side is in item mode while the demo runs JSON packets
// (EntityOptions::gatewayUsesItems), read anew at every use; the units are
// set up to answer once, by the mode at construction. What an acquire
// registered is remembered and the last release removes exactly that.
template<typename A>
class ClimateCplTemplate : public EngineryCplTemplate<A, void>
{
public:
    using Base = EngineryCplTemplate<A, void>;

    ClimateCplTemplate(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                       Synchronizer::IKiroManager *manager)
        : Base(record, providers, manager), m_unitsAnswer(itemMode())
    {
    }
    ~ClimateCplTemplate() override { this->dropUsers(); }

    int subscribe() override
    {
        const int count = Base::subscribe();
        if (count == 1)
            acquire(m_registered);
        return count;
    }
    int unsubscribe() override
    {
        const int count = Base::unsubscribe();
        if (count == 0)
            m_registered.removeAll(*this);
        return count;
    }

    // What the present acquire registered (empty without users).
    const Registrations &registrations() const { return m_registered; }

    static bool itemMode() { return EntityOptions::current().gatewayUsesItems(); }

protected:
    struct Unit
    {
        Zenkot::JIItemReader *reader;
        int classId;
        QVector<int> commandIndexes;
        bool inUse;
        // Registered in every mode (it answers items on its own).
        bool itemsOnly;
    };

    // A command unit of classId, taking the command indexes in variable
    // mode. With items at construction it answers a request with an
    // acknowledgement 10 ms ahead and hands the request id to handler.
    void addCommandUnit(Zenkot::LbkFUnitBase &unit, int classId, const QVector<int> &commandIndexes, bool inUse,
                        std::function<void(const QUuid &)> handler)
    {
        unit.setClassId(classId);
        m_units.append({&unit, classId, commandIndexes, inUse, false});
        if (!m_unitsAnswer)
            return;
        unit.setReplyMode(1);
        unit.setReplyDelay(10);
        unit.setWriter(this->session());
        unit.setParent(this);
        unit.setFeedbackHandler(
            [handler = std::move(handler)](Zenkot::Action::Enum, const QUuid &request) { handler(request); });
    }

    // A unit that answers items on its own (reply mode 0 and its own delays),
    // in every mode.
    void addAnsweringUnit(Zenkot::LbkFUnitBase &unit, int classId)
    {
        unit.setClassId(classId);
        unit.setWriter(this->session());
        unit.setParent(this);
        m_units.append({&unit, classId, {}, true, true});
    }

    // The registrations of the first user: each unit in use, as reader in
    // item mode (always for one that answers alone), else its command
    // indexes, in declaration order.
    virtual void acquire(Registrations &registered)
    {
        const bool items = itemMode();
        for (const Unit &unit : qAsConst(m_units)) {
            if (!unit.inUse)
                continue;
            if (items || unit.itemsOnly) {
                registered.addReader(*this, unit.classId, unit.reader);
            } else {
                for (int index : unit.commandIndexes)
                    registered.addVariable(*this, index);
            }
        }
    }

    void acquireFirst()
    {
        QMutexLocker lock(this->variableMutex());
        this->subscribe();
    }

    // The on function of the switchable kinds: unit of classId, command
    // indexes 0 (on) and 1 (off), state index 2.
    void addOnUnit(Zenkot::LbkFUnit<bool> &unit, int classId)
    {
        m_onUnit = &unit;
        m_onClass = classId;
        addCommandUnit(unit, classId, {0, 1}, true, [this](const QUuid &request) {
            this->switchState(m_onUnit->value, true, request);
            announce(request);
        });
    }
    // Nothing when on is the present state; else the state changes and is
    // published (item mode) or posted at index 2.
    void switchOnUnit(bool on, const QUuid &request)
    {
        if (on == this->m_on)
            return;
        this->m_on = on;
        m_onUnit->value = on;
        if (itemMode())
            publishState(m_onClass, new Zenkot::AtomData<bool>(on), request);
        else
            this->postLocalBool(2, on);
    }
    // A switch command variable: index 0 on, 1 off (its value is not read).
    // False for any other index.
    bool processSwitch(int index)
    {
        if (index != 0 && index != 1)
            return false;
        this->switchState(index == 0, false, QUuid());
        return true;
    }
    Zenkot::SynItem *onStateItem() const
    {
        return stateItem(m_onClass, new Zenkot::AtomData<bool>(m_onUnit->value), false);
    }
    Synchronizer::Variable onStateVariable() const
    {
        Synchronizer::Value value;
        value.setBool(this->m_on);
        return stateVariable(2, value);
    }

    // A state item of classId answering request (a null id stays null),
    // stamped 40 ms ahead.
    void publishState(int classId, Zenkot::SynDataBase *payload, const QUuid &request, bool inconsistent = false)
    {
        this->publish(classId, &request, 40, payload, inconsistent);
    }
    // The present state for the initial state: a state item of classId
    // (new request id, now, no owner path), a variable at index.
    Zenkot::SynItem *stateItem(int classId, Zenkot::SynDataBase *payload, bool inconsistent) const
    {
        auto *item = new Zenkot::SynItem(nullptr, qint64(0));
        item->action = Zenkot::Action::state;
        if (inconsistent)
            item->flags |= Zenkot::ActionMode::inconsistent;
        item->setAddress(this->address(classId, false));
        item->setData(payload);
        return item;
    }
    Synchronizer::Variable stateVariable(int index, const Synchronizer::Value &value) const
    {
        return Synchronizer::Variable(Synchronizer::VariableManager::makeKey(this->id(), index), value);
    }

    // A handled command, announced with the request id's text, or empty for
    // a command variable.
    void announce(const QUuid &request) { emit this->stateChanged(this, request.toByteArray()); }
    void announceVariable() { emit this->stateChanged(this, QByteArray()); }

    bool unitsAnswer() const { return m_unitsAnswer; }

private:
    bool m_unitsAnswer;
    QVector<Unit> m_units;
    Registrations m_registered;
    Zenkot::LbkFUnit<bool> *m_onUnit = nullptr;
    int m_onClass = 0;
};

} // namespace Quor::Ferlo::Logic::Entities
