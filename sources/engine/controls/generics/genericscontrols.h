#pragma once

#include "engine/controls/generics/genericscontrol.h"
#include "logic/entities/generics/genericobjects.h"
#include "logic/entities/generics/indicatorobject.h"
#include "logic/entities/generics/locatorobjects.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <vector>

namespace Quor::Ferlo::Engine::Controls {

// The modes as the selector's list shows them: a mode without colour in
// fallback, non-negative indexes first in ascending order, then the
// negative ones in the project's order.
std::vector<Logic::Entities::ModeParams> listedModes(std::vector<Logic::Entities::ModeParams> modes,
                                                     const QColor &fallback);

// Where a dashboard's URL opens, by its scheme: a web page (http, https),
// a page of the project's archive ("mnemo:"), or nothing at all.
enum class DashboardTarget { Web, Archive, Refused };
DashboardTarget dashboardTarget(const QUrl &url);

// A two-state button: a tap toggles it (true while its state is unknown);
// "S" takes the colour of the current state's params and pulses in the
// lighting invalid colours while the state is unknown.
class ButtonControl : public BaseGenericsControlTemplate<Logic::Entities::ButtonObject>
{
    Q_OBJECT

public:
    // The states' colours are the project's: taken once.
    explicit ButtonControl(Logic::Entities::EngineryShell *equipment);

    void tap(int part) override;

public slots:
    void updateColors() override;
    void registerSurfaces() override;

protected:
    IStoredChannelProp *watchedChannel() const override { return equipment() ? equipment()->on() : nullptr; }

private:
    void showInvalidState(MnemoSurface &symbol);

    QColor m_onColour;
    QColor m_offColour;
};

// A page: a tap (or QML) opens it in the system's browser or in the
// dashboard bar.
class DashboardControl : public BaseGenericsControlTemplate<Logic::Entities::DashboardObject>
{
    Q_OBJECT

public:
    static constexpr const char *barName = "Classic/Subginery/Generics/DashboardModalBar";

    using BaseGenericsControlTemplate::BaseGenericsControlTemplate;

    void tap(int part) override;

    // http and https go to the system's browser when the settings ask for
    // it, otherwise to the bar, as do "mnemo:" pages of the project's
    // archive (confined to its resources folder). Any other scheme, or an
    // empty URL, opens nothing and is logged.
    Q_INVOKABLE void openDashboard();

public slots:
    void updateColors() override;
    void registerSurfaces() override { GenericsControl::registerSurfaces(); }
};

// A form editor: every tap writes the same banner form.
class EditorControl : public BaseGenericsControlTemplate<Logic::Entities::EditorObject>
{
    Q_OBJECT

public:
    using BaseGenericsControlTemplate::BaseGenericsControlTemplate;

    void tap(int part) override;

public slots:
    void updateColors() override;
    void registerSurfaces() override { GenericsControl::registerSurfaces(); }
};

// Metrics only shown (by its label); a tap is logged.
class IndicatorControl : public BaseGenericsControlTemplate<Logic::Entities::IndicatorObject>
{
    Q_OBJECT

public:
    using BaseGenericsControlTemplate::BaseGenericsControlTemplate;

    void tap(int part) override;

public slots:
    void updateColors() override;
    void registerSurfaces() override { GenericsControl::registerSurfaces(); }
};

// Asks the session for another project (with the location to show there
// and the one to return to); a child of the confirmation bar that asks
// first, or made on the stack to go at once.
class PortalJump : public QObject
{
    Q_OBJECT

public:
    PortalJump(QObject *parent, const QUrl &url, int target, int current);

public slots:
    void go();

private:
    QUrl m_url;
    int m_target;
    int m_current;
};

// A doorway: without a URL a tap goes to the portal's location of this
// project (when it has one); with the project's URL it asks the session
// for that project at once, and a URL a controller reported is confirmed
// by the user first.
class PortalControl : public BaseGenericsControlTemplate<Logic::Entities::PortalObject>
{
    Q_OBJECT

public:
    static constexpr const char *confirmBarName = "Classic/Common/Bars/ModalBars/Centered/Requesting/ConfirmModalBar";

    using BaseGenericsControlTemplate::BaseGenericsControlTemplate;

    void tap(int part) override;

public slots:
    void updateColors() override;
    void registerSurfaces() override { GenericsControl::registerSurfaces(); }
};

// A real level set on a slider under a held finger; "S" is opaque while a
// valid level lies in a usable range.
class RegulatorControl : public BaseGenericsControlTemplate<Logic::Entities::RegulatorObject>
{
    Q_OBJECT

public:
    static constexpr const char *sliderName = "Classic/Subginery/Generics/RegulatorSlider";

    using BaseGenericsControlTemplate::BaseGenericsControlTemplate;

    void tap(int part) override;
    void hold(int part, const QPoint &pos) override;
    void dragTo(const QPoint &pos) override;
    // Sends the slider's value as it stands (fractions and negatives kept).
    void release() override;

    const GenericsPopup &slider() const { return m_slider; }

public slots:
    void updateColors() override;
    void registerSurfaces() override { GenericsControl::registerSurfaces(); }

protected:
    IStoredChannelProp *watchedChannel() const override { return equipment() ? equipment()->level() : nullptr; }

private:
    GenericsPopup m_slider;
};

// One of the project's modes, picked from a list under a held finger; "S"
// is filled with the current mode's colour.
class SelectorControl : public BaseGenericsControlTemplate<Logic::Entities::SelectorObject>
{
    Q_OBJECT

public:
    static constexpr const char *sliderName = "Classic/Subginery/Generics/SelectorSlider";

    using BaseGenericsControlTemplate::BaseGenericsControlTemplate;

    void hold(int part, const QPoint &pos) override;
    void dragTo(const QPoint &pos) override;
    void release() override;

    const GenericsPopup &slider() const { return m_slider; }

public slots:
    void updateColors() override;
    void registerSurfaces() override { GenericsControl::registerSurfaces(); }

protected:
    IStoredChannelProp *watchedChannel() const override { return equipment() ? equipment()->mode() : nullptr; }

private:
    GenericsPopup m_slider;
};

} // namespace Quor::Ferlo::Engine::Controls
