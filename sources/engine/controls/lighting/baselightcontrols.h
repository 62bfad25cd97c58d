#pragma once

#include "bam/entitykinds.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/controls/lighting/lampopeners.h"
#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/engineryobject.h"
#include "zenkot/protocolenums.h"

#include <QVector>

namespace Quor::Ferlo::Zenkot {
class JIFRLDaliLighting;
}

#include <QColor>

namespace Quor::Ferlo::Engine::Controls {

// What lamp and sensor controls share: membership of a lighting area (its
// device id and whether the area's full-screen view shows the control),
// focus mode and the tap rule. The tap applies the configurator's selection
// in configuration state 1, does nothing in state 2, and otherwise switches
// the member's lighting area (with interfaceV5 outside focus mode) or the
// member itself. Threads: constructed on a model-building thread reading
// only shared state; everything else on the GUI thread.
class LightingMemberControl : public MnemoControlTemplate<Logic::Entities::EngineryObject>
{
    Q_OBJECT
    Q_PROPERTY(bool fullScreenMode READ areaFullScreen NOTIFY fullScreenModeChanged)

public:
    explicit LightingMemberControl(Logic::Entities::EngineryShell *equipment);

    // Written only by the lighting-area control. (MnemoControl's own
    // setFullScreenMode is the shown flag; hence the different name.)
    bool areaFullScreen() const { return m_areaFullScreen; }
    void setAreaFullScreen(bool on);
    int areaId() const { return m_areaId; }
    void setAreaId(int id) { m_areaId = id; }

    // Full screen in the area's view, or the lighting subginery exclusive.
    bool focusMode() const;
    // Whether the marker shows in the current lighting view.
    virtual bool shouldShow() const = 0;
    // The plain switch of the equipment.
    virtual void toggle() = 0;

    void tap(int part) override;
    void bindEquipment() override;
    void unbindEquipment() override;

public slots:
    // The visibility rule, then the base.
    void updateColors() override;

signals:
    void fullScreenModeChanged();

protected:
    // The lighting subginery's state and layer (exclusive, layer 0 without one).
    bool lightingExclusive() const;
    int lightingLayer() const;
    // The control of the member's lighting area in the scene (null when the
    // member has none or the scene does not show it).
    MnemoControl *areaControl() const;
    // Whether the type of the equipment's first provider is one of types.
    bool firstProviderIs(const QVector<Bam::ProviderType::Enum> &types) const;

private:
    bool toggleArea();

    bool m_areaFullScreen = false;
    int m_areaId = -1;
    QMetaObject::Connection m_fullScreenConnection;
};

// The base of every lamp control: shown outside the focus view, in it only
// on the high layers; a tap turns the lamp off when it reports on, else on.
class BaseLightControl : public LightingMemberControl
{
    Q_OBJECT
    // The DALI settings of the lamp's first provider, in percent; 0 without
    // one. Writes send a set item through the provider and change nothing
    // locally: the new value comes back through the provider's unit.
    Q_PROPERTY(bool isDali READ isDali CONSTANT)
    Q_PROPERTY(int daliMin READ daliMin WRITE setDaliMin NOTIFY daliMinChanged)
    Q_PROPERTY(int daliMax READ daliMax WRITE setDaliMax NOTIFY daliMaxChanged)
    Q_PROPERTY(Quor::Ferlo::Zenkot::FadeTime::Enum daliFadeTime READ daliFadeTime WRITE setDaliFadeTime NOTIFY daliFadeTimeChanged)

public:
    using LightingMemberControl::LightingMemberControl;

    // The DALI interface of the first provider only; null without one.
    Zenkot::JIFRLDaliLighting *daliLighting() const;
    bool isDali() const { return daliLighting() != nullptr; }
    int daliMin() const;
    int daliMax() const;
    Zenkot::FadeTime::Enum daliFadeTime() const;
    void setDaliMin(int percent);
    void setDaliMax(int percent);
    void setDaliFadeTime(Zenkot::FadeTime::Enum fadeTime);

    void bindEquipment() override;
    void unbindEquipment() override;

    // 300 ms: the inspector while configuring; with interfaceV5 outside
    // focus mode the lamp's area bar; else the level slider (when the kind
    // has one).
    void hold(int part, const QPoint &pos) override;
    // 2 s: the lamp's bar when not configuring, unless the user is moving
    // the slider.
    void longPress(int part, const QPoint &pos) override;
    bool openEquipmentBar() override;
    void dragTo(const QPoint &pos) override;
    // Sends the slider's level once (when it differs), then closes it.
    void release() override;

    bool shouldShow() const override;
    void toggle() override;
    Q_INVOKABLE uint power() const;
    bool sliderOpen() const { return m_slider.isOpen(); }
    // Each provider of the lamp, in list order, gains (loses) a user under
    // its session's lock, so that its units report only while a bar shows
    // them. Calls must pair.
    Q_INVOKABLE void openProviders();
    Q_INVOKABLE void closeProviders();

public slots:
    // Visibility, then the marker: part 'S' filled as the kind's state says.
    void updateColors() override;

public:
    // The palette entries of a kind's marker, and the provider types whose
    // lamps show the configurator's selection.
    struct LampStyle
    {
        QColor invisible;
        QColor border;
        QColor borderPressed;
        double thickness = 1.0;
        double thicknessPressed = 1.0;
        QVector<Bam::ProviderType::Enum> configTypes;
        // The invalid look asks for the next repaint itself.
        bool blinkRepaints = true;
    };

protected:
    // Part 'S' drawn unlit and answering taps, part 'C' answering taps.
    void setupParts() override;
    // While the lamp is the configurator's target, a change of its DALI
    // groups repaints the marker.
    void setConfigSelected(bool selected) override;

    virtual LampStyle style() const = 0;
    // Part 'S' of a valid lamp outside configuration: the fill the kind
    // computes, the edge from the pressed state.
    virtual void paintLamp(MnemoSurface &marker, const LampStyle &style);
    virtual QColor fillColor() const = 0;
    void paintEdge(MnemoSurface &marker, const LampStyle &style) const;

    // The object the level slider drives; invalid: the kind has no slider
    // (or this lamp has none).
    virtual QVariant sliderDimmer() const { return QVariant(); }
    virtual uint currentLevel() const { return 0; }
    virtual void setLevel(uint level, bool singleAction) { Q_UNUSED(level) Q_UNUSED(singleAction) }
    // The lamp's bar (way B); empty: the kind has none.
    virtual QString barName() const { return QString(); }
    // "control" and "object" for the lamp's bar.
    virtual QVariantMap barOptions() = 0;
    void openSlider(const QPoint &pos);
    void openBar();

signals:
    void daliMinChanged();
    void daliMaxChanged();
    void daliFadeTimeChanged();

private:
    bool daliLinear() const;
    void sendDaliLevel(bool max, int percent);

    QVector<QMetaObject::Connection> m_daliConnections;
    // To the DALI groups while the lamp is the configurator's target.
    QMetaObject::Connection m_groupConnection;
    // The providers opened while the lamp is the configurator's target.
    bool m_configProvidersOpen = false;
    LevelSlider m_slider;
};

// The base of the light and presence sensor controls: shown only in the
// focus view, on the low layers.
class BaseSensorControl : public LightingMemberControl
{
    Q_OBJECT

public:
    using LightingMemberControl::LightingMemberControl;

    bool shouldShow() const override;
    void toggle() override;
    // The inspector while configuring or in the area's full-screen view.
    void hold(int part, const QPoint &pos) override;

    // The kind's palette entries and the phase of its flash.
    struct SensorStyle
    {
        QColor fill0;
        QColor fill1;
        double thickness = 1.0;
        double thicknessPressed = 1.0;
        int phaseMs = 0;
    };

public slots:
    // Off: an outline; on: a flash every 1.5 s; invalid: the fading edge.
    // Configuration does not change the look.
    void updateColors() override;

protected:
    void setupParts() override;
    virtual SensorStyle style() const = 0;
};

} // namespace Quor::Ferlo::Engine::Controls
