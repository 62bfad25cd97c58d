/*
 * Simulates an emergency lamp with an on state, a charge level and a mode. Commands arrive either
 * as units, handled by the lambdas bound in the constructor, or as variables through
 * ProcessVariable, and both paths meet in switchState and startTest. A test sets the mode, waits
 * on a timer, publishes a passed result and returns to Normal. Publishing goes out as items or as
 * local variables, chosen by couplesUseItems, so a change to one form usually needs the same
 * change in the other.
 */
#include "logic/entities/lighting/emergencyunitcouple.h"

#include "app/testinfo.h"
#include "system/conversions.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"
#include "zenkot/protocolenums.h"

#include <QTimer>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using Mode = Zenkot::EmergencyMode;

} // namespace

EmergencyUnitCouple::EmergencyUnitCouple(const Bam::Enginery *record, Providers &providers,
                                         Synchronizer::IKiroManager *manager,
                                         const QSharedPointer<HistoryCouple> &history)
    : GLightingCouple(record, providers, manager, history)
{
    m_on = demoValue().toBool();
    // The remainder gives 0..10000, both ends included.
    m_charge = System::randomValue() % 10001;
    if (unitsAnswer()) {
        m_modeUnit.addActionFilter({Zenkot::Action::set, Zenkot::Action::reset});
        // The units start with the same values as the members, because stateItems reads the units
        // while stateVariables reads the members.
        m_onUnit.value = m_on;
        m_chargeUnit.value = quint16(m_charge);
        m_modeUnit.value = m_mode;
    }
    addUnit(m_onUnit, C::EmergencyUnit_On, 1, 10, [this](const QUuid &request) {
        const bool on = m_onUnit.value;
        journal(C::EmergencyUnit_On, on);
        switchState(on, true, request);
        announce(request);
    });
    addUnit(m_groupUnit, C::EmergencyUnit_GroupLevel, 2, 0, [this](const QUuid &request) {
        const int level = m_groupUnit.value;
        journal(C::EmergencyUnit_GroupLevel, level);
        // Any non-zero group level means on: 1 and 100 both switch on, 0 switches off.
        switchState(level != 0, true, request);
        announce(request);
    });
    addReportingUnit(m_chargeUnit, C::EmergencyUnit_ChargeLevel);
    addReportingUnit(m_modeUnit, C::EmergencyUnit_Mode);
    addUnit(m_functionTestUnit, C::EmergencyUnit_FunctionTest, 2, 0, [this](const QUuid &request) {
        const bool start = m_functionTestUnit.value;
        journal(C::EmergencyUnit_FunctionTest, start);
        startTest(request, testSeconds, Mode::FunctionTest, start);
        announce(request);
    });
    addUnit(m_durationTestUnit, C::EmergencyUnit_DurationTest, 2, 0, [this](const QUuid &request) {
        const bool start = m_durationTestUnit.value;
        journal(C::EmergencyUnit_DurationTest, start);
        startTest(request, testSeconds, Mode::DurationTest, start);
        announce(request);
    });
    // These are the six indexes that ProcessVariable handles; keep the two in step.
    setCommandIndexes({0, 1, 3, 4, 7, 10});
    subscribeFirst();
}

void EmergencyUnitCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &value,
                                          const QDateTime &, bool)
{
    if (!valid)
        return;
    // Indexes 0 and 3 switch on, 1 and 4 switch off, and the value is not read for them. Only the
    // test commands 7 and 10 look at it.
    switch (index) {
    case 0:
    case 1:
        switchState(index == 0, true, QUuid());
        break;
    case 3:
    case 4:
        switchState(index == 3, true, QUuid());
        break;
    case 7:
    case 10:
        try {
            startTest(QUuid(), testSeconds, index == 7 ? Mode::FunctionTest : Mode::DurationTest, value.toBool());
        } catch (const Synchronizer::Value::TypeError &error) {
            // A value of the wrong type starts no test, but announceVariable below still runs
            // after the warning.
            warnWrongValueType(error);
        }
        break;
    default:
        return;
    }
    announceVariable();
}

void EmergencyUnitCouple::switchState(bool on, bool, const QUuid &request)
{
    // A repeated command publishes no state; the callers still announce it.
    if (on == m_on)
        return;
    // Stored before publishing, since publishState reads m_on and takes no state argument.
    m_on = on;
    publishState(0, request);
}

void EmergencyUnitCouple::publishState(int, const QUuid &request)
{
    if (couplesUseItems()) {
        m_onUnit.value = m_on;
        publishItem<bool>(C::EmergencyUnit_On, m_on, request);
    } else {
        postLocalBool(2, m_on);
    }
}

void EmergencyUnitCouple::changeMode(Mode::Enum mode, const QUuid &request)
{
    // The member changes under both protocols. The unit must be set before publishing as well,
    // because its data() is the payload.
    m_mode = mode;
    if (couplesUseItems()) {
        m_modeUnit.value = mode;
        publishPayload(C::EmergencyUnit_Mode, m_modeUnit.data(), request);
    } else {
        postLocalInt(6, int(mode));
    }
}

void EmergencyUnitCouple::startTest(const QUuid &request, int seconds, Mode::Enum mode, bool start)
{
    // A false start returns before the mode changes or a timer is armed.
    if (!start)
        return;
    // The mode changes at once; the return to Normal waits for the timer, which takes
    // milliseconds, so 5 seconds become 5000.
    changeMode(mode, request);
    // Each test ends on its own timer; none fires after the couple is gone.
    QTimer::singleShot(seconds * 1000, this, [this, request, seconds, mode] { finishTest(request, seconds, mode); });
}

void EmergencyUnitCouple::finishTest(const QUuid &request, int seconds, Mode::Enum mode)
{
    if (mode != Mode::FunctionTest && mode != Mode::DurationTest)
        return;
    const bool function = mode == Mode::FunctionTest;
    // A function test reports -1 in both duration fields, a duration test its length in seconds.
    const int duration = function ? -1 : seconds;
    const QDateTime now = QDateTime::currentDateTime();
    if (couplesUseItems()) {
        publish(function ? C::EmergencyUnit_LastFunctionTestInfo : C::EmergencyUnit_LastDurationTestInfo, &request, 0,
                new Zenkot::AtomData<QTestInfo>(QTestInfo(now, duration, duration, QTestResult::Passed)), false);
    } else {
        // The function test in the same four-element form: the object reads
        // the result from the last element.
        Synchronizer::Value stamp;
        stamp.setDateTime(now);
        Synchronizer::Value result;
        result.setList({stamp, intValueOf(duration), intValueOf(duration), intValueOf(QTestResult::Passed)});
        postVariables({stateVariable(function ? 9 : 12, result)}, false, false);
    }
    // Comes last, so the result is sent before the mode goes back to Normal.
    changeMode(Mode::Normal, request);
}

QVector<Zenkot::SynItem *> EmergencyUnitCouple::stateItems()
{
    if (!couplesUseItems())
        return {};
    return {stateItem(C::EmergencyUnit_On, new Zenkot::AtomData<bool>(m_onUnit.value)),
            stateItem(C::EmergencyUnit_ChargeLevel, m_chargeUnit.data()),
            stateItem(C::EmergencyUnit_Mode, m_modeUnit.data())};
}

QVector<Synchronizer::Variable> EmergencyUnitCouple::stateVariables()
{
    // The counterpart of stateItems: under either protocol one of the two returns the state and
    // the other an empty list.
    if (couplesUseItems())
        return {};
    return {stateVariable(2, boolValueOf(m_on)), stateVariable(5, intValueOf(m_charge)),
            stateVariable(6, intValueOf(int(m_mode)))};
}

} // namespace Quor::Ferlo::Logic::Entities
