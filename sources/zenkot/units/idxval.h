#pragma once

#include <QtGlobal>

namespace Quor::Ferlo {

// One entry of a vector function unit: the index of a DALI scene or group
// and its value.
template<typename T>
struct IdxVal
{
    quint8 index = 0;
    T value = T();
};

} // namespace Quor::Ferlo
