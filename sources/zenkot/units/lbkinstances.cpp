/*
 * Compiles the library's single copy of every listed gateway-side unit.
 */
#include "zenkot/units/lbkinstances.h"

#define PAVIK_LBK_INSTANTIATE(T) template class PAVIK_LBK_UNPAREN T;
PAVIK_LBK_ALL_FUNITS(PAVIK_LBK_INSTANTIATE)
#undef PAVIK_LBK_INSTANTIATE
