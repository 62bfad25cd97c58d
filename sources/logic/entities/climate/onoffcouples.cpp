/*
 * Plays the demo side of equipment that has a single on flag. The constructor registers the one
 * unit in one of two ways, and the itemsOnly flag it stores steers the methods below. When it is
 * set, variable commands and switch requests are ignored here and the state is an item in every
 * mode; when it is clear, both go through the base's on-unit helpers and the state is an item or a
 * variable by mode. The concrete kinds differ only in class id and flag.
 */
#include "logic/entities/climate/onoffcouples.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

OnOffCouple::OnOffCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                         int classId, bool itemsOnly)
    : ClimateCplTemplate(record, providers, manager), m_classId(classId), m_itemsOnly(itemsOnly)
{
    if (itemsOnly)
        addAnsweringUnit(m_unit, classId);
    else
        addOnUnit(m_unit, classId);
    acquireFirst();
}

void OnOffCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &, const QDateTime &, bool)
{
    if (m_itemsOnly || !valid)
        return;
    // Announces only when processSwitch() reports that it took the index; otherwise the call ends
    // without effect.
    if (processSwitch(index))
        announceVariable();
}

void OnOffCouple::switchState(bool on, bool, const QUuid &requestId)
{
    if (!m_itemsOnly)
        switchOnUnit(on, requestId);
}

QVector<Zenkot::SynItem *> OnOffCouple::stateItems()
{
    // The mode is not asked, so the list holds this item even when itemMode() is false;
    // stateVariables() is then empty, which keeps the state from being given twice.
    if (m_itemsOnly)
        return {stateItem(m_classId, new Zenkot::AtomData<bool>(m_unit.value), false)};
    return itemMode() ? QVector<Zenkot::SynItem *>{onStateItem()} : QVector<Zenkot::SynItem *>();
}

QVector<Synchronizer::Variable> OnOffCouple::stateVariables()
{
    if (m_itemsOnly || itemMode())
        return {};
    return {onStateVariable()};
}

FanCouple::FanCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager)
    : OnOffCouple(record, providers, manager, C::Fan_On, false)
{
}

HeatedFloorCouple::HeatedFloorCouple(const Bam::Enginery *record, Providers &providers,
                                     Synchronizer::IKiroManager *manager)
    : OnOffCouple(record, providers, manager, C::HeatedFloor_On, false)
{
}

DuctHumidifierCouple::DuctHumidifierCouple(const Bam::Enginery *record, Providers &providers,
                                           Synchronizer::IKiroManager *manager)
    : OnOffCouple(record, providers, manager, C::DuctHumidifier_On, true)
{
}

} // namespace Quor::Ferlo::Logic::Entities
