// The fire, leakage and intruder sensor controls over real live objects and
// the recording session: the factory makes them, their marker looks read
// back without GL, the intruder marker answers taps only while the alarm
// group is shown alone, and the PIN check toggles the guard through the
// object's send path, throttled.
#include "logic/entities/alarm/alarmtesting.h"
#include "engine/scenefixture.h"

#include "bam/root.h"
#include "engine/controls/alarm/alarmsensorcontrols.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/attemptthrottle.h"
#include "logic/skin.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"

#include <QLocale>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace AlarmTesting;
using Controls::IntruderSensorControl;

namespace {

constexpr int sensorId = 9;
constexpr int alarmIndex = 0;    // fire and leakage
constexpr int triggeredIndex = 3; // intruder
constexpr int guardIndex = 2;     // intruder

// A sensor of the given kind over its own recording session (variables
// path), with its real control and one part "Z" without geometry.
struct Sensor
{
    explicit Sensor(E::Enum type) : record(sensorRecord(sensorId, type))
    {
        object.reset(makeObject(*record, &manager));
        if (!object)
            return;
        control.reset(createMnemoControl(object.data()));
        if (!control)
            return;
        Bam::EnginerySurface surface;
        surface.Signature = 'Z';
        control->loadParts({&surface});
        control->bindEquipment();
    }
    void send(int index, bool value, bool valid = true)
    {
        deliverVariable(manager, sensorId, index, boolValue(value), valid);
    }
    MnemoSurface &marker() const { return *control->part('Z'); }

    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QScopedPointer<EngineryObject> object;
    std::unique_ptr<MnemoControl> control;
};

std::unique_ptr<Bam::Root> projectWithPin(const QString &pin)
{
    auto root = std::make_unique<Bam::Root>();
    root->loadHeader(QStringLiteral(R"({"header": {"project": {"name": "P", "pin": "%1"}}})").arg(pin).toUtf8());
    return root;
}

} // namespace

class TestAlarmScene : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<QuorView> m_view;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<OptionsScope> m_path;

    static const Logic::Skin &skin() { return *currentSkin(); }
    void setAlarmState(SubgineryState::Enum state)
    {
        m_root->subgStates()[Bam::SubgineryType::Alarm]->setStateAndVisible(state, true);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_options->setSkin("Default");
        m_options->setLanguage("en");
        m_view = std::make_unique<QuorView>();
        m_root = std::make_unique<RootUIControl>();
        QVERIFY(currentSkin());
        QVERIFY(skin().alarm.fireSensorFill.isValid());
    }
    void init()
    {
        m_path = std::make_unique<OptionsScope>(Path::Variables);
        IntruderSensorControl::pinThrottle() = Logic::AttemptThrottle();
    }
    void cleanup()
    {
        for (SubgineryState *each : m_root->subgStates())
            each->reset();
        m_path.reset();
    }
    void cleanupTestCase()
    {
        m_root.reset();
        m_view.reset();
    }

    // Each sensor kind gets its control from the built-in table, with its
    // marker kind.
    void kindsAreComplete_data()
    {
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("markerKind");
        QTest::newRow("fire") << E::FireSensor << "FireSensorControl" << 1;
        QTest::newRow("intruder") << E::IntruderSensor << "IntruderSensorControl" << 0;
        QTest::newRow("leakage") << E::LeakageSensor << "LeakageSensorControl" << 2;
    }
    void kindsAreComplete()
    {
        QFETCH(E::Enum, type);
        QFETCH(QString, control);
        QFETCH(int, markerKind);
        QCOMPARE(mnemoControlClass(type, false), control);
        Sensor sensor(type);
        QVERIFY(sensor.control);
        QCOMPARE(QString(sensor.control->metaObject()->className()), "Quor::Ferlo::Engine::Controls::" + control);
        QCOMPARE(sensor.control->markerKind(), markerKind);
        QCOMPARE(sensor.control->drawnParts().size(), size_t(1));
        QCOMPARE(sensor.control->touchParts().size(), size_t(1));
    }

    // Fire blinks on the whole second, leakage half a second later; the
    // low tail of the curve reads 0.
    void alarmPulses_data()
    {
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<qint64>("clock");
        QTest::addColumn<double>("pulse");
        QTest::newRow("fire 250") << E::FireSensor << qint64(10250) << 1.0;
        QTest::newRow("leakage 250") << E::LeakageSensor << qint64(10250) << 1.0 / 3.0;
        QTest::newRow("fire 950 tail") << E::FireSensor << qint64(10950) << 0.0;
        QTest::newRow("fire 500") << E::FireSensor << qint64(10500) << 2.0 / 3.0;
        QTest::newRow("leakage 750") << E::LeakageSensor << qint64(10750) << 1.0;
    }
    void alarmPulses()
    {
        QFETCH(E::Enum, type);
        QFETCH(qint64, clock);
        QFETCH(double, pulse);
        Sensor sensor(type);
        sensor.send(alarmIndex, true);
        sceneClockMs = clock;
        sensor.control->updateColors();
        QVERIFY2(qAbs(sensor.control->pulseFactor() - pulse) < 0.01, qPrintable(QString::number(sensor.control->pulseFactor())));
        QVERIFY(sensor.control->isChanged()); // keeps blinking
        const QColor fill = type == E::FireSensor ? skin().alarm.fireSensorFill : skin().alarm.leakageSensorFill;
        QCOMPARE(sensor.marker().fill, fill);
        QCOMPARE(sensor.control->markerColor(), fill);
    }

    // Hidden at rest, shown in alarm, hidden again with the alarm colours
    // kept; invalid blinks in the invalid colour with a transparent fill.
    void fireAtRestAndInvalid()
    {
        Sensor sensor(E::FireSensor);
        MnemoControl &control = *sensor.control;
        sceneClockMs = 20250;
        control.updateColors();
        QCOMPARE(sensor.marker().edge, skin().lighting.lightInvalid);
        QCOMPARE(sensor.marker().fill.alpha(), 0);
        QCOMPARE(control.markerColor(), skin().lighting.lightInvalid);
        QCOMPARE(control.pulseFactor(), 1.0f);
        QVERIFY(control.isChanged());

        sensor.send(alarmIndex, false);
        control.updateColors();
        QCOMPARE(control.pulseFactor(), 0.0f);
        QVERIFY(!control.isChanged());

        sensor.send(alarmIndex, true);
        control.updateColors();
        QCOMPARE(sensor.marker().fill, skin().alarm.fireSensorFill);

        sensor.send(alarmIndex, false);
        control.updateColors();
        QCOMPARE(control.pulseFactor(), 0.0f);
        QVERIFY(!control.isChanged());
        QCOMPARE(sensor.marker().fill, skin().alarm.fireSensorFill);
        QCOMPARE(control.markerColor(), skin().alarm.fireSensorFill);
    }

    // The intruder marker by its two channels and the alarm group's state;
    // edges: whether part "Z" carries edge lines (the colour then goes to
    // the edge, the fill stays invisible).
    void intruderLooks_data()
    {
        QTest::addColumn<bool>("triggered");
        QTest::addColumn<bool>("guard");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("edges");
        QTest::addColumn<double>("pulse");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("blinks");
        const int collapsed = SubgineryState::COLLAPSED;
        const int expanded = SubgineryState::EXPANDED;
        const int alone = SubgineryState::MONOPOLY;
        QTest::newRow("armed collapsed") << false << true << collapsed << false << 1.0 << "invisible" << "border" << false;
        QTest::newRow("armed alone") << false << true << alone << false << 1.0 << "invisible" << "border" << false;
        QTest::newRow("armed edges") << false << true << expanded << true << 1.0 << "invisible" << "border" << false;
        QTest::newRow("disarmed alone") << false << false << alone << false << 0.5 << "sign" << "border" << false;
        QTest::newRow("disarmed alone edges") << false << false << alone << true << 0.5 << "sign" << "border" << false;
        QTest::newRow("disarmed expanded") << false << false << expanded << false << 1.0 << "invisible" << "invisible" << false;
        QTest::newRow("triggered disarmed") << true << false << expanded << false << 1.0 << "sign" << "" << true;
        QTest::newRow("triggered armed") << true << true << alone << false << 1.0 << "sign" << "" << true;
    }
    void intruderLooks()
    {
        QFETCH(bool, triggered);
        QFETCH(bool, guard);
        QFETCH(int, state);
        QFETCH(bool, edges);
        QFETCH(double, pulse);
        QFETCH(QString, marker);
        QFETCH(QString, part);
        QFETCH(bool, blinks);
        const auto &alarm = skin().alarm;
        const QMap<QString, QColor> colours{{"invisible", alarm.intruderSensorInvisible},
                                            {"border", alarm.intruderSensorBorder},
                                            {"sign", alarm.intruderSensorSign}};
        setAlarmState(SubgineryState::Enum(state));
        Sensor sensor(E::IntruderSensor);
        if (edges)
            sensor.marker().edgeIndices = {0, 0};
        sensor.send(triggeredIndex, triggered);
        sensor.send(guardIndex, guard);
        sceneClockMs = 30250;
        sensor.control->updateColors();
        QVERIFY2(qAbs(sensor.control->pulseFactor() - pulse) < 0.01, qPrintable(QString::number(sensor.control->pulseFactor())));
        QCOMPARE(sensor.control->markerColor(), colours.value(marker));
        QCOMPARE(sensor.control->isChanged(), blinks);
        if (blinks) {
            QCOMPARE(sensor.marker().edge, alarm.intruderSensorSign);
            sceneClockMs = 30950;
            sensor.control->updateColors();
            QCOMPARE(sensor.control->pulseFactor(), 0.0f);
        } else if (edges) {
            QCOMPARE(sensor.marker().edge, colours.value(part));
            QCOMPARE(sensor.marker().fill, alarm.intruderSensorInvisible);
        } else {
            QCOMPARE(sensor.marker().fill, colours.value(part));
        }
    }

    // Either channel unknown: the invalid edge over a transparent fill,
    // blinking.
    void intruderInvalid()
    {
        Sensor sensor(E::IntruderSensor);
        sensor.send(triggeredIndex, false); // the guard has not reported
        sceneClockMs = 40250;
        sensor.control->updateColors();
        QCOMPARE(sensor.marker().edge, skin().lighting.lightInvalid);
        QCOMPARE(sensor.marker().fill.alpha(), 0);
        QCOMPARE(sensor.control->markerColor(), skin().lighting.lightInvalid);
        QCOMPARE(sensor.control->pulseFactor(), 1.0f);
        QVERIFY(sensor.control->isChanged());
    }

    // The marker answers taps only while the alarm group is shown alone;
    // the layer fade re-evaluates it.
    void intruderPickableAlone()
    {
        setAlarmState(SubgineryState::EXPANDED);
        Sensor sensor(E::IntruderSensor);
        QVERIFY(!sensor.marker().drawFlag);
        setAlarmState(SubgineryState::MONOPOLY);
        sensor.control->updateOpacity();
        QVERIFY(sensor.marker().drawFlag);
        setAlarmState(SubgineryState::COLLAPSED);
        sensor.control->updateOpacity();
        QVERIFY(!sensor.marker().drawFlag);
    }

    // The project PIN toggles the guard through the object's send path;
    // anything else writes nothing. The variables path arms with #0 and
    // disarms with #1.
    void checkPin_data()
    {
        QTest::addColumn<QString>("projectPin");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("guard"); // -1: not yet reported
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("traffic");
        QTest::newRow("armed: disarm") << "2580" << "2580" << 1 << true << QStringList{"#1 true"};
        QTest::newRow("disarmed: arm") << "2580" << "2580" << 0 << true << QStringList{"#0 true"};
        QTest::newRow("unknown: arm") << "2580" << "2580" << -1 << true << QStringList{"#0 true"};
        QTest::newRow("wrong") << "2580" << "2581" << 1 << false << QStringList();
        QTest::newRow("longer") << "2580" << "25800" << 1 << false << QStringList();
        QTest::newRow("empty entry") << "2580" << "" << 1 << false << QStringList();
        QTest::newRow("project without pin") << "" << "" << 1 << false << QStringList();
        QTest::newRow("project without pin, digits") << "" << "0000" << 0 << false << QStringList();
    }
    void checkPin()
    {
        QFETCH(QString, projectPin);
        QFETCH(QString, entry);
        QFETCH(int, guard);
        QFETCH(bool, accepted);
        QFETCH(QStringList, traffic);
        Sensor sensor(E::IntruderSensor);
        if (guard >= 0)
            sensor.send(guardIndex, guard == 1);
        sensor.manager.clear();
        const auto root = projectWithPin(projectPin);
        auto &control = static_cast<IntruderSensorControl &>(*sensor.control);
        QCOMPARE(control.checkPinOf(root.get(), entry), accepted);
        QCOMPARE(AlarmTesting::traffic(sensor.manager), traffic);
    }

    // Three wrong tries are free; the fourth within the second is refused
    // unchecked, even with the right PIN, and after the wait it counts.
    void checkPinThrottled()
    {
        Sensor sensor(E::IntruderSensor);
        sensor.send(guardIndex, true);
        sensor.manager.clear();
        const auto root = projectWithPin("2580");
        auto &control = static_cast<IntruderSensorControl &>(*sensor.control);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!control.checkPinOf(root.get(), "1111"));
        QVERIFY(!control.checkPinOf(root.get(), "2580"));
        QVERIFY(AlarmTesting::traffic(sensor.manager).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(IntruderSensorControl::pinThrottle().allowed(), 3000);
        QVERIFY(control.checkPinOf(root.get(), "2580"));
        QCOMPARE(AlarmTesting::traffic(sensor.manager), QStringList{"#1 true"});
    }

    // The session's project decides when QML asks: without one nothing
    // matches.
    void checkPinWithoutProject()
    {
        Sensor sensor(E::IntruderSensor);
        sensor.manager.clear();
        QVERIFY(!static_cast<IntruderSensorControl &>(*sensor.control).checkPin("2580"));
        QVERIFY(AlarmTesting::traffic(sensor.manager).isEmpty());
    }
};

QTEST_MAIN(TestAlarmScene)
#include "tst_alarmscene.moc"
