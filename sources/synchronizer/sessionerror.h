#pragma once

#include <QString>

namespace Quor::Ferlo::Synchronizer {

// A transfer-control operation of a session was refused ("wrong isPaused",
// "wrong kpz type"). Thrown before anything changes, so the session is as it
// was. Deliberately no std::exception: only session callers catch it.
class SessionError
{
public:
    explicit SessionError(const QString &message)
        : m_message(message)
    {
    }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace Quor::Ferlo::Synchronizer
