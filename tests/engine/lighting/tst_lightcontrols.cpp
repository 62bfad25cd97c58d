// The lamp and sensor controls over real live objects and the recording
// session: the factory makes the registered control of every lamp and
// sensor kind, a tap switches the equipment through its live object, the
// configuration states and the focus view's visibility rule.
#include "lightingscenetesting.h"

#include "bam/model.h"
#include "engine/controls/lighting/lightcontrols.h"
#include "engine/controls/lighting/lightingcolors.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/quorview.h"
#include "logic/bamconfigurator.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "support/tempenvironment.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/lighting/lightingobject.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace LightingSceneTesting;
using Engine::MnemoControl;
using Engine::Controls::BaseLightControl;
using Engine::Controls::LightingMemberControl;

namespace {

constexpr int equipmentId = 42;

// A DALI gear: its settings units, sending through the provider's own path.
class DaliGear : public ProviderObjTemplate<Bam::Attributes>, public DaliTesting::LightingObject
{
public:
    DaliGear(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : ProviderObjTemplate(record, session)
    {
        // Class ids that tell the written units apart in the traffic.
        minLevelRaw()->setClassId(minClass);
        maxLevelRaw()->setClassId(maxClass);
        fadeTime()->setClassId(fadeClass);
    }
    int classId() const override { return Zenkot::ClassId::KnxDimmer; }

    static constexpr int minClass = 11;
    static constexpr int maxClass = 12;
    static constexpr int fadeClass = 13;
};

enum class FirstProvider { Plain, Dali };

// An enginery of the kind built by the process-wide creator table, over its
// own recording session.
struct Equipment
{
    explicit Equipment(const QString &type, int providerCount = 0, FirstProvider first = FirstProvider::Plain)
        : record(lampRecord(equipmentId, type))
    {
        ProviderList providers;
        for (int i = 0; i < providerCount; ++i) {
            providerRecords << EntityTesting::record<Bam::Provider>(entityJson(100 + i, QStringLiteral("KnxDimmer")));
            const Bam::Provider *providerRecord = providerRecords.last().data();
            if (i == 0 && first == FirstProvider::Dali)
                providers << QSharedPointer<ProviderShell>(new DaliGear(providerRecord, &manager));
            else
                providers << QSharedPointer<ProviderShell>(new TestProvider(providerRecord, &manager));
        }
        object.reset(makeObject(type, record.data(), providers, &manager));
    }

    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QVector<QExplicitlySharedDataPointer<Bam::Provider>> providerRecords;
    QScopedPointer<EngineryObject> object;
};

} // namespace

// The marker parts a lamp or sensor control colours ('S' and 'C', without
// geometry: the colours are read back without GL).
struct MarkerParts
{
    MarkerParts()
    {
        body.Signature = 'S';
        cap.Signature = 'C';
    }
    std::vector<const Bam::EnginerySurface *> records() const { return {&body, &cap}; }
    Bam::EnginerySurface body;
    Bam::EnginerySurface cap;
};

QColor alphaOf(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

bool sameColour(const QColor &a, const QColor &b)
{
    return qAbs(a.redF() - b.redF()) < 0.01 && qAbs(a.greenF() - b.greenF()) < 0.01
           && qAbs(a.blueF() - b.blueF()) < 0.01 && qAbs(a.alphaF() - b.alphaF()) < 0.01;
}

class TestLightControls : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<Engine::QuorView> m_view;

    static const Logic::LightingSubgineryColors &palette() { return Engine::currentSkin()->lighting; }

private slots:
    // A view loads the Default skin the markers paint with.
    void initTestCase()
    {
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_options->setSkin("Default");
        m_view = std::make_unique<Engine::QuorView>();
        QVERIFY(Engine::currentSkin());
        QVERIFY(palette().dimmingLightFill.isValid());
    }
    void cleanupTestCase()
    {
        m_view.reset();
        m_options.reset();
    }
    void init() { ProtocolScope::use(Protocol::Items); }

    // Part 'S' as the lamp's and sensor's state paint it: fill alpha from
    // the level, pressed edges, the invalid edge fading with scene time
    // (repainting itself), charge bands, and the sensor flash.
    void markerColours()
    {
        ProtocolScope scope(Protocol::Variables);
        const auto &p = palette();
        const auto marker = [](MnemoControl &control) { return *control.part('S'); };

        Equipment dimmer("DimmingLight");
        std::unique_ptr<MnemoControl> dimming(Engine::createMnemoControl(dimmer.object.data()));
        MarkerParts parts;
        dimming->loadParts(parts.records());
        QVERIFY(!dimming->part('S')->lit);
        dimming->bindEquipment();
        // No report yet: invalid, the edge fades in over 1.5 s of scene time.
        Engine::sceneClockMs = 3000 + 750;
        dimming->updateColors();
        QVERIFY(sameColour(marker(*dimming).edge, alphaOf(p.lightInvalid, 0.5)));
        QCOMPARE(marker(*dimming).fill, p.dimmingLightInvisible);
        QVERIFY(dimming->isChanged());
        deliver(dimmer.manager, equipmentId, 2, boolValue(true));
        deliver(dimmer.manager, equipmentId, 4, intValue(1));
        dimming->updateColors();
        QVERIFY(!dimming->isChanged());
        QVERIFY(sameColour(marker(*dimming).fill, alphaOf(p.dimmingLightFill, 0.15)));
        QCOMPARE(marker(*dimming).edge, p.dimmingLightBorder);
        QCOMPARE(marker(*dimming).lineWidth, float(p.dimmingLightBorderThickness));
        deliver(dimmer.manager, equipmentId, 4, intValue(100));
        dimming->setPressed(true);
        dimming->updateColors();
        QVERIFY(sameColour(marker(*dimming).fill, alphaOf(p.dimmingLightFill, 1.0)));
        QCOMPARE(marker(*dimming).edge, p.dimmingLightBorderPressed);
        QCOMPARE(marker(*dimming).lineWidth, float(p.dimmingLightBorderThicknessPressed));
        // Another manager configured: the invalid look on a valid lamp.
        dimming->updateConfigState(true, 999);
        Engine::sceneClockMs = 1500;
        dimming->updateColors();
        QVERIFY(sameColour(marker(*dimming).edge, alphaOf(p.lightInvalid, 0.0)));
        dimming->unbindEquipment();

        // Emergency charge bands, the wider edge.
        Equipment unit("EmergencyUnit");
        std::unique_ptr<MnemoControl> emergency(Engine::createMnemoControl(unit.object.data()));
        emergency->loadParts(parts.records());
        emergency->bindEquipment();
        for (const int index : {2, 6})
            deliver(unit.manager, equipmentId, index, intValue(0));
        const QVector<QPair<int, QColor>> bands{{999, p.emergencyUnitChargeLevelLow},
                                                {1000, p.emergencyUnitChargeLevelNormal},
                                                {1999, p.emergencyUnitChargeLevelNormal},
                                                {2000, p.emergencyUnitChargeLevelHi},
                                                {65535, p.emergencyUnitChargeLevelUndefined}};
        for (const auto &band : bands) {
            deliver(unit.manager, equipmentId, 5, intValue(band.first));
            emergency->updateColors();
            QVERIFY2(emergency->valid(), "emergency unit not valid");
            QCOMPARE(marker(*emergency).fill, band.second);
            QCOMPARE(marker(*emergency).edge, p.emergencyUnitBorder);
            QCOMPARE(marker(*emergency).lineWidthFactor, 3.0f);
        }
        emergency->unbindEquipment();

        // Switched-on sensors at t = 1550: the presence sensor halfway into
        // its flash, the light sensor dark; a switched-off one is an outline.
        Engine::sceneClockMs = 1550;
        for (const QString type : {"PresenceSensor", "LightSensor"}) {
            Equipment sensor(type);
            std::unique_ptr<MnemoControl> control(Engine::createMnemoControl(sensor.object.data()));
            control->loadParts(parts.records());
            control->bindEquipment();
            deliver(sensor.manager, equipmentId, 2, boolValue(false));
            control->updateColors();
            const bool presence = type == "PresenceSensor";
            const QColor fill0 = presence ? p.presenceSensorFill0 : p.lightSensorFill0;
            const QColor fill1 = presence ? p.presenceSensorFill1 : p.lightSensorFill1;
            QCOMPARE(marker(*control).edge, fill0);
            QCOMPARE(marker(*control).fill, p.switchingLightInvisible);
            deliver(sensor.manager, equipmentId, 2, boolValue(true));
            control->updateColors();
            const QColor expected = presence ? Engine::Controls::LightingColors::mix(fill0, fill1, 0.5) : fill0;
            QVERIFY2(sameColour(marker(*control).fill, expected), qPrintable(type));
            QVERIFY(control->isChanged());
            control->unbindEquipment();
        }
    }
    void cleanup() { EntityOptions::setProvider(nullptr); }

    void tapSwitches_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("ownMethods");
        // The emergency unit's tap opens its bar and never switches.
        const QStringList kinds = {"SwitchingLight", "DimmingLight",  "TunableWhiteLight",
                                   "RgbLight",       "RgbwLight",     "DynamicLight",
                                   "LightSensor",    "PresenceSensor", "EmergencyUnit"};
        for (const QString &kind : kinds) {
            const QString name = "Quor::Ferlo::Engine::Controls::" + kind + "Control";
            QStringList methods{"updateColors()"};
            if (kind == "TunableWhiteLight")
                methods = QStringList{"isOnChanged()", "levelChanged()", "colorChanged()", "updateColors()", "rgbColor(uint)"};
            QTest::newRow(qPrintable(kind)) << kind << name << methods;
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
        // What the class's own meta-object declares (QML calls the slot).
        QFETCH(QStringList, ownMethods);
        const QMetaObject *meta = control->metaObject();
        QStringList declared;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            declared << QString::fromLatin1(meta->method(i).methodSignature());
        QCOMPARE(declared, ownMethods);
        QCOMPARE(meta->propertyOffset(), meta->propertyCount());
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

    // The DALI settings of the lamp's gear in percent on either curve;
    // writes send the level (or fade time) and change nothing until the
    // gear reports it.
    void daliSettings_data()
    {
        QTest::addColumn<bool>("linear");
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("sent");
        QTest::newRow("log 254") << false << 254 << 100 << 50 << 229;
        QTest::newRow("log 255") << false << 255 << 103 << 100 << 254;
        QTest::newRow("log 1") << false << 1 << 1 << 0 << 0;
        QTest::newRow("linear 255") << true << 255 << 100 << 50 << 127;
        QTest::newRow("linear 127") << true << 127 << 50 << 0 << 0;
    }
    void daliSettings()
    {
        QFETCH(bool, linear);
        QFETCH(int, reported);
        QFETCH(int, shown);
        QFETCH(int, written);
        QFETCH(int, sent);
        using Zenkot::FadeTime;
        Equipment equipment("DimmingLight", 1, FirstProvider::Dali);
        std::unique_ptr<MnemoControl> control(Engine::createMnemoControl(equipment.object.data()));
        auto *lamp = qobject_cast<BaseLightControl *>(control.get());
        QVERIFY(lamp);
        auto *gear = dynamic_cast<DaliGear *>(equipment.object->providers().first().data());
        QVERIFY(gear);
        lamp->bindEquipment();
        QVERIFY(lamp->property("isDali").toBool());
        Zenkot::writeLocalValue(*gear->dimmingCurve(), linear ? Zenkot::DMCurve::Linear : Zenkot::DMCurve::Logarithmic);

        QSignalSpy maxChanged(lamp, &BaseLightControl::daliMaxChanged);
        Zenkot::writeLocalValue(*gear->maxLevelRaw(), quint8(reported));
        QVERIFY(!maxChanged.isEmpty());
        QCOMPARE(lamp->property("daliMax").toInt(), shown);
        QCOMPARE(lamp->property("daliMin").toInt(), 0);

        QVERIFY(lamp->setProperty("daliMin", written));
        QCOMPARE(traffic(equipment.manager), QStringList{QStringLiteral("%1 %2").arg(DaliGear::minClass).arg(sent)});
        QCOMPARE(lamp->property("daliMin").toInt(), 0);
        QVERIFY(lamp->setProperty("daliMax", written));
        QCOMPARE(traffic(equipment.manager).last(), QStringLiteral("%1 %2").arg(DaliGear::maxClass).arg(sent));

        // The fade time is the protocol's enum, also for QML.
        const QMetaProperty fade = lamp->metaObject()->property(lamp->metaObject()->indexOfProperty("daliFadeTime"));
        QVERIFY(fade.isEnumType());
        QCOMPARE(QString(fade.typeName()), QString("Quor::Ferlo::Zenkot::FadeTime::Enum"));
        QCOMPARE(lamp->property("daliFadeTime").value<FadeTime::Enum>(), FadeTime::ft0);
        QVERIFY(lamp->setProperty("daliFadeTime", int(FadeTime::ft28)));
        QCOMPARE(traffic(equipment.manager).size(), 3);
        QVERIFY(traffic(equipment.manager).last().startsWith(QStringLiteral("%1 ").arg(DaliGear::fadeClass)));
        QSignalSpy fadeChanged(lamp, &BaseLightControl::daliFadeTimeChanged);
        Zenkot::writeLocalValue(*gear->fadeTime(), FadeTime::ft28);
        QVERIFY(!fadeChanged.isEmpty());
        QCOMPARE(lamp->property("daliFadeTime").value<FadeTime::Enum>(), FadeTime::ft28);
        QCOMPARE(lamp->property("daliFadeTime").toInt(), int(FadeTime::ft28));
        // As the lamp bars read and write it: a plain number.
        QJSEngine engine;
        QQmlEngine::setObjectOwnership(lamp, QQmlEngine::CppOwnership);
        engine.globalObject().setProperty("lamp", engine.newQObject(lamp));
        QVERIFY(engine.evaluate(QStringLiteral("lamp.daliFadeTime === %1").arg(int(FadeTime::ft28))).toBool());
        engine.evaluate(QStringLiteral("lamp.daliFadeTime = %1").arg(int(FadeTime::ft7)));
        QCOMPARE(traffic(equipment.manager).size(), 4);
        lamp->unbindEquipment();
    }

    // While its own DALI manager is configured, a tap hands the lamp to the
    // configurator: in GROUP mode the selected group's membership of the
    // lamp's gear flips, and the lamp is not switched.
    void tapAppliesConfiguratorSelection_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("member");
        QTest::newRow("dimming, joins") << "DimmingLight" << false;
        QTest::newRow("switching, leaves") << "SwitchingLight" << true;
    }
    void tapAppliesConfiguratorSelection()
    {
        QFETCH(QString, type);
        QFETCH(bool, member);
        Logic::BamConfigurator configurator;
        Logic::BamConfigurator::setInstance(&configurator);
        configurator.setConfigType(Logic::BamConfigurator::GROUP);
        configurator.setSelectedGroup(3);

        Equipment equipment(type, 1, FirstProvider::Dali);
        Equipment twin(type, 1, FirstProvider::Dali);
        for (Equipment *each : {&equipment, &twin}) {
            auto *gear = dynamic_cast<Zenkot::JIFRLDaliLighting *>(each->object->providers().first().data());
            QVERIFY(gear);
            Zenkot::writeLocalValue(*gear->groups(), QVector<IdxVal<bool>>{{quint8(3), member}});
        }
        std::unique_ptr<MnemoControl> control(Engine::createMnemoControl(equipment.object.data()));
        QVERIFY(control);
        control->bindEquipment();
        control->updateConfigState(true, equipment.object->providers().first()->managerId());
        QCOMPARE(control->configState(), 1);

        control->tap('S');
        configurator.applyToEnginery(0, twin.object.data());
        const QStringList sent = traffic(equipment.manager);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent, traffic(twin.manager));
        QVERIFY2(sent.first().endsWith(QStringLiteral("[{\"index\":3,\"value\":%1}]").arg(member ? "false" : "true")),
                 qPrintable(sent.first()));

        control->updateConfigState(false, 0);
        control->unbindEquipment();
        Logic::BamConfigurator::setInstance(nullptr);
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

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestLightControls)
#include "tst_lightcontrols.moc"
