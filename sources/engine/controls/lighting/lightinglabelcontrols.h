#pragma once

#include "engine/mnemo/mnemolabelkinds.h"
#include "system/settingsenums.h"

#include <QMetaObject>
#include <QPointer>
#include <QVector>

#include <functional>

namespace Quor::Ferlo::System {
class CoreOptions;
}

class QMutable;

namespace Quor::Ferlo::Logic::Entities {
class EngineryShell;
class ProviderShell;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine {

// What the lamp and sensor labels share: the lighting subginery's state,
// the control's full-screen flag from its lighting area, the subscription
// of the first provider while the label shows (its units are read from the
// bus only then) and the connections of the current filter's sources.
//
// Both show one line picked by a program-wide filter setting; a filter
// change rebinds every shown label of the family at once. Missing data has
// fixed texts: "---" when the equipment, its provider or the provider's
// interface does not fit the filter, "invalid" when the source is not valid.
// Threads: GUI thread.
class LightingLabelBase : public MnemoTextLabelControl
{
public:
    LightingLabelBase(QObject *parent, MnemoControl *control);
    ~LightingLabelBase() override;

protected:
    // Lighting shown alone or the control in its area's full-screen view,
    // on the lamp pages (layers 3, 4) or the sensor pages (layers 0, 1).
    bool lightingPageShown(bool lampPages) const;
    // Subscribes (true) or releases (false) the first provider, under its
    // session's lock; the provider released is the one subscribed.
    void holdProvider(bool hold);
    // The equipment's first provider as interface T; null when it has none
    // or it lacks T.
    template<typename T>
    T *providerAs() const
    {
        return dynamic_cast<T *>(provider());
    }
    Logic::Entities::ProviderShell *provider() const;
    Logic::Entities::EngineryShell *equipment() const { return m_equipment; }

    // Connects the sources of the filter now set, then fills the line.
    virtual void applyFilter() = 0;
    // While the label shows: the first provider held and filterChanged
    // followed (each change reapplies the filter); both dropped when it hides.
    void rebindFollowing(void (System::CoreOptions::*filterChanged)());
    // The sources of the current filter until the next filter is applied.
    void addSource(const QMetaObject::Connection &connection) { m_sources.append(connection); }
    void dropSources();
    // Connects the changes of a stored channel to fill; nothing without one.
    void watch(QMutable *channel, const std::function<void()> &fill);
    // The DALI binder's units, when the provider is one (the Address filter).
    void watchBinding(const std::function<void()> &fill);

    // The bus of the provider's owning manager: Dali, or Knx too when
    // knxToo; empty for other owners.
    QString busName(bool knxToo) const;
    // The device name as the label shows it.
    QString nameText() const;
    // The loaded language pack's text of key, made safe for the label.
    static QString langText(const QString &key);

private:
    QPointer<Logic::Entities::EngineryShell> m_equipment;
    QPointer<Logic::Entities::ProviderShell> m_heldProvider;
    QMetaObject::Connection m_filterConnection;
    QVector<QMetaObject::Connection> m_sources;
};

// The label of a lamp or an emergency unit (SwitchingLight, DimmingLight,
// TunableWhiteLight, RgbLight, RgbwLight, EmergencyUnit), shown on the lamp
// pages. It follows CoreOptions::lightFilter: brightness, name, bus address,
// the DALI levels, groups, fade time and rate of its first provider, the
// colour temperature or the emergency charge and mode.
class LightingLabelControl : public LightingLabelBase
{
public:
    // Its key in the label creator table (the class has no meta-object of its own).
    static constexpr const char *className = "LightingLabelControl";

    LightingLabelControl(QObject *parent, MnemoControl *control);

    void rebind() override;
    bool wantsLabel() override;
    // Rebuilds the line of the filter now set.
    void updateContent() override;
    void applyFilter() override;
    // The filter last applied; Unknown before the first.
    System::LightFilter::Enum currentFilter() const { return m_currentFilter; }

private:
    void showBrightness();
    void showAddress();
    void showLevel(int which);
    void showMinMaxLevels();
    void showGroups();
    void showFadeTime();
    void showFadeRate();
    void showColorTemperature();
    void showEmergency();

    System::LightFilter::Enum m_currentFilter = System::LightFilter::Unknown;
};

// The label of a light or presence sensor, shown on the sensor pages. It
// follows CoreOptions::lightSensFilter: bus address, name, groups, the
// measured state or the hold time, from its first provider.
class SensorLabelControl : public LightingLabelBase
{
public:
    // Its key in the label creator table (the class has no meta-object of its own).
    static constexpr const char *className = "SensorLabelControl";

    SensorLabelControl(QObject *parent, MnemoControl *control);

    void rebind() override;
    bool wantsLabel() override;
    void updateContent() override;
    void applyFilter() override;

private:
    void showAddress();
    void showGroups();
    void showState();
    void showHoldTime();
};

} // namespace Quor::Ferlo::Engine
