/*
 * Defines the virtual destructor that deletes records through their base.
 */
#include "json/clonable.h"

namespace Quor::Ferlo {

QClonable::~QClonable() = default;

} // namespace Quor::Ferlo
