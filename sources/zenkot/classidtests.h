#pragma once

#include "zenkot/classid.h"

#include <QVector>

// Tests over class identifiers. All are pure and false for any value without
// a key. The structure is value = R*1000000 + G*10000 + K*100 + F.
namespace Quor::Ferlo::Zenkot {

bool hasClassKey(qint32 id);

bool isSubginery(qint32 id);
// The enginery kinds the controller protocol addresses directly.
bool isKiroEngineryKind(qint32 id);
// A function of an enginery kind under the equipment root (K and F non-zero).
bool isEngineryFunction(qint32 id);
// A function of a subginery (K zero, F non-zero).
bool isSubgineryFunction(qint32 id);
// Classes whose address carries a tag (one topic element more).
bool hasAddressTag(qint32 id);
bool isAppServer(qint32 id);
bool isBusFamily(qint32 id);
bool isBusDeviceKind(qint32 family, qint32 kind);
bool isBusFunction(qint32 family, qint32 function);
bool isDeviceFunction(qint32 kind, qint32 function);

// The chain of classes above an id, as topic paths name them: appends to
// chain and answers whether the chain could be built (what was appended before
// a failing link stays). tolvexForm selects the Tolvex topic family.
bool classChain(qint32 id, QVector<qint32> &chain, bool tolvexForm);

} // namespace Quor::Ferlo::Zenkot
