#pragma once

#include "json/clonable.h"
#include "json/jsonitem.h"

namespace Quor::Ferlo::Zenkot {

// The typed payload of a request or value item: the item's "data" object,
// whose value sits under the key "value". Payloads are shared (a new one has
// count 0; the item holding it owns it) and are not changed once handed to an
// item: a holder that needs a different payload clones it first. fill never
// throws for bad content; it reports and takes defaults.
class SynDataBase : public JsonItem, public QClonable
{
public:
    ~SynDataBase() override;
};

// Gives payload class T (deriving from XSynDataBase<T>) its clone: a member-
// wise copy, count 0.
template<typename T>
using XSynDataBase = QXClonable<T, SynDataBase>;

} // namespace Quor::Ferlo::Zenkot

FERLO_CLONABLE_HOLDER(Quor::Ferlo::Zenkot::SynDataBase)
