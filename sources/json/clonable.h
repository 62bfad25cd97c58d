#pragma once

#include <QSharedData>
#include <QSharedDataPointer>

namespace Quor::Ferlo {

// A shared record that can copy itself without knowing its own type: the base
// of every record held by QSharedDataPointer. The count (from QSharedData)
// starts at 0 in a new object and in every copy; the holders own the object
// and the last one deletes it through the virtual destructor.
class QClonable : public QSharedData
{
public:
    // A new heap copy of the most-derived object, count 0; the caller owns it.
    virtual QClonable *clone() const = 0;
    virtual ~QClonable();
};

// Implements clone for record type T, which must derive from
// QXClonable<T, Base>; Base is QClonable or a polymorphic base derived from
// it, whose constructors T's base inherits. The copy is T's copy constructor
// (member-wise: shared Qt values, field shells and nested records are shared,
// not duplicated).
template<typename T, typename Base = QClonable>
class QXClonable : public Base
{
public:
    using Base::Base;
    QClonable *clone() const override { return new T(static_cast<const T &>(*this)); }
};

// The private copy a holder of T makes when it detaches: a clone of the
// shared object cast back to T, so that a record reached through a base
// keeps its concrete type.
template<typename T>
T *cloneRecord(const T *record)
{
    QClonable *copy = record->clone();
    T *typed = dynamic_cast<T *>(copy);
    Q_ASSERT(typed);
    return typed;
}

} // namespace Quor::Ferlo

// Makes QSharedDataPointer<Type> detach by cloning instead of copy-constructing
// Type. Needed wherever Type is a polymorphic (possibly abstract) base of the
// records actually held; place it at global scope right after Type's
// declaration, before any holder of Type is written through.
#define FERLO_CLONABLE_HOLDER(Type)                                                 \
    template<>                                                                      \
    inline Type *QSharedDataPointer<Type>::clone()                                  \
    {                                                                               \
        return Quor::Ferlo::cloneRecord<Type>(d);                                   \
    }
