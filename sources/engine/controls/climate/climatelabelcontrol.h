#pragma once

#include "engine/mnemo/mnemolabelkinds.h"

namespace Quor::Ferlo::Engine {

// The temperature of a room sensor as bold signed Celsius with one
// decimal, "-" while the temperature is not valid; shown only while the
// climate subginery is shown alone.
class ClimateLabelControl : public MnemoTextLabelControl
{
public:
    // Its key in the label creator table (the class has no meta-object of its own).
    static constexpr const char *className = "ClimateLabelControl";

    ClimateLabelControl(QObject *parent, MnemoControl *control);

    void rebind() override;
    bool wantsLabel() override;
    void updateContent() override;

private:
    QMetaObject::Connection m_temperature;
};

} // namespace Quor::Ferlo::Engine
