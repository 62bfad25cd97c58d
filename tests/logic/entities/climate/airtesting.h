#pragma once

// Air and water kinds: what an alert bar was told, and the unit lines of
// what a couple reports.
#include "climatetesting.h"

#include "logic/entities/ialertcontroller.h"

#include <memory>

namespace AirTesting {

using namespace ClimateTesting;

// "add <key> <id>" and "delete <id>", in order.
class RecordingAlerts : public Logic::IAlertController
{
public:
    void addRawMessage(IAlertNode *, const QString &id, bool, const QString &text, const QDateTime &,
                       const QDateTime &) override
    {
        calls << QStringLiteral("raw %1 %2").arg(text, id);
    }
    void addKeyMessage(IAlertNode *, const QString &id, bool, const QString &key, const QDateTime &,
                       const QDateTime &) override
    {
        calls << QStringLiteral("add %1 %2").arg(key, id);
    }
    void messageAccepted(IAlertNode *, const QString &id) override { calls << "accept " + id; }
    void deleteMessage(IAlertNode *, const QString &id) override { calls << "delete " + id; }
    void clear() override { calls << "clear"; }

    QStringList calls;
};

template<typename T>
std::unique_ptr<T> object(const char *className, int id, const QString &type, Synchronizer::IKiroManager &session)
{
    const auto record = engineryRecord(id, type);
    return std::unique_ptr<T>(makeObject<T>(QLatin1String(className), *record, &session));
}

template<typename T>
std::unique_ptr<T> couple(const char *className, int id, const QString &type, Synchronizer::IKiroManager &session)
{
    const auto record = engineryRecord(id, type);
    return std::unique_ptr<T>(makeCouple<T>(QLatin1String(className), *record, &session));
}

// "<class id> <value>" of each state item the session was given.
inline QStringList stateLines(const RecordingManager &session)
{
    QStringList lines;
    for (const auto &item : session.sent) {
        if (item->action == Zenkot::Action::state)
            lines << QStringLiteral("%1 %2").arg(item->address()->classId).arg(
                compact(item->data() ? item->data()->save().value("value") : QJsonValue()));
    }
    return lines;
}

} // namespace AirTesting
