/*
 * Links one lighting group of the controller with QML along two paths. The constructor sorts the
 * child engineries by kind and gives each group unit a setter; a write runs that setter, which
 * sends an item or posts a local variable depending on usesItemProtocol(). Received states come
 * back through ProcessVariable() or the readers registered in subscribe() and land in the units,
 * whose callbacks update validity, emit stateChanged or feed the chart. The lighting areas stand
 * apart: their combined state is worked out from the areas themselves, and their signals are
 * followed between activate() and deactivate().
 */
#include "logic/entities/lighting/lightingsubgineryobject.h"

#include "logic/entities/entityoptions.h"
#include "logic/entities/lighting/lightcommands.h"
#include "logic/entities/lighting/lightstates.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/pendingsession.h"
#include "zenkot/classid.h"

#include <QJsonDocument>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

// The state indexes the framed protocol reports, in registration order;
// 255 (the installed power) follows them in every protocol.
const int stateIndexes[] = {2, 3, 22, 6, 9, 15, 16, 19, 20, 10, 12};

// The power chart: requests posted as variable 11 (answers as 12) or run on the chart unit.
constexpr int chartRequestIndex = 11;
// Also listed in stateIndexes, so the answers are registered and released together with the
// states; ProcessVariable() tells them apart by this value.
constexpr int chartReplyIndex = 12;

// True when neither packet option is on, which is when the state indexes are registered one by
// one. The options are read afresh at each call, and both subscribe() and unsubscribe() ask, so
// the indexes are released only if the answer is the same both times.
bool variablesTravel()
{
    const EntityOptions options = EntityOptions::current();
    return !options.usesJsonPacketsInDemo() && !options.usesTolvexProtoOverMqtt();
}

} // namespace

LightingObject::LightingObject(const Bam::Subginery *record, Children &engineries,
                               Synchronizer::IKiroManager *session)
    : SubgineryObjTemplate(record, engineries, session, childStatesOf<LightingObject>())
{
    const QVector<Zenkot::FRLFUnitBase<1> *> all = units();
    // Pairs with units() by position: entry 0 gives m_on its id, entry 9 gives m_power
    // Lighting_Power. A unit added or moved must change in both lists, since the loop runs to the
    // length of units().
    const int classes[] = {C::Lighting_On, C::Lighting_Off, C::Lighting_BrightnessLevel, C::Lighting_Scene1On,
                           C::Lighting_Scene2On, C::Lighting_LightSensorsOn, C::Lighting_LightSensorsOff,
                           C::Lighting_PresenceSensorsOn, C::Lighting_PresenceSensorsOff, C::Lighting_Power};
    for (int i = 0; i < all.size(); ++i)
        all[i]->setClassId(classes[i]);
    m_on.initProps();
    m_off.initProps();
    m_level.initProps();
    m_scene1On.initProps();
    m_scene2On.initProps();
    m_lssOn.initProps();
    m_lssOff.initProps();
    m_pssOn.initProps();
    m_pssOff.initProps();
    m_power.initProps();

    // The factory leaves a missing enginery out; a null entry is skipped all the same.
    for (const QSharedPointer<EngineryShell> &child : children()) {
        // The cast shares ownership, so the lists below keep their engineries alive as well. A
        // child of another class gives null and is skipped like a null entry.
        const QSharedPointer<EngineryObject> object = child.dynamicCast<EngineryObject>();
        if (!object)
            continue;
        // Stays null for a type without a case, and such a child enters no list. The lamp flag
        // decides whether the nominal power counts: emergency units clear it, although hasLights()
        // does count them.
        List *list = nullptr;
        bool lamp = true;
        switch (object->type()) {
        case E::SwitchingLight:
            list = &m_switchingLights;
            break;
        case E::DimmingLight:
            list = &m_dimmingLights;
            break;
        case E::TunableWhiteLight:
            list = &m_tunableWhiteLights;
            break;
        case E::RgbLight:
            list = &m_rgbLights;
            break;
        case E::RgbwLight:
            list = &m_rgbwLights;
            break;
        case E::DynamicLight:
            list = &m_dynamicLights;
            break;
        case E::LightSensor:
            list = &m_lightSensors;
            lamp = false;
            break;
        case E::PresenceSensor:
            list = &m_presenceSensors;
            lamp = false;
            break;
        case E::LightingArea:
            list = &m_lightingAreas;
            lamp = false;
            break;
        case E::EmergencyUnit:
            list = &m_emergencyUnits;
            lamp = false;
            break;
        default:
            break;
        }
        if (!list)
            continue;
        list->append(object);
        if (lamp) {
            // Lamps of 40 and 60 make a starting value of 100. A lamp that does not implement
            // ILightingObject is still listed but adds nothing.
            if (const auto *light = dynamic_cast<const ILightingObject *>(object.data()))
                m_installedPower += light->nominalPower();
        }
    }

    // An absent kind never holds validity back.
    const bool lights = hasLights();
    // The keys are the state indexes of on, off, both scenes and power. With lights present they
    // start invalid and wait for a valid state; the level (22) has no key and so plays no part in
    // validity.
    for (int key : {2, 3, 6, 9, 10}) {
        insertValidity(key);
        setValid(key, !lights);
    }
    for (int key : {15, 16}) {
        insertValidity(key);
        setValid(key, !hasLightSensors());
    }
    for (int key : {19, 20}) {
        insertValidity(key);
        setValid(key, !hasPresenceSensors());
    }

    m_on.setPermanentTimeout(2000);
    m_off.setPermanentTimeout(2000);
    // A command is posted at another index than its state is reported at: on goes out at 0 and
    // comes back at 2, off at 1 and 3, the light sensors' on at 13 and 15.
    bindCommand(m_on, C::Lighting_On, 0);
    bindCommand(m_off, C::Lighting_Off, 1);
    m_level.setParent(this);
    // Unlike the commands, every level that converts is sent, 0 included. An argument that cannot
    // become a quint8 is dropped and nothing is sent.
    m_level.setSetter([this](const QVariant &argument) {
        if (!argument.canConvert<quint8>())
            return;
        const quint8 level = argument.value<quint8>();
        if (usesItemProtocol())
            sendItem(C::Lighting_BrightnessLevel, new Zenkot::AtomData<quint8>(level));
        else
            postLocalInt(21, level);
    });
    bindScene(m_scene1On, 1);
    bindScene(m_scene2On, 2);
    bindCommand(m_lssOn, C::Lighting_LightSensorsOn, 13);
    bindCommand(m_lssOff, C::Lighting_LightSensorsOff, 14);
    bindCommand(m_pssOn, C::Lighting_PresenceSensorsOn, 17);
    bindCommand(m_pssOff, C::Lighting_PresenceSensorsOff, 18);
    m_power.setParent(this);

    // Each key is the index from which ProcessVariable() fills the same unit, so a change to one
    // has to be made in both places.
    followValidity(m_on, 2);
    followValidity(m_off, 3);
    m_level.follow([this](IStoredChannel &, bool, const QDateTime &) { emit stateChanged(this, QByteArray()); });
    followValidity(m_scene1On, 6);
    followValidity(m_scene2On, 9);
    followValidity(m_lssOn, 15);
    followValidity(m_lssOff, 16);
    followValidity(m_pssOn, 19);
    followValidity(m_pssOff, 20);
    // A new power value serves both validity key 10 and the chart's current point. Invalid or
    // empty samples are passed to the chart with their flags, not held back.
    m_power.follow([this](IStoredChannel &, bool, const QDateTime &time) {
        const IStoredValueBase *stored = m_power.storedValue();
        setValid(10, stored->isValid());
        m_charts.updateCurrent(QVariant(m_power.stored().value), stored->isValid(), time, stored->isEmpty(),
                               QString());
    });
    m_charts.setClassId(C::Lighting_Chart);
    m_charts.setParent(this);
}

LightingObject::~LightingObject() = default;

// The pointers are to members, so they hold as long as this object does. subscribe() registers the
// units in this order.
QVector<Zenkot::FRLFUnitBase<1> *> LightingObject::units()
{
    return {&m_on, &m_off, &m_level, &m_scene1On, &m_scene2On, &m_lssOn, &m_lssOff, &m_pssOn, &m_pssOff, &m_power};
}

// Sensors and lighting areas do not count. The constructor must ask only after sorting the
// children: on empty lists the answer is false, and the lamp keys would start out valid.
bool LightingObject::hasLights() const
{
    return !m_switchingLights.isEmpty() || !m_dimmingLights.isEmpty() || !m_tunableWhiteLights.isEmpty()
           || !m_rgbLights.isEmpty() || !m_rgbwLights.isEmpty() || !m_dynamicLights.isEmpty()
           || !m_emergencyUnits.isEmpty();
}

// The setter stores nothing in the unit itself; the new state is stored when the controller
// reports it.
void LightingObject::bindCommand(Zenkot::FRLFUnit<bool, 1> &unit, int classId, int index)
{
    unit.setParent(this);
    // A command: only true asks for it.
    unit.setSetter([this, classId, index](const QVariant &argument) {
        if (!argument.canConvert<bool>() || !argument.toBool())
            return;
        if (usesItemProtocol())
            sendItem(classId, new Zenkot::AtomData<bool>(true));
        else
            postLocalBool(index, true);
    });
}

void LightingObject::bindScene(Zenkot::FRLFUnit<bool, 1> &unit, quint8 scene)
{
    unit.setParent(this);
    // True recalls the scene, false stores the lamps' present state as it.
    unit.setSetter([this, scene](const QVariant &argument) {
        if (!argument.canConvert<bool>())
            return;
        const bool recall = argument.toBool();
        // As items both scenes share two class ids and the payload tells them apart: recalling
        // scene 2 sends Lighting_SceneOn with 2. As variables each action has its own index, 4 to
        // store and 5 to recall scene 1, 7 and 8 for scene 2, so true is posted even for storing.
        if (usesItemProtocol())
            sendItem(recall ? C::Lighting_SceneOn : C::Lighting_SaveScene, new Zenkot::AtomData<quint8>(scene));
        else
            postLocalBool(scene == 1 ? (recall ? 5 : 4) : (recall ? 8 : 7), true);
    });
}

// The key follows the unit both ways: a valid value sets it and a later invalid one clears it.
// stateChanged goes out each time, even when validity stays as it was.
void LightingObject::followValidity(IStoredChannel &unit, int key)
{
    unit.follow([this, key](IStoredChannel &channel, bool, const QDateTime &) {
        setValid(key, channel.storedValue()->isValid());
        emit stateChanged(this, QByteArray());
    });
}

// Wraps the payload in a single set item for this object's address. Callers pass a freshly
// allocated payload and do not touch it afterwards.
void LightingObject::sendItem(int classId, Zenkot::SynDataBase *payload)
{
    QVector<Zenkot::SynItem *> items{Zenkot::detail::makeItem(Zenkot::Action::set, address(classId, true), payload)};
    send(items);
}

int LightingObject::subscribe()
{
    const int count = SubgineryObjTemplate::subscribe();
    // Only a count of 1 goes on to register; later subscribers share what is already registered,
    // so nothing is registered twice.
    if (count != 1)
        return count;
    if (variablesTravel()) {
        for (int index : stateIndexes)
            registerVariable(index);
    }
    for (Zenkot::FRLFUnitBase<1> *unit : units())
        registerFUnit(unit);
    registerFUnit(&m_charts);
    registerVariable(255);
    if (EntityOptions::current().usesTolvexProtoOverMqtt())
        subscribeTopics({});
    return count;
}

int LightingObject::unsubscribe()
{
    const int count = SubgineryObjTemplate::unsubscribe();
    // The registrations stay until the count is back at 0, because the remaining subscribers still
    // depend on them.
    if (count != 0)
        return count;
    if (EntityOptions::current().usesTolvexProtoOverMqtt())
        unsubscribeTopics({});
    // These are the ids the constructor gave to units() and the chart. A unit added there needs
    // its id here too, or its reader stays registered.
    for (int classId : {C::Lighting_On, C::Lighting_Off, C::Lighting_BrightnessLevel, C::Lighting_Scene1On,
                        C::Lighting_Scene2On, C::Lighting_LightSensorsOn, C::Lighting_LightSensorsOff,
                        C::Lighting_PresenceSensorsOn, C::Lighting_PresenceSensorsOff, C::Lighting_Power,
                        C::Lighting_Chart})
        unregisterReader(classId);
    if (variablesTravel()) {
        for (int index : stateIndexes)
            unregisterVariable(index);
    }
    unregisterVariable(255);
    return count;
}

void LightingObject::activate()
{
    // Works the state out before listening, because changes made while inactive were not followed.
    checkLightAreasState();
    for (const QSharedPointer<EngineryObject> &area : qAsConst(m_lightingAreas)) {
        if (auto *object = qobject_cast<LightingAreaObject *>(area.data()))
            m_areaConnections << connect(object->on(), &IStoredChannelProp::updated, this,
                                         &LightingObject::checkLightAreasState);
    }
    SubgineryObjTemplate::activate();
}

void LightingObject::deactivate()
{
    // Cuts exactly the connections made by activate(). If they stayed, the next activation would
    // connect every area a second time.
    for (const QMetaObject::Connection &connection : qAsConst(m_areaConnections))
        disconnect(connection);
    m_areaConnections.clear();
    SubgineryObjTemplate::deactivate();
}

// Flags are picked by the switch and stored in one place, while the other indexes have a branch
// each because their values differ in type. An unknown index returns without emitting anything.
void LightingObject::ProcessVariable(int index, bool valid, const Synchronizer::Value &value,
                                     const QDateTime &time, bool)
{
    Zenkot::FRLFUnit<bool, 1> *flag = nullptr;
    switch (index) {
    case 2: flag = &m_on; break;
    case 3: flag = &m_off; break;
    case 6: flag = &m_scene1On; break;
    case 9: flag = &m_scene2On; break;
    case 15: flag = &m_lssOn; break;
    case 16: flag = &m_lssOff; break;
    case 19: flag = &m_pssOn; break;
    case 20: flag = &m_pssOff; break;
    default: break;
    }
    // A getter throws before storeReceived() is entered, so on a wrong type the unit keeps its
    // former value. The error is reported, and stateChanged still goes out except for index 255.
    try {
        if (flag) {
            storeReceived(*flag, value.toBool(), valid, time);
        } else if (index == 22) {
            // The cast keeps the low eight bits: 255 stays 255, while 256 would become 0.
            storeReceived(m_level, quint8(value.toInt()), valid, time);
        } else if (index == 10) {
            storeReceived(m_power, value.toInt(), valid, time);
        } else if (index == 255) {
            // Replaces the nominal sum made in the constructor. It is no state of a unit, so the
            // method returns before stateChanged.
            m_installedPower = value.toInt();
            return;
        } else if (index == chartReplyIndex) {
            // The key has to be the one assistant() and createAssistant() use, or the chart is not
            // found.
            ChartAssistant *chart = m_charts.find(QString());
            if (valid && chart) {
                // Text that is not a JSON object gives an empty object, which is still passed on
                // to the chart's routes.
                const QJsonObject answer = QJsonDocument::fromJson(value.toString().toUtf8()).object();
                Bam::emitChartHistory(answer, time, chart->routes());
            }
            return;
        } else {
            return;
        }
    } catch (const Synchronizer::Value::TypeError &error) {
        reportWrongValueType(error);
        if (index == 255)
            return;
    }
    emit stateChanged(this, QByteArray());
}

// One pass keeps two claims and each area can refute them. Two valid areas that are on leave allOn
// true and give On; one on and one off refute both and give Unknown; so does a single area that is
// on but not valid.
void LightingObject::checkLightAreasState()
{
    bool allOn = true;
    bool allOff = true;
    for (const QSharedPointer<EngineryObject> &area : qAsConst(m_lightingAreas)) {
        auto *object = qobject_cast<LightingAreaObject *>(area.data());
        if (!object)
            continue;
        const IStoredChannelProp *channel = object->on();
        const bool valid = channel->state() == StoreType::IsValid;
        if (channel->value().toBool()) {
            allOff = false;
            allOn = allOn && valid;
        } else {
            allOn = false;
            allOff = allOff && valid;
        }
    }
    // allOff is tested first, so with no areas, where both claims still stand, the result is Off.
    const OnOffState::Enum state = allOff ? OnOffState::Off : allOn ? OnOffState::On : OnOffState::Unknown;
    if (state == m_isLightAreasOn)
        return;
    m_isLightAreasOn = state;
    emit isLightAreasOnChanged();
}

// m_isLightAreasOn is not touched here: it changes once the areas report their new values and
// checkLightAreasState() runs.
void LightingObject::turnLightAreasOn(bool on)
{
    for (const QSharedPointer<EngineryObject> &area : qAsConst(m_lightingAreas)) {
        if (auto *object = qobject_cast<LightingAreaObject *>(area.data()))
            object->on()->setValue(QVariant(on));
    }
}

// Passes this object along as the IChartAssistantMgr, the interface through which
// createAssistant() is reached.
ChartAssistant *LightingObject::assistant(QObject *requester)
{
    return m_charts.assistant(requester, this, QString());
}

ChartAssistant *LightingObject::createAssistant(QObject *parent)
{
    auto *chart = new ChartAssistantTmpl<PowerDS>(parent, this, chartRequestIndex, C::Lighting_Chart, QString());
    // The source gets the address of m_installedPower, not a copy, so this object has to outlive
    // it.
    chart->setChartSource(new PowerDS(chart, {ChartDSrcReader::DOUBLE, 1, QStringLiteral("Wt")}, &m_installedPower));
    chart->setRawSource(new RawDBDataSource(chart));
    // The cast gives null when the session is not a PendingSession, and bind() then receives that
    // null.
    chart->bind(dynamic_cast<Synchronizer::PendingSession *>(session()));
    return chart;
}

// Objects of another class than T are left out, so the result can be shorter than the list, and
// even empty while the matching has...() answer is true.
template<typename T>
std::vector<T *> LightingObject::listOf(const List &list) const
{
    std::vector<T *> objects;
    objects.reserve(size_t(list.size()));
    for (const QSharedPointer<EngineryObject> &object : list) {
        if (auto *typed = qobject_cast<T *>(object.data()))
            objects.push_back(typed);
    }
    return objects;
}

std::vector<SwitchingLightObject *> LightingObject::switchingLights() const
{
    return listOf<SwitchingLightObject>(m_switchingLights);
}
std::vector<DimmingLightObject *> LightingObject::dimmingLights() const
{
    return listOf<DimmingLightObject>(m_dimmingLights);
}
std::vector<TunableWhiteLightObject *> LightingObject::tunableWhiteLights() const
{
    return listOf<TunableWhiteLightObject>(m_tunableWhiteLights);
}
std::vector<RgbLightObject *> LightingObject::rgbLights() const
{
    return listOf<RgbLightObject>(m_rgbLights);
}
std::vector<RgbwLightObject *> LightingObject::rgbwLights() const
{
    return listOf<RgbwLightObject>(m_rgbwLights);
}
std::vector<DynamicLightObject *> LightingObject::dynamicLights() const
{
    return listOf<DynamicLightObject>(m_dynamicLights);
}
std::vector<EmergencyUnitObject *> LightingObject::emergencyUnits() const
{
    return listOf<EmergencyUnitObject>(m_emergencyUnits);
}
std::vector<LightingAreaObject *> LightingObject::lightingAreas() const
{
    return listOf<LightingAreaObject>(m_lightingAreas);
}

// Must run before these types are used by name or in queued connections, since declaring a
// metatype alone does not register it at run time.
void LightingObject::registerMetaTypes()
{
    qRegisterMetaType<std::vector<SwitchingLightObject *>>();
    qRegisterMetaType<std::vector<DimmingLightObject *>>();
    qRegisterMetaType<std::vector<TunableWhiteLightObject *>>();
    qRegisterMetaType<std::vector<RgbLightObject *>>();
    qRegisterMetaType<std::vector<RgbwLightObject *>>();
    qRegisterMetaType<std::vector<DynamicLightObject *>>();
    qRegisterMetaType<std::vector<EmergencyUnitObject *>>();
    qRegisterMetaType<std::vector<LightingAreaObject *>>();
    qRegisterMetaType<OnOffState::Enum>();
}

} // namespace Quor::Ferlo::Logic::Entities
