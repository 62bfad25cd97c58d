/*
 * Builds records from JSON, has the program's global creators make objects, couples and groups of
 * them, and turns what a session recorded into short text lines. The class to create follows from
 * the record's type and the current entity options, so an OptionsScope has to be in force before
 * makeObject() or makeCouple() is called. Reported states and commands go the other way: item()
 * wraps a payload and deliver() passes it to the session's variable manager.
 */
#pragma once

// Blinds, curtains, shutters and the shading group: records built from JSON,
// the program's creators, the options of one test, and items handed to a
// session's routing as the device would send them.
#include "logic/entities/entitytesting.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/lbkcreators.h"
#include "logic/entities/shading/blindobject.h"
#include "logic/entities/shading/shadingcouples.h"
#include "logic/entities/shading/shadingsubgineryobject.h"
#include "logic/entities/shading/veilobject.h"
#include "zenkot/address.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/enumdata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QMutexLocker>

namespace ShadingTesting {

using namespace EntityTesting;
using C = Zenkot::ClassId;
using E = Bam::EngineryType;
using MotionState = Zenkot::MotionShadingState;
using RotationState = Zenkot::RotationShadingState;

template<typename T>
QString keyOf(T value)
{
    // valueToKey() returns null for a value without an enumerator; the number is used then, so 7
    // may come out as "7".
    const char *key = QMetaEnum::fromType<T>().valueToKey(int(value));
    return key ? QString::fromLatin1(key) : QString::number(int(value));
}

// The entity options of one test: the project source and its two switches.
class OptionsScope
{
public:
    OptionsScope(int projectSrc, bool useJson, bool useTolvex, bool tokenLocation = true)
    {
        set(projectSrc, useJson, useTolvex, tokenLocation);
    }
    // Clears the provider instead of restoring an earlier one, so scopes can't be nested. Copying
    // is disabled because a dying copy would clear it too early.
    ~OptionsScope() { EntityOptions::setProvider(nullptr); }
    OptionsScope(const OptionsScope &) = delete;
    OptionsScope &operator=(const OptionsScope &) = delete;

    static void set(int projectSrc, bool useJson, bool useTolvex, bool tokenLocation = true)
    {
        // The arguments are captured by value, so the provider outlives this call. A test may call
        // set() again while its scope lives; the new provider replaces the old one.
        EntityOptions::setProvider([=] {
            EntityOptions options;
            options.projectSrc = projectSrc;
            options.useJSONPacketsInDemo = useJson;
            options.useTolvexProto = useTolvex;
            options.useTokenLocationID = tokenLocation;
            return options;
        });
    }
};

inline QExplicitlySharedDataPointer<Bam::Enginery> engineryRecord(int id, E::Enum type)
{
    // The type is written as its enumerator name: id 21 with E::Blind gives type "Blind" and name
    // "Shade 21".
    return record<Bam::Enginery>(entityJson(id, keyOf(type), QStringLiteral("Shade %1").arg(id)));
}

inline QExplicitlySharedDataPointer<Bam::Subginery> groupRecord(int id, int location)
{
    QJsonObject json = entityJson(id, QStringLiteral("Shading"), QStringLiteral("Group %1").arg(id));
    // The group's items are addressed to this location, not to the group's own id.
    json.insert("locationID", location);
    return record<Bam::Subginery>(json);
}

// The object or couple the program's creators make of record, by the kind
// rules of the options in force.
inline EngineryObject *makeObject(const Bam::Enginery &record, Synchronizer::IKiroManager *session)
{
    // The creators take the provider list by non-const reference, so even an empty one needs a
    // variable. A class name without a creator gives an empty function, hence a null result. The
    // caller owns the object.
    EngineryShell::Providers none;
    const auto create =
        EntityCreators::global().engineries.value(engineryRule(record.type, EntityOptions::current()).className);
    return create ? create(&record, none, session) : nullptr;
}

inline EngineryCouple *makeCouple(const Bam::Enginery &record, Synchronizer::IKiroManager *session)
{
    EngineryShell::Providers none;
    const auto create = CoupleCreators::global().engineries.value(
        engineryCoupleRule(record.type, EntityOptions::current()).className);
    return create ? create(&record, none, session) : nullptr;
}

inline ShadingObject *makeGroup(const Bam::Subginery &record, const SubgineryShell::Children &members,
                                Synchronizer::IKiroManager *session)
{
    // The creator wants a list it may change, so it gets a copy and the caller's members stay
    // untouched.
    SubgineryShell::Children list = members;
    const auto create = EntityCreators::global().subgineries.value(subgineryRule(record.type).className);
    return create ? dynamic_cast<ShadingObject *>(create(&record, list, session)) : nullptr;
}

inline IStoredChannelProp *channel(QObject *object, const char *name)
{
    // An unknown property name gives a null pointer, so a misspelt channel isn't reported here.
    return object->property(name).value<IStoredChannelProp *>();
}

inline Zenkot::SynItem *item(Zenkot::Action::Enum action, int id, int classId, Zenkot::SynDataBase *payload,
                             Zenkot::ActionModes flags = {})
{
    // A fresh random key per item lets a test recognise the answers to its own request.
    const QUuid key = QUuid::createUuid();
    auto *made = new Zenkot::SynItem(&key, qint64(0));
    made->action = action;
    made->flags = flags;
    made->setAddress(new Zenkot::Address(id, classId));
    made->setData(payload);
    return made;
}

inline Zenkot::SynDataBase *motionState(MotionState::Enum state)
{
    return new Zenkot::EnumData<MotionState::Enum>(state, QString());
}

inline Zenkot::SynDataBase *level(quint16 value)
{
    return new Zenkot::AtomData<quint16>(value);
}

// Signed, unlike level(): the tests write -90 degrees as -9000.
inline Zenkot::SynDataBase *angle(qint16 value)
{
    return new Zenkot::AtomData<qint16>(value);
}

// Hands the item to the session's routing (under its lock) and drops it.
inline void deliver(Synchronizer::IKiroManager &session, Zenkot::SynItem *sent)
{
    // Holds a reference during the call and drops it at the end, so the caller must read the
    // request id beforehand. Declared before the lock, it is released after the mutex.
    QExplicitlySharedDataPointer<Zenkot::SynItem> keep(sent);
    QMutexLocker lock(session.variableManager()->mutex());
    session.variableManager()->receiveSynItem(*sent);
}

inline QString compact(const QJsonValue &value)
{
    // A JSON document holds only an array or an object, so the value is wrapped in an array and
    // the brackets are cut off: [2500] gives 2500, ["Open"] gives "Open" with its quotes. An
    // absent value reads null.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// "<class id> <data value>" per item the session was given, in order.
inline QStringList traffic(const RecordingManager &session)
{
    QStringList lines;
    for (const auto &sent : session.sent) {
        const Zenkot::Address *address = sent->address();
        lines << QStringLiteral("%1 %2")
                     .arg(address ? address->classId : 0)
                     .arg(compact(sent->data() ? sent->data()->save().value("value") : QJsonValue()));
    }
    return lines;
}

// The same for the state items only.
inline QStringList states(const RecordingManager &session)
{
    QStringList lines;
    for (const auto &sent : session.sent) {
        // Skips requests before the address is read; a state item must have an address, as it
        // isn't tested for null here.
        if (sent->action != Zenkot::Action::state)
            continue;
        lines << QStringLiteral("%1 %2")
                     .arg(sent->address()->classId)
                     .arg(compact(sent->data() ? sent->data()->save().value("value") : QJsonValue()));
    }
    return lines;
}

} // namespace ShadingTesting
