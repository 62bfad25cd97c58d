#pragma once

#include "engine/mnemo/mnemolabelkinds.h"

#include <QMetaObject>
#include <QString>

#include <vector>

namespace Quor::Ferlo::Logic::Entities {
class LightingAreaObject;
}

namespace Quor::Ferlo::Engine {

// The label of a lighting area: one line, chosen by the lightAreaFilter
// setting (state, name, tuning type, presence actions, target luminosity,
// hysteresis or tuning speed), shown only on the areas layer of the
// lighting focus view. It follows the channels its line shows and moves
// to others when the setting changes.
// Threads: GUI thread.
class LightAreaLabelControl : public MnemoTextLabelControl
{
public:
    // Its key in the label creator table (the class has no meta-object of its own).
    static constexpr const char *className = "LightAreaLabelControl";

    LightAreaLabelControl(QObject *parent, MnemoControl *control);

    void rebind() override;
    bool wantsLabel() override;
    void updateContent() override;
    // Follows the channels of the current filter only, then fills.
    void applyFilter();

    // The words of an action value; "Invalid" (not translated) outside the four.
    static QString occupancyActionText(int action);
    static QString vacancyActionText(int action);
    // Action text with its level or scene in parentheses where it has one.
    static QString occupancyText(int action, double level, uint scene);
    static QString vacancyText(int action, double level, uint scene);

private:
    Logic::Entities::LightingAreaObject *area() const;
    void showState();
    void showTuningType();
    void showPresenceActions();
    void showTargetLuminosity();
    void showHysteresis();
    void showTuningSpeed();
    void showLine(const QString &text);

    QMetaObject::Connection m_filterConnection;
    std::vector<QMetaObject::Connection> m_channelConnections;
};

} // namespace Quor::Ferlo::Engine
