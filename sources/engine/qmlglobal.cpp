/*
 * Holds the record of the chosen project source and hands it to listeners as a JSON object, while
 * the recent lists and stored choices stay in CoreOptions. The constructor copies the stored
 * choice into members and builds the start-up record; later picks replace type and record through
 * write(), which signals the change. passwordFor() supplies the password a record leaves out,
 * either the one typed for a server or the stored one. saveSettings() is a separate step that
 * passes the current choice and its type to CoreOptions. The list methods forward to CoreOptions
 * first and signal afterwards, so that QML reads the new values.
 */
#include "engine/qmlglobal.h"

#include "logic/authdata.h"
#include "system/coreoptions.h"
#include "system/viewoptions.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>

namespace Quor::Ferlo::Engine {

using System::CoreOptions;

namespace {

// Not owned: the constructor fills it and the destructor of the same object clears it.
QmlGlobal *s_qmlGlobal = nullptr;

// The chooser is a function-local static, built on first use, so setFileChooser() works even when
// called before the other statics of the program are ready. It is shared by all instances.
QmlGlobal::FileChooser &fileChooser()
{
    static QmlGlobal::FileChooser chooser;
    return chooser;
}

const QLatin1String s_type("type");

// The fields of a list entry copied into a record by name; a field the entry
// lacks (or an entry outside the list) is null in the record.
QJsonObject recordFrom(const char *type, const QJsonArray &list, int index, std::initializer_list<const char *> fields)
{
    // The bounds are checked first because QJsonArray::at() must not get an index outside the
    // array. An entry that is not an object also turns into an empty one, so in both cases the
    // record still has its type and every field, each null.
    const QJsonObject entry = index >= 0 && index < list.size() ? list.at(index).toObject() : QJsonObject();
    QJsonObject record{{s_type, QLatin1String(type)}};
    for (const char *field : fields) {
        const QString name = QLatin1String(field);
        // The explicit null matters: inserting the undefined value of a missing key would leave
        // the key out of the record. An entry without "webport", for example, gives "webport":
        // null.
        record.insert(name, entry.contains(name) ? entry.value(name) : QJsonValue(QJsonValue::Null));
    }
    return record;
}

// Records carry the lists' password flag, never the password.
const std::initializer_list<const char *> s_brokerFields{"name", "host", "port", "webport", "user", "hasPass", "ssl"};
// Both lists are namespace-scope objects, so their backing arrays last as long as they do and
// recordFrom() can take them by value. A server record carries no "name", unlike a broker record.
const std::initializer_list<const char *> s_serverFields{"ip", "port", "hasPass", "checkPass"};

// The "auth" record (or a bare project entry) without a broker password.
QJsonObject authRecordWithoutPassword(const QJsonObject &params)
{
    // Only a nested "data" object is rewritten. The input is const, so the change is made in a
    // copy and the other keys stay as they were.
    const QLatin1String data("data");
    if (!params.value(data).isObject())
        return params;
    QJsonObject result = params;
    result.insert(data, Logic::AuthData::withoutPassword(params.value(data).toObject()));
    return result;
}

} // namespace

QmlGlobal::QmlGlobal(QObject *parent)
    : QObject(parent)
    , m_dir(QDir::current())
{
    // The view constructs the first instance; one made by QML later does not
    // replace it.
    if (!s_qmlGlobal)
        s_qmlGlobal = this;
    // In a build without assertions options() can return null; the members then keep their
    // defaults, such as port 1883 and an empty type.
    if (const CoreOptions *core = options()) {
        m_projectType = core->projectType();
        m_projectEmbedded = core->embeddedProject();
        m_projectFile = core->projectFile();
        m_projectCloud = core->currentCloudKey();
        m_projectBrokerHost = core->projectBrokerHost();
        m_projectBrokerPort = int(core->projectBrokerPort());
        m_projectBrokerUserName = core->projectBrokerUserName();
        m_projectBrokerPassword = core->projectBrokerPassword();
        m_projectBrokerSSL = core->projectBrokerSSL();
    }
    // Has to follow the block above, because startRecord() picks the record by m_projectType. It
    // is assigned directly and not through write(): nobody can be connected yet, so a signal would
    // reach no one.
    m_projectSettings = startRecord();

    // A clipboard exists only with a GUI application. Under a plain QCoreApplication m_clipboard
    // stays null, and the clipboard methods below check for that.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_clipboard = QGuiApplication::clipboard();
        connect(m_clipboard, &QClipboard::dataChanged, this, &QmlGlobal::clipBoardChanged);
        // dataChanged reports later changes only, so text already on the clipboard is read once
        // here.
        clipBoardChanged();
    }
}

QmlGlobal::~QmlGlobal()
{
    // A second instance going away must not clear the pointer to the first. Once the first is
    // gone, instance() is null until another object is constructed.
    if (s_qmlGlobal == this)
        s_qmlGlobal = nullptr;
}

QmlGlobal *QmlGlobal::instance()
{
    return s_qmlGlobal;
}

void QmlGlobal::setFileChooser(FileChooser chooser)
{
    // Takes effect for every instance from the next selectProjectFilePath() on. An empty
    // std::function tests false there, which is how the dialog comes back.
    fileChooser() = std::move(chooser);
}

CoreOptions *QmlGlobal::options() const
{
    CoreOptions *core = CoreOptions::instance();
    // The assertion disappears in release builds, so callers still test the result for null.
    Q_ASSERT(core);
    return core;
}

// Builds the record from the values in CoreOptions, chosen by m_projectType, which must be set
// before. An unknown or empty type gives an empty object. For a broker or server whose current
// index is outside its list, the record has the type and null fields.
QJsonObject QmlGlobal::startRecord() const
{
    const CoreOptions *core = options();
    if (!core)
        return {};
    if (m_projectType == QLatin1String("embedded"))
        return {{s_type, m_projectType}, {QStringLiteral("path"), core->embeddedProject()}};
    if (m_projectType == QLatin1String("file"))
        return {{s_type, m_projectType}, {QStringLiteral("path"), core->projectFile()}};
    if (m_projectType == QLatin1String("cloud"))
        return {{s_type, m_projectType}, {QStringLiteral("path"), core->currentCloudKey()}};
    if (m_projectType == QLatin1String("broker"))
        return recordFrom("broker", core->iotRecent(), core->currentIotProject(), s_brokerFields);
    if (m_projectType == QLatin1String("server"))
        return recordFrom("server", core->serversRecent(), core->currentServer(), s_serverFields);
    // Without "data" the session loads nothing: the user-service page opens instead.
    if (m_projectType == QLatin1String("auth"))
        return {{s_type, m_projectType}, {QStringLiteral("url"), core->currentAuthUrl()}};
    return {};
}

// --- the record ----------------------------------------------------------------

void QmlGlobal::write(const QString &type, const QJsonObject &record)
{
    // Type and record are both in place before the signal, since a directly connected slot may
    // read projectType() and projectSettings() at once. For the same reason callers set their own
    // members, such as m_projectFile, before they call write().
    m_projectType = type;
    m_projectSettings = record;
    emit projectSettingsChanged();
}

void QmlGlobal::announceProjectSettings()
{
    // Sends the signal with the record untouched, so listeners handle the same source once more.
    emit projectSettingsChanged();
}

void QmlGlobal::unsetProject()
{
    // saveSettings() has no branch for "empty" and returns without storing, so a later save leaves
    // the stored project as it was.
    write(QStringLiteral("empty"), {{s_type, QStringLiteral("empty")}});
}

void QmlGlobal::setProjectEmbedded(const QString &name)
{
    m_projectEmbedded = name;
    write(QStringLiteral("embedded"), {{s_type, QStringLiteral("embedded")}, {QStringLiteral("path"), name}});
}

void QmlGlobal::setProjectFile(const QString &path)
{
    const QLatin1String prefix("file:///");
    QString adjusted = path;
    if (adjusted.startsWith(prefix))
        adjusted.replace(prefix, QLatin1String("/"));
    m_projectFile = adjusted;
    write(QStringLiteral("file"), {{s_type, QStringLiteral("file")}, {QStringLiteral("path"), adjusted}});
}

void QmlGlobal::setProjectCloud(const QString &code)
{
    m_projectCloud = code;
    write(QStringLiteral("cloud"), {{s_type, QStringLiteral("cloud")}, {QStringLiteral("path"), code}});
}

void QmlGlobal::setProjectBroker(int idx)
{
    const QJsonArray list = iotRecent();
    if (idx < 0 || idx >= list.size())
        return;
    // The record keeps host and port, the pair by which passwordFor() later looks up the password.
    write(QStringLiteral("broker"), recordFrom("broker", list, idx, s_brokerFields));
}

void QmlGlobal::setProjectServer(const QString &ip, int selectedPort, const QString &selectedPass, bool checkPass)
{
    // Address and password are stored together, and before write(), because a listener may call
    // passwordFor() while the signal is being handled. An empty selectedPass also overwrites what
    // was typed earlier, so passwordFor() goes back to the stored password.
    m_typedServerIp = ip;
    m_typedServerPort = selectedPort;
    m_typedServerPassword = selectedPass;
    // "hasPass" is true when a password was typed or one is stored for this ip and port. With an
    // empty selectedPass and a stored password, it is therefore still true.
    const bool stored = options() && !options()->serverPassword(ip, selectedPort).isEmpty();
    write(QStringLiteral("server"), {{s_type, QStringLiteral("server")},
                                     {QStringLiteral("ip"), ip},
                                     {QStringLiteral("port"), selectedPort},
                                     {QStringLiteral("hasPass"), !selectedPass.isEmpty() || stored},
                                     {QStringLiteral("checkPass"), checkPass}});
}

void QmlGlobal::loadAuthProject(const QString &url, const QJsonObject &data)
{
    // Kept for saveSettings(), which stores it as the current url; the record itself is not read
    // back there.
    m_authUrl = url;
    write(QStringLiteral("auth"), {{s_type, QStringLiteral("auth")},
                                   {QStringLiteral("url"), url},
                                   {QStringLiteral("data"), Logic::AuthData::withoutPassword(data)}});
}

// Looks the password up by the record's type and address, as the records built here do not contain
// it. Types other than broker and server give an empty string.
QString QmlGlobal::passwordFor(const QJsonObject &record) const
{
    const QString type = record.value(s_type).toString();
    const CoreOptions *core = options();
    if (type == QLatin1String("broker")) {
        // A "pass" in the record wins over the stored password, even when it is empty, because
        // presence is tested and not content.
        if (record.contains(QLatin1String("pass")))
            return record.value(QLatin1String("pass")).toString();
        return core ? core->iotPassword(record.value(QLatin1String("host")).toString(),
                                        record.value(QLatin1String("port")).toInt())
                    : QString();
    }
    if (type == QLatin1String("server")) {
        const QString ip = record.value(QLatin1String("ip")).toString();
        const int port = record.value(QLatin1String("port")).toInt();
        // The typed password applies only when both ip and port match. If it was typed for port
        // 8000, a record with port 8001 gets the stored password for 8001 instead.
        if (!m_typedServerPassword.isEmpty() && ip == m_typedServerIp && port == m_typedServerPort)
            return m_typedServerPassword;
        return core ? core->serverPassword(ip, port) : QString();
    }
    return QString();
}

// Stores the values that belong to the current type, then the type itself. An unknown type returns
// before anything is stored, so the stored type never becomes "empty" this way.
void QmlGlobal::saveSettings()
{
    CoreOptions *core = options();
    if (!core)
        return;
    if (m_projectType == QLatin1String("embedded")) {
        core->setEmbeddedProject(m_projectEmbedded);
    } else if (m_projectType == QLatin1String("file")) {
        core->setProjectFile(m_projectFile);
    } else if (m_projectType == QLatin1String("cloud")) {
        // Read before the setter runs, since afterwards the old key could not be compared. The key
        // is stored in any case, but the signal goes out only when it differs.
        const QString before = core->currentCloudKey();
        core->setCurrentCloudKey(m_projectCloud);
        if (before != m_projectCloud)
            emit currentCloudKeyChanged();
    } else if (m_projectType == QLatin1String("broker")) {
        core->setProjectBrokerHost(m_projectBrokerHost);
        core->setProjectBrokerPort(uint(m_projectBrokerPort));
        core->setProjectBrokerUserName(m_projectBrokerUserName);
        core->setProjectBrokerPassword(m_projectBrokerPassword);
    } else if (m_projectType == QLatin1String("server")) {
        core->saveServersRecent();
    } else if (m_projectType == QLatin1String("auth")) {
        // This branch stores the type itself and returns, so that the type is already in
        // CoreOptions when setCurrentAuthUrl() emits its signal.
        core->setProjectType(m_projectType);
        setCurrentAuthUrl(m_authUrl);
        return;
    } else {
        return;
    }
    core->setProjectType(m_projectType);
}

// --- lists -----------------------------------------------------------------------

QJsonArray QmlGlobal::cloudRecent() const { return options() ? options()->cloudRecent() : QJsonArray(); }
QJsonArray QmlGlobal::serversRecent() const { return options() ? options()->serversRecent() : QJsonArray(); }
QJsonArray QmlGlobal::filesRecent() const { return options() ? options()->filesRecent() : QJsonArray(); }
QJsonArray QmlGlobal::iotRecent() const { return options() ? options()->iotRecent() : QJsonArray(); }
QJsonArray QmlGlobal::authRecent() const { return options() ? options()->authRecent() : QJsonArray(); }
QString QmlGlobal::currentAuthUrl() const { return options() ? options()->currentAuthUrl() : QString(); }
QString QmlGlobal::currentCloudKey() const { return options() ? options()->currentCloudKey() : QString(); }
// Without options the result is -1, which matches no entry of a list.
int QmlGlobal::currentServer() const { return options() ? options()->currentServer() : -1; }
int QmlGlobal::currentFileProject() const { return options() ? options()->currentFileProject() : -1; }
int QmlGlobal::currentIotProject() const { return options() ? options()->currentIotProject() : 0; }
QJsonObject QmlGlobal::authParams() const { return options() ? options()->authParams() : QJsonObject(); }

void QmlGlobal::setCurrentCloudKey(const QString &key)
{
    // An unchanged key returns early, so a QML binding that writes back the value it has just read
    // does not set off another signal.
    if (!options() || key == options()->currentCloudKey())
        return;
    options()->setCurrentCloudKey(key);
    emit currentCloudKeyChanged();
}

void QmlGlobal::setCurrentServer(int index)
{
    if (!options())
        return;
    // The index is always passed on, but the signal depends on the comparison: setting 2 when 2 is
    // current emits nothing.
    const int before = options()->currentServer();
    options()->setCurrentServer(index);
    if (before != index)
        emit currentServerChanged();
}

void QmlGlobal::setAuthParams(const QJsonObject &params)
{
    if (!options())
        return;
    // The settings file keeps no broker password of the user service's entry.
    options()->setAuthParams(authRecordWithoutPassword(params));
    emit authParamsChanged();
}

void QmlGlobal::setCurrentAuthUrl(const QString &url)
{
    if (!options())
        return;
    options()->setCurrentAuthUrl(url);
    emit currentAuthUrlChanged();
}

// Takes the current key as it was before the change and reports a key change only if it is
// different now. It does not test options(), so callers have to do that first.
void QmlGlobal::emitCloudChanged(const QString &keyBefore)
{
    emit cloudRecentChanged();
    if (options()->currentCloudKey() != keyBefore)
        emit currentCloudKeyChanged();
}

void QmlGlobal::addCloudProject(const QString &key)
{
    // Adding the key that is already current does nothing and emits nothing.
    if (!options() || key == options()->currentCloudKey())
        return;
    options()->addCloudProject(key);
    emit cloudRecentChanged();
    emit currentCloudKeyChanged();
}

void QmlGlobal::changeCloudProject(const QString &oldKey, const QString &newKey)
{
    if (!options())
        return;
    options()->changeCloudProject(oldKey, newKey);
    emit cloudRecentChanged();
    emit currentCloudKeyChanged();
}

void QmlGlobal::delCloudProject(const QString &key)
{
    if (!options())
        return;
    options()->delCloudProject(key);
    emit cloudRecentChanged();
    emit currentCloudKeyChanged();
}

void QmlGlobal::nameCloudProject(const QString &name, const QString &key)
{
    if (!options())
        return;
    // Must be read before the call below, or emitCloudChanged() would compare the key with itself.
    const QString before = options()->currentCloudKey();
    options()->nameCloudProject(name, key);
    emitCloudChanged(before);
}

void QmlGlobal::addServerProject(const QString &host, int port, const QString &pass, const QString &name,
                                 bool checkPass)
{
    if (!options())
        return;
    // A password asked for at every load is not kept.
    options()->addServerProject(host, port, checkPass ? QString() : pass, name, checkPass);
    emit serversRecentChanged();
    emit currentServerChanged();
}

void QmlGlobal::delServerProject(const QString &host, int port)
{
    if (!options())
        return;
    options()->delServerProject(host, port);
    emit serversRecentChanged();
    emit currentServerChanged();
}

void QmlGlobal::changeServerProject(const QString &host, int port, const QString &newHost, int newPort,
                                    const QString &newPass, bool checkPass)
{
    if (!options())
        return;
    // Three cases: checkPass clears the password, a new one is used as given, and an empty one is
    // replaced by the stored one. The stored one is looked up under the old host and port, and
    // before the change, because the new address need not have a password yet.
    QString pass = newPass;
    if (checkPass)
        pass.clear();
    else if (pass.isEmpty())
        pass = options()->serverPassword(host, port);
    options()->changeServerProject(host, port, newHost, newPort, pass, checkPass);
    emit serversRecentChanged();
    emit currentServerChanged();
}

void QmlGlobal::nameServerProject(const QString &name, const QString &ip, int port)
{
    if (!options())
        return;
    options()->nameServerProject(name, ip, port);
    emit serversRecentChanged();
    emit currentServerChanged();
}

void QmlGlobal::addFileProject(const QString &path)
{
    if (!options())
        return;
    options()->addFileProject(path);
    emit filesRecentChanged();
    emit currentFileProjectChanged();
}

void QmlGlobal::changeFileProject(int idx, const QString &path)
{
    // The size is taken from the list as it is now, so an index from a page that is out of date is
    // dropped without a signal.
    if (!options() || idx < 0 || idx >= options()->filesRecent().size())
        return;
    options()->changeFileProject(idx, path);
    emit filesRecentChanged();
    emit currentFileProjectChanged();
}

void QmlGlobal::delFileProject(int idx)
{
    if (!options() || idx < 0 || idx >= options()->filesRecent().size())
        return;
    options()->delFileProject(idx);
    emit filesRecentChanged();
    emit currentFileProjectChanged();
}

void QmlGlobal::nameFileProject(const QString &name, const QString &path)
{
    if (!options())
        return;
    options()->nameFileProject(name, path);
    // Announced, so that an open page shows the new name.
    emit filesRecentChanged();
    emit currentFileProjectChanged();
}

void QmlGlobal::addIotProject(const QString &host, int port, int webport, const QString &user, const QString &pass,
                              bool useSSL)
{
    if (!options())
        return;
    options()->addIotProject(host, port, webport, user, pass, useSSL);
    emit iotRecentChanged();
    emit currentIotProjectChanged();
}

void QmlGlobal::changeIotProject(int idx, const QString &host, int port, int webport, const QString &user,
                                 const QString &pass, bool useSSL)
{
    if (!options() || idx < 0 || idx >= options()->iotRecent().size())
        return;
    QString password = pass;
    if (password.isEmpty()) {
        // The old address comes from the entry, not from the arguments, which may already be new.
        // If the entry has port 1883 and the call passes 8883, the lookup must use 1883. This has
        // to happen before changeIotProject(). Since empty means "keep", an empty pass cannot
        // remove a password.
        const QJsonObject entry = options()->iotRecent().at(idx).toObject();
        password = options()->iotPassword(entry.value(QLatin1String("host")).toString(),
                                          entry.value(QLatin1String("port")).toInt());
    }
    options()->changeIotProject(idx, host, port, webport, user, password, useSSL);
    emit iotRecentChanged();
    emit currentIotProjectChanged();
}

void QmlGlobal::delIotProject(int idx)
{
    if (!options())
        return;
    options()->delIotProject(idx);
    emit iotRecentChanged();
    emit currentIotProjectChanged();
}

void QmlGlobal::nameIotProject(const QString &name, const QString &host, int port)
{
    if (!options())
        return;
    options()->nameIotProject(name, host, port);
    emit iotRecentChanged();
    emit currentIotProjectChanged();
}

void QmlGlobal::addAuthUrl(const QString &url)
{
    if (!options())
        return;
    options()->addAuthUrl(url);
    emit authRecentChanged();
}

void QmlGlobal::delAuthUrl(uint idx)
{
    if (!options())
        return;
    options()->delAuthUrl(idx);
    emit authRecentChanged();
}

void QmlGlobal::setAuthName(const QString &name, const QString &url)
{
    if (!options())
        return;
    options()->setAuthName(name, url);
    emit authRecentChanged();
}

// --- files -----------------------------------------------------------------------

QString QmlGlobal::selectProjectFilePath()
{
    const QString filter = tr("Quor project files (*.kpz)");
    // m_dir goes in by pointer so that the chooser can store the folder the user ended in; the
    // next call then starts there. The first call starts in the working directory of the program.
    if (const FileChooser &chooser = fileChooser())
        return chooser(&m_dir, filter);
    return System::ViewOptions::chooseFile(&m_dir, filter);
}

void QmlGlobal::openProjectFile(const QUrl &url)
{
    // A file URL gives its local path. A bare path such as "/home/user/a.kpz" has no scheme and
    // does not count as a local file, so it is taken from the text form of the URL.
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::PreferLocalFile);
    if (path.isEmpty())
        return;
    // Comes before setProjectFile(), so that a listener of projectSettingsChanged already finds
    // the file among the recent ones.
    addFileProject(path);
    setProjectFile(path);
}

bool QmlGlobal::fileExists(const QString &path) const
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// --- clipboard -------------------------------------------------------------------

void QmlGlobal::clipBoardChanged()
{
    QString text = m_clipboard ? m_clipboard->text(QClipboard::Clipboard) : QString();
    QString key;
    // A key is 12 digits, or 14 characters of which two are dashes: "1234-5678-9012" becomes
    // "123456789012".
    if (text.size() == 12 || text.size() == 14) {
        if (text.size() == 14)
            text.remove(QLatin1Char('-'));
        // Measured again after the dashes are gone. A 14-character text with a single dash leaves
        // 13 characters and is refused.
        bool digits = text.size() == 12;
        for (const QChar c : qAsConst(text))
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits)
            key = text;
    }
    // Other text leaves key empty, so copying something else clears a key found earlier. The
    // signal is sent only when the result differs, not on every copy.
    if (key == m_clipBoardCloudKey)
        return;
    m_clipBoardCloudKey = key;
    emit clipBoardCloudKeyChanged();
}

void QmlGlobal::setClipBoardCloudKey(const QString &text)
{
    // The member follows through dataChanged.
    if (m_clipboard)
        m_clipboard->setText(text, QClipboard::Clipboard);
}

void QmlGlobal::sdfwLock()
{
}

void QmlGlobal::fwLock()
{
}

} // namespace Quor::Ferlo::Engine
