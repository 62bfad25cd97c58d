/*
 * Gathers a recuperator's readings on the client. The parts only hold units and give them their
 * class ids; the entity picks a part by equipment type, registers its units as its own, then adds
 * the freezing threat, ties an alert and its validity to it, and acquires last. No setter is
 * installed here, so the flow is inward only.
 */
#include "logic/entities/climate/recuperatorobject.h"

#include "logic/entities/climate/airkinds.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

} // namespace

ActiveRecuperatorObject::ActiveRecuperatorObject(int onClass, int levelClass, QObject *parent) : QObject(parent)
{
    m_on.setClassId(onClass);
    m_on.setParent(this);
    m_level.setClassId(levelClass);
    m_level.setParent(this);
}

RotorRecuperatorObject::RotorRecuperatorObject(Synchronizer::IKiroManager *, QObject *parent)
    : ActiveRecuperatorObject(C::RotorRecuperator_On, C::RotorRecuperator_RecuperationLevel, parent)
{
}

CoolantRecuperatorObject::CoolantRecuperatorObject(Synchronizer::IKiroManager *, QObject *parent)
    : ActiveRecuperatorObject(C::CoolantRecuperator_On, C::CoolantRecuperator_RecuperationLevel, parent)
{
}

BypassRecuperatorObject::BypassRecuperatorObject(Synchronizer::IKiroManager *, QObject *parent) : QObject(parent)
{
    m_level.setClassId(C::BypassRecuperator_BypassLevel);
    m_level.setParent(this);
}

RecuperatorObject::RecuperatorObject(const Bam::Enginery *record, Providers &providers,
                                     Synchronizer::IKiroManager *manager)
    : ItemObjTemplate(record, providers, manager)
{
    // The part's units are registered first, under this entity's id.
    const auto addActive = [this](ActiveRecuperatorObject &part) {
        // The class ids are read back from the units, where the part's constructor put them, so
        // one lambda serves both the rotor and the coolant circuit.
        addUnit(*part.on(), part.on()->classId(), &part);
        addUnit(*part.recuperationLevel(), part.recuperationLevel()->classId(), &part);
    };
    switch (type()) {
    case E::RotorRecuperator:
        // Ownership is the unique_ptr's; the QObject parent would delete the part only if it were
        // still a child when the entity's QObject base is destroyed, and the destructor resets it
        // before that.
        m_rotor = std::make_unique<RotorRecuperatorObject>(manager, this);
        addActive(*m_rotor);
        break;
    case E::CoolantRecuperator:
        m_coolant = std::make_unique<CoolantRecuperatorObject>(manager, this);
        addActive(*m_coolant);
        break;
    case E::BypassRecuperator:
        m_bypass = std::make_unique<BypassRecuperatorObject>(manager, this);
        addUnit(*m_bypass->bypassLevel(), C::BypassRecuperator_BypassLevel, m_bypass.get());
        break;
    default:
        break;
    }
    const int freezing = recuperatorFreezingClass(type());
    // Zero stands for a type without a freezing class, and such an entity registers no unit for
    // it.
    if (freezing)
        addUnit(m_freezingThreat, freezing);
    addAlert(m_freezingThreat, freezing, "barEventsFreezingThreat");
    // Only this unit is followed: the on state and levels of the parts are not passed to
    // followValidity().
    followValidity(m_freezingThreat, freezing);
    acquireFirst();
}

RecuperatorObject::~RecuperatorObject()
{
    // The parts' units go while this entity can still unregister them.
    dropUsers();
    // This is the reverse of the declaration order. At most one of the three pointers holds a
    // part; resetting an empty one does nothing.
    m_bypass.reset();
    m_coolant.reset();
    m_rotor.reset();
}

Zenkot::JIFRLActiveRecuperator *RecuperatorObject::activeRecuperator() const
{
    // A bypass or partless recuperator has neither pointer set and gets null from the last line.
    if (m_rotor)
        return m_rotor.get();
    return m_coolant.get();
}

Zenkot::JIFRLBypassRecuperator *RecuperatorObject::bypassRecuperator() const
{
    return m_bypass.get();
}

} // namespace Quor::Ferlo::Logic::Entities
