/*
 * Presents a climate group to its users: values written to its units go out as commands, and
 * reported states come back into the same units. The constructor sorts the members by type, gives
 * each writable unit a setter and ties each unit to the validity keys of its state indexes.
 * Depending on the protocol, a setter sends a set item addressed by class id or posts a framed
 * command under a numeric index. The first subscription registers readers or variables, and the
 * last unsubscription removes them. Framed states arrive in ProcessVariable, which stores them in
 * the units and then announces the change.
 */
#include "logic/entities/climate/climategroupobject.h"

#include "bam/attributes/descriptors.h"
#include "bam/attributes/paramrecords.h"
#include "logic/entities/climate/climatecharts.h"
#include "logic/entities/climate/climatemodes.h"
#include "logic/entities/entityoptions.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"
#include "zenkot/itemfactories.h"

#include <QDebug>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

// The group temperature's chart as framed variables: requests 23, replies 24.
constexpr int climateChartRequestIndex = 23;
constexpr int climateChartReplyIndex = 24;

// The null test comes first, so a missing record counts as absent. Taking the pointer by const
// reference also matters: non-const access through QSharedDataPointer would detach and copy a
// shared record.
template<typename P>
bool present(const QSharedDataPointer<P> &record)
{
    return record && record->presence;
}

} // namespace

// Yields null both for missing attributes and for a thermoregulator record not marked present, so
// callers need just one test. The result points into the attributes' shared record and must not be
// used after that record is gone.
const Bam::ThermoControlDesc *groupThermoParameters(const Bam::ClimateAttributes *attributes)
{
    if (!attributes || !present(attributes->thermoregulator))
        return nullptr;
    return attributes->thermoregulator.constData();
}

ClimateObject::ClimateObject(const Bam::Subginery *record, Children &members, Synchronizer::IKiroManager *manager)
    : SubgineryObjTemplate(record, members, manager),
      m_trs{&m_trsOn, C::Climate_ThermoregulatorsOn, 3, 1},
      m_hfs{&m_hfsOn, C::Climate_HeatedFloorsOn, 17, 15},
      m_fans{&m_fansOn, C::Climate_FansOn, 21, 19}
{
    // An absent function never holds validity back.
    const bool trs = hasThermoregulators();
    // Each key is a framed state index. One whose function is absent starts out valid, while the
    // others start invalid and wait for their unit to report. The chart reply, index 24, has no
    // key and so plays no part in validity.
    for (int key : {0, 3, 4, 6, 8, 10, 12, 14, 17, 18, 21, 22}) {
        insertValidity(key);
        // configured() knows just the settings 6 to 14 and answers false for the other keys. Those
        // would count as unused here, so the branches below must replace the result for 0, 3, 4,
        // 17, 18, 21 and 22.
        bool unused = !configured(key);
        if (key == 0)
            unused = !hasTemperatureSensors();
        else if (key == 3 || key == 4)
            unused = !trs;
        else if (key == 17 || key == 18)
            unused = !hasHeatedFloors();
        else if (key == 21 || key == 22)
            unused = !hasFans();
        setValid(key, unused);
    }

    // Null members are dropped here, so the four typed lists hold no null pointers. Members of
    // other types are left out of the lists but stay among the children.
    for (const QSharedPointer<EngineryShell> &member : children()) {
        if (!member)
            continue;
        switch (member->type()) {
        case E::TemperatureSensor:
            m_sensorList.append(member);
            break;
        case E::Thermoregulator:
            m_thermoList.append(member);
            break;
        case E::Fan:
            m_fanList.append(member);
            break;
        case E::HeatedFloor:
            m_floorList.append(member);
            break;
        default:
            break;
        }
    }

    bindGroup(m_trs);
    m_targetTemp.setClassId(C::Climate_TargetTemperature);
    // The units are members of this object and also its Qt children. Members are destroyed before
    // the QObject base, so each one leaves the child list before the base would delete its
    // children.
    m_targetTemp.setParent(this);
    m_targetTemp.setSetter([this](const QVariant &written) {
        quint16 target = 0;
        if (!readWritten(written, target, C::Climate_TargetTemperature))
            return;
        if (usesItemProtocol())
            sendSet(C::Climate_TargetTemperature, new Zenkot::AtomData<quint16>(target));
        else
            postLocalInt(5, target);
    });
    bindMode(m_preset, C::Climate_Preset, 7);
    bindMode(m_mode, C::Climate_Mode, 9);
    bindMode(m_fsMode, C::Climate_FanSpeedMode, 11);
    bindMode(m_lvMode, C::Climate_LouverMode, 13);
    bindGroup(m_hfs);
    bindGroup(m_fans);
    m_temperature.setClassId(C::Climate_Temperature);
    m_temperature.setParent(this);

    // An on/off unit is fed by two state indexes, so both keys follow the one unit and change
    // validity together.
    followValidity(m_trsOn, {3, 4}, true);
    followValidity(m_hfsOn, {17, 18}, true);
    followValidity(m_fansOn, {21, 22}, true);
    followValidity(m_targetTemp, {6}, true);
    followValidity(m_preset, {8}, true);
    followValidity(m_mode, {10}, true);
    followValidity(m_fsMode, {12}, true);
    followValidity(m_lvMode, {14}, true);
    followValidity(m_temperature, {0}, false);
    m_charts.setClassId(C::Climate_Chart);
    m_charts.setParent(this);
    followChartValue<quint16>(this, m_temperature, m_charts);
}

// An empty string is passed as the last argument, since the group has a single chart to tell
// apart.
ChartAssistant *ClimateObject::assistant(QObject *requester)
{
    return m_charts.assistant(requester, this, QString());
}

ChartAssistant *ClimateObject::createAssistant(QObject *parent)
{
    return makeClimateChart<TemprDS>(parent, this, climateChartRequestIndex, C::Climate_Chart,
                                     {ChartDSrcReader::DOUBLE, 1, QString::fromUtf8("\u00b0C")});
}

// Users are dropped here because the units and registrations still exist at this point; they are
// gone once the base destructors run.
ClimateObject::~ClimateObject()
{
    dropUsers();
}

int ClimateObject::classId() const
{
    return C::Climate;
}

// Wires one on/off group. The setter copies the class id and command index instead of holding the
// group reference, and a value that readWritten refuses sends nothing. In framed mode the off
// command is the index after the on command: writing false to the heated floors, whose on command
// is 15, posts true to 16.
void ClimateObject::bindGroup(Group &group)
{
    group.unit->setClassId(group.classId);
    group.unit->setParent(this);
    const int classId = group.classId;
    const int on = group.onCommand;
    group.unit->setSetter([this, classId, on](const QVariant &written) {
        bool flag = false;
        if (!readWritten(written, flag, classId))
            return;
        if (usesItemProtocol()) {
            QVector<Zenkot::SynItem *> items{Zenkot::makeSetItem<bool>(flag, address(classId, true))};
            send(items);
        } else {
            // Separate commands for on and off, each carrying true.
            postLocalBool(flag ? on : on + 1, true);
        }
    });
}

// The template parameter E hides the file's alias E for the member types. Items carry the enum
// itself, while a framed command carries the number from modeIndexOf, which storeMode turns back
// through modeFlagOf when a state arrives.
template<typename E>
void ClimateObject::bindMode(Zenkot::FRLEnumFUnit<E, 2> &unit, int classId, int commandIndex)
{
    unit.setClassId(classId);
    unit.setParent(this);
    unit.setSetter([this, classId, commandIndex](const QVariant &written) {
        E flag;
        if (!readWritten(written, flag, classId))
            return;
        if (usesItemProtocol())
            sendSet(classId, Zenkot::makeEnumData(flag, QString()));
        else
            postLocalInt(commandIndex, modeIndexOf(flag));
    });
}

// Copies the unit's validity to its keys each time the unit emits permanent. The unit is both
// sender and context of the connection, so the captured reference cannot outlive it. The direct
// connection updates the keys during the emission, before the emitting code continues.
void ClimateObject::followValidity(IStoredChannel &unit, const QVector<int> &keys, bool announce)
{
    connect(
        &unit, &IStoredChannel::permanent, &unit,
        [this, &unit, keys, announce] {
            for (int key : keys)
                setValid(key, unit.storedValue()->isValid());
            if (announce)
                emit stateChanged(this, QByteArray());
        },
        Qt::DirectConnection);
}

void ClimateObject::sendSet(int classId, Zenkot::SynDataBase *payload)
{
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->action = Zenkot::Action::set;
    item->setAddress(address(classId, true));
    item->setData(payload);
    QVector<Zenkot::SynItem *> items{item};
    send(items);
}

// Tells whether the group offers the setting behind a framed state index. Without parameters
// nothing is configured, so the constructor marks these keys valid at once and subscribe()
// registers none of them.
bool ClimateObject::configured(int stateIndex) const
{
    const Bam::ThermoControlDesc *desc = parameters();
    if (!desc)
        return false;
    switch (stateIndex) {
    case 6:
        return bool(desc->target);
    case 8:
        return bool(desc->presets);
    case 10:
        return bool(desc->modes);
    case 12:
        return bool(desc->fanSpeedModes);
    case 14:
        return bool(desc->louverModes);
    default:
        return false;
    }
}

int ClimateObject::subscribe()
{
    const int count = SubgineryObjTemplate::subscribe();
    // The base class counts the subscriptions. Registration happens just when the count reaches
    // one, so further subscribers do not register the same readers or variables twice.
    if (count != 1)
        return count;
    const EntityOptions options = EntityOptions::current();
    // Pairs each setting's framed index with its class id and reader, so that both protocol
    // branches below apply the same configured() test.
    const struct
    {
        int stateIndex;
        int classId;
        Zenkot::JIItemReader *reader;
    } settings[] = {{6, C::Climate_TargetTemperature, &m_targetTemp},
                    {8, C::Climate_Preset, &m_preset},
                    {10, C::Climate_Mode, &m_mode},
                    {12, C::Climate_FanSpeedMode, &m_fsMode},
                    {14, C::Climate_LouverMode, &m_lvMode}};
    if (options.usesItems()) {
        m_registered.addReader(*this, C::Climate_ThermoregulatorsOn, &m_trsOn);
        for (const auto &setting : settings) {
            if (configured(setting.stateIndex))
                m_registered.addReader(*this, setting.classId, setting.reader);
        }
        m_registered.addReader(*this, C::Climate_HeatedFloorsOn, &m_hfsOn);
        m_registered.addReader(*this, C::Climate_FansOn, &m_fansOn);
        m_registered.addReader(*this, C::Climate_Temperature, &m_temperature);
        m_registered.addReader(*this, C::Climate_Chart, &m_charts);
        if (options.usesTolvexProtoOverMqtt())
            m_topics = subscribeTopics({});
        return count;
    }
    m_registered.addVariable(*this, 3);
    m_registered.addVariable(*this, 4);
    for (const auto &setting : settings) {
        if (configured(setting.stateIndex))
            m_registered.addVariable(*this, setting.stateIndex);
    }
    for (int index : {17, 18, 21, 22, 0, climateChartReplyIndex})
        m_registered.addVariable(*this, index);
    // A controller may report the temperature and the chart as items as well.
    if (options.projectSrc != EntityOptions::Demo) {
        m_registered.addReader(*this, C::Climate_Temperature, &m_temperature);
        m_registered.addReader(*this, C::Climate_Chart, &m_charts);
    }
    return count;
}

int ClimateObject::unsubscribe()
{
    const int count = SubgineryObjTemplate::unsubscribe();
    // While subscribers remain, the registrations stay. Removal needs no look at the options,
    // because m_registered and m_topics hold what subscribe() added under either protocol.
    if (count != 0)
        return count;
    unsubscribeTopicList(m_topics);
    m_topics.clear();
    m_registered.removeAll(*this);
    return count;
}

// Merges two separate reports into one unit, so the order of arrival shows. Going from all off to
// all on, a first report of true makes both flags true and the unit counts as mixed; the second
// report, false, then stores true and clears the mark. In a mixed group both reports are false,
// and the stored value merely follows whichever came last.
void ClimateObject::storeGroup(Group &group, bool first, bool flag, bool valid, const QDateTime &time)
{
    // The first index says whether all are on, the second whether all are
    // off; equal answers mean a mixed (or unreported) group.
    if (first)
        group.allOn = flag;
    else
        group.allOff = flag;
    group.unit->store<bool>(QUuid(), time, first ? flag : !flag, group.allOn == group.allOff, false, !valid);
}

template<typename E>
void ClimateObject::storeMode(Zenkot::FRLEnumFUnit<E, 2> &unit, int index, bool valid, const QDateTime &time)
{
    E flag;
    // An index without a matching enum value raises the same argument of store() that storeGroup
    // raises for a mixed group.
    const bool known = modeFlagOf<E>(index, flag);
    unit.template store<E>(QUuid(), time, flag, !known, false, !valid);
}

void ClimateObject::ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                                    bool)
{
    // Chart replies are handled apart from the states: an invalid one is ignored, and a good one
    // goes to m_charts without a stateChanged from here.
    if (index == climateChartReplyIndex) {
        if (!valid)
            return;
        try {
            emitLegacyChartReply(m_charts, value.toString(), time);
        } catch (const Synchronizer::Value::TypeError &error) {
            qWarning() << "Incorrect value type:" << int(error.actual) << int(error.expected) << error.message;
            emit stateChanged(this, QByteArray());
        }
        return;
    }
    // The value is converted before any store call begins, so a wrong type leaves the unit and the
    // group's flags as they were. The error is logged and stateChanged still follows; an unknown
    // index returns without it.
    try {
        switch (index) {
        case 0:
            m_temperature.store<quint16>(QUuid(), time, quint16(value.toInt()), false, false, !valid);
            break;
        case 3:
        case 4:
            storeGroup(m_trs, index == 3, value.toBool(), valid, time);
            break;
        case 17:
        case 18:
            storeGroup(m_hfs, index == 17, value.toBool(), valid, time);
            break;
        case 21:
        case 22:
            storeGroup(m_fans, index == 21, value.toBool(), valid, time);
            break;
        case 6: {
            const int target = value.toInt();
            // Zero is the mark for thermoregulators that disagree on the set-point, so it is
            // flagged as such rather than shown as a real target.
            m_targetTemp.store<quint16>(QUuid(), time, quint16(target), target == 0, false, !valid);
            break;
        }
        case 8:
            storeMode(m_preset, value.toInt(), valid, time);
            break;
        case 10:
            storeMode(m_mode, value.toInt(), valid, time);
            break;
        case 12:
            storeMode(m_fsMode, value.toInt(), valid, time);
            break;
        case 14:
            storeMode(m_lvMode, value.toInt(), valid, time);
            break;
        default:
            return;
        }
    } catch (const Synchronizer::Value::TypeError &error) {
        qWarning() << "Incorrect value type:" << int(error.actual) << int(error.expected) << error.message;
    }
    emit stateChanged(this, QByteArray());
}

bool ClimateObject::hasTemperatureSensors() const
{
    return attributes() && present(attributes()->temperatureSensor);
}

bool ClimateObject::hasThermoregulators() const
{
    return attributes() && present(attributes()->thermoregulator);
}

bool ClimateObject::hasHeatedFloors() const
{
    return attributes() && present(attributes()->heatedFloor);
}

bool ClimateObject::hasFans() const
{
    return attributes() && present(attributes()->fan);
}

// The result has one entry per list member, in the same order; a member that is not a T leaves a
// null pointer in its place. The pointers do not own the members, which the shared pointers in the
// lists keep alive.
template<typename T>
std::vector<T *> ClimateObject::listOf(const Children &list) const
{
    std::vector<T *> result;
    result.reserve(size_t(list.size()));
    for (const QSharedPointer<EngineryShell> &member : list)
        result.push_back(dynamic_cast<T *>(dynamic_cast<EngineryObject *>(member.data())));
    return result;
}

std::vector<TmpSensorObject *> ClimateObject::sensors() const
{
    return listOf<TmpSensorObject>(m_sensorList);
}

std::vector<ThermoregulatorObject *> ClimateObject::thermoregulators() const
{
    return listOf<ThermoregulatorObject>(m_thermoList);
}

std::vector<FanObject *> ClimateObject::fans() const
{
    return listOf<FanObject>(m_fanList);
}

std::vector<HeatedFloorObject *> ClimateObject::heatedFloors() const
{
    return listOf<HeatedFloorObject>(m_floorList);
}

// Registers the vector types returned by the four accessors above, so that Qt can carry them in
// queued signal arguments; this has to run before such a connection is made.
void ClimateObject::registerMetaTypes()
{
    qRegisterMetaType<std::vector<TmpSensorObject *>>();
    qRegisterMetaType<std::vector<ThermoregulatorObject *>>();
    qRegisterMetaType<std::vector<FanObject *>>();
    qRegisterMetaType<std::vector<HeatedFloorObject *>>();
}

} // namespace Quor::Ferlo::Logic::Entities
