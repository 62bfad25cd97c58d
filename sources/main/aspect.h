#pragma once

#include <QMetaType>

namespace Quor::Ferlo {

// A picture's aspect: its size and the ratio between them. Plain data, copied
// bytewise, all zero by default.
struct Aspect
{
    double width = 0;
    double height = 0;
    double ratio = 0;
};
static_assert(sizeof(Aspect) == 24, "Aspect is a plain 24-byte value");

} // namespace Quor::Ferlo

Q_DECLARE_METATYPE(Quor::Ferlo::Aspect)
