#pragma once

#include <QObject>

namespace Quor::Ferlo::Logic::Entities {

// Whether a group of switchable things is all on, all off, or neither (or
// not known yet).
class OnOffState
{
    Q_GADGET

public:
    enum Enum : int { On = 0, Off = 1, Unknown = 2 };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Logic::Entities
