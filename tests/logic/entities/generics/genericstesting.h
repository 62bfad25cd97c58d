#pragma once

// Generic engineries against the recording session: records built from
// JSON, the program's creators, items handed to the session's routing as a
// peer would send them, and what was sent read back one line per item.
#include "logic/entities/entitytesting.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/lbkcreators.h"
#include "zenkot/address.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QMutexLocker>

namespace GenericsTesting {

using namespace EntityTesting;
using E = Bam::EngineryType;

inline QString keyOf(E::Enum type)
{
    return QString::fromLatin1(QMetaEnum::fromType<E::Enum>().valueToKey(type));
}

// Options for the test's lifetime: a demo project with JSON packets, or the
// source and flags given.
class OptionsScope
{
public:
    explicit OptionsScope(int projectSrc = EntityOptions::Demo, bool useJson = true, bool useTolvex = false)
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

inline QExplicitlySharedDataPointer<Bam::Enginery> genericRecord(int id, E::Enum type,
                                                                 const QJsonObject &attributes = {})
{
    QJsonObject json = entityJson(id, keyOf(type), QStringLiteral("Generic %1").arg(id));
    if (!attributes.isEmpty())
        json.insert("attributes", attributes);
    return record<Bam::Enginery>(json);
}

// The program's object and couple of className for record (null without a creator).
inline EngineryObject *makeObject(const QString &className, const Bam::Enginery &record, RecordingManager &session)
{
    const auto create = EntityCreators::global().engineries.value(className);
    ProviderList none;
    return create ? create(&record, none, &session) : nullptr;
}

// A couple that writes the demo journal is made without a history.
inline EngineryCouple *makeCouple(const QString &className, const Bam::Enginery &record, RecordingManager &session)
{
    const CoupleCreators creators = CoupleCreators::global();
    ProviderList none;
    if (const auto create = creators.engineries.value(className))
        return create(&record, none, &session);
    const auto journaling = creators.journalingEngineries.value(className);
    return journaling ? journaling(&record, none, &session, {}) : nullptr;
}

// Hands item to the session's routing (under its lock) and drops it.
inline void deliver(RecordingManager &manager, Zenkot::SynItem *item)
{
    QExplicitlySharedDataPointer<Zenkot::SynItem> keep(item);
    QMutexLocker lock(manager.variableManager()->mutex());
    manager.variableManager()->receiveSynItem(*item);
}

inline Zenkot::SynItem *item(Zenkot::Action::Enum action, int id, int classId, Zenkot::SynDataBase *payload = nullptr,
                             const QString &tag = QString())
{
    const QUuid key = QUuid::createUuid();
    auto *made = new Zenkot::SynItem(&key, qint64(0));
    made->action = action;
    auto *address = new Zenkot::Address(id, classId);
    address->tag = tag;
    made->setAddress(address);
    made->setData(payload);
    return made;
}

template<typename T>
Zenkot::SynItem *valueItem(Zenkot::Action::Enum action, int id, int classId, const T &value,
                           const QString &tag = QString())
{
    return item(action, id, classId, new Zenkot::AtomData<T>(value), tag);
}

inline QString compact(const QJsonValue &value)
{
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

// "<action> <class id>[/<tag>] <payload value>" per item handed to the
// session, "ack <class id>" per acknowledgement, in the order given.
inline QStringList traffic(const RecordingManager &manager)
{
    QStringList lines;
    for (const auto &sent : manager.sent) {
        const Zenkot::Address *address = sent->address();
        QString where = QString::number(address ? address->classId : 0);
        if (address && !address->tag.isEmpty())
            where += '/' + address->tag;
        const QJsonValue value = sent->data() ? sent->data()->save().value("value") : QJsonValue();
        const char *action = sent->action == Zenkot::Action::set ? "set"
                             : sent->action == Zenkot::Action::state ? "state"
                                                                      : "other";
        lines << QStringLiteral("%1 %2 %3").arg(QLatin1String(action), where, compact(value));
    }
    for (const auto &ack : manager.acked) {
        const Zenkot::Address *address = ack->address();
        lines << QStringLiteral("ack %1").arg(address ? address->classId : 0);
    }
    return lines;
}

} // namespace GenericsTesting
