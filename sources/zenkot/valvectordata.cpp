/*
 * Wraps plain bytes in newly allocated holders, one per element, so equal bytes do not share one.
 */
#include "zenkot/valvectordata.h"

#include <algorithm>

namespace Quor::Ferlo::Zenkot {

template class ValVectorData<quint8>;

ValVectorData<quint8> *makeValVectorData(const QVector<quint8> &values, int count)
{
    auto *data = new ValVectorData<quint8>;
    // For four values, a count of -1 gives 0 and a count of 10 gives 4.
    const int n = std::clamp(count, 0, int(values.size()));
    data->value.reserve(n);
    for (int i = 0; i < n; ++i)
        data->value.append(QSharedDataPointer<QValueShell<quint8>>(new QValueShell<quint8>(values.at(i))));
    return data;
}

void appendByteShells(JsonValueList<quint8> &shells, const QByteArray &bytes)
{
    shells.reserve(shells.size() + bytes.size());
    // The cast keeps bytes above 127 positive where char is signed: 0xFF becomes 255.
    for (int i = 0; i < bytes.size(); ++i)
        shells.append(QSharedDataPointer<QValueShell<quint8>>(new QValueShell<quint8>(quint8(bytes.at(i)))));
}

} // namespace Quor::Ferlo::Zenkot
