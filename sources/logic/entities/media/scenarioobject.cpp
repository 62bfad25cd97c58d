/*
 * Switches a scenario and follows its state over one of two protocols, items or framed variables,
 * on the live side and on the demo side. In the live object a press goes through the unit's setter
 * to sendSwitch, which only sends; the shown state moves when an answer arrives. The demo couple
 * takes the command, keeps the state and publishes it back, which closes the loop. Both classes
 * register their readers with the first user and remove them with the last.
 */
#include "logic/entities/media/scenarioobject.h"

#include "logic/entities/entityoptions.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/address.h"
#include "zenkot/classid.h"
#include "zenkot/itemfactories.h"

#include <QDebug>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// The demo's couples answer with items exactly when the demo runs JSON packets.
bool couplesUseItems()
{
    return EntityOptions::current().useJSONPacketsInDemo;
}

} // namespace

ScenarioObject::ScenarioObject(const Bam::Enginery *record, const Providers &providers,
                               Synchronizer::IKiroManager *session)
    : EngineryObjTemplate(record, providers, session)
{
    m_on.setClassId(C::Scenario_On);
    m_on.initProps();
    insertValidity(StateIndex);
    m_on.setParent(this);
    // Writing the unit's value ends in sendSwitch, so QML and switchState share one way out.
    m_on.setSetter([this](const QVariant &value) { sendSwitch(value); });
    // The direct connection runs this in the emitting thread, before the signal returns, so the
    // validity is up to date when stateChanged goes out.
    connect(&m_on, &IStoredChannel::permanent, this, [this] {
        setValid(StateIndex, m_on.storedValue()->isValid());
        emit stateChanged(this, QByteArray());
    }, Qt::DirectConnection);
    QMutexLocker lock(variableMutex());
    subscribe();
}

ScenarioObject::~ScenarioObject()
{
    // Done here and not left to the base: after this destructor a virtual call no longer reaches
    // this class's unsubscribe, and m_on is gone.
    dropUsers();
}

void ScenarioObject::switchState()
{
    // The opposite is taken from the last answer, so two quick presses before the device replies
    // ask for the same thing: from off, both ask for on.
    m_on.setValue(QVariant(!isOn()));
}

QString ScenarioObject::text() const
{
    return attributes() ? attributes()->title : QString();
}

uint ScenarioObject::iconId() const
{
    return attributes() ? attributes()->icon : 0;
}

void ScenarioObject::sendSwitch(const QVariant &value)
{
    QVariant converted = value;
    // The conversion changes the copy in place; a value that cannot become a bool sends nothing.
    if (!converted.convert(QMetaType::Bool))
        return;
    const bool on = converted.toBool();
    if (usesItemProtocol()) {
        QVector<Zenkot::SynItem *> items{Zenkot::makeSetItem<bool>(on, address(C::Scenario_On, true))};
        EngineryObjTemplate::send(items);
    } else {
        // The index carries the command and the value is true both times: switching off writes
        // true to index 1, not false to index 0.
        postLocalBool(on ? SwitchOnIndex : SwitchOffIndex, true);
    }
}

int ScenarioObject::subscribe()
{
    const int count = EngineryObjTemplate::subscribe();
    // Only the step from no user to one registers, so further users do not register the reader
    // again.
    if (count == 1) {
        if (usesItemProtocol())
            registerFUnit(&m_on);
        else
            registerVariable(StateIndex);
    }
    return count;
}

int ScenarioObject::unsubscribe()
{
    const int count = EngineryObjTemplate::unsubscribe();
    if (count == 0) {
        // Both, whichever protocol the settings name now.
        unregisterReader(C::Scenario_On);
        unregisterVariable(StateIndex);
    }
    return count;
}

void ScenarioObject::ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                                     bool)
{
    if (index != StateIndex)
        return;
    // The value is converted before store is entered, so a wrong type leaves the unit with its
    // previous state. The warning is logged and stateChanged is still emitted.
    try {
        m_on.store<bool>(QUuid(), time, value.toBool(), false, false, !valid);
    } catch (const Synchronizer::Value::TypeError &error) {
        qWarning() << "Wrong value type:" << int(error.actual);
    }
    emit stateChanged(this, QByteArray());
}

// The protocol is read once into the constant m_items, so the couple registers, reports and
// unregisters by the same one all its life, even if the setting changes later.
ScenarioCouple::ScenarioCouple(const Bam::Enginery *record, const Providers &providers,
                               Synchronizer::IKiroManager *session)
    : EngineryCplTemplate(record, providers, session)
    , m_items(couplesUseItems())
{
    m_unit.value = m_on;
    if (m_items) {
        // Acknowledged alone; the state follows from the feedback.
        m_unit.setReplyMode(1);
        m_unit.setReplyDelay(10);
        m_unit.setClassId(C::Scenario_On);
        m_unit.setWriter(this->session());
        m_unit.setParent(this);
        QObject::connect(&m_unit, &Zenkot::LbkFUnitBase::feedback, this,
                         [this](Zenkot::Action::Enum, const QUuid &request) { onFeedback(request); });
    }
    QMutexLocker lock(variableMutex());
    subscribe();
}

ScenarioCouple::~ScenarioCouple()
{
    dropUsers();
}

void ScenarioCouple::switchState(bool on, bool, const QUuid &requestId)
{
    if (on == m_on)
        return;
    m_on = on;
    if (m_items) {
        // The report repeats the id of the command that caused it; a change without one gets a
        // fresh id.
        const QUuid request = requestId.isNull() ? QUuid::createUuid() : requestId;
        publish(C::Scenario_On, &request, 40, new Zenkot::AtomData<bool>(m_on), false);
    } else {
        postLocalBool(ScenarioObject::StateIndex, m_on);
    }
}

void ScenarioCouple::onFeedback(const QUuid &requestId)
{
    // The unit's value is what was asked for and m_on what was last reported; switchState compares
    // the two and publishes only a difference.
    switchState(m_unit.value, false, requestId);
    emit stateChanged(this, requestId.toByteArray());
}

QVector<Zenkot::SynItem *> ScenarioCouple::stateItems()
{
    if (!m_items)
        return {};
    return {Zenkot::makeStateItem<bool>(m_unit.value, address(C::Scenario_On, false))};
}

QVector<Synchronizer::Variable> ScenarioCouple::stateVariables()
{
    if (m_items)
        return {};
    Synchronizer::Value value;
    value.setBool(m_on);
    // The key joins the enginery's id with index 2, the index the live object listens on.
    return {Synchronizer::Variable(Synchronizer::VariableManager::makeKey(id(), ScenarioObject::StateIndex), value)};
}

int ScenarioCouple::subscribe()
{
    const int count = EngineryCplTemplate::subscribe();
    if (count == 1) {
        if (m_items) {
            registerFUnit(&m_unit);
        } else {
            // Only the two command indexes are read; the state index is the one this couple
            // writes.
            registerVariable(ScenarioObject::SwitchOnIndex);
            registerVariable(ScenarioObject::SwitchOffIndex);
        }
    }
    return count;
}

int ScenarioCouple::unsubscribe()
{
    const int count = EngineryCplTemplate::unsubscribe();
    if (count == 0) {
        if (m_items) {
            unregisterReader(C::Scenario_On);
        } else {
            unregisterVariable(ScenarioObject::SwitchOnIndex);
            unregisterVariable(ScenarioObject::SwitchOffIndex);
        }
    }
    return count;
}

void ScenarioCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &, const QDateTime &, bool)
{
    if (!valid || (index != ScenarioObject::SwitchOnIndex && index != ScenarioObject::SwitchOffIndex))
        return;
    // The value is ignored, as the index says it all: 0 switches on, 1 switches off.
    switchState(index == ScenarioObject::SwitchOnIndex, false, QUuid());
    emit stateChanged(this, QByteArray());
}

} // namespace Quor::Ferlo::Logic::Entities
