/*
 * Plays a recuperator in the demo with fixed readings. The constructor builds at most one part,
 * chosen by equipment type, registers the part's units and then the freezing threat with the
 * entity, and acquires last. The destructor goes the other way: users are dropped first, then the
 * parts are destroyed. The accessors hand out the part that was built, or null.
 */
#include "logic/entities/climate/recuperatorcouple.h"

#include "logic/entities/climate/airkinds.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

} // namespace

ActiveRecuperatorCouple::ActiveRecuperatorCouple(quint16 level, QObject *parent) : QObject(parent)
{
    m_on.value = true;
    // Levels are hundredths of a percent, so the rotor's 9100 reads as 91 % and the coolant
    // circuit's 8700 as 87 %.
    m_level.value = level;
}

RotorRecuperatorCouple::RotorRecuperatorCouple(Synchronizer::IKiroManager *, QObject *parent)
    : ActiveRecuperatorCouple(demoLevel, parent)
{
}

CoolantRecuperatorCouple::CoolantRecuperatorCouple(Synchronizer::IKiroManager *, QObject *parent)
    : ActiveRecuperatorCouple(demoLevel, parent)
{
}

BypassRecuperatorCouple::BypassRecuperatorCouple(Synchronizer::IKiroManager *, QObject *parent) : QObject(parent)
{
    m_level.value = demoLevel;
}

RecuperatorCouple::RecuperatorCouple(const Bam::Enginery *record, Providers &providers,
                                     Synchronizer::IKiroManager *manager)
    : ItemCplTemplate(record, providers, manager)
{
    // The part's units come first, in registration and in the initial state.
    switch (type()) {
    case E::RotorRecuperator:
        // The part has this entity as QObject parent and is also held by a unique_ptr. Resetting
        // the pointer takes the part off the parent's child list, so it is not deleted twice.
        m_rotor = std::make_unique<RotorRecuperatorCouple>(manager, this);
        addUnit(m_rotor->onUnit(), C::RotorRecuperator_On, true, m_rotor.get());
        addUnit(m_rotor->levelUnit(), C::RotorRecuperator_RecuperationLevel, true, m_rotor.get());
        break;
    case E::CoolantRecuperator:
        m_coolant = std::make_unique<CoolantRecuperatorCouple>(manager, this);
        addUnit(m_coolant->onUnit(), C::CoolantRecuperator_On, true, m_coolant.get());
        addUnit(m_coolant->levelUnit(), C::CoolantRecuperator_RecuperationLevel, true, m_coolant.get());
        break;
    case E::BypassRecuperator:
        m_bypass = std::make_unique<BypassRecuperatorCouple>(manager, this);
        addUnit(m_bypass->levelUnit(), C::BypassRecuperator_BypassLevel, true, m_bypass.get());
        break;
    default:
        break;
    }
    // A class id of 0 means there is none for this type; the unit then stays unregistered.
    if (const int freezing = recuperatorFreezingClass(type()))
        addUnit(m_freezingThreat, freezing, true);
    acquireFirst();
}

RecuperatorCouple::~RecuperatorCouple()
{
    // Has to precede the resets, because the units registered with this entity are stored inside
    // the parts.
    dropUsers();
    m_bypass.reset();
    m_coolant.reset();
    m_rotor.reset();
}

Zenkot::JILbkActiveRecuperator *RecuperatorCouple::activeRecuperator() const
{
    // The constructor sets at most one of the two, so the order of the tests does not matter; with
    // neither set, the last line returns null.
    if (m_rotor)
        return m_rotor.get();
    return m_coolant.get();
}

Zenkot::JILbkBypassRecuperator *RecuperatorCouple::bypassRecuperator() const
{
    return m_bypass.get();
}

} // namespace Quor::Ferlo::Logic::Entities
