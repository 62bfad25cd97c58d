/*
 * Presents a lighting area to QML as a set of channels plus a few invokable commands. Each channel
 * is a unit held by value, so its property can be CONSTANT: the pointer stays the same and only
 * the value inside changes. The private addUnit() binds a unit to its class ids during
 * construction and gives the writable ones a setter that sends the command. The three id sets are
 * filled at the same time and never updated, so the usage map must be complete when an area is
 * built.
 */
#pragma once

#include "logic/entities/lighting/lightingobject.h"
#include "zenkot/protocolenums.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>

namespace Quor::Ferlo::Logic::Entities {

// A lighting area: the controller's regulation over the lamps, sensors and
// push buttons that share its bus devices. Not a lamp: every command is a
// set item whatever the protocol settings say, values arrive at the units'
// readers only. Built after every other enginery, so that it can tell which
// engineries use its devices.
class LightingAreaObject : public StateTableObject<EngineryObjTemplate<Bam::Attributes, void>>,
                           public Zenkot::JIFRLOn,
                           public Zenkot::JIFRLLightingArea
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "LightingAreaObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLOn)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *discovery READ discovery CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *pause READ pause CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *tuningType READ tuningType CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *occupancyAction READ occupancyAction CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *occupancyLevel READ occupancyLevel CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *occupancyScene READ occupancyScene CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *vacancyAction READ vacancyAction CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *vacancyLevel READ vacancyLevel CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *vacancyScene READ vacancyScene CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *tarLuminosity READ tarLuminosity CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *hysteresis READ hysteresis CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *tuningSpeed READ tuningSpeed CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *presence READ presence CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *luminosity READ luminosity CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *holdTime READ holdTime CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *currentProfile READ currentProfile CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *profiles READ profiles CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *buttons READ buttons CONSTANT)

public:
    // lightingAreaIds names the areas, which are left out of the id sets; engineriesByProvider
    // maps a device's id to the engineries that use it. Both are read during construction and not
    // kept, so later changes to them have no effect here.
    LightingAreaObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *session,
                       const QSet<int> &lightingAreaIds, const QMap<int, QSet<int>> &engineriesByProvider);

    // Writes through the unit, for which addUnit() installed the setter that makes a set item of
    // LightingArea_Discovery.
    Q_INVOKABLE void setDiscovery(bool on) { m_discovery.setValue(on); }
    Q_INVOKABLE void setPause(bool on) { m_pause.setValue(on); }
    // The measured luminosity becomes the target.
    Q_INVOKABLE void saveCurrentLuminocity();
    // True asks for a load and false for a save of the occupancy scene. The choice lies in the
    // class id alone; no scene number is passed along.
    Q_INVOKABLE void occupancySceneLoadSave(bool load);
    // The same choice for the vacancy scene, with its own pair of class ids.
    Q_INVOKABLE void vacancySceneLoadSave(bool load);

    // The engineries (other than lighting areas) that use one of the area's
    // lamp, light-sensor or presence-sensor devices; fixed at construction.
    const QSet<int> &lightEngineryIds() const { return m_lightEngineryIds; }
    // An enginery can be in more than one of the three sets: one that uses both a lamp and a light
    // sensor of the area is in this set and in lightEngineryIds().
    const QSet<int> &lightSensorEngineryIds() const { return m_lightSensorEngineryIds; }
    const QSet<int> &presenceSensorEngineryIds() const { return m_presenceSensorEngineryIds; }

    // Like the accessors below, returns the address of a member: never null, owned by this object
    // and valid only as long as it lives.
    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }
    Zenkot::FRLFUnit<bool, 1> *discovery() override { return &m_discovery; }
    Zenkot::FRLFUnit<bool, 1> *pause() override { return &m_pause; }
    Zenkot::FRLEnumFUnit<Zenkot::TuningType::Enum, 1> *tuningType() override { return &m_tuningType; }
    Zenkot::FRLEnumFUnit<Zenkot::OccupancyAction::Enum, 1> *occupancyAction() override { return &m_occupancyAction; }
    Zenkot::FRLFUnit<double, 1> *occupancyLevel() override { return &m_occupancyLevel; }
    Zenkot::FRLFUnit<quint8, 1> *occupancyScene() override { return &m_occupancyScene; }
    Zenkot::FRLEnumFUnit<Zenkot::VacancyAction::Enum, 1> *vacancyAction() override { return &m_vacancyAction; }
    Zenkot::FRLFUnit<double, 1> *vacancyLevel() override { return &m_vacancyLevel; }
    Zenkot::FRLFUnit<quint8, 1> *vacancyScene() override { return &m_vacancyScene; }
    Zenkot::FRLFUnit<quint16, 1> *tarLuminosity() override { return &m_tarLuminosity; }
    Zenkot::FRLFUnit<quint16, 1> *hysteresis() override { return &m_hysteresis; }
    Zenkot::FRLFUnit<double, 1> *tuningSpeed() override { return &m_tuningSpeed; }
    // Reads follow LightingArea_Presence, but a write goes out as LightingArea_VirtualPresence, so
    // the value read back need not be the one written. luminosity() is split in the same way.
    Zenkot::FRLFUnit<bool, 1> *presence() override { return &m_presence; }
    Zenkot::FRLFUnit<quint16, 1> *luminosity() override { return &m_luminosity; }
    Zenkot::FRLFUnit<quint16, 1> *holdTime() override { return &m_holdTime; }
    Zenkot::FRLEnumFUnit<Zenkot::Profiles::Enum, 1> *currentProfile() override { return &m_currentProfile; }
    // Read only, like buttons(): addUnit() gets command class 0 for both.
    Zenkot::FRLFUnit<QJsonObject, 1> *profiles() override { return &m_profiles; }
    Zenkot::FRLFUnit<QJsonArray, 1> *buttons() override { return &m_buttons; }

private:
    // Values arrive under stateClass and writes go out under commandClass, 0 for a unit without a
    // setter. Unit must offer ValueType, which decides between the enum and the plain payload.
    template<typename Unit>
    void addUnit(Unit &unit, int stateClass, int commandClass);
    // Sends a request for classId that takes no value from the caller.
    void sendRequest(int classId);

    Zenkot::FRLFUnit<bool, 1> m_on;
    Zenkot::FRLFUnit<bool, 1> m_discovery;
    Zenkot::FRLFUnit<bool, 1> m_pause;
    Zenkot::FRLEnumFUnit<Zenkot::TuningType::Enum, 1> m_tuningType;
    Zenkot::FRLEnumFUnit<Zenkot::OccupancyAction::Enum, 1> m_occupancyAction;
    Zenkot::FRLFUnit<double, 1> m_occupancyLevel;
    Zenkot::FRLFUnit<quint8, 1> m_occupancyScene;
    Zenkot::FRLEnumFUnit<Zenkot::VacancyAction::Enum, 1> m_vacancyAction;
    Zenkot::FRLFUnit<double, 1> m_vacancyLevel;
    Zenkot::FRLFUnit<quint8, 1> m_vacancyScene;
    Zenkot::FRLFUnit<quint16, 1> m_tarLuminosity;
    Zenkot::FRLFUnit<quint16, 1> m_hysteresis;
    Zenkot::FRLFUnit<double, 1> m_tuningSpeed;
    Zenkot::FRLFUnit<bool, 1> m_presence;
    Zenkot::FRLFUnit<quint16, 1> m_luminosity;
    Zenkot::FRLFUnit<quint16, 1> m_holdTime;
    Zenkot::FRLEnumFUnit<Zenkot::Profiles::Enum, 1> m_currentProfile;
    Zenkot::FRLFUnit<QJsonObject, 1> m_profiles;
    Zenkot::FRLFUnit<QJsonArray, 1> m_buttons;

    // These hold ids of engineries, not of devices. A device whose kind belongs to no group adds
    // nothing to them.
    QSet<int> m_lightEngineryIds;
    QSet<int> m_lightSensorEngineryIds;
    QSet<int> m_presenceSensorEngineryIds;
};

} // namespace Quor::Ferlo::Logic::Entities
