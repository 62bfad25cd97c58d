#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/engineryobject.h"
#include "zenkot/protocolenums.h"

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
    Q_PROPERTY(int daliFadeTime READ daliFadeTime WRITE setDaliFadeTime NOTIFY daliFadeTimeChanged)

public:
    using LightingMemberControl::LightingMemberControl;

    // The DALI interface of the first provider only; null without one.
    Zenkot::JIFRLDaliLighting *daliLighting() const;
    bool isDali() const { return daliLighting() != nullptr; }
    int daliMin() const;
    int daliMax() const;
    int daliFadeTime() const;
    void setDaliMin(int percent);
    void setDaliMax(int percent);
    void setDaliFadeTime(int fadeTime);

    void bindEquipment() override;
    void unbindEquipment() override;

    bool shouldShow() const override;
    void toggle() override;
    Q_INVOKABLE uint power() const;
    // Each provider of the lamp, in list order, gains (loses) a user under
    // its session's lock, so that its units report only while a bar shows
    // them. Calls must pair.
    Q_INVOKABLE void openProviders();
    Q_INVOKABLE void closeProviders();

public slots:
    // Visibility, then the marker: part 'S' filled as the kind's state says.
    void updateColors() override;

protected:
    // Part 'S' drawn and answering taps, part 'C' answering taps.
    void setupParts() override;
    // While the lamp is the configurator's target, a change of its DALI
    // groups repaints the marker.
    void setConfigSelected(bool selected) override;
    // The fill of part 'S' for the lamp's state; invalid equipment is
    // painted by the base.
    virtual QColor fillColor() const = 0;

signals:
    void daliMinChanged();
    void daliMaxChanged();
    void daliFadeTimeChanged();

private:
    bool daliLinear() const;
    void sendDaliLevel(bool max, int percent);

    QVector<QMetaObject::Connection> m_daliConnections;
    QVector<QMetaObject::Connection> m_groupConnections;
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

public slots:
    void updateColors() override;

protected:
    void setupParts() override;
};

} // namespace Quor::Ferlo::Engine::Controls
