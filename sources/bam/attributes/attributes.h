#pragma once

#include "bam/attributes/recordtemplates.h"
#include "json/clonable.h"
#include "json/jsonitem.h"

#include <QJsonObject>

namespace Quor::Ferlo::Bam {

// The kind-specific settings of a server, manager, provider, enginery or
// subginery, read from the entity's "attributes" object. Abstract: an entity
// holds one through QSharedDataPointer<Attributes> and consumers cast it to the
// concrete record or to one of its descriptors (PowerDesc, GenericDesc, ...).
// Read-only: save keeps the throwing default; fill on this class throws
// "fiil is not possible". The count starts at 0 and counts the holders.
class Attributes : public JsonItem, public QClonable
{
public:
    ~Attributes() override;

    // The record's values keyed as in JSON (secrets masked), for logs and
    // tests. Not a save: records are never written back.
    virtual QJsonObject describe() const;
};

// Gives record T its clone: a heap copy of the whole T that shares the value
// shells and nested records of the source (count 0).
template<typename T>
using XAttributes = QXClonable<T, Attributes>;

// The body of a concrete record T: XAttributes<T> first, then the descriptor
// bases in order. fill reads each descriptor's keys (calling the descriptor's
// own fill directly), then T's own fields (T::ownFields, none by default).
// Being the one override of every base's fill, a call through any descriptor
// reads the whole record.
template<typename T, typename... Descs>
class AttributesTemplate : public XAttributes<T>, public Descs...
{
public:
    void fill(const QJsonObject &object) override
    {
        (Descs::fill(object), ...);
        readFields(static_cast<T &>(*this), T::ownFields(), object);
    }

    QJsonObject describe() const override
    {
        QJsonObject out;
        (Descs::describeInto(out), ...);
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

// Holders of the abstract record detach through clone, keeping the concrete type.
FERLO_CLONABLE_HOLDER(Quor::Ferlo::Bam::Attributes)
