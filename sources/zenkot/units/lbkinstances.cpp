#include "zenkot/units/lbkinstances.h"

#define PAVIK_LBK_INSTANTIATE(T) template class PAVIK_LBK_UNPAREN T;
PAVIK_LBK_ALL_FUNITS(PAVIK_LBK_INSTANTIATE)
#undef PAVIK_LBK_INSTANTIATE

namespace Quor::Ferlo::Zenkot {
template void appendIdxValData<bool>(JsonRecordList<IdxValData<bool>> &, const QVector<IdxVal<bool>> &);
template void appendIdxValData<quint8>(JsonRecordList<IdxValData<quint8>> &, const QVector<IdxVal<quint8>> &);
} // namespace Quor::Ferlo::Zenkot
