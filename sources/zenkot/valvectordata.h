#pragma once

#include "json/jsonlists.h"
#include "json/jsonreaders.h"
#include "zenkot/syndatabase.h"

#include <QByteArray>
#include <QVector>

namespace Quor::Ferlo::Zenkot {

// A payload of a list of numbers: {"value": [n, ...]}, [] when empty. Every
// entry holds a value. An absent or null "value" reads as nothing, silently;
// reading appends. Copies share the holders.
template<typename T>
class ValVectorData : public XSynDataBase<ValVectorData<T>>
{
public:
    void fill(const QJsonObject &object) override
    {
        if (!hasJsonValue(object, "value"))
            return;
        readJsonValueList(value, object, "value");
    }

    QJsonObject save() const override
    {
        QJsonObject object;
        writeJsonValueList(value, object, "value", value.size());
        return object;
    }

    JsonValueList<T> value;
};

// A new payload (count 0) of the first count values, each in a new holder. A
// count beyond the vector takes the whole vector.
ValVectorData<quint8> *makeValVectorData(const QVector<quint8> &values, int count);

// Appends one new holder per byte, in order, however many bytes there are.
void appendByteShells(JsonValueList<quint8> &shells, const QByteArray &bytes);

extern template class ValVectorData<quint8>;

} // namespace Quor::Ferlo::Zenkot
