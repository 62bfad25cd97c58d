// The lamp and sensor controls over real live objects and the recording
// session: the factory makes the registered control of every lamp and
// sensor kind, a tap switches the equipment through its live object, the
// configuration states and the focus view's visibility rule.
#include "../logic/entities/lightingtesting.h"

#include "engine/controls/lightcontrols.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/lighting/lightingobject.h"

#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace LightingTesting;
using Engine::MnemoControl;
using Engine::Controls::BaseLightControl;
using Engine::Controls::LightingMemberControl;

namespace {

constexpr int equipmentId = 42;

// An enginery of the kind built by the process-wide creator table, over its
// own recording session.
struct Equipment
{
    explicit Equipment(const QString &type, int providerCount = 0)
        : record(lampRecord(equipmentId, type))
    {
        ProviderList providers;
        for (int i = 0; i < providerCount; ++i) {
            providerRecords << EntityTesting::record<Bam::Provider>(entityJson(100 + i, QStringLiteral("KnxDimmer")));
            providers << QSharedPointer<ProviderShell>(new TestProvider(providerRecords.last().data(), &manager));
        }
        const auto create = EntityCreators::global().engineries.value(type + QStringLiteral("Object"));
        if (create)
            object.reset(create(record.data(), providers, &manager));
    }

    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QVector<QExplicitlySharedDataPointer<Bam::Provider>> providerRecords;
    QScopedPointer<EngineryObject> object;
};

} // namespace

class TestLightControls : public QObject
{
    Q_OBJECT

private slots:
    void init() { ProtocolScope::use(Protocol::Items); }
    void cleanup() { EntityOptions::setProvider(nullptr); }

    void tapSwitches_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("className");
        // The emergency unit's tap opens its bar and never switches.
        const QStringList kinds = {"SwitchingLight", "DimmingLight",  "TunableWhiteLight",
                                   "RgbLight",       "RgbwLight",     "DynamicLight",
                                   "LightSensor",    "PresenceSensor", "EmergencyUnit"};
        for (const QString &kind : kinds) {
            const QString name = "Quor::Ferlo::Engine::Controls::" + kind + "Control";
            QTest::newRow(qPrintable(kind)) << kind << name;
        }
    }

    // Every lamp and sensor kind gets its own control; a tap on a lamp that
    // reports off sends its one switch-on command through the live object.
    void tapSwitches()
    {
        QFETCH(QString, type);
        QFETCH(QString, className);
        Equipment equipment(type);
        QVERIFY2(equipment.object, qPrintable(type));
        std::unique_ptr<MnemoControl> control(Engine::createMnemoControl(equipment.object.data()));
        QVERIFY(control);
        QCOMPARE(QString(control->metaObject()->className()), className);
        auto *member = qobject_cast<LightingMemberControl *>(control.get());
        QVERIFY(member);
        QCOMPARE(member->areaId(), -1);
        QVERIFY(!member->focusMode());

        control->tap('S');
        const QStringList sent = traffic(equipment.manager);
        if (type == "EmergencyUnit") {
            QVERIFY(sent.isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        // The same as switching a twin on directly (not as a single action).
        Equipment twin(type);
        if (auto *lamp = dynamic_cast<ILightingObject *>(twin.object.data()))
            lamp->turnOn(false);
        else if (auto *sensor = dynamic_cast<ISensorObject *>(twin.object.data()))
            sensor->turnOn();
        QCOMPARE(sent, traffic(twin.manager));
    }

    // A lamp that reports on is switched off by a tap; the report marks the
    // bound control changed.
    void tapSwitchesOff()
    {
        ProtocolScope scope(Protocol::Variables);
        Equipment equipment("DimmingLight");
        Equipment twin("DimmingLight");
        std::unique_ptr<MnemoControl> control(Engine::createMnemoControl(equipment.object.data()));
        QVERIFY(control);
        control->loadParts({});
        control->bindEquipment();
        control->updateColors();
        QVERIFY(!control->isChanged());
        for (Equipment *each : {&equipment, &twin}) {
            deliver(each->manager, equipmentId, 2, boolValue(true));
            deliver(each->manager, equipmentId, 4, intValue(50));
        }
        QVERIFY(control->isChanged());
        control->tap('S');
        dynamic_cast<ILightingObject *>(twin.object.data())->turnOff(false);
        QCOMPARE(traffic(equipment.manager), traffic(twin.manager));
        QCOMPARE(traffic(equipment.manager).size(), 1);
        control->unbindEquipment();
    }

    // A bar opening and closing adds and drops one user of every provider.
    void providersFollowBars()
    {
        Equipment equipment("DimmingLight", 2);
        std::unique_ptr<MnemoControl> control(Engine::createMnemoControl(equipment.object.data()));
        auto *lamp = qobject_cast<BaseLightControl *>(control.get());
        QVERIFY(lamp);
        const auto &providers = equipment.object->providers();
        QCOMPARE(providers.size(), 2);
        lamp->openProviders();
        for (const auto &provider : providers)
            QCOMPARE(provider->useCount(), 1);
        lamp->closeProviders();
        for (const auto &provider : providers)
            QCOMPARE(provider->useCount(), 0);
        QCOMPARE(lamp->power(), 0u);
    }

    // Without a DALI first provider (none, or another kind) the DALI
    // settings read 0 and writes send nothing.
    void daliWithoutDaliProvider_data()
    {
        QTest::addColumn<int>("providers");
        QTest::newRow("no provider") << 0;
        QTest::newRow("other provider") << 1;
    }
    void daliWithoutDaliProvider()
    {
        QFETCH(int, providers);
        Equipment equipment("DimmingLight", providers);
        std::unique_ptr<MnemoControl> control(Engine::createMnemoControl(equipment.object.data()));
        auto *lamp = qobject_cast<BaseLightControl *>(control.get());
        QVERIFY(lamp);
        lamp->bindEquipment();
        QVERIFY(!lamp->property("isDali").toBool());
        QCOMPARE(lamp->property("daliMin").toInt(), 0);
        QCOMPARE(lamp->property("daliMax").toInt(), 0);
        QCOMPARE(lamp->property("daliFadeTime").toInt(), 0);
        QVERIFY(lamp->setProperty("daliMax", 80));
        QVERIFY(lamp->setProperty("daliFadeTime", 5));
        QVERIFY(traffic(equipment.manager).isEmpty());
        lamp->unbindEquipment();
    }

    // While a DALI manager is being configured the tap does not switch.
    void tapWhileConfiguring()
    {
        Equipment equipment("DimmingLight");
        std::unique_ptr<MnemoControl> control(Engine::createMnemoControl(equipment.object.data()));
        QVERIFY(control);
        control->updateConfigState(true, 999);
        QCOMPARE(control->configState(), 2);
        control->tap('S');
        QVERIFY(traffic(equipment.manager).isEmpty());
    }

    // Outside the focus view lamps show and sensors hide; the area's full
    // screen view shows lamps only on the high layers (none without a root
    // UI control: layer 0) and sensors on the low ones.
    void visibility()
    {
        Equipment lamp("DimmingLight");
        Equipment sensor("LightSensor");
        std::unique_ptr<MnemoControl> lampControl(Engine::createMnemoControl(lamp.object.data()));
        std::unique_ptr<MnemoControl> sensorControl(Engine::createMnemoControl(sensor.object.data()));
        auto *lampMember = qobject_cast<LightingMemberControl *>(lampControl.get());
        auto *sensorMember = qobject_cast<LightingMemberControl *>(sensorControl.get());
        QVERIFY(lampMember && sensorMember);
        QVERIFY(lampMember->shouldShow());
        QVERIFY(!sensorMember->shouldShow());
        QSignalSpy changed(lampMember, &LightingMemberControl::fullScreenModeChanged);
        lampMember->setAreaFullScreen(true);
        lampMember->setAreaFullScreen(true);
        QCOMPARE(changed.count(), 1);
        sensorMember->setAreaFullScreen(true);
        QVERIFY(lampMember->focusMode());
        QVERIFY(!lampMember->shouldShow());
        QVERIFY(sensorMember->shouldShow());
        lampMember->updateColors();
        QVERIFY(!lampMember->isFullScreenMode());
    }
};

QTEST_GUILESS_MAIN(TestLightControls)
#include "tst_lightcontrols.moc"
