#pragma once

#include <QString>

namespace Quor::Ferlo {

// The one exception of the serialisation layer: a record that cannot read or
// write itself, or a project section document without its section key.
// Deliberately not a std::exception, so handlers of standard exceptions let
// it pass; thrown by value.
class JsonError
{
public:
    explicit JsonError(const QString &message) : m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace Quor::Ferlo
