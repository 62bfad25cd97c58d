#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

namespace Quor::Ferlo::System {

// Where the settings keep their secrets (passwords), apart from the settings
// file. The secrets travel as one map from a key to the secret, read once at
// start and written whole after each change, so a slow backend is asked once
// per change rather than once per entry.
class CredentialStore
{
public:
    using Secrets = QHash<QString, QString>;

    virtual ~CredentialStore();

    // Every stored secret; an empty map when nothing is stored or the store
    // cannot be read.
    virtual Secrets load() = 0;

    // Replaces every stored secret; false when the secrets could not be kept.
    virtual bool save(const Secrets &secrets) = 0;

protected:
    // The stored form of the map: a JSON object of strings. A value that is
    // not a string reads as an empty secret.
    static Secrets secretsFromJson(const QJsonObject &object);
    static QJsonObject secretsToJson(const Secrets &secrets);
};

// Keeps the secrets in memory only; for tests and for sharing one map between
// settings objects of one process.
class MemoryCredentialStore : public CredentialStore
{
public:
    Secrets load() override { return m_secrets; }
    bool save(const Secrets &secrets) override;

    Secrets secrets() const { return m_secrets; }
    int saveCount() const { return m_saves; }
    // Makes the following saves fail, as an unavailable backend does.
    void setFailing(bool failing) { m_failing = failing; }

private:
    Secrets m_secrets;
    int m_saves = 0;
    bool m_failing = false;
};

} // namespace Quor::Ferlo::System
