#pragma once

#include "bam/attributes/fieldtable.h"
#include "json/jsonitem.h"
#include "json/jsonobject.h"

#include <type_traits>

// The two shapes every descriptor and nested record takes; the records only
// declare their fields and their table (FERLO_FIELD_TABLE).
namespace Quor::Ferlo::Bam {

// A descriptor: a small JsonItem mixed into attribute and nested records as an
// extra base, so that its keys are read by one piece of code and a consumer can
// cross-cast any record to it. D declares ownFields(). Holds no count: it lives
// inside the record that derives from it. save keeps the throwing default.
template<typename D>
class DescriptorTemplate : public JsonItem
{
public:
    void fill(const QJsonObject &object) override { readFields(static_cast<D &>(*this), D::ownFields(), object); }
    void describeInto(QJsonObject &out) const { showFields(static_cast<const D &>(*this), D::ownFields(), out); }
};

namespace detail {

// Bases are descriptors, or plain JsonItem for a record with none.
template<typename Base, typename Self>
void fillBase(Self &self, const QJsonObject &object)
{
    if constexpr (!std::is_same_v<Base, JsonItem>)
        self.Base::fill(object);
}

template<typename Base, typename Self>
void describeBase(const Self &self, QJsonObject &out)
{
    if constexpr (!std::is_same_v<Base, JsonItem>)
        self.Base::describeInto(out);
}

} // namespace detail

// A nested record: reference-counted and clonable (JsonObject<T>), created
// empty and filled once, then held by QSharedDataPointer<T>. Reads the keys of
// its bases in base order, then its own (T::ownFields, none by default).
template<typename T, typename... Bases>
class NestedTemplate : public Bases..., public JsonObject<T>
{
public:
    void fill(const QJsonObject &object) override
    {
        (detail::fillBase<Bases>(*this, object), ...);
        readFields(static_cast<T &>(*this), T::ownFields(), object);
    }

    // The record's values keyed as in JSON; for logs and tests, not a save.
    QJsonObject describe() const
    {
        QJsonObject out;
        (detail::describeBase<Bases>(*this, out), ...);
        showFields(static_cast<const T &>(*this), T::ownFields(), out);
        return out;
    }

    static const FieldTable<T> &ownFields()
    {
        static const FieldTable<T> none;
        return none;
    }
};

} // namespace Quor::Ferlo::Bam
