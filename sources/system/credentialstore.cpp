/*
 * Turns the secrets map into the JSON object of strings and back, and gives the in-memory store
 * its save.
 */
#include "system/credentialstore.h"

namespace Quor::Ferlo::System {

CredentialStore::~CredentialStore() = default;

CredentialStore::Secrets CredentialStore::secretsFromJson(const QJsonObject &object)
{
    Secrets secrets;
    for (auto it = object.begin(); it != object.end(); ++it)
        secrets.insert(it.key(), it.value().toString());
    return secrets;
}

QJsonObject CredentialStore::secretsToJson(const Secrets &secrets)
{
    QJsonObject object;
    for (auto it = secrets.begin(); it != secrets.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

bool MemoryCredentialStore::save(const Secrets &secrets)
{
    // A refused save leaves the kept map and the count untouched, so saveCount() counts only
    // successful saves.
    if (m_failing)
        return false;
    m_secrets = secrets;
    ++m_saves;
    return true;
}

} // namespace Quor::Ferlo::System
