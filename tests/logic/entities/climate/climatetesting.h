#pragma once

// Climate kinds against the recording session: enginery records built from
// JSON, the program's creators, the protocol chosen through the entity
// options, variables and items handed to the session's routing as a peer
// would send them, and what the entities sent, one line per message.
#include "logic/entities/entitytesting.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/lbkcreators.h"
#include "zenkot/address.h"
#include "zenkot/bundleitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QMutexLocker>

namespace ClimateTesting {

using namespace EntityTesting;

// Installs entity options for the scope's lifetime.
class OptionsScope
{
public:
    // A demo project with JSON packets (items) or without (variables).
    explicit OptionsScope(bool items) : OptionsScope(EntityOptions::Demo, items, false) {}
    OptionsScope(int projectSrc, bool useJson, bool useTolvex) { set(projectSrc, useJson, useTolvex); }
    ~OptionsScope() { EntityOptions::setProvider(nullptr); }
    OptionsScope(const OptionsScope &) = delete;
    OptionsScope &operator=(const OptionsScope &) = delete;

    static void set(int projectSrc, bool useJson, bool useTolvex)
    {
        EntityOptions::setProvider([=] {
            EntityOptions options;
            options.projectSrc = projectSrc;
            options.useJSONPacketsInDemo = useJson;
            options.useTolvexProto = useTolvex;
            return options;
        });
    }
};

// An enginery record of kind type ("Thermoregulator"...), with attributes when given.
inline QExplicitlySharedDataPointer<Bam::Enginery> engineryRecord(int id, const QString &type,
                                                                  const QJsonObject &attributes = {})
{
    QJsonObject json = entityJson(id, type, QStringLiteral("%1 %2").arg(type).arg(id));
    if (!attributes.isEmpty())
        json.insert("attributes", attributes);
    return record<Bam::Enginery>(json);
}

// Thermoregulator parameters: the target range (kelvin) and the four flag sets.
inline QJsonObject thermoParameters(double min, double max, const QStringList &presets = {},
                                    const QStringList &modes = {}, const QStringList &fanSpeeds = {},
                                    const QStringList &louvers = {})
{
    QJsonObject json{{"target", QJsonObject{{"min", min}, {"max", max}, {"step", 0.5}}}};
    const auto add = [&json](const char *key, const QStringList &flags) {
        if (!flags.isEmpty())
            json.insert(key, QJsonArray::fromStringList(flags));
    };
    add("presets", presets);
    add("modes", modes);
    add("fanSpeedModes", fanSpeeds);
    add("louverModes", louvers);
    return json;
}

// What the program's creator of className makes of record (null without one).
template<typename T>
T *makeObject(const QString &className, const Bam::Enginery &record, Synchronizer::IKiroManager *session)
{
    ProviderList providers;
    const auto create = EntityCreators::global().engineries.value(className);
    return create ? dynamic_cast<T *>(create(&record, providers, session)) : nullptr;
}

template<typename T>
T *makeCouple(const QString &className, const Bam::Enginery &record, Synchronizer::IKiroManager *session)
{
    ProviderList providers;
    const auto create = CoupleCreators::global().engineries.value(className);
    return create ? dynamic_cast<T *>(create(&record, providers, session)) : nullptr;
}

inline QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

inline QString describe(const Synchronizer::Value &value)
{
    switch (value.type()) {
    case Synchronizer::Value::Int:
        return QString::number(value.toInt());
    case Synchronizer::Value::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Synchronizer::Value::String:
        return value.toString();
    default:
        return QStringLiteral("tag%1").arg(value.type());
    }
}

// An item as "<action> <class id> <payload value>", with " path[ids]" when
// the address carries the owner path and " inconsistent" when flagged.
inline QString describe(const Zenkot::SynItem &item)
{
    const Zenkot::Address *address = item.address();
    const QJsonValue value = item.data() ? item.data()->save().value("value") : QJsonValue();
    QString line = QStringLiteral("%1 %2 %3")
                       .arg(QLatin1String(QMetaEnum::fromType<Zenkot::Action::Enum>().valueToKey(item.action)))
                       .arg(address ? address->classId : 0)
                       .arg(compact(value));
    if (address && address->withPath) {
        QStringList ids;
        for (const auto &id : address->path)
            ids << QString::number(id ? id->value : 0);
        line += QStringLiteral(" path[%1]").arg(ids.join(','));
    }
    if (item.flags.testFlag(Zenkot::ActionMode::inconsistent))
        line += QStringLiteral(" inconsistent");
    return line;
}

// A variable as "#<index> <value>".
inline QString describe(const Synchronizer::Variable &variable)
{
    return QStringLiteral("#%1 %2").arg(variable.key() & 0xFF).arg(describe(variable.value()));
}

// Items (taken over and freed) and variables, one line each.
inline QStringList describeItems(const QVector<Zenkot::SynItem *> &items)
{
    QStringList lines;
    for (Zenkot::SynItem *item : items) {
        QExplicitlySharedDataPointer<Zenkot::SynItem> keep(item);
        lines << describe(*item);
    }
    return lines;
}

inline QStringList describeVariables(const QVector<Synchronizer::Variable> &variables)
{
    QStringList lines;
    for (const Synchronizer::Variable &variable : variables)
        lines << describe(variable);
    return lines;
}

// What the session was given: the items, then "ack <class id>" per
// acknowledgement, then the variables, each group in the order handed over.
inline QStringList traffic(const RecordingManager &manager)
{
    QStringList lines;
    for (const auto &item : manager.sent)
        lines << describe(*item);
    for (const auto &ack : manager.acked)
        lines << QStringLiteral("ack %1").arg(ack->address() ? ack->address()->classId : 0);
    for (const auto &posted : manager.posted)
        lines += describeVariables(posted.variables);
    return lines;
}

// Framed values as a controller would send them.
inline Synchronizer::Value intValue(int number)
{
    Synchronizer::Value value;
    value.setInt(number);
    return value;
}

inline Synchronizer::Value boolValue(bool flag)
{
    Synchronizer::Value value;
    value.setBool(flag);
    return value;
}

inline Synchronizer::Value stringValue(const QString &text)
{
    Synchronizer::Value value;
    value.setString(text);
    return value;
}

// A variable of entity id at index handed to the routing (under its lock).
inline void deliver(RecordingManager &manager, int id, int index, const Synchronizer::Value &value,
                    bool valid = true)
{
    Synchronizer::Variable variable(Synchronizer::VariableManager::makeKey(id, index), value);
    if (!valid)
        variable = Synchronizer::Variable(Synchronizer::VariableManager::makeKey(id, index));
    QMutexLocker lock(manager.variableManager()->mutex());
    manager.variableManager()->receiveVariable(variable);
}

// An item handed to the routing (under its lock) and dropped.
inline void deliver(RecordingManager &manager, Zenkot::SynItem *item)
{
    QExplicitlySharedDataPointer<Zenkot::SynItem> keep(item);
    QMutexLocker lock(manager.variableManager()->mutex());
    manager.variableManager()->receiveSynItem(*item);
}

// A request of action to (id, classId) with a fresh request id.
inline Zenkot::SynItem *request(Zenkot::Action::Enum action, int id, int classId,
                                Zenkot::SynDataBase *payload = nullptr)
{
    const QUuid key = QUuid::createUuid();
    auto *item = new Zenkot::SynItem(&key, qint64(0));
    item->action = action;
    item->setAddress(new Zenkot::Address(id, classId));
    item->setData(payload);
    return item;
}

// The readers and variable keys registered for entity id among the given
// class ids and indexes.
inline QVector<int> registeredReaders(RecordingManager &manager, int id, const QVector<int> &classIds)
{
    QVector<int> found;
    for (int classId : classIds) {
        if (manager.variableManager()->reader({id, classId}))
            found << classId;
    }
    return found;
}

inline QVector<int> registeredIndexes(RecordingManager &manager, int id, int upTo = 16)
{
    QVector<int> found;
    for (int index = 0; index < upTo; ++index) {
        if (manager.variableManager()->processor(Synchronizer::VariableManager::makeKey(id, index)))
            found << index;
    }
    return found;
}

} // namespace ClimateTesting
