#pragma once

// Fixtures of the UI session tests: a project-source keeper and a loading
// display that record what the session tells them (the display answers the
// user list and closes messages as a user would), the demo project's archive
// and variants of it, and a session over settings of the test's own.
#include "logic/iloadcontroller.h"
#include "logic/iprojectsources.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"

#include "kpzarchive.h"
#include "support/kpzentries.h"
#include "support/tempenvironment.h"

#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace UiSessionTesting {

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Logic;

// The keeper: one record, the passwords of its sources, and what the session named.
class FakeSources : public QObject, public IProjectSources
{
    Q_OBJECT

public:
    QJsonObject record;
    QHash<QString, QString> passwords; // "host:port" -> password
    QStringList named;
    QJsonArray servers;
    int current = -1;
    int announced = 0;

    // Replaces the record and announces it, as the keeper's writers do.
    void set(const QJsonObject &value)
    {
        record = value;
        emit projectSettingsChanged();
    }

    QObject *sourcesObject() override { return this; }
    QJsonObject projectSettings() const override { return record; }
    void setProjectCloud(const QString &code) override
    {
        set({{"type", "cloud"}, {"path", code}});
    }
    void announceProjectSettings() override
    {
        ++announced;
        emit projectSettingsChanged();
    }
    void saveSettings() override {}
    QString passwordFor(const QJsonObject &source) const override
    {
        if (source.contains("pass"))
            return source.value("pass").toString();
        const QString host = source.value(source.contains("ip") ? "ip" : "host").toString();
        return passwords.value(host + ":" + QString::number(source.value("port").toInt()));
    }
    void nameCloudProject(const QString &name, const QString &key) override { named << "cloud " + name + " " + key; }
    void nameFileProject(const QString &name, const QString &path) override { named << "file " + name + " " + path; }
    void nameIotProject(const QString &name, const QString &host, int port) override
    {
        named << QStringLiteral("broker %1 %2:%3").arg(name, host).arg(port);
    }
    void nameServerProject(const QString &name, const QString &ip, int port) override
    {
        named << QStringLiteral("server %1 %2:%3").arg(name, ip).arg(port);
    }
    QJsonArray serversRecent() const override { return servers; }
    int currentServer() const override { return current; }
    void setAuthParams(const QJsonObject &params) override
    {
        named << "auth " + QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
    }
    void setCurrentAuthUrl(const QString &url) override { named << "authUrl " + url; }

signals:
    void projectSettingsChanged();
};

// The loading display: every call as a line ("state 1 7", "users a,b",
// "wrong", ...). It closes messages at once (closeMessages), answers the user
// list with the tries given, one after the other, and then cancels it
// (cancelAfterTries) or leaves it open.
class RecordingLoadController : public QObject, public ILoadController
{
public:
    QStringList calls;
    QVector<QPair<int, QString>> tries;
    bool cancelAfterTries = true;
    bool closeMessages = true;
    LKiroUISession *session = nullptr;
    // Called after each wrong mark, before the next try (the list is open:
    // the test body cannot act until the load ends).
    std::function<void()> onWrong;
    // The loop of the message shown last, while it waits.
    QPointer<QEventLoop> openMessage;
    QList<bool> lastNeedsPassword;
    Synchronizer::LoadFailure lastFailure;

    // The calls of one kind ("state", "users", ...), in order.
    QStringList of(const QString &kind) const
    {
        QStringList found;
        for (const QString &call : calls) {
            if (call == kind || call.startsWith(kind + ' '))
                found << call;
        }
        return found;
    }

    void showLoadState(const QUuid &, int stage, int kind, QEventLoop *wait) override
    {
        calls << QStringLiteral("state %1 %2").arg(stage).arg(kind);
        openMessage = wait;
        if (wait && closeMessages)
            QTimer::singleShot(0, wait, [wait] { wait->quit(); });
    }
    void showUserSelection(const QUuid &, const QStringList &logins, const QList<bool> &needsPassword) override
    {
        calls << "users " + logins.join(',');
        lastNeedsPassword = needsPassword;
        answer();
    }
    void hideUserSelection(const QUuid &) override { calls << "hide"; }
    void markWrongPassword(const QUuid &) override
    {
        calls << "wrong";
        if (onWrong)
            onWrong();
        answer();
    }
    void sourceApplied(bool applied) override { calls << QStringLiteral("applied %1").arg(applied); }
    void closeLoadMessage(const QUuid &) override { calls << "close"; }
    void setCanInterrupt(const QUuid &, bool canInterrupt) override
    {
        calls << QStringLiteral("interrupt %1").arg(canInterrupt);
    }
    void setSourceKind(int kind) override { calls << QStringLiteral("kind %1").arg(kind); }
    void purgeContexts() override { calls << "purge"; }
    void showServerPasswordError() override { calls << "passError"; }
    void describeFailure(const QUuid &, const Synchronizer::LoadFailure &failure) override
    {
        calls << QStringLiteral("failure %1 %2").arg(int(failure.cause)).arg(failure.subject);
        lastFailure = failure;
    }
    void describeNotices(const QUuid &, const QVector<Synchronizer::LoadFailure> &notices) override
    {
        QStringList named;
        for (const Synchronizer::LoadFailure &notice : notices)
            named << notice.describe();
        calls << "notices " + named.join(';');
    }

private:
    // The next try, as the user would type it after looking at the list.
    void answer()
    {
        QTimer::singleShot(0, this, [this] {
            if (!session)
                return;
            if (!tries.isEmpty()) {
                const auto next = tries.takeFirst();
                session->checkPassword(next.first, next.second);
            } else if (cancelAfterTries) {
                session->cancelPassword();
            }
        });
    }
};

// The demo project's archive, as the program embeds it.
inline QByteArray demoArchive()
{
    QFile file(QStringLiteral("://Project1"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of one entry of the archive; empty when it has none.
inline QByteArray entryOf(const QByteArray &archive, const QString &name)
{
    QVector<Kpz::Entry> entries;
    if (!TestSupport::readEntries(archive, entries))
        return QByteArray();
    for (const Kpz::Entry &entry : entries) {
        if (entry.name == name)
            return entry.bytes;
    }
    return QByteArray();
}

// The archive with its entries replaced (or added) as given, written anew.
inline QByteArray withEntries(const QByteArray &archive, const QVector<Kpz::Entry> &replaced)
{
    QVector<Kpz::Entry> entries;
    if (!TestSupport::readEntries(archive, entries))
        return QByteArray();
    for (const Kpz::Entry &entry : replaced) {
        bool found = false;
        for (Kpz::Entry &existing : entries) {
            if (existing.name == entry.name) {
                existing.bytes = entry.bytes;
                found = true;
            }
        }
        if (!found)
            entries.append(entry);
    }
    QTemporaryDir dir;
    const QString out = dir.filePath("out.kpz");
    QString error;
    if (!Kpz::writeArchive(out, entries, error))
        return QByteArray();
    QFile result(out);
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

inline QByteArray section(const char *key, const QJsonArray &records)
{
    return QJsonDocument(QJsonObject{{QLatin1String(key), records}}).toJson(QJsonDocument::Compact);
}

inline QJsonObject user(int id, const QString &login, const QString &encoding, const QString &password,
                        int rootLocation = 501)
{
    return QJsonObject{{"id", id},
                       {"key", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                       {"login", login},
                       {"passwordEncoding", encoding},
                       {"password", password},
                       {"rootLocationID", rootLocation}};
}

// The demo with these users instead of its own (none: a project without users).
inline QByteArray demoWithUsers(const QJsonArray &users)
{
    return withEntries(demoArchive(), {{QStringLiteral("users.json"), section("users", users)}});
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A session over settings of the test's own: the settings file is prepared
// before the settings object and the session read it. The display logs the
// guest in (first login, empty password) unless told otherwise.
struct SessionFixture
{
    using Prepare = std::function<void(QSettings &)>;

    explicit SessionFixture(const Prepare &prepare = {})
    {
        if (prepare) {
            QSettings settings(environment.configHome() + "/pavik.conf", QSettings::IniFormat);
            prepare(settings);
        }
        options = std::make_unique<System::CoreOptions>(store);
        sessionSettings = std::make_unique<System::SessionSettings>();
        session = std::make_unique<LKiroUISession>(nullptr, &display, nullptr, nullptr);
        display.session = session.get();
        display.tries = {{0, QString()}};
    }

    ~SessionFixture()
    {
        if (session)
            session->releaseProject();
        session.reset();
    }

    // Hands the keeper over with no project, then chooses record: the load
    // runs while the test waits (QTRY_...).
    void start(const QJsonObject &record)
    {
        sources.record = QJsonObject{{"type", "empty"}};
        session->setQmlGlobal(&sources);
        sources.set(record);
    }

    TestSupport::TempEnvironment environment;
    QSharedPointer<System::MemoryCredentialStore> store{new System::MemoryCredentialStore};
    std::unique_ptr<System::CoreOptions> options;
    std::unique_ptr<System::SessionSettings> sessionSettings;
    RecordingLoadController display;
    FakeSources sources;
    std::unique_ptr<LKiroUISession> session;
};

} // namespace UiSessionTesting
