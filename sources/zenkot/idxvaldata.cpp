/*
 * Compiles the index/value payload templates once for bool and quint8.
 */
#include "zenkot/idxvaldata.h"

namespace Quor::Ferlo::Zenkot {

template class IdxValData<bool>;
template class IdxValData<quint8>;
template class IdxValVectorData<bool>;
template class IdxValVectorData<quint8>;

} // namespace Quor::Ferlo::Zenkot
