#pragma once

#include "engine/controls/hardware/dalipvdctrl.h"

#include <array>

namespace Quor::Ferlo::Zenkot {
class JIFRLDaliEL;
class JIFRLDaliLighting;
class JIFRLDaliRGBWAF;
class JIFRLDaliTW;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Logic::HardwareControls {

// The page of DALI control gear: levels, scenes, groups, fades and curve,
// and the emergency, tunable-white or colour settings of the kinds that
// have them. Saving sends what the editors changed in one bundle.
class DaliLightingCtrl : public DaliPvdCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DaliLightingCtrl")
    Q_PROPERTY(bool isELCtrl READ isELCtrl NOTIFY providerReady)
    Q_PROPERTY(bool isDmCtrl READ isDmCtrl NOTIFY providerReady)
    Q_PROPERTY(bool isRlCtrl READ isRlCtrl NOTIFY providerReady)
    Q_PROPERTY(bool isTWCtrl READ isTWCtrl NOTIFY providerReady)
    Q_PROPERTY(bool isRGBWAFCtrl READ isRGBWAFCtrl NOTIFY providerReady)

public:
    // The editors, in binding order; their page property names are names().
    enum View {
        MinPhLevel,
        CurLevel,
        MinLevel,
        MaxLevel,
        PowerOnLevel,
        SysFailLevel,
        Scenes,
        Groups,
        FadeTime,
        FadeRate,
        DimmingCurve,
        ChargeLevel,
        EmergencyMode,
        EmergencyLevel,
        EmergencyMinLevel,
        EmergencyMaxLevel,
        DaysBetweenFunctionTest,
        WeeksBetweenDurationTest,
        EmergencyStatus,
        HardwiredSettings,
        FailureStatus,
        DurationTestResult,
        RatedDuration,
        UntilNextFunctionTest,
        UntilNextDurationTest,
        CurTmp,
        WarmestTmp,
        CoolestTmp,
        ChannelsCount,
        ViewCount
    };
    static constexpr int sceneCount = 16;
    static constexpr int groupCount = 16;

    using DaliPvdCtrl::DaliPvdCtrl;

    static const std::array<const char *, ViewCount> &names();

    bool isELCtrl() const;
    bool isDmCtrl() const;
    bool isRlCtrl() const;
    bool isTWCtrl() const;
    bool isRGBWAFCtrl() const;

    Engine::StoredChannelView *boundView(View view) const { return m_views[view]; }

protected:
    void componentComplete() override;
    void load(bool initial) override;
    void set() override;

private:
    Zenkot::JIFRLDaliLighting *m_lighting = nullptr;
    Zenkot::JIFRLDaliEL *m_emergency = nullptr;
    Zenkot::JIFRLDaliTW *m_tunableWhite = nullptr;
    Zenkot::JIFRLDaliRGBWAF *m_colour = nullptr;
    std::array<Engine::StoredChannelView *, ViewCount> m_views{};
};

} // namespace Quor::Ferlo::Logic::HardwareControls
