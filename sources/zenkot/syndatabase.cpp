/*
 * Gives the payload base class its virtual destructor, defined out of line.
 */
#include "zenkot/syndatabase.h"

namespace Quor::Ferlo::Zenkot {

SynDataBase::~SynDataBase() = default;

} // namespace Quor::Ferlo::Zenkot
