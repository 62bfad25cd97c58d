/*
 * Captures in plain vectors what live objects hand to their session, and supplies small concrete
 * kinds built on the entity templates so a test can drive them. A test passes a RecordingManager
 * where an object expects its IKiroManager, acts on the object, then reads the recorded items,
 * acknowledgements and variables. Values travel the other way through TestLight, which logs a
 * variable update before applying it. The JSON helpers produce the records such objects are
 * constructed from.
 */
#pragma once

// Test kinds of the live model and a session that records what the entities
// send. The kinds use real function units and the real variable manager.
#include "bam/attributes/engineryattributes.h"
#include "bam/entity.h"
#include "logic/entities/alerts.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/subginerycouple.h"
#include "logic/entities/subgineryobject.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/mqttmanagerobject.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/bundleitem.h"
#include "zenkot/classid.h"
#include "zenkot/units/frlinstances.h"

#include <QExplicitlySharedDataPointer>
#include <QJsonObject>
#include <QMutexLocker>
#include <QStringList>

namespace EntityTesting {

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Logic::Entities;

// A session standing in for the controllers: keeps what it is given.
class RecordingManager : public Synchronizer::IKiroManager
{
public:
    // Filled by brace initialisation in sendVariables, so member order matters: swapping the two
    // bools would still compile but exchange their meaning.
    struct Posted
    {
        QVector<Synchronizer::Variable> variables;
        bool request;
        bool rawData;
    };

    // Handshakes and uploads leave no trace in the recorder.
    void handshake(int) override {}
    void upload(const QByteArray &, const QString &) override {}
    // Wrapping each raw pointer takes a reference, so an item outlives the sender's own reference
    // until clear(). sendCalls counts calls, not items: one call with three items adds 3 to sent
    // and 1 to sendCalls, and an empty list still adds 1.
    void send(const QVector<Zenkot::SynItem *> &items) override
    {
        for (Zenkot::SynItem *item : items)
            sent.append(QExplicitlySharedDataPointer<Zenkot::SynItem>(item));
        ++sendCalls;
    }
    void sendAck(const QVector<Zenkot::AckItem *> &acks) override
    {
        for (Zenkot::AckItem *ack : acks)
            acked.append(QExplicitlySharedDataPointer<Zenkot::AckItem>(ack));
    }
    void sendVariables(const QVector<Synchronizer::Variable> &variables, bool request, bool rawData) override
    {
        posted.append({variables, request, rawData});
    }
    QSharedPointer<Synchronizer::MQTTManagerObject> mqttManager() override { return topics; }

    // Serialises when asked, not when sent, so later changes to the item show up here. The index
    // must lie within sent.
    QJsonObject sentJson(int i) const { return sent.at(i)->save(); }
    // Leaves topics in place, so the session keeps its topic manager between steps.
    void clear()
    {
        sent.clear();
        acked.clear();
        posted.clear();
        sendCalls = 0;
    }

    QVector<QExplicitlySharedDataPointer<Zenkot::SynItem>> sent;
    QVector<QExplicitlySharedDataPointer<Zenkot::AckItem>> acked;
    QVector<Posted> posted;
    int sendCalls = 0;
    // Null until a test assigns one; mqttManager() hands out whatever is here.
    QSharedPointer<Synchronizer::MQTTManagerObject> topics;
};

// A topic manager that keeps the subscription requests.
class RecordingTopics : public Synchronizer::MQTTManagerObject
{
public:
    // Lists are appended flat: boundaries between calls are lost and duplicates stay.
    // Unsubscribing does not remove the topic from subscribed.
    void subscribeRemote(const QStringList &topics) override { subscribed << topics; }
    void unsubscribeRemote(const QStringList &topics) override { unsubscribed << topics; }
    QStringList subscribed;
    QStringList unsubscribed;
};

template<typename R>
QExplicitlySharedDataPointer<R> record(const QJsonObject &object)
{
    return QExplicitlySharedDataPointer<R>(R::create(object));
}

// The key is random on each call, so two records with the same id still differ. A null name omits
// the field, while an empty non-null one is written.
inline QJsonObject entityJson(int id, const QString &type, const QString &name = QString())
{
    QJsonObject object{{"id", id}, {"key", QUuid::createUuid().toString()}, {"type", type}};
    if (!name.isNull())
        object.insert("name", name);
    return object;
}

// A switch: one bool unit (class SwitchingLight_On, validity key 1) and the
// framed variable 4 that carries it.
class TestLight : public EngineryObjTemplate<Bam::Attributes, bool>
{
public:
    static constexpr int onIndex = 4;

    TestLight(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session)
        : EngineryObjTemplate(record, providers, session)
    {
        on.setClassId(Zenkot::ClassId::SwitchingLight_On);
        on.setParent(this);
        insertValidity(1);
        insertValidity(2);
        // The subscribe() override takes no lock itself, so the mutex is held around it.
        QMutexLocker lock(variableMutex());
        subscribe();
    }
    // Runs while on and the overrides of this class still exist; in a base destructor both would
    // be gone.
    ~TestLight() override { dropUsers(); }

    // Registers only when the count reaches 1: two calls returning 1 and 2 register once, and
    // unsubscribe() undoes it only on reaching 0.
    int subscribe() override
    {
        const int count = EngineryObjTemplate::subscribe();
        if (count == 1) {
            registerFUnit(&on);
            registerVariable(onIndex);
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = EngineryObjTemplate::unsubscribe();
        if (count == 0) {
            unregisterFUnit(&on);
            unregisterVariable(onIndex);
        }
        return count;
    }

    // Logs every index, even those other than 4, keeping indexes and initials in step. A failed
    // conversion leaves the stored value unchanged, yet stateChanged is still emitted.
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override
    {
        indexes << index;
        initials << initial;
        if (index == onIndex) {
            bool state = false;
            if (convertValue([&] { state = value.toBool(); }))
                on.stored().value = state;
            Q_UNUSED(valid)
            Q_UNUSED(time)
        }
        emit stateChanged(this, QByteArray());
    }

    Zenkot::FRLFUnit<bool, 1> on;
    QVector<int> indexes;
    QVector<bool> initials;
};

// A climate subginery object (class group Climate).
class TestClimate : public SubgineryObjTemplate<Bam::ClimateAttributes>
{
public:
    using SubgineryObjTemplate::SubgineryObjTemplate;
    int classId() const override { return Zenkot::ClassId::Climate; }
};

// A couple that switches as told.
class TestCouple : public EngineryCplTemplate<Bam::Attributes, bool>
{
public:
    using EngineryCplTemplate::EngineryCplTemplate;

    // Takes the state at once without sending anything, so a recording session sees no traffic
    // from it.
    void switchState(bool on, bool, const QUuid &) override { m_on = on; }
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }
};

class TestLightingCouple : public SubgineryCplTemplate<Bam::Attributes>
{
public:
    using SubgineryCplTemplate::SubgineryCplTemplate;
    int classId() const override { return Zenkot::ClassId::Lighting; }
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }
};

// Like the manager and provider kinds below, fixes only the class id and inherits the rest from
// its template.
class TestServer : public ServerObjTemplate<Bam::Attributes>
{
public:
    using ServerObjTemplate::ServerObjTemplate;
    int classId() const override { return Zenkot::ClassId::Tolvex; }
};

class TestManager : public ManagerObjTemplate<Bam::Attributes>
{
public:
    using ManagerObjTemplate::ManagerObjTemplate;
    int classId() const override { return Zenkot::ClassId::Knx; }
};

class TestProvider : public ProviderObjTemplate<Bam::Attributes>
{
public:
    using ProviderObjTemplate::ProviderObjTemplate;
    int classId() const override { return Zenkot::ClassId::KnxDimmer; }
};

} // namespace EntityTesting
