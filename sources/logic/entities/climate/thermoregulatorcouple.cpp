/*
 * Plays a thermoregulator in the demo: an on flag, a target temperature and four modes. m_dims
 * holds the target in kelvin and each mode as a bit index, while the units hold the same state as
 * hundredths of a kelvin and as flags. Commands for these come in through the units' callbacks or
 * ProcessVariable(); both end in setDim(), which stores the value, publishes it as an item or a
 * local variable, and can emit dimChanged. withMode() supplies each mode's unit, class id and
 * variable indexes.
 */
#include "logic/entities/climate/thermoregulatorcouple.h"

#include "bam/attributes/descriptors.h"
#include "logic/entities/climate/climateobject.h"
#include "system/conversions.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// The unit value of a target in kelvin.
quint16 hundredthsOf(const QVariant &kelvin)
{
    // A quint16 reaches 65535, which is 655.35 K; 25 °C, or 298.15 K, is 29815.
    return quint16(System::toHundredths(kelvin.toDouble()));
}

} // namespace

// Calls f with the descriptor of a mode dimension, or returns false without calling it for Target
// and anything else. Each descriptor has its own enum type, so f must be a generic callable. The
// last two numbers are the command and state indexes: a preset is commanded on 5 and reported on
// 6. The command indexes must agree with the table in ProcessVariable().
template<typename F>
bool ThermoregulatorCouple::withMode(ThermoDims::Enum dim, F &&f)
{
    switch (dim) {
    case ThermoDims::Preset:
        f(ModeDim<Bam::Preset::Enum>{dim, &m_presetUnit, C::Thermoregulator_Preset, 5, 6});
        return true;
    case ThermoDims::Mode:
        f(ModeDim<Bam::Mode::Enum>{dim, &m_modeUnit, C::Thermoregulator_Mode, 7, 8});
        return true;
    case ThermoDims::FanSpeedMode:
        f(ModeDim<Bam::FanSpeedMode::Enum>{dim, &m_fsModeUnit, C::Thermoregulator_FanSpeedMode, 9, 10});
        return true;
    case ThermoDims::LouverMode:
        f(ModeDim<Bam::LouverMode::Enum>{dim, &m_lvModeUnit, C::Thermoregulator_LouverMode, 11, 12});
        return true;
    default:
        return false;
    }
}

template<typename E>
void ThermoregulatorCouple::addModeUnit(const ModeDim<E> &mode, bool inUse)
{
    E flag;
    // The result is ignored, so the unit takes whatever flag modeFlagOf() leaves for an index it
    // does not know.
    modeFlagOf<E>(m_dims.value(mode.dim).toInt(), flag);
    mode.unit->value = flag;
    // The descriptor is a temporary of withMode(), so the callback keeps a copy; the unit it
    // points to is a member. The callback turns the unit's flag back into an index, the form
    // m_dims keeps.
    addCommandUnit(*mode.unit, mode.classId, {mode.commandIndex}, inUse, [this, mode](const QUuid &request) {
        setDim(mode.dim, modeIndexOf(mode.unit->value), request, true, false);
        announce(request);
    });
}

template<typename E>
void ThermoregulatorCouple::publishMode(const ModeDim<E> &mode, const QVariant &index, const QUuid &requestId)
{
    const int bit = index.toInt();
    E flag;
    // An index without a flag is still published: the item carries !known beside the flag, while
    // the variable carries the bare index.
    const bool known = modeFlagOf<E>(bit, flag);
    mode.unit->value = flag;
    if (itemMode())
        publishState(mode.classId, Zenkot::makeEnumData(flag, QString()), requestId, !known);
    else
        postLocalInt(mode.stateIndex, bit);
}

template<typename E>
Zenkot::SynItem *ThermoregulatorCouple::modeStateItem(const ModeDim<E> &mode) const
{
    E flag;
    // The stored index only decides the last argument here; the value sent is the unit's own.
    const bool known = modeFlagOf<E>(m_dims.value(mode.dim).toInt(), flag);
    return stateItem(mode.classId, Zenkot::makeEnumData(mode.unit->value, QString()), !known);
}

ThermoregulatorCouple::ThermoregulatorCouple(const Bam::Enginery *record, Providers &providers,
                                             Synchronizer::IKiroManager *manager)
    : ClimateCplTemplate(record, providers, manager)
{
    desc = attributes();
    // This points at the map itself, so a reader of dimValues sees later changes by setDim()
    // without a copy.
    dimValues = &m_dims;
    // The device starts at 25 °C and Auto, where the parameters allow them.
    m_dims.insert(ThermoDims::Target,
                  validDimValue(desc, ThermoDims::Target, QVariant(System::celsiusToKelvin(25.0))));
    for (ThermoDims::Enum dim : {ThermoDims::Preset, ThermoDims::Mode, ThermoDims::FanSpeedMode, ThermoDims::LouverMode})
        m_dims.insert(dim, validDimValue(desc, dim, QVariant(1)));
    // The unit takes the value validDimValue() returned, not the 25 °C asked for. The mode units
    // are likewise filled from m_dims in addModeUnit(), so the map must be complete before the
    // units are added.
    m_targetUnit.value = hundredthsOf(m_dims.value(ThermoDims::Target));

    addOnUnit(m_onUnit, C::Thermoregulator_On);
    addCommandUnit(m_targetUnit, C::Thermoregulator_TargetTemperature, {3}, desc && desc->target,
                   [this](const QUuid &request) {
                       setDim(ThermoDims::Target, System::fromHundredths(m_targetUnit.value), request, true, false);
                       announce(request);
                   });
    // Indexed by the distance from Preset, so the entries must keep the order of the enumerators:
    // presets 0, modes 1, fan speeds 2, louver modes 3. A null desc leaves all four unused.
    const bool used[] = {desc && desc->presets, desc && desc->modes, desc && desc->fanSpeedModes,
                         desc && desc->louverModes};
    for (ThermoDims::Enum dim : {ThermoDims::Preset, ThermoDims::Mode, ThermoDims::FanSpeedMode, ThermoDims::LouverMode})
        withMode(dim, [this, &used](const auto &mode) { addModeUnit(mode, used[mode.dim - ThermoDims::Preset]); });
    acquireFirst();
}

void ThermoregulatorCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &value,
                                            const QDateTime &, bool)
{
    static const QMap<int, ThermoDims::Enum> commands{{3, ThermoDims::Target},
                                                      {5, ThermoDims::Preset},
                                                      {7, ThermoDims::Mode},
                                                      {9, ThermoDims::FanSpeedMode},
                                                      {11, ThermoDims::LouverMode}};
    // Indexes 0 and 1 are left to processSwitch(). Any other index must be in the table, since
    // commands.value() would give an unlisted one the enum's zero value and it would be handled as
    // a dimension.
    if (!valid || (index != 0 && index != 1 && !commands.contains(index)))
        return;
    try {
        if (!processSwitch(index)) {
            const ThermoDims::Enum dim = commands.value(index);
            const int number = value.toInt();
            constexpr int top = std::numeric_limits<quint16>::max();
            // The set-point travels as a quint16 in hundredths of a kelvin.
            const bool target = dim == ThermoDims::Target;
            // The check comes before the unsigned conversion, which would turn -1 into a huge
            // number. 29815 becomes 298.15 K, while -1 or 65536 only causes a warning and leaves
            // the target as it was.
            if (target && (number < 0 || number > top))
                warnOutOfRange(C::Thermoregulator_TargetTemperature, number, 0, top);
            else
                setDim(dim, target ? QVariant(System::fromHundredths(unsigned(number))) : QVariant(number), QUuid(),
                       true, false);
        }
    } catch (const Synchronizer::Value::TypeError &error) {
        warnWrongType(error);
    }
    // Also reached after an out-of-range or wrongly typed value, so the announcement goes out even
    // when nothing changed.
    announceVariable();
}

void ThermoregulatorCouple::switchState(bool on, bool, const QUuid &requestId)
{
    switchOnUnit(on, requestId);
}

// Stores the value as given, then publishes it, emits dimChanged, or both, as the flags say.
// Commands from the units and from variables pass publish true and notify false.
void ThermoregulatorCouple::setDim(ThermoDims::Enum dim, const QVariant &value, const QUuid &requestId, bool publish,
                                   bool notify)
{
    m_dims.insert(dim, value);
    if (publish) {
        if (dim == ThermoDims::Target) {
            // The unit is updated first because the item is built from it.
            m_targetUnit.value = hundredthsOf(value);
            if (itemMode())
                publishState(C::Thermoregulator_TargetTemperature, new Zenkot::AtomData<quint16>(m_targetUnit.value),
                             requestId);
            else
                postLocalInt(4, int(System::toHundredths(value.toDouble())));
        } else {
            withMode(dim, [this, &value, &requestId](const auto &mode) { publishMode(mode, value, requestId); });
        }
    }
    if (notify) {
        // A target of 298.15 K is written as that number in kelvin, not in hundredths, and a mode
        // as its index. A dimension ordered after LouverMode gets its type alone.
        QJsonObject change{{QStringLiteral("type"), ThermoDims::keyOf(dim)}};
        if (dim == ThermoDims::Target)
            change.insert(QStringLiteral("value"), value.toDouble());
        else if (dim <= ThermoDims::LouverMode)
            change.insert(QStringLiteral("value"), value.toInt());
        emit dimChanged(this, QJsonDocument(change).toJson(QJsonDocument::Compact), requestId);
    }
}

QVector<Zenkot::SynItem *> ThermoregulatorCouple::stateItems()
{
    if (!itemMode())
        return {};
    QVector<Zenkot::SynItem *> items{onStateItem()};
    // A stored target of exactly 0 makes the last argument true, in the place where the modes pass
    // !known.
    items << stateItem(C::Thermoregulator_TargetTemperature, new Zenkot::AtomData<quint16>(m_targetUnit.value),
                       m_dims.value(ThermoDims::Target).toDouble() == 0.0);
    for (ThermoDims::Enum dim : {ThermoDims::Preset, ThermoDims::Mode, ThermoDims::FanSpeedMode, ThermoDims::LouverMode})
        withMode(dim, [this, &items](const auto &mode) { items << modeStateItem(mode); });
    return items;
}

QVector<Synchronizer::Variable> ThermoregulatorCouple::stateVariables()
{
    if (itemMode())
        return {};
    QVector<Synchronizer::Variable> variables{onStateVariable()};
    const auto number = [](int n) {
        Synchronizer::Value value;
        value.setInt(n);
        return value;
    };
    // Computed from the map, not the unit, and sent as an int: 298.15 K goes out as 29815 on index
    // 4. The modes follow on 6, 8, 10 and 12 as plain indexes.
    variables << stateVariable(4, number(int(System::toHundredths(m_dims.value(ThermoDims::Target).toDouble()))));
    for (ThermoDims::Enum dim : {ThermoDims::Preset, ThermoDims::Mode, ThermoDims::FanSpeedMode, ThermoDims::LouverMode})
        withMode(dim, [&](const auto &mode) {
            variables << stateVariable(mode.stateIndex, number(m_dims.value(mode.dim).toInt()));
        });
    return variables;
}

} // namespace Quor::Ferlo::Logic::Entities
