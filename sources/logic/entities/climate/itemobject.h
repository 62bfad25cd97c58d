#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/alerts.h"
#include "logic/entities/climate/registrations.h"
#include "logic/entities/engineryobject.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/frlinstances.h"

#include <QMutexLocker>
#include <QString>
#include <QVector>

namespace Quor::Ferlo::Logic::Entities {

// The ClassId key of a unit class ("VentilationUnit_Failure"), empty for an
// unknown id.
QString unitClassKey(int classId);

// The base of the client-side air kinds that speak items only, whatever the
// settings: every unit is registered as reader while the object has users,
// a write from QML leaves as a set item and the value changes only with the
// answering state item. Which units count for validity, and which raise
// alerts, each kind says.
template<typename A>
class ItemObjTemplate : public EngineryObjTemplate<A, void>
{
public:
    using Base = EngineryObjTemplate<A, void>;
    using Base::Base;
    ~ItemObjTemplate() override { this->dropUsers(); }

    int subscribe() override
    {
        const int count = Base::subscribe();
        if (count == 1) {
            for (const Unit &unit : qAsConst(m_units))
                m_registered.addReader(*this, unit.classId, unit.reader);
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

    // What the present acquire registered (empty without users).
    const Registrations &registrations() const { return m_registered; }
    const QVector<ZenkotAlert *> &alerts() const { return m_alerts; }

protected:
    // A unit of classId, a child of parent (this when null), registered
    // under this entity's id in the order added.
    template<typename U>
    void addUnit(U &unit, int classId, QObject *parent = nullptr)
    {
        unit.setClassId(classId);
        unit.setParent(parent ? parent : this);
        m_units.append({&unit, classId});
    }

    // The equipment is valid while unit (of classId) holds a valid value;
    // no state change is announced.
    template<typename U>
    void followValidity(U &unit, int classId)
    {
        this->insertValidity(classId);
        QObject::connect(
            &unit, &IStoredChannel::permanent, this,
            [this, &unit, classId] { this->setValid(classId, unit.storedValue()->isValid()); },
            Qt::DirectConnection);
    }

    // An alert raised while unit (of classId) is true and withdrawn when it
    // turns false; text is the message's language key.
    void addAlert(IStoredChannel &unit, int classId, const char *text)
    {
        m_alerts.append(new ZenkotAlert(&unit, unitClassKey(classId), QLatin1String(text), true, true, this));
    }
    void handAlerts(Logic::IAlertController *handler)
    {
        for (ZenkotAlert *alert : qAsConst(m_alerts))
            alert->setHandler(handler);
    }

    // One set item of classId carrying payload, owner path included, with a
    // new request id and the current time.
    void sendSet(int classId, Zenkot::SynDataBase *payload)
    {
        auto *item = new Zenkot::SynItem(nullptr, qint64(0));
        item->action = Zenkot::Action::set;
        item->setAddress(this->address(classId, true));
        item->setData(payload);
        QVector<Zenkot::SynItem *> items{item};
        this->send(items);
    }

    // The constructor's acquire, under the session's lock: registered from birth.
    void acquireFirst()
    {
        QMutexLocker lock(this->variableMutex());
        this->subscribe();
    }

private:
    struct Unit
    {
        Zenkot::JIItemReader *reader;
        int classId;
    };
    QVector<Unit> m_units;
    QVector<ZenkotAlert *> m_alerts;
    Registrations m_registered;
};

} // namespace Quor::Ferlo::Logic::Entities
