#pragma once

#include "system/credentialstore.h"

namespace Quor::Ferlo::System {

// Keeps the secrets in a JSON file readable and writable only by the user
// (mode 0600), replaced atomically on every save. Used where no secret
// service answers.
class FileCredentialStore : public CredentialStore
{
public:
    explicit FileCredentialStore(const QString &fileName);

    QString fileName() const { return m_fileName; }

    Secrets load() override;
    // An empty map removes the file.
    bool save(const Secrets &secrets) override;

    // "pavik.credentials" in the per-user configuration location.
    static QString defaultFileName();

private:
    QString m_fileName;
};

} // namespace Quor::Ferlo::System
