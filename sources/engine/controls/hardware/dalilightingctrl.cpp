/*
 * Binds the page's editors to the units of one piece of DALI control gear, requests the values and
 * sends edits back. componentComplete finds the lighting interface and, by provider type, the
 * emergency, tunable-white or colour part, then fills m_views in slices that follow the View enum.
 * load requests the units of the gear and its part, and set gathers edits into one bundle. Both
 * return at once unless componentComplete found lighting gear. The three type checks behind the
 * optional parts share no type, so at most one part is present.
 */
#include "engine/controls/hardware/dalilightingctrl.h"

#include "logic/entities/hardwareobjects.h"
#include "zenkot/units/jifrldali.h"

namespace Quor::Ferlo::Logic::HardwareControls {

using DaliGearType = Bam::ProviderType;

const std::array<const char *, DaliLightingCtrl::ViewCount> &DaliLightingCtrl::names()
{
    // The order must match the View enum, because names are looked up by it: CurTmp is 25, and
    // entry 25 is "curTmp". Swapping two entries would tie two editors to each other's units.
    static const std::array<const char *, ViewCount> list = {
        "minPhLevel",        "curLevel",          "minLevel",
        "maxLevel",          "powerOnLevel",      "sysFailLevel",
        "scenes",            "groups",            "fadeTime",
        "fadeRate",          "dimmingCurve",      "chargeLevel",
        "emergencyMode",     "emergencyLevel",    "emergencyMinLevel",
        "emergencyMaxLevel", "daysBetweenFunctionTest", "weeksBetweenDurationTest",
        "emergencyStatus",   "hardwiredSettings", "failureStatus",
        "durationTestResult", "ratedDuration",    "untilNextFunctionTest",
        "untilNextDurationTest", "curTmp",        "warmestTmp",
        "coolestTmp",        "channelsCount"};
    return list;
}

bool DaliLightingCtrl::isELCtrl() const
{
    // Like the other type checks, false while there is no provider, because isType tests for one
    // first.
    return isType({DaliGearType::DaliEmergency});
}

bool DaliLightingCtrl::isDmCtrl() const
{
    // No extra views are bound for dimmers or relays; the page learns the kind through the
    // property.
    return isType({DaliGearType::DaliDimmer, DaliGearType::VantoroDimmer, DaliGearType::OstrelDaliDimmer});
}

bool DaliLightingCtrl::isRlCtrl() const
{
    return isType({DaliGearType::DaliRelay, DaliGearType::VantoroRelay, DaliGearType::OstrelDaliRelay});
}

bool DaliLightingCtrl::isTWCtrl() const
{
    return isType({DaliGearType::DaliTunableWhite, DaliGearType::OstrelDaliTunableWhite});
}

bool DaliLightingCtrl::isRGBWAFCtrl() const
{
    return isType({DaliGearType::DaliRgbwaf});
}

void DaliLightingCtrl::componentComplete()
{
    DaliPvdCtrl::componentComplete();
    // Null covers both a missing provider and one that is not lighting gear. The raw pointer is
    // valid only as long as the object held by m_provider.
    m_lighting = dynamic_cast<Zenkot::JIFRLDaliLighting *>(m_provider.data());
    if (!m_lighting) {
        // Not gear: the entity's own rows only.
        ProviderCtrl::updateInfo();
        return;
    }
    // The provider type decides whether a part is used. A part left null here makes the binding,
    // load and set below skip its section.
    m_emergency = isELCtrl() ? m_lighting->emergency() : nullptr;
    m_tunableWhite = isTWCtrl() ? m_lighting->tunableWhite() : nullptr;
    m_colour = isRGBWAFCtrl() ? m_lighting->rgbwaf() : nullptr;
    watchDiscovery(m_lighting->discovery());

    const auto &name = names();
    Zenkot::JIFRLDaliLighting *l = m_lighting;
    // bindViews writes consecutive slots from the one given, so names and units must both run in
    // enum order without gaps: these eleven fill MinPhLevel (0) to DimmingCurve (10). A value
    // added to the enum inside that range needs an entry in both lists too.
    bindViews(&m_views[MinPhLevel],
              {name[MinPhLevel], name[CurLevel], name[MinLevel], name[MaxLevel], name[PowerOnLevel],
               name[SysFailLevel], name[Scenes], name[Groups], name[FadeTime], name[FadeRate], name[DimmingCurve]},
              {l->physicalMinLevelRaw(), l->currentLevelRaw(), l->minLevelRaw(), l->maxLevelRaw(),
               l->powerOnLevelRaw(), l->systemFailureLevelRaw(), l->sceneLevelsRaw(), l->groups(), l->fadeTime(),
               l->fadeRate(), l->dimmingCurve()});
    if (Zenkot::JIFRLDaliEL *e = m_emergency) {
        // Fourteen slots, ChargeLevel (11) to UntilNextDurationTest (24). On other gear they keep
        // the null from the array's initialiser.
        bindViews(&m_views[ChargeLevel],
                  {name[ChargeLevel], name[EmergencyMode], name[EmergencyLevel], name[EmergencyMinLevel],
                   name[EmergencyMaxLevel], name[DaysBetweenFunctionTest], name[WeeksBetweenDurationTest],
                   name[EmergencyStatus], name[HardwiredSettings], name[FailureStatus], name[DurationTestResult],
                   name[RatedDuration], name[UntilNextFunctionTest], name[UntilNextDurationTest]},
                  {e->chargeLevel(), e->emergencyMode(), e->emergencyLevel(), e->emergencyMinLevel(),
                   e->emergencyMaxLevel(), e->daysBetweenFunctionTest(), e->weeksBetweenDurationTest(),
                   e->emergencyStatus(), e->hardwiredSettings(), e->failureStatus(), e->durationTestResult(),
                   e->ratedDuration(), e->untilNextFunctionTest(), e->untilNextDurationTest()});
    }
    if (Zenkot::JIFRLDaliTW *tw = m_tunableWhite) {
        bindViews(&m_views[CurTmp], {name[CurTmp], name[WarmestTmp], name[CoolestTmp]},
                  {tw->temperature(), tw->warmest(), tw->coolest()});
    }
    if (m_colour)
        bindViews(&m_views[ChannelsCount], {name[ChannelsCount]}, {m_colour->channelsCount()});

    // This has to come last: it refreshes the views bound above and may call load(true), which
    // reads the pointers set above.
    finishCompletion(true);
}

void DaliLightingCtrl::load(bool initial)
{
    if (!m_lighting)
        return;
    Zenkot::JIFRLDaliLighting *l = m_lighting;
    // The discovery unit is requested with the levels although it has no slot in m_views;
    // updateDiscovery shows its value instead.
    QVector<int> classIds = unitClassIds({l->discovery(), l->currentLevelRaw(), l->physicalMinLevelRaw(),
                                          l->minLevelRaw(), l->maxLevelRaw(), l->powerOnLevelRaw(),
                                          l->systemFailureLevelRaw(), l->sceneLevelsRaw(), l->groups(),
                                          l->fadeTime(), l->fadeRate(), l->dimmingCurve()});
    if (Zenkot::JIFRLDaliTW *tw = m_tunableWhite) {
        classIds << tw->temperature()->classId() << tw->warmest()->classId() << tw->coolest()->classId();
    } else if (m_colour) {
        classIds << m_colour->channelsCount()->classId();
    } else if (Zenkot::JIFRLDaliEL *e = m_emergency) {
        classIds += unitClassIds({e->chargeLevel(), e->emergencyMode(), e->emergencyLevel(), e->emergencyMinLevel(),
                                  e->emergencyMaxLevel(), e->daysBetweenFunctionTest(),
                                  e->weeksBetweenDurationTest(), e->emergencyStatus(), e->hardwiredSettings(),
                                  e->failureStatus(), e->durationTestResult(), e->ratedDuration(),
                                  e->untilNextFunctionTest(), e->untilNextDurationTest()});
    }
    requestUnits(classIds);
    loadAssistantes(initial);
}

void DaliLightingCtrl::set()
{
    if (!m_lighting)
        return;
    Zenkot::JIFRLDaliLighting *l = m_lighting;
    // Edits from the common and the optional sections share this bundle, so they leave in a single
    // send; an empty bundle sends nothing.
    QVector<Zenkot::SynItem *> bundle;
    appendValue<quint8>(bundle, m_views[CurLevel], l->currentLevelRaw());
    appendValue<quint8>(bundle, m_views[MinLevel], l->minLevelRaw());
    appendValue<quint8>(bundle, m_views[MaxLevel], l->maxLevelRaw());
    appendValue<quint8>(bundle, m_views[PowerOnLevel], l->powerOnLevelRaw());
    appendValue<quint8>(bundle, m_views[SysFailLevel], l->systemFailureLevelRaw());
    // Scenes and groups hold sixteen entries each, so the changed ones go out as index and value
    // pairs: scene 3 edited from 254 to 128 gives the single pair {3, 128}. The view is null when
    // its unit was null at binding.
    if (m_views[Scenes]) {
        appendIdxValIfAny(DaliEditors::changedLevels(m_views[Scenes], sceneCount), bundle,
                          unitAddress(l->sceneLevelsRaw()->classId()));
    }
    if (m_views[Groups]) {
        appendIdxValIfAny(DaliEditors::changedFlags(m_views[Groups], groupCount), bundle,
                          unitAddress(l->groups()->classId()));
    }
    appendEnum<Zenkot::FadeTime::Enum>(bundle, m_views[FadeTime], l->fadeTime());
    appendEnum<Zenkot::FadeRate::Enum>(bundle, m_views[FadeRate], l->fadeRate());
    appendEnum<Zenkot::DMCurve::Enum>(bundle, m_views[DimmingCurve], l->dimmingCurve());
    if (Zenkot::JIFRLDaliEL *e = m_emergency) {
        // Three of the fourteen emergency views are written back; the others are not part of a
        // save.
        appendValue<quint8>(bundle, m_views[EmergencyLevel], e->emergencyLevel());
        appendValue<quint8>(bundle, m_views[DaysBetweenFunctionTest], e->daysBetweenFunctionTest());
        appendValue<quint8>(bundle, m_views[WeeksBetweenDurationTest], e->weeksBetweenDurationTest());
    }
    if (Zenkot::JIFRLDaliTW *tw = m_tunableWhite) {
        // Temperatures travel as quint16, since a value such as 4000 does not fit the quint8 used
        // for levels.
        appendValue<quint16>(bundle, m_views[CurTmp], tw->temperature());
        appendValue<quint16>(bundle, m_views[WarmestTmp], tw->warmest());
        appendValue<quint16>(bundle, m_views[CoolestTmp], tw->coolest());
    }
    sendIfAny(bundle);
}

} // namespace Quor::Ferlo::Logic::HardwareControls
