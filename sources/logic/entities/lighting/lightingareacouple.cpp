/*
 * Answers for a lighting area in the demo from a fixed set of units. The constructor fills in
 * starting values, gives each unit its class id by position, its writer and its parent, and then
 * subscribes under the variable mutex. The first subscription registers the units and the last
 * unsubscription removes them by class id. stateItems() turns the same units into state items, so
 * units() and unitClasses must keep the same order and length.
 */
#include "logic/entities/lighting/lightingareacouple.h"

#include "zenkot/classid.h"
#include "synchronizer/ikiromanager.h"
#include "zenkot/bundleitem.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// In table order.
const int unitClasses[] = {
    C::LightingArea_On,           C::LightingArea_Discovery,       C::LightingArea_Pause,
    C::LightingArea_TuningType,   C::LightingArea_OccupancyAction, C::LightingArea_OccupancyLevel,
    C::LightingArea_OccupancyScene, C::LightingArea_VacancyAction, C::LightingArea_VacancyLevel,
    C::LightingArea_VacancyScene, C::LightingArea_TargetLuminosity, C::LightingArea_Hysteresis,
    C::LightingArea_TuningSpeed,  C::LightingArea_Presence,        C::LightingArea_Luminosity,
    C::LightingArea_HoldTime,     C::LightingArea_CurrentProfile,  C::LightingArea_Profiles,
    C::LightingArea_Buttons,
};

// The five profiles differ only in their two actions and the hold time. Profile2, for example,
// passes MaxLevel, Level and 120 and still gets scene 2 for both states and a hysteresis of 10.
// The action names go through QLatin1String, so they must stay Latin-1 text.
QJsonObject profile(const char *occupancy, const char *vacancy, int holdTime)
{
    return QJsonObject{{QStringLiteral("TuningType"), QStringLiteral("Idle")},
                       {QStringLiteral("OccupancyAction"), QLatin1String(occupancy)},
                       {QStringLiteral("OccupancyScene"), 2},
                       {QStringLiteral("OccupancyLevel"), 100},
                       {QStringLiteral("VacancyAction"), QLatin1String(vacancy)},
                       {QStringLiteral("VacancyLevel"), 0},
                       {QStringLiteral("VacancyScene"), 2},
                       {QStringLiteral("TargetLuminosity"), 0},
                       {QStringLiteral("Hysteresis"), 10},
                       {QStringLiteral("TuningSpeed"), 500},
                       {QStringLiteral("HoldTime"), holdTime}};
}

} // namespace

LightingAreaCouple::LightingAreaCouple(const Bam::Enginery *record, Providers &providers,
                                       Synchronizer::IKiroManager *session, const QSet<int> &,
                                       const QMap<int, QSet<int>> &)
    : EngineryCplTemplate(record, providers, session)
{
    // Only the units named here get a value; the others keep what their own construction gave
    // them.
    m_occupancyScene.value = 1;
    m_vacancyScene.value = 2;
    m_hysteresis.value = 10;
    m_holdTime.value = 10;
    m_tuningSpeed.value = 500.0;
    m_profiles.value = initialProfiles();
    m_buttons.value = initialButtons();

    const QVector<Zenkot::LbkFUnitBase *> all = units();
    // Pairs by position: index 10 is m_tarLuminosity in units() and LightingArea_TargetLuminosity
    // in unitClasses. A unit added to one list must go into the other at the same place, or the
    // units after it get the wrong class ids.
    for (int i = 0; i < all.size(); ++i) {
        all[i]->setClassId(unitClasses[i]);
        all[i]->setWriter(session);
        all[i]->setParent(this);
    }
    // Subscribes last, so that the units are registered with class id, writer and parent in place.
    // Inside a constructor the call reaches this class's subscribe(), not one of a derived class.
    QMutexLocker lock(variableMutex());
    subscribe();
}

LightingAreaCouple::~LightingAreaCouple()
{
    // Done here and not left to the base destructor: the units still exist, and virtual calls
    // still reach this class's unsubscribe().
    dropUsers();
}

QJsonObject LightingAreaCouple::initialProfiles()
{
    return QJsonObject{{QStringLiteral("Profile1"), profile("LastLevel", "MinLevel", 600)},
                       {QStringLiteral("Profile2"), profile("MaxLevel", "Level", 120)},
                       {QStringLiteral("Profile3"), profile("Scene", "Scene", 360)},
                       {QStringLiteral("Profile4"), profile("Scene", "Off", 180)},
                       {QStringLiteral("Profile5"), profile("Scene", "Off", 10)}};
}

QJsonArray LightingAreaCouple::initialButtons()
{
    return QJsonArray{QJsonObject{{QStringLiteral("index"), 0}, {QStringLiteral("preset"), 1}},
                      QJsonObject{{QStringLiteral("index"), 1}, {QStringLiteral("preset"), 3}}};
}

QVector<Zenkot::LbkFUnitBase *> LightingAreaCouple::units()
{
    return {&m_onUnit,        &m_discovery,    &m_pause,          &m_tuningType,    &m_occupancyAction,
            &m_occupancyLevel, &m_occupancyScene, &m_vacancyAction, &m_vacancyLevel, &m_vacancyScene,
            &m_tarLuminosity, &m_hysteresis,   &m_tuningSpeed,    &m_presence,      &m_luminosity,
            &m_holdTime,      &m_currentProfile, &m_profiles,     &m_buttons};
}

int LightingAreaCouple::subscribe()
{
    const int count = EngineryCplTemplate::subscribe();
    // Only a count of exactly 1 registers, so further users do not register the units again.
    if (count == 1) {
        for (Zenkot::LbkFUnitBase *unit : units())
            registerFUnit(unit);
    }
    return count;
}

int LightingAreaCouple::unsubscribe()
{
    const int count = EngineryCplTemplate::unsubscribe();
    // By class id only: the units may be gone (base destructor).
    if (count == 0) {
        for (int classId : unitClasses)
            unregisterReader(classId);
    }
    return count;
}

void LightingAreaCouple::switchState(bool on, bool, const QUuid &)
{
    if (on != m_on)
        m_on = on;
}

QVector<Zenkot::SynItem *> LightingAreaCouple::stateItems()
{
    QVector<Zenkot::SynItem *> items;
    for (Zenkot::LbkFUnitBase *unit : units()) {
        auto *item = new Zenkot::SynItem(nullptr, qint64(0));
        item->action = Zenkot::Action::state;
        item->setAddress(address(unit->classId(), false));
        item->setData(unit->data());
        items << item;
    }
    return items;
}

} // namespace Quor::Ferlo::Logic::Entities
