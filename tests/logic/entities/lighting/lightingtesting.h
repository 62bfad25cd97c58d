#pragma once

// Lamps and sensors against the recording session: records built from JSON,
// the protocol chosen through the entity options, and what was sent
// described in one line per message.
#include "logic/entities/entitytesting.h"

#include "logic/entities/entityoptions.h"
#include "zenkot/address.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>

namespace LightingTesting {

using namespace EntityTesting;

enum class Protocol { Items, Variables };

// Installs options for the test's lifetime: items (a demo project with JSON
// packets) or variables (a demo project without).
class ProtocolScope
{
public:
    explicit ProtocolScope(Protocol protocol) { use(protocol); }
    ProtocolScope(int projectSrc, bool useJson, bool useTolvex)
    {
        EntityOptions::setProvider([=] {
            EntityOptions options;
            options.projectSrc = projectSrc;
            options.useJSONPacketsInDemo = useJson;
            options.useTolvexProto = useTolvex;
            return options;
        });
    }
    ~ProtocolScope() { EntityOptions::setProvider(nullptr); }
    ProtocolScope(const ProtocolScope &) = delete;
    ProtocolScope &operator=(const ProtocolScope &) = delete;

    static void use(Protocol protocol)
    {
        const bool items = protocol == Protocol::Items;
        EntityOptions::setProvider([items] {
            EntityOptions options;
            options.projectSrc = EntityOptions::Demo;
            options.useJSONPacketsInDemo = items;
            return options;
        });
    }
};

// An enginery record of kind type ("DimmingLight"...), with attributes and a
// recipe type when given.
inline QExplicitlySharedDataPointer<Bam::Enginery> lampRecord(int id, const QString &type,
                                                              const QJsonObject &attributes = {},
                                                              const QString &recipe = QString())
{
    QJsonObject json = entityJson(id, type, QStringLiteral("Lamp %1").arg(id));
    if (!attributes.isEmpty())
        json.insert("attributes", attributes);
    if (!recipe.isEmpty())
        json.insert("recipe", QJsonObject{{"type", recipe}, {"ingredients", QJsonArray()}});
    return record<Bam::Enginery>(json);
}

inline QString compact(const QJsonValue &value)
{
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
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
    case Synchronizer::Value::List: {
        QStringList parts;
        for (const Synchronizer::Value &element : value.toList())
            parts << describe(element);
        return '[' + parts.join(',') + ']';
    }
    case Synchronizer::Value::DateTime:
        return QStringLiteral("time");
    default:
        return QStringLiteral("tag%1").arg(value.type());
    }
}

// "<class id> <payload value>" per item (action and address as given),
// "#<index> <value>" per variable, in the order they were handed over.
inline QStringList traffic(const RecordingManager &manager)
{
    QStringList lines;
    for (const auto &item : manager.sent) {
        const Zenkot::Address *address = item->address();
        const QJsonValue value = item->data() ? item->data()->save().value("value") : QJsonValue();
        lines << QStringLiteral("%1 %2").arg(address ? address->classId : 0).arg(compact(value));
    }
    for (const auto &posted : manager.posted) {
        for (const Synchronizer::Variable &variable : posted.variables)
            lines << QStringLiteral("#%1 %2").arg(variable.key() & 0xFF).arg(describe(variable.value()));
    }
    return lines;
}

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

inline Synchronizer::Value listValue(const QVector<Synchronizer::Value> &elements)
{
    Synchronizer::Value value;
    value.setList(elements);
    return value;
}

inline Synchronizer::Value intList(const QVector<int> &numbers)
{
    QVector<Synchronizer::Value> elements;
    for (int number : numbers)
        elements << intValue(number);
    return listValue(elements);
}

inline Synchronizer::Value timeValue(const QDateTime &time)
{
    Synchronizer::Value value;
    value.setDateTime(time);
    return value;
}

// A state variable of entity id at index, as a controller would send it.
inline void deliver(RecordingManager &manager, int id, int index, const Synchronizer::Value &value,
                    bool valid = true)
{
    Synchronizer::Variable variable(Synchronizer::VariableManager::makeKey(id, index), value);
    if (!valid)
        variable = Synchronizer::Variable(Synchronizer::VariableManager::makeKey(id, index));
    manager.variableManager()->receiveVariable(variable);
}

} // namespace LightingTesting

Q_DECLARE_METATYPE(Quor::Ferlo::Synchronizer::Value)
