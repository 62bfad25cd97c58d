#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/accessors.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/lighting/lightcommands.h"
#include "logic/entities/lighting/lightstates.h"
#include "zenkot/units/jifrllighting.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

// What the scene controls and the lighting subginery ask of every lamp.
class ILightingObject
{
public:
    virtual ~ILightingObject() = default;

    // Off when on, else on.
    virtual void switchOn(bool isSingleAction) = 0;
    virtual void turnOn(bool isSingleAction) = 0;
    virtual void turnOff(bool isSingleAction) = 0;
    // The on unit's current value, whatever its validity.
    virtual bool isOn() const = 0;
    virtual bool isOff() const = 0;
    // The attributes' power, 0 without.
    virtual uint nominalPower() const = 0;
};

// What the sensor controls ask of a light or presence sensor.
class ISensorObject
{
public:
    virtual ~ISensorObject() = default;

    virtual void turnOn() = 0;
    virtual void turnOff() = 0;
    virtual bool isOn() const = 0;
    virtual bool isOff() const = 0;
};

// A client-side object over a table of state units: registers them while it
// has users (the framed indexes only while variables travel) and reads the
// received variables into them, announcing each handled one. Base is an
// EngineryObjTemplate; the most-derived constructor fills states() and
// then calls subscribeFirst().
template<typename Base>
class StateTableObject : public Base
{
public:
    using Base::Base;
    ~StateTableObject() override { this->dropUsers(); }

    int subscribe() override
    {
        const int count = Base::subscribe();
        if (count == 1)
            m_states.registerAll(*this, !usesItemProtocol());
        return count;
    }
    int unsubscribe() override
    {
        const int count = Base::unsubscribe();
        // Indexes registered under another setting are dropped as well.
        if (count == 0)
            m_states.unregisterAll(*this, true);
        return count;
    }
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool) override
    {
        if (m_states.process(index, valid, value, time))
            emit this->stateChanged(this, QByteArray());
    }

protected:
    LightStates &states() { return m_states; }

    // The constructor's registration, under the session's lock.
    void subscribeFirst()
    {
        QMutexLocker lock(this->variableMutex());
        subscribe();
    }

    // unit's commits set the validity key (declared here, not yet valid) and
    // announce the change.
    template<typename Unit>
    void followValidity(Unit &unit, int key)
    {
        this->insertValidity(key);
        unit.follow([this, key](IStoredChannel &channel, bool, const QDateTime &) {
            this->setValid(key, channel.storedValue()->isValid());
            emit this->stateChanged(this, QByteArray());
        });
    }

    // A unit with a command: the hold interval, the object as parent and the setter.
    template<typename Unit>
    void bindCommand(Unit &unit, int holdMs, IStoredChannelProp::Setter setter)
    {
        unit.setPermanentTimeout(holdMs);
        unit.setParent(this);
        unit.setSetter(std::move(setter));
    }

private:
    LightStates m_states;
};

// The base of every lamp object: the on unit (state index 2, a 2 s hold)
// with the on setter of the kind's route, and the ILightingObject
// operations over it. A is the kind's attribute record, V names its value.
template<typename A, typename V>
class GLightingObject : public StateTableObject<EngineryObjTemplate<A, V>>,
                        public ILightingObject,
                        public Zenkot::JIFRLOn
{
public:
    using Base = StateTableObject<EngineryObjTemplate<A, V>>;

    GLightingObject(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                    Synchronizer::IKiroManager *manager, const SwitchRoute &route)
        : Base(record, providers, manager), m_route(route)
    {
        m_on.setClassId(route.onClass);
        this->bindCommand(m_on, 2000, [this](const QVariant &argument) {
            bool on = false;
            bool singleAction = false;
            if (readSwitchArgument(argument, on, singleAction))
                sendSwitch(*this, m_route, on, singleAction);
        });
        this->states().add(&m_on, route.onClass, 2, [this](const Synchronizer::Value &value, bool valid,
                                                           const QDateTime &time) {
            storeReceived(m_on, value.toBool(), valid, time);
        });
    }

    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }

    void switchOn(bool isSingleAction) override
    {
        if (isOn())
            turnOff(isSingleAction);
        else
            turnOn(isSingleAction);
    }
    void turnOn(bool isSingleAction) override { m_on.setValue(switchArgument(true, isSingleAction)); }
    void turnOff(bool isSingleAction) override { m_on.setValue(switchArgument(false, isSingleAction)); }
    bool isOn() const override { return m_on.stored().value; }
    bool isOff() const override { return !isOn(); }
    uint nominalPower() const override { return powerOf(this->record()); }

protected:
    Zenkot::FRLFUnit<bool, 1> m_on;

private:
    SwitchRoute m_route;
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::ILightingObject, "ILightingObject")
Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::ISensorObject, "ISensorObject")
