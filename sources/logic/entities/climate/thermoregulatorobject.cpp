/*
 * Ties the on state, the target and four mode selections of a thermoregulator to both transports.
 * Each value gets a class id for items and a framed index for variables, a handler that commits
 * what arrives, and a setter that turns a QML write into a set item or a command variable. Setters
 * leave the unit's value alone; it changes when the answer comes back through commitReceived.
 */
#include "logic/entities/climate/thermoregulatorobject.h"

#include "bam/attributes/descriptors.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

// The handler and setter outlive this call: unit is held by reference and so must be a member of
// this object, while the command index is copied.
template<typename E>
void ThermoregulatorObject::addModeUnit(Zenkot::FRLEnumFUnit<E, 1> &unit, int classId, int stateIndex, bool inUse)
{
    addUnit(unit, classId, stateIndex, stateIndex, inUse, true,
            [&unit](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                // A variable carries the bit index, not the flag: index 2 stands for the flag of
                // value 4. An unknown index is still committed, with the last argument marking it
                // inconsistent.
                E flag;
                const bool known = modeFlagOf<E>(value.toInt(), flag);
                commitReceived(unit, flag, valid, time, !known);
            });
    // The command index sits just below the state index.
    const int commandIndex = stateIndex - 1;
    unit.setSetter([this, classId, commandIndex](const QVariant &written) {
        E flag;
        if (!readWritten(written, flag, classId))
            return;
        // An item carries the flag itself, so only the variable path converts it back to an index.
        if (usesItemProtocol())
            sendSet(classId, Zenkot::makeEnumData(flag, QString()));
        else
            postLocalInt(commandIndex, modeIndexOf(flag));
    });
}

ThermoregulatorObject::ThermoregulatorObject(const Bam::Enginery *record, Providers &providers,
                                             Synchronizer::IKiroManager *manager)
    : ClimateObjTemplate(record, providers, manager)
{
    addUnit(m_on, C::Thermoregulator_On, 2, 2, true, true,
            [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                commitReceived(m_on, value.toBool(), valid, time);
            });
    addUnit(m_targetTemp, C::Thermoregulator_TargetTemperature, 4, 4, hasTarget(), true,
            [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                // The cast keeps 16 bits, so the target ends at 65535, or 655.35 K; 25 °C arrives
                // as 29815.
                commitReceived(m_targetTemp, quint16(value.toInt()), valid, time);
            });
    addModeUnit(m_preset, C::Thermoregulator_Preset, 6, bool(presets()));
    addModeUnit(m_mode, C::Thermoregulator_Mode, 8, bool(modes()));
    addModeUnit(m_fsMode, C::Thermoregulator_FanSpeedMode, 10, bool(fanSpeeds()));
    addModeUnit(m_lvMode, C::Thermoregulator_LouverMode, 12, bool(louverModes()));

    // Unlike the other values, on and off have a command index each, 0 and 1, hence sendSwitch
    // instead of postLocalInt with a value.
    m_on.setSetter([this](const QVariant &written) {
        bool on = false;
        if (readWritten(written, on, C::Thermoregulator_On))
            sendSwitch(C::Thermoregulator_On, on, usesItemProtocol());
    });
    m_targetTemp.setSetter([this](const QVariant &written) {
        quint16 target = 0;
        if (!readWritten(written, target, C::Thermoregulator_TargetTemperature))
            return;
        if (usesItemProtocol())
            sendSet(C::Thermoregulator_TargetTemperature, new Zenkot::AtomData<quint16>(target));
        else
            postLocalInt(3, target);
    });
    acquireFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
