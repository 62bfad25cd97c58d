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

// A shell (Base: EquipmentShell or HardwareShell) bound to its project
// record R: shared with the project while neither writes it, a private copy
// (sharing the record's nested parts) once the kind writes its own; a record
// nobody holds is copied at once. The project is never written: a project
// that writes a shared record detaches its own copy.
template<typename Base, typename R>
class RecordShellTemplate : public Base
{
public:
    using Record = R;

    RecordShellTemplate(const R *record, Synchronizer::IKiroManager *session)
        : Base(record ? record->id : 0, record ? record->key : QUuid(), record ? record->name : QString(), session)
        , m_record(!record ? new R : record->ref.loadRelaxed() > 0 ? const_cast<R *>(record) : cloneRecord<R>(record))
    {
    }

    Bam::EntityType::Enum entityType() const override { return R::section; }
    QString entityName() const override { return m_record->displayName(); }

    const R &record() const { return *m_record; }

protected:
    // The shell's own copy, made on the first write: a kind that edits its
    // attributes edits only its own record.
    R &mutableRecord()
    {
        if (m_record->ref.loadRelaxed() > 1)
            m_record = QExplicitlySharedDataPointer<R>(cloneRecord<R>(m_record.constData()));
        return *m_record;
    }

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
