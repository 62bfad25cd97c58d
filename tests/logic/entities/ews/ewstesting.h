/*
 * Supplies what the Ews tests share: recorded XML answers, JSON records for managers and rooms,
 * and two doubles that store the calls they receive. managerAttributes feeds managerRecord, whose
 * record the caller hands to a manager's constructor, while mailbox gets its room from the
 * creators' registry. The doubles append in call order without merging repeats, so a test can
 * check both the number and the order of calls.
 */
#pragma once

// Ews managers and mailbox resources built by the program's creators from
// JSON records, with settings kept in a temporary home.
#include "logic/entities/entitytesting.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/ews/ewsdemoobject.h"
#include "logic/entities/ews/ewsresourceobject.h"
#include "logic/entities/ialertcontroller.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"

#include <QFile>
#include <QJsonArray>

namespace EwsTesting {

// A recorded Exchange answer of tests/ews/answers.
inline QByteArray answerFixture(const QString &name)
{
    // With PAVIK_SOURCE_DIR unset the path starts at /tests, the open fails and qFatal ends the
    // whole run instead of one test.
    QFile file(qEnvironmentVariable("PAVIK_SOURCE_DIR") + QStringLiteral("/tests/ews/answers/") + name + ".xml");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

using namespace EntityTesting;

inline QJsonObject managerAttributes(const QJsonObject &extra = {})
{
    QJsonObject json{{"url", "https://mail.example.test"},
                     {"login", "CORP\\booking"},
                     {"password", "project-secret"},
                     {"pollRate", 30000},
                     {"domain", "example.test"},
                     {"timeZoneIndex", 145},
                     {"daysToPasswordExpirationWarning", 0}};
    // insert replaces the value of a key already there, so extra wins: a pollRate of 5000
    // overrides 30000 and the other defaults stay.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

inline QExplicitlySharedDataPointer<Bam::Manager> managerRecord(int id, const QJsonObject &attributes)
{
    QJsonObject json = entityJson(id, "Ews", "Exchange");
    json.insert("serverID", 0);
    json.insert("attributes", attributes);
    return record<Bam::Manager>(json);
}

inline QSharedPointer<ProviderShell> mailbox(int id, const QString &alias, Synchronizer::IKiroManager *session,
                                             int manager = 950)
{
    QJsonObject json = entityJson(id, "EwsRoom", alias);
    // The id has to be that of the manager the room is meant for; the default 950 matches the
    // managers built by demo() and host().
    json.insert("managerID", manager);
    json.insert("attributes", QJsonObject{{"alias", alias}});
    const auto rec = record<Bam::Provider>(json);
    // value() gives an empty creator when nothing is registered under this name, and the room
    // returned is then null.
    const auto create = EntityCreators::global().providers.value("EwsResourceObject");
    return QSharedPointer<ProviderShell>(create ? create(rec.data(), session) : nullptr);
}

// Keeps the key messages it is given.
class RecordingAlerts : public Logic::IAlertController
{
public:
    struct Message
    {
        QString text;
        QDateTime date;
    };
    void addRawMessage(IAlertNode *, const QString &, bool, const QString &text, const QDateTime &date,
                       const QDateTime &) override
    {
        // Raw and key messages share one list, so a count covers both kinds.
        messages.append({text, date});
    }
    void addKeyMessage(IAlertNode *, const QString &, bool, const QString &text, const QDateTime &date,
                       const QDateTime &) override
    {
        messages.append({text, date});
    }
    void messageAccepted(IAlertNode *, const QString &) override {}
    void deleteMessage(IAlertNode *, const QString &) override {}
    void clear() override { messages.clear(); }
    QVector<Message> messages;
};

// A resource's receiving side that keeps what it is told.
class RecordingHandler : public QObject, public IEventsHandler
{
public:
    void setPrivateProcessing(bool use, bool drop) override { privacy.append({use, drop}); }
    void updateEvents(bool ok, const QJsonObject &, const QJsonObject &, const QSet<QString> &) override
    {
        updates.append(ok);
    }
    QVector<QPair<bool, bool>> privacy;
    QVector<bool> updates;
};

} // namespace EwsTesting
