/*
 * Compiles the single-value payload template once for each listed type; the list must match the
 * extern declarations in the header, because a type declared there but not instantiated here fails
 * at link time.
 */
#include "zenkot/atomdata.h"

namespace Quor::Ferlo::Zenkot {

template class AtomData<QJsonArray>;
template class AtomData<QJsonValue>;
template class AtomData<QJsonObject>;
template class AtomData<QGenericSurface>;
template class AtomData<QUrl>;
template class AtomData<QString>;
template class AtomData<QRGBBase>;
template class AtomData<QDateTime>;
template class AtomData<QRGBWhite>;
template class AtomData<QTestInfo>;
template class AtomData<qint8>;
template class AtomData<bool>;
template class AtomData<double>;
template class AtomData<quint8>;
template class AtomData<qint32>;
template class AtomData<quint32>;
template class AtomData<qint16>;
template class AtomData<quint16>;

} // namespace Quor::Ferlo::Zenkot
