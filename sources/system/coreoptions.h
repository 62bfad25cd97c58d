#pragma once

#include "system/credentialstore.h"
#include "system/optionsui.h"
#include "system/settingsenums.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QSettings>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace Quor::Ferlo::System {

class SettingsReader;

// The client's per-user settings, one object per process, over the INI file
// "pavik.conf" in the per-user configuration location.
//
// Invariants:
// - The constructor reads every key once; afterwards the members are the
//   truth: getters never touch the file, and the file is only written.
// - Loading writes nothing, with one exception: a password still held in
//   clear in the file is moved to the credential store and its field blanked.
// - A setter of a stored value does nothing when the value is unchanged;
//   otherwise it updates the member, emits the change signal and stores the
//   key, flushing at once unless the setter is deferred (the store then writes
//   with its own later write or on destruction).
// - Passwords ("ProjectBrokerPassword", "pass" of "ServersRecent" and
//   "IotRecent", "password" of "EWSAccounts") live only in the credential
//   store. The lists given out carry no password, only a flag ("hasPass",
//   "hasPassword") saying whether one is stored; C++ callers look a password
//   up by the entry's identity.
// - A value of the file that does not parse or lies outside its range is
//   reported and gives the key's default; a list is read up to its cap.
//   A password is taken as it stands in the file, commas, semicolons and
//   bytes that are not UTF-8 included (see IniRawValues::text).
class CoreOptions : public QSettings
{
    Q_OBJECT

    Q_PROPERTY(Quor::Ferlo::System::Oem::Enum oem READ oem CONSTANT)
    Q_PROPERTY(bool start3D READ start3D WRITE setStart3D NOTIFY start3DChanged)
    Q_PROPERTY(bool useExternalBrowser READ useExternalBrowser WRITE setUseExternalBrowser NOTIFY useExternalBrowserChanged)
    Q_PROPERTY(bool mnemoAnimated READ mnemoAnimated WRITE setMnemoAnimated NOTIFY mnemoAnimatedChanged)
    Q_PROPERTY(bool showIntro READ showIntro WRITE setShowIntro NOTIFY showIntroChanged)
    Q_PROPERTY(bool interfaceV5 READ interfaceV5 WRITE setInterfaceV5 NOTIFY interfaceV5Changed)
    Q_PROPERTY(bool devMode READ devMode WRITE setDevMode NOTIFY devModeChanged)
    Q_PROPERTY(Quor::Ferlo::System::ProjectSrc::Enum projectSrc READ projectSrc WRITE setProjectSrc NOTIFY projectSrcChanged)
    Q_PROPERTY(bool showCursor READ showCursor WRITE setShowCursor NOTIFY showCursorChanged)
    Q_PROPERTY(bool showKeys READ showKeys WRITE setShowKeys NOTIFY showKeysChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(Quor::Ferlo::System::LightFilter::Enum lightFilter READ lightFilter WRITE setLightFilter NOTIFY lightFilterChanged)
    Q_PROPERTY(Quor::Ferlo::System::LightSensFilter::Enum lightSensFilter READ lightSensFilter WRITE setLightSensFilter NOTIFY lightSensFilterChanged)
    Q_PROPERTY(Quor::Ferlo::System::LightAreaFilter::Enum lightAreaFilter READ lightAreaFilter WRITE setLightAreaFilter NOTIFY lightAreaFilterChanged)
    Q_PROPERTY(bool showLabels READ showLabels WRITE setShowLabels NOTIFY showLabelsChanged)
    Q_PROPERTY(bool airLabels READ airLabels WRITE setAirLabels NOTIFY airLabelsChanged)
    Q_PROPERTY(bool lightLabels READ lightLabels WRITE setLightLabels NOTIFY lightLabelsChanged)
    Q_PROPERTY(bool showErrorProjectVersion READ showErrorProjectVersion WRITE setShowErrorProjectVersion NOTIFY showErrorProjectVersionChanged)
    Q_PROPERTY(bool useAntialiasing READ useAntialiasing WRITE setUseAntialiasing NOTIFY useAntialiasingChanged)
    Q_PROPERTY(uint antialiasingSamples READ antialiasingSamples WRITE setAntialiasingSamples NOTIFY antialiasingSamplesChanged)
    Q_PROPERTY(float scaleFactor READ scaleFactor WRITE setScaleFactor NOTIFY scaleFactorChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY skinChanged)
    Q_PROPERTY(int graphType READ graphType WRITE setGraphType NOTIFY graphTypeChanged)
    Q_PROPERTY(bool useHelp READ useHelp WRITE setUseHelp NOTIFY useHelpChanged)
    Q_PROPERTY(bool useProxy READ useProxy WRITE setUseProxy NOTIFY useProxyChanged)
    Q_PROPERTY(uint cloudConnectionAttemps READ cloudConnectionAttemps WRITE setCloudConnectionAttemps NOTIFY cloudConnectionAttempsChanged)
    Q_PROPERTY(uint iotConnectionAttemps READ iotConnectionAttemps WRITE setIotConnectionAttemps NOTIFY iotConnectionAttempsChanged)
    Q_PROPERTY(bool useTolvexProto READ useTolvexProto WRITE setUseTolvexProto NOTIFY useTolvexProtoChanged)
    // The log viewer listens on loopback only unless this is set.
    Q_PROPERTY(bool logServerOnAllAddresses READ logServerOnAllAddresses WRITE setLogServerOnAllAddresses NOTIFY logServerOnAllAddressesChanged)
    Q_PROPERTY(bool useInternalChartKey READ useInternalChartKey WRITE setUseInternalChartKey NOTIFY useInternalChartKeyChanged)
    Q_PROPERTY(bool useJSONPacketsInDemo READ useJSONPacketsInDemo WRITE setUseJSONPacketsInDemo NOTIFY useJSONPacketsInDemoChanged)
    Q_PROPERTY(bool useTokenLocationID READ useTokenLocationID WRITE setUseTokenLocationID NOTIFY useTokenLocationIDChanged)
    Q_PROPERTY(QJsonArray cloudRecent READ cloudRecent NOTIFY cloudRecentChanged)
    Q_PROPERTY(bool disableDeviceControl READ disableDeviceControl WRITE setDisableDeviceControl NOTIFY disableDeviceControlChanged)
    Q_PROPERTY(bool enableSwitchTo1D READ enableSwitchTo1D WRITE setEnableSwitchTo1D NOTIFY enableSwitchTo1DChanged)
    Q_PROPERTY(QString clientName READ clientName WRITE setClientName NOTIFY clientNameChanged)
    Q_PROPERTY(QJsonArray ewsAccounts READ ewsAccounts NOTIFY ewsAccountsChanged)
    Q_PROPERTY(QString ewsCurrentAccount READ ewsCurrentAccount WRITE setEwsCurrentAccount NOTIFY ewsCurrentAccountChanged)
    Q_PROPERTY(QJsonObject ewsWithheld READ ewsWithheld NOTIFY ewsWithheldChanged)
    Q_PROPERTY(bool mute READ mute WRITE setMute NOTIFY muteChanged)
    Q_PROPERTY(float baloonScale READ baloonScale WRITE setBaloonScale NOTIFY baloonScaleChanged)
    Q_PROPERTY(bool labelsOnAllLevels READ labelsOnAllLevels WRITE setLabelsOnAllLevels NOTIFY labelsOnAllLevelsChanged)
    Q_PROPERTY(bool laEweryWhere READ laEweryWhere WRITE setLaEweryWhere NOTIFY laEweryWhereChanged)
    Q_PROPERTY(bool ignoreLabelable READ ignoreLabelable WRITE setIgnoreLabelable NOTIFY ignoreLabelableChanged)
    Q_PROPERTY(uint uiHeight READ uiHeight WRITE setUiHeight NOTIFY uiHeightChanged)
    Q_PROPERTY(uint alarmsListSize READ alarmsListSize WRITE setAlarmsListSize NOTIFY alarmsListSizeChanged)
    Q_PROPERTY(bool alarmsHideBar READ alarmsHideBar WRITE setAlarmsHideBar NOTIFY alarmsHideBarChanged)
    Q_PROPERTY(bool eventsHideBar READ eventsHideBar WRITE setEventsHideBar NOTIFY eventsHideBarChanged)
    Q_PROPERTY(int maxLogDataLen READ maxLogDataLen CONSTANT)
    Q_PROPERTY(bool ignoreLoggable READ ignoreLoggable CONSTANT)
    Q_PROPERTY(bool enableEngineryDefaultType READ enableEngineryDefaultType CONSTANT)
    Q_PROPERTY(Quor::Ferlo::System::UnexpectedRowView::Enum unexpectedRowView READ unexpectedRowView CONSTANT)
    Q_PROPERTY(Quor::Ferlo::System::SubgineryColumnView::Enum subgineryColumnView READ subgineryColumnView CONSTANT)
    Q_PROPERTY(Quor::Ferlo::System::CoreOptions::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)

public:
    enum Orientation {
        Landscape = 0,
        LandscapeReverse = 1,
        Portrait = 2,
        PortraitReverse = 3,
        UnSpecified = 4,
    };
    Q_ENUM(Orientation)

    // Opens "pavik.conf" and loads every key; the passwords go to the
    // desktop's secret service, or to a user-only file beside the settings.
    CoreOptions();
    // The same with the given credential store (tests use one in memory).
    explicit CoreOptions(QSharedPointer<CredentialStore> store);
    ~CoreOptions() override;

    // The running application's settings object; null before it exists.
    static CoreOptions *instance();
    // The running options' choice; the newer interface where none are loaded.
    static bool currentInterfaceV5() { return !instance() || instance()->interfaceV5(); }
    // The user interface the settings call up to; not owned, may be null.
    static void setUi(IOptionsUi *ui);
    static IOptionsUi *ui();

    // The full name of the settings file.
    static QString settingsFileName();
    // The language derived from a system locale name when the file names none.
    static QString languageForLocale(const QString &localeName);

    Oem::Enum oem() const { return Oem::Pavik; }
    bool start3D() const { return m_start3D; }
    bool useExternalBrowser() const { return m_useExternalBrowser; }
    bool mnemoAnimated() const { return m_mnemoAnimated; }
    bool showIntro() const { return m_showIntro; }
    bool interfaceV5() const { return m_interfaceV5; }
    bool devMode() const { return m_devMode; }
    ProjectSrc::Enum projectSrc() const { return m_projectSrc; }
    bool showCursor() const { return m_showCursor; }
    bool showKeys() const { return m_showKeys; }
    const QString &language() const { return m_language; }
    LightFilter::Enum lightFilter() const { return m_lightFilter; }
    LightSensFilter::Enum lightSensFilter() const { return m_lightSensFilter; }
    LightAreaFilter::Enum lightAreaFilter() const { return m_lightAreaFilter; }
    bool showLabels() const { return m_showLabels; }
    bool airLabels() const { return m_airLabels; }
    bool lightLabels() const { return m_lightLabels; }
    bool showErrorProjectVersion() const { return m_showErrorProjectVersion; }
    bool useAntialiasing() const { return m_useAntialiasing; }
    uint antialiasingSamples() const { return m_antialiasingSamples; }
    float scaleFactor() const { return m_scaleFactor; }
    bool fullScreen() const { return m_fullScreen; }
    const QString &skin() const { return m_skin; }
    int graphType() const { return m_graphType; }
    bool useHelp() const { return m_useHelp; }
    bool useProxy() const { return m_useProxy; }
    uint cloudConnectionAttemps() const { return m_cloudConnectionAttemps; }
    uint iotConnectionAttemps() const { return m_iotConnectionAttemps; }
    bool useTolvexProto() const { return m_useTolvexProto; }
    bool logServerOnAllAddresses() const { return m_logServerOnAllAddresses; }
    // Password of the Exchange account that completes demo projects: read by
    // C++ only (no QML property, QML gets no passwords) and never logged.
    const QString &demoExchangePassword() const { return m_demoExchangePassword; }
    bool useInternalChartKey() const { return m_useInternalChartKey; }
    bool useJSONPacketsInDemo() const { return m_useJSONPacketsInDemo; }
    bool useTokenLocationID() const { return m_useTokenLocationID; }
    const QJsonArray &cloudRecent() const { return m_cloudRecent; }
    bool disableDeviceControl() const { return m_disableDeviceControl; }
    bool enableSwitchTo1D() const { return m_enableSwitchTo1D; }
    QString clientName() const { return m_clientName; }
    QJsonArray ewsAccounts() const { return m_ewsAccounts; }
    QString ewsCurrentAccount() const { return m_ewsCurrentAccount; }
    bool mute() const { return m_mute; }
    float baloonScale() const { return float(m_baloonScale); }
    bool labelsOnAllLevels() const { return m_labelsOnAllLevels; }
    bool laEweryWhere() const { return m_laEweryWhere; }
    bool ignoreLabelable() const { return m_ignoreLabelable; }
    uint uiHeight() const { return m_uiHeight; }
    uint alarmsListSize() const { return m_alarmsListSize; }
    bool alarmsHideBar() const { return m_alarmsHideBar; }
    bool eventsHideBar() const { return m_eventsHideBar; }
    int maxLogDataLen() const { return m_maxLogDataLen; }
    bool ignoreLoggable() const { return m_ignoreLoggable; }
    bool enableEngineryDefaultType() const { return m_enableEngineryDefaultType; }
    UnexpectedRowView::Enum unexpectedRowView() const { return m_unexpectedRowView; }
    SubgineryColumnView::Enum subgineryColumnView() const { return m_subgineryColumnView; }
    Orientation orientation() const { return m_orientation; }

    void setStart3D(bool value);
    void setUseExternalBrowser(bool value);
    void setMnemoAnimated(bool value);
    void setShowIntro(bool value);
    void setInterfaceV5(bool value);
    void setDevMode(bool value);
    void setProjectSrc(ProjectSrc::Enum value);
    void setShowCursor(bool value);
    void setShowKeys(bool value);
    void setLanguage(const QString &value);
    void setLightFilter(LightFilter::Enum value);
    void setLightSensFilter(LightSensFilter::Enum value);
    void setLightAreaFilter(LightAreaFilter::Enum value);
    void setShowLabels(bool value);
    void setAirLabels(bool value);
    void setLightLabels(bool value);
    void setShowErrorProjectVersion(bool value);
    void setUseAntialiasing(bool value);
    void setAntialiasingSamples(uint value);
    void setScaleFactor(float value);
    void setFullScreen(bool value);
    void setSkin(const QString &value);
    void setGraphType(int value);
    void setUseHelp(bool value);
    void setUseProxy(bool value);
    void setCloudConnectionAttemps(uint value);
    void setIotConnectionAttemps(uint value);
    void setUseTolvexProto(bool value);
    void setLogServerOnAllAddresses(bool value);
    void setDemoExchangePassword(const QString &value);
    void setUseInternalChartKey(bool value);
    void setUseJSONPacketsInDemo(bool value);
    void setUseTokenLocationID(bool value);
    void setDisableDeviceControl(bool value);
    void setEnableSwitchTo1D(bool value);
    void setClientName(const QString &value);
    void setEwsCurrentAccount(const QString &account);
    void setMute(bool value);
    // The scale is kept as a whole percentage: the value is cut toward zero.
    void setBaloonScale(float value);
    void setLabelsOnAllLevels(bool value);
    void setLaEweryWhere(bool value);
    void setIgnoreLabelable(bool value);
    void setUiHeight(uint value);
    void setAlarmsListSize(uint value);
    void setAlarmsHideBar(bool value);
    void setEventsHideBar(bool value);
    void setOrientation(Orientation value);

    // Accessors not exposed to QML.
    const QString &projectType() const { return m_projectType; }
    void setProjectType(const QString &value);
    const QString &projectFile() const { return m_projectFile; }
    void setProjectFile(const QString &value);
    const QString &embeddedProject() const { return m_embeddedProject; }
    void setEmbeddedProject(const QString &value);
    const QString &projectBrokerHost() const { return m_projectBrokerHost; }
    void setProjectBrokerHost(const QString &value);
    uint projectBrokerPort() const { return m_projectBrokerPort; }
    void setProjectBrokerPort(uint value);
    const QString &projectBrokerUserName() const { return m_projectBrokerUserName; }
    void setProjectBrokerUserName(const QString &value);
    // Kept in the credential store, never in the settings file.
    QString projectBrokerPassword() const;
    void setProjectBrokerPassword(const QString &value);
    bool projectBrokerSSL() const { return m_projectBrokerSSL; }
    void setProjectBrokerSSL(bool value);
    const QString &currentCloudKey() const { return m_currentCloudKey; }
    // Stores and flushes on every call, also with the current value.
    void setCurrentCloudKey(const QString &value);
    int currentServer() const { return m_currentServer; }
    // Stores and flushes on every call, also with the current value.
    void setCurrentServer(int value);
    int panelIndex() const { return m_panelIndex; }
    void setPanelIndex(int value);
    int awayTimeout() const { return m_awayTimeout; }
    // The home location of a project user, -1 when none is stored.
    int homeLocation(int project, int user) const;
    int rawQueryLimit() const { return m_rawQueryLimit; }
    int pageQueryLimit() const { return m_pageQueryLimit; }
    int pendingQueryTimeout() const { return m_pendingQueryTimeout; }
    // How many browsers may watch the log at once ("Logging/LogServerMaxViewers").
    int logServerMaxViewers() const { return m_logServerMaxViewers; }
    // The longest an Exchange call may take in all, in milliseconds
    // ("Exchange/CallTimeout", 2 minutes unless set).
    int ewsCallTimeout() const { return m_ewsCallTimeout; }

    // Exchange servers (host names) other than an account's own host that
    // the user trusted with its credentials ("Exchange/ConfirmedHosts");
    // account is "login@domain".
    QStringList ewsConfirmedHosts(const QString &account) const;
    Q_INVOKABLE void confirmEwsHost(const QString &account, const QString &host);
    // Why an account's credentials were not sent to the project's Exchange
    // server: {"account", "host", "reason": "http" or "host"};
    // empty when they were. Not stored.
    QJsonObject ewsWithheld() const { return m_ewsWithheld; }
    void setEwsWithheld(const QJsonObject &withheld);

    // Recent lists, most recent first. Entries carry no password.
    const QJsonArray &serversRecent() const { return m_serversRecent; }
    const QJsonArray &filesRecent() const { return m_filesRecent; }
    const QJsonArray &iotRecent() const { return m_iotRecent; }
    QJsonArray authRecent() const { return m_authRecent; }
    QJsonObject authParams() const { return m_authParams; }
    QString currentAuthUrl() const { return m_currentAuthUrl; }
    int currentFileProject() const { return m_currentFileProject; }
    int currentIotProject() const { return m_currentIotProject; }

    // Password lookups by the entry's identity; empty when none is stored.
    QString serverPassword(const QString &ip, int port) const;
    QString iotPassword(const QString &host, int port) const;
    QString ewsPassword(const QString &login, const QString &domain) const;

    // The most entries a recent list (cloud, server, file, broker) keeps.
    static constexpr int recentLimit = 100;
    // The most entries read from the file for a list without a cap of its
    // own (authentication URLs, Exchange accounts, home locations).
    static constexpr int readLimit = 1000;

    void addCloudProject(const QString &key);
    void changeCloudProject(const QString &oldKey, const QString &newKey);
    void delCloudProject(const QString &key);
    void nameCloudProject(const QString &name, const QString &key);

    void addServerProject(const QString &ip, int port, const QString &pass, const QString &name, bool checkPass);
    void changeServerProject(const QString &ip, int port, const QString &newIp, int newPort, const QString &newPass,
                             bool newCheckPass);
    void delServerProject(const QString &ip, int port);
    void nameServerProject(const QString &name, const QString &ip, int port);

    void addFileProject(const QString &path);
    // An index outside the list changes nothing.
    void changeFileProject(int index, const QString &path);
    void delFileProject(int index);
    void nameFileProject(const QString &name, const QString &path);

    void addIotProject(const QString &host, int port, int webport, const QString &user, const QString &pass, bool ssl);
    // An index outside the list changes nothing.
    void changeIotProject(int index, const QString &host, int port, int webport, const QString &user,
                          const QString &pass, bool ssl);
    void delIotProject(int index);
    void nameIotProject(const QString &name, const QString &host, int port);

    void addAuthUrl(const QString &url);
    void delAuthUrl(uint index);
    void setAuthName(const QString &name, const QString &url);
    void setCurrentAuthUrl(const QString &url);
    void setAuthParams(const QJsonObject &params);

    Q_INVOKABLE void addEWSAccount(const QString &login, const QString &password, bool impersonate,
                                   const QString &host, const QString &domain);
    Q_INVOKABLE void changeEWSAccount(const QString &oldLogin, const QString &oldDomain, const QString &login,
                                      const QString &password, bool impersonate, const QString &host,
                                      const QString &domain);
    Q_INVOKABLE void deleteEWSAccount(const QString &login, const QString &domain);

    void setHomeLocation(int project, int user, int location);

    // Write-back of the array lists.
    void saveServersRecent();
    void saveFilesRecent();
    void saveIotRecent();
    void saveAuthRecent();
    void saveEwsAccounts();

signals:
    void start3DChanged();
    void useExternalBrowserChanged();
    void mnemoAnimatedChanged();
    void showIntroChanged();
    void interfaceV5Changed();
    void devModeChanged();
    void projectSrcChanged();
    void showCursorChanged();
    void showKeysChanged();
    void languageChanged();
    void lightFilterChanged();
    void lightSensFilterChanged();
    void lightAreaFilterChanged();
    void showLabelsChanged();
    void airLabelsChanged();
    void lightLabelsChanged();
    void showErrorProjectVersionChanged();
    void useAntialiasingChanged();
    void antialiasingSamplesChanged();
    void scaleFactorChanged();
    void fullScreenChanged();
    void skinChanged();
    void graphTypeChanged();
    void useHelpChanged();
    void useProxyChanged();
    void cloudConnectionAttempsChanged();
    void iotConnectionAttempsChanged();
    void useTolvexProtoChanged();
    void logServerOnAllAddressesChanged();
    void demoExchangePasswordChanged();
    void useInternalChartKeyChanged();
    void useJSONPacketsInDemoChanged();
    void useTokenLocationIDChanged();
    void cloudRecentChanged();
    void disableDeviceControlChanged();
    void enableSwitchTo1DChanged();
    void clientNameChanged();
    void ewsAccountsChanged();
    void ewsCurrentAccountChanged(const QString &account);
    void ewsConfirmedHostsChanged();
    void ewsWithheldChanged();
    // The password of the current account was edited.
    void ewsCurrentPasswordChanged(const QString &password);
    void muteChanged();
    void baloonScaleChanged();
    void labelsOnAllLevelsChanged();
    void laEweryWhereChanged();
    void ignoreLabelableChanged();
    void uiHeightChanged();
    void alarmsListSizeChanged();
    void alarmsHideBarChanged();
    void eventsHideBarChanged();
    void orientationChanged();
    void panelIndexChanged();

private:
    enum class Write { Now, Deferred };
    struct ListSpec;

    void load();
    void loadLanguage();
    QJsonArray readArray(SettingsReader &reader, const ListSpec &layout);
    void writeArray(const ListSpec &layout, const QJsonArray &list);
    void writeCloudRecent();

    template<typename T>
    bool assign(T &member, const T &value, const char *key, void (CoreOptions::*changed)(), Write write);

    void reloadLanguagePack();

    QString secret(const QString &key) const;
    void setSecret(const QString &key, const QString &value);
    // Drops the secrets of a list whose entries are gone, then saves the
    // store when a secret changed.
    void settleSecrets(const ListSpec &layout, QJsonArray &list);
    bool persistSecrets();
    // Moves passwords read in clear from the file into the credential store
    // and blanks them in the file once the store has kept them.
    void migrateClearPasswords(bool brokerPassword);

    QSharedPointer<CredentialStore> m_store;
    CredentialStore::Secrets m_secrets;
    bool m_secretsDirty = false;
    QVector<const ListSpec *> m_clearLists; // lists read with a password in clear

    int m_panelIndex = -2;
    QString m_language;
    QString m_skin;
    QString m_projectType;
    QString m_projectFile;
    QString m_embeddedProject;
    QJsonArray m_cloudRecent;
    QJsonArray m_serversRecent;
    QJsonArray m_filesRecent;
    QJsonArray m_iotRecent;
    QJsonArray m_authRecent;
    QString m_currentAuthUrl;
    QJsonObject m_authParams;
    QString m_currentCloudKey;
    int m_currentIotProject = 0;
    int m_currentServer = 0;
    int m_currentFileProject = -1;
    QString m_projectBrokerHost;
    uint m_projectBrokerPort = 1883;
    QString m_projectBrokerUserName;
    bool m_projectBrokerSSL = false;
    QJsonArray m_ewsAccounts;
    ProjectSrc::Enum m_projectSrc = ProjectSrc::Demo;
    bool m_showKeys = false;
    bool m_showLabels = false;
    bool m_devMode = false;
    uint m_antialiasingSamples = 4;
    bool m_labelsOnAllLevels = false;
    int m_awayTimeout = 300000;
    uint m_cloudConnectionAttemps = 1;
    uint m_iotConnectionAttemps = 1;
    LightFilter::Enum m_lightFilter = LightFilter::Brightness;
    LightSensFilter::Enum m_lightSensFilter = LightSensFilter::Address;
    LightAreaFilter::Enum m_lightAreaFilter = LightAreaFilter::State;
    bool m_showCursor = true;
    bool m_interfaceV5 = true;
    bool m_useAntialiasing = false;
    bool m_useHelp = true;
    bool m_fullScreen = false;
    bool m_useProxy = true;
    bool m_useTolvexProto = true;
    bool m_logServerOnAllAddresses = false;
    QString m_demoExchangePassword;
    bool m_useInternalChartKey = true;
    bool m_useJSONPacketsInDemo = true;
    bool m_useTokenLocationID = true;
    bool m_disableDeviceControl = false;
    bool m_showErrorProjectVersion = true;
    bool m_mute = false;
    int m_graphType = 0;
    int m_baloonScale = 100;
    QString m_clientName;
    QString m_ewsCurrentAccount;
    int m_ewsCallTimeout = 120000;
    QStringList m_ewsConfirmedHosts; // "login@domain host"
    QJsonObject m_ewsWithheld;
    QMap<QPair<int, int>, int> m_homeLocations; // (project, user) -> location
    uint m_uiHeight = 18;
    bool m_showIntro = true;
    bool m_airLabels = false;
    bool m_lightLabels = false;
    bool m_ignoreLabelable = false;
    bool m_mnemoAnimated = true;
    bool m_laEweryWhere = false;
    bool m_useExternalBrowser = false;
    uint m_alarmsListSize = 3;
    bool m_alarmsHideBar = false;
    bool m_eventsHideBar = false;
    int m_maxLogDataLen = 8192;
    int m_rawQueryLimit = 1000;
    int m_pageQueryLimit = 100;
    int m_pendingQueryTimeout = 30000;
    bool m_ignoreLoggable = false;
    bool m_enableEngineryDefaultType = false;
    UnexpectedRowView::Enum m_unexpectedRowView = UnexpectedRowView::Drop;
    SubgineryColumnView::Enum m_subgineryColumnView = SubgineryColumnView::HideIfSingleValue;
    Orientation m_orientation = Landscape;
    bool m_start3D = true;
    float m_scaleFactor = 1.0f;
    bool m_enableSwitchTo1D = false;
    int m_logServerMaxViewers = 8;
};

} // namespace Quor::Ferlo::System
