/*
 * Lets a lamp choose one of its stored scenarios by index. setIndex passes a changed index to the
 * channel, and the bound command sends it as an item or as local variable 3, depending on the
 * protocol. The reported index returns in state 4 and is stored with its validity and time. The
 * scenario list is copied from the attributes once, in the constructor.
 */
#include "logic/entities/lighting/dynamiclightobject.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

const SwitchRoute dynamicLightObjectRoute{C::DynamicLight_On, C::DynamicLight_GroupOn, true, 0, 1, 5, 6};

} // namespace

void DynamicLightObject::registerMetaTypes()
{
    // The static initialiser runs once per process, however many lamps are built, even if several
    // threads arrive together.
    static const bool registered = [] {
        qRegisterMetaType<DynamicLightScenario>();
        qRegisterMetaType<std::vector<DynamicLightScenario>>();
        return true;
    }();
    Q_UNUSED(registered)
}

DynamicLightObject::DynamicLightObject(const Bam::Enginery *record, Providers &providers,
                                       Synchronizer::IKiroManager *manager)
    : GLightingObject(record, providers, manager, dynamicLightObjectRoute)
{
    registerMetaTypes();
    m_index.setClassId(C::DynamicLight_ScenarioIndex);
    followValidity(m_on, 2);
    followValidity(m_index, 4);
    bindCommand(m_index, 2000, [this](const QVariant &argument) {
        if (!argument.canConvert<quint8>())
            return;
        const quint8 index = argument.value<quint8>();
        if (usesItemProtocol())
            sendSetItem<quint8>(*this, C::DynamicLight_ScenarioIndex, index);
        else
            postLocalInt(3, index);
    });
    states().add(&m_index, C::DynamicLight_ScenarioIndex, 4,
                 [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                     storeReceived(m_index, quint8(value.toInt()), valid, time);
                 });

    if (const Bam::DynamicLightAttributes *attributes = this->attributes()) {
        m_scenes.reserve(attributes->scenarios.size());
        for (const auto &scenario : attributes->scenarios) {
            // Null entries are skipped, so the list can be shorter than the attributes' own.
            if (scenario)
                m_scenes.emplace_back(*scenario);
        }
    }
    subscribeFirst();
}

void DynamicLightObject::setIndex(uint index)
{
    if (index == currentIndex())
        return;
    // Only the low byte is kept, so 258 becomes 2.
    m_index.setValue(QVariant::fromValue(quint8(index)));
}

const DynamicLightScenario *DynamicLightObject::findScenario(quint8 index) const
{
    for (const DynamicLightScenario &scenario : m_scenes) {
        // Matches the scenario's own index, not its place in the list. The returned pointer leads
        // into m_scenes, so it lasts no longer than this object.
        if (scenario.index() == index)
            return &scenario;
    }
    return nullptr;
}

} // namespace Quor::Ferlo::Logic::Entities
