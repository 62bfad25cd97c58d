#pragma once

#include "engine/mnemo/mnemolabelkinds.h"

#include <QColor>
#include <QMetaObject>
#include <QString>

namespace Quor::Ferlo::Logic::Entities {
class IGenericObject;
}

namespace Quor::Ferlo::Engine {

namespace Controls {
class GenericsControl;
}

// What the generic labels share: the subginery is the enginery's own (the
// descriptor may name any), and a label shows unless the descriptor hides
// it, while that subginery is shown alone or the control is in full-screen
// mode. The subginery Unknown has no state and never shows a label.
class GenericsLabelRule
{
public:
    static Controls::GenericsControl *genericsControl(MnemoControl *control);
    static bool wanted(MnemoControl *control, unsigned subginery);
    // The label's colour: the skin's colour of the subginery.
    static QColor colour(unsigned subginery);
    // The text the device reports (the title channel); empty without one.
    static QString deviceText(MnemoControl *control);
    // Follows the control's full-screen mode with the label's updateLabel.
    static void follow(MnemoLabelControl *label, MnemoControl *control);
};

// The text label of a generic kind: the rule above; the kinds fill it.
class GenericsTextLabelControl : public MnemoTextLabelControl
{
public:
    GenericsTextLabelControl(QObject *parent, MnemoControl *control);

    bool wantsLabel() override { return GenericsLabelRule::wanted(control(), subginery()); }

protected:
    // Connects changed() of the named channel of the equipment to
    // updateContent while the item exists, and fills.
    void rebindChannel(const char *channel);

private:
    QMetaObject::Connection m_channel;
};

// The device text (or "id:<device id>") and the current mode's title (or
// name) in the mode's colour.
class SelectorLabelControl : public GenericsTextLabelControl
{
public:
    static constexpr const char *className = "SelectorLabelControl";

    using GenericsTextLabelControl::GenericsTextLabelControl;

    void rebind() override { rebindChannel("mode"); }
    void updateContent() override;
};

// The device text and the state's title (or the language's on/off).
class ButtonLabelControl : public GenericsTextLabelControl
{
public:
    static constexpr const char *className = "ButtonLabelControl";

    using GenericsTextLabelControl::GenericsTextLabelControl;

    void rebind() override { rebindChannel("on"); }
    void updateContent() override;
};

// The device text and the level in its shortest decimal form.
class RegulatorLabelControl : public GenericsTextLabelControl
{
public:
    static constexpr const char *className = "RegulatorLabelControl";

    using GenericsTextLabelControl::GenericsTextLabelControl;

    void rebind() override { rebindChannel("level"); }
    void updateContent() override;
};

// The enginery's name; filled when the item comes.
class DashboardLabelControl : public GenericsTextLabelControl
{
public:
    static constexpr const char *className = "DashboardLabelControl";

    using GenericsTextLabelControl::GenericsTextLabelControl;

    void rebind() override;
    void updateContent() override;
};

// The device text, even an empty one; filled when the item comes.
class PortalLabelControl : public GenericsTextLabelControl
{
public:
    static constexpr const char *className = "PortalLabelControl";

    using GenericsTextLabelControl::GenericsTextLabelControl;

    void rebind() override;
    void updateContent() override;
};

// The indicator's metrics as rows under the device text, coloured like its
// symbol; a tap on it opens the charts of its metrics.
class IndicatorLabelControl : public MnemoParamsLabelControl
{
    Q_OBJECT

public:
    IndicatorLabelControl(QObject *parent, MnemoControl *control);

    void rebind() override;
    bool wantsLabel() override { return GenericsLabelRule::wanted(control(), subginery()); }

    // "%1, %2" of title and units, either alone, or empty.
    static QString chartParameter(const QString &title, const QString &units);

public slots:
    void updateContent() override;
    // Opens the charts of the metrics that have assistants, the first one shown.
    void labelClicked();

private:
    QMetaObject::Connection m_connections[5];
};

} // namespace Quor::Ferlo::Engine
