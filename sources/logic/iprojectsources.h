#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class QObject;

namespace Quor::Ferlo::Logic {

// The keeper of the project-source record as the UI session sees it. The UI
// shell implements it (QmlGlobal); the session sits below the shell, so it
// knows the keeper only through this interface.
//
// Records of the recent lists carry no password, only the lists' "hasPass"
// flag: the session asks passwordFor() when it connects.
class IProjectSources
{
public:
    virtual ~IProjectSources() = default;

    // The object that emits projectSettingsChanged() whenever the record is replaced.
    virtual QObject *sourcesObject() = 0;
    // The current project-source record.
    virtual QJsonObject projectSettings() const = 0;
    // The record becomes the cloud project of this code.
    virtual void setProjectCloud(const QString &code) = 0;
    // Announces the current record again (projectSettingsChanged), so that
    // it is applied once more, e.g. on resume after an interrupted load.
    virtual void announceProjectSettings() = 0;
    // Stores the current source as the one to load at the next start.
    virtual void saveSettings() = 0;

    // The password of a "broker" or "server" record: a "pass" the record
    // carries itself (a broker URL), the one typed for this server when it
    // was chosen, else the credential store's for the entry's identity.
    // Empty for other records and when none is known.
    virtual QString passwordFor(const QJsonObject &record) const = 0;

    // Naming after a successful load: the entry gets the project's title
    // and moves to the front of its list (and becomes current).
    virtual void nameCloudProject(const QString &name, const QString &key) = 0;
    virtual void nameFileProject(const QString &name, const QString &path) = 0;
    virtual void nameIotProject(const QString &name, const QString &host, int port) = 0;
    virtual void nameServerProject(const QString &name, const QString &ip, int port) = 0;
    // The server list and its current entry, which names a loaded server.
    virtual QJsonArray serversRecent() const = 0;
    virtual int currentServer() const = 0;
    // A loaded "auth" record and its user service, kept for the next start.
    virtual void setAuthParams(const QJsonObject &params) = 0;
    virtual void setCurrentAuthUrl(const QString &url) = 0;
};

} // namespace Quor::Ferlo::Logic
