#pragma once

#include "engine/mnemo/mnemolabelkinds.h"

#include <QMetaObject>

namespace Quor::Ferlo::Engine {

// Where a blind, curtain or shutter stands, while the shading subginery is
// shown alone: "46%", the travel's direction while it moves, "100%:-46°"
// with the slat angle of a blind, "invalid" for a part not yet reported and
// "---" for equipment without position reports (the older generation).
class ShadingLabelControl : public MnemoTextLabelControl
{
public:
    // Its key in the label creator table (the class has no meta-object of its own).
    static constexpr const char *className = "ShadingLabelControl";

    ShadingLabelControl(QObject *parent, MnemoControl *control);
    ~ShadingLabelControl() override;

    void rebind() override;
    bool wantsLabel() override;
    void updateContent() override;

    // The label's text for an object (null or without engines gives "---").
    static QString textOf(QObject *object);

private:
    void disconnectAll();

    QMetaObject::Connection m_positionConnection;
    QMetaObject::Connection m_angleConnection;
    QMetaObject::Connection m_motionStateConnection;
};

} // namespace Quor::Ferlo::Engine
