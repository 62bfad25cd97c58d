#pragma once

#include "json/jsonitem.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"
#include "json/jsonreaders.h"
#include "zenkot/syndatabase.h"
#include "zenkot/units/idxval.h"

#include <QVector>

#include <algorithm>
#include <type_traits>

namespace Quor::Ferlo::Zenkot {

// One index/value pair of a list payload: {"index": n, "value": v}, both
// required. Not changed once in a list (copies of the list share it).
template<typename T>
class IdxValData : public JsonItem, public JsonObject<IdxValData<T>>
{
public:
    IdxValData() = default;
    explicit IdxValData(const IdxVal<T> &pair) : index(pair.index), value(pair.value) {}

    void fill(const QJsonObject &object) override
    {
        readJsonField(object, index, "index", true);
        readJsonField(object, value, "value", true);
    }

    QJsonObject save() const override
    {
        return QJsonObject{{QStringLiteral("index"), int(index)}, {QStringLiteral("value"), pairValue()}};
    }

    quint8 index = 0;
    T value = T();

private:
    QJsonValue pairValue() const
    {
        if constexpr (std::is_same_v<T, bool>)
            return QJsonValue(value);
        else
            return QJsonValue(int(value));
    }
};

// A payload of index/value pairs: {"value": [{"index": n, "value": v}, ...]};
// an entry may be null (written and read as JSON null). An absent or null
// "value" reads as nothing, silently; reading appends. Copies share the pairs.
template<typename T>
class IdxValVectorData : public XSynDataBase<IdxValVectorData<T>>
{
public:
    void fill(const QJsonObject &object) override
    {
        if (!hasJsonValue(object, "value"))
            return;
        readJsonObjectList(value, object, "value");
    }

    QJsonObject save() const override
    {
        QJsonObject object;
        writeJsonObjectList(value, object, "value", value.size());
        return object;
    }

    JsonRecordList<IdxValData<T>> value;
};

// A new payload (count 0) with a new pair for each of the first count pairs.
// A count beyond the vector takes the whole vector.
template<typename T>
IdxValVectorData<T> *makeIdxValVectorData(const QVector<IdxVal<T>> &pairs, int count)
{
    auto *data = new IdxValVectorData<T>;
    const int n = std::clamp(count, 0, int(pairs.size()));
    data->value.reserve(n);
    for (int i = 0; i < n; ++i)
        data->value.append(QSharedDataPointer<IdxValData<T>>(new IdxValData<T>(pairs.at(i))));
    return data;
}

extern template class IdxValData<bool>;
extern template class IdxValData<quint8>;
extern template class IdxValVectorData<bool>;
extern template class IdxValVectorData<quint8>;

} // namespace Quor::Ferlo::Zenkot
