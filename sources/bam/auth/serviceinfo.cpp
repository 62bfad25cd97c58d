/*
 * Reads one project entry from JSON and turns it into the source object a session opens. The
 * entry's type is read first, because it picks which parameter class is built, and that object
 * then fills itself through the virtual fill. Copies of an entry share their parameters until one
 * asks for a writable pointer. projectSource checks both the type and the actual class, so a
 * mismatch between them yields an empty object.
 */
#include "bam/auth/serviceinfo.h"

#include "json/jsonreaders.h"

#include <QDebug>
#include <QJsonObject>

#include <memory>

namespace Quor::Ferlo::Auth {

ConnectionParams::~ConnectionParams() = default;

void CloudConnectionParams::fill(const QJsonObject &object)
{
    code = readJsonValue<QString>(object, "code", true);
}

void TolvexConnectionParams::fill(const QJsonObject &object)
{
    host = readJsonValue<QHostAddress>(object, "host", true);
    port = readJsonValue<quint16>(object, "port", true);
    webport = readJsonValue<quint16>(object, "webport", true);
    login = readJsonValue<QString>(object, "login", true);
    password = readJsonValue<QString>(object, "password", true);
    // A null pointer means the key was absent: {"ssl": false} makes a shell holding false, while a
    // missing key leaves ssl as it was.
    if (object.contains(QLatin1String("ssl")))
        ssl = new QValueShell<bool>(readJsonValue<bool>(object, "ssl", false));
}

void ServiceInfo::fill(const QJsonObject &object)
{
    if (object.contains(QLatin1String("project_id")))
        project_id = new QValueShell<int>(readJsonValue<qint32>(object, "project_id", false));
    name = readJsonValue<QString>(object, "name", true);
    type = readJsonValue<ProjectType::Enum>(object, "type", true);

    const QString paramsKey = QStringLiteral("connection_params");
    if (!object.contains(paramsKey))
        return;
    const QJsonValue value = object.value(paramsKey);
    if (!value.isObject()) {
        QMessageLogger(nullptr, 0, nullptr).warning() << QStringLiteral("connection_params is not object");
        return;
    }
    // The unique_ptr owns the record until it is filled, so leaving early keeps the earlier
    // parameters.
    std::unique_ptr<ConnectionParams> params;
    switch (type) {
    case ProjectType::cloud:
        params = std::make_unique<CloudConnectionParams>();
        break;
    case ProjectType::tolvex:
        params = std::make_unique<TolvexConnectionParams>();
        break;
    default:
        return;
    }
    params->fill(value.toObject());
    // The released record has count 0, and assigning it raises that to 1 and drops the share in
    // the old one.
    m_connectionParams = params.release();
}

ConnectionParams *ServiceInfo::mutableConnectionParams()
{
    // An explicitly shared pointer doesn't detach by itself, so the clone is made by hand. With
    // two holders the count is 2: this one moves to a clone and the other keeps the original. Null
    // stays null.
    if (m_connectionParams && m_connectionParams->ref.loadRelaxed() > 1)
        m_connectionParams = cloneRecord<ConnectionParams>(m_connectionParams.constData());
    return m_connectionParams.data();
}

void ServiceInfo::setConnectionParams(ConnectionParams *params)
{
    // Assigning the held parameters again is a no-op.
    m_connectionParams = params;
}

QJsonObject projectSource(const ServiceInfo &info)
{
    const ConnectionParams *params = info.connectionParams();
    if (info.type == ProjectType::cloud) {
        // The cast also gives null for null parameters, so an entry without any falls through to
        // the empty object.
        if (const auto *cloud = dynamic_cast<const CloudConnectionParams *>(params))
            return QJsonObject{{QStringLiteral("type"), QStringLiteral("cloud")}, {QStringLiteral("path"), cloud->code}};
    } else if (info.type == ProjectType::tolvex) {
        if (const auto *tolvex = dynamic_cast<const TolvexConnectionParams *>(params)) {
            // A null host is written as an empty string, and an absent ssl as false.
            return QJsonObject{
                {QStringLiteral("type"), QStringLiteral("broker")},
                {QStringLiteral("host"), tolvex->host.isNull() ? QString() : tolvex->host.toString()},
                {QStringLiteral("port"), int(tolvex->port)},
                {QStringLiteral("webport"), int(tolvex->webport)},
                {QStringLiteral("user"), tolvex->login},
                {QStringLiteral("pass"), tolvex->password},
                {QStringLiteral("ssl"), tolvex->ssl ? tolvex->ssl->value : false},
            };
        }
    }
    return QJsonObject();
}

} // namespace Quor::Ferlo::Auth
