#pragma once

#include <QObject>

namespace Quor::Ferlo::Logic {

// The state of a QML expander item; QML reads the key names.
class ExpanderState
{
    Q_GADGET

public:
    enum Enum : int { collapsed = 0, expanded = 1 };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Logic
