/*
 * Loads the client's settings from an INI file into members and writes changes back key by key.
 * Construction registers the object as the current instance and runs load(), which takes passwords
 * from the credential store and the remaining values from the file, then hands passwords found in
 * clear to the migration. Most setters go through assign(), which compares, updates the member,
 * emits and stores, in that order. A few keep their own sequence because they must write every
 * time, are not stored at all, or handle a secret. Changes of language and of key display are also
 * passed to the registered user interface, when there is one.
 */
#include "system/coreoptions.h"
#include "system/coreoptions_p.h"
#include "system/keychaincredentialstore.h"
#include "system/settingsreader.h"

#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <type_traits>

namespace Quor::Ferlo::System {

namespace {

// The object constructed last; its destructor sets this back to null. The pointer does not own the
// object.
CoreOptions *s_instance = nullptr;

// Stands for the broker on the site's local network until the user names one.
const char *const s_defaultBrokerHost = "192.168.1.100";

// Chooses at compile time the form in which a setting goes to the file. An enum becomes its plain
// number, so Portrait is stored as 2 instead of as a variant of the enum's own type. Strings,
// bools and integers go through unchanged.
template<typename T>
QVariant storedValue(const T &value)
{
    if constexpr (std::is_enum_v<T>)
        return int(value);
    else if constexpr (std::is_same_v<T, float>)
        return double(value); // plain text in the file rather than a binary variant
    else
        return QVariant::fromValue(value);
}

} // namespace

// Delegates to the other constructor, so both ways of creating the object share one loading path.
// The shared pointer owns the new store.
CoreOptions::CoreOptions()
    : CoreOptions(QSharedPointer<CredentialStore>(new KeychainCredentialStore()))
{
}

CoreOptions::CoreOptions(QSharedPointer<CredentialStore> store)
    : QSettings(settingsFileName(), QSettings::IniFormat)
    , m_store(std::move(store))
{
    // Registered before load(), so instance() already returns this object while the values are
    // still being read. The store was set in the initialiser list, because load() takes the
    // secrets from it.
    s_instance = this;
    load();
}

CoreOptions::~CoreOptions()
{
    // Only the registered object clears the pointer. Destroying an earlier object leaves a later
    // one registered.
    if (s_instance == this)
        s_instance = nullptr;
}

CoreOptions *CoreOptions::instance()
{
    return s_instance;
}

namespace {
// Kept outside the object, so it can be set before any CoreOptions exists. It is null until
// setUi() is called, which is why the code here tests it before each use.
IOptionsUi *s_ui = nullptr;
}

void CoreOptions::setUi(IOptionsUi *ui)
{
    s_ui = ui;
}

IOptionsUi *CoreOptions::ui()
{
    return s_ui;
}

// Static because the constructor needs the name for its QSettings base, before this class's own
// members are initialised.
QString CoreOptions::settingsFileName()
{
    return settingsFilePath();
}

// Compares the whole locale name, language and country together: "ru_RU" gives "ru", while a name
// that is not in the table, such as "de_DE", gives "en".
QString CoreOptions::languageForLocale(const QString &localeName)
{
    static const struct {
        const char *locale;
        const char *language;
    } known[] = {{"ru_RU", "ru"}, {"ar_AR", "ar"}, {"zh_ZH", "zh"}, {"fa_FA", "fa"}};
    for (const auto &entry : known) {
        if (localeName == QLatin1String(entry.locale))
            return QString::fromLatin1(entry.language);
    }
    return QStringLiteral("en");
}

void CoreOptions::loadLanguage()
{
    // An empty language in the file is taken as it is.
    const QString key = QStringLiteral("Interface/Language");
    // contains() tells a missing key from an empty one. The derived language is not written back,
    // so the system locale is asked again at each start until a language is stored.
    m_language = contains(key) ? value(key).toString() : languageForLocale(QLocale::system().name());
}

// Runs once, from the constructor. The order matters: the stored secrets are fetched first so that
// a broker password found in clear in the file can replace its stored counterpart, and the
// migration runs last, when the lists have been read.
void CoreOptions::load()
{
    qDebug() << "ferlo.conf path:" << fileName();
    loadLanguage();
    // A null store is allowed and gives an empty set of secrets.
    m_secrets = m_store ? m_store->load() : CredentialStore::Secrets();

    // Each value is checked as it is read: one that does not parse or lies
    // outside its range is reported and gives the key's default.
    SettingsReader reader(*this);
    // The limits are 64-bit so that one reader call serves both int and uint; the largest uint,
    // 4294967295, would not fit an int. The casts back in the lambdas lose nothing, because the
    // limits passed are those of the target type.
    constexpr qint64 intMin = std::numeric_limits<int>::min();
    constexpr qint64 intMax = std::numeric_limits<int>::max();
    constexpr qint64 uintMax = std::numeric_limits<uint>::max();
    const auto readBool = [&reader](const char *key, bool byDefault) {
        return reader.readBool(QLatin1String(key), byDefault);
    };
    const auto readInt = [&reader](const char *key, int byDefault) {
        return int(reader.readInteger(QLatin1String(key), byDefault, intMin, intMax));
    };
    // The lower limit of 0 makes a negative number in the file give the default. Cast directly, -1
    // would turn into 4294967295.
    const auto readUInt = [&reader](const char *key, uint byDefault) {
        return uint(reader.readInteger(QLatin1String(key), byDefault, 0, uintMax));
    };
    const auto readString = [&reader](const char *key, const QString &byDefault) {
        return reader.readString(QLatin1String(key), byDefault);
    };

    m_skin = readString("Interface/Skin", QStringLiteral("Pavik"));
    m_start3D = readBool("start3D", true);
    m_useExternalBrowser = readBool("useExternalBrowser", false);
    m_showIntro = readBool("ShowIntro", true);
    m_interfaceV5 = readBool("interfaceV5", true);
    m_embeddedProject = readString("EmbeddedProject", QStringLiteral("://Project1"));
    m_projectType = readString("ProjectType", QStringLiteral("embedded"));
    m_useAntialiasing = readBool("useAA", false);
    // Read as a double and narrowed to float here; storedValue() widens it again when the setter
    // writes it.
    m_scaleFactor = float(reader.readPositive(QStringLiteral("scaleFactor"), 1.0));
    // A desktop first start shows a maximised window; F11 switches to full screen.
    m_fullScreen = readBool("fullScreen", false);
    m_mute = readBool("mute", false);
    m_useHelp = readBool("useHelp", true);
    m_showCursor = readBool("Video/ShowCursor", true);
    m_lightFilter = reader.readEnum(QStringLiteral("Filters/LightFilter"), LightFilter::Brightness);
    m_lightSensFilter = reader.readEnum(QStringLiteral("Filters/LightSensFilter"), LightSensFilter::Address);
    m_lightAreaFilter = reader.readEnum(QStringLiteral("Filters/LightAreaFilter"), LightAreaFilter::State);
    m_projectFile = readString("ProjectFile", QString());
    m_projectBrokerHost = readString("ProjectBrokerHost", QString::fromLatin1(s_defaultBrokerHost));
    // Limited to valid TCP ports: 0 or 70000 in the file gives 1883, the usual MQTT port.
    m_projectBrokerPort = uint(reader.readInteger(QStringLiteral("ProjectBrokerPort"), 1883, 1, 65535));
    m_projectBrokerUserName = readString("ProjectBrokerUserName", QString());
    // A clear password in the file takes precedence over the one from the store, since insert()
    // replaces the value under the same key. An empty field leaves the stored password as it is.
    const QString clearBrokerPassword = reader.readSecret(QStringLiteral("ProjectBrokerPassword"));
    if (!clearBrokerPassword.isEmpty())
        m_secrets.insert(projectBrokerSecretKey(), clearBrokerPassword);
    m_projectBrokerSSL = readBool("ProjectBrokerSSL", false);
    m_cloudRecent = QJsonArray();
    // Only maps are turned into objects. An entry of another type is reported and skipped, so the
    // list holds nothing but JSON objects and may end up shorter than the one in the file.
    for (const QVariant &entry : reader.readList(QStringLiteral("CloudRecent"), recentLimit)) {
        if (entry.userType() == QMetaType::QVariantMap)
            m_cloudRecent.append(QJsonObject::fromVariantMap(entry.toMap()));
        else
            reader.report(QStringLiteral("CloudRecent"), entry, QStringLiteral("an entry"), QStringLiteral("nothing"));
    }
    m_currentCloudKey = readString("CurrentCloudKey", QStringLiteral("0000-0000-0000"));
    m_graphType = readInt("GraphType", 0);
    m_panelIndex = readInt("PanelIndex", -2);
    m_mnemoAnimated = readBool("MnemoAnimated", true);
    // The recent lists and the accounts share readArray(); the ListSpec passed in says which list
    // is meant.
    m_serversRecent = readArray(reader, ListSpec::servers());
    m_currentServer = readInt("CurrentServer", 0);
    m_filesRecent = readArray(reader, ListSpec::files());
    m_currentFileProject = readInt("CurrentFileProject", -1);
    m_iotRecent = readArray(reader, ListSpec::iot());
    m_authRecent = readArray(reader, ListSpec::auth());
    m_currentAuthUrl = readString("CurrentAuthUrl", QString());
    m_authParams = QJsonObject::fromVariantMap(reader.readMap(QStringLiteral("AuthParams")));
    m_currentIotProject = readInt("CurrentIotProject", 0);
    m_showErrorProjectVersion = readBool("ErrorProjectFileVersion", true);
    m_useProxy = readBool("useProxy", true);
    m_cloudConnectionAttemps = readUInt("CloudConnectionAttemps", 1u);
    m_iotConnectionAttemps = readUInt("IOTConnectionAttemps", 1u);
    m_useTolvexProto = readBool("useTolvexProto", true);
    m_useInternalChartKey = readBool("useInternalChartKey", true);
    m_useJSONPacketsInDemo = readBool("useJSONPacketsInDemo", true);
    m_useTokenLocationID = readBool("useTokenLocationID", true);
    m_disableDeviceControl = readBool("disableDeviceControl", false);
    m_enableSwitchTo1D = readBool("enableSwitchTo1D", false);
    m_clientName = readString("clientName", QString());
    m_antialiasingSamples = readUInt("AntialiasingSamples", 4u);
    m_orientation = reader.readEnum(QStringLiteral("Orientation"), Landscape);
    m_ewsAccounts = readArray(reader, ListSpec::ews());
    m_ewsCurrentAccount = readString("EWSCurrentAccount", QString());
    m_baloonScale = readInt("baloonScale", 100);
    m_showLabels = readBool("Labels/showLabels", false);
    m_airLabels = readBool("Labels/AirLabels", false);
    m_lightLabels = readBool("Labels/LightLabels", false);
    m_labelsOnAllLevels = readBool("Labels/labelsOnAllLevels", false);
    m_ignoreLabelable = readBool("Labels/IgnoreLabelable", false);
    m_laEweryWhere = readBool("ShowLightAreasEweryWhere", false);
    m_uiHeight = readUInt("uiHeight", 18u);
    {
        // The home locations are stored as an array of project, user and location. At most
        // readLimit entries are taken.
        const int size = reader.beginArray(QStringLiteral("Access"), readLimit);
        for (int i = 0; i < size; ++i) {
            reader.setArrayIndex(i);
            // Reads a field of the element chosen by setArrayIndex(), so the index must be set
            // first. A missing field counts as 0.
            const auto number = [&reader](const char *key) {
                return int(reader.readInteger(QLatin1String(key), 0, intMin, intMax));
            };
            const int project = number("project");
            const int user = number("user");
            // When a project and user pair occurs twice, the later entry replaces the earlier one.
            m_homeLocations.insert({project, user}, number("location"));
        }
        // Pairs with beginArray() and must come before the keys outside the array are read.
        reader.endArray();
    }
    m_alarmsListSize = readUInt("Alarms/ListSize", 3u);
    m_alarmsHideBar = readBool("Alarms/HideBar", false);
    m_eventsHideBar = readBool("Events/HideBar", false);
    m_maxLogDataLen = readInt("Logging/MaxLogDataLen", 8192);
    m_rawQueryLimit = readInt("Logging/RawQueryLimit", 1000);
    m_pageQueryLimit = readInt("Logging/PageQueryLimit", 100);
    m_pendingQueryTimeout = readInt("Logging/PendingQueryTimeout", 30000);
    m_ignoreLoggable = readBool("Logging/IgnoreLoggable", false);
    m_enableEngineryDefaultType = readBool("Logging/EnableEngineryDefaultType", false);
    m_logServerOnAllAddresses = readBool("Logging/LogServerOnAllAddresses", false);
    // A number outside 1 to 64 gives 8; it is not moved to the nearer limit.
    m_logServerMaxViewers = int(reader.readInteger(QStringLiteral("Logging/LogServerMaxViewers"), 8, 1, 64));
    m_demoExchangePassword = readString("Exchange/DemoPassword", QStringLiteral("KWMB83zexu41"));
    // Accepts one second to one hour, in milliseconds. A value of 500 gives the default of 120000,
    // not 1000.
    m_ewsCallTimeout = int(reader.readInteger(QStringLiteral("Exchange/CallTimeout"), 120000, 1000, 3600000));
    // Read directly from QSettings, not through the reader. A missing key gives an empty list, and
    // entries past the first readLimit are dropped.
    m_ewsConfirmedHosts = value(QStringLiteral("Exchange/ConfirmedHosts")).toStringList().mid(0, readLimit);
    m_unexpectedRowView = reader.readEnum(QStringLiteral("Logging/UnexpectedRowView"), UnexpectedRowView::Drop);
    m_subgineryColumnView =
        reader.readEnum(QStringLiteral("Logging/SubgineryColumnView"), SubgineryColumnView::HideIfSingleValue);

    // Has to follow all the reads above, as they find out which passwords stood in clear. The
    // argument says whether the broker's was one of them.
    migrateClearPasswords(!clearBrokerPassword.isEmpty());
}

// Common body of most setters. It returns true only when the value changed, which lets
// setLanguage() skip needless work. The member is updated before the signal, so a slot that calls
// the getter sees the new value; the key is stored after the signal, so a slot must not look for
// the new value in the file.
template<typename T>
bool CoreOptions::assign(T &member, const T &value, const char *key, void (CoreOptions::*changed)(), Write write)
{
    if (member == value)
        return false;
    member = value;
    // Null for options that have no change signal.
    if (changed)
        emit(this->*changed)();
    setValue(QLatin1String(key), storedValue(value));
    // sync() also takes in changes another process made to the file, but the members are not
    // refreshed from them.
    if (write == Write::Now)
        sync();
    return true;
}

// Passes the language and the key display flag together, so a change of either one calls this.
// Without a user interface it does nothing.
void CoreOptions::reloadLanguagePack()
{
    if (IOptionsUi *options = ui())
        options->loadLanguage(m_language, m_showKeys);
}

// The key given here must be spelled exactly as in load(), group prefix included; otherwise the
// choice is written but not found at the next start. A new option needs a line in both places.
void CoreOptions::setStart3D(bool value) { assign(m_start3D, value, "start3D", &CoreOptions::start3DChanged, Write::Now); }
void CoreOptions::setUseExternalBrowser(bool value) { assign(m_useExternalBrowser, value, "useExternalBrowser", &CoreOptions::useExternalBrowserChanged, Write::Now); }
void CoreOptions::setMnemoAnimated(bool value) { assign(m_mnemoAnimated, value, "MnemoAnimated", &CoreOptions::mnemoAnimatedChanged, Write::Now); }
void CoreOptions::setShowIntro(bool value) { assign(m_showIntro, value, "ShowIntro", &CoreOptions::showIntroChanged, Write::Now); }
void CoreOptions::setInterfaceV5(bool value) { assign(m_interfaceV5, value, "interfaceV5", &CoreOptions::interfaceV5Changed, Write::Now); }
void CoreOptions::setShowCursor(bool value) { assign(m_showCursor, value, "Video/ShowCursor", &CoreOptions::showCursorChanged, Write::Now); }
// Deferred setters leave the flush to QSettings, so a process that is killed soon after the change
// may lose it.
void CoreOptions::setLightFilter(LightFilter::Enum value) { assign(m_lightFilter, value, "Filters/LightFilter", &CoreOptions::lightFilterChanged, Write::Deferred); }
void CoreOptions::setLightSensFilter(LightSensFilter::Enum value) { assign(m_lightSensFilter, value, "Filters/LightSensFilter", &CoreOptions::lightSensFilterChanged, Write::Deferred); }
void CoreOptions::setLightAreaFilter(LightAreaFilter::Enum value) { assign(m_lightAreaFilter, value, "Filters/LightAreaFilter", &CoreOptions::lightAreaFilterChanged, Write::Deferred); }
void CoreOptions::setShowLabels(bool value) { assign(m_showLabels, value, "Labels/showLabels", &CoreOptions::showLabelsChanged, Write::Deferred); }
void CoreOptions::setAirLabels(bool value) { assign(m_airLabels, value, "Labels/AirLabels", &CoreOptions::airLabelsChanged, Write::Deferred); }
void CoreOptions::setLightLabels(bool value) { assign(m_lightLabels, value, "Labels/LightLabels", &CoreOptions::lightLabelsChanged, Write::Now); }
void CoreOptions::setShowErrorProjectVersion(bool value) { assign(m_showErrorProjectVersion, value, "ErrorProjectFileVersion", &CoreOptions::showErrorProjectVersionChanged, Write::Now); }
void CoreOptions::setUseAntialiasing(bool value) { assign(m_useAntialiasing, value, "useAA", &CoreOptions::useAntialiasingChanged, Write::Now); }
void CoreOptions::setAntialiasingSamples(uint value) { assign(m_antialiasingSamples, value, "AntialiasingSamples", &CoreOptions::antialiasingSamplesChanged, Write::Now); }
void CoreOptions::setScaleFactor(float value) { assign(m_scaleFactor, value, "scaleFactor", &CoreOptions::scaleFactorChanged, Write::Deferred); }
void CoreOptions::setFullScreen(bool value) { assign(m_fullScreen, value, "fullScreen", &CoreOptions::fullScreenChanged, Write::Now); }
void CoreOptions::setSkin(const QString &value) { assign(m_skin, value, "Interface/Skin", &CoreOptions::skinChanged, Write::Now); }
void CoreOptions::setGraphType(int value) { assign(m_graphType, value, "GraphType", &CoreOptions::graphTypeChanged, Write::Now); }
void CoreOptions::setUseHelp(bool value) { assign(m_useHelp, value, "useHelp", &CoreOptions::useHelpChanged, Write::Now); }
void CoreOptions::setUseProxy(bool value) { assign(m_useProxy, value, "useProxy", &CoreOptions::useProxyChanged, Write::Now); }
void CoreOptions::setCloudConnectionAttemps(uint value) { assign(m_cloudConnectionAttemps, value, "CloudConnectionAttemps", &CoreOptions::cloudConnectionAttempsChanged, Write::Now); }
void CoreOptions::setIotConnectionAttemps(uint value) { assign(m_iotConnectionAttemps, value, "IOTConnectionAttemps", &CoreOptions::iotConnectionAttempsChanged, Write::Now); }
void CoreOptions::setLogServerOnAllAddresses(bool value) { assign(m_logServerOnAllAddresses, value, "Logging/LogServerOnAllAddresses", &CoreOptions::logServerOnAllAddressesChanged, Write::Now); }
void CoreOptions::setDemoExchangePassword(const QString &value) { assign(m_demoExchangePassword, value, "Exchange/DemoPassword", &CoreOptions::demoExchangePasswordChanged, Write::Now); }
void CoreOptions::setUseTolvexProto(bool value) { assign(m_useTolvexProto, value, "useTolvexProto", &CoreOptions::useTolvexProtoChanged, Write::Now); }
void CoreOptions::setUseInternalChartKey(bool value) { assign(m_useInternalChartKey, value, "useInternalChartKey", &CoreOptions::useInternalChartKeyChanged, Write::Now); }
void CoreOptions::setUseJSONPacketsInDemo(bool value) { assign(m_useJSONPacketsInDemo, value, "useJSONPacketsInDemo", &CoreOptions::useJSONPacketsInDemoChanged, Write::Now); }
void CoreOptions::setUseTokenLocationID(bool value) { assign(m_useTokenLocationID, value, "useTokenLocationID", &CoreOptions::useTokenLocationIDChanged, Write::Now); }
void CoreOptions::setDisableDeviceControl(bool value) { assign(m_disableDeviceControl, value, "disableDeviceControl", &CoreOptions::disableDeviceControlChanged, Write::Now); }
void CoreOptions::setEnableSwitchTo1D(bool value) { assign(m_enableSwitchTo1D, value, "enableSwitchTo1D", &CoreOptions::enableSwitchTo1DChanged, Write::Deferred); }
void CoreOptions::setClientName(const QString &value) { assign(m_clientName, value, "clientName", &CoreOptions::clientNameChanged, Write::Now); }
void CoreOptions::setMute(bool value) { assign(m_mute, value, "mute", &CoreOptions::muteChanged, Write::Now); }
void CoreOptions::setLabelsOnAllLevels(bool value) { assign(m_labelsOnAllLevels, value, "Labels/labelsOnAllLevels", &CoreOptions::labelsOnAllLevelsChanged, Write::Now); }
void CoreOptions::setLaEweryWhere(bool value) { assign(m_laEweryWhere, value, "ShowLightAreasEweryWhere", &CoreOptions::laEweryWhereChanged, Write::Now); }
void CoreOptions::setIgnoreLabelable(bool value) { assign(m_ignoreLabelable, value, "Labels/IgnoreLabelable", &CoreOptions::ignoreLabelableChanged, Write::Now); }
void CoreOptions::setUiHeight(uint value) { assign(m_uiHeight, value, "uiHeight", &CoreOptions::uiHeightChanged, Write::Now); }
void CoreOptions::setAlarmsListSize(uint value) { assign(m_alarmsListSize, value, "Alarms/ListSize", &CoreOptions::alarmsListSizeChanged, Write::Now); }
void CoreOptions::setAlarmsHideBar(bool value) { assign(m_alarmsHideBar, value, "Alarms/HideBar", &CoreOptions::alarmsHideBarChanged, Write::Now); }
void CoreOptions::setEventsHideBar(bool value) { assign(m_eventsHideBar, value, "Events/HideBar", &CoreOptions::eventsHideBarChanged, Write::Now); }
// The enum passes through storedValue() and is written as a number, so renumbering the enumerators
// would change the meaning of existing files.
void CoreOptions::setOrientation(Orientation value) { assign(m_orientation, value, "Orientation", &CoreOptions::orientationChanged, Write::Now); }

// The project setters from here on pass no signal. Code that depends on these values has to read
// the getters again after a change.
void CoreOptions::setProjectType(const QString &value) { assign(m_projectType, value, "ProjectType", nullptr, Write::Now); }
void CoreOptions::setProjectFile(const QString &value) { assign(m_projectFile, value, "ProjectFile", nullptr, Write::Now); }
void CoreOptions::setEmbeddedProject(const QString &value) { assign(m_embeddedProject, value, "EmbeddedProject", nullptr, Write::Now); }
void CoreOptions::setProjectBrokerHost(const QString &value) { assign(m_projectBrokerHost, value, "ProjectBrokerHost", nullptr, Write::Now); }
void CoreOptions::setProjectBrokerPort(uint value) { assign(m_projectBrokerPort, value, "ProjectBrokerPort", nullptr, Write::Now); }
void CoreOptions::setProjectBrokerUserName(const QString &value) { assign(m_projectBrokerUserName, value, "ProjectBrokerUserName", nullptr, Write::Now); }
void CoreOptions::setProjectBrokerSSL(bool value) { assign(m_projectBrokerSSL, value, "ProjectBrokerSSL", nullptr, Write::Now); }

QString CoreOptions::projectBrokerPassword() const
{
    return secret(projectBrokerSecretKey());
}

// Goes through the secrets instead of assign(), so no settings key is written here and no change
// signal is emitted. The value is set first and then saved.
void CoreOptions::setProjectBrokerPassword(const QString &value)
{
    setSecret(projectBrokerSecretKey(), value);
    persistSecrets();
}

void CoreOptions::setBaloonScale(float value)
{
    // Cut toward zero; values no int holds (NaN, infinities, huge numbers)
    // are kept at the nearest end rather than converted undefined.
    int percent = 0;
    // NaN is tested first because it would fail both range tests and reach the cast; it becomes 0.
    // The upper test uses >= because the largest int, 2147483647, rounds to 2147483648 as a float,
    // which an int no longer holds.
    if (std::isnan(value))
        percent = 0;
    else if (value >= float(std::numeric_limits<int>::max()))
        percent = std::numeric_limits<int>::max();
    else if (value <= float(std::numeric_limits<int>::min()))
        percent = std::numeric_limits<int>::min();
    else
        percent = int(value);
    // The comparison in assign() sees the whole percentage: with 100 stored, setting 100.7 cuts to
    // 100, and nothing is emitted or written.
    assign(m_baloonScale, percent, "baloonScale", &CoreOptions::baloonScaleChanged, Write::Now);
}

// languageChanged is emitted inside assign(), before the user interface is asked to load the new
// language. Setting the current language again does not reload it.
void CoreOptions::setLanguage(const QString &value)
{
    if (assign(m_language, value, "Interface/Language", &CoreOptions::languageChanged, Write::Deferred))
        reloadLanguagePack();
}

// Not stored in the file, so the flag starts as false in each run. The texts are reloaded because
// loadLanguage() takes this flag as well.
void CoreOptions::setShowKeys(bool value)
{
    if (m_showKeys == value)
        return;
    m_showKeys = value;
    emit showKeysChanged();
    reloadLanguagePack();
}

// Lasts for the current run only; nothing is stored. Leaving the mode also switches off the key
// display, while entering it does not switch it on.
void CoreOptions::setDevMode(bool value)
{
    if (m_devMode == value)
        return;
    m_devMode = value;
    emit devModeChanged();
    // Done before the message below, so that its text is requested after the language has been
    // reloaded without keys.
    if (!m_devMode && m_showKeys)
        setShowKeys(false);

    // These are text keys, not messages; the user interface turns them into the text shown.
    const char *key = m_devMode ? "applicationModeConfigOn" : "applicationModeConfigOff";
    if (IOptionsUi *options = ui())
        options->showMessage(options->text(key), QColor(Qt::white));
}

// Emits on every call, even for the current value, so a slot that sets the source again would
// loop. The choice is not stored, and a run starts with Demo.
void CoreOptions::setProjectSrc(ProjectSrc::Enum value)
{
    m_projectSrc = value;
    emit projectSrcChanged();
}

void CoreOptions::setCurrentCloudKey(const QString &value)
{
    // Does not use assign(), which would skip the write for an equal value. No signal is emitted.
    m_currentCloudKey = value;
    setValue(QStringLiteral("CurrentCloudKey"), value);
    sync();
}

void CoreOptions::setCurrentServer(int value)
{
    // Written directly for the same reason as the cloud key, also without a signal.
    m_currentServer = value;
    setValue(QStringLiteral("CurrentServer"), value);
    sync();
}

// Unlike assign(), this stores the key before it emits, and it does not flush, so the file follows
// with a later write by QSettings.
void CoreOptions::setPanelIndex(int value)
{
    if (m_panelIndex == value)
        return;
    m_panelIndex = value;
    setValue(QStringLiteral("PanelIndex"), value);
    emit panelIndexChanged();
}

int CoreOptions::homeLocation(int project, int user) const
{
    // The pair is ordered project first, as in load(): (3, 7) and (7, 3) are different entries.
    // value() does not insert a missing pair, so a lookup leaves the map unchanged.
    return m_homeLocations.value({project, user}, -1);
}

} // namespace Quor::Ferlo::System
