// The lamp and sensor labels over real live objects: each filter's line
// read from the real text label item, with DALI, KNX and DALI-2 providers
// standing in for the bus devices and their managers; when a label shows,
// what it holds while it shows, and how a filter change rebinds it.
#include "lightingscenetesting.h"
#include "engine/scenefixture.h"

#include "engine/controls/lighting/lightcontrols.h"
#include "engine/controls/lighting/lightinglabelcontrols.h"
#include "engine/controls/lighting/lightinglabeltexts.h"
#include "engine/ferloui.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/qmltypes.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/lighting/lightingobject.h"
#include "logic/skin.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "zenkot/units/jifrldali.h"
#include "zenkot/units/jifrlhardware.h"
#include "zenkot/units/jifrllighting.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace LightingSceneTesting;
using namespace Quor::Ferlo::Zenkot;
using Logic::Entities::ManagerShell;
using Logic::Entities::ProviderShell;
using System::LightFilter;
using System::LightSensFilter;

namespace {

using Provider = Logic::Entities::ProviderObjTemplate<Bam::Attributes>;

// The emergency part of a DALI gear.
class EmergencyPart : public JIFRLDaliEL
{
public:
    // Each accessor hands out the address of a member, so a caller gets a live unit that belongs
    // to this part and must not delete it or keep it past the provider's life.
    FRLFUnit<quint8, 0> *chargeLevel() override { return &m_bytes[0]; }
    FRLEnumFUnit<ELMode::Enum, 0> *emergencyMode() override { return &m_mode; }
    FRLFUnit<quint8, 0> *emergencyLevel() override { return &m_bytes[1]; }
    FRLFUnit<quint8, 0> *emergencyMinLevel() override { return &m_bytes[2]; }
    FRLFUnit<quint8, 0> *emergencyMaxLevel() override { return &m_bytes[3]; }
    FRLFUnit<quint8, 0> *daysBetweenFunctionTest() override { return &m_bytes[4]; }
    FRLFUnit<quint8, 0> *weeksBetweenDurationTest() override { return &m_bytes[5]; }
    FRLFlagsFUnit<ELEmergencyStatus::Enum, 0> *emergencyStatus() override { return &m_status; }
    FRLFlagsFUnit<ELHardwiredSettings::Enum, 0> *hardwiredSettings() override { return &m_hardwired; }
    FRLFlagsFUnit<ELFailureStatus::Enum, 0> *failureStatus() override { return &m_failure; }
    FRLFUnit<quint16, 0> *durationTestResult() override { return &m_words[0]; }
    FRLFUnit<quint16, 0> *ratedDuration() override { return &m_words[1]; }
    FRLFUnit<uint, 0> *untilNextFunctionTest() override { return &m_times[0]; }
    FRLFUnit<uint, 0> *untilNextDurationTest() override { return &m_times[1]; }

private:
    // The accessors above take fixed slots: 0 is the charge, 1 to 3 the level with its minimum and
    // maximum, 4 the days and 5 the weeks between tests. A further byte value needs a slot of its
    // own, or two accessors would share one unit.
    FRLFUnit<quint8, 0> m_bytes[6];
    FRLEnumFUnit<ELMode::Enum, 0> m_mode;
    FRLFlagsFUnit<ELEmergencyStatus::Enum, 0> m_status;
    FRLFlagsFUnit<ELHardwiredSettings::Enum, 0> m_hardwired;
    FRLFlagsFUnit<ELFailureStatus::Enum, 0> m_failure;
    FRLFUnit<quint16, 0> m_words[2];
    FRLFUnit<uint, 0> m_times[2];
};

// A DALI-1 gear behind an Ostrel binder, with an emergency part when asked.
class GearProvider : public Provider, public JIFRLDaliDevice, public JIFRLOstrelDaliBinder, public DaliTesting::LightingObject
{
public:
    // The flag is fixed for the provider's whole life. It decides only whether emergency() returns
    // the built-in part or null; the part itself exists either way.
    GearProvider(const Bam::Provider *record, Synchronizer::IKiroManager *session, bool emergencyPart)
        : Provider(record, session), m_emergencyPart(emergencyPart)
    {
    }
    // The provider classes here share this id because Device builds a single KnxDimmer record for
    // whichever one it makes. What sets them apart is the set of interfaces each inherits.
    int classId() const override { return ClassId::KnxDimmer; }

    // Returns the plain field, not a value worked out from the binding units below. Assigning the
    // field therefore announces nothing; a test that changes it under a shown label must also
    // write one of the units.
    BusAddress busAddress() const override { return bound; }
    FRLEnumFUnit<Bam::BusBinding::Enum, 0> *binding() override { return &m_binding; }
    FRLFUnit<quint8, 0> *bindingGroup() override { return &m_bindingGroup; }
    FRLFUnit<quint8, 0> *bindingDevice() override { return &m_bindingDevice; }
    // Null stands for a gear without an emergency part. The pointer leads into this object, so the
    // provider keeps ownership.
    JIFRLDaliEL *emergency() override { return m_emergencyPart ? &m_emergency : nullptr; }

    // Public so that a row or a test can replace the address directly. Left alone, it is device
    // 12, which the address line shows as "A12".
    BusAddress bound{Bam::BusBinding::Device, 12};

private:
    bool m_emergencyPart;
    EmergencyPart m_emergency;
    FRLEnumFUnit<Bam::BusBinding::Enum, 0> m_binding;
    FRLFUnit<quint8, 0> m_bindingGroup, m_bindingDevice;
};

// A KNX actuator: its two group addresses.
class KnxProvider : public Provider, public JIFRLKnxControl
{
public:
    using Provider::Provider;
    int classId() const override { return ClassId::KnxDimmer; }
    // Differs from the control address only in its last part, so the expected "1/2/3<br>1/2/4"
    // also proves the order: control first, state second.
    QString stateAddress() const override { return QStringLiteral("1/2/4"); }
    QString controlAddress() const override { return QStringLiteral("1/2/3"); }
};

// A DALI-1 combined sensor: its target group and the measured light.
class CombiSensorProvider : public Provider,
                            public JIFRLDaliDevice,
                            public JIFRLDaliCombiSens,
                            public JIFRLDaliCombiLight
{
public:
    using Provider::Provider;
    int classId() const override { return ClassId::KnxDimmer; }
    // The source of the "A20" expected in the sensor address row: "A" for a device binding, then
    // the number.
    BusAddress busAddress() const override { return BusAddress(Bam::BusBinding::Device, 20); }
    FRLFUnit<bool, 1> *discovery() override { return &m_discovery; }
    FRLNValFUnit<quint8, 0> *targetGroup() override { return &m_targetGroup; }
    FRLEnumFUnit<CLMode::Enum, 0> *mode() override { return &m_mode; }
    FRLEnumFUnit<CLTuningSpeed::Enum, 0> *tuningSpeed() override { return &m_speed; }
    FRLFUnit<quint16, 0> *targetLuminosity() override { return &m_target; }
    // There is no setter for the measured light in use here, so the "light level" row writes
    // straight into this unit.
    FRLFUnit<quint16, 0> *currentLuminosity() override { return &m_current; }

private:
    FRLFUnit<bool, 1> m_discovery;
    FRLNValFUnit<quint8, 0> m_targetGroup;
    FRLEnumFUnit<CLMode::Enum, 0> m_mode;
    FRLEnumFUnit<CLTuningSpeed::Enum, 0> m_speed;
    FRLFUnit<quint16, 0> m_target, m_current;
};

// A DALI-2 presence sensor: its description and the presence instance.
class PresenceProvider : public Provider,
                         public JIFRLDaliDevice,
                         public JIFRLDali2Desc,
                         public JIFRLDali2PresenceSensor
{
public:
    using Provider::Provider;
    int classId() const override { return ClassId::KnxDimmer; }
    // Shown as "A5" by the address filter, both in the sensor rows and in sensorFollowsItsSource.
    BusAddress busAddress() const override { return BusAddress(Bam::BusBinding::Device, 5); }
    FRLFUnit<quint8, 0> *operationMode() override { return &m_operationMode; }
    FRLIdxValVectorFUnit<bool, 0> *groups() override { return &m_groups; }
    FRLFUnit<quint16, 0> *instancesNumber() override { return &m_instances; }
    FRLFlagsFUnit<PSEventFilter::Enum, 0> *eventFilter() override { return &m_filter; }
    FRLFUnit<quint8, 0> *deadTime() override { return &m_dead; }
    FRLFUnit<quint8, 0> *reportTime() override { return &m_report; }
    // Holds the raw count, which the label multiplies by ten: a stored 6 is shown as "60".
    FRLFUnit<quint8, 0> *holdTime() override { return &m_hold; }
    FRLFUnit<bool, 0> *currentPresence() override { return &m_presence; }

private:
    FRLFUnit<quint8, 0> m_operationMode;
    FRLIdxValVectorFUnit<bool, 0> m_groups;
    FRLFUnit<quint16, 0> m_instances;
    FRLFlagsFUnit<PSEventFilter::Enum, 0> m_filter;
    FRLFUnit<quint8, 0> m_dead, m_report, m_hold;
    FRLFUnit<bool, 0> m_presence;
};

// Chooses the provider that Device builds. None leaves the provider and its owner null and the
// object's provider list empty, which is how the rows without a provider are made.
enum class Bus { None, Gear, EmergencyGear, Knx, CombiSensor, Presence };

// Supplies just the class id that the template leaves open. The id is the same for a "Dali" and a
// "Knx" line; the two differ by the type in the manager's record.
class OwnerManager : public Logic::Entities::ManagerObjTemplate<Bam::Attributes>
{
public:
    using ManagerObjTemplate::ManagerObjTemplate;
    int classId() const override { return ClassId::Knx; }
};

// A lamp or sensor of a kind the process-wide tables build, its real
// control, and its first provider on a bus of a manager of managerType
// (its bus topic "line/1").
struct Device
{
    // Builds from the bottom up: records, provider, owning manager, object, control. The object
    // takes its provider list at creation, so the provider must exist and have its owner before
    // makeObject runs.
    Device(const QString &type, Bus bus, const QString &managerType = QStringLiteral("Dali"),
           const QString &recipe = QString())
        : record(lampRecord(42, type, {}, recipe))
    {
        // The "bus" attribute is what address labels show as their optional text, so "line/1" here
        // and in the expected rows must change together.
        managerRecord = EntityTesting::record<Bam::Manager>(
            QJsonObject{{"id", 300}, {"key", QUuid::createUuid().toString()}, {"type", managerType},
                        {"name", "Line"}, {"attributes", QJsonObject{{"bus", "line/1"}, {"pollRate", 1000}}}});
        // Made even for Bus::None, where nothing uses it. The switch below can then pass the same
        // record to any provider class.
        providerRecord = EntityTesting::record<Bam::Provider>(entityJson(100, QStringLiteral("KnxDimmer")));
        switch (bus) {
        case Bus::None:
            break;
        case Bus::Gear:
        case Bus::EmergencyGear:
            // Both gear kinds share one class, and only the flag tells them apart.
            provider.reset(new GearProvider(providerRecord.data(), &manager, bus == Bus::EmergencyGear));
            break;
        case Bus::Knx:
            provider.reset(new KnxProvider(providerRecord.data(), &manager));
            break;
        case Bus::CombiSensor:
            provider.reset(new CombiSensorProvider(providerRecord.data(), &manager));
            break;
        case Bus::Presence:
            provider.reset(new PresenceProvider(providerRecord.data(), &manager));
            break;
        }
        ProviderList providers;
        // The link is set in both directions: the manager receives the provider in its list, and
        // the provider is told its owner, through which the label's bus text can be found.
        if (provider) {
            owner.reset(new OwnerManager(managerRecord.data(), {provider}, &manager));
            provider->setOwner(owner);
            providers << provider;
        }
        object.reset(makeObject(type, record.data(), providers, &manager));
        // If no object was made, the control stays null as well. The table-driven tests therefore
        // check device.control before they use the device.
        if (object)
            control.reset(Engine::createMnemoControl(object.data()));
    }

    // Casts across to an interface the object may or may not implement, and gives null when it
    // does not. The setups dereference the result unchecked, so a row must pair its setup with a
    // type that has the interface.
    template<typename T>
    T *as() const
    {
        return dynamic_cast<T *>(object.data());
    }
    // The same cast for the provider. It is also null for Bus::None, so only rows with the
    // matching bus may use a setup that goes through it.
    template<typename T>
    T *bus() const
    {
        return dynamic_cast<T *>(provider.data());
    }
    // A value settled in one of the object's units, as a report from the
    // device would; the object announces its change itself.
    template<typename Unit>
    void report(Unit *unit, const typename Unit::ValueType &value)
    {
        // The value's type comes from the unit alone, as that parameter takes no part in template
        // deduction. An argument of another type is converted to what the unit stores.
        writeLocalValue(*unit, value);
    }

    // Members are destroyed from the last to the first: control, object, owner, provider, then the
    // records and this manager. Providers and object were built on raw pointers to the records and
    // the manager, so those must be declared first.
    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QExplicitlySharedDataPointer<Bam::Manager> managerRecord;
    QExplicitlySharedDataPointer<Bam::Provider> providerRecord;
    QSharedPointer<ProviderShell> provider;
    QSharedPointer<ManagerShell> owner;
    // Held separately from the control, which is created from a raw pointer to it and so has to go
    // first.
    QScopedPointer<EngineryObject> object;
    std::unique_ptr<MnemoControl> control;
};

// Builds the full table of 16 groups, with a flag for each, as a device reports it. {3} gives 16
// entries of which only number 3 is true; an empty list gives 16 false ones, which is a reported
// "none" and not the same as an unreported unit.
QVector<IdxVal<bool>> membership(const QVector<int> &members)
{
    QVector<IdxVal<bool>> groups;
    for (int group = 0; group < 16; ++group)
        groups.append(IdxVal<bool>{quint8(group), members.contains(group)});
    return groups;
}

using Setup = std::function<void(Device &)>;

} // namespace

// QtTest keeps row values in typed columns, so both types must be known to the meta-type system
// before addColumn and QFETCH use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Bus)

class TestLightingLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void registered_data();
    void registered();
    void lampTexts_data();
    void lampTexts();
    void logarithmicCurve_data();
    void logarithmicCurve();
    void sensorTexts_data();
    void sensorTexts();
    void shownOnTheirPages();
    void providerHeldWhileShown();
    void filterChangeRebinds();
    void sensorFollowsItsSource();
    void packsNameEveryKey();

private:
    // The label of the device's control, created and asked to show.
    template<typename Label>
    Label *showLabel(Device &device);
    // Reads what the QML item really holds, not what the control meant to set. The item is null
    // while the label is hidden, so call this only when the label is shown.
    QString value(MnemoLabelControl *label) const { return label->item()->property("value").toString(); }
    // The second text of the item, used by address lines for the bus. It carries the same
    // precondition as value().
    QString optional(MnemoLabelControl *label) const { return label->item()->property("optional").toString(); }
    void lampPages()
    {
        // Showing lighting alone is one of the two ways a label may appear; the other is the
        // full-screen flag tried in shownOnTheirPages.
        lighting()->setStateAndVisible(SubgineryState::MONOPOLY, true);
        // Layer 3 shows lamp labels and hides sensor labels, so the sensor tests move to layer 0
        // or 1 themselves.
        lighting()->setLayer(3);
    }
    SubgineryState *lighting() const { return m_root->subgStates()[Bam::SubgineryType::Lighting]; }

    // Declared first so that it is built before the options and the other members and outlives
    // them.
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<FerloUI> m_ui;
    std::unique_ptr<Logic::Skin> m_skin;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<Langpack> m_langpack;
    std::unique_ptr<Mnemo> m_mnemo;
    // Not an owning pointer: the area is created with m_mnemo as its parent, and no test deletes
    // it.
    MnemoLabelsArea *m_area = nullptr;
};

void TestLightingLabels::initTestCase()
{
    // Comes before the engine is used, so that the QML module is linked in by the time label items
    // are created from it.
    Engine::linkQmlModule();
    // The options live for the whole run and keep what a test sets, which is why init() puts the
    // filters back before each test and row.
    m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
    m_root = std::make_unique<RootUIControl>();
    m_ui = std::make_unique<FerloUI>();
    m_skin = std::make_unique<Logic::Skin>();
    m_skin->setProperty("settingsMain", QColor(Qt::white));
    m_ui->calculate(1280, 800);
    m_engine = std::make_unique<QQmlEngine>();
    // QML looks these two up by name, so they must be in the root context before the first label
    // item is created. The context keeps plain pointers; m_ui and m_skin have to outlive the
    // engine.
    m_engine->rootContext()->setContextProperty("ui", m_ui.get());
    m_engine->rootContext()->setContextProperty("Skin", m_skin.get());
    // The key-showing pack: the labels show the message keys they look up.
    m_langpack = std::make_unique<Langpack>(m_engine.get());
    m_langpack->load("EN", true);
    // The instance is a plain pointer to the pack owned here. cleanupTestCase() clears it before
    // the pack is deleted.
    Langpack::setInstance(m_langpack.get());

    m_mnemo = SceneFixture::makeSceneItem(QSizeF(800, 600), m_root.get());
    m_area = new MnemoLabelsArea(m_mnemo.get());
    m_area->setSize(m_mnemo->size());
    // An item created from C++ gets no QML context by itself. It is given the root context, where
    // "ui" and "Skin" are found.
    QQmlEngine::setContextForObject(m_area, m_engine->rootContext());
    // The QML engine would make these two calls for an item it created; here they are made by hand
    // and in the same order. The cast reaches them through the interface, where they are public.
    static_cast<QQmlParserStatus *>(m_area)->classBegin();
    static_cast<QQmlParserStatus *>(m_area)->componentComplete();
}

void TestLightingLabels::init()
{
    // Runs before each test function and also before each data row, so no row sees the settings of
    // the row before it.
    ProtocolScope::use(Protocol::Items);
    // Controls made here are placed on no level: labels show on all of them.
    m_options->setLabelsOnAllLevels(true);
    // A known starting point for tests that do not choose a filter first, such as
    // providerHeldWhileShown, which begins on the brightness line.
    m_options->setLightFilter(LightFilter::Brightness);
    m_options->setLightSensFilter(LightSensFilter::Address);
    // Needed each time because cleanup() resets the subsystem states.
    lampPages();
}

void TestLightingLabels::cleanup()
{
    // The states belong to m_root, which is shared by the whole run. Without the reset, a layer or
    // an expanded view would carry over into the next test.
    for (SubgineryState *state : m_root->subgStates())
        state->reset();
    EntityOptions::setProvider(nullptr);
}

void TestLightingLabels::cleanupTestCase()
{
    // The order matters. The scene goes first, with the labels area in it, while the engine and
    // its context still exist; then the pack's instance pointer is cleared before the pack; the
    // engine goes last, while the objects named in its context are still alive as members.
    m_mnemo.reset();
    Langpack::setInstance(nullptr);
    m_langpack.reset();
    m_engine.reset();
}

template<typename Label>
Label *TestLightingLabels::showLabel(Device &device)
{
    // The caller owns the label and must drop it before the device, since it refers to the
    // device's control. The tests get this by declaring the label after the device.
    auto *label = new Label(m_area, device.control.get());
    // A request only: the page and view rules still decide. The returned label may have no item,
    // as the sensor label in shownOnTheirPages does at first.
    label->setPresented(true);
    // Settles the label at once, so that a test can look at its item on the next line without
    // running an event loop.
    label->updateLabel();
    return label;
}

// Every lamp kind with a label gets the lamp label from the built-in
// table, the two sensors the sensor label; the dynamic light none.
void TestLightingLabels::registered_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");
    for (const char *lamp : {"SwitchingLight", "DimmingLight", "TunableWhiteLight", "RgbLight", "RgbwLight",
                             "EmergencyUnit"})
        QTest::newRow(lamp) << lamp << "lamp";
    QTest::newRow("LightSensor") << "LightSensor" << "sensor";
    QTest::newRow("PresenceSensor") << "PresenceSensor" << "sensor";
    // An empty name matches neither class, so both comparisons in registered() expect false.
    QTest::newRow("DynamicLight") << "DynamicLight" << "";
}

void TestLightingLabels::registered()
{
    QFETCH(QString, type);
    QFETCH(QString, label);
    // No provider is needed, because only the class of the label is checked and nothing is shown.
    Device device(type, Bus::None);
    QVERIFY(device.control);
    device.control->setAnchor(QVector3D());
    // Goes through the factory, unlike showLabel, which names the class itself. This is the test
    // that ties the control's type to its label class.
    std::unique_ptr<MnemoLabelControl> made(createMnemoLabelControl(m_area, device.control.get()));
    // Each comparison works in both directions: the right class must be there for its rows and
    // absent for the others. A null result casts to null, so it satisfies the row with the empty
    // name.
    QCOMPARE(dynamic_cast<LightingLabelControl *>(made.get()) != nullptr, label == "lamp");
    QCOMPARE(dynamic_cast<SensorLabelControl *>(made.get()) != nullptr, label == "sensor");
}

// The columns must be filled in this order and with exactly these types, and lampTexts() fetches
// them by the same names. That is why rows wrap lambdas in Setup and filters in int.
void TestLightingLabels::lampTexts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<Bus>("bus");
    QTest::addColumn<int>("filter");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("optional");

    // The setups run later, when lampTexts() has a device, long after this function has returned.
    // Everything they need is therefore captured by value.
    const auto on = [](bool state) {
        return [state](Device &d) { d.report(d.as<JIFRLOn>()->on(), state); };
    };
    // Reports both parts of the state, since a brightness line needs the two: a lamp that is on
    // without a known level reads "invalid", and one that is off shows no percentage.
    const auto level = [](int percent) {
        return [percent](Device &d) {
            d.report(d.as<JIFRLOn>()->on(), true);
            d.report(d.as<JIFRLRawDimmer>()->level(), quint8(percent));
        };
    };
    // Channels run from 0 to 10000, so 4999 is 49.99 percent of full.
    const auto rgbw = [](int r, int g, int b, int w) {
        return [=](Device &d) {
            d.report(d.as<JIFRLOn>()->on(), true);
            d.report(d.as<JIFRLRGBWDimmer>()->color(), QRGBWhite(r, g, b, w));
        };
    };
    // Turns a write to the gear into a setup for a Device. It dereferences the cast provider, so
    // it fits only rows with Bus::Gear or Bus::EmergencyGear.
    const auto gear = [](const std::function<void(GearProvider &)> &write) {
        return [write](Device &d) { write(*d.bus<GearProvider>()); };
    };
    // Sets the curve and three raw levels together, so a row can name the one it tests and fill
    // the others with values its filter does not read. Minimum and maximum are left unreported.
    const auto levels = [gear](bool linear, int physicalMin, int powerOn, int failure) {
        return gear([=](GearProvider &p) {
            p.setDimmingCurve(linear ? DMCurve::Linear : DMCurve::Logarithmic);
            p.setPhysicalMinLevelRaw(quint8(physicalMin));
            p.setPowerOnLevelRaw(quint8(powerOn));
            p.setSystemFailureLevelRaw(quint8(failure));
        });
    };
    // Leaves the units unreported. A row that uses it expects either a line that needs no report
    // or one of the two placeholders: "invalid" for a missing value, "---" where the filter does
    // not apply.
    const Setup nothing = [](Device &) {};
    // An int on purpose: a row value must have the column's own type, and lampTexts() casts it
    // back to the enum.
    const int brightness = LightFilter::Brightness;

    QTest::newRow("switching on") << "SwitchingLight" << "" << Bus::None << brightness << Setup(on(true))
                                  << "engineryLightIsOn" << "";
    QTest::newRow("switching never reported") << "SwitchingLight" << "" << Bus::None << brightness << nothing
                                              << "invalid" << "";
    QTest::newRow("dimming off") << "DimmingLight" << "" << Bus::None << brightness << Setup(on(false))
                                 << "engineryLightIsOff" << "";
    QTest::newRow("dimming at 40") << "DimmingLight" << "" << Bus::None << brightness << Setup(level(40)) << "40%"
                                   << "";
    // A missing level is not shown as 0%, nor as the plain "on" text a switching light would get.
    QTest::newRow("dimming on, level unknown") << "DimmingLight" << "" << Bus::None << brightness << Setup(on(true))
                                               << "invalid" << "";
    // With the "Simple" recipe the RGB lamp offers a single level, which the setup requires. The
    // RGBW rows below use a colour instead.
    QTest::newRow("simple RGB at 70") << "RgbLight" << "Simple" << Bus::None << brightness << Setup(level(70))
                                      << "70%" << "";
    // The brightness is the largest channel, not the sum or the mean: of 10000, 2000, 0 and 5000
    // the first wins and gives 100%.
    QTest::newRow("RGBW largest white") << "RgbwLight" << "" << Bus::None << brightness
                                        << Setup(rgbw(10000, 2000, 0, 5000)) << "100%" << "";
    // The percentage is cut, not rounded: 4999 / 100 gives 49, where rounding would show 50%.
    QTest::newRow("RGBW below half") << "RgbwLight" << "" << Bus::None << brightness << Setup(rgbw(4999, 0, 0, 0))
                                     << "49%" << "";
    QTest::newRow("RGBW colour unknown") << "RgbwLight" << "" << Bus::None << brightness << Setup(on(true))
                                         << "invalid" << "";
    // The unit is on, yet the placeholder appears: brightness does not apply to this type.
    QTest::newRow("emergency brightness") << "EmergencyUnit" << "" << Bus::None << brightness << Setup(on(true))
                                          << "---" << "";

    // Cut down to whole hundreds: 3099 becomes 3000, while rounding to the nearest hundred would
    // give 3100.
    QTest::newRow("tunable white 3099") << "TunableWhiteLight" << "" << Bus::None << int(LightFilter::ColorTMP)
                                        << Setup([](Device &d) {
                                               d.report(d.as<JIFRLTWDimmer>()->temperature(), quint16(3099));
                                           })
                                        << "3000K" << "";
    QTest::newRow("temperature of a dimmer") << "DimmingLight" << "" << Bus::None << int(LightFilter::ColorTMP)
                                             << nothing << "---" << "";
    // The line joins charge and mode with a colon. A charge outside its range turns only its own
    // half into "Unknown"; the mode is still shown.
    QTest::newRow("emergency charge out of range")
        << "EmergencyUnit" << "" << Bus::None << int(LightFilter::Emergency) << Setup([](Device &d) {
               d.report(d.as<JIFRLEmerLigting>()->chargeLevel(), quint16(12000));
               d.report(d.as<JIFRLEmerLigting>()->mode(), EmergencyMode::Normal);
           })
        << "Unknown:Normal" << "";
    QTest::newRow("name") << "DimmingLight" << "" << Bus::None << int(LightFilter::Name) << nothing << "Lamp 42" << "";
    // The Unknown filter gives an empty text, not a placeholder, even though a gear is there to be
    // asked.
    QTest::newRow("nothing") << "DimmingLight" << "" << Bus::Gear << int(LightFilter::Unknown) << nothing << "" << "";

    // DALI levels on the provider's curve.
    const int physicalMin = LightFilter::DaliPhysicalMinLevel;
    const int powerOn = LightFilter::DaliPowerOnLevel;
    const int failure = LightFilter::DaliSystemFailureLevel;
    // The top level is written without a decimal, unlike the other numbers: "100", not "100.0".
    QTest::newRow("power-on 254 log") << "DimmingLight" << "" << Bus::Gear << powerOn << Setup(levels(false, 1, 254, 0))
                                      << "100" << "";
    // The linear curve divides by 254: 127 / 254 is one half, shown as "50.0".
    QTest::newRow("physical min 127 linear") << "DimmingLight" << "" << Bus::Gear << physicalMin
                                             << Setup(levels(true, 127, 0, 0)) << "50.0" << "";
    // Zero is a case of its own. The logarithmic formula would give about 0.097 for it and show
    // "0.1".
    QTest::newRow("power-on 0") << "DimmingLight" << "" << Bus::Gear << powerOn << Setup(levels(false, 1, 0, 0))
                                << "0.0" << "";
    // 255 is not a level but the DALI mask value. It is named before any curve is applied, which
    // the linear failure row below confirms.
    QTest::newRow("power-on mask") << "DimmingLight" << "" << Bus::Gear << powerOn << Setup(levels(false, 1, 255, 0))
                                   << "MASK" << "";
    QTest::newRow("failure mask") << "DimmingLight" << "" << Bus::Gear << failure << Setup(levels(true, 1, 0, 255))
                                  << "MASK" << "";
    // The gear supports the level but has not reported it, hence "invalid". Compare "---" below,
    // where there is no DALI gear to ask.
    QTest::newRow("level not reported") << "DimmingLight" << "" << Bus::Gear << failure << nothing << "invalid" << "";
    // No curve is reported here, and the line reads as logarithmic: level 1 gives 10 ^ -1 = 0.1. A
    // linear reading would be 1 / 254, shown as "0.4".
    QTest::newRow("min/max") << "DimmingLight" << "" << Bus::Gear << int(LightFilter::DaliMinMaxLevels)
                             << Setup(gear([](GearProvider &p) {
                                    p.setMinLevelRaw(1);
                                    p.setMaxLevelRaw(254);
                                }))
                             << "0.1/100" << "";
    // One unknown half makes the whole line "invalid"; the known minimum is not shown alone.
    QTest::newRow("min/max, max unknown") << "DimmingLight" << "" << Bus::Gear << int(LightFilter::DaliMinMaxLevels)
                                          << Setup(gear([](GearProvider &p) { p.setMinLevelRaw(1); })) << "invalid"
                                          << "";
    QTest::newRow("levels without DALI") << "DimmingLight" << "" << Bus::Knx << powerOn << nothing << "---" << "";
    QTest::newRow("levels without provider") << "DimmingLight" << "" << Bus::None << physicalMin << nothing << "---"
                                             << "";
    // The levels are reported, yet the emergency unit shows the placeholder. Its groups, tested
    // below, do appear, so the filters differ in what they allow for this type.
    QTest::newRow("emergency part: levels") << "EmergencyUnit" << "" << Bus::EmergencyGear << powerOn
                                            << Setup(levels(false, 1, 254, 0)) << "---" << "";

    // Groups, fade time and rate.
    const int groups = LightFilter::DaliGroups;
    // Reports membership for the whole table, so the empty list below means "in no group" and
    // gives "none", not "invalid".
    const auto member = [gear](const QVector<int> &numbers) {
        return gear([numbers](GearProvider &p) { p.setGroups(membership(numbers)); });
    };
    // Lamps separate groups with semicolons and list them all. Sensors use commas and stop after
    // three, so the same four groups read "1,4,7..." there.
    QTest::newRow("groups") << "DimmingLight" << "" << Bus::Gear << groups << Setup(member({1, 4, 7, 9}))
                            << "1;4;7;9" << "";
    QTest::newRow("emergency part: groups") << "EmergencyUnit" << "" << Bus::EmergencyGear << groups
                                            << Setup(member({3})) << "3" << "";
    QTest::newRow("no groups") << "DimmingLight" << "" << Bus::Gear << groups << Setup(member({})) << "none" << "";
    QTest::newRow("groups without DALI") << "DimmingLight" << "" << Bus::Knx << groups << nothing << "---" << "";
    // Takes plain numbers so that rows can go past the enum's range, as 16 for the time and 15 for
    // the rate do. The label must answer those with "unknown" and not with a key that no pack has.
    const auto fade = [gear](int time, int rate) {
        return gear([=](GearProvider &p) {
            p.setFadeTime(FadeTime::Enum(time));
            p.setFadeRate(FadeRate::Enum(rate));
        });
    };
    // The key carries the duration, not the code: DALI fade time 5 is 2.8 seconds, written "28".
    QTest::newRow("fade time 5") << "DimmingLight" << "" << Bus::Gear << int(LightFilter::DaliFadeTime)
                                 << Setup(fade(5, 0)) << "enumProviderDaliLightingFadeTime28" << "";
    QTest::newRow("fade time 16") << "DimmingLight" << "" << Bus::Gear << int(LightFilter::DaliFadeTime)
                                  << Setup(fade(16, 0)) << "unknown" << "";
    QTest::newRow("fade rate 13") << "DimmingLight" << "" << Bus::Gear << int(LightFilter::DaliFadeRate)
                                  << Setup(fade(0, 13)) << "enumProviderDaliLightingFadeRate2530" << "";
    QTest::newRow("fade rate 15") << "DimmingLight" << "" << Bus::Gear << int(LightFilter::DaliFadeRate)
                                  << Setup(fade(0, 15)) << "unknown" << "";
    QTest::newRow("emergency part: fade time") << "EmergencyUnit" << "" << Bus::EmergencyGear
                                               << int(LightFilter::DaliFadeTime) << Setup(fade(5, 0)) << "---" << "";

    // Addresses, with the bus of the owning manager below.
    const int address = LightFilter::Address;
    // The address is replaced before the label exists, so no unit has to be written to announce
    // it. The letter tells the binding: "G" for a group.
    QTest::newRow("DALI group 3") << "DimmingLight" << "" << Bus::Gear << address << Setup(gear([](GearProvider &p) {
        p.bound = BusAddress(Bam::BusBinding::Group, 3);
    })) << "G3" << "line/1";
    // A default address is a broadcast, shown with its number as "B255".
    QTest::newRow("DALI broadcast") << "DimmingLight" << "" << Bus::Gear << address
                                    << Setup(gear([](GearProvider &p) { p.bound = BusAddress(); })) << "B255"
                                    << "line/1";
    // The line break is markup inside the text, so one value holds both addresses. The bus is
    // named for KNX lamps too.
    QTest::newRow("KNX addresses") << "DimmingLight" << "" << Bus::Knx << address << nothing << "1/2/3<br>1/2/4"
                                   << "line/1";
    // Without a provider there is no owning manager either, so the optional text stays empty along
    // with the placeholder.
    QTest::newRow("address without provider") << "DimmingLight" << "" << Bus::None << address << nothing << "---"
                                              << "";
}

// Each filter's line as the label item shows it.
void TestLightingLabels::lampTexts()
{
    QFETCH(QString, type);
    QFETCH(QString, recipe);
    QFETCH(Bus, bus);
    QFETCH(int, filter);
    QFETCH(Setup, setup);
    QFETCH(QString, value);
    QFETCH(QString, optional);
    // A KNX device hangs on a KNX manager, the others on a DALI one.
    Device device(type, bus, bus == Bus::Knx ? QStringLiteral("Knx") : QStringLiteral("Dali"), recipe);
    // Stops the row here if the type or recipe built no lamp; the setup and the label below would
    // otherwise work on null pointers.
    QVERIFY(device.control);
    // The values are in place before the label is bound, so this test covers the first reading.
    // Later changes are covered by logarithmicCurve and filterChangeRebinds.
    setup(device);
    m_options->setLightFilter(LightFilter::Enum(filter));
    std::unique_ptr<LightingLabelControl> label(showLabel<LightingLabelControl>(device));
    QVERIFY(label->item());
    QCOMPARE(label->currentFilter(), LightFilter::Enum(filter));
    // The fetched locals named value and optional hide the member functions, so these need the
    // explicit this.
    QCOMPARE(this->value(label.get()), value);
    QCOMPARE(this->optional(label.get()), optional);
}

void TestLightingLabels::logarithmicCurve_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    // 10 ^ ((x - 1) / 253 * 3 - 1), one decimal.
    QTest::newRow("1") << 1 << "0.1";
    // Traced: 85 / 253 * 3 - 1 is about 0.008, and ten to that power is 1.02, shown as "1.0". Each
    // third of the range multiplies the light by ten, so 170 comes out near 10.
    QTest::newRow("86") << 86 << "1.0";
    QTest::newRow("127") << 127 << "3.1";
    QTest::newRow("170") << 170 << "10.1";
    QTest::newRow("200") << 200 << "22.9";
    QTest::newRow("229") << 229 << "50.5";
    QTest::newRow("253") << 253 << "97.3";
    // The exponent is exactly 2 here, and the result loses its decimal.
    QTest::newRow("254") << 254 << "100";
}

// The physical minimum on the logarithmic curve follows the curve's formula
// and the line follows the level as it is reported.
void TestLightingLabels::logarithmicCurve()
{
    QFETCH(int, level);
    QFETCH(QString, text);
    Device device("DimmingLight", Bus::Gear);
    auto *gear = device.bus<GearProvider>();
    gear->setDimmingCurve(DMCurve::Logarithmic);
    // Zero is used by no row, so the later write is a real change for each of them and the label
    // has something to react to.
    gear->setPhysicalMinLevelRaw(0);
    m_options->setLightFilter(LightFilter::DaliPhysicalMinLevel);
    std::unique_ptr<LightingLabelControl> label(showLabel<LightingLabelControl>(device));
    QCOMPARE(value(label.get()), QString("0.0"));
    // The label is not asked to update. The new text can only come from its binding to the unit.
    gear->setPhysicalMinLevelRaw(quint8(level));
    QCOMPARE(value(label.get()), text);
}

// Has a manager column that the lamp rows lack, because here the kind of bus is varied separately
// from the provider.
void TestLightingLabels::sensorTexts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<Bus>("bus");
    QTest::addColumn<QString>("manager");
    QTest::addColumn<int>("filter");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("optional");

    // Returns a ready Setup, so these rows need no wrapping. The cast inside ties it to
    // Bus::Presence, as the next one is tied to Bus::CombiSensor.
    const auto presence = [](const std::function<void(PresenceProvider &)> &write) {
        return Setup([write](Device &d) { write(*d.bus<PresenceProvider>()); });
    };
    const auto combined = [](const std::function<void(CombiSensorProvider &)> &write) {
        return Setup([write](Device &d) { write(*d.bus<CombiSensorProvider>()); });
    };
    const Setup nothing = [](Device &) {};
    const int groups = LightSensFilter::Groups;
    const int state = LightSensFilter::State;
    const int address = LightSensFilter::Address;

    // Up to three numbers are listed and the rest become dots: 1, 4, 7 and 9 give "1,4,7...". Two
    // groups in the next row are shown in full.
    QTest::newRow("DALI-2 groups") << "PresenceSensor" << Bus::Presence << "Dali" << groups
                                   << presence([](PresenceProvider &p) { p.setGroups(membership({1, 4, 7, 9})); })
                                   << "1,4,7..." << "";
    // 15 is the highest group there is, so this also covers the end of the table.
    QTest::newRow("DALI-2 two groups") << "PresenceSensor" << Bus::Presence << "Dali" << groups
                                       << presence([](PresenceProvider &p) { p.setGroups(membership({2, 15})); })
                                       << "2,15" << "";
    // A combined sensor has one target group instead of a table, so its number is the whole line.
    QTest::newRow("combined sensor group") << "LightSensor" << Bus::CombiSensor << "Dali" << groups
                                           << combined([](CombiSensorProvider &p) { p.setTargetGroup(3); }) << "3"
                                           << "";
    // 255 means no target group. It is a reported value and reads "none", unlike the unreported
    // table below, which reads "invalid".
    QTest::newRow("combined sensor no group") << "LightSensor" << Bus::CombiSensor << "Dali" << groups
                                              << combined([](CombiSensorProvider &p) { p.setTargetGroup(255); })
                                              << "none" << "";
    QTest::newRow("groups not reported") << "PresenceSensor" << Bus::Presence << "Dali" << groups << nothing
                                         << "invalid" << "";
    // The raw hold time counts steps of ten seconds: 6 * 10 = 60.
    QTest::newRow("hold time 6") << "PresenceSensor" << Bus::Presence << "Dali" << int(LightSensFilter::HoldTime)
                                 << presence([](PresenceProvider &p) { p.setHoldTime(6); }) << "60" << "";
    // A light sensor has no hold time at all, so this is "---" rather than "invalid".
    QTest::newRow("hold time of a light sensor") << "LightSensor" << Bus::CombiSensor << "Dali"
                                                 << int(LightSensFilter::HoldTime) << nothing << "---" << "";
    QTest::newRow("presence") << "PresenceSensor" << Bus::Presence << "Dali" << state
                              << presence([](PresenceProvider &p) { p.setCurrentPresence(true); }) << "on" << "";
    // The measured value is shown as it stands, without a unit or a percent sign.
    QTest::newRow("light level") << "LightSensor" << Bus::CombiSensor << "Dali" << state
                                 << combined([](CombiSensorProvider &p) { writeLocalValue(*p.currentLuminosity(), quint16(350)); }) << "350"
                                 << "";
    QTest::newRow("state without provider") << "LightSensor" << Bus::None << "Dali" << state << nothing << "---" << "";
    QTest::newRow("address on DALI") << "PresenceSensor" << Bus::Presence << "Dali" << address << nothing << "A5"
                                     << "line/1";
    // Unlike a lamp's, a sensor's label names no KNX bus.
    QTest::newRow("address on a KNX manager") << "LightSensor" << Bus::CombiSensor << "Knx" << address << nothing
                                              << "A20" << "";
    // The name comes from the object's own record, so it needs no provider.
    QTest::newRow("name") << "LightSensor" << Bus::None << "Dali" << int(LightSensFilter::Name) << nothing
                          << "Lamp 42" << "";
}

void TestLightingLabels::sensorTexts()
{
    QFETCH(QString, type);
    QFETCH(Bus, bus);
    QFETCH(QString, manager);
    QFETCH(int, filter);
    QFETCH(Setup, setup);
    QFETCH(QString, value);
    QFETCH(QString, optional);
    Device device(type, bus, manager);
    QVERIFY(device.control);
    setup(device);
    m_options->setLightSensFilter(LightSensFilter::Enum(filter));
    // init() left lighting on layer 3, where sensor labels are hidden. Without this step the label
    // would have no item to read.
    lighting()->setLayer(1);
    std::unique_ptr<SensorLabelControl> label(showLabel<SensorLabelControl>(device));
    QVERIFY(label->item());
    QCOMPARE(this->value(label.get()), value);
    QCOMPARE(this->optional(label.get()), optional);
}

// Lamp labels on the lamp pages, sensor labels on the sensor pages, while
// lighting is shown alone or the control is in its area's full-screen view.
void TestLightingLabels::shownOnTheirPages()
{
    // Neither lamp nor sensor has a provider, as visibility depends only on the page, the view and
    // the full-screen flag.
    Device lamp("DimmingLight", Bus::None);
    Device sensor("LightSensor", Bus::None);
    std::unique_ptr<LightingLabelControl> lampLabel(showLabel<LightingLabelControl>(lamp));
    std::unique_ptr<SensorLabelControl> sensorLabel(showLabel<SensorLabelControl>(sensor));
    // From here the labels are only watched: they must come and go with the state changes, without
    // another updateLabel call.
    QVERIFY(lampLabel->item());
    QVERIFY(!sensorLabel->item());
    lighting()->setLayer(4);
    QVERIFY(lampLabel->item());
    // Layer 2 belongs to neither kind. Lamps use 3 and 4, sensors 0 and 1.
    lighting()->setLayer(2);
    QVERIFY(!lampLabel->item());
    QVERIFY(!sensorLabel->item());
    lighting()->setLayer(0);
    QVERIFY(sensorLabel->item());
    // Not alone: only a control in full-screen view keeps its label.
    lighting()->setStateAndVisible(SubgineryState::EXPANDED, true);
    // The page is still a sensor page; only the loss of the lone view hides the label.
    QVERIFY(!sensorLabel->item());
    // The full-screen flag sits on the control, not on the lighting state, so it has to be set for
    // each control separately.
    auto *member = qobject_cast<Controls::LightingMemberControl *>(sensor.control.get());
    QVERIFY(member);
    member->setAreaFullScreen(true);
    QVERIFY(sensorLabel->item());
    // The flag replaces only the condition of being shown alone. The page still has to fit, so the
    // sensor label goes.
    lighting()->setLayer(3);
    QVERIFY(!sensorLabel->item());
    // The page is right for a lamp now, but the flag was set on the sensor's control alone.
    QVERIFY(!lampLabel->item());
    qobject_cast<Controls::LightingMemberControl *>(lamp.control.get())->setAreaFullScreen(true);
    QVERIFY(lampLabel->item());
}

// A shown label holds one subscription on its first provider; hiding it,
// a hidden label's filter change and the label's end leave none.
void TestLightingLabels::providerHeldWhileShown()
{
    Device device("DimmingLight", Bus::Gear);
    // Taken after the device is complete, so the object's own use of the provider is already
    // counted and later differences come from the label.
    const int before = device.provider->useCount();
    std::unique_ptr<LightingLabelControl> label(showLabel<LightingLabelControl>(device));
    // Held even on the brightness line, whose values come from the object and not from the
    // provider.
    QCOMPARE(device.provider->useCount(), before + 1);
    m_options->setLightFilter(LightFilter::DaliGroups);
    // The change must release the old hold and take a new one. A count of two more would mean that
    // the old one was left behind.
    QCOMPARE(device.provider->useCount(), before + 1);
    lighting()->setLayer(1);
    QVERIFY(!label->item());
    QCOMPARE(device.provider->useCount(), before);
    // Hidden, it follows no filter.
    m_options->setLightFilter(LightFilter::Name);
    // The label keeps the filter it had when it was hidden, since it has no item to fill and must
    // not take hold of the provider again.
    QCOMPARE(label->currentFilter(), LightFilter::DaliGroups);
    lighting()->setLayer(3);
    // Being shown again is the moment it catches up with the options, before any further filter
    // change.
    QCOMPARE(label->currentFilter(), LightFilter::Name);
    QCOMPARE(value(label.get()), QString("Lamp 42"));
    // The label is shown at this point, so this checks that destroying it releases the provider
    // without a hide first.
    label.reset();
    QCOMPARE(device.provider->useCount(), before);
}

// A filter change drops the old source and shows the new line at once.
void TestLightingLabels::filterChangeRebinds()
{
    Device device("DimmingLight", Bus::Gear);
    auto *gear = device.bus<GearProvider>();
    gear->setFadeTime(FadeTime::ft7);
    m_options->setLightFilter(LightFilter::DaliFadeTime);
    std::unique_ptr<LightingLabelControl> label(showLabel<LightingLabelControl>(device));
    QCOMPARE(value(label.get()), QString("enumProviderDaliLightingFadeTime7"));
    // Changed while the line is bound to it, so the text has to follow without a filter change.
    gear->setFadeTime(FadeTime::ft905);
    QCOMPARE(value(label.get()), QString("enumProviderDaliLightingFadeTime905"));

    // Reported while the label still shows the fade time. The text after the switch must come from
    // reading the current state, as no further report arrives.
    device.report(device.as<JIFRLOn>()->on(), true);
    device.report(device.as<JIFRLRawDimmer>()->level(), quint8(25));
    m_options->setLightFilter(LightFilter::Brightness);
    QCOMPARE(value(label.get()), QString("25%"));
    // Writes to the source just left. A leftover connection would put the fade text back in place
    // of the percentage.
    gear->setFadeTime(FadeTime::ft0);
    QCOMPARE(value(label.get()), QString("25%"));
    device.report(device.as<JIFRLRawDimmer>()->level(), quint8(60));
    QCOMPARE(value(label.get()), QString("60%"));
    // The level is still 60, but a lamp that is off shows its state instead of the stored level.
    device.report(device.as<JIFRLOn>()->on(), false);
    QCOMPARE(value(label.get()), QString("engineryLightIsOff"));

    // The address line follows the binder's units.
    m_options->setLightFilter(LightFilter::Address);
    QCOMPARE(value(label.get()), QString("A12"));
    // The field comes first and the unit second. The unit's change makes the label read the
    // address again, so in the reverse order it would still find the old one.
    gear->bound = BusAddress(Bam::BusBinding::Group, 7);
    writeLocalValue(*gear->bindingGroup(), quint8(7));
    QCOMPARE(value(label.get()), QString("G7"));
    QCOMPARE(optional(label.get()), QString("line/1"));
    // The bus text belongs to the address line only and has to be cleared, or "line/1" would stay
    // beside the name.
    m_options->setLightFilter(LightFilter::Name);
    QCOMPARE(optional(label.get()), QString());
}

void TestLightingLabels::sensorFollowsItsSource()
{
    Device device("PresenceSensor", Bus::Presence);
    auto *presence = device.bus<PresenceProvider>();
    // A sensor page in place of the lamp page from init(), chosen before the label is created so
    // that it is shown from the start.
    lighting()->setLayer(0);
    m_options->setLightSensFilter(LightSensFilter::State);
    std::unique_ptr<SensorLabelControl> label(showLabel<SensorLabelControl>(device));
    // No presence has been reported yet. The next step reports false and gets "off", so the two
    // cases stay distinct.
    QCOMPARE(value(label.get()), QString("invalid"));
    presence->setCurrentPresence(false);
    QCOMPARE(value(label.get()), QString("off"));
    m_options->setLightSensFilter(LightSensFilter::HoldTime);
    QCOMPARE(value(label.get()), QString("invalid"));
    // Changes the source the label has left, just before the new one reports. The hold time must
    // be what is shown.
    presence->setCurrentPresence(true);
    presence->setHoldTime(9);
    QCOMPARE(value(label.get()), QString("90"));
    m_options->setLightSensFilter(LightSensFilter::Address);
    QCOMPARE(value(label.get()), QString("A5"));
    QCOMPARE(optional(label.get()), QString("line/1"));
    m_options->setLightSensFilter(LightSensFilter::Groups);
    // Only the optional text is checked here: leaving the address line must clear the bus name,
    // whatever the groups line says.
    QCOMPARE(optional(label.get()), QString());
}

// Every key the labels and their header switches look up has a text of
// its own in every pack.
void TestLightingLabels::packsNameEveryKey()
{
    QStringList keys{"engineryLightIsOn", "engineryLightIsOff", "labelsShow", "labelsHide"};
    // Read from the enum itself, so a new filter is asked of the packs without any change to this
    // test.
    const QMetaEnum filters = QMetaEnum::fromType<LightFilter::Enum>();
    for (int i = 0; i < filters.keyCount(); ++i) {
        // Unknown has an empty line and no entry in the packs, so its key is not asked for.
        if (filters.value(i) != LightFilter::Unknown)
            keys << QStringLiteral("enumLightFilter") + QLatin1String(filters.key(i));
    }
    // The ranges are the valid codes: fade times up to 15 and fade rates up to 14. The next number
    // up is where the lamp rows expect "unknown".
    for (int value = 0; value <= 15; ++value)
        keys << LightingLabelTexts::fadeTimeKey(value);
    for (int value = 0; value <= 14; ++value)
        keys << LightingLabelTexts::fadeRateKey(value);
    // The packs are listed by hand, so another language has to be added here to be checked.
    for (const char *pack : {"EN", "RU"}) {
        // Loads the pack's own file, because the shared Langpack was loaded to show keys and would
        // return each key as its text.
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Classic/Language/%1.qml").arg(pack)));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        for (const QString &key : keys) {
            // A property the pack lacks reads as an invalid value and so as an empty string, which
            // the check below reports. A text equal to its key counts as missing too.
            const QString text = object->property(key.toLatin1().constData()).toString();
            QVERIFY2(!text.isEmpty() && text != key, qPrintable(QStringLiteral("%1: %2").arg(pack, key)));
        }
    }
}

#include "support/testmain.h"
// The test class is declared in this source file, so its generated meta-object code has to be
// included here as well, after the class.
PAVIK_TEST_MAIN(TestLightingLabels)
#include "tst_lightinglabels.moc"
