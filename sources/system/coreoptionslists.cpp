// The recent-project and connection lists, the Exchange accounts and the home
// locations of CoreOptions, and the passwords that belong to them.

#include "system/coreoptions.h"
#include "system/coreoptions_p.h"
#include "system/settingsreader.h"

#include <QDebug>
#include <QJsonDocument>
#include <QSet>

#include <functional>

namespace Quor::Ferlo::System {

namespace {

using Entry = QJsonObject;
using Match = std::function<bool(const Entry &)>;

// Gives the position of the front-most match, or -1 when nothing matches or the list is empty.
// Callers test for a negative result before they use it as an index.
int firstIndex(const QJsonArray &list, const Match &match)
{
    for (int i = 0; i < list.size(); ++i) {
        if (match(list.at(i).toObject()))
            return i;
    }
    return -1;
}

// Searches from the back, so among duplicates it finds the one nearest the end. It returns -1 when
// there is no match, as firstIndex does.
int lastIndex(const QJsonArray &list, const Match &match)
{
    for (int i = list.size() - 1; i >= 0; --i) {
        if (match(list.at(i).toObject()))
            return i;
    }
    return -1;
}

// The predicate keeps the field name as a bare pointer, so the name must outlive it; the callers
// pass string literals. An entry without the field reads as an empty string and therefore matches
// an empty text.
Match byText(const char *field, const QString &text)
{
    return [field, text](const Entry &entry) { return entry.value(QLatin1String(field)).toString() == text; };
}

// Ports compare as integers; an entry without a port counts as port 0.
Match byHostPort(const char *hostField, const QString &host, int port)
{
    return [hostField, host, port](const Entry &entry) {
        return entry.value(QLatin1String(hostField)).toString() == host
            && entry.value(QLatin1String("port")).toInt() == port;
    };
}

// Login and domain must both match, case included. They are the same two fields that form the
// identity in the ews layout, so an account found here and its stored password belong together.
Match byAccount(const QString &login, const QString &domain)
{
    return [login, domain](const Entry &entry) {
        return entry.value(QLatin1String("login")).toString() == login
            && entry.value(QLatin1String("domain")).toString() == domain;
    };
}

// Puts an entry at the front; a capped list then drops its last entry.
void pushFront(QJsonArray &list, const QJsonValue &entry, int cap)
{
    list.prepend(entry);
    // A cap of 0 means no limit. One removal is enough as long as the list was within its cap
    // before the call.
    if (cap > 0 && list.size() > cap)
        list.removeLast();
}

// The index must be valid. The entries before it shift back by one: with [a, b, c] and index 2 the
// result is [c, a, b].
void moveToFront(QJsonArray &list, int index)
{
    const QJsonValue entry = list.at(index);
    list.removeAt(index);
    list.prepend(entry);
}

// QJsonArray hands out copies of its elements, so the changed object has to be put back with
// replace; editing the copy alone would leave the list as it was.
void setField(QJsonArray &list, int index, const char *field, const QJsonValue &value)
{
    Entry entry = list.at(index).toObject();
    entry.insert(QLatin1String(field), value);
    list.replace(index, entry);
}

// Builds the form in which m_ewsCurrentAccount names an account, for example "ann@corp". Both
// parts go through one arg call, so a "%2" inside a login is not taken for a placeholder.
QString accountName(const QString &login, const QString &domain)
{
    return QStringLiteral("%1@%2").arg(login, domain);
}

} // namespace

// Returns null for a layout without a Secret field, such as files and auth.
const char *CoreOptions::ListSpec::secretField() const
{
    for (const Field &field : fields) {
        if (field.kind == Secret)
            return field.name;
    }
    return nullptr;
}

// Builds the text under which a password is kept in m_secrets. A server with ip "srv1" and port
// 8080 gives ["ServersRecent","srv1",8080]. The text is saved with the passwords, so a change to
// the list key, the identity fields or their order would leave stored passwords unreachable.
QString CoreOptions::ListSpec::secretKey(const QJsonObject &entry) const
{
    // A JSON array keeps the parts apart whatever characters they hold.
    QJsonArray parts{QString::fromLatin1(key)};
    for (const QString &name : identity) {
        const QJsonValue part = entry.value(name);
        // The port goes in as a number, and a missing one as 0, which agrees with how byHostPort
        // compares entries.
        parts.append(name == QLatin1String("port") ? QJsonValue(part.toInt()) : QJsonValue(part.toString()));
    }
    return QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array parses to an empty array and belongs to no list. The first element
// decides, which lets settleSecrets clear out one list without touching the passwords of the
// others.
bool CoreOptions::ListSpec::ownsSecretKey(const QString &secretKey) const
{
    const QJsonArray parts = QJsonDocument::fromJson(secretKey.toUtf8()).array();
    return !parts.isEmpty() && parts.at(0).toString() == QLatin1String(key);
}

// The name is not part of the identity, so renaming a server keeps its password, while a new ip or
// port leads to a new key. The static object has one fixed address, which m_clearLists stores and
// migrateClearPasswords compares.
const CoreOptions::ListSpec &CoreOptions::ListSpec::servers()
{
    static const ListSpec layout{"ServersRecent",
                               {{"name", Text, QString()},
                                {"ip", Text, QString()},
                                {"port", Number, 0},
                                {"pass", Secret, QString()},
                                {"checkPass", Flag, false}},
                               {QStringLiteral("ip"), QStringLiteral("port")},
                               "hasPass"};
    return layout;
}

// Without a flag the layout has no passwords: readArray builds no secret key for it and
// settleSecrets returns at once.
const CoreOptions::ListSpec &CoreOptions::ListSpec::files()
{
    static const ListSpec layout{"FilesRecent", {{"name", Text, QString()}, {"path", Text, QString()}}, {}, nullptr};
    return layout;
}

// The user is not part of the identity, so entries with the same host and port share one password
// whatever their users are.
const CoreOptions::ListSpec &CoreOptions::ListSpec::iot()
{
    static const ListSpec layout{"IotRecent",
                               {{"name", Text, QString()},
                                {"host", Text, QString()},
                                {"port", Number, 0},
                                {"user", Text, QString()},
                                {"pass", Secret, QString()},
                                {"webport", Number, 80},
                                {"ssl", Flag, false}},
                               {QStringLiteral("host"), QStringLiteral("port")},
                               "hasPass"};
    return layout;
}

const CoreOptions::ListSpec &CoreOptions::ListSpec::auth()
{
    static const ListSpec layout{
        "AuthRecent", {{"name", Text, QString()}, {"url", Text, QString()}}, {}, nullptr, CoreOptions::readLimit};
    return layout;
}

// An account is identified by login and domain, so a change of host keeps the password under the
// same key.
const CoreOptions::ListSpec &CoreOptions::ListSpec::ews()
{
    static const ListSpec layout{"EWSAccounts",
                               {{"login", Text, QString()},
                                {"password", Secret, QString()},
                                {"impersonate", Flag, false},
                                {"host", Text, QString()},
                                {"domain", Text, QString()}},
                               {QStringLiteral("login"), QStringLiteral("domain")},
                               "hasPassword",
                               CoreOptions::readLimit};
    return layout;
}

// Has the same JSON array form as the list keys, but its first element names no list.
// ownsSecretKey is therefore false for each layout, and settleSecrets leaves the broker password
// alone.
QString projectBrokerSecretKey()
{
    return QStringLiteral("[\"ProjectBrokerPassword\"]");
}

// --- reading and writing the arrays ---------------------------------------------

QJsonArray CoreOptions::readArray(SettingsReader &reader, const ListSpec &layout)
{
    // The entries returned carry no password, just the flag that tells whether one is stored. The
    // stored passwords have to be in m_secrets before this runs, or the flags come out false.
    QJsonArray list;
    const int size = reader.beginArray(QLatin1String(layout.key), layout.cap);
    for (int i = 0; i < size; ++i) {
        reader.setArrayIndex(i);
        Entry entry;
        // Declared inside the loop so that one entry's password cannot carry over to the next.
        QString clear;
        for (const ListSpec::Field &field : layout.fields) {
            const QString name = QLatin1String(field.name);
            switch (field.kind) {
            case ListSpec::Text:
                entry.insert(name, reader.readString(name, field.absent.toString()));
                break;
            case ListSpec::Number:
                // Every number of an entry is a port.
                entry.insert(name, int(reader.readInteger(name, field.absent.toInt(), 0, 65535)));
                break;
            case ListSpec::Flag:
                entry.insert(name, reader.readBool(name, field.absent.toBool()));
                break;
            case ListSpec::Secret:
                clear = reader.readSecret(name);
                break;
            }
        }
        // The key is built after all fields are read, because the identity fields may come later
        // in the layout than the password.
        if (layout.flag) {
            const QString key = layout.secretKey(entry);
            if (!clear.isEmpty()) {
                // A password still written in the file replaces the one held under the same key.
                // The insert bypasses setSecret and leaves m_secretsDirty unset; the list is noted
                // in m_clearLists so that migrateClearPasswords can save and blank it later.
                m_secrets.insert(key, clear);
                if (!m_clearLists.contains(&layout))
                    m_clearLists.append(&layout);
            }
            entry.insert(QLatin1String(layout.flag), !secret(key).isEmpty());
        }
        list.append(entry);
    }
    reader.endArray();
    return list;
}

void CoreOptions::writeArray(const ListSpec &layout, const QJsonArray &list)
{
    const QString key = QLatin1String(layout.key);
    // The old array is removed first, so a list that has become shorter leaves no surplus elements
    // behind.
    remove(key);
    beginWriteArray(key, list.size());
    for (int i = 0; i < list.size(); ++i) {
        setArrayIndex(i);
        const Entry entry = list.at(i).toObject();
        // The layout decides what is written. Keys outside it, such as the "hasPass" flag, stay in
        // memory, and a field the entry lacks is written as an empty string, 0 or false.
        for (const ListSpec::Field &field : layout.fields) {
            const QString name = QLatin1String(field.name);
            switch (field.kind) {
            case ListSpec::Text:
                setValue(name, entry.value(name).toString());
                break;
            case ListSpec::Number:
                setValue(name, entry.value(name).toInt());
                break;
            case ListSpec::Flag:
                setValue(name, entry.value(name).toBool());
                break;
            case ListSpec::Secret:
                setValue(name, QString()); // the password lives in the credential store
                break;
            }
        }
    }
    endArray();
}

// The cloud list is stored as one value instead of a settings array and has no ListSpec. It does
// not sync; that is left to the callers.
void CoreOptions::writeCloudRecent()
{
    setValue(QStringLiteral("CloudRecent"), m_cloudRecent.toVariantList());
}

// --- secrets -----------------------------------------------------------------------

QString CoreOptions::secret(const QString &key) const
{
    // A key without a password gives a null string, so callers can test the result with isEmpty.
    return m_secrets.value(key);
}

// An empty value means "no password" and removes the key. The dirty mark is set just for a real
// change, so storing the same password again causes no write to the credential store. The change
// stays in memory until persistSecrets runs.
void CoreOptions::setSecret(const QString &key, const QString &value)
{
    if (value.isEmpty()) {
        if (m_secrets.remove(key) > 0)
            m_secretsDirty = true;
    } else if (m_secrets.value(key) != value) {
        m_secrets.insert(key, value);
        m_secretsDirty = true;
    }
}

// Brings flags and passwords in line with the list after an edit. The list must already hold its
// final entries and new passwords must already be set, because a password whose entry is gone is
// erased here.
void CoreOptions::settleSecrets(const ListSpec &layout, QJsonArray &list)
{
    if (!layout.flag)
        return;
    QSet<QString> live;
    for (int i = 0; i < list.size(); ++i) {
        const QString key = layout.secretKey(list.at(i).toObject());
        live.insert(key);
        setField(list, i, layout.flag, m_secrets.contains(key));
    }
    // This is how passwords of deleted entries, of entries pushed out by the cap and of changed
    // identities disappear. If server srv1:80 becomes srv2:80, the key for srv1 is no longer live
    // and is erased. The iterator advances through the result of erase, since the erased one is
    // invalid.
    for (auto it = m_secrets.begin(); it != m_secrets.end();) {
        if (layout.ownsSecretKey(it.key()) && !live.contains(it.key())) {
            it = m_secrets.erase(it);
            m_secretsDirty = true;
        } else {
            ++it;
        }
    }
    persistSecrets();
}

// Saves the whole set of passwords, not just the changed ones. On failure the dirty mark stays
// set, so the next call tries again.
bool CoreOptions::persistSecrets()
{
    if (!m_secretsDirty)
        return true;
    if (!m_store || !m_store->save(m_secrets)) {
        qWarning("passwords could not be stored; they are kept for this run only");
        return false;
    }
    m_secretsDirty = false;
    return true;
}

// Must run after the lists have been assigned from readArray, because it writes the member lists
// back to the file; with lists still empty it would wipe the entries there.
void CoreOptions::migrateClearPasswords(bool brokerPassword)
{
    if (!brokerPassword && m_clearLists.isEmpty())
        return;
    // Passwords taken over from the file were inserted without the dirty mark, so it is set here;
    // otherwise persistSecrets would report success without saving. The store is written before
    // the file is blanked, so a failed save loses no password.
    m_secretsDirty = true;
    if (!persistSecrets())
        return; // the file keeps them until a store can
    if (brokerPassword)
        setValue(QStringLiteral("ProjectBrokerPassword"), QString());
    // Rewriting a list is what blanks its passwords, as writeArray writes an empty string for
    // Secret fields. The three layouts compared here are the ones with a flag, and readArray notes
    // no others.
    for (const ListSpec *layout : qAsConst(m_clearLists)) {
        if (layout == &ListSpec::servers())
            writeArray(*layout, m_serversRecent);
        else if (layout == &ListSpec::iot())
            writeArray(*layout, m_iotRecent);
        else if (layout == &ListSpec::ews())
            writeArray(*layout, m_ewsAccounts);
    }
    m_clearLists.clear();
    sync();
    qInfo(" passwords moved from the settings file to the credential store");
}

// An entry holding just the identity fields is enough for secretKey. The result is empty when no
// password is stored, which is also the case for an unknown server.
QString CoreOptions::serverPassword(const QString &ip, int port) const
{
    return secret(ListSpec::servers().secretKey({{"ip", ip}, {"port", port}}));
}

QString CoreOptions::iotPassword(const QString &host, int port) const
{
    return secret(ListSpec::iot().secretKey({{"host", host}, {"port", port}}));
}

QString CoreOptions::ewsPassword(const QString &login, const QString &domain) const
{
    return secret(ListSpec::ews().secretKey({{"login", login}, {"domain", domain}}));
}

// --- write-back --------------------------------------------------------------------

void CoreOptions::saveServersRecent()
{
    // The flags that settleSecrets refreshes are not part of the file layout, so writing the array
    // before it loses nothing. The index of the current server is not written here.
    writeArray(ListSpec::servers(), m_serversRecent);
    settleSecrets(ListSpec::servers(), m_serversRecent);
    sync();
}

// The index is written together with the list, because it refers to a position and would point at
// another entry if one were saved without the other.
void CoreOptions::saveFilesRecent()
{
    writeArray(ListSpec::files(), m_filesRecent);
    setValue(QStringLiteral("CurrentFileProject"), m_currentFileProject);
    sync();
}

// List, current index and passwords are brought up to date together, so callers change the list,
// m_currentIotProject and the secret first and then call this once.
void CoreOptions::saveIotRecent()
{
    writeArray(ListSpec::iot(), m_iotRecent);
    setValue(QStringLiteral("CurrentIotProject"), m_currentIotProject);
    settleSecrets(ListSpec::iot(), m_iotRecent);
    sync();
}

void CoreOptions::saveAuthRecent()
{
    writeArray(ListSpec::auth(), m_authRecent); // left to the store's own later write
}

void CoreOptions::saveEwsAccounts()
{
    writeArray(ListSpec::ews(), m_ewsAccounts);
    settleSecrets(ListSpec::ews(), m_ewsAccounts);
    sync();
}

// --- cloud projects ----------------------------------------------------------------

void CoreOptions::addCloudProject(const QString &key)
{
    // A known key just becomes current; the entry keeps its place and its name.
    if (firstIndex(m_cloudRecent, byText("key", key)) >= 0) {
        setCurrentCloudKey(key);
        return;
    }
    pushFront(m_cloudRecent, Entry{{"name", QString()}, {"key", key}}, recentLimit);
    writeCloudRecent();
    setCurrentCloudKey(key);
    sync();
}

void CoreOptions::changeCloudProject(const QString &oldKey, const QString &newKey)
{
    // When the new key is already in the list, no entry is changed, which avoids a duplicate; that
    // existing project becomes current instead.
    if (firstIndex(m_cloudRecent, byText("key", newKey)) >= 0) {
        setCurrentCloudKey(newKey);
        sync();
        return;
    }
    for (int i = 0; i < m_cloudRecent.size(); ++i) {
        if (m_cloudRecent.at(i).toObject().value(QLatin1String("key")).toString() == oldKey)
            setField(m_cloudRecent, i, "key", newKey);
    }
    writeCloudRecent();
    sync();
}

void CoreOptions::delCloudProject(const QString &key)
{
    const int index = firstIndex(m_cloudRecent, byText("key", key));
    if (index < 0)
        return;
    m_cloudRecent.removeAt(index);
    if (key == m_currentCloudKey) {
        if (m_cloudRecent.isEmpty()) {
            setCurrentCloudKey(QString());
        } else {
            // The entry that followed the deleted one takes its place, or the new last entry does
            // if the end was deleted. With three entries, deleting index 0 selects 0, and deleting
            // index 2 selects min(2, 1) = 1.
            const int next = qMin(index, m_cloudRecent.size() - 1);
            setCurrentCloudKey(m_cloudRecent.at(next).toObject().value(QLatin1String("key")).toString());
        }
    }
    writeCloudRecent();
    sync();
}

void CoreOptions::nameCloudProject(const QString &name, const QString &key)
{
    int index = lastIndex(m_cloudRecent, byText("key", key));
    if (index < 0) {
        // An unknown key is added first, which puts it in the list, and the second search then
        // finds its index.
        addCloudProject(key);
        index = lastIndex(m_cloudRecent, byText("key", key));
    }
    setField(m_cloudRecent, index, "name", name);
    moveToFront(m_cloudRecent, index);
    writeCloudRecent();
    setCurrentCloudKey(key);
}

// --- server projects ---------------------------------------------------------------

void CoreOptions::addServerProject(const QString &ip, int port, const QString &pass, const QString &name,
                                   bool checkPass)
{
    const Entry entry{{"ip", ip}, {"port", port}, {"checkPass", checkPass}, {"name", name}};
    // The password is set before saveServersRecent, whose settleSecrets derives the flag from
    // m_secrets and saves the store. An empty pass removes a password kept for the same ip and
    // port.
    setSecret(ListSpec::servers().secretKey(entry), pass);
    const int index = firstIndex(m_serversRecent, byHostPort("ip", ip, port));
    if (index >= 0) {
        // A known server is replaced in place, so it keeps its position but takes the new name and
        // checkPass.
        m_serversRecent.replace(index, entry);
        saveServersRecent();
        setCurrentServer(index);
        return;
    }
    pushFront(m_serversRecent, entry, recentLimit);
    saveServersRecent();
    setCurrentServer(0);
    sync();
}

void CoreOptions::changeServerProject(const QString &ip, int port, const QString &newIp, int newPort,
                                      const QString &newPass, bool newCheckPass)
{
    const int index = firstIndex(m_serversRecent, byHostPort("ip", ip, port));
    if (index >= 0) {
        // Editing a copy of the entry keeps its name. The password is filed under the new ip and
        // port, and the one under the old key is dropped by settleSecrets unless another entry
        // still has that identity.
        Entry entry = m_serversRecent.at(index).toObject();
        entry.insert(QLatin1String("ip"), newIp);
        entry.insert(QLatin1String("port"), newPort);
        entry.insert(QLatin1String("checkPass"), newCheckPass);
        m_serversRecent.replace(index, entry);
        setSecret(ListSpec::servers().secretKey(entry), newPass);
    }
    saveServersRecent();
}

void CoreOptions::delServerProject(const QString &ip, int port)
{
    const int index = firstIndex(m_serversRecent, byHostPort("ip", ip, port));
    if (index < 0)
        return;
    m_serversRecent.removeAt(index);
    // Whichever server was deleted, the first remaining one becomes current, or -1 is set when
    // none is left.
    setCurrentServer(m_serversRecent.isEmpty() ? -1 : 0);
    saveServersRecent();
}

void CoreOptions::nameServerProject(const QString &name, const QString &ip, int port)
{
    const int index = lastIndex(m_serversRecent, byHostPort("ip", ip, port));
    if (index < 0)
        return;
    setField(m_serversRecent, index, "name", name);
    moveToFront(m_serversRecent, index);
    saveServersRecent();
    setCurrentServer(0);
}

// --- project files -----------------------------------------------------------------

void CoreOptions::addFileProject(const QString &path)
{
    const int index = firstIndex(m_filesRecent, byText("path", path));
    if (index >= 0) {
        // A known path is passed on with its own name, which leaves the name as it is but moves
        // the entry to the front, makes it current and saves.
        nameFileProject(m_filesRecent.at(index).toObject().value(QLatin1String("name")).toString(), path);
        return;
    }
    pushFront(m_filesRecent, Entry{{"name", QString()}, {"path", path}}, recentLimit);
    // The same entry stays current; from none, the new entry becomes current.
    m_currentFileProject = qMin(m_currentFileProject + 1, m_filesRecent.size() - 1);
    saveFilesRecent();
}

void CoreOptions::changeFileProject(int index, const QString &path)
{
    if (index < 0 || index >= m_filesRecent.size())
        return;
    // The entry keeps its name and position, so the current index needs no change.
    setField(m_filesRecent, index, "path", path);
    saveFilesRecent();
}

void CoreOptions::delFileProject(int index)
{
    // Nothing removed, nothing moved: the current entry stays as it is.
    if (index < 0 || index >= m_filesRecent.size())
        return;
    m_filesRecent.removeAt(index);
    // With current 2, deleting entry 1 gives 1, which is still the same file. Deleting the current
    // entry 2 selects the one before it, and deleting entry 0 while it is current gives -1,
    // meaning none.
    if (m_currentFileProject >= index)
        --m_currentFileProject;
    saveFilesRecent();
}

void CoreOptions::nameFileProject(const QString &name, const QString &path)
{
    const int index = firstIndex(m_filesRecent, byText("path", path));
    if (index < 0)
        return;
    setField(m_filesRecent, index, "name", name);
    moveToFront(m_filesRecent, index);
    m_currentFileProject = 0;
    saveFilesRecent();
}

// --- broker projects ---------------------------------------------------------------

void CoreOptions::addIotProject(const QString &host, int port, int webport, const QString &user,
                                const QString &pass, bool ssl)
{
    const int index = firstIndex(m_iotRecent, byHostPort("host", host, port));
    if (index >= 0) {
        // For a known host and port the remaining arguments are not applied; the existing entry
        // just becomes current. The list is unchanged, so writing the index is enough.
        m_currentIotProject = index;
        setValue(QStringLiteral("CurrentIotProject"), index);
        sync();
        return;
    }
    const Entry entry{{"name", QString()}, {"host", host}, {"port", port}, {"webport", webport},
                      {"user", user},      {"ssl", ssl}};
    setSecret(ListSpec::iot().secretKey(entry), pass);
    pushFront(m_iotRecent, entry, recentLimit);
    m_currentIotProject = 0;
    saveIotRecent();
}

void CoreOptions::changeIotProject(int index, const QString &host, int port, int webport, const QString &user,
                                   const QString &pass, bool ssl)
{
    if (index < 0 || index >= m_iotRecent.size())
        return;
    Entry entry = m_iotRecent.at(index).toObject();
    entry.insert(QLatin1String("host"), host);
    entry.insert(QLatin1String("port"), port);
    entry.insert(QLatin1String("webport"), webport);
    entry.insert(QLatin1String("user"), user);
    entry.insert(QLatin1String("ssl"), ssl);
    m_iotRecent.replace(index, entry);
    // The key comes from the edited entry, so the password follows a new host or port. It has to
    // be set before saveIotRecent, which removes passwords that no entry refers to.
    setSecret(ListSpec::iot().secretKey(entry), pass);
    saveIotRecent();
}

void CoreOptions::delIotProject(int index)
{
    if (index < 0 || index >= m_iotRecent.size())
        return;
    m_iotRecent.removeAt(index);
    if (index < m_currentIotProject)
        --m_currentIotProject;
    saveIotRecent();
}

void CoreOptions::nameIotProject(const QString &name, const QString &host, int port)
{
    const Match match = byHostPort("host", host, port);
    // Moving entry i to the front shifts only the entries before it, so the
    // next unvisited entry is still at i + 1.
    for (int i = 0; i < m_iotRecent.size(); ++i) {
        if (!match(m_iotRecent.at(i).toObject()))
            continue;
        // Each match is renamed, moved and saved in turn, so the last one ends up in front: [x,
        // a1, y, a2] becomes [a1, x, y, a2] and then [a2, a1, x, y]. Without a match nothing is
        // written.
        setField(m_iotRecent, i, "name", name);
        moveToFront(m_iotRecent, i);
        m_currentIotProject = 0;
        saveIotRecent();
    }
}

// --- authentication URLs -----------------------------------------------------------

void CoreOptions::addAuthUrl(const QString &url)
{
    // A known URL moves to the front with its name. A new one is added without a name, which
    // writeArray writes as an empty string, and no cap is applied here.
    const int index = firstIndex(m_authRecent, byText("url", url));
    if (index >= 0)
        moveToFront(m_authRecent, index);
    else
        m_authRecent.prepend(Entry{{"url", url}});
    saveAuthRecent();
}

void CoreOptions::delAuthUrl(uint index)
{
    // The index is unsigned, so a negative number passed by a caller turns into a huge one and is
    // rejected by this single test.
    if (index >= uint(m_authRecent.size()))
        return;
    m_authRecent.removeAt(int(index));
    saveAuthRecent();
}

void CoreOptions::setAuthName(const QString &name, const QString &url)
{
    const int index = firstIndex(m_authRecent, byText("url", url));
    if (index < 0)
        return;
    setField(m_authRecent, index, "name", name);
    moveToFront(m_authRecent, index);
    saveAuthRecent();
}

void CoreOptions::setCurrentAuthUrl(const QString &url)
{
    // The URL is stored as given and is not looked up in m_authRecent, so it may be one that the
    // list does not hold.
    m_currentAuthUrl = url;
    setValue(QStringLiteral("CurrentAuthUrl"), url);
    sync();
}

void CoreOptions::setAuthParams(const QJsonObject &params)
{
    // The new object replaces the old parameters as a whole; keys missing from it are not kept.
    m_authParams = params;
    setValue(QStringLiteral("AuthParams"), params.toVariantMap());
    sync();
}

// --- Exchange accounts -------------------------------------------------------------

void CoreOptions::addEWSAccount(const QString &login, const QString &password, bool impersonate,
                                const QString &host, const QString &domain)
{
    // The test comes before setSecret, so a refused duplicate leaves the password of the existing
    // account untouched.
    if (firstIndex(m_ewsAccounts, byAccount(login, domain)) >= 0) {
        qWarning("ews account already exist");
        return;
    }
    const Entry entry{{"login", login}, {"impersonate", impersonate}, {"host", host}, {"domain", domain}};
    setSecret(ListSpec::ews().secretKey(entry), password);
    // The cap of 0 means that adding an account does not push out an older one.
    pushFront(m_ewsAccounts, entry, 0);
    settleSecrets(ListSpec::ews(), m_ewsAccounts); // the flag is set before anyone hears of the change
    emit ewsAccountsChanged();
    saveEwsAccounts();
}

void CoreOptions::changeEWSAccount(const QString &oldLogin, const QString &oldDomain, const QString &login,
                                   const QString &password, bool impersonate, const QString &host,
                                   const QString &domain)
{
    const int index = firstIndex(m_ewsAccounts, byAccount(oldLogin, oldDomain));
    if (index < 0)
        return;
    // The old values are collected before the entry is replaced. The old password in particular
    // has to be read now, because setSecret may overwrite it and settleSecrets erases it when
    // login or domain changes.
    const QString oldName = accountName(oldLogin, oldDomain);
    const QString oldPassword = ewsPassword(oldLogin, oldDomain);
    const bool oldImpersonate = m_ewsAccounts.at(index).toObject().value(QLatin1String("impersonate")).toBool(false);
    const Entry entry{{"login", login}, {"impersonate", impersonate}, {"host", host}, {"domain", domain}};
    m_ewsAccounts.replace(index, entry);
    setSecret(ListSpec::ews().secretKey(entry), password);
    settleSecrets(ListSpec::ews(), m_ewsAccounts);
    emit ewsAccountsChanged();
    saveEwsAccounts();
    // The managers hold the current account's credentials: they hear of an edit of it.
    if (oldName != m_ewsCurrentAccount)
        return;
    // At most one signal about the current account follows, the strongest first. A new name goes
    // through setEwsCurrentAccount, which also saves it; a changed impersonate flag comes next,
    // then a new password. If both flag and password change, just ewsCurrentAccountChanged is
    // sent, and a change of host alone sends neither.
    const QString name = accountName(login, domain);
    if (name != oldName)
        setEwsCurrentAccount(name);
    else if (impersonate != oldImpersonate)
        emit ewsCurrentAccountChanged(name);
    else if (password != oldPassword)
        emit ewsCurrentPasswordChanged(password);
}

void CoreOptions::deleteEWSAccount(const QString &login, const QString &domain)
{
    const int index = firstIndex(m_ewsAccounts, byAccount(login, domain));
    if (index < 0)
        return;
    m_ewsAccounts.removeAt(index);
    settleSecrets(ListSpec::ews(), m_ewsAccounts);
    emit ewsAccountsChanged();
    saveEwsAccounts();
    // The switch happens after the list is saved, so receivers of ewsCurrentAccountChanged find
    // the deleted account already gone. The first remaining account takes over, or an empty name
    // when there is none.
    if (accountName(login, domain) == m_ewsCurrentAccount) {
        if (m_ewsAccounts.isEmpty()) {
            setEwsCurrentAccount(QString());
        } else {
            const Entry first = m_ewsAccounts.at(0).toObject();
            setEwsCurrentAccount(accountName(first.value(QLatin1String("login")).toString(),
                                             first.value(QLatin1String("domain")).toString()));
        }
    }
}

void CoreOptions::setEwsCurrentAccount(const QString &account)
{
    // Setting the same account again does nothing, so receivers are not told of a change that did
    // not happen.
    if (account == m_ewsCurrentAccount)
        return;
    m_ewsCurrentAccount = account;
    setValue(QStringLiteral("EWSCurrentAccount"), account);
    emit ewsCurrentAccountChanged(account);
    sync();
}

QStringList CoreOptions::ewsConfirmedHosts(const QString &account) const
{
    QStringList hosts;
    // An entry is the account, a space and the host. The space belongs to the prefix so that
    // "ann@corp" finds "ann@corp mail" but not "ann@corp2 mail".
    const QString prefix = account + QLatin1Char(' ');
    for (const QString &entry : m_ewsConfirmedHosts) {
        if (entry.startsWith(prefix))
            hosts << entry.mid(prefix.size());
    }
    return hosts;
}

void CoreOptions::confirmEwsHost(const QString &account, const QString &host)
{
    // The host is lowered so that "Mail" and "mail" count as one confirmation; the account keeps
    // its case.
    const QString entry = account + QLatin1Char(' ') + host.toLower();
    if (account.isEmpty() || host.isEmpty() || m_ewsConfirmedHosts.contains(entry))
        return;
    m_ewsConfirmedHosts << entry;
    setValue(QStringLiteral("Exchange/ConfirmedHosts"), m_ewsConfirmedHosts);
    sync();
    emit ewsConfirmedHostsChanged();
}

void CoreOptions::setEwsWithheld(const QJsonObject &withheld)
{
    if (withheld == m_ewsWithheld)
        return;
    // Held in memory and not written to the settings here. An equal object returns above, so the
    // signal marks a real change.
    m_ewsWithheld = withheld;
    emit ewsWithheldChanged();
}

// --- home locations ----------------------------------------------------------------

void CoreOptions::setHomeLocation(int project, int user, int location)
{
    // Inserting an existing pair of project and user replaces its location. The whole map is then
    // written again, with i counting along as the array index because the map itself has no
    // positions.
    m_homeLocations.insert({project, user}, location);
    beginWriteArray(QStringLiteral("Access"), m_homeLocations.size());
    int i = 0;
    for (auto it = m_homeLocations.cbegin(); it != m_homeLocations.cend(); ++it, ++i) {
        setArrayIndex(i);
        setValue(QStringLiteral("project"), it.key().first);
        setValue(QStringLiteral("user"), it.key().second);
        setValue(QStringLiteral("location"), it.value());
    }
    endArray();
    sync();
}

} // namespace Quor::Ferlo::System
