#pragma once

#include "engine/controls/hardware/dalipvdctrl.h"

#include <array>

namespace Quor::Ferlo::Zenkot {
class JIFRLDaliCombiLight;
class JIFRLDaliCombiPresence;
class JIFRLDaliCombiSens;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Logic::HardwareControls {

// The page of a combined sensor working on a group of DALI gear: the
// target group, and the light sensor's mode, tuning speed and target
// luminosity or the presence sensor's delay, sensitivity and target level
// (with a test of that level).
class DaliCombiSensCtrl : public DaliPvdCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DaliCombiSensCtrl")
    Q_PROPERTY(bool isCLCtrl READ isCLCtrl NOTIFY providerReady)
    Q_PROPERTY(bool isCPCtrl READ isCPCtrl NOTIFY providerReady)

public:
    enum View { TarGroups, Mode, TuningSpeed, TarLuminosity, Delay, Sensitivity, TarBrightness, CurLuminosity, ViewCount };
    // The editor's value for "no group".
    static constexpr quint8 noGroup = 255;

    using DaliPvdCtrl::DaliPvdCtrl;

    static const std::array<const char *, ViewCount> &names();

    bool isCLCtrl() const;
    bool isCPCtrl() const;
    int testTargetClassId() const { return m_testTargetClassId; }

    Engine::StoredChannelView *boundView(View view) const { return m_views[view]; }

public slots:
    // Makes a presence sensor show its target level.
    void testBrightnessCP();

protected:
    void componentComplete() override;
    void load(bool initial) override;
    void set() override;

private:
    int m_testTargetClassId = 0;
    Zenkot::JIFRLDaliCombiSens *m_combiSens = nullptr;
    Zenkot::JIFRLDaliCombiLight *m_combiLight = nullptr;
    Zenkot::JIFRLDaliCombiPresence *m_combiPresence = nullptr;
    std::array<Engine::StoredChannelView *, ViewCount> m_views{};
};

} // namespace Quor::Ferlo::Logic::HardwareControls
