// The entity shells: use counts and registrations against the real variable
// manager, validity, names and ids, the messaging helpers, the subginery
// aggregates and state topics, the hardware shells, the request builders,
// teardown between deliveries, and what QML sees of an entity.
#include "entitytesting.h"

#include "logic/entities/accessors.h"
#include "logic/entities/entityqmltypes.h"
#include "logic/entities/requestbuilders.h"
#include "logic/entities/statetopics.h"
#include "synchronizer/mqttmanager.h"
#include "zenkot/busdata.h"
#include "zenkot/units/jilbkdali.h"

#include "support/messagecapture.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace EntityTesting;
using TestSupport::MessageCapture;

namespace {

Synchronizer::Variable variable(quint32 key, const Synchronizer::Value &value)
{
    return Synchronizer::Variable(key, value);
}

// setBool fixes the value's type as well as its content, which matters because a shell checks the
// type on delivery, as wrongValueTypeIsReported shows.
Synchronizer::Value boolValue(bool on)
{
    Synchronizer::Value value;
    value.setBool(on);
    return value;
}

// Flattens a list value so that a posted colour can be compared in one step. Channel order is
// kept, which the colour checks in postedVariables rely on.
QVector<int> ints(const Synchronizer::Value &list)
{
    QVector<int> out;
    for (const Synchronizer::Value &v : list.toList())
        out << v.toInt();
    return out;
}

// Builds the kind of item a broker delivers: action state, an id and class id as address, one bool
// as data. The caller owns the result; teardownLeavesNoReaderBehind keeps it in a QScopedPointer
// because it delivers the same item twice.
Zenkot::SynItem *stateItem(int id, int classId, bool on)
{
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->action = Zenkot::Action::state;
    item->setAddress(new Zenkot::Address(id, classId));
    item->setData(new Zenkot::AtomData<bool>(on));
    return item;
}

// Answers with fixed values. busRequests gives group and device different numbers (3 and 9), so
// the number in a built item tells which of the two getters was read.
class Binder : public Zenkot::JILbkOstrelDaliBinder
{
public:
    Binder(Bam::BusBinding::Enum kind, quint8 group, quint8 device) : m_kind(kind), m_group(group), m_device(device) {}
    Bam::BusBinding::Enum binding() const override { return m_kind; }
    quint8 bindingGroup() const override { return m_group; }
    quint8 bindingDevice() const override { return m_device; }

private:
    Bam::BusBinding::Enum m_kind;
    quint8 m_group;
    quint8 m_device;
};

} // namespace

// One manager serves the whole run, so the test functions share its variable manager. Isolation
// comes from init and cleanup around each function and from the shells being locals, which take
// their registrations away when they go.
class TestShells : public QObject
{
    Q_OBJECT

    RecordingManager manager;
    // Replaced before each test and shared with the manager, so a test can read here what the
    // shells asked for through the manager.
    QSharedPointer<RecordingTopics> topics;

    // A lamp with no providers. It comes out of the constructor with a use count of 1 and its
    // reader and processor already registered, so tests can deliver to it without calling
    // subscribe first.
    QSharedPointer<TestLight> light(int id, const QString &name = QStringLiteral("Lamp"))
    {
        const auto rec = record<Bam::Enginery>(entityJson(id, "SwitchingLight", name));
        return QSharedPointer<TestLight>(new TestLight(rec.data(), {}, &manager));
    }

    // The entity id and the location id are separate arguments so that a test can tell which one
    // ends up in devId or in a topic. Unlike a lamp, this shell starts with a use count of 0.
    QSharedPointer<TestClimate> climate(int id, int locationId)
    {
        QJsonObject json = entityJson(id, "Climate", "Climate");
        json.insert("locationID", locationId);
        const auto rec = record<Bam::Subginery>(json);
        return QSharedPointer<TestClimate>(new TestClimate(rec.data(), {}, &manager));
    }

    // The shells are built on the same manager, so this is where their registrations land. Tests
    // that deliver data by hand hold its mutex while they do.
    Synchronizer::VariableManager *variables() { return manager.variableManager(); }

private slots:
    // QtTest runs this before each test function and again before each row of a data-driven one,
    // so a row cannot inherit recorded items or options from the row before it.
    void init()
    {
        topics.reset(new RecordingTopics);
        // The manager must get the new object too; with the old one still in place,
        // topics->subscribed would stay empty whatever a shell did.
        manager.topics = topics;
        manager.clear();
        EntityOptions::setProvider([] { return EntityOptions(); });
    }

    // Runs after the test function has returned, even a failed one, so its local shells are
    // already gone when the variable manager is cleared. Ids recur between tests (0x12A, 10 and 80
    // among them), so leftovers under one id could otherwise reach a later shell.
    void cleanup()
    {
        EntityOptions::setProvider(nullptr);
        QMutexLocker lock(variables()->mutex());
        variables()->clear();
    }

    // A key holds the entity id above the low byte and the variable index in it: 0x12A and 5 give
    // 0x00012A05. The shell is handed the index 5 back, not the key.
    void variablesReachTheirIndex()
    {
        const auto lamp = light(0x12A);
        QMutexLocker lock(variables()->mutex());
        lamp->registerVariable(5);
        variables()->receiveVariable(variable(0x00012A05, boolValue(true)));
        variables()->receiveVariable(variable(0x00012A05, boolValue(false)));
        QCOMPARE(lamp->indexes, (QVector<int>{5, 5}));
        // The flag marks the first value delivered for an index. It is true for the first delivery
        // and false for the second, although both go to index 5.
        QCOMPARE(lamp->initials, (QVector<bool>{true, false}));
    }

    // An int is delivered where the lamp expects a bool. The mismatch is logged once as critical,
    // but the delivery is not swallowed: stateChanged is still emitted once.
    void wrongValueTypeIsReported()
    {
        const auto lamp = light(0x12A);
        MessageCapture capture;
        QSignalSpy changed(lamp.data(), &IEquipment::stateChanged);
        Synchronizer::Value number;
        number.setInt(3);
        QMutexLocker lock(variables()->mutex());
        variables()->receiveVariable(variable(Synchronizer::VariableManager::makeKey(0x12A, TestLight::onIndex), number));
        QCOMPARE(capture.count(QtCriticalMsg, "Wrong value type: 1"), 1);
        QCOMPARE(changed.count(), 1);
    }

    // Walks the count 1, 2, 1, 0. The registrations must survive the step from 2 to 1, since
    // another user remains, and go at 0.
    void useCountKeepsTheRegistrations()
    {
        const auto lamp = light(21);
        // The two routes are keyed differently: items find their reader by id and class id,
        // variables find their processor by a key made of id and index. Both have to be dropped at
        // the last unsubscribe.
        const QPair<int, int> unit(21, Zenkot::ClassId::SwitchingLight_On);
        const quint32 key = Synchronizer::VariableManager::makeKey(21, TestLight::onIndex);
        QCOMPARE(lamp->useCount(), 1);
        QCOMPARE(variables()->reader(unit), &lamp->on);
        QCOMPARE(lamp->subscribe(), 2);
        QCOMPARE(lamp->unsubscribe(), 1);
        QCOMPARE(variables()->reader(unit), &lamp->on);
        // QCOMPARE needs both sides to have the same type, and the cast also yields the address of
        // the interface part of the lamp, which is what was registered.
        QCOMPARE(variables()->processor(key), static_cast<Synchronizer::IVariableProcessor *>(lamp.data()));
        QCOMPARE(lamp->unsubscribe(), 0);
        QVERIFY(!variables()->reader(unit));
        QVERIFY(!variables()->processor(key));
        // Not clamped.
        QCOMPARE(lamp->unsubscribe(), -1);
    }

    // Two shells for one id: the first holds the reader, and building the second does not take it
    // over.
    void aKeyHeldByAnotherIsLeftAlone()
    {
        const auto first = light(22);
        const auto second = light(22);
        const QPair<int, int> unit(22, Zenkot::ClassId::SwitchingLight_On);
        QCOMPARE(variables()->reader(unit), &first->on);
        // The second lamp's count falls from 1 to 0, so it gives up its registrations. It must
        // check that an entry is its own, or it would cut off the first lamp, which is still in
        // use.
        QCOMPARE(second->unsubscribe(), 0);
        QCOMPARE(variables()->reader(unit), &first->on);
    }

    // The test lamp has the validity keys 1 and 2 and is valid when both are. validChanged follows
    // the combined result, not the single entries, so setting key 1 alone stays silent.
    void validityIsTheAggregate()
    {
        const auto lamp = light(23);
        QSignalSpy changed(lamp.data(), &IEquipment::validChanged);
        QVERIFY(!lamp->isValid());
        lamp->setValid(1, true);
        QVERIFY(!lamp->isValid());
        lamp->setValid(7, true); // no such key
        QCOMPARE(changed.count(), 0);
        lamp->setValid(2, true);
        QVERIFY(lamp->isValid());
        QCOMPARE(changed.count(), 1);
        // The signal carries its sender as a const QObject pointer, so one slot can serve several
        // entities.
        QCOMPARE(changed.at(0).at(0).value<const QObject *>(), lamp.data());
        // Key 2 is already true, so this changes nothing. The count of 2 below comes from key 1
        // going false on the next line.
        lamp->setValid(2, true);
        lamp->setValid(1, false);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!lamp->property("valid").toBool());

        // No entries: never valid.
        const auto empty = climate(3, 9);
        QVERIFY(!empty->isValid());
    }

    // The fallback to "Id:" plus the id applies to name and entityName. projectName stays empty,
    // so a caller can still tell that the project gave no name.
    void namesAndIds()
    {
        const auto unnamed = light(42, QString());
        QCOMPARE(unnamed->name(), QStringLiteral("Id:42"));
        QCOMPARE(unnamed->projectName(), QString());
        QCOMPARE(unnamed->entityName(), QStringLiteral("Id:42"));
        QCOMPARE(unnamed->entityType(), Bam::EntityType::Enginery);
        QCOMPARE(unnamed->devOwnerId(), -1);

        const auto named = light(43, "Hall");
        QCOMPARE(named->name(), QStringLiteral("Hall"));
        QCOMPARE(named->projectName(), QStringLiteral("Hall"));

        const auto sub = climate(5, 9);
        QCOMPARE(sub->entityType(), Bam::EntityType::Subginery);
        QCOMPARE(sub->group(), Bam::SubgineryType::Climate);
        // With the default options the device id of a subginery is its location id, here 9 rather
        // than 5.
        QCOMPARE(sub->devId(), 9);
        // The property of the same name does not follow that option: QML gets the entity's own id,
        // 5, while the method returns 9.
        QCOMPARE(sub->property("devId").toInt(), 5);
        // The provider is swapped after the shell was built, and devId() changes from 9 to 5. The
        // options are thus read at the call, not kept from construction; locationId() stays 9
        // either way.
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.useTokenLocationID = false;
            return options;
        });
        QCOMPARE(sub->devId(), 5);
        QCOMPARE(sub->locationId(), 9);
    }

    // Which switch counts depends on the source: the demo rows go by the JSON switch, the mqtt
    // rows by the Tolvex one. The server row has both on and still yields Mechanics.
    void shadingBelongsToShadingWhenItemsTravel_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("json");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<int>("group");
        QTest::newRow("demo json") << 0 << true << false << int(Bam::SubgineryType::Shading);
        QTest::newRow("demo variables") << 0 << false << true << int(Bam::SubgineryType::Mechanics);
        QTest::newRow("mqtt tolvex") << 1 << false << true << int(Bam::SubgineryType::Shading);
        QTest::newRow("mqtt zenkot") << 1 << true << false << int(Bam::SubgineryType::Mechanics);
        QTest::newRow("server") << 2 << true << true << int(Bam::SubgineryType::Mechanics);
    }

    void shadingBelongsToShadingWhenItemsTravel()
    {
        QFETCH(int, source);
        QFETCH(bool, json);
        QFETCH(bool, tolvex);
        QFETCH(int, group);
        // Captures by value, as the provider is stored and called later from inside the shell.
        EntityOptions::setProvider([=] {
            EntityOptions options;
            options.projectSrc = source;
            options.useJSONPacketsInDemo = json;
            options.useTolvexProto = tolvex;
            return options;
        });
        const auto rec = record<Bam::Enginery>(entityJson(8, "Blind"));
        TestLight blind(rec.data(), {}, &manager);
        QCOMPARE(int(blind.group()), group);
    }

    // A lookup has to match both type and index: Green with index 1 finds 32, Green with index 0
    // finds nothing. A miss gives -1, and so does a lamp whose record has no recipe at all.
    void recipeIngredients()
    {
        QJsonObject json = entityJson(9, "RgbLight");
        // The null entry between the two ingredients has to be tolerated: Green, which comes after
        // it, must still be found.
        json.insert("recipe", QJsonObject{{"ingredients", QJsonArray{QJsonObject{{"id", 31}, {"type", "Red"}, {"index", 0}},
                                                                     QJsonValue(),
                                                                     QJsonObject{{"id", 32}, {"type", "Green"}, {"index", 1}}}}});
        const auto rec = record<Bam::Enginery>(json);
        TestLight rgb(rec.data(), {}, &manager);
        QCOMPARE(rgb.ingredientId(Bam::IngredientType::Green, 1), 32);
        QCOMPARE(rgb.ingredientId(Bam::IngredientType::Green, 0), -1);
        const auto bare = light(10);
        QCOMPARE(bare->ingredientId(Bam::IngredientType::Red, 0), -1);
    }

    void addressesAndOwnerPaths()
    {
        const auto lamp = light(7);
        // The caller owns the address, hence the scoped pointers. The second argument decides
        // whether a path is written; a lamp without an owner then gets an empty array, while false
        // leaves the key out.
        QScopedPointer<Zenkot::Address> withPath(lamp->address(1010201, true));
        QCOMPARE(withPath->save(), (QJsonObject{{"id", 7}, {"class", 1010201}, {"path", QJsonArray()}}));
        QScopedPointer<Zenkot::Address> plain(lamp->address(1010201, false));
        QCOMPARE(plain->save(), (QJsonObject{{"id", 7}, {"class", 1010201}}));
        QScopedPointer<Zenkot::Address> tagged(lamp->taggedAddress(1010201, "a", false));
        QCOMPARE(tagged->save().value("tag").toString(), QStringLiteral("a"));

        const auto server = QSharedPointer<TestServer>::create(record<Bam::Server>(entityJson(10, "Tolvex")).data(),
                                                               ServerShell::Managers(), &manager);
        const auto mgr = QSharedPointer<TestManager>::create(record<Bam::Manager>(entityJson(20, "Knx")).data(),
                                                             ManagerShell::Providers(), &manager);
        const auto provider =
            QSharedPointer<TestProvider>::create(record<Bam::Provider>(entityJson(30, "KnxDimmer")).data(), &manager);
        // The provider is linked before its manager has an owner, yet its path below includes the
        // server. The path is therefore walked when asked for, not copied when the link is set.
        provider->setOwner(mgr);
        mgr->setOwner(server);
        // Nearest owner first: manager 20, then server 10. Topics need the opposite order.
        QCOMPARE(provider->ownerPath(), (QVector<int>{20, 10}));
        QScopedPointer<Zenkot::Address> device(provider->address(32110101, true));
        QCOMPARE(device->save().value("path").toArray(), (QJsonArray{20, 10}));
        // Hardware topics run from the server down (the Tolvex layout leaves
        // the server out), ending where the unit topics of the device go on.
        QCOMPARE(provider->stateTopics(12, {"BrightnessLevel"}),
                 QStringList{"Tolvex/State/12/Hardware/Knx/20/KnxDimmer/30/BrightnessLevel"});
        // Compares the shell's topic with the one the MQTT manager builds from the ids, given here
        // from the server down. If the two layouts drifted apart, a shell would subscribe to
        // topics on which nothing is published.
        QCOMPARE(QStringLiteral("Tolvex/State/12") + Synchronizer::MQTTManager::classTopic(
                                                         {10, 20, 30}, Zenkot::ClassId::KnxDimmer_BrightnessLevel, true),
                 provider->stateTopics(12, {"BrightnessLevel"}).first());
    }

    // Built from the leaf up, because a manager takes its providers and a server its managers in
    // the constructor. The ids pointing upwards come from the records instead, through serverID
    // and managerID.
    void hardwareShells()
    {
        QJsonObject managerJson = entityJson(20, "Knx", "Bus");
        managerJson.insert("serverID", 10);
        QJsonObject providerJson = entityJson(30, "KnxDimmer");
        providerJson.insert("managerID", 20);
        const auto provider =
            QSharedPointer<TestProvider>::create(record<Bam::Provider>(providerJson).data(), &manager);
        const auto mgr = QSharedPointer<TestManager>::create(record<Bam::Manager>(managerJson).data(),
                                                             ManagerShell::Providers{provider}, &manager);
        const auto server = QSharedPointer<TestServer>::create(record<Bam::Server>(entityJson(10, "Tolvex")).data(),
                                                               ServerShell::Managers{mgr}, &manager);
        QCOMPARE(server->entityType(), Bam::EntityType::Server);
        QCOMPARE(mgr->entityType(), Bam::EntityType::Manager);
        QCOMPARE(provider->entityType(), Bam::EntityType::Provider);
        QCOMPARE(mgr->entityName(), QStringLiteral("Bus"));
        QCOMPARE(provider->entityName(), QStringLiteral("Id:30"));
        QCOMPARE(mgr->serverId(), 10);
        QCOMPARE(provider->managerId(), 20);
        QCOMPARE(server->managers().size(), 1);
        QCOMPARE(mgr->providers().first(), QSharedPointer<ProviderShell>(provider));

    }

    // A manager holds its providers; their links back do not keep it alive.
    void ownersAreNotKeptAlive()
    {
        QJsonObject providerJson = entityJson(30, "KnxDimmer");
        const auto provider =
            QSharedPointer<TestProvider>::create(record<Bam::Provider>(providerJson).data(), &manager);
        // A weak pointer does not count as an owner, so it turns null as soon as the last strong
        // one is gone and shows whether the provider holds one.
        QWeakPointer<TestManager> weak;
        {
            const auto mgr = QSharedPointer<TestManager>::create(record<Bam::Manager>(entityJson(20, "Knx")).data(),
                                                                 ManagerShell::Providers{provider}, &manager);
            provider->setOwner(mgr);
            weak = mgr;
            QCOMPARE(provider->ownerPath(), QVector<int>{20});
        }
        // Leaving the block dropped the only local strong pointer. Had the provider kept a strong
        // link back, manager and provider would hold each other and neither would be freed.
        QVERIFY(!weak);
        QVERIFY(!provider->owner());
        // With the manager gone the path is empty rather than still naming 20.
        QVERIFY(provider->ownerPath().isEmpty());
    }

    // Looks at what the post helpers hand to the manager: key, value type, flags, and whether the
    // batch is marked as a request. Local values are not; postJsonRequest is.
    void postedVariables()
    {
        const auto small = light(0x1234);
        small->postLocalBool(5, true);
        QCOMPARE(manager.posted.size(), 1);
        const Synchronizer::Variable posted = manager.posted.first().variables.first();
        // 0x1234 shifted up by eight bits, with index 5 in the low byte.
        QCOMPARE(posted.key(), quint32(0x123405));
        QCOMPARE(posted.value().type(), quint8(Synchronizer::Value::Bool));
        QVERIFY(posted.value().toBool());
        QCOMPARE(posted.flags(), quint32(Synchronizer::VariableFlag::isValid));
        QVERIFY(!manager.posted.first().request);
        QVERIFY(!manager.posted.first().rawData);

        const auto large = light(0x01000003);
        large->postLocalInt(2, 17);
        // The key has 32 bits and the index takes eight, so the top byte of a large id falls out:
        // 0x01000003 keeps 0x000003, and with index 2 that gives 0x302.
        QCOMPARE(manager.posted.last().variables.first().key(), quint32(0x302));

        small->postLocalColor(1, Qt::red);
        // Channels travel as whole percentages in the order red, green, blue, so full red is 100,
        // not 255.
        QCOMPARE(ints(manager.posted.last().variables.first().value()), (QVector<int>{100, 0, 0}));
        // The channels sit on half percentages to pin the rounding: 12.5 becomes 13 and 0.5
        // becomes 1, where cutting off would give 12 and 0. White is already a percentage and
        // passes through as 37.
        small->postLocalColorWhite(1, QColor::fromRgbF(0.125, 0.005, 1.0), 37);
        QCOMPARE(ints(manager.posted.last().variables.first().value()), (QVector<int>{13, 1, 100, 37}));

        small->postJsonRequest(3, QJsonObject{{"limit", 10}});
        // The object travels as compact JSON text inside a string value, so the comparison allows
        // no spaces.
        QCOMPARE(manager.posted.last().variables.first().value().toString(), QStringLiteral("{\"limit\":10}"));
        QVERIFY(manager.posted.last().request);
        QVERIFY(!manager.posted.last().rawData);
    }

    // Covers the three ways a lamp sends items: asking for values, publishing a state and
    // acknowledging a request.
    void sentItems()
    {
        const auto lamp = light(7);
        const int classes[] = {1010101, 1010102};
        lamp->requestValues(classes, 2);
        // Two class ids make two items but one send, so they leave as a batch. They still get
        // different request ids, so that replies can be told apart.
        QCOMPARE(manager.sendCalls, 1);
        QCOMPARE(manager.sent.size(), 2);
        QCOMPARE(manager.sent.at(0)->action, Zenkot::Action::get);
        QCOMPARE(manager.sent.at(1)->address()->classId, 1010102);
        QVERIFY(manager.sent.at(0)->address()->withPath);
        QVERIFY(manager.sent.at(0)->requestId() != manager.sent.at(1)->requestId());
        // A length of zero still reaches the manager's send, with nothing in it: the call count
        // rises to 2 while the items stay at 2.
        lamp->requestValues(classes, 0);
        QCOMPARE(manager.sendCalls, 2);
        QCOMPARE(manager.sent.size(), 2);

        // Needed so that first() below is the published item and not one of the earlier get items.
        manager.clear();
        const QUuid request = QUuid::createUuid();
        // Taken before the call, so the item's timestamp must be at least 40 ms later, the delay
        // passed to publish.
        const QDateTime before = QDateTime::currentDateTime();
        lamp->publish(1010101, &request, 40, new Zenkot::AtomData<bool>(true), true);
        const auto &item = manager.sent.first();
        QCOMPARE(item->action, Zenkot::Action::state);
        QCOMPARE(item->requestId(), request);
        QVERIFY(item->flags.testFlag(Zenkot::ActionMode::inconsistent));
        QVERIFY(!item->address()->withPath);
        QVERIFY(item->timestamp >= before.addMSecs(40));
        QCOMPARE(item->dataJson().value("value").toBool(), true);
        // A pointer to a null id and a null pointer mean different things: the first sends the
        // null id as it is, the second has a fresh id generated.
        const QUuid nullId;
        lamp->publish(1010101, &nullId, 0, nullptr, false);
        QVERIFY(manager.sent.last()->requestId().isNull());
        lamp->publish(1010101, nullptr, 0, nullptr, false);
        QVERIFY(!manager.sent.last()->requestId().isNull());

        // Acknowledgements are recorded apart from sent items. They carry the id of the request
        // they answer, and a last argument of 0 leaves the error unset.
        lamp->sendAck(1010101, &request, 0);
        QCOMPARE(manager.acked.size(), 1);
        QCOMPARE(manager.acked.first()->requestId(), request);
        QVERIFY(!manager.acked.first()->error());
    }

    // The flags passed by reference hold the last known result, and the helpers send or post when
    // a fresh look at the couples differs from it. The couples' own state is set first, since the
    // aggregates are computed from it.
    void aggregates()
    {
        const auto on = QSharedPointer<TestCouple>::create(record<Bam::Enginery>(entityJson(1, "DimmingLight")).data(),
                                                           EngineryShell::Providers(), &manager);
        const auto off = QSharedPointer<TestCouple>::create(record<Bam::Enginery>(entityJson(2, "DimmingLight")).data(),
                                                            EngineryShell::Providers(), &manager);
        QSharedPointer<EngineryShell> children[] = {on, off};
        TestLightingCouple lighting(record<Bam::Subginery>(entityJson(50, "Lighting")).data(),
                                    SubgineryShell::Children(std::begin(children), std::end(children)), &manager);
        const Couples couples{on, off};
        QSignalSpy switched(on.data(), &IEquipment::stateChanged);
        const QUuid request = QUuid::createUuid();
        switchCouples({on}, true, false, request, true);
        QVERIFY(on->isOn());
        QCOMPARE(switched.count(), 1);
        // The second signal argument is the request id as bytes, which lets a listener connect the
        // change with the request behind it.
        QCOMPARE(switched.at(0).at(1).toByteArray(), request.toByteArray());
        switchCouples({off}, false, false, request, false);
        // The spy listens to the first couple and the call above lists just the second, so the
        // count must stay at 1.
        QCOMPARE(switched.count(), 1);

        // Starts from "all on" although one couple is off. The update corrects that to false and
        // sends it; "all off" is already false, which is right with one couple on, so one item
        // goes out and not two.
        bool allOn = true;
        bool allOff = false;
        lighting.updateAggregates(couples, Zenkot::ClassId::Lighting_On, allOn, allOff, request, true);
        QVERIFY(!allOn);
        QVERIFY(!allOff);
        QCOMPARE(manager.sent.size(), 1);
        QCOMPARE(manager.sent.first()->dataJson().value("value").toBool(), false);
        QVERIFY(manager.sent.first()->flags.testFlag(Zenkot::ActionMode::inconsistent));
        QCOMPARE(manager.sent.first()->requestId(), request);
        // Same couples, and the flags now agree with them, so repeating the call sends nothing.
        // Without that check each child signal could put the same state on the bus again.
        lighting.updateAggregates(couples, Zenkot::ClassId::Lighting_On, allOn, allOff, request, true);
        QCOMPARE(manager.sent.size(), 1);

        // One aggregate: unchanged sends nothing; changed with no request id
        // posts the variable index.
        bool state = false;
        // The second couple is still off, so "all on" stays false, equal to the stored state, and
        // nothing is posted.
        lighting.updateAggregate(couples, 3, state, true, QUuid(), true);
        QVERIFY(manager.posted.isEmpty());
        // Now both couples are on, so the next update turns state to true.
        off->switchState(true, false, QUuid());
        lighting.updateAggregate(couples, 3, state, true, QUuid(), true);
        QVERIFY(state);
        QCOMPARE(manager.posted.size(), 1);
        QCOMPARE(manager.posted.first().variables.first().key(), Synchronizer::VariableManager::makeKey(50, 3));
        // The second argument has two readings: with a null request id it was the variable index
        // 3, with a real one it is the class id of the item sent. Asking for "all off" turns state
        // from true to false, so this counts as a change.
        lighting.updateAggregate(couples, Zenkot::ClassId::Lighting_Off, state, false, request, true);
        QCOMPARE(manager.sent.size(), 2);
        QCOMPARE(manager.sent.last()->address()->classId, int(Zenkot::ClassId::Lighting_Off));
    }

    // A subginery listens to the stateChanged signal of the children given to its constructor and
    // gets the child and the request id unchanged.
    void childrenReachTheSubginery()
    {
        // Overrides the slot and records its calls, which also makes it the example of a kind that
        // needs the connections.
        struct Watching : TestClimate
        {
            using TestClimate::TestClimate;
            void onItemStateChanged(const QObject *item, QByteArray requestId) override { seen << qMakePair(item, requestId); }
            QVector<QPair<const QObject *, QByteArray>> seen;
        };
        const auto lamp = light(11);
        Watching sub(record<Bam::Subginery>(entityJson(60, "Climate")).data(), {lamp}, &manager);
        emit lamp->stateChanged(lamp.data(), "r1");
        QCOMPARE(sub.seen.size(), 1);
        QCOMPARE(sub.seen.first().first, lamp.data());
        QCOMPARE(sub.seen.first().second, QByteArray("r1"));

        // A kind that overrides the slot is followed; one that does not may
        // go without the connections.
        using States = SubgineryShell::ChildStates;
        // Decided at compile time from whether the class overrides the slot, so a kind that would
        // ignore the signal can be built without connections at no cost at run time.
        static_assert(SubgineryShell::childStatesOf<Watching>() == States::Followed);
        static_assert(SubgineryShell::childStatesOf<TestClimate>() == States::Unfollowed);
        // The class does override the slot, so if it stays silent, that is due to the argument:
        // passing Unfollowed leaves out the connections.
        Watching unfollowed(record<Bam::Subginery>(entityJson(61, "Climate")).data(), {lamp}, &manager,
                            States::Unfollowed);
        emit lamp->stateChanged(lamp.data(), "r2");
        QCOMPARE(sub.seen.size(), 2);
        QVERIFY(unfollowed.seen.isEmpty());
    }

    // The layouts order the parts differently: Tolvex puts the location id before the type, Zenkot
    // after it. Without suffixes one topic ends in the MQTT wildcard #, which covers everything
    // below; with suffixes there is one topic for each, in the order given.
    void subgineryStateTopics_data()
    {
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<QStringList>("suffixes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tolvex") << true << QStringList() << QStringList{"Tolvex/State/12/Location/77/Climate/#"};
        QTest::newRow("zenkot") << false << QStringList() << QStringList{"Zenkot/State/12/Equipment/Climate/77/#"};
        QTest::newRow("suffixes") << true << QStringList{"a", "b"}
                                  << QStringList{"Tolvex/State/12/Location/77/Climate/a",
                                                 "Tolvex/State/12/Location/77/Climate/b"};
    }

    void subgineryStateTopics()
    {
        QFETCH(bool, tolvex);
        QFETCH(QStringList, suffixes);
        QFETCH(QStringList, expected);
        EntityOptions::setProvider([=] {
            EntityOptions options;
            options.useTolvexProto = tolvex;
            return options;
        });
        // The id 5 must not show up in the topics: the expected 77 is the location id, which comes
        // in through the default options.
        QCOMPARE(climate(5, 77)->stateTopics(12, suffixes), expected);
    }

    // Counting and subscribing are separate steps. activate raises the count at once, while the
    // topics are asked for when the session reports ready.
    void activationCountsWithoutAPendingSession()
    {
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.projectSrc = EntityOptions::MQTT;
            return options;
        });
        const auto sub = climate(5, 77);
        QCOMPARE(sub->useCount(), 0);
        sub->activate();
        QCOMPARE(sub->useCount(), 1);
        // A report of "not ready" must not subscribe anything.
        sub->onIsReadyChanged(false);
        QVERIFY(topics->subscribed.isEmpty());
        // Has to come before the ready signal, because the project id 12 is part of the topic.
        topics->setProjectId(12);
        sub->onIsReadyChanged(true);
        QCOMPARE(topics->subscribed, QStringList{"Tolvex/State/12/Location/77/Climate/#"});
        sub->deactivate();
        QCOMPARE(sub->useCount(), 0);

        // Not on a Tolvex broker: no topics.
        EntityOptions::setProvider([] { return EntityOptions(); });
        // Ready again, but under the default options: the list stays at the one topic from before.
        sub->onIsReadyChanged(true);
        QCOMPARE(topics->subscribed.size(), 1);
    }

    // powerOf has to cope with three records: one that states its power, one without attributes,
    // and one whose attributes are of another kind. The last two give 0.
    void accessorHelpers()
    {
        QJsonObject bright = entityJson(1, "SwitchingLight");
        bright.insert("attributes", QJsonObject{{"power", 60}});
        QCOMPARE(powerOf(*record<Bam::Enginery>(bright)), quint32(60));
        QCOMPARE(powerOf(*record<Bam::Enginery>(entityJson(2, "SwitchingLight"))), quint32(0));
        QJsonObject dynamic = entityJson(3, "DynamicLight");
        dynamic.insert("attributes", QJsonObject{{"scenarios", QJsonArray()}});
        QCOMPARE(powerOf(*record<Bam::Enginery>(dynamic)), quint32(0));

        QSet<bool> seen;
        // Stops as soon as both results have turned up. The limit of 200 keeps a generator stuck
        // on one value from looping for ever; the size check below then fails.
        for (int i = 0; i < 200 && seen.size() < 2; ++i)
            seen.insert(randomOnOff());
        QCOMPARE(seen.size(), 2);
    }

    // The builders append to the list they are given and leave earlier items alone, so the indexes
    // below run on from one call to the next.
    void busRequests()
    {
        const auto lamp = light(40);
        QVector<Zenkot::SynItem *> items;
        // The class ids 100, 200 and 300 are for group, device and binding kind. The kind goes
        // first, as its name, followed by the number that belongs to it.
        makeBusBindingRequest(items, Binder(Bam::BusBinding::Group, 3, 9), lamp.data(), 100, 200, 300);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)->action, Zenkot::Action::state);
        QCOMPARE(items.at(0)->address()->classId, 300);
        QCOMPARE(items.at(0)->dataJson().value("value").toString(), QStringLiteral("Group"));
        QCOMPARE(items.at(1)->address()->classId, 100);
        QCOMPARE(items.at(1)->dataJson().value("value").toInt(), 3);
        QVERIFY(!items.at(1)->address()->withPath);
        makeBusBindingRequest(items, Binder(Bam::BusBinding::Broadcast, 3, 9), lamp.data(), 100, 200, 300);
        // A broadcast has no target number, so it adds just the kind: 2 items become 3. The device
        // binding after it adds two again.
        QCOMPARE(items.size(), 3);
        makeBusBindingRequest(items, Binder(Bam::BusBinding::Device, 3, 9), lamp.data(), 100, 200, 300);
        QCOMPARE(items.size(), 5);
        QCOMPARE(items.at(4)->address()->classId, 200);
        QCOMPARE(items.at(4)->dataJson().value("value").toInt(), 9);

        // Without a request id the builder makes one, so the item can still be matched to its
        // answer.
        makeBusGetRequest(items, lamp->address(1, true), nullptr);
        QCOMPARE(items.last()->action, Zenkot::Action::get);
        QVERIFY(!items.last()->requestId().isNull());
        QCOMPARE(items.last()->dataJson(), (QJsonObject{{"index", 0}}));
        const QUuid request = QUuid::createUuid();
        Zenkot::BusScanParams params;
        // The command travels by name, and the request is marked async. Here the caller's own
        // request id is kept.
        makeBusSaveRequest(items, lamp->address(1, true), &request, Zenkot::BusCommand::extend, params);
        QCOMPARE(items.last()->action, Zenkot::Action::run);
        QCOMPARE(items.last()->requestId(), request);
        QCOMPARE(items.last()->dataJson().value("command").toString(), QStringLiteral("extend"));
        QVERIFY(items.last()->dataJson().value("async").toBool());
        makeDiscoveryRequest(true, items, lamp->address(1, true));
        QCOMPARE(items.last()->action, Zenkot::Action::set);
        QCOMPARE(items.last()->dataJson().value("value").toBool(), true);
        makeRunRequest(items, lamp->address(1, true));
        QCOMPARE(items.last()->action, Zenkot::Action::run);
        // A plain run has no data at all, unlike the save request above, which uses the same
        // action.
        QVERIFY(!items.last()->data());
        makeLightingAreaRequest(items, lamp->address(1, true));
        QCOMPARE(items.last()->action, Zenkot::Action::set);
        // The list holds raw pointers and does not free them; the caller of the builders does.
        qDeleteAll(items);
    }

    // Deliveries after teardown reach nothing: the data is parked instead.
    void teardownLeavesNoReaderBehind()
    {
        auto lamp = light(70);
        const QPair<int, int> unit(70, Zenkot::ClassId::SwitchingLight_On);
        const quint32 key = Synchronizer::VariableManager::makeKey(70, TestLight::onIndex);
        // Held across lamp.reset() as well, so the shell is torn down while this thread already
        // has the manager's lock.
        QMutexLocker lock(variables()->mutex());
        QScopedPointer<Zenkot::SynItem> item(stateItem(70, Zenkot::ClassId::SwitchingLight_On, true));
        variables()->receiveSynItem(*item);
        // Shows that the item does reach the lamp while it lives; otherwise the parked counts
        // below would prove nothing.
        QVERIFY(lamp->on.stored().value);
        lamp.reset();
        QVERIFY(!variables()->reader(unit));
        QVERIFY(!variables()->processor(key));
        // The same item and key as the lamp used, now without a taker. Each is parked in its own
        // store, so both counts are 1.
        variables()->receiveSynItem(*item);
        variables()->receiveVariable(variable(key, boolValue(true)));
        QCOMPARE(variables()->parkedItemCount(), 1);
        QCOMPARE(variables()->parkedVariableCount(), 1);
    }

    void qmlSeesAnEntity()
    {
        registerEntityQmlTypes();
        QQmlEngine engine;
        {
            // The type is registered by name so that QML can refer to it, but creating one must
            // fail with the registered reason. The block ends this component before the real one
            // is made.
            QQmlComponent component(&engine);
            component.setData("import Ferlo 1.0\nIEntity {}", QUrl());
            QVERIFY(!component.create());
            QVERIFY(component.errorString().contains("IEntity uncreatable"));
        }
        const auto lamp = light(80, "Hall");
        // A map entry is keyed by the right's type, 4, and the entity id, 80. commandRight below
        // gives the same answer as accessRight(4).
        manager.setAccessRights(RecordingManager::AccessMap{{{4, 80}, Auth::AccessRights::Reviewer}});
        // Must be set before the component is created, since the bindings read lamp while the
        // object is being built.
        engine.rootContext()->setContextProperty("lamp", lamp.data());
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nQtObject {\n"
                          "  property string n: lamp.name\n  property bool v: lamp.valid\n"
                          "  property int g: lamp.group\n  property int t: lamp.type\n"
                          "  property int r: lamp.accessRight(4)\n  property int none: lamp.accessRight(5)\n"
                          "  property int command: lamp.commandRight\n}",
                          QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("n").toString(), QStringLiteral("Hall"));
        QCOMPARE(object->property("v").toBool(), false);
        QCOMPARE(object->property("g").toInt(), int(Bam::SubgineryType::Lighting));
        QCOMPARE(object->property("t").toInt(), int(Bam::EngineryType::SwitchingLight));
        QCOMPARE(object->property("r").toInt(), int(Auth::AccessRights::Reviewer));
        // Type 5 has no entry in the map. While a map is set, a missing entry means no right.
        QCOMPARE(object->property("none").toInt(), int(Auth::AccessRights::None));
        // Both keys are needed before the lamp turns valid; the binding then follows through the
        // change signal, without the object being created anew.
        lamp->setValid(1, true);
        lamp->setValid(2, true);
        QCOMPARE(object->property("v").toBool(), true);
        // A binding follows the rights as they are set and dropped.
        QCOMPARE(object->property("command").toInt(), int(Auth::AccessRights::Reviewer));
        manager.setAccessRights(RecordingManager::AccessMap{{{4, 80}, Auth::AccessRights::None}});
        QCOMPARE(object->property("command").toInt(), int(Auth::AccessRights::None));
        manager.clearAccessRights();
        // No map at all is not the same as an empty answer from one: with the rights cleared the
        // lamp falls back to Editor, not None.
        QCOMPARE(object->property("command").toInt(), int(Auth::AccessRights::Editor));
    }

    // An entity hears the session's rights through one relay, made when
    // something first listens (here a connection), however many bindings
    // come and go after it: a change is announced once.
    void rightsAreRelayedOnce()
    {
        registerEntityQmlTypes();
        QQmlEngine engine;
        const auto lamp = light(80, "Hall");
        engine.rootContext()->setContextProperty("lamp", lamp.data());
        // The spy is the first listener, so it sets up the relay before a binding exists.
        QSignalSpy announced(lamp.data(), &IEquipment::accessRightsChanged);
        std::unique_ptr<QObject> bound;
        for (int opened = 0; opened < 3; ++opened) {
            QQmlComponent component(&engine);
            component.setData("import QtQml 2.15\nQtObject { property int command: lamp.commandRight }", QUrl());
            // Each turn destroys the object from the turn before, so three bindings come and two
            // go. Were each to add a relay of its own, the count below would exceed 1.
            bound.reset(component.create());
            QVERIFY2(bound, qPrintable(component.errorString()));
        }
        manager.setAccessRights(RecordingManager::AccessMap{{{4, 80}, Auth::AccessRights::None}});
        QCOMPARE(announced.count(), 1);
        // The binding that is left must still hear the change; the ones that went must not have
        // taken the relay with them.
        QCOMPARE(bound->property("command").toInt(), int(Auth::AccessRights::None));
    }
};

#include "support/testmain.h"
// The class uses Q_OBJECT inside a source file, so the moc output has to be included after it, as
// the next line does.
PAVIK_TEST_MAIN(TestShells)
#include "tst_shells.moc"
