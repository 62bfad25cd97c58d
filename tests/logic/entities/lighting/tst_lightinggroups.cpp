// Lighting areas and the lighting subginery against a recording session: the
// area's commands and device groups, the area couple's controller values,
// the subginery's commands and derived state, and the subginery couple
// driving real lamp and sensor couples.
#include "lightingtesting.h"

#include "logic/entities/hardwareobjects.h"
#include "logic/entities/lbkcreators.h"
#include "logic/entities/lighting/lightingareacouple.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/lighting/lightingareaprofile.h"
#include "logic/entities/lighting/lightingcouple.h"
#include "logic/entities/lighting/lightingsubginerycouple.h"
#include "logic/entities/lighting/lightingsubgineryobject.h"
#include "logic/entities/lighting/sensorobjects.h"
#include "logic/entities/loopback/recordings.h"
#include "zenkot/enumdata.h"
#include "logic/entities/entityqmltypes.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <QSignalSpy>
#include <QtTest>

using namespace LightingTesting;

// The data tables below carry Protocol values in QVariants. Without this declaration
// addColumn<Protocol> would not compile; the type's own header does not relieve a test of it, as
// both lighting tests state it themselves.
Q_DECLARE_METATYPE(LightingTesting::Protocol)

namespace {

const int areaId = 206;
const int groupId = 401;

QExplicitlySharedDataPointer<Bam::Provider> providerRecord(int id, const QString &type)
{
    return record<Bam::Provider>(entityJson(id, type));
}

// A state item of classId for entity id, as the controller reports it.
template<typename T>
void report(RecordingManager &manager, int id, int classId, const T &value)
{
    // The type T has to be the one the reader expects, so callers spell it out: a plain 350 would
    // be deduced as int where quint16 is wanted. Readers run inside receiveSynItem(), which lets a
    // test check the new value on the next line without an event loop.
    QExplicitlySharedDataPointer<Zenkot::SynItem> item(
        Zenkot::makeStateItem<T>(value, new Zenkot::Address(id, classId)));
    manager.variableManager()->receiveSynItem(*item);
}

// An area without devices, built by the process-wide creator.
struct Area
{
    explicit Area(int id = areaId) : record(lampRecord(id, "LightingArea"))
    {
        ProviderList providers;
        // The creator returns a general type. The cast leaves a null pointer if it ever built
        // another class, and each test using Area would then stop at its first access.
        object.reset(qobject_cast<LightingAreaObject *>(
            EntityCreators::global().lightingArea(record.data(), providers, &manager, {id}, {})));
    }
    IStoredChannelProp *channel(const char *name) const
    {
        return object->property(name).value<IStoredChannelProp *>();
    }

    // Members are destroyed from the bottom up: the object goes first, then the record it was
    // built from, and the manager it reports to last. Moving object further up would break that
    // order.
    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QScopedPointer<LightingAreaObject> object;
};

// The member ids given here only fill the record. The shells a group works with are passed to its
// constructor separately, so a test can name members in the record and still build a group without
// any.
QExplicitlySharedDataPointer<Bam::Subginery> groupRecord(int locationId, const QVector<int> &members)
{
    QJsonObject json = entityJson(groupId, "Lighting");
    json.insert("locationID", locationId);
    QJsonArray list;
    for (int id : members)
        list.append(id);
    json.insert("engineries", list);
    return record<Bam::Subginery>(json);
}

// Lamps and sensors as couples, and the subginery couple over them.
struct Group
{
    Group(const QVector<QPair<int, QString>> &members, int locationId)
    {
        QVector<int> ids;
        for (const auto &member : members) {
            // Each member gets a power of 40, which is what groupCouplePower() adds up when the
            // location picks no recording.
            records << lampRecord(member.first, member.second, QJsonObject{{"power", 40}});
            ProviderList providers;
            // Couples are registered under the type name with Couple appended, so DimmingLight is
            // looked up as DimmingLightCouple. The type must be a registered one, since the
            // creator found is called without a check.
            const auto create =
                CoupleCreators::global().journalingEngineries.value(member.second + QStringLiteral("Couple"));
            couples << QSharedPointer<EngineryShell>(create(records.last().data(), providers, &manager, {}));
            ids << member.first;
        }
        subginery = groupRecord(locationId, ids);
        couple.reset(new LightingCouple(subginery.data(), couples, &manager));
        // Whatever the couples sent while being built is dropped, so a test starts from an empty
        // recording.
        manager.clear();
    }
    // The argument is the position in the list given to the constructor, not the entity id:
    // lamp(0) is the first member, whichever id it has.
    ILightingCouple *lamp(int i) const { return dynamic_cast<ILightingCouple *>(couples.at(i).data()); }
    EngineryCouple *enginery(int i) const { return qobject_cast<EngineryCouple *>(couples.at(i).data()); }
    // Commands in variable form are addressed by the group's own id and an index, while set()
    // below addresses items by the couple's device id. groupTraffic() has to look for both for the
    // same reason.
    void command(int index, bool value = true) { deliver(manager, groupId, index, boolValue(value)); }
    template<typename T>
    QUuid set(int classId, const T &value)
    {
        QExplicitlySharedDataPointer<Zenkot::SynItem> item(
            Zenkot::makeSetItem<T>(value, new Zenkot::Address(couple->devId(), classId)));
        manager.variableManager()->receiveSynItem(*item);
        // The request id goes back to the caller, who can match it with the acknowledgement the
        // couple sends.
        return item->requestId();
    }
    // The lamps and the group share one manager, so its recording mixes their messages. Those of
    // the group are copied into a second manager and printed by traffic(). Items are matched by
    // device id and variables by the upper part of their key: 401 * 256 + 2 = 102658 belongs to
    // group 401 and has index 2, printed as #2.
    QStringList groupTraffic() const
    {
        RecordingManager own;
        for (const auto &item : manager.sent) {
            if (item->address() && item->address()->id == couple->devId())
                own.sent.append(item);
        }
        for (const auto &posted : manager.posted) {
            for (const Synchronizer::Variable &variable : posted.variables) {
                if ((variable.key() >> 8) == groupId)
                    own.posted.append({{variable}, posted.request, posted.rawData});
            }
        }
        return traffic(own);
    }

    // Destruction runs from the last member to the first: the group couple, then the lamp couples,
    // then the records they were built from, and the manager at the very end.
    RecordingManager manager;
    QVector<QExplicitlySharedDataPointer<Bam::Enginery>> records;
    QExplicitlySharedDataPointer<Bam::Subginery> subginery;
    EngineryList couples;
    QScopedPointer<LightingCouple> couple;
};

} // namespace

class TestLightingGroups : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every row, so a provider left by one test does not decide the protocol of the
    // next, even if that test failed half way.
    void cleanup() { EntityOptions::setProvider(nullptr); }

    // Every write is a set item, whatever the protocol; presence and
    // luminosity go to the virtual units; a value of another type converts
    // or sends nothing.
    void areaCommands_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("on") << Protocol::Variables << "on" << QVariant(true) << QStringList{"1010701 true"};
        QTest::newRow("presence") << Protocol::Items << "presence" << QVariant(true) << QStringList{"1010785 true"};
        // The channel holds 16 bits, so a larger number wraps around: 70000 - 65536 = 4464. The
        // value is neither clipped at 65535 nor refused.
        QTest::newRow("luminosity wraps") << Protocol::Variables << "luminosity" << QVariant(70000)
                                          << QStringList{"1010786 4464"};
        QTest::newRow("speed text") << Protocol::Items << "tuningSpeed" << QVariant("2.5")
                                    << QStringList{"1010726 2.5"};
        // A text can be converted to a number as far as QVariant is concerned, and one without
        // digits yields 0, so a 0 is sent. The list in the next row has no conversion at all, so
        // nothing is sent there.
        QTest::newRow("speed no number") << Protocol::Items << "tuningSpeed" << QVariant("fast")
                                         << QStringList{"1010726 0"};
        QTest::newRow("speed list") << Protocol::Items << "tuningSpeed" << QVariant(QVariantList{1, 2})
                                    << QStringList();
        QTest::newRow("scene byte") << Protocol::Items << "occupancyScene" << QVariant(3)
                                    << QStringList{"1010728 3"};
        QTest::newRow("profiles read only") << Protocol::Items << "profiles" << QVariant(QJsonObject{{"a", 1}})
                                            << QStringList();
    }

    void areaCommands()
    {
        QFETCH(Protocol, protocol);
        QFETCH(QString, channel);
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        ProtocolScope scope(protocol);
        Area area;
        area.channel(qPrintable(channel))->setValue(value);
        QCOMPARE(traffic(area.manager), expected);
        // Nothing changes before the controller reports.
        QCOMPARE(area.channel(qPrintable(channel))->state(), StoreType::IsEmpty);
    }

    void areaInvokables()
    {
        ProtocolScope scope(Protocol::Variables);
        Area area;
        // The reported luminosity is what saveCurrentLuminocity() sends on: 350 comes in as the
        // measured value and goes out as 1010724, the class id of the target luminosity.
        report<quint16>(area.manager, areaId, Zenkot::ClassId::LightingArea_Luminosity, 350);
        QCOMPARE(area.channel("luminosity")->value().toInt(), 350);
        area.object->saveCurrentLuminocity();
        area.object->occupancySceneLoadSave(false);
        area.object->vacancySceneLoadSave(true);
        area.object->setPause(true);
        // The two scene calls carry no value. Whether a scene is loaded or saved is told by the
        // class id alone, so their payload is null, while the pause sends its flag.
        QCOMPARE(traffic(area.manager), (QStringList{"1010724 350", "1010781 null", "1010778 null", "1010773 true"}));

        // An enumeration travels as its key.
        area.manager.clear();
        area.channel("tuningType")->setValue(int(Zenkot::TuningType::Luminosity));
        QCOMPARE(area.manager.sent.size(), 1);
        // The channel is given a plain int, but the item must hold the enumeration type. dataAs()
        // is tested first, as the next line dereferences its result.
        QVERIFY(area.manager.sent.first()->dataAs<Zenkot::EnumData<Zenkot::TuningType::Enum>>());
        QCOMPARE(area.manager.sent.first()->dataAs<Zenkot::EnumData<Zenkot::TuningType::Enum>>()->value,
                 Zenkot::TuningType::Luminosity);
    }

    void areaValidity()
    {
        Area area;
        QVERIFY(!area.object->isValid());
        QSignalSpy changed(area.object.data(), &IEquipment::stateChanged);
        // One reported value is enough to make the whole area valid; it does not wait for the rest
        // of its channels.
        report<bool>(area.manager, areaId, Zenkot::ClassId::LightingArea_On, true);
        QVERIFY(area.object->isValid());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(area.channel("on")->value().toBool(), true);
        // Controller texts arrive as data.
        report<QJsonArray>(area.manager, areaId, Zenkot::ClassId::LightingArea_Buttons,
                           LightingAreaCouple::initialButtons());
        QCOMPARE(area.channel("buttons")->value().toJsonArray(), LightingAreaCouple::initialButtons());
        // A second user registers nothing new; the last one removes the readers.
        QCOMPARE(area.object->subscribe(), 2);
        QCOMPARE(area.object->unsubscribe(), 1);
        QVERIFY(area.manager.variableManager()->reader({areaId, Zenkot::ClassId::LightingArea_On}));
        QCOMPARE(area.object->unsubscribe(), 0);
        QVERIFY(!area.manager.variableManager()->reader({areaId, Zenkot::ClassId::LightingArea_On}));
    }

    // Lamps and sensors that share a device with the area, by device kind;
    // push buttons, emergency units and the area itself count for nothing.
    void areaDeviceGroups()
    {
        RecordingManager manager;
        const QVector<QPair<int, QString>> kinds{{101, "DaliDimmer"},      {102, "DaliPushButton"},
                                                 {103, "DaliEmergency"},   {104, "DaliLightSensor"},
                                                 {105, "DaliPresenceSensor"}, {106, "OstrelDaliRelay"}};
        QVector<QExplicitlySharedDataPointer<Bam::Provider>> records;
        ProviderList providers;
        for (const auto &kind : kinds) {
            records << providerRecord(kind.first, kind.second);
            providers << QSharedPointer<ProviderShell>(new EntityTesting::TestProvider(records.last().data(), &manager));
        }
        // A provider that appears twice must not add its engineries twice; the results are sets,
        // so 201 is still expected once.
        providers << providers.first(); // listed twice
        // Maps each device to the engineries using it. Device 101 is a dimmer shared by lamp 201
        // and the area, which leaves 201. Device 105 is shared by 205 and by 206 and 207, both
        // listed as areas, which leaves sensor 205. The relay 106 makes 202 a light, although the
        // area is not among its users.
        const QMap<int, QSet<int>> users{{101, {201, areaId}}, {102, {230}},          {103, {215}},
                                         {104, {204, areaId}}, {105, {205, areaId, 207}}, {106, {202}}};
        const auto record = lampRecord(areaId, "LightingArea");
        LightingAreaObject area(record.data(), providers, &manager, {areaId, 207}, users);
        QCOMPARE(area.lightEngineryIds(), (QSet<int>{201, 202}));
        QCOMPARE(area.lightSensorEngineryIds(), QSet<int>{204});
        QCOMPARE(area.presenceSensorEngineryIds(), QSet<int>{205});
    }

    // A profile made by a QML page starts as Combo with no scenes and no
    // name; its setters announce changes only.
    void areaProfileInQml()
    {
        // The types must be registered before the component is compiled, or the import of Ferlo in
        // the page fails and create() returns null.
        registerEntityQmlTypes();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The page repeats the profile's properties as bindings. QML evaluates a binding again
        // only on the notify signal of what it reads, so the later checks on the page prove that
        // the setters announced their changes.
        component.setData(R"(
            import QtQml 2.15
            import Ferlo 1.0
            QtObject {
                property LightingAreaProfile profile: LightingAreaProfile {}
                property string name: profile.name
                property bool scene1: profile.isScene1
                property bool scene2: profile.isScene2
                property int tuning: profile.tuningType
            })",
                          QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("tuning").toInt(), int(Zenkot::TuningType::Combo));
        QCOMPARE(object->property("name").toString(), QString());
        QVERIFY(!object->property("scene1").toBool());
        QVERIFY(!object->property("scene2").toBool());
        auto *profile = object->property("profile").value<LightingAreaProfile *>();
        QVERIFY(profile);
        QSignalSpy tuning(profile, &LightingAreaProfile::tuningTypeChanged);
        QSignalSpy scene1(profile, &LightingAreaProfile::isScene1Changed);
        profile->setTuningType(Zenkot::TuningType::Combo);
        profile->setIsScene1(false);
        // Both setters were given the value already present, Combo and false, so neither signal
        // may have been sent.
        QCOMPARE(tuning.count() + scene1.count(), 0);
        profile->setTuningType(Zenkot::TuningType::Idle);
        profile->setIsScene1(true);
        profile->setIsScene2(true);
        QCOMPARE(tuning.count(), 1);
        QCOMPARE(object->property("tuning").toInt(), int(Zenkot::TuningType::Idle));
        QVERIFY(object->property("scene1").toBool() && object->property("scene2").toBool());
    }

    // A fresh controller's values, in table order, with either setting.
    void areaCoupleState_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::newRow("items") << Protocol::Items;
        QTest::newRow("variables") << Protocol::Variables;
    }

    void areaCoupleState()
    {
        QFETCH(Protocol, protocol);
        ProtocolScope scope(protocol);
        RecordingManager manager;
        const auto record = lampRecord(areaId, "LightingArea");
        ProviderList providers;
        QScopedPointer<EngineryCouple> couple(
            CoupleCreators::global().lightingArea(record.data(), providers, &manager, {areaId}, {}));
        QVERIFY(couple);
        // The area has no variables to report even when the protocol is set to variables; its
        // state goes out as items in either case.
        QVERIFY(couple->stateVariables().isEmpty());
        const QVector<Zenkot::SynItem *> items = couple->stateItems();
        QStringList lines;
        RecordingManager shown;
        // stateItems() returns bare pointers. Wrapping them in shared pointers gives each an
        // owner, and putting them into a spare manager lets traffic() print them like sent
        // messages.
        for (Zenkot::SynItem *item : items)
            shown.sent.append(QExplicitlySharedDataPointer<Zenkot::SynItem>(item));
        lines = traffic(shown);
        QCOMPARE(lines.size(), 19);
        // The order is part of what is tested. The first 17 values are plain and compared as text,
        // entry 17 holds the profiles and is taken apart as JSON, and entry 18 holds the buttons.
        QCOMPARE(lines.mid(0, 17),
                 (QStringList{"1010701 false", "1010702 false", "1010773 false", "1010721 \"Combo\"",
                              "1010727 \"Scene\"", "1010722 0", "1010728 1", "1010729 \"Scene\"", "1010723 0",
                              "1010730 2", "1010724 0", "1010725 10", "1010726 500", "1010771 false",
                              "1010772 0", "1010777 10", "1010774 \"Profile1\""}));
        const QJsonObject profiles = shown.sent.at(17)->data()->save().value("value").toObject();
        // QJsonObject returns its keys sorted, so this comparison does not depend on the order in
        // which the profiles were inserted.
        QCOMPARE(profiles.keys(), (QStringList{"Profile1", "Profile2", "Profile3", "Profile4", "Profile5"}));
        QCOMPARE(profiles.value("Profile1").toObject().value("HoldTime").toInt(), 600);
        QCOMPARE(profiles.value("Profile1").toObject().value("OccupancyAction").toString(), QStringLiteral("LastLevel"));
        QCOMPARE(profiles.value("Profile5").toObject().value("HoldTime").toInt(), 10);
        QCOMPARE(lines.at(18), QStringLiteral("1010782 [{\"index\":0,\"preset\":1},{\"index\":1,\"preset\":3}]"));

        // A set is acknowledged at 300 ms and reported at 1200 ms; the virtual
        // units are nobody's here.
        QExplicitlySharedDataPointer<Zenkot::SynItem> set(
            Zenkot::makeSetItem<quint16>(250, new Zenkot::Address(areaId, Zenkot::ClassId::LightingArea_TargetLuminosity)));
        // Taken before the set is delivered, so both delays can be checked as lower bounds.
        // Nothing is waited for: acknowledgement and report are recorded at once, and only their
        // timestamps lie 300 and 1200 ms ahead.
        const QDateTime before = QDateTime::currentDateTime();
        manager.variableManager()->receiveSynItem(*set);
        QCOMPARE(manager.acked.size(), 1);
        QCOMPARE(manager.acked.first()->requestId(), set->requestId());
        QVERIFY(manager.acked.first()->timestamp >= before.addMSecs(300));
        QCOMPARE(traffic(manager), QStringList{"1010724 250"});
        QVERIFY(manager.sent.first()->timestamp >= before.addMSecs(1200));
        // The couple has already taken over the new target, ahead of the time stamped on its
        // report. The hysteresis is read as well, to show that the set left the neighbouring value
        // at 10.
        QCOMPARE(dynamic_cast<Zenkot::JILbkLightingArea *>(couple.data())->tarLuminosity(), quint16(250));
        QCOMPARE(dynamic_cast<Zenkot::JILbkLightingArea *>(couple.data())->hysteresis(), quint16(10));
        // The earlier acknowledgement and report have to go first, as the two checks at the end
        // require an entirely empty recording.
        manager.clear();
        QExplicitlySharedDataPointer<Zenkot::SynItem> virtualSet(Zenkot::makeSetItem<bool>(
            true, new Zenkot::Address(areaId, Zenkot::ClassId::LightingArea_VirtualPresence)));
        manager.variableManager()->receiveSynItem(*virtualSet);
        QVERIFY(manager.acked.isEmpty());
        QVERIFY(manager.sent.isEmpty());
    }

    // The subginery's commands in both protocols.
    void groupCommands_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("on items") << Protocol::Items << "on" << QVariant(true) << QStringList{"1010001 true"};
        QTest::newRow("on variables") << Protocol::Variables << "on" << QVariant(true) << QStringList{"#0 true"};
        // The on channel only carries the command to switch on. Writing false sends nothing at
        // all, and in particular not the off command, which has its own channel.
        QTest::newRow("on false") << Protocol::Items << "on" << QVariant(false) << QStringList();
        QTest::newRow("off variables") << Protocol::Variables << "off" << QVariant(true) << QStringList{"#1 true"};
        QTest::newRow("level items") << Protocol::Items << "level" << QVariant(40) << QStringList{"1010013 40"};
        QTest::newRow("level variables") << Protocol::Variables << "level" << QVariant(40) << QStringList{"#21 40"};
        // False stores the scene and true recalls it. As an item, the action is the class id and
        // the scene is the value: 1010011 with 2 stores scene 2, 1010012 with 2 recalls it. As a
        // variable, every pair of action and scene has its own index and the value is just true,
        // so storing scene 2 is #7.
        QTest::newRow("store 2 items") << Protocol::Items << "scene2On" << QVariant(false)
                                       << QStringList{"1010011 2"};
        QTest::newRow("store 2 variables") << Protocol::Variables << "scene2On" << QVariant(false)
                                           << QStringList{"#7 true"};
        QTest::newRow("recall 2 items") << Protocol::Items << "scene2On" << QVariant(true)
                                        << QStringList{"1010012 2"};
        QTest::newRow("recall 1 variables") << Protocol::Variables << "scene1On" << QVariant(true)
                                            << QStringList{"#5 true"};
        QTest::newRow("pssOff variables") << Protocol::Variables << "pssOff" << QVariant(true)
                                          << QStringList{"#18 true"};
        QTest::newRow("lssOn items") << Protocol::Items << "lssOn" << QVariant(true) << QStringList{"1010006 true"};
        QTest::newRow("power read only") << Protocol::Items << "power" << QVariant(5) << QStringList();
    }

    void groupCommands()
    {
        QFETCH(Protocol, protocol);
        QFETCH(QString, channel);
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        ProtocolScope scope(protocol);
        RecordingManager manager;
        const auto subginery = groupRecord(507, {});
        // Commands are sent on the group's own address and not lamp by lamp, so a group without
        // members is enough to see them.
        EngineryList none;
        LightingObject group(subginery.data(), none, &manager);
        group.property(qPrintable(channel)).value<IStoredChannelProp *>()->setValue(value);
        QCOMPARE(traffic(manager), expected);
    }

    // Only sensors: the lamp keys start valid, the sensor keys wait; the
    // installed power is the lamps' until the controller reports its own.
    void groupValidityAndPower()
    {
        ProtocolScope scope(Protocol::Variables);
        RecordingManager manager;
        const auto sensor = lampRecord(204, "LightSensor");
        ProviderList providers;
        // The second member is a null pointer, so the group's constructor has to step over empty
        // entries.
        EngineryList members{QSharedPointer<EngineryShell>(new LightSensorObject(sensor.data(), providers, &manager)),
                             QSharedPointer<EngineryShell>()};
        const auto subginery = groupRecord(507, {204});
        LightingObject group(subginery.data(), members, &manager);
        QVERIFY(!group.hasLights());
        QVERIFY(group.hasLightSensors());
        QCOMPARE(group.installedPower(), 0.0);
        // These are the lamps' state keys. No lamp is present, so no report will come for them,
        // and they have to count as valid from the start or the group could never become valid.
        // Key 15 belongs to the light sensor, which exists, and must wait.
        for (int key : {2, 3, 6, 9, 10})
            QVERIFY2(group.validity().value(key), qPrintable(QString::number(key)));
        QVERIFY(!group.validity().value(15));
        QVERIFY(group.validity().value(19));
        group.activate();
        deliver(manager, groupId, 15, boolValue(true));
        deliver(manager, groupId, 16, boolValue(false));
        QVERIFY(group.isValid());
        QCOMPARE(group.property("lssOn").value<IStoredChannelProp *>()->value().toBool(), true);
        // Variable 255 carries the installed power. Until it arrives the members' sum is used, 0
        // for a lone sensor; afterwards the reported 1500 replaces it.
        deliver(manager, groupId, 255, intValue(1500));
        QCOMPARE(group.installedPower(), 1500.0);
        group.deactivate();
    }

    // On needs every area on and valid, Off every area off and valid.
    void groupAreasState()
    {
        ProtocolScope scope(Protocol::Items);
        RecordingManager manager;
        QVector<QExplicitlySharedDataPointer<Bam::Enginery>> records{lampRecord(206, "LightingArea"),
                                                                     lampRecord(207, "LightingArea")};
        EngineryList areas;
        for (const auto &area : records) {
            ProviderList providers;
            areas << QSharedPointer<EngineryShell>(
                new LightingAreaObject(area.data(), providers, &manager, {206, 207}, {}));
        }
        const auto subginery = groupRecord(507, {206, 207});
        LightingObject group(subginery.data(), areas, &manager);
        QCOMPARE(group.isLightAreasOn(), OnOffState::Unknown);
        group.activate();
        QCOMPARE(group.isLightAreasOn(), OnOffState::Unknown);
        // A single area is not enough: with 206 on and 207 still silent the answer stays Unknown.
        // It turns to On with the second report, and back to Unknown as soon as the two disagree.
        report<bool>(manager, 206, Zenkot::ClassId::LightingArea_On, true);
        QCOMPARE(group.isLightAreasOn(), OnOffState::Unknown);
        report<bool>(manager, 207, Zenkot::ClassId::LightingArea_On, true);
        QCOMPARE(group.isLightAreasOn(), OnOffState::On);
        report<bool>(manager, 207, Zenkot::ClassId::LightingArea_On, false);
        QCOMPARE(group.isLightAreasOn(), OnOffState::Unknown);
        report<bool>(manager, 206, Zenkot::ClassId::LightingArea_On, false);
        QCOMPARE(group.isLightAreasOn(), OnOffState::Off);
        // Every area is commanded, whatever its state.
        manager.clear();
        group.turnLightAreasOn(false);
        // Both areas are already off at this point, and still each gets its own command, so the
        // same line appears twice.
        QCOMPARE(traffic(manager), (QStringList{"1010701 false", "1010701 false"}));
        QCOMPARE(group.lightingAreas().size(), size_t(2));
        group.deactivate();

        // Without areas: Off.
        EngineryList none;
        // The record still names areas 206 and 207, but no shells are passed. The answer follows
        // the shells, so the group counts as having no areas.
        LightingObject empty(subginery.data(), none, &manager);
        empty.activate();
        QCOMPARE(empty.isLightAreasOn(), OnOffState::Off);
        empty.deactivate();
    }

    // Switching all on: lampsOn follows the last lamp; scenes come back.
    void groupCoupleVariables()
    {
        ProtocolScope scope(Protocol::Variables);
        Group group({{201, "DimmingLight"}, {202, "SwitchingLight"}, {204, "LightSensor"}}, 507);
        auto *couple = group.couple.data();
        // One lamp off and one on make a mixed group, in which neither lampsOn nor lampsOff may
        // hold. The signal is raised by hand so that the group couple looks at its lamps again.
        group.enginery(0)->switchState(false, true, QUuid());
        group.enginery(1)->switchState(true, true, QUuid());
        emit group.enginery(0)->stateChanged(group.enginery(0), QByteArray());
        QVERIFY(!couple->lampsOn());
        QVERIFY(!couple->lampsOff());
        group.manager.clear();
        // Index 0 switches everything on. The lamps act within the call, so the state can be
        // checked right away, and the group's own report goes out as variable 2.
        group.command(0);
        QVERIFY(couple->lampsOn());
        QVERIFY(group.groupTraffic().contains("#2 true"));

        // Store scene 1, change a lamp, recall: only the changed lamp moves.
        group.command(4);
        QVERIFY(couple->sceneOn(1));
        const QVariant stored = group.lamp(0)->value();
        // A level of 12 differs from the stored one, so the scene no longer holds once the group
        // has looked again. The value stored above is kept to check that the recall brings the
        // lamp back to it.
        group.lamp(0)->setValue(QVariant::fromValue(12u));
        emit group.enginery(0)->stateChanged(group.enginery(0), QByteArray());
        QVERIFY(!couple->sceneOn(1));
        group.manager.clear();
        group.command(5);
        QVERIFY(group.lamp(0)->isValue(stored));
        QVERIFY(couple->sceneOn(1));
        QVERIFY(group.groupTraffic().contains("#6 true"));

        // A light sensor with no one to follow: the sensors' aggregates.
        group.command(13);
        QVERIFY(couple->lightSensorsOn());
        QCOMPARE(couple->stateVariables().last().key() & 0xFF, quint32(255));
    }

    void groupCoupleItems()
    {
        ProtocolScope scope(Protocol::Items);
        Group group({{201, "DimmingLight"}, {202, "SwitchingLight"}}, 507);
        auto *couple = group.couple.data();
        QCOMPARE(couple->stateItems().size(), 9);
        // Off, acknowledged, then every lamp reports and lampsOff follows.
        if (couple->lampsOff()) {
            group.set<bool>(Zenkot::ClassId::Lighting_On, true);
            QVERIFY(couple->lampsOn());
        }
        group.manager.clear();
        const QUuid request = group.set<bool>(Zenkot::ClassId::Lighting_Off, true);
        QVERIFY(couple->lampsOff());
        QCOMPARE(group.manager.acked.size(), 1);
        QCOMPARE(group.manager.acked.first()->requestId(), request);
        QVERIFY(group.groupTraffic().contains("1010002 true"));

        // Store 1, then recall with a bad scene number: nothing, not even an ack.
        group.set<quint8>(Zenkot::ClassId::Lighting_SaveScene, 1);
        QVERIFY(couple->sceneOn(1));
        group.manager.clear();
        // Only scenes 1 and 2 exist here. A recall of scene 3 is dropped in silence, so a client
        // waiting for an acknowledgement gets none.
        group.set<quint8>(Zenkot::ClassId::Lighting_SceneOn, 3);
        QVERIFY(group.manager.acked.isEmpty());
        QVERIFY(group.manager.sent.isEmpty());
    }

    // The installed power is the peak of the recording the location picks,
    // or the lamps' own power without one.
    void groupCouplePower()
    {
        ProtocolScope scope(Protocol::Items);
        Group picked({{202, "SwitchingLight"}}, 7);
        QCOMPARE(picked.couple->installedPower(), int(RecordingCache::maximum(RecordingCache::LightPercentage)));
        // Without this check the comparison above would also pass if the recording were empty and
        // both sides were 0.
        QVERIFY(picked.couple->installedPower() > 0);
        // Location -1 picks no recording, so the lamps' own powers are added: 40 + 40 = 80. The
        // record given to each member by Group supplies the 40.
        Group summed({{202, "SwitchingLight"}, {203, "SwitchingLight"}}, -1);
        QCOMPARE(summed.couple->installedPower(), 80);
        QCOMPARE(summed.couple->stateVariables().size(), 1);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestLightingGroups)
#include "tst_lightinggroups.moc"
