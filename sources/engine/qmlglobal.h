#pragma once

#include "logic/iprojectsources.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QString>

#include <functional>

class QClipboard;

namespace Quor::Ferlo::System {
class CoreOptions;
}

namespace Quor::Ferlo::Engine {

// The user's side of project sources, published to QML as "Global": the
// current project-source record ({"type": ..., ...}) and its type, the
// writers the preferences pages call when the user picks a source, the
// recent lists of every source kind (kept by CoreOptions in the settings
// file, read on demand, never cached here), and the cloud key found on the
// clipboard.
//
// Every writer replaces the whole record and emits projectSettingsChanged,
// also when the record is the same: the session loads again. Records of the
// broker and server lists carry the lists' "hasPass" flag, never a password;
// a password typed for a server at load time is held in memory only and
// handed to the session through passwordFor().
//
// Main thread only.
class QmlGlobal : public QObject, public Logic::IProjectSources
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "QmlGlobal")
    Q_PROPERTY(QString projectType READ projectType NOTIFY projectSettingsChanged)
    Q_PROPERTY(QJsonArray cloudRecent READ cloudRecent NOTIFY cloudRecentChanged)
    Q_PROPERTY(QJsonArray serversRecent READ serversRecent NOTIFY serversRecentChanged)
    Q_PROPERTY(QJsonArray filesRecent READ filesRecent NOTIFY filesRecentChanged)
    Q_PROPERTY(QJsonArray iotRecent READ iotRecent NOTIFY iotRecentChanged)
    Q_PROPERTY(QJsonArray authRecent READ authRecent NOTIFY authRecentChanged)
    Q_PROPERTY(QString currentAuthUrl READ currentAuthUrl NOTIFY currentAuthUrlChanged)
    Q_PROPERTY(QString currentCloudKey READ currentCloudKey WRITE setCurrentCloudKey NOTIFY currentCloudKeyChanged)
    Q_PROPERTY(int currentServer READ currentServer WRITE setCurrentServer NOTIFY currentServerChanged)
    Q_PROPERTY(int currentFileProject READ currentFileProject NOTIFY currentFileProjectChanged)
    Q_PROPERTY(int currentIotProject READ currentIotProject NOTIFY currentIotProjectChanged)
    Q_PROPERTY(QString clipBoardCloudKey READ clipBoardCloudKey WRITE setClipBoardCloudKey NOTIFY clipBoardCloudKeyChanged)
    Q_PROPERTY(QJsonObject authParams READ authParams WRITE setAuthParams NOTIFY authParamsChanged)

public:
    // Lets the user pick a project file: start folder and name filter in,
    // the chosen path out (empty when cancelled); on acceptance the chooser
    // stores the dialog's final folder in *startDir.
    using FileChooser = std::function<QString(QDir *startDir, const QString &nameFilter)>;

    explicit QmlGlobal(QObject *parent = nullptr);
    ~QmlGlobal() override;

    // The instance of the running view (the first one constructed); null
    // before the view exists.
    static QmlGlobal *instance();

    // Replaces the file dialog of selectProjectFilePath (tests script it);
    // an empty chooser restores the dialog.
    static void setFileChooser(FileChooser chooser);

    // Logic::IProjectSources
    QObject *sourcesObject() override { return this; }
    QJsonObject projectSettings() const override { return m_projectSettings; }
    void announceProjectSettings() override;
    QString passwordFor(const QJsonObject &record) const override;
    void nameCloudProject(const QString &name, const QString &key) override;
    void nameServerProject(const QString &name, const QString &ip, int port) override;
    void nameFileProject(const QString &name, const QString &path) override;
    void nameIotProject(const QString &name, const QString &host, int port) override;

    QString projectType() const { return m_projectType; }
    QJsonArray cloudRecent() const;
    QJsonArray serversRecent() const override;
    QJsonArray filesRecent() const;
    QJsonArray iotRecent() const;
    QJsonArray authRecent() const;
    QString currentAuthUrl() const;
    QString currentCloudKey() const;
    int currentServer() const override;
    int currentFileProject() const;
    int currentIotProject() const;
    QString clipBoardCloudKey() const { return m_clipBoardCloudKey; }
    QJsonObject authParams() const;

    void setCurrentCloudKey(const QString &key);
    void setCurrentServer(int index);
    void setClipBoardCloudKey(const QString &text);
    // Kept without the broker password of its entry.
    void setAuthParams(const QJsonObject &params) override;
    void setCurrentAuthUrl(const QString &url) override;

    // C++ only: the single-broker settings.
    QString projectBrokerPassword() const { return m_projectBrokerPassword; }

    Q_INVOKABLE QString projectEmbedded() const { return m_projectEmbedded; }
    Q_INVOKABLE QString projectFile() const { return m_projectFile; }
    Q_INVOKABLE QString selectProjectFilePath();
    // A project file the user picked (a file URL or a path): remembered in
    // the recent files and loaded.
    Q_INVOKABLE void openProjectFile(const QUrl &url);
    Q_INVOKABLE QString projectCloud() const { return m_projectCloud; }
    Q_INVOKABLE void addCloudProject(const QString &key);
    Q_INVOKABLE void changeCloudProject(const QString &oldKey, const QString &newKey);
    Q_INVOKABLE void delCloudProject(const QString &key);
    Q_INVOKABLE void addServerProject(const QString &host, int port, const QString &pass, const QString &name,
                                      bool checkPass);
    Q_INVOKABLE void delServerProject(const QString &host, int port);
    // An empty newPass without checkPass keeps the stored password (QML never
    // sees it); with checkPass no password is kept.
    Q_INVOKABLE void changeServerProject(const QString &host, int port, const QString &newHost, int newPort,
                                         const QString &newPass, bool checkPass);
    Q_INVOKABLE void addFileProject(const QString &path);
    // An index outside the list is ignored.
    Q_INVOKABLE void changeFileProject(int idx, const QString &path);
    Q_INVOKABLE QString projectBrokerHost() const { return m_projectBrokerHost; }
    Q_INVOKABLE uint projectBrokerPort() const { return uint(m_projectBrokerPort); }
    Q_INVOKABLE QString projectBrokerUserName() const { return m_projectBrokerUserName; }
    Q_INVOKABLE bool projectBrokerSSL() const { return m_projectBrokerSSL; }
    Q_INVOKABLE QString authUrl() const { return m_authUrl; }
    // An index outside the list is ignored.
    Q_INVOKABLE void delFileProject(int idx);
    Q_INVOKABLE void addIotProject(const QString &host, int port, int webport, const QString &user,
                                   const QString &pass, bool useSSL);
    // An index outside the list is ignored; an empty pass keeps the stored password.
    Q_INVOKABLE void changeIotProject(int idx, const QString &host, int port, int webport, const QString &user,
                                      const QString &pass, bool useSSL);
    Q_INVOKABLE void delIotProject(int idx);
    Q_INVOKABLE void saveSettings() override;
    Q_INVOKABLE bool fileExists(const QString &path) const;
    Q_INVOKABLE void addAuthUrl(const QString &url);
    Q_INVOKABLE void delAuthUrl(uint idx);
    Q_INVOKABLE void setAuthName(const QString &name, const QString &url);
    // The entry is kept without its broker password.
    Q_INVOKABLE void loadAuthProject(const QString &url, const QJsonObject &data);

public slots:
    void clipBoardChanged();
    // Hooks of the centred modal bar (shown, hidden); nothing to do here.
    void sdfwLock();
    void fwLock();
    void unsetProject();
    void setProjectEmbedded(const QString &name);
    // A "file:///" URL becomes its path with one leading slash.
    void setProjectFile(const QString &path);
    void setProjectCloud(const QString &code) override;
    // An index outside the broker list is ignored.
    void setProjectBroker(int idx);
    // selectedPass, when not empty, is held for this server in memory only.
    void setProjectServer(const QString &ip, int selectedPort, const QString &selectedPass, bool checkPass);

signals:
    void projectSettingsChanged();
    void filesRecentChanged();
    void currentFileProjectChanged();
    void cloudRecentChanged();
    void currentCloudKeyChanged();
    void iotRecentChanged();
    void currentIotProjectChanged();
    void serversRecentChanged();
    void currentServerChanged();
    void clipBoardCloudKeyChanged();
    void authRecentChanged();
    void currentAuthUrlChanged();
    void authParamsChanged();

private:
    System::CoreOptions *options() const;
    void write(const QString &type, const QJsonObject &record);
    // The start-up record of the stored "ProjectType".
    QJsonObject startRecord() const;
    void emitCloudChanged(const QString &keyBefore);

    QPointer<QClipboard> m_clipboard;
    QString m_projectType;
    QJsonObject m_projectSettings;
    QString m_projectEmbedded;
    QString m_projectFile;
    QString m_projectCloud;
    QString m_projectBrokerHost;
    int m_projectBrokerPort = 1883;
    QString m_projectBrokerUserName;
    QString m_projectBrokerPassword;
    QString m_authUrl;
    bool m_projectBrokerSSL = false;
    QDir m_dir;
    QString m_clipBoardCloudKey;
    // The password typed when a server was chosen, for that server only.
    QString m_typedServerIp;
    int m_typedServerPort = 0;
    QString m_typedServerPassword;
};

// Registers QmlGlobal (creatable) and AuthData (uncreatable) in the QML
// module "Ferlo" 1.0.

} // namespace Quor::Ferlo::Engine
