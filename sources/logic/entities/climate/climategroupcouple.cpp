/*
 * Plays a climate group for the demo: it sums up the on states of thermoregulators, heated floors
 * and fans, and the settings (dims) of the thermoregulators. A command comes in as an item through
 * a unit's feedback or as a variable through ProcessVariable, and both ways end in switchGroup or
 * applyDim, which act on the members. The members' signals lead back to updateGroup and
 * onDimChanged, which store and publish the result. The units are set up by the mode at
 * construction, while registering and publishing read the mode anew.
 */
#include "logic/entities/climate/climategroupcouple.h"

#include "app/enumhelpers.h"
#include "bam/attributes/descriptors.h"
#include "logic/entities/climate/climateobject.h"
#include "logic/entities/climate/climategroupobject.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/loopback/loopbackresource.h"
#include "synchronizer/variablemanager.h"
#include "system/conversions.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <type_traits>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

// The dims held as a bit index; Target, a temperature in kelvin, is handled apart from them.
const ThermoDims::Enum selections[] = {ThermoDims::Preset, ThermoDims::Mode, ThermoDims::FanSpeedMode,
                                       ThermoDims::LouverMode};

// The group's state index and class id of each dim, in ThermoDims order.
const int stateIndexes[] = {6, 8, 10, 12, 14};
// The command index of a dim is its state index less one: Mode has state 10 and command 9.
// subscribe computes it that way, and the settings map in ProcessVariable must list the same
// numbers.
const int dimClasses[] = {C::Climate_TargetTemperature, C::Climate_Preset, C::Climate_Mode, C::Climate_FanSpeedMode,
                          C::Climate_LouverMode};

// The disagreement (or refusal) mark of a dim.
bool isMark(ThermoDims::Enum dim, const QVariant &value)
{
    // No real setting collides with a mark: 0 K is no room temperature, and a bit index is not
    // negative.
    return dim == ThermoDims::Target ? value.toDouble() == 0.0 : value.toInt() < 0;
}

QVariant markOf(ThermoDims::Enum dim)
{
    return dim == ThermoDims::Target ? QVariant(0.0) : QVariant(-1);
}

quint16 hundredthsOf(const QVariant &kelvin)
{
    // 25 °C is 298.15 K and travels as 29815. The type ends at 65535, which is 655.35 K, and the
    // mark 0.0 travels as 0.
    return quint16(System::toHundredths(kelvin.toDouble()));
}

// The flag of a bit index; an index outside E gives Auto, marked.
template<typename E>
Zenkot::SynDataBase *flagData(const QVariant &index, bool *inconsistent)
{
    // E is the template parameter here and hides the alias for EngineryType. The flag has no
    // initial value, so modeFlagOf has to set it even for an index it rejects.
    E flag;
    *inconsistent = !modeFlagOf<E>(index.toInt(), flag);
    return Zenkot::makeEnumData(flag, QString());
}

Zenkot::SynDataBase *selectionData(ThermoDims::Enum dim, const QVariant &index, bool *inconsistent)
{
    switch (dim) {
    case ThermoDims::Preset:
        return flagData<Bam::Preset::Enum>(index, inconsistent);
    case ThermoDims::Mode:
        return flagData<Bam::Mode::Enum>(index, inconsistent);
    case ThermoDims::FanSpeedMode:
        return flagData<Bam::FanSpeedMode::Enum>(index, inconsistent);
    default:
        return flagData<Bam::LouverMode::Enum>(index, inconsistent);
    }
}

template<typename E>
void setFlag(Zenkot::LbkEnumFUnit<E> &unit, const QVariant &index)
{
    E flag;
    // The result is dropped because a unit's value has no mark: for -1 the unit holds Auto, while
    // m_dims keeps the -1.
    modeFlagOf<E>(index.toInt(), flag);
    unit.value = flag;
}

Synchronizer::Value boolValueOf(bool flag)
{
    Synchronizer::Value value;
    value.setBool(flag);
    return value;
}

Synchronizer::Value intValueOf(int number)
{
    Synchronizer::Value value;
    value.setInt(number);
    return value;
}

} // namespace

// The two numbers of a group are its first command index and its first state index; the off
// command and the all-off state each follow at the next one. Thermoregulators thus take commands
// at 1 and 2 and report at 3 and 4.
ClimateCouple::ClimateCouple(const Bam::Subginery *record, Children &members, Synchronizer::IKiroManager *manager)
    : SubgineryCplTemplate(record, members, manager),
      m_trs{&m_trsOnUnit, C::Climate_ThermoregulatorsOn, 1, 3, {}},
      m_hfs{&m_hfsOnUnit, C::Climate_HeatedFloorsOn, 15, 17, {}},
      m_fans{&m_fansOnUnit, C::Climate_FansOn, 19, 21, {}},
      m_itemsAtStart(itemMode())
{
    // Set before the first validDimValue call, which checks against it.
    desc = groupThermoParameters(attributes());
    dimValues = &m_dims;
    // The group starts at 25 °C and Auto where its parameters allow them.
    m_dims.insert(ThermoDims::Target,
                  validDimValue(desc, ThermoDims::Target, QVariant(System::celsiusToKelvin(25.0))));
    for (ThermoDims::Enum dim : selections)
        m_dims.insert(dim, validDimValue(desc, dim, QVariant(1)));

    // Sorts the members by type into the three groups; a member of another type, or one that is no
    // EngineryCouple, takes no part. Only thermoregulators have dims, so only they are connected
    // to onDimChanged.
    for (const QSharedPointer<EngineryShell> &member : children()) {
        const QSharedPointer<EngineryCouple> couple = member.dynamicCast<EngineryCouple>();
        if (!couple)
            continue;
        switch (couple->type()) {
        case E::Thermoregulator:
            m_trs.members.append(couple);
            if (auto *thermo = qobject_cast<ThermoregulatorCouple *>(couple.data()))
                connect(thermo, &ThermoregulatorCouple::dimChanged, this, &ClimateCouple::onDimChanged);
            break;
        case E::HeatedFloor:
            m_hfs.members.append(couple);
            break;
        case E::Fan:
            m_fans.members.append(couple);
            break;
        default:
            break;
        }
    }
    // Works out the first allOn and allOff without publishing. This has to precede the block
    // below, which copies allOn into the units.
    for (Group *group : {&m_trs, &m_hfs, &m_fans})
        updateGroup(*group, false, QUuid());

    if (m_itemsAtStart) {
        m_trsOnUnit.value = m_trs.allOn;
        m_hfsOnUnit.value = m_hfs.allOn;
        m_fansOnUnit.value = m_fans.allOn;
        m_targetUnit.value = hundredthsOf(m_dims.value(ThermoDims::Target));
        setFlag(m_presetUnit, m_dims.value(ThermoDims::Preset));
        setFlag(m_modeUnit, m_dims.value(ThermoDims::Mode));
        setFlag(m_fsModeUnit, m_dims.value(ThermoDims::FanSpeedMode));
        setFlag(m_lvModeUnit, m_dims.value(ThermoDims::LouverMode));
    }
    bindGroup(m_trs);
    bindSetting(m_targetUnit, C::Climate_TargetTemperature, ThermoDims::Target);
    bindSetting(m_presetUnit, C::Climate_Preset, ThermoDims::Preset);
    bindSetting(m_modeUnit, C::Climate_Mode, ThermoDims::Mode);
    bindSetting(m_fsModeUnit, C::Climate_FanSpeedMode, ThermoDims::FanSpeedMode);
    bindSetting(m_lvModeUnit, C::Climate_LouverMode, ThermoDims::LouverMode);
    bindGroup(m_hfs);
    bindGroup(m_fans);
    m_chart.setClassId(C::Climate_Chart);

    // Channel 0 the chart (requests, replies), channel 1 the group
    // temperature: the mean of the sensors' series.
    const LoopbackUnitMap channels =
        m_itemsAtStart ? LoopbackUnitMap{{0, {C::Climate_Chart, C::Climate_Chart}}, {1, {-1, C::Climate_Temperature}}}
                       : LoopbackUnitMap{{0, {23, 24}}, {1, {-1, 0}}};
    // Negative values are raised to 0 before the cast, since converting a double such as -3.0 to
    // an unsigned type is undefined in C++. Fractions are cut off, so 2.7 gives 2.
    m_resource = new SubgLbkResource(this, channels, m_itemsAtStart,
                                     [](double value) { return quint32(qMax(0.0, value)); }, true, true, nullptr);
    // In variable mode chart requests reach the same answerRequest through index 23 in
    // ProcessVariable.
    if (m_itemsAtStart) {
        m_chart.setParent(this);
        connect(&m_chart, &Zenkot::LbkDataSetFUnit::feedback, this,
                [this](const QUuid &request, const QJsonObject &json) { m_resource->answerRequest(request, json); });
    }

    // Commands can arrive from here on, so the members, units and chart resource must be ready by
    // now.
    QMutexLocker lock(variableMutex());
    subscribe();
}

ClimateCouple::~ClimateCouple()
{
    delete m_resource;
    m_resource = nullptr;
    // Called here so that the unsubscribe of this class can still run and empty m_registered; from
    // a base destructor it would be out of reach.
    dropUsers();
}

bool ClimateCouple::itemMode()
{
    return EntityOptions::current().gatewayUsesItems();
}

int ClimateCouple::classId() const
{
    return C::Climate;
}

void ClimateCouple::bindGroup(Group &group)
{
    group.unit->setClassId(group.classId);
    // The connections are made only at construction, so a later change to item mode does not add
    // them.
    if (!m_itemsAtStart)
        return;
    // A setting uses mode 1 with a delay of 10. The acknowledgement of a switch comes from
    // switchGroup instead, which sends it only when there is something to switch.
    group.unit->setReplyMode(2);
    group.unit->setWriter(session());
    group.unit->setParent(this);
    // Capturing the group by reference holds because the groups are members of this object, which
    // is also the context of the connection.
    connect(group.unit, &Zenkot::LbkFUnitBase::feedback, this,
            [this, &group](Zenkot::Action::Enum, const QUuid &request) {
                if (switchGroup(group, group.unit->value, request))
                    emit stateChanged(this, request.toByteArray());
            });
}

template<typename U>
void ClimateCouple::bindSetting(U &unit, int classId, ThermoDims::Enum dim)
{
    unit.setClassId(classId);
    if (!m_itemsAtStart)
        return;
    unit.setReplyMode(1);
    unit.setReplyDelay(10);
    unit.setWriter(session());
    unit.setParent(this);
    connect(&unit, &Zenkot::LbkFUnitBase::feedback, this, [this, &unit, dim](Zenkot::Action::Enum, const QUuid &request) {
        // The target arrives in hundredths, 29815 for 298.15 K. A selection arrives as a flag and
        // becomes the bit index that applyDim and m_dims work with.
        if constexpr (std::is_same_v<U, Zenkot::LbkFUnit<quint16>>)
            applyDim(dim, System::fromHundredths(unsigned(unit.value)), request);
        else
            applyDim(dim, modeIndexOf(unit.value), request);
        emit stateChanged(this, request.toByteArray());
    });
}

bool ClimateCouple::switchGroup(Group &group, bool on, const QUuid &requestId)
{
    // Two flags are needed because a mixed group is neither all on nor all off, and then both
    // commands must go through. A command the group already fulfils is neither acknowledged nor
    // announced.
    if (on ? group.allOn : group.allOff)
        return false;
    // A command variable comes with a null id and has no request to acknowledge.
    if (!requestId.isNull())
        sendAck(group.classId, &requestId, 10);
    // The flags of the group are left alone here; updateGroup renews them when the members report
    // through onItemStateChanged.
    switchCouples(group.members, on, true, requestId, true);
    return true;
}

void ClimateCouple::updateGroup(Group &group, bool publish, const QUuid &requestId)
{
    // Item mode has one class per group and handles both flags in one call. Variable mode has two
    // states per group, so the heated floors report all on at 17 and all off at 18.
    if (itemMode()) {
        updateAggregates(group.members, group.classId, group.allOn, group.allOff, requestId, publish);
    } else {
        updateAggregate(group.members, group.allOnIndex, group.allOn, true, requestId, publish);
        updateAggregate(group.members, group.allOnIndex + 1, group.allOff, false, requestId, publish);
    }
}

bool ClimateCouple::configured(ThermoDims::Enum dim) const
{
    // Without parameters no dim counts as configured, and subscribe then registers none of the
    // setting commands.
    if (!desc)
        return false;
    switch (dim) {
    case ThermoDims::Target:
        return bool(desc->target);
    case ThermoDims::Preset:
        return bool(desc->presets);
    case ThermoDims::Mode:
        return bool(desc->modes);
    case ThermoDims::FanSpeedMode:
        return bool(desc->fanSpeedModes);
    case ThermoDims::LouverMode:
        return bool(desc->louverModes);
    }
    return false;
}

void ClimateCouple::applyDim(ThermoDims::Enum dim, const QVariant &value, const QUuid &requestId)
{
    // With no thermoregulator there is nothing to set and nobody to report the value back.
    if (m_trs.members.isEmpty())
        return;
    const QVariant checked = validDimValue(desc, dim, value);
    // A value the group cannot take would reach the members as a state.
    if (isMark(dim, checked))
        return;
    for (const QSharedPointer<EngineryCouple> &member : qAsConst(m_trs.members)) {
        // Members without this interface are passed over. m_dims is not touched, so the group
        // shows a new value only after the members have reported it through dimChanged.
        if (auto *facility = dynamic_cast<IThermoControlFacility *>(member.data()))
            facility->setDim(dim, checked, requestId, true, true);
    }
}

void ClimateCouple::onDimChanged(const QObject *, QByteArray json, QUuid requestId)
{
    // The change is an object whose type names a dim and whose value is a temperature in kelvin or
    // a bit index, for example type Mode with value 2.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return;
    const QJsonObject change = document.object();
    const int key = int(enumKeyToValue<ThermoDims::Enum>(change.value(QStringLiteral("type")).toString()));
    // The range check matters beyond this method, because setDim uses the dim as an index into the
    // tables.
    if (key < ThermoDims::Target || key > ThermoDims::LouverMode)
        return;
    const auto dim = ThermoDims::Enum(key);
    const QJsonValue read = change.value(QStringLiteral("value"));
    // A missing value or one of the wrong JSON type falls back to the mark of the dim, 0.0 or -1.
    const QVariant value = dim == ThermoDims::Target ? QVariant(read.toDouble(0.0)) : QVariant(read.toInt(-1));

    const QVariant previous = m_dims.value(dim);
    const QVariant candidate = validDimValue(desc, dim, value);
    bool allPrevious = true;
    bool allCandidate = true;
    for (const QSharedPointer<EngineryCouple> &member : qAsConst(m_trs.members)) {
        const auto *facility = dynamic_cast<IThermoControlFacility *>(member.data());
        // A member without the interface or without this dim gives an invalid QVariant, which
        // matches neither value and so keeps both flags false.
        const QVariant held = facility && facility->dimValues ? facility->dimValues->value(dim) : QVariant();
        allPrevious = allPrevious && held == previous;
        allCandidate = allCandidate && held == candidate;
    }
    // Say the group and two members hold 293.15 and the first moves to 295.15: the members now
    // differ, neither flag is true, and the group takes the mark 0.0. When the second reports
    // 295.15 as well, allCandidate makes that the group's value.
    const QVariant result = allCandidate || allPrevious ? candidate : markOf(dim);
    // An unchanged result is not published again, so further members reporting the same value
    // cause no more messages.
    if (result != previous)
        setDim(dim, result, requestId, true, false);
}

// Stores the group's own value and publishes it on demand, but passes nothing to the members; a
// call from onDimChanged therefore cannot set off another round of member changes. The last flag
// is not used.
void ClimateCouple::setDim(ThermoDims::Enum dim, const QVariant &value, const QUuid &requestId, bool publish, bool)
{
    if (dim < ThermoDims::Target || dim > ThermoDims::LouverMode)
        return;
    m_dims.insert(dim, value);
    if (!publish)
        return;
    if (itemMode()) {
        bool inconsistent = false;
        Zenkot::SynDataBase *payload = nullptr;
        if (dim == ThermoDims::Target) {
            inconsistent = value.toDouble() == 0.0;
            payload = new Zenkot::AtomData<quint16>(hundredthsOf(value));
        } else {
            payload = selectionData(dim, value, &inconsistent);
        }
        this->publish(dimClasses[dim], &requestId, 40, payload, inconsistent);
    } else {
        // A variable has no inconsistent flag, so a mark goes out as the bare number, 0 for the
        // target and -1 for a selection.
        postLocalInt(stateIndexes[dim], dim == ThermoDims::Target ? int(hundredthsOf(value)) : value.toInt());
    }
}

void ClimateCouple::onItemStateChanged(const QObject *item, QByteArray requestId)
{
    const auto *member = qobject_cast<const EngineryShell *>(item);
    if (!member)
        return;
    // An empty text, as sent after a command variable, gives a null id.
    const QUuid request(requestId);
    switch (member->type()) {
    case E::Thermoregulator:
        updateGroup(m_trs, true, request);
        break;
    case E::Fan:
        updateGroup(m_fans, true, request);
        break;
    case E::HeatedFloor:
        updateGroup(m_hfs, true, request);
        break;
    default:
        break;
    }
}

int ClimateCouple::subscribe()
{
    const int count = SubgineryCplTemplate::subscribe();
    if (count != 1)
        return count;
    // Listed in ThermoDims order, so that settings[dim] and dimClasses[dim] belong together in the
    // loop below.
    Zenkot::JIItemReader *settings[] = {&m_targetUnit, &m_presetUnit, &m_modeUnit, &m_fsModeUnit, &m_lvModeUnit};
    if (itemMode()) {
        m_registered.addReader(*this, C::Climate_ThermoregulatorsOn, &m_trsOnUnit);
        for (int dim = ThermoDims::Target; dim <= ThermoDims::LouverMode; ++dim) {
            if (configured(ThermoDims::Enum(dim)))
                m_registered.addReader(*this, dimClasses[dim], settings[dim]);
        }
        m_registered.addReader(*this, C::Climate_HeatedFloorsOn, &m_hfsOnUnit);
        m_registered.addReader(*this, C::Climate_FansOn, &m_fansOnUnit);
        m_registered.addReader(*this, C::Climate_Chart, &m_chart);
        return count;
    }
    m_registered.addVariable(*this, 1);
    m_registered.addVariable(*this, 2);
    for (int dim = ThermoDims::Target; dim <= ThermoDims::LouverMode; ++dim) {
        if (configured(ThermoDims::Enum(dim)))
            m_registered.addVariable(*this, stateIndexes[dim] - 1);
    }
    // On and off for the heated floors, on and off for the fans, then the chart request.
    for (int index : {15, 16, 19, 20, 23})
        m_registered.addVariable(*this, index);
    return count;
}

int ClimateCouple::unsubscribe()
{
    const int count = SubgineryCplTemplate::unsubscribe();
    // Removes what subscribe recorded, without asking for the mode, which may have changed in the
    // meantime.
    if (count == 0)
        m_registered.removeAll(*this);
    return count;
}

void ClimateCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &,
                                    bool)
{
    if (!valid)
        return;
    static const QMap<int, ThermoDims::Enum> settings{{5, ThermoDims::Target},
                                                      {7, ThermoDims::Preset},
                                                      {9, ThermoDims::Mode},
                                                      {11, ThermoDims::FanSpeedMode},
                                                      {13, ThermoDims::LouverMode}};
    // Built anew on each call because it holds addresses of this object's groups; the settings map
    // depends on no object and can be static.
    const struct
    {
        Group *group;
        bool on;
    } switches[] = {{&m_trs, true}, {&m_trs, false}, {&m_hfs, true}, {&m_hfs, false}, {&m_fans, true}, {&m_fans, false}};
    // Maps a command index to a position in switches: 16 gives 3, which is heated floors off.
    const QMap<int, int> switchIndexes{{1, 0}, {2, 1}, {15, 2}, {16, 3}, {19, 4}, {20, 5}};
    try {
        if (switchIndexes.contains(index)) {
            const auto &command = switches[switchIndexes.value(index)];
            if (!switchGroup(*command.group, command.on, QUuid()))
                return;
        } else if (settings.contains(index)) {
            const ThermoDims::Enum dim = settings.value(index);
            const int number = value.toInt();
            // The target comes in hundredths of a kelvin, so 29515 becomes 295.15; a selection
            // comes as its bit index.
            applyDim(dim, dim == ThermoDims::Target ? QVariant(number / 100.0) : QVariant(number), QUuid());
        } else if (index == 23) {
            m_resource->answerRequest(QUuid(), System::jsonObjectFromString(value.toString()));
            // A chart request changes no state, so it skips the announcement below.
            return;
        } else {
            return;
        }
    } catch (const Synchronizer::Value::TypeError &error) {
        warnWrongType(error);
    }
    emit stateChanged(this, QByteArray());
}

Zenkot::SynItem *ClimateCouple::stateItem(int classId, Zenkot::SynDataBase *payload, bool inconsistent) const
{
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->action = Zenkot::Action::state;
    if (inconsistent)
        item->flags |= Zenkot::ActionMode::inconsistent;
    item->setAddress(address(classId, false));
    item->setData(payload);
    return item;
}

// The group as it stands: the aggregates and the group's dims (a unit keeps
// the last value commanded to it, which the members may have refused).
QVector<Zenkot::SynItem *> ClimateCouple::stateItems()
{
    // The initial state goes out either here or through stateVariables; each returns nothing in
    // the other's mode.
    if (!itemMode())
        return {};
    QVector<Zenkot::SynItem *> items;
    items << stateItem(C::Climate_ThermoregulatorsOn, new Zenkot::AtomData<bool>(m_trs.allOn), false);
    const QVariant target = m_dims.value(ThermoDims::Target);
    items << stateItem(C::Climate_TargetTemperature, new Zenkot::AtomData<quint16>(hundredthsOf(target)),
                       isMark(ThermoDims::Target, target));
    for (ThermoDims::Enum dim : selections) {
        bool inconsistent = false;
        // selectionData marks an index outside the enum, so a group whose members disagree starts
        // out as inconsistent for a new client.
        Zenkot::SynDataBase *payload = selectionData(dim, m_dims.value(dim), &inconsistent);
        items << stateItem(dimClasses[dim], payload, inconsistent);
    }
    items << stateItem(C::Climate_HeatedFloorsOn, new Zenkot::AtomData<bool>(m_hfs.allOn), false);
    items << stateItem(C::Climate_FansOn, new Zenkot::AtomData<bool>(m_fans.allOn), false);
    return items;
}

QVector<Synchronizer::Variable> ClimateCouple::stateVariables()
{
    if (itemMode())
        return {};
    const auto variable = [this](int index, const Synchronizer::Value &value) {
        return Synchronizer::Variable(Synchronizer::VariableManager::makeKey(id(), index), value);
    };
    // These indexes must match the ones updateGroup and setDim post to, or later changes would
    // miss the variables sent here.
    QVector<Synchronizer::Variable> variables{variable(3, boolValueOf(m_trs.allOn)),
                                              variable(4, boolValueOf(m_trs.allOff))};
    variables << variable(6, intValueOf(int(hundredthsOf(m_dims.value(ThermoDims::Target)))));
    for (ThermoDims::Enum dim : selections)
        variables << variable(stateIndexes[dim], intValueOf(m_dims.value(dim).toInt()));
    variables << variable(17, boolValueOf(m_hfs.allOn)) << variable(18, boolValueOf(m_hfs.allOff))
              << variable(21, boolValueOf(m_fans.allOn)) << variable(22, boolValueOf(m_fans.allOff));
    return variables;
}

} // namespace Quor::Ferlo::Logic::Entities
