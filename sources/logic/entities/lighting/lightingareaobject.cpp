/*
 * Connects a lighting area's units to the items of its controller. The constructor binds each unit
 * to a state class and, where writing is allowed, to a command class, then ties validity to the on
 * unit, sorts the other users of the area's devices into three sets, and subscribes last. A write
 * passes through the setter made by addUnit(), which converts the value, wraps it in a payload and
 * sends it as a set item. Scene loads and saves bypass the units and go out through sendRequest().
 */
#include "logic/entities/lighting/lightingareaobject.h"

#include "logic/entities/hardwareshell.h"
#include "logic/entities/requestbuilders.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"

#include <type_traits>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using P = Bam::ProviderType;

// None means that the device counts for no set; the constructor then skips it.
enum class Group { None, Lamps, LightSensors, PresenceSensors };

Group groupOf(P::Enum kind)
{
    switch (kind) {
    case P::DaliDimmer:
    case P::DaliRelay:
    case P::DaliTunableWhite:
    case P::DaliRgbwaf:
    case P::VantoroDimmer:
    case P::VantoroRelay:
    case P::VantoroTunableWhite:
    case P::OstrelDaliDimmer:
    case P::OstrelDaliRelay:
    case P::OstrelDaliTunableWhite:
        return Group::Lamps;
    case P::DaliLightSensor:
    case P::OstrelDaliLightSensor:
        return Group::LightSensors;
    case P::DaliPresenceSensor:
    case P::OstrelDaliPresenceSensor:
        return Group::PresenceSensors;
    default:
        // Push buttons, emergency units, the combined devices and every
        // kind outside the DALI range.
        return Group::None;
    }
}

// The value a QML write carries, as the unit's type; false when the type
// does not convert (nothing is sent then). A conversion that fails gives 0.
template<typename T>
bool commandValue(const QVariant &argument, T &value)
{
    if constexpr (std::is_enum_v<T>) {
        // A variant already holding the enum is taken as it is; everything else goes through int,
        // so a QML number 2 becomes T(2).
        if (argument.userType() == qMetaTypeId<T>()) {
            value = argument.value<T>();
            return true;
        }
        if (!argument.canConvert<int>())
            return false;
        value = T(argument.toInt());
        return true;
    } else {
        // canConvert() looks at the types and not at the content: the text "abc" passes for a
        // double and is sent as 0.
        if (!argument.canConvert<T>())
            return false;
        value = argument.value<T>();
        return true;
    }
}

} // namespace

LightingAreaObject::LightingAreaObject(const Bam::Enginery *record, Providers &providers,
                                       Synchronizer::IKiroManager *session, const QSet<int> &lightingAreaIds,
                                       const QMap<int, QSet<int>> &engineriesByProvider)
    : StateTableObject(record, providers, session)
{
    addUnit(m_on, C::LightingArea_On, C::LightingArea_On);
    addUnit(m_discovery, C::LightingArea_Discovery, C::LightingArea_Discovery);
    addUnit(m_pause, C::LightingArea_Pause, C::LightingArea_Pause);
    addUnit(m_tuningType, C::LightingArea_TuningType, C::LightingArea_TuningType);
    addUnit(m_occupancyAction, C::LightingArea_OccupancyAction, C::LightingArea_OccupancyAction);
    addUnit(m_occupancyLevel, C::LightingArea_OccupancyLevel, C::LightingArea_OccupancyLevel);
    addUnit(m_occupancyScene, C::LightingArea_OccupancyScene, C::LightingArea_OccupancyScene);
    addUnit(m_vacancyAction, C::LightingArea_VacancyAction, C::LightingArea_VacancyAction);
    addUnit(m_vacancyLevel, C::LightingArea_VacancyLevel, C::LightingArea_VacancyLevel);
    addUnit(m_vacancyScene, C::LightingArea_VacancyScene, C::LightingArea_VacancyScene);
    addUnit(m_tarLuminosity, C::LightingArea_TargetLuminosity, C::LightingArea_TargetLuminosity);
    addUnit(m_hysteresis, C::LightingArea_Hysteresis, C::LightingArea_Hysteresis);
    addUnit(m_tuningSpeed, C::LightingArea_TuningSpeed, C::LightingArea_TuningSpeed);
    // Presence and luminosity are reported by the sensors; writes go to the
    // virtual units that override them.
    addUnit(m_presence, C::LightingArea_Presence, C::LightingArea_VirtualPresence);
    addUnit(m_luminosity, C::LightingArea_Luminosity, C::LightingArea_VirtualLuminosity);
    addUnit(m_holdTime, C::LightingArea_HoldTime, C::LightingArea_HoldTime);
    addUnit(m_currentProfile, C::LightingArea_CurrentProfile, C::LightingArea_CurrentProfile);
    // Controller data, read only.
    addUnit(m_profiles, C::LightingArea_Profiles, 0);
    addUnit(m_buttons, C::LightingArea_Buttons, 0);

    // Adds the entry that the handler below updates. The other units have no such handler here, so
    // their changes do not touch this validity.
    insertValidity(C::LightingArea_On);
    m_on.follow([this](IStoredChannel &, bool, const QDateTime &) {
        // Updated before the signal, so that a directly connected slot already sees the new
        // validity. The empty byte array means that no request id goes with the change.
        setValid(C::LightingArea_On, m_on.storedValue()->isValid());
        emit stateChanged(this, QByteArray());
    });

    // The this-> is needed because the constructor parameter hides the member function of the same
    // name.
    for (const QSharedPointer<ProviderShell> &provider : this->providers()) {
        if (!provider)
            continue;
        QSet<int> *group = nullptr;
        switch (groupOf(provider->record().type)) {
        case Group::Lamps:
            group = &m_lightEngineryIds;
            break;
        case Group::LightSensors:
            group = &m_lightSensorEngineryIds;
            break;
        case Group::PresenceSensors:
            group = &m_presenceSensorEngineryIds;
            break;
        case Group::None:
            break;
        }
        if (!group)
            continue;
        // A device without users gives an empty set. Example: lamp device 7 is used by engineries
        // 12 and 40, and 40 is a lighting area; only 12 goes into m_lightEngineryIds. An enginery
        // that uses several lamps is still kept once.
        const QSet<int> users = engineriesByProvider.value(provider->id());
        for (int id : users) {
            if (!lightingAreaIds.contains(id))
                group->insert(id);
        }
    }

    // Last, so that the units, their setters and the id sets are complete before the object counts
    // as used.
    subscribeFirst();
}

// Defined in this source file, so it can be instantiated only here, by the constructor's calls.
template<typename Unit>
void LightingAreaObject::addUnit(Unit &unit, int stateClass, int commandClass)
{
    using T = typename Unit::ValueType;
    unit.setClassId(stateClass);
    unit.setParent(this);
    states().add(&unit, stateClass, -1, {});
    // Command class 0 leaves the unit without a setter from here, as for profiles and buttons.
    if (!commandClass)
        return;
    // commandClass is captured by value because the setter outlives this call; this stays valid
    // for the unit because the unit is a member.
    unit.setSetter([this, commandClass](const QVariant &argument) {
        T value{};
        if (!commandValue(argument, value))
            return;
        Zenkot::SynDataBase *payload = nullptr;
        // An enum payload needs the key prefix of its type beside the value; a plain one does not.
        if constexpr (std::is_enum_v<T>)
            payload = new Zenkot::EnumData<T>(value, Zenkot::enumKeyPrefix<T>());
        else
            payload = new Zenkot::AtomData<T>(value);
        QVector<Zenkot::SynItem *> items{
            Zenkot::detail::makeItem(Zenkot::Action::set, address(commandClass, true), payload)};
        send(items);
    });
}

void LightingAreaObject::saveCurrentLuminocity()
{
    // Takes the last stored reading, not a fresh one: with 430 stored, the target is written as
    // 430. The explicit quint16 gives the variant exactly the target unit's type.
    m_tarLuminosity.setValue(QVariant::fromValue<quint16>(m_luminosity.stored().value));
}

void LightingAreaObject::occupancySceneLoadSave(bool load)
{
    sendRequest(load ? C::LightingArea_OccupancySceneLoad : C::LightingArea_OccupancySceneSave);
}

void LightingAreaObject::vacancySceneLoadSave(bool load)
{
    sendRequest(load ? C::LightingArea_VacancySceneLoad : C::LightingArea_VacancySceneSave);
}

void LightingAreaObject::sendRequest(int classId)
{
    QVector<Zenkot::SynItem *> items;
    makeLightingAreaRequest(items, address(classId, true));
    send(items);
}

} // namespace Quor::Ferlo::Logic::Entities
