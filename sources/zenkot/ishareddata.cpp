/*
 * Stores the given pointer; the destructor here does not free it.
 */
#include "zenkot/ishareddata.h"

namespace Quor::Ferlo::Zenkot {

ISharedData::ISharedData(void *data) : QObject(nullptr), m_data(data) {}

ISharedData::~ISharedData() = default;

} // namespace Quor::Ferlo::Zenkot
