#pragma once

#include "system/filecredentialstore.h"

namespace Quor::Ferlo::System {

// Keeps the secrets in the desktop's secret service (one item holding the
// whole map) and falls back to a user-only file where no service answers
// within the time limit. Once the service has failed, the rest of the run
// uses the file without asking the service again.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(const QString &fallbackFileName = FileCredentialStore::defaultFileName(),
                                     int timeoutMs = 3000);

    Secrets load() override;
    bool save(const Secrets &secrets) override;

    bool usesKeychain() const { return m_keychain; }

private:
    enum class Result { Ok, NotFound, Failed };
    Result readKeychain(QString *data) const;
    Result writeKeychain(const QString &data) const;
    // The secrets as the text of the keychain item.
    static QString toText(const Secrets &secrets);

    FileCredentialStore m_file;
    int m_timeoutMs;
    bool m_keychain = true;
};

} // namespace Quor::Ferlo::System
