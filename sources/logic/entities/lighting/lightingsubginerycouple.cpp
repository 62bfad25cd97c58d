/*
 * Drives a subginery's lamps and sensors as groups and keeps on, off and scene flags worked out
 * from their states. Commands come in by two ways: with items through the handlers bound in the
 * constructor, with variables through ProcessVariable; both lead to the same switching, storing
 * and recalling calls. State flows the other way: onItemStateChanged picks the group by the
 * couple's type, recomputes its flags and publishes changes. The constructor has to sort the
 * children before it computes flags, and subscribes last.
 */
#include "logic/entities/lighting/lightingsubginerycouple.h"

#include "logic/entities/enginerycouple.h"
#include "logic/entities/lighting/lightcommands.h"
#include "logic/entities/lighting/lightingcouple.h"
#include "logic/entities/lighting/lightstates.h"
#include "logic/entities/loopback/loopbackresource.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/classid.h"
#include "synchronizer/ikiromanager.h"
#include "zenkot/bundleitem.h"

#include <QJsonDocument>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

// Each index here has its case in ProcessVariable, and subscribe and unsubscribe walk the same
// table, so a new command needs both an entry and a case. State goes out on other indexes, such as
// 2 and 3 for the lamps' on and off.
const int commandIndexes[] = {0, 1, 21, 4, 7, 5, 8, 13, 14, 17, 18, 11};

} // namespace

// The steps build on each other: the groups feed the flags, the flags give the units their start
// values, and the resource has to exist before a chart request can reach it.
LightingCouple::LightingCouple(const Bam::Subginery *record, Children &couples, Synchronizer::IKiroManager *session)
    : SubgineryCplTemplate(record, couples, session), m_itemsAtStart(couplesUseItems())
{
    for (const QSharedPointer<EngineryShell> &child : children()) {
        // A child that is not an EngineryCouple is passed over, so it joins no group and adds no
        // power.
        const QSharedPointer<EngineryCouple> couple = child.dynamicCast<EngineryCouple>();
        if (!couple)
            continue;
        const int type = couple->type();
        // This range test relies on the lamp kinds lying next to each other in EngineryType.
        // onItemStateChanged repeats it, so a lamp kind outside the range has to be added in both
        // places.
        if (type >= E::SwitchingLight && type <= E::DynamicLight) {
            m_lamps.append(couple);
            if (auto *lamp = dynamic_cast<ILightingCouple *>(couple.data())) {
                // Both scenes start with the lamp's demo value, so a recall works before a scene
                // was ever stored. One such lamp is enough to mark both scenes as stored.
                m_sceneValues[0].insert(couple->id(), lamp->demoValue());
                m_sceneValues[1].insert(couple->id(), lamp->demoValue());
                m_sceneStored[0] = m_sceneStored[1] = true;
                // Lamps of 18, 18 and 36 add up to 72.
                m_installedPower += int(lamp->nominalPower());
            }
        } else if (type == E::LightSensor) {
            m_lightSensors.append(couple);
        } else if (type == E::PresenceSensor) {
            m_presenceSensors.append(couple);
        } else if (type == E::LightingArea) {
            m_lightingAreas.append(couple);
        }
    }
    // Publishing is off for these three calls, since nothing is subscribed yet and the flags just
    // need their first values.
    updateLamps(false, QByteArray());
    updateLightSensors(false, QByteArray());
    updatePresenceSensors(false, QByteArray());

    const bool useItems = m_itemsAtStart;
    if (useItems) {
        m_onUnit.value = m_lampsOn;
        m_offUnit.value = m_lampsOff;
        m_levelUnit.value = quint8(m_level);
        // 255 is neither 1 nor 2, so the store and recall units start out naming no scene their
        // handlers would accept.
        m_storeUnit.value = 255;
        m_recallUnit.value = 255;
        m_lssOnUnit.value = m_lightSensorsOn;
        m_lssOffUnit.value = m_lightSensorsOff;
        m_pssOnUnit.value = m_presenceSensorsOn;
        m_pssOffUnit.value = m_presenceSensorsOff;
    }
    // When the lamps are already all reported on, the command ends here, with neither an
    // acknowledgement nor a signal. Otherwise the acknowledgement goes out before the lamps are
    // switched.
    bindUnit(m_onUnit, C::Lighting_On, [this](const QUuid &request) {
        if (m_lampsOn)
            return;
        sendAck(C::Lighting_On, &request, 10);
        switchCouples(m_lamps, true, true, request, true);
        emit stateChanged(this, request.toByteArray());
    });
    bindUnit(m_offUnit, C::Lighting_Off, [this](const QUuid &request) {
        if (m_lampsOff)
            return;
        sendAck(C::Lighting_Off, &request, 10);
        switchCouples(m_lamps, false, true, request, true);
        emit stateChanged(this, request.toByteArray());
    });
    bindUnit(m_levelUnit, C::Lighting_BrightnessLevel, [this](const QUuid &request) {
        setLevel(m_levelUnit.value, request);
        emit stateChanged(this, request.toByteArray());
    });
    // A number other than 1 or 2 is dropped before it can reach storeScene, which would take it
    // for scene 1.
    bindUnit(m_storeUnit, C::Lighting_SaveScene, [this](const QUuid &request) {
        const int scene = m_storeUnit.value;
        if (scene != 1 && scene != 2)
            return;
        storeScene(scene, request);
        emit stateChanged(this, request.toByteArray());
    });
    // The acknowledgement carries the class of the scene asked for, not that of the recall unit. A
    // scene that was not stored is acknowledged and announced too, but no lamp changes.
    bindUnit(m_recallUnit, C::Lighting_SceneOn, [this](const QUuid &request) {
        const int scene = m_recallUnit.value;
        if ((scene != 1 && scene != 2) || sceneOn(scene))
            return;
        sendAck(scene == 1 ? C::Lighting_Scene1On : C::Lighting_Scene2On, &request, 10);
        if (sceneStored(scene))
            recallScene(scene, request);
        emit stateChanged(this, request.toByteArray());
    });
    // Builds the four sensor handlers. List and flag are passed as pointers to members, so a
    // handler tests the flag as it stands when the command arrives; a copied flag would keep its
    // value from construction.
    const auto sensorHandler = [this](Couples *list, bool *state, int ackClass, bool on) {
        return [this, list, state, ackClass, on](const QUuid &request) {
            if (*state)
                return;
            sendAck(ackClass, &request, 10);
            switchCouples(*list, on, true, request, true);
            emit stateChanged(this, request.toByteArray());
        };
    };
    bindUnit(m_lssOnUnit, C::Lighting_LightSensorsOn,
             sensorHandler(&m_lightSensors, &m_lightSensorsOn, C::Lighting_LightSensorsOn, true));
    bindUnit(m_lssOffUnit, C::Lighting_LightSensorsOff,
             sensorHandler(&m_lightSensors, &m_lightSensorsOff, C::Lighting_LightSensorsOff, false));
    bindUnit(m_pssOnUnit, C::Lighting_PresenceSensorsOn,
             sensorHandler(&m_presenceSensors, &m_presenceSensorsOn, C::Lighting_PresenceSensorsOn, true));
    bindUnit(m_pssOffUnit, C::Lighting_PresenceSensorsOff,
             sensorHandler(&m_presenceSensors, &m_presenceSensorsOff, C::Lighting_PresenceSensorsOff, false));
    m_dataSet.setClassId(C::Lighting_Chart);

    // In the variable map, 11 is the index on which ProcessVariable takes chart requests.
    const LoopbackUnitMap unitMap =
        useItems ? LoopbackUnitMap{{0, {C::Lighting_Chart, C::Lighting_Chart}}, {1, {-1, C::Lighting_Power}}}
                 : LoopbackUnitMap{{0, {11, 12}}, {1, {-1, 10}}};
    // The resource receives the address of m_installedPower, so that member has to outlive it. The
    // lambda turns negative values into 0 and cuts off fractions: -2.5 becomes 0 and 12.9 becomes
    // 12.
    m_resource = new SubgLbkResource(this, unitMap, useItems, [](double value) { return quint32(qMax(0.0, value)); },
                                     true, false, &m_installedPower);
    if (useItems) {
        m_dataSet.setParent(this);
        // With items a chart request arrives as this signal, with variables as index 11; both end
        // in answerRequest.
        connect(&m_dataSet, &Zenkot::LbkDataSetFUnit::feedback, this,
                [this](const QUuid &request, const QJsonObject &json) { m_resource->answerRequest(request, json); });
    }

    // Comes last so that units and resource are ready when commands start to arrive. Inside a
    // constructor the virtual call resolves to this class's subscribe, so an override in a derived
    // class would not run.
    QMutexLocker lock(variableMutex());
    subscribe();
}

LightingCouple::~LightingCouple()
{
    // The resource goes first, while the power value it points to still exists. Users are dropped
    // here because virtual calls still reach this class's unsubscribe; from a base destructor they
    // no longer would.
    delete m_resource;
    m_resource = nullptr;
    dropUsers();
}

bool LightingCouple::items() const
{
    return couplesUseItems();
}

// Without items at construction a unit gets its class id and nothing more. The handler is given
// the request id but not the action, so one that needs the commanded value reads it from its unit,
// as the level handler does.
template<typename Unit, typename Handler>
void LightingCouple::bindUnit(Unit &unit, int classId, Handler handler)
{
    unit.setClassId(classId);
    if (!m_itemsAtStart)
        return;
    unit.setReplyMode(2);
    unit.setWriter(session());
    unit.setParent(this);
    unit.setFeedbackHandler([handler](Zenkot::Action::Enum, const QUuid &request) { handler(request); });
}

// These ten units have to match the class ids listed in unsubscribe; one added here alone would
// not be unregistered there.
QVector<Zenkot::JIItemReader *> LightingCouple::units()
{
    return {&m_onUnit,    &m_offUnit,    &m_levelUnit, &m_storeUnit, &m_recallUnit,
            &m_lssOnUnit, &m_lssOffUnit, &m_pssOnUnit, &m_pssOffUnit, &m_dataSet};
}

// Registers for the first user and otherwise just counts: three calls in a row give 1, 2 and 3,
// and the registration happens at 1.
int LightingCouple::subscribe()
{
    const int count = SubgineryCplTemplate::subscribe();
    if (count != 1)
        return count;
    if (items()) {
        for (Zenkot::JIItemReader *unit : units())
            registerFUnit(unit);
    } else {
        for (int index : commandIndexes)
            registerVariable(index);
    }
    return count;
}

// Undoes the registration once the count is back at 0. Items are removed by class id, whereas
// subscribe passed the units themselves.
int LightingCouple::unsubscribe()
{
    const int count = SubgineryCplTemplate::unsubscribe();
    if (count != 0)
        return count;
    if (items()) {
        for (int classId : {C::Lighting_On, C::Lighting_Off, C::Lighting_BrightnessLevel, C::Lighting_SaveScene,
                            C::Lighting_SceneOn, C::Lighting_LightSensorsOn, C::Lighting_LightSensorsOff,
                            C::Lighting_PresenceSensorsOn, C::Lighting_PresenceSensorsOff, C::Lighting_Chart})
            unregisterReader(classId);
    } else {
        for (int index : commandIndexes)
            unregisterVariable(index);
    }
    return count;
}

// The request id is handed on so that published flags can be traced to the command that caused the
// change. Lighting areas and other kinds fall through without effect.
void LightingCouple::onItemStateChanged(const QObject *item, QByteArray requestId)
{
    const auto *couple = qobject_cast<const EngineryShell *>(item);
    if (!couple)
        return;
    const int type = couple->type();
    if (type == E::LightSensor)
        updateLightSensors(true, requestId);
    else if (type == E::PresenceSensor)
        updatePresenceSensors(true, requestId);
    else if (type >= E::SwitchingLight && type <= E::DynamicLight)
        updateLamps(true, requestId);
}

// The scenes are checked along with the on and off flags because a change in one lamp can complete
// or break a scene. With variables they are given an empty request id.
void LightingCouple::updateLamps(bool publish, const QByteArray &request)
{
    const QUuid id(request);
    const bool useItems = items();
    updateAggregate(m_lamps, useItems ? C::Lighting_On : 2, m_lampsOn, true, id, publish);
    updateScene(1, publish, useItems ? request : QByteArray());
    updateScene(2, publish, useItems ? request : QByteArray());
    updateAggregate(m_lamps, useItems ? C::Lighting_Off : 3, m_lampsOff, false, id, publish);
}

// Sensors take part in no scene, so their two flags are all there is to recompute. 15 and 16 are
// the indexes stateVariables uses for them as well.
void LightingCouple::updateLightSensors(bool publish, const QByteArray &request)
{
    const QUuid id(request);
    const bool useItems = items();
    updateAggregate(m_lightSensors, useItems ? C::Lighting_LightSensorsOn : 15, m_lightSensorsOn, true, id, publish);
    updateAggregate(m_lightSensors, useItems ? C::Lighting_LightSensorsOff : 16, m_lightSensorsOff, false, id,
                    publish);
}

void LightingCouple::updatePresenceSensors(bool publish, const QByteArray &request)
{
    const QUuid id(request);
    const bool useItems = items();
    updateAggregate(m_presenceSensors, useItems ? C::Lighting_PresenceSensorsOn : 19, m_presenceSensorsOn, true, id,
                    publish);
    updateAggregate(m_presenceSensors, useItems ? C::Lighting_PresenceSensorsOff : 20, m_presenceSensorsOff, false,
                    id, publish);
}

// A scene is on when each lamp confirms its stored value. Without lamps the loop would leave holds
// at true, so the early return keeps an empty group from showing a scene as on.
void LightingCouple::updateScene(int scene, bool publish, const QByteArray &request)
{
    if (m_lamps.isEmpty())
        return;
    // Scene 1 uses slot 0 and scene 2 slot 1, here and in the other scene arrays.
    QMap<int, QVariant> &values = m_sceneValues[scene == 2];
    bool holds = true;
    for (const QSharedPointer<EngineryCouple> &couple : qAsConst(m_lamps)) {
        auto *lamp = dynamic_cast<ILightingCouple *>(couple.data());
        // QMap's operator[] adds an invalid QVariant for an id that has no entry yet.
        const QVariant stored = values[couple->id()];
        if (!lamp || !lamp->isValue(stored)) {
            holds = false;
            break;
        }
    }
    bool &state = m_sceneOn[scene == 2];
    // An unchanged flag is not published again.
    if (holds == state)
        return;
    state = holds;
    if (publish)
        publishScene(scene, QUuid(request));
}

// Sends the flag without checking whether it changed; that is up to the caller. updateScene calls
// it after a change, storeScene after each store.
void LightingCouple::publishScene(int scene, const QUuid &request)
{
    const bool state = m_sceneOn[scene == 2];
    if (items())
        publish(scene == 1 ? C::Lighting_Scene1On : C::Lighting_Scene2On, &request, 40,
                new Zenkot::AtomData<bool>(state), false);
    else
        postLocalBool(scene == 1 ? 6 : 9, state);
}

void LightingCouple::storeScene(int scene, const QUuid &request)
{
    if (m_lamps.isEmpty())
        return;
    QMap<int, QVariant> &values = m_sceneValues[scene == 2];
    for (const QSharedPointer<EngineryCouple> &couple : qAsConst(m_lamps)) {
        if (auto *lamp = dynamic_cast<ILightingCouple *>(couple.data()))
            values.insert(couple->id(), lamp->value());
    }
    // The values were read from the lamps just now, so the flag is set directly instead of being
    // compared. The other scene's flag stays as it was.
    m_sceneOn[scene == 2] = true;
    m_sceneStored[scene == 2] = true;
    publishScene(scene, request);
}

// Sets the lamps that differ and signals once for each: if two of five already match, three are
// set. The scene flag is not written here; it follows when the lamps' changes come in through
// onItemStateChanged.
void LightingCouple::recallScene(int scene, const QUuid &request)
{
    QMap<int, QVariant> &values = m_sceneValues[scene == 2];
    const QByteArray requestText = request.toByteArray();
    for (const QSharedPointer<EngineryCouple> &couple : qAsConst(m_lamps)) {
        auto *lamp = dynamic_cast<ILightingCouple *>(couple.data());
        const QVariant stored = values[couple->id()];
        if (!lamp || lamp->isValue(stored))
            continue;
        lamp->setValue(stored);
        emit couple->stateChanged(couple.data(), requestText);
    }
}

void LightingCouple::setLevel(int value, const QUuid &request)
{
    // A repeated level is not published again, though both callers still emit stateChanged.
    if (value == m_level)
        return;
    m_level = value;
    if (items())
        publish(C::Lighting_BrightnessLevel, &request, 40, new Zenkot::AtomData<quint8>(quint8(m_level)), false);
    else
        postLocalInt(22, m_level);
}

// Apart from 11 and 21 the value is not read: a valid write to the index is itself the command, so
// false written to 0 also switches the lamps on. The variable ran decides whether stateChanged
// follows.
void LightingCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &,
                                     bool)
{
    // The upper bound drops 22 and 255, which carry state outwards.
    if (!valid || index > 21)
        return;
    bool ran = true;
    try {
        switch (index) {
        case 0:
            ran = !m_lampsOn;
            if (ran)
                switchCouples(m_lamps, true, true, QUuid(), true);
            break;
        case 1:
            ran = !m_lampsOff;
            if (ran)
                switchCouples(m_lamps, false, true, QUuid(), true);
            break;
        case 4:
            storeScene(1, QUuid());
            break;
        case 5:
            // For a scene that is not stored, ran stays true, so the signal goes out although no
            // lamp changed, as in the item handler.
            ran = !m_sceneOn[0];
            if (ran && m_sceneStored[0])
                recallScene(1, QUuid());
            break;
        case 7:
            storeScene(2, QUuid());
            break;
        case 8:
            ran = !m_sceneOn[1];
            if (ran && m_sceneStored[1])
                recallScene(2, QUuid());
            break;
        case 11: {
            // Text that is not valid JSON yields an empty object, which is passed on all the same.
            // The return skips stateChanged, so a chart request is not announced as a change.
            const QJsonObject request = QJsonDocument::fromJson(value.toString().toUtf8()).object();
            m_resource->answerRequest(QUuid(), request);
            return;
        }
        case 13:
            ran = !m_lightSensorsOn;
            if (ran)
                switchCouples(m_lightSensors, true, true, QUuid(), true);
            break;
        case 14:
            ran = !m_lightSensorsOff;
            if (ran)
                switchCouples(m_lightSensors, false, true, QUuid(), true);
            break;
        case 17:
            ran = !m_presenceSensorsOn;
            if (ran)
                switchCouples(m_presenceSensors, true, true, QUuid(), true);
            break;
        case 18:
            ran = !m_presenceSensorsOff;
            if (ran)
                switchCouples(m_presenceSensors, false, true, QUuid(), true);
            break;
        case 21:
            setLevel(value.toInt(), QUuid());
            break;
        default:
            ran = false;
            break;
        }
    } catch (const Synchronizer::Value::TypeError &error) {
        warnWrongValueType(error);
        ran = true;
    }
    if (ran)
        emit stateChanged(this, QByteArray());
}

// The aggregates as they stand: a unit keeps the last value commanded to it.
QVector<Zenkot::SynItem *> LightingCouple::stateItems()
{
    if (!items())
        return {};
    // Items are created with new and no pointer to them is kept here; the caller receives them in
    // the vector.
    const auto item = [this](int classId, Zenkot::SynDataBase *payload) {
        auto *made = new Zenkot::SynItem(nullptr, qint64(0));
        made->action = Zenkot::Action::state;
        made->setAddress(address(classId, false));
        made->setData(payload);
        return made;
    };
    return {item(C::Lighting_On, new Zenkot::AtomData<bool>(m_lampsOn)),
            item(C::Lighting_Off, new Zenkot::AtomData<bool>(m_lampsOff)),
            item(C::Lighting_BrightnessLevel, new Zenkot::AtomData<quint8>(quint8(m_level))),
            item(C::Lighting_Scene1On, new Zenkot::AtomData<bool>(m_sceneOn[0])),
            item(C::Lighting_Scene2On, new Zenkot::AtomData<bool>(m_sceneOn[1])),
            item(C::Lighting_LightSensorsOn, new Zenkot::AtomData<bool>(m_lightSensorsOn)),
            item(C::Lighting_LightSensorsOff, new Zenkot::AtomData<bool>(m_lightSensorsOff)),
            item(C::Lighting_PresenceSensorsOn, new Zenkot::AtomData<bool>(m_presenceSensorsOn)),
            item(C::Lighting_PresenceSensorsOff, new Zenkot::AtomData<bool>(m_presenceSensorsOff))};
}

// With items just the installed power is reported here, since stateItems carries the rest. With
// variables this list holds the flags and the level too.
QVector<Synchronizer::Variable> LightingCouple::stateVariables()
{
    const auto variable = [this](int index, const Synchronizer::Value &value) {
        return Synchronizer::Variable(Synchronizer::VariableManager::makeKey(id(), index), value);
    };
    if (items())
        return {variable(255, intValueOf(m_installedPower))};
    return {variable(2, boolValueOf(m_lampsOn)),
            variable(3, boolValueOf(m_lampsOff)),
            variable(22, intValueOf(m_level)),
            variable(6, boolValueOf(m_sceneOn[0])),
            variable(9, boolValueOf(m_sceneOn[1])),
            variable(15, boolValueOf(m_lightSensorsOn)),
            variable(16, boolValueOf(m_lightSensorsOff)),
            variable(19, boolValueOf(m_presenceSensorsOn)),
            variable(20, boolValueOf(m_presenceSensorsOff)),
            variable(255, intValueOf(m_installedPower))};
}

} // namespace Quor::Ferlo::Logic::Entities
