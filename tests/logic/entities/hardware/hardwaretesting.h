#pragma once

// DALI gear and DALI-2 instances against the recording session: provider
// records built from JSON, the program's creators, items handed to the
// session's routing as a peer would send them, and the answers read back.
#include "logic/entities/entitytesting.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/lbkcreators.h"
#include "zenkot/address.h"
#include "zenkot/bundleitem.h"

#include <QMetaEnum>
#include <QMutexLocker>

namespace HardwareTesting {

using namespace EntityTesting;
using P = Bam::ProviderType;

template<typename E>
QString keyOf(E value)
{
    const char *key = QMetaEnum::fromType<E>().valueToKey(int(value));
    return key ? QString::fromLatin1(key) : QString::number(int(value));
}

// Bound to a group or a device, or broadcast; instance for DALI-2 records.
inline QJsonObject binding(Bam::BusBinding::Enum kind, int number = 0)
{
    QJsonObject json{{"binding", keyOf(kind)}};
    if (kind == Bam::BusBinding::Group)
        json.insert("group", number);
    else if (kind == Bam::BusBinding::Device)
        json.insert("device", number);
    return json;
}

// A provider of type on manager; attributes only when given.
inline QExplicitlySharedDataPointer<Bam::Provider> providerRecord(int id, P::Enum type,
                                                                  const QJsonObject &attributes = {},
                                                                  int manager = 1)
{
    QJsonObject json = entityJson(id, keyOf(type), QStringLiteral("Device %1").arg(id));
    json.insert("managerID", manager);
    if (!attributes.isEmpty())
        json.insert("attributes", attributes);
    return record<Bam::Provider>(json);
}

// What the program's creator of className makes of record (null without one).
inline ProviderObject *makeObject(const QString &className, const Bam::Provider &record,
                                  Synchronizer::IKiroManager *session)
{
    const auto create = EntityCreators::global().providers.value(className);
    return create ? create(&record, session) : nullptr;
}

inline ProviderCouple *makeCouple(const QString &className, const Bam::Provider &record,
                                  Synchronizer::IKiroManager *session)
{
    const auto create = CoupleCreators::global().providers.value(className);
    return create ? create(&record, session) : nullptr;
}

// Hands item to the session's routing (under its lock) and drops it.
inline void deliver(RecordingManager &manager, Zenkot::SynItem *item)
{
    QExplicitlySharedDataPointer<Zenkot::SynItem> keep(item);
    QMutexLocker lock(manager.variableManager()->mutex());
    manager.variableManager()->receiveSynItem(*item);
}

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

// A state item the session was given: where it went and its payload's value.
struct State
{
    int id;
    int classId;
    QJsonValue value;
};

inline QVector<State> states(const RecordingManager &manager)
{
    QVector<State> list;
    for (const auto &item : manager.sent) {
        if (item->action != Zenkot::Action::state)
            continue;
        const Zenkot::Address *address = item->address();
        list.append({address ? address->id : 0, address ? address->classId : 0,
                     item->data() ? item->data()->save().value("value") : QJsonValue()});
    }
    return list;
}

// The value a get of (id, classId) is answered with; undefined without an answer.
inline QJsonValue answer(RecordingManager &manager, int id, int classId)
{
    manager.clear();
    deliver(manager, request(Zenkot::Action::get, id, classId));
    for (const State &state : states(manager)) {
        if (state.id == id && state.classId == classId)
            return state.value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// The JSON value payload carries (and frees it).
inline QJsonValue jsonOf(Zenkot::SynDataBase *payload)
{
    QScopedPointer<Zenkot::SynDataBase> keep(payload);
    return payload->save().value("value");
}

} // namespace HardwareTesting
