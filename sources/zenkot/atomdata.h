#pragma once

#include "json/jsonreaders.h"
#include "zenkot/atomjson.h"
#include "zenkot/syndatabase.h"

namespace Quor::Ferlo::Zenkot {

// A payload of one plain or Qt value: {"value": v}. A missing "value" is
// reported ("not exists") and gives T's default; a mistyped one is reported by
// the converter and gives its fallback (NaN for double, not 0).
template<typename T>
class AtomData : public XSynDataBase<AtomData<T>>
{
public:
    AtomData() : value() {}
    explicit AtomData(const T &value) : value(value) {}

    void fill(const QJsonObject &object) override { value = readJsonValue<T>(object, "value", true); }
    QJsonObject save() const override { return QJsonObject{{QStringLiteral("value"), atomToJson(value)}}; }
    void writeJson(JsonTextWriter &writer) const override
    {
        writer.beginObject();
        writer.key(QLatin1String("value"));
        writeAtom(writer, value);
        writer.endObject();
    }

    T value;
};

// A new payload (count 0) holding a copy of value.
template<typename T>
AtomData<T> *makeAtomData(const T &value)
{
    return new AtomData<T>(value);
}

// The atoms the protocol carries; compiled once in the library.
extern template class AtomData<QJsonArray>;
extern template class AtomData<QJsonValue>;
extern template class AtomData<QJsonObject>;
extern template class AtomData<QGenericSurface>;
extern template class AtomData<QUrl>;
extern template class AtomData<QString>;
extern template class AtomData<QRGBBase>;
extern template class AtomData<QDateTime>;
extern template class AtomData<QRGBWhite>;
extern template class AtomData<QTestInfo>;
extern template class AtomData<qint8>;
extern template class AtomData<bool>;
extern template class AtomData<double>;
extern template class AtomData<quint8>;
extern template class AtomData<qint32>;
extern template class AtomData<quint32>;
extern template class AtomData<qint16>;
extern template class AtomData<quint16>;

} // namespace Quor::Ferlo::Zenkot
