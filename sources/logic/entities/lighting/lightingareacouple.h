/*
 * Holds the demo state of a lighting area as one unit per value and exposes it through the getters
 * of two interfaces. The units carry the data; units() gives them as one ordered list, which
 * construction, registration and state reporting walk alike. subscribe() and unsubscribe() return
 * the user count and register or remove the units when it reaches 1 or 0.
 */
#pragma once

#include "logic/entities/enginerycouple.h"
#include "zenkot/protocolenums.h"
#include "zenkot/units/jilbklighting.h"
#include "zenkot/units/lbkinstances.h"

#include <QMap>
#include <QSet>

namespace Quor::Ferlo::Logic::Entities {

// The demo controller of a lighting area: nineteen units with the values a
// fresh controller reports (five profiles, two buttons), each answering get,
// set and reset items on its own. No regulation is simulated and no
// variables are taken: areas speak items whatever the settings say.
class LightingAreaCouple : public EngineryCplTemplate<Bam::Attributes, void>,
                           public Zenkot::JILbkOn,
                           public Zenkot::JILbkLightingArea
{
public:
    // The two id collections are ignored here, since the demo area does not track which engineries
    // use its devices. The session becomes the writer of the units.
    LightingAreaCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *session,
                       const QSet<int> &lightingAreaIds, const QMap<int, QSet<int>> &engineriesByProvider);
    ~LightingAreaCouple() override;

    int subscribe() override;
    int unsubscribe() override;
    void switchState(bool on, bool fromAttributes, const QUuid &requestId) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    // The profiles and buttons a fresh controller reports.
    static QJsonObject initialProfiles();
    // Two entries: index 0 with preset 1 and index 1 with preset 3.
    static QJsonArray initialButtons();

    // Reads the unit, as do the getters below, so the result is the unit's value at the moment of
    // the call.
    bool on() const override { return m_onUnit.value; }
    bool discovery() const override { return m_discovery.value; }
    bool pause() const override { return m_pause.value; }
    Zenkot::TuningType::Enum tuningType() const override { return m_tuningType.value; }
    Zenkot::OccupancyAction::Enum occupancyAction() const override { return m_occupancyAction.value; }
    double occupancyLevel() const override { return m_occupancyLevel.value; }
    quint8 occupancyScene() const override { return m_occupancyScene.value; }
    Zenkot::VacancyAction::Enum vacancyAction() const override { return m_vacancyAction.value; }
    double vacancyLevel() const override { return m_vacancyLevel.value; }
    quint8 vacancyScene() const override { return m_vacancyScene.value; }
    quint16 tarLuminosity() const override { return m_tarLuminosity.value; }
    quint16 hysteresis() const override { return m_hysteresis.value; }
    double tuningSpeed() const override { return m_tuningSpeed.value; }
    bool presence() const override { return m_presence.value; }
    quint16 luminosity() const override { return m_luminosity.value; }
    quint16 holdTime() const override { return m_holdTime.value; }
    Zenkot::Profiles::Enum currentProfile() const override { return m_currentProfile.value; }
    QJsonObject profiles() const override { return m_profiles.value; }
    QJsonArray buttons() const override { return m_buttons.value; }

private:
    // Pointers to the members below, in the order of unitClasses in the source file. The list is
    // built anew at each call and owns nothing; its pointers are valid only while this object
    // lives.
    QVector<Zenkot::LbkFUnitBase *> units();

    // The units are members by value: they are gone once the base destructor runs, so nothing
    // called from there may touch them.
    Zenkot::LbkFUnit<bool> m_onUnit;
    Zenkot::LbkFUnit<bool> m_discovery;
    Zenkot::LbkFUnit<bool> m_pause;
    Zenkot::LbkEnumFUnit<Zenkot::TuningType::Enum> m_tuningType;
    Zenkot::LbkEnumFUnit<Zenkot::OccupancyAction::Enum> m_occupancyAction;
    Zenkot::LbkFUnit<double> m_occupancyLevel;
    Zenkot::LbkFUnit<quint8> m_occupancyScene;
    Zenkot::LbkEnumFUnit<Zenkot::VacancyAction::Enum> m_vacancyAction;
    Zenkot::LbkFUnit<double> m_vacancyLevel;
    Zenkot::LbkFUnit<quint8> m_vacancyScene;
    Zenkot::LbkFUnit<quint16> m_tarLuminosity;
    Zenkot::LbkFUnit<quint16> m_hysteresis;
    Zenkot::LbkFUnit<double> m_tuningSpeed;
    Zenkot::LbkFUnit<bool> m_presence;
    Zenkot::LbkFUnit<quint16> m_luminosity;
    Zenkot::LbkFUnit<quint16> m_holdTime;
    Zenkot::LbkEnumFUnit<Zenkot::Profiles::Enum> m_currentProfile;
    Zenkot::LbkFUnit<QJsonObject> m_profiles;
    Zenkot::LbkFUnit<QJsonArray> m_buttons;
};

} // namespace Quor::Ferlo::Logic::Entities
