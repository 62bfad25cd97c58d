#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/climate/registrations.h"
#include "logic/entities/enginerycouple.h"
#include "synchronizer/ikiromanager.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/lbkinstances.h"

#include <QMutexLocker>
#include <QVector>

namespace Quor::Ferlo::Logic::Entities {

// The base of the gateway-side air kinds that leave the whole answer to
// their units, in every mode: each unit answers a request itself with an
// acknowledgement 300 ms and its value 1200 ms ahead (the unit defaults);
// a unit that only reports refuses set and reset. The couple publishes
// nothing of its own, its on flag stays false and it has no variables.
template<typename A>
class ItemCplTemplate : public EngineryCplTemplate<A, void>
{
public:
    using Base = EngineryCplTemplate<A, void>;
    using Base::Base;
    ~ItemCplTemplate() override { this->dropUsers(); }

    int subscribe() override
    {
        const int count = Base::subscribe();
        if (count == 1) {
            for (const Unit &unit : qAsConst(m_units))
                m_registered.addReader(*this, unit.classId, unit.unit);
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = Base::unsubscribe();
        if (count == 0)
            m_registered.removeAll(*this);
        return count;
    }

    // A subginery's switch means nothing here.
    void switchState(bool, bool, const QUuid &) override {}
    // One state item per unit, in the order added, with its present value.
    QVector<Zenkot::SynItem *> stateItems() override
    {
        QVector<Zenkot::SynItem *> items;
        items.reserve(m_units.size());
        for (const Unit &unit : qAsConst(m_units)) {
            auto *item = new Zenkot::SynItem(nullptr, qint64(0));
            item->action = Zenkot::Action::state;
            item->setAddress(this->address(unit.classId, false));
            item->setData(unit.unit->data());
            items.append(item);
        }
        return items;
    }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    const Registrations &registrations() const { return m_registered; }

protected:
    // A unit of classId answering through the session, a child of parent
    // (this when null); reportOnly: set and reset are refused.
    void addUnit(Zenkot::LbkFUnitBase &unit, int classId, bool reportOnly, QObject *parent = nullptr)
    {
        if (reportOnly)
            unit.addActionFilter({Zenkot::Action::set, Zenkot::Action::reset});
        unit.setClassId(classId);
        unit.setWriter(this->session());
        unit.setParent(parent ? parent : this);
        m_units.append({&unit, classId});
    }

    void acquireFirst()
    {
        QMutexLocker lock(this->variableMutex());
        this->subscribe();
    }

private:
    struct Unit
    {
        Zenkot::LbkFUnitBase *unit;
        int classId;
    };
    QVector<Unit> m_units;
    Registrations m_registered;
};

} // namespace Quor::Ferlo::Logic::Entities
