#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

namespace Quor::Ferlo::Synchronizer {

// Where the gateway service takes its project from; the numbers equal those
// of the session's project types for the same sources.
class ZlxSrcType
{
    Q_GADGET
public:
    enum Enum : int {
        UNKNOWN = -1,
        EMBEDDED = 0, // a resource path
        FILE = 1,     // a file path
        CLOUD = 2,    // an HTTPS URL of cloud storage
        BROKER = 3,   // an MQTT broker URL
    };
    Q_ENUM(Enum)

    // The key name, e.g. "BROKER"; null for a value without one.
    static QString key(Enum type);
};

// Where a transport client connects. A client copies a valid record once and
// uses it for every (re)connection of its one transfer.
class StartupPrms
{
public:
    virtual bool isValid() const = 0;
    virtual void clear() = 0;
    virtual ~StartupPrms() {}
};

class TcpStartupPrms : public StartupPrms
{
public:
    TcpStartupPrms() = default;
    TcpStartupPrms(const QHostAddress &address, quint16 port, bool useProxy)
        : address(address), port(port), useProxy(useProxy) {}

    bool isValid() const override { return !address.isNull() && port != 0; }
    // useProxy stays.
    void clear() override { address.clear(); port = 0; }

    QHostAddress address;
    quint16 port = 0;
    bool useProxy = false; // false: the socket connects without a proxy
};

class ZlxStartupPrms : public StartupPrms
{
public:
    ZlxStartupPrms() = default;
    ZlxStartupPrms(ZlxSrcType::Enum type, const QString &location, const QString &password, bool useProxy, int attempts)
        : type(type), location(location), password(password), useProxy(useProxy), attempts(attempts) {}

    // An empty location passes; only a null one does not.
    bool isValid() const override { return type != ZlxSrcType::UNKNOWN && !location.isNull(); }
    void clear() override;

    ZlxSrcType::Enum type = ZlxSrcType::UNKNOWN;
    QString location;
    QString password;
    bool useProxy = false;
    int attempts = 1;
};

class WebStartupPrms : public StartupPrms
{
public:
    WebStartupPrms() = default;
    explicit WebStartupPrms(const QUrl &url, bool useProxy = false) : url(url), useProxy(useProxy) {}

    bool isValid() const override { return !url.isEmpty(); }
    // useProxy stays.
    void clear() override { url.clear(); }

    QUrl url;
    bool useProxy = false;
};

} // namespace Quor::Ferlo::Synchronizer
