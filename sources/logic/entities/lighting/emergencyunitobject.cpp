/*
 * Ties an emergency light's channels to both protocols. The constructor gives the channels their
 * class ids, then enters them in the inherited state table with a variable index and a handler
 * that converts a received value and passes it to storeReceived. Writes to the two last-test
 * channels leave through testSetter, which picks a set item or a variable post at the moment of
 * the write. Subscribing comes last, after the table is filled.
 */
#include "logic/entities/lighting/emergencyunitobject.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

const SwitchRoute emergencyUnitObjectRoute{C::EmergencyUnit_On, C::EmergencyUnit_GroupLevel, false, 0, 1, 3, 4};

// The setter of a last-test unit: true starts the test, false stops it.
IStoredChannelProp::Setter testSetter(EquipmentShell &shell, int classId, int index)
{
    // The shell is held by reference, which works because the channel that keeps this setter is a
    // member of that same shell.
    return [&shell, classId, index](const QVariant &argument) {
        if (!argument.canConvert<bool>())
            return;
        // The value sent says start or stop, unlike the switch indexes in the route above, which
        // are posted with true in both directions.
        const bool start = argument.toBool();
        if (usesItemProtocol())
            sendSetItem<bool>(shell, classId, start);
        else
            shell.postLocalBool(index, start);
    };
}

} // namespace

QTestInfo testInfoOf(const Synchronizer::Value &value, bool allowShort)
{
    const QVector<Synchronizer::Value> list = value.toList();
    // Four elements pass in either mode and two only with allowShort, so three are refused in
    // both.
    if (list.size() != 4 && !(allowShort && list.size() == 2))
        throw Synchronizer::Value::TypeError{0, 0, QStringLiteral("Wrong test record")};
    const QDateTime stamp = list.first().toDateTime();
    // The result is the last element in both shapes, so one read serves them.
    const int result = list.last().toInt();
    if (list.size() == 2)
        return QTestInfo(stamp, -1, -1, QTestResult::Enum(result));
    return QTestInfo(stamp, list.at(1).toInt(), list.at(2).toInt(), QTestResult::Enum(result));
}

EmergencyUnitObject::EmergencyUnitObject(const Bam::Enginery *record, Providers &providers,
                                         Synchronizer::IKiroManager *manager)
    : GLightingObject(record, providers, manager, emergencyUnitObjectRoute)
{
    m_chargeLevel.setClassId(C::EmergencyUnit_ChargeLevel);
    m_mode.setClassId(C::EmergencyUnit_Mode);
    m_functionAutoTestOn.setClassId(C::EmergencyUnit_FunctionAutoTestOn);
    m_lastFunctionTestInfo.setClassId(C::EmergencyUnit_LastFunctionTestInfo);
    m_durationAutoTestOn.setClassId(C::EmergencyUnit_DurationAutoTestOn);
    m_lastDurationTestInfo.setClassId(C::EmergencyUnit_LastDurationTestInfo);
    m_chargeLevel.setParent(this);
    m_mode.setParent(this);
    m_functionAutoTestOn.setParent(this);
    m_durationAutoTestOn.setParent(this);
    m_lastFunctionTestInfo.setParent(this);
    // Index 7 carries only the command; the test record arrives on 9. The duration test uses 10
    // and 12 the same way.
    m_lastFunctionTestInfo.setSetter(testSetter(*this, C::EmergencyUnit_FunctionTest, 7));
    m_lastDurationTestInfo.setParent(this);
    m_lastDurationTestInfo.setSetter(testSetter(*this, C::EmergencyUnit_DurationTest, 10));

    followValidity(m_mode, 6);
    m_chargeLevel.follow([this](IStoredChannel &, bool, const QDateTime &) { emit stateChanged(this, QByteArray()); });

    using Value = Synchronizer::Value;
    LightStates &table = states();
    table.add(&m_chargeLevel, C::EmergencyUnit_ChargeLevel, 5,
              [this](const Value &value, bool valid, const QDateTime &time) {
                  // The cast keeps the low 16 bits, so -1 and 65535 both end as 65535, the value
                  // for no reading.
                  storeReceived(m_chargeLevel, quint16(value.toInt()), valid, time);
              });
    table.add(&m_mode, C::EmergencyUnit_Mode, 6, [this](const Value &value, bool valid, const QDateTime &time) {
        storeReceived(m_mode, Zenkot::EmergencyMode::Enum(value.toInt()), valid, time);
    });
    table.add(&m_functionAutoTestOn, C::EmergencyUnit_FunctionAutoTestOn, 8,
              [this](const Value &value, bool valid, const QDateTime &time) {
                  storeReceived(m_functionAutoTestOn, value.toBool(), valid, time);
              });
    // The device reports a function test as [stamp, result]; the demo
    // couple as [stamp, -1, -1, result]. Both are read.
    table.add(&m_lastFunctionTestInfo, C::EmergencyUnit_LastFunctionTestInfo, 9,
              [this](const Value &value, bool valid, const QDateTime &time) {
                  // The rebuild gives both shapes -1 durations, dropping those in a four-element
                  // record.
                  const QTestInfo info = testInfoOf(value, true);
                  storeReceived(m_lastFunctionTestInfo, QTestInfo(info.timestamp(), -1, -1, info.result()), valid,
                                time);
              });
    table.add(&m_durationAutoTestOn, C::EmergencyUnit_DurationAutoTestOn, 11,
              [this](const Value &value, bool valid, const QDateTime &time) {
                  storeReceived(m_durationAutoTestOn, value.toBool(), valid, time);
              });
    table.add(&m_lastDurationTestInfo, C::EmergencyUnit_LastDurationTestInfo, 12,
              [this](const Value &value, bool valid, const QDateTime &time) {
                  // A two-element record throws here before storeReceived runs, so this handler
                  // leaves the channel as it was.
                  storeReceived(m_lastDurationTestInfo, testInfoOf(value, false), valid, time);
              });
    subscribeFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
