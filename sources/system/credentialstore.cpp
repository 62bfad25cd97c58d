#include "system/credentialstore.h"

namespace Quor::Ferlo::System {

CredentialStore::~CredentialStore() = default;

bool MemoryCredentialStore::save(const Secrets &secrets)
{
    if (m_failing)
        return false;
    m_secrets = secrets;
    ++m_saves;
    return true;
}

} // namespace Quor::Ferlo::System
