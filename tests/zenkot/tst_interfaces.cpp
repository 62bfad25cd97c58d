// The function-unit interfaces: every one of the catalogue exists with its
// shape (abstract, destructor, base), the DALI setters write confirmed local
// values, the part accessors default to null, and an indicator's merged
// alarm list reaches the client through the interface of its object.

#include "dalitesting.h"
#include "payloadtesting.h"
#include "zenkot/classid.h"
#include "zenkot/units/jifrlclimate.h"
#include "zenkot/units/jifrldali.h"
#include "zenkot/units/jifrlgeneric.h"
#include "zenkot/units/jifrlhardware.h"
#include "zenkot/units/jifrllighting.h"
#include "zenkot/units/jifrlshading.h"
#include "zenkot/units/jilbkclimate.h"
#include "zenkot/units/jilbkdali.h"
#include "zenkot/units/jilbkgeneric.h"
#include "zenkot/units/jilbkhardware.h"
#include "zenkot/units/jilbklighting.h"
#include "zenkot/units/jilbkshading.h"

#include <QSignalSpy>
#include <QtTest>

#include <type_traits>

using namespace DaliTesting;
using PayloadTesting::parse;

// X(interface) for every interface of the catalogue.
#define CLIENT_INTERFACES(X)                                                                               \
    X(JIFRLOn) X(JIFRLOff) X(JIFRLScenesManager) X(JIFRLLightSensorsManager) X(JIFRLPresenceSensorsManager) \
    X(JIFRLPowerMeter) X(JIFRLRawDimmer) X(JIFRLRGBDimmer) X(JIFRLRGBWDimmer) X(JIFRLTWDimmer)               \
    X(JIFRLScenarioSwitch) X(JIFRLEmerLigting) X(JIFRLLigtingSensor) X(JIFRLPresenceSensor)                  \
    X(JIFRLLightingArea) X(JIFRLThermoregulatorsManager) X(JIFRLHeatedFloorsManager)                         \
    X(JIFRLClimaticFansManager) X(JIFRLClimaticThermoControl) X(JIFRLClimaticThermoManager)                  \
    X(JIFRLThermoSensor) X(JIFRLHumiditySensor) X(JIFRLSensorAlerts) X(JIFRLDifferentialPressureSensor)      \
    X(JIFRLEngine) X(JIFRLDuctFan) X(JIFRLPressureFeedback) X(JIFRLValve) X(JIFRLFlap) X(JIFRLFilter)        \
    X(JIFRLWaterHeatExchanger) X(JIFRLWaterAirCooler) X(JIFRLWaterAirHeater) X(JIFRLElectricHeater)          \
    X(JIFRLActiveRecuperator) X(JIFRLBypassRecuperator) X(JIFRLElectricThermoControl) X(JIFRLWaterMeter)     \
    X(JIFRLMotionEngine) X(JIFRLRotationEngine) X(JIFRLMotionEngineOld) X(JIFRLRotationEngineOld)            \
    X(JIFRLMotionMechanics) X(JIFRLAlertSensor) X(JIFRLSecurityControl) X(JIFRLSecurityManager)              \
    X(JIFRLGeneric) X(JIFRLGenericEditor) X(JIFRLGenericIndicator) X(JIFRLGenericRegulator)                  \
    X(JIFRLGenericSelector) X(JIFRLNetworkLocator) X(JIFRLNavigator) X(JIFRLMeetingRoom)                     \
    X(JIFRLHistoryJournal) X(JIFRLDiscovery) X(JIFRLDaliManager) X(JIFRLDaliDevice) X(JIFRLDaliTypeInfo)     \
    X(JIFRLDaliLighting) X(JIFRLDaliCombiSens) X(JIFRLDaliCombiLight) X(JIFRLDaliCombiPresence)              \
    X(JIFRLDaliEL) X(JIFRLDaliTW) X(JIFRLDaliRGBWAF) X(JIFRLDali2Desc) X(JIFRLDali2Instance)                 \
    X(JIFRLDali2LightSensor) X(JIFRLDali2PresenceSensor) X(JIFRLDali2PushButton) X(JIFRLVantoroInfo)         \
    X(JIFRLOstrelDaliInfo) X(JIFRLOstrelDaliBinder) X(JIFRLKnxBase) X(JIFRLKnxControl) X(JIFRLKnxMotor)      \
    X(JIFRLObrikDevice) X(JIFRLObrikTiming) X(JIFRLObrikPosition) X(JIFRLObrikEnvironment) X(JIFRLNeskServer)

// The gateway side isn't a mirror of the client list: JILbkGroupOn and JILbkGroupLevel, for
// example, have no client entry. An interface has to be added here to get its row in
// everyInterfaceExists, and a name that doesn't exist stops the build.
#define GATEWAY_INTERFACES(X)                                                                              \
    X(JILbkOn) X(JILbkOff) X(JILbkScenesManager) X(JILbkLightSensorsManager) X(JILbkPresenceSensorsManager) \
    X(JILbkPowerMeter) X(JILbkGroupOn) X(JILbkScenarioSwitch) X(JILbkGroupLevel) X(JILbkRawDimmer)           \
    X(JILbkRGBDimmer) X(JILbkRGBWDimmer) X(JILbkTWDimmer) X(JILbkEmerLigting) X(JILbkLigtingSensor)          \
    X(JILbkPresenceSensor) X(JILbkLightingArea) X(JILbkThermoregulatorsManager) X(JILbkHeatedFloorsManager)  \
    X(JILbkClimaticFansManager) X(JILbkClimaticThermoControl) X(JILbkSensorAlerts) X(JILbkEngine)            \
    X(JILbkDuctFan) X(JILbkPressureFeedback) X(JILbkValve) X(JILbkFlap) X(JILbkFilter)                       \
    X(JILbkWaterHeatExchanger) X(JILbkWaterAirCooler) X(JILbkWaterAirHeater) X(JILbkElectricHeater)          \
    X(JILbkActiveRecuperator) X(JILbkBypassRecuperator) X(JILbkElectricThermoControl) X(JILbkWaterMeter)     \
    X(JILbkMotionEngine) X(JILbkRotationEngine) X(JILbkShadingEngine) X(JILbkAlertSensor)                    \
    X(JILbkSecurityControl) X(JILbkSecurityManager) X(JILbkGeneric) X(JILbkGenericEditor)                    \
    X(JILbkGenericIndicator) X(JILbkGenericRegulator) X(JILbkGenericSelector) X(JILbkNetworkLocator)         \
    X(JILbkNavigator) X(JILbkDiscovery) X(JILbkDaliManager) X(JILbkDaliDevice) X(JILbkDaliTypeInfo)          \
    X(JILbkDaliLighting) X(JILbkDaliCombiSens) X(JILbkDaliCombiLight) X(JILbkDaliCombiPresence)              \
    X(JILbkDaliEL) X(JILbkDaliTW) X(JILbkDaliRGBWAF) X(JILbkDali2Desc) X(JILbkDali2Instance)                 \
    X(JILbkDali2LightSensor) X(JILbkDali2PresenceSensor) X(JILbkDali2PushButton) X(JILbkVantoroInfo)         \
    X(JILbkOstrelDaliInfo) X(JILbkOstrelDaliBinder) X(JILbkObrikTiming) X(JILbkObrikPosition)                \
    X(JILbkObrikEnvironment) X(JILbkNeskServer)

namespace {

// Holds what the compiler knows about an interface as ordinary values, so that it can be passed
// through a test column.
struct Shape
{
    // The spelling from the catalogue list; it names the test row and is looked up in the sets of
    // exceptions.
    QByteArray name;
    bool holdsData;
    bool abstract;
    bool virtualDestructor;
};

// Works from type traits and sizeof alone, because an abstract interface can't be instantiated.
// With 8-byte pointers a pure interface takes 8 bytes; a data member would make it larger and set
// holdsData.
template<typename I>
Shape shapeOf(const char *name)
{
    // An interface is one pointer to its table of operations.
    return Shape{name, sizeof(I) != sizeof(void *), std::is_abstract_v<I>, std::has_virtual_destructor_v<I>};
}

// The live objects are QObject entities; the test ones stand in for them.
class Entity
{
public:
    // The virtual destructor also makes the class polymorphic, which dynamic_cast requires of the
    // type it starts from.
    virtual ~Entity() = default;
};

// Owns its two units as members and hands out their addresses, so the pointers are valid only
// while the object lives.
class IndicatorObject : public Entity, public JIFRLGenericIndicator
{
public:
    FRLNamedValuesFUnit *metrics() override { return &m_metrics; }
    FRLGroupAlertFUnit *alarms() override { return &m_alarms; }

private:
    FRLNamedValuesFUnit m_metrics;
    FRLGroupAlertFUnit m_alarms;
};

// Supplies the units and nothing else. The setters the tests call aren't overridden here, so they
// come from the interface and reach the units through these accessors.
class PushButtonObject : public Entity, public JIFRLDali2PushButton
{
public:
    FRLFlagsFUnit<BtnEventFilter::Enum, 0> *eventFilter() override { return &m_eventFilter; }
    FRLFUnit<quint8, 0> *shortTime() override { return &m_times[0]; }
    FRLFUnit<quint8, 0> *shortTimeMin() override { return &m_times[1]; }
    FRLFUnit<quint8, 0> *doubleTime() override { return &m_times[2]; }
    FRLFUnit<quint8, 0> *doubleTimeMin() override { return &m_times[3]; }
    FRLFUnit<quint8, 0> *repeatTime() override { return &m_times[4]; }
    FRLFUnit<quint8, 0> *stuckTime() override { return &m_times[5]; }
    FRLEnumFUnit<PBEvent::Enum, 0> *lastEvent() override { return &m_lastEvent; }

private:
    FRLFlagsFUnit<BtnEventFilter::Enum, 0> m_eventFilter;
    // The slots follow the order of the accessors, from shortTime at 0 to stuckTime at 5. Two
    // accessors sharing an index would overwrite each other's value.
    FRLFUnit<quint8, 0> m_times[6];
    FRLEnumFUnit<PBEvent::Enum, 0> m_lastEvent;
};

// Returns two different constants, 10 and 20, so that a test can tell which of the two methods
// answered. The first overrides a method that comes with the group level base of the raw dimmer.
class DimmerCouple : public Entity, public JILbkRawDimmer
{
public:
    quint8 groupLevel() const override { return 10; }
    quint8 level() const override { return 20; }
};

} // namespace

// Needed for Shape to serve as a test column and be fetched again. The macro specialises a Qt
// template, so it must stand outside any namespace and after the complete type.
Q_DECLARE_METATYPE(Shape)

class TestInterfaces : public QObject
{
    Q_OBJECT

private slots:
    void everyInterfaceExists_data();
    void everyInterfaceExists();
    void derivedInterfacesExtendTheirBase();
    void setterWritesConfirmedLocalValue();
    void pushButtonSettersStoreFinalValues();
    void partAccessorsDefaultToNull();
    void downcastsFindOnlyImplementedInterfaces();
    void mergedAlarmsReachClient();
};

// Makes one row for each listed interface. The expected shape is the common one, abstract with a
// virtual destructor, unless the name is in one of the two sets.
void TestInterfaces::everyInterfaceExists_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<bool>("abstract");
    QTest::addColumn<bool>("virtualDestructor");

    // Marks only; never deleted through; the rest alike.
    const QSet<QByteArray> notAbstract{"JILbkDaliManager"};
    // Names must match the catalogue's spelling exactly. A misspelt one matches no shape, and the
    // interface it was meant for is then expected to have a virtual destructor and fails.
    const QSet<QByteArray> plainDestructor{"JIFRLDaliCombiLight", "JIFRLDaliCombiPresence", "JILbkDaliCombiLight",
                                           "JILbkDaliCombiPresence"};
    QVector<Shape> shapes;
// The same macro argument supplies both the type and its text, so a row can't carry the name of
// another interface.
#define SHAPE(I) shapes.append(shapeOf<I>(#I));
    CLIENT_INTERFACES(SHAPE)
    GATEWAY_INTERFACES(SHAPE)
#undef SHAPE
    for (const Shape &shape : shapes)
        QTest::newRow(shape.name.constData()) << shape << !notAbstract.contains(shape.name)
                                              << !plainDestructor.contains(shape.name);
}

void TestInterfaces::everyInterfaceExists()
{
    QFETCH(Shape, shape);
    QFETCH(bool, abstract);
    QFETCH(bool, virtualDestructor);
    // There is no column for this because no exception is allowed: state belongs in the
    // implementing objects.
    QVERIFY(!shape.holdsData);
    QCOMPARE(shape.abstract, abstract);
    QCOMPARE(shape.virtualDestructor, virtualDestructor);
}

// Fixes the inheritance that lets code written for a base work with the more special interfaces.
// The condition holds for indirect bases too, so it doesn't tell how many levels lie between the
// two.
void TestInterfaces::derivedInterfacesExtendTheirBase()
{
    // The inner parentheses are needed: without them the preprocessor would take the comma between
    // the template arguments as a separator of macro arguments.
    QVERIFY((std::is_base_of_v<JIFRLRawDimmer, JIFRLRGBDimmer>));
    QVERIFY((std::is_base_of_v<JIFRLRawDimmer, JIFRLRGBWDimmer>));
    QVERIFY((std::is_base_of_v<JIFRLRawDimmer, JIFRLTWDimmer>));
    QVERIFY((std::is_base_of_v<JIFRLDiscovery, JIFRLLightingArea>));
    QVERIFY((std::is_base_of_v<JIFRLEngine, JIFRLDuctFan>));
    QVERIFY((std::is_base_of_v<JIFRLValve, JIFRLFlap>));
    QVERIFY((std::is_base_of_v<JIFRLWaterHeatExchanger, JIFRLWaterAirCooler>));
    QVERIFY((std::is_base_of_v<JIFRLWaterHeatExchanger, JIFRLWaterAirHeater>));
    QVERIFY((std::is_base_of_v<JIFRLDiscovery, JIFRLDaliLighting>));
    QVERIFY((std::is_base_of_v<JIFRLDiscovery, JIFRLDaliCombiSens>));
    QVERIFY((std::is_base_of_v<JIFRLDiscovery, JIFRLDali2Instance>));
    QVERIFY((std::is_base_of_v<JIFRLKnxBase, JIFRLKnxMotor>));
    // The motor must be usable through both KNX interfaces, so this check and the one before it
    // belong together.
    QVERIFY((std::is_base_of_v<JIFRLKnxControl, JIFRLKnxMotor>));
    QVERIFY((std::is_base_of_v<JILbkGroupOn, JILbkScenarioSwitch>));
    // With this base, the gateway dimmers checked next offer a group level as well as their own
    // level.
    QVERIFY((std::is_base_of_v<JILbkGroupLevel, JILbkRawDimmer>));
    QVERIFY((std::is_base_of_v<JILbkRawDimmer, JILbkRGBDimmer>));
    QVERIFY((std::is_base_of_v<JILbkRawDimmer, JILbkRGBWDimmer>));
    QVERIFY((std::is_base_of_v<JILbkRawDimmer, JILbkTWDimmer>));
    QVERIFY((std::is_base_of_v<JILbkDiscovery, JILbkLightingArea>));
    QVERIFY((std::is_base_of_v<JILbkEngine, JILbkDuctFan>));
    QVERIFY((std::is_base_of_v<JILbkValve, JILbkFlap>));
    QVERIFY((std::is_base_of_v<JILbkWaterHeatExchanger, JILbkWaterAirCooler>));
    QVERIFY((std::is_base_of_v<JILbkWaterHeatExchanger, JILbkWaterAirHeater>));
    QVERIFY((std::is_base_of_v<JILbkDiscovery, JILbkDaliLighting>));
    QVERIFY((std::is_base_of_v<JILbkDiscovery, JILbkDaliCombiSens>));
    QVERIFY((std::is_base_of_v<JILbkDiscovery, JILbkDali2Instance>));
    // The gateway keeps the commands where the client keeps states.
    QVERIFY((std::is_same_v<decltype(std::declval<JILbkFlap &>().motion()), MotionFlapCommand::Enum>));
    // The client returns a pointer to a unit that holds the state, while the gateway returns the
    // command itself by value. declval is used without being evaluated, so no object of these
    // abstract types is needed.
    QVERIFY((std::is_same_v<decltype(std::declval<JIFRLFlap &>().motion()), FRLEnumFUnit<MotionFlapState::Enum, 1> *>));
    QVERIFY((std::is_same_v<decltype(std::declval<JIFRLClimaticThermoManager &>().targetTemp()), FRLFUnit<quint16, 2> *>));
}

// A unit that held nothing is valid with the value and no time stamp, and
// announces one change; nothing is pending.
void TestInterfaces::setterWritesConfirmedLocalValue()
{
    GearObject object;
    // The setters are called through the interface, as a user of the object would do it, and not
    // on the concrete class.
    JIFRLDaliLighting &lighting = object;
    // Both spies must exist before the write, since the signals are counted from its first call.
    QSignalSpy changed(lighting.minLevelRaw(), &QMutable::changed);
    QSignalSpy permanent(lighting.minLevelRaw(), &IStoredChannel::permanent);
    // Going from empty to 7 gives one change with the argument true and one permanent signal.
    lighting.setMinLevelRaw(7);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toBool(), true);
    QCOMPARE(permanent.count(), 1);
    QCOMPARE(lighting.minLevelRaw()->stored().state(), StoreType::IsValid);
    QVERIFY(!lighting.minLevelRaw()->stored().isInconsistent());
    QVERIFY(lighting.minLevelRaw()->stored().timestamp().isNull());
    QCOMPARE(int(lighting.minLevelRaw()->stored().value), 7);
    // Zero pending entries show that the value isn't waiting for a reply from the device to become
    // final.
    QCOMPARE(lighting.minLevelRaw()->pendingCount(), 0);

    // The scene levels go through the same kind of setter as a list of pairs; the two pairs given
    // are the two stored.
    lighting.setSceneLevelsRaw({{1, 100}, {2, 50}});
    QCOMPARE(lighting.sceneLevelsRaw()->stored().value.size(), 2);
    JIFRLDaliCombiSens &sens = object;
    // 255 is stored as it is and counts as valid; the unit doesn't treat it as an empty value.
    sens.setTargetGroup(255);
    QCOMPARE(int(sens.targetGroup()->stored().value), 255);
    QVERIFY(sens.targetGroup()->stored().isValid());
}

// Each setter must write into its own unit and leave a valid value without a time stamp.
void TestInterfaces::pushButtonSettersStoreFinalValues()
{
    PushButtonObject object;
    JIFRLDali2PushButton &button = object;
    button.setShortTimeMin(3);
    button.setRepeatTime(4);
    button.setStuckTime(5);
    button.setEventFilter(BtnEventFilter::Enum(1));
    // The three units whose values are 3, 4 and 5 are checked alike; none may be left holding a
    // value that still awaits confirmation.
    for (FRLFUnit<quint8, 0> *unit : {button.shortTimeMin(), button.repeatTime(), button.stuckTime()}) {
        QVERIFY(unit->stored().isValid());
        QVERIFY(unit->stored().timestamp().isNull());
        QVERIFY(!unit->isHolding());
    }
    // Reading back 4 also shows that the setter hit the right unit, because its neighbours in this
    // test received 3 and 5.
    QCOMPARE(int(button.repeatTime()->stored().value), 4);
    QCOMPARE(int(button.eventFilter()->stored().value), 1);
}

// A device without a given part answers with a null pointer, so callers have to test the result
// before using it. This is checked for the client and the gateway interface.
void TestInterfaces::partAccessorsDefaultToNull()
{
    GearObject object;
    JIFRLDaliLighting &lighting = object;
    QVERIFY(!lighting.emergency());
    QVERIFY(!lighting.tunableWhite());
    QVERIFY(!lighting.rgbwaf());
    GearCouple couple(Bam::ProviderType::DaliDimmer, 1);
    // Calling through a const reference also requires the gateway accessors to be const.
    const JILbkDaliLighting &gear = couple;
    QVERIFY(!gear.emergency());
    QVERIFY(!gear.tunableWhite());
    QVERIFY(!gear.rgbwaf());
}

// The casts go from one base of an object to another, unrelated one. They work on the real type of
// the object and give null when it doesn't implement the interface.
void TestInterfaces::downcastsFindOnlyImplementedInterfaces()
{
    DimmerCouple dimmer;
    Entity *entity = &dimmer;
    auto *raw = dynamic_cast<JILbkRawDimmer *>(entity);
    QVERIFY(raw);
    QCOMPARE(int(raw->level()), 20);
    // The group level interface isn't named by DimmerCouple; it is found because the raw dimmer
    // derives from it.
    QVERIFY(dynamic_cast<JILbkGroupLevel *>(entity));
    QVERIFY(!dynamic_cast<JILbkPowerMeter *>(entity));
    // A more special interface isn't found just because its base is there: the RGB dimmer extends
    // the raw dimmer, but this object implements no more than the latter.
    QVERIFY(!dynamic_cast<JILbkRGBDimmer *>(entity));

    GearCouple couple(Bam::ProviderType::DaliDimmer, 4);
    const ILbkProviderCouple *provider = &couple;
    // The provider pointer is const, so the target type has to be const as well; dynamic_cast
    // can't remove it.
    const auto *device = dynamic_cast<const JILbkDaliDevice *>(provider);
    QVERIFY(device);
    // The number 4 given to the constructor comes back as a device address, not as a group or
    // broadcast one.
    QCOMPARE(device->busAddress(), BusAddress(Bam::BusBinding::Device, 4));
    QVERIFY(!dynamic_cast<const JILbkPowerMeter *>(provider));
}

// Alarm states of two sources arrive as a packet's items; the indicator's
// alarm list, reached through its interface, shows both in tag order.
void TestInterfaces::mergedAlarmsReachClient()
{
    IndicatorObject indicator;
    // The indicator is seen as a plain Entity first, so that its alarm list is reached by the cast
    // and not through the concrete class.
    Entity *entity = &indicator;
    auto *interface = dynamic_cast<JIFRLGenericIndicator *>(entity);
    QVERIFY(interface);
    FRLGroupAlertFUnit *alarms = interface->alarms();
    alarms->setClassId(ClassId::Indicator_Alarms);
    // Attached before the items are read, so that both merges are counted.
    QSignalSpy updated(alarms, &IStoredChannelProp::updated);

    // Each text is made of two adjacent raw literals that the compiler joins. The pump's alarm
    // comes first and is the older one, the door's follows a second later; this order is the
    // reverse of the expected list.
    const char *texts[] = {
        R"({"address":{"id":5,"class":1120504,"tag":"pump"},"action":"state","timestamp":"2024-05-06T10:00:00.000",)"
        R"("data":{"value":{"status":"Alarmed","alarm":{"timestamp":"2024-05-06T09:59:00.000","count":2}}}})",
        R"({"address":{"id":5,"class":1120504,"tag":"door"},"action":"state","timestamp":"2024-05-06T10:00:01.000",)"
        R"("data":{"value":{"status":"Normal"}}})",
    };
    for (const char *text : texts) {
        // A new item for each text keeps address and payload of the first from leaking into the
        // second.
        SynItem item;
        item.fill(parse(QString::fromUtf8(text)));
        // The payload class is chosen while the JSON is read. Checking it here separates a wrong
        // choice from an error in the merge that follows.
        QVERIFY(dynamic_cast<const AlertStateData *>(item.data()));
        alarms->readSynItem(item);
    }
    // Each source triggers its own update, even though both end up in the same list.
    QCOMPARE(updated.count(), 2);
    QCOMPARE(alarms->state(), StoreType::IsValid);
    const auto list = alarms->value().value<QList<NamedAlert>>();
    QCOMPARE(list.size(), 2);
    // The tag of the address becomes the name of the entry. "door" precedes "pump" although it
    // arrived second, so neither arrival nor time decides the order.
    QCOMPARE(list.at(0).name, QStringLiteral("door"));
    QCOMPARE(list.at(1).name, QStringLiteral("pump"));
    // The pump's entry survives the later message from the door: a source replaces its own state
    // and not the whole list.
    QCOMPARE(list.at(1).object.value(QStringLiteral("status")).toString(), QStringLiteral("Alarmed"));
    // The nested alarm object is kept too, so the count of 2 can be read from the merged entry.
    QCOMPARE(list.at(1).object.value(QStringLiteral("alarm")).toObject().value(QStringLiteral("count")).toInt(), 2);
}


#include "support/testmain.h"
// The macro takes the class by name and so has to follow its definition, as does the moc output
// included after it.
PAVIK_TEST_GUILESS_MAIN(TestInterfaces)
#include "tst_interfaces.moc"
