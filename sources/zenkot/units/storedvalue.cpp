/*
 * Resets and stamps the quality of a stored value; reset() ends in the virtual clearValue(), so
 * the same call also empties the typed value and any history of the derived class.
 */
#include "zenkot/units/storedvalue.h"

namespace Quor::Ferlo {

IStoredValueBase::~IStoredValueBase() = default;

void IStoredValueBase::reset()
{
    m_state = StoreType::IsEmpty;
    m_inconsistent = false;
    m_timestamp = QDateTime();
    clearValue();
}

void IStoredValueBase::setStamp(const QDateTime &time, bool valid, bool inconsistent)
{
    m_state = valid ? StoreType::IsValid : StoreType::IsInvalid;
    m_inconsistent = inconsistent;
    m_timestamp = time;
}

void IStoredValueWeak::reset()
{
    IStoredValueBase::reset();
    m_requestPending = false;
}

template class StoredValueBase<double>;
template class StoredValueBase<unsigned int>;

} // namespace Quor::Ferlo
