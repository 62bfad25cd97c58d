#pragma once

#include "bam/auth/authenums.h"
#include "json/clonable.h"
#include "json/jsonitem.h"
#include "json/jsonobject.h"
#include "json/valueshell.h"

#include <QExplicitlySharedDataPointer>
#include <QHostAddress>
#include <QSharedDataPointer>
#include <QString>

namespace Quor::Ferlo::Auth {

// How a project of the user service is reached. Abstract and read-only; the
// concrete kind is chosen by the entry's type.
class ConnectionParams : public JsonItem, public QClonable
{
public:
    ~ConnectionParams() override;
};

// Gives parameters T their clone: a heap copy of T, count 0.
template<typename T>
using XConnectionParams = QXClonable<T, ConnectionParams>;

class CloudConnectionParams : public XConnectionParams<CloudConnectionParams>
{
public:
    void fill(const QJsonObject &object) override;

    QString code; // "code", required
};

// The broker of a Tolvex server. The password is held for the connection only;
// these records are never written back.
class TolvexConnectionParams : public XConnectionParams<TolvexConnectionParams>
{
public:
    void fill(const QJsonObject &object) override;

    QHostAddress host;                   // "host", required; a host name gives a null address
    quint16 port = 0;                    // "port", required
    quint16 webport = 0;                 // "webport", required
    QString login;                       // "login", required
    QString password;                    // "password", required
    QSharedDataPointer<QValueShell<bool>> ssl; // "ssl", optional
};

// One project entry of the user service.
class ServiceInfo : public JsonItem, public JsonObject<ServiceInfo>
{
public:
    // Never throws. "connection_params" is read only when it is an object and
    // the type names a parameter kind; otherwise the parameters stay.
    void fill(const QJsonObject &object) override;

    const ConnectionParams *connectionParams() const { return m_connectionParams.data(); }
    // The parameters for writing: shared ones are cloned first.
    ConnectionParams *mutableConnectionParams();
    // Takes a share of params (which may be null) and releases the old ones.
    void setConnectionParams(ConnectionParams *params);

    QSharedDataPointer<QValueShell<int>> project_id; // "project_id", optional
    QString name;                                     // "name", required
    ProjectType::Enum type = ProjectType::cloud;      // "type", required

private:
    QExplicitlySharedDataPointer<ConnectionParams> m_connectionParams; // "connection_params"
};

// The project source the session opens for an entry: {"type": "cloud",
// "path": code}, the broker source of Tolvex parameters, or {} for any other
// combination of type and parameters.
QJsonObject projectSource(const ServiceInfo &info);

} // namespace Quor::Ferlo::Auth

FERLO_CLONABLE_HOLDER(Quor::Ferlo::Auth::ConnectionParams)
