#pragma once

#include "engine/controls/hardware/dalipvdctrl.h"

#include <array>

namespace Quor::Ferlo::Zenkot {
class JIFRLDali2Desc;
class JIFRLDali2Instance;
class JIFRLDali2LightSensor;
class JIFRLDali2PresenceSensor;
class JIFRLDali2PushButton;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Logic::HardwareControls {

// The page of one instance of a DALI-2 input device (light sensor,
// presence sensor, push button): the device's operation mode and groups,
// the instance's groups, enable, event scheme, priority and filter, and
// the times of its kind; the instance rows follow their units.
class Dali2InstanceCtrl : public DaliPvdCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "Dali2InstanceCtrl")
    Q_PROPERTY(bool isLSCtrl READ isLSCtrl NOTIFY providerReady)
    Q_PROPERTY(bool isPSCtrl READ isPSCtrl NOTIFY providerReady)
    Q_PROPERTY(bool isPBCtrl READ isPBCtrl NOTIFY providerReady)

public:
    enum View {
        OperationMode,
        GroupsGrid,
        Groups0,
        Groups1,
        Groups2,
        Resolution,
        EnabledCheckBox,
        EventScheme,
        EventPriority,
        EventFilter,
        CurrentPresence,
        CurrentLuminocity,
        LastEvent,
        DeadTime,
        ReportTime,
        HoldTime,
        Hysteresis,
        HysteresisMin,
        ShortTime,
        ShortTimeMin,
        DoubleTime,
        DoubleTimeMin,
        RepeatTime,
        StuckTime,
        ViewCount
    };
    static constexpr int deviceGroupCount = 32;

    using DaliPvdCtrl::DaliPvdCtrl;

    static const std::array<const char *, ViewCount> &names();

    bool isLSCtrl() const;
    bool isPSCtrl() const;
    bool isPBCtrl() const;

    Engine::StoredChannelView *boundView(View view) const { return m_views[view]; }

protected:
    void componentComplete() override;
    void load(bool initial) override;
    void set() override;
    void doCancel() override;

private slots:
    void updateInstancesNumber(bool settled);
    void updateInstanceIndex(bool settled);
    void updateInstanceType(bool settled);
    void updateFeatureTypes(bool settled);

private:
    // The kind's event filter as one FlagsData<E> item when the editor's
    // mask differs from the unit's.
    template<typename Unit>
    void appendFilter(QVector<Zenkot::SynItem *> &bundle, Unit *unit) const;

    Zenkot::JIFRLDali2Desc *m_desc = nullptr;
    Zenkot::JIFRLDali2Instance *m_instance = nullptr;
    Zenkot::JIFRLDali2LightSensor *m_lightSensor = nullptr;
    Zenkot::JIFRLDali2PresenceSensor *m_presenceSensor = nullptr;
    Zenkot::JIFRLDali2PushButton *m_pushButton = nullptr;
    std::array<Engine::StoredChannelView *, ViewCount> m_views{};
};

} // namespace Quor::Ferlo::Logic::HardwareControls
