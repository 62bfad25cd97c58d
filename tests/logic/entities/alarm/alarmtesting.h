#pragma once

// Alarm sensors, the alarm and access groups against the recording session:
// records built from JSON, the path chosen through the entity options, a
// recording alert controller, and what was sent in one line per message.
#include "logic/entities/entitytesting.h"

#include "logic/entities/alarm/accessobjects.h"
#include "logic/entities/alarm/alarmcouples.h"
#include "logic/entities/alarm/alarmobject.h"
#include "logic/entities/alarm/alarmsensorobjects.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/ialertcontroller.h"
#include "logic/entities/lbkcreators.h"
#include "zenkot/address.h"
#include "zenkot/atomdata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QMutexLocker>

namespace AlarmTesting {

using namespace EntityTesting;
using E = Bam::EngineryType;
using C = Zenkot::ClassId;

enum class Path { Items, Variables };

// Installs options for the test's lifetime: a demo project with or without
// JSON packets, or any source with its two switches.
class OptionsScope
{
public:
    explicit OptionsScope(Path path) : OptionsScope(EntityOptions::Demo, path == Path::Items, true) {}
    OptionsScope(int projectSrc, bool useJson, bool useTolvex)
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

template<typename T>
QString keyOf(T value)
{
    return QString::fromLatin1(QMetaEnum::fromType<T>().valueToKey(int(value)));
}

inline QExplicitlySharedDataPointer<Bam::Enginery> sensorRecord(int id, E::Enum type)
{
    return record<Bam::Enginery>(entityJson(id, keyOf(type), QStringLiteral("Sensor %1").arg(id)));
}

inline QExplicitlySharedDataPointer<Bam::Subginery> groupRecord(int id, Bam::SubgineryType::Enum type,
                                                                const QVector<int> &members)
{
    QJsonObject json = entityJson(id, keyOf(type), QStringLiteral("Group %1").arg(id));
    QJsonArray ids;
    for (int member : members)
        ids << member;
    json.insert("engineries", ids);
    json.insert("locationID", id);
    return record<Bam::Subginery>(json);
}

// The program's creators, as the factories use them.
inline EngineryObject *makeObject(const Bam::Enginery &record, Synchronizer::IKiroManager *session)
{
    EngineryShell::Providers none;
    const auto create = EntityCreators::global().engineries.value(keyOf(record.type) + "Object");
    return create ? create(&record, none, session) : nullptr;
}

inline EngineryCouple *makeCouple(const Bam::Enginery &record, Synchronizer::IKiroManager *session)
{
    EngineryShell::Providers none;
    const auto create = CoupleCreators::global().engineries.value(keyOf(record.type) + "Couple");
    return create ? create(&record, none, session) : nullptr;
}

// One line per message: "<class id> <value>" per item (with " ack" for an
// acknowledgement), "#<index> <value>" per variable, items first.
inline QStringList traffic(const RecordingManager &manager)
{
    QStringList lines;
    for (const auto &item : manager.sent) {
        const Zenkot::Address *address = item->address();
        const QJsonValue value = item->data() ? item->data()->save().value("value") : QJsonValue();
        lines << QStringLiteral("%1 %2").arg(address ? address->classId : 0).arg(value.toVariant().toString());
    }
    for (const auto &ack : manager.acked)
        lines << QStringLiteral("%1 ack").arg(ack->address() ? ack->address()->classId : 0);
    for (const auto &posted : manager.posted) {
        for (const Synchronizer::Variable &variable : posted.variables) {
            const Synchronizer::Value &value = variable.value();
            lines << QStringLiteral("#%1 %2")
                         .arg(variable.key() & 0xFF)
                         .arg(value.type() == Synchronizer::Value::Bool ? (value.toBool() ? "true" : "false")
                                                                        : "tag" + QString::number(value.type()));
        }
    }
    return lines;
}

inline Synchronizer::Value boolValue(bool flag)
{
    Synchronizer::Value value;
    value.setBool(flag);
    return value;
}

// A variable of entity id at index, as a controller would send it; invalid:
// the flag without a value.
inline void deliverVariable(RecordingManager &manager, int id, int index, const Synchronizer::Value &value,
                            bool valid = true, const QDateTime &time = QDateTime())
{
    Synchronizer::Variable variable =
        valid ? Synchronizer::Variable(Synchronizer::VariableManager::makeKey(id, index), value)
              : Synchronizer::Variable(Synchronizer::VariableManager::makeKey(id, index));
    if (time.isValid())
        variable.setTimeStamp(time);
    QMutexLocker lock(manager.variableManager()->mutex());
    manager.variableManager()->receiveVariable(variable);
}

// Hands an item to the session's routing (under its lock) and drops it.
inline void deliverItem(RecordingManager &manager, Zenkot::SynItem *item)
{
    QExplicitlySharedDataPointer<Zenkot::SynItem> keep(item);
    QMutexLocker lock(manager.variableManager()->mutex());
    manager.variableManager()->receiveSynItem(*item);
}

inline Zenkot::SynItem *boolItem(Zenkot::Action::Enum action, int id, int classId, bool value, bool valid = true,
                                 const QUuid &request = QUuid::createUuid(), const QDateTime &time = QDateTime())
{
    auto *item = time.isValid() ? new Zenkot::SynItem(&request, time) : new Zenkot::SynItem(&request, qint64(0));
    item->action = action;
    if (!valid)
        item->flags |= Zenkot::ActionMode::invalid;
    item->setAddress(new Zenkot::Address(id, classId));
    item->setData(new Zenkot::AtomData<bool>(value));
    return item;
}

struct Message
{
    QString op;
    QString id;
    QString text;
    QDateTime eventDate;
};

// The events controller's side of the alerts: what it was told, in order.
class RecordingController : public Logic::IAlertController
{
public:
    void addRawMessage(IAlertNode *, const QString &id, bool, const QString &text, const QDateTime &,
                       const QDateTime &eventDate) override
    {
        calls.append({"raw", id, text, eventDate});
    }
    void addKeyMessage(IAlertNode *, const QString &id, bool, const QString &text, const QDateTime &,
                       const QDateTime &eventDate) override
    {
        calls.append({"key", id, text, eventDate});
    }
    void messageAccepted(IAlertNode *, const QString &id) override { calls.append({"accepted", id, {}, {}}); }
    void deleteMessage(IAlertNode *, const QString &id) override { calls.append({"delete", id, {}, {}}); }
    void clear() override { calls.append({"clear", {}, {}, {}}); }

    QStringList lines() const
    {
        QStringList out;
        for (const Message &call : calls)
            out << (call.text.isEmpty() ? call.op + ' ' + call.id : call.op + ' ' + call.id + ' ' + call.text);
        return out;
    }

    QVector<Message> calls;
};

} // namespace AlarmTesting

Q_DECLARE_METATYPE(AlarmTesting::Path)
