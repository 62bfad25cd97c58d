#pragma once

#include "zenkot/idxvaldata.h"
#include "zenkot/units/frlfunit.h"
#include "zenkot/valvectordata.h"

#include <QVector>

namespace Quor::Ferlo::Zenkot {

// A unit over a whole list sent in one item; each item replaces the list.
template<typename V, int C>
class FRLVectorFUnit : public FRLStoredFUnit<QVector<V>, C>
{
};

// A list of numbers (ValVectorData<T>), in the payload's order.
template<typename T, int C>
class FRLValVectorFUnit : public FRLPayloadFUnit<FRLVectorFUnit<T, C>, ValVectorData<T>, FRLValVectorFUnit<T, C>>
{
public:
    // A null holder (not produced by the reader) counts as T's default.
    static QVector<T> valueOf(const ValVectorData<T> &data)
    {
        QVector<T> values;
        values.reserve(data.value.size());
        for (const auto &shell : data.value)
            values.append(shell ? shell->value : T());
        return values;
    }
};

// A list of index/value pairs (IdxValVectorData<T>), in the payload's order,
// neither sorted nor merged by index.
template<typename T, int C>
class FRLIdxValVectorFUnit
    : public FRLPayloadFUnit<FRLVectorFUnit<IdxVal<T>, C>, IdxValVectorData<T>, FRLIdxValVectorFUnit<T, C>>
{
public:
    // A null entry (a JSON null in the list) has no pair to copy: skipped.
    static QVector<IdxVal<T>> valueOf(const IdxValVectorData<T> &data)
    {
        QVector<IdxVal<T>> pairs;
        pairs.reserve(data.value.size());
        for (const auto &entry : data.value) {
            if (entry)
                pairs.append(IdxVal<T>{entry->index, entry->value});
        }
        return pairs;
    }
};

} // namespace Quor::Ferlo::Zenkot
