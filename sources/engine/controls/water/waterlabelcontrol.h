#pragma once

#include "engine/mnemo/mnemolabelkinds.h"

namespace Quor::Ferlo::Engine {

// A water meter's label: its kind's caption in its kind's colour, the
// meter's name, and one row with the counted volume ("---" while it is not
// valid); shown only while the water subginery is shown alone.
class WaterLabelControl : public MnemoListLabelControl
{
public:
    // Its key in the label creator table (the class has no meta-object of its own).
    static constexpr const char *className = "WaterLabelControl";

    WaterLabelControl(QObject *parent, MnemoControl *control);

    void rebind() override;
    bool wantsLabel() override;
    void updateContent() override;

private:
    QMetaObject::Connection m_volume;
};

} // namespace Quor::Ferlo::Engine
