#pragma once

#include "bam/entity.h"
#include "json/clonable.h"

#include <QExplicitlySharedDataPointer>


namespace Quor::Ferlo::Synchronizer {
class IKiroManager;
}

namespace Quor::Ferlo::Logic::Entities {

// The attribute block of a record when it is of type A, else null.
template<typename A>
const A *attributesOf(const Bam::Entity &record)
{
    return dynamic_cast<const A *>(record.attributes().constData());
}

// A shell (Base: EquipmentShell or HardwareShell) bound to a private copy of
// its project record R. The copy shares the record's nested parts with the
// project and is released with the last holder; the project is never written.
template<typename Base, typename R>
class RecordShellTemplate : public Base
{
public:
    using Record = R;

    RecordShellTemplate(const R *record, Synchronizer::IKiroManager *session)
        : Base(record ? record->id : 0, record ? record->key : QUuid(), record ? record->name : QString(), session)
        , m_record(record ? cloneRecord<R>(record) : new R)
    {
    }

    Bam::EntityType::Enum entityType() const override { return R::section; }
    QString entityName() const override { return m_record->displayName(); }

    const R &record() const { return *m_record; }

protected:
    // The copy, detached from nothing else: a kind that edits its attributes
    // edits only its own record.
    R &mutableRecord() { return *m_record; }

private:
    QExplicitlySharedDataPointer<R> m_record;
};

// A shell with a pointer to its record's attribute block of type A (null when
// the record has none of that type).
template<typename Shell, typename A>
class AttributedShell : public Shell
{
public:
    using Attributes = A;
    using Shell::Shell;

    const A *attributes() const { return m_attributes; }

protected:
    // The attributes to write to: the record copy's own block, detached from
    // the project's on first use (attributes() then follows it); null when
    // the record's block is of another type.
    A *writableAttributes()
    {
        m_attributes = dynamic_cast<A *>(this->mutableRecord().mutableAttributes());
        return const_cast<A *>(m_attributes);
    }

private:
    // Set by every inherited constructor once the record copy exists.
    const A *m_attributes = attributesOf<A>(this->record());
};

} // namespace Quor::Ferlo::Logic::Entities
