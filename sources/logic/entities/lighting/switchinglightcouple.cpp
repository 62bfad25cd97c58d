/*
 * Simulates a relay-switched lamp for the demo. On commands, group levels and numbered variables
 * all come down to switchState(), which stores a changed state in m_on and has publishState() send
 * it as an item or as variable 2. The callers announce the command afterwards, whether or not the
 * state changed. At construction the demo value is set before the units are added and the
 * subscription starts.
 */
#include "logic/entities/lighting/switchinglightcouple.h"

#include "logic/entities/loopback/kindresources.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

SwitchingLightCouple::SwitchingLightCouple(const Bam::Enginery *record, Providers &providers,
                                           Synchronizer::IKiroManager *manager,
                                           const QSharedPointer<HistoryCouple> &history)
    : GLightingCouple(record, providers, manager, history)
{
    m_on = demoValue().toBool();
    if (unitsAnswer())
        m_onUnit.value = m_on;
    addUnit(m_onUnit, C::SwitchingLight_On, 1, 10, [this](const QUuid &request) {
        const bool on = m_onUnit.value;
        journal(C::SwitchingLight_On, on);
        switchState(on, true, request);
        announce(request);
    });
    addUnit(m_groupUnit, C::SwitchingLight_GroupLevel, 2, 0, [this](const QUuid &request) {
        const int level = m_groupUnit.value;
        journal(C::SwitchingLight_GroupLevel, level);
        // Any level but 0 counts as on: 40 switches the lamp on, 0 switches it off.
        switchState(level != 0, true, request);
        announce(request);
    });
    setCommandIndexes({0, 1, 3, 4});
    subscribeFirst();
}

SwitchingLightCouple::~SwitchingLightCouple() = default;

EngLbkResource *SwitchingLightCouple::chartResource()
{
    return m_chart.resource(this, couplesUseItems());
}

void SwitchingLightCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &, const QDateTime &,
                                           bool)
{
    // Index 2 is the state the lamp itself reports, so it is refused as a command.
    if (!valid || index < 0 || index > 4 || index == 2)
        return;
    switchState(index == 0 || index == 3, true, QUuid());
    announceVariable();
}

void SwitchingLightCouple::switchState(bool on, bool, const QUuid &request)
{
    if (on == m_on)
        return;
    // Stored first, because publishState() sends what m_on holds.
    m_on = on;
    publishState(0, request);
}

void SwitchingLightCouple::publishState(int, const QUuid &request)
{
    if (couplesUseItems()) {
        // Brings the on unit into line when a group level did the switching.
        m_onUnit.value = m_on;
        publishItem<bool>(C::SwitchingLight_On, m_on, request);
    } else {
        postLocalBool(2, m_on);
    }
}

QVector<Zenkot::SynItem *> SwitchingLightCouple::stateItems()
{
    if (!couplesUseItems())
        return {};
    return {stateItem(C::SwitchingLight_On, new Zenkot::AtomData<bool>(m_onUnit.value))};
}

QVector<Synchronizer::Variable> SwitchingLightCouple::stateVariables()
{
    if (couplesUseItems())
        return {};
    return {stateVariable(2, boolValueOf(m_on))};
}

} // namespace Quor::Ferlo::Logic::Entities
