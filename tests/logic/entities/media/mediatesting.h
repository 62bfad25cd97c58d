#pragma once

// Door phones, cameras, scenarios and the handling group against recording
// sessions: records built from JSON, the protocol chosen through the entity
// options, a recording alert handler and ringer, and the items and
// variables one session sent handed to another as the peer would.
#include "logic/entities/entitytesting.h"

#include "logic/entities/ialertcontroller.h"
#include "logic/entities/media/doorphoneobject.h"
#include "synchronizer/variablemanager.h"

#include <QJsonArray>
#include <QMutexLocker>
#include <QStringList>

namespace MediaTesting {

using namespace EntityTesting;

// Installs options for the test's lifetime.
class OptionsScope
{
public:
    OptionsScope(int projectSrc, bool useJson, bool useTolvex = true)
    {
        EntityOptions::setProvider([=] {
            EntityOptions options;
            options.projectSrc = projectSrc;
            options.useJSONPacketsInDemo = useJson;
            options.useTolvexProto = useTolvex;
            return options;
        });
    }
    ~OptionsScope() { EntityOptions::setProvider(nullptr); }
    OptionsScope(const OptionsScope &) = delete;
    OptionsScope &operator=(const OptionsScope &) = delete;
};

// What an alert bar was asked: "add <key>", "accept <id>", "delete <id>".
class RecordingAlerts : public Logic::IAlertController
{
public:
    void addRawMessage(IAlertNode *, const QString &, bool, const QString &text, const QDateTime &,
                       const QDateTime &) override
    {
        calls << "raw " + text;
    }
    void addKeyMessage(IAlertNode *, const QString &, bool, const QString &key, const QDateTime &,
                       const QDateTime &eventDate) override
    {
        calls << "add " + key;
        lastEventDate = eventDate;
    }
    void messageAccepted(IAlertNode *, const QString &id) override { calls << "accept " + id; }
    void deleteMessage(IAlertNode *, const QString &id) override { calls << "delete " + id; }
    void clear() override { calls << "clear"; }

    QStringList calls;
    QDateTime lastEventDate;
};

// Records "play" and "stop" of the door-phone cue while alive.
class RingRecorder
{
public:
    RingRecorder()
    {
        DoorPhoneObject::setRinger([this](void *owner, bool ringing) {
            calls << (ringing ? "play" : "stop");
            owners << owner;
        });
    }
    ~RingRecorder() { DoorPhoneObject::setRinger(nullptr); }
    RingRecorder(const RingRecorder &) = delete;
    RingRecorder &operator=(const RingRecorder &) = delete;

    QStringList calls;
    QVector<void *> owners;
};

inline QExplicitlySharedDataPointer<Bam::Enginery> engineryRecord(int id, const QString &type, const QString &name,
                                                                  const QJsonObject &attributes = {})
{
    QJsonObject json = entityJson(id, type, name);
    if (!attributes.isEmpty())
        json.insert("attributes", attributes);
    return record<Bam::Enginery>(json);
}

inline QJsonObject cameraAttributes(const QString &url)
{
    return QJsonObject{{"url", url}, {"codec", "Mjpeg"}, {"player", "QmlVideo"}};
}

// Hands item to the session's routing, as the peer would.
inline void deliverItem(RecordingManager &to, const QExplicitlySharedDataPointer<Zenkot::SynItem> &item)
{
    QMutexLocker lock(to.variableManager()->mutex());
    to.variableManager()->receiveSynItem(*item);
}

// Hands every variable from posted the same way.
inline void deliverVariables(RecordingManager &to, const QVector<RecordingManager::Posted> &posted)
{
    for (const RecordingManager::Posted &batch : posted) {
        for (const Synchronizer::Variable &variable : batch.variables)
            to.variableManager()->receiveVariable(variable);
    }
}

// "#<index> <value>" of every posted variable.
inline QStringList postedLines(const RecordingManager &manager)
{
    QStringList lines;
    for (const RecordingManager::Posted &batch : manager.posted) {
        for (const Synchronizer::Variable &variable : batch.variables) {
            const Synchronizer::Value &value = variable.value();
            const QString text = value.type() == Synchronizer::Value::Bool
                                     ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                     : QStringLiteral("tag%1").arg(value.type());
            lines << QStringLiteral("#%1 %2").arg(variable.key() & 0xFF).arg(text);
        }
    }
    return lines;
}

} // namespace MediaTesting
