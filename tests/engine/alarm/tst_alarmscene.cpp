// The fire, leakage and intruder sensor controls over real live objects and
// the recording session: the factory makes them, their marker looks read
// back without GL, the intruder marker answers taps only while the alarm
// group is shown alone, and the PIN check toggles the guard through the
// object's send path, throttled.
#include "logic/entities/alarm/alarmtesting.h"
#include "logic/entities/media/mediatesting.h"
#include "logic/entities/modeltesting.h"
#include "engine/scenefixture.h"

#include "bam/projectindex.h"
#include "engine/controls/alarm/alarmgroupguard.h"
#include "engine/controls/alarm/handlingcontrols.h"
#include "engine/modalbar.h"
#include "logic/entities/alarm/alarmobject.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/media/handlingobject.h"

#include "bam/root.h"
#include "engine/controls/alarm/accesscontrols.h"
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
#include <QQmlAbstractUrlInterceptor>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace AlarmTesting;
using Controls::IntruderSensorControl;
using Controls::DoorPhoneControl;
using Logic::Entities::DoorPhoneObject;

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

// A door or turnstile built by hand (no factory makes them) with its
// control from the built-in table and one part per key, without geometry.
template<typename T>
struct AccessEquipment
{
    AccessEquipment(E::Enum type, const char *keys) : record(sensorRecord(sensorId, type))
    {
        object = std::make_unique<T>(record.data(), EngineryShell::Providers(), &manager);
        control.reset(createMnemoControl(object.get()));
        if (!control)
            return;
        std::vector<Bam::EnginerySurface> surfaces(strlen(keys));
        std::vector<const Bam::EnginerySurface *> records;
        for (size_t i = 0; i < surfaces.size(); ++i) {
            surfaces[i].Signature = keys[i];
            records.push_back(&surfaces[i]);
        }
        control->loadParts(records);
        control->bindEquipment();
    }
    QColor fill(char key) const { return control->part(key)->fill; }
    QString drawn() const
    {
        QString keys;
        for (quint32 index : control->drawnParts())
            keys += QChar(control->meshes()[index].key);
        return keys;
    }

    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    std::unique_ptr<T> object;
    std::unique_ptr<MnemoControl> control;
};

// A door phone that records what its bar asks of the call.
class CallRecordingDoorPhone : public DoorPhoneObject
{
public:
    using DoorPhoneObject::DoorPhoneObject;
    void acceptCall() override { calls << "accept"; }
    void closeCall() override { calls << "close"; }
    void pass() override { calls << "pass"; }
    void mute() override { calls << "mute"; }
    QStringList calls;
};

// A door phone (DTMF commands or none) with its control from the table.
struct DoorPhone
{
    explicit DoorPhone(const QString &dtmf = QString())
        : record(MediaTesting::engineryRecord(sensorId, "DoorPhone", "Gate"))
    {
        object = std::make_unique<CallRecordingDoorPhone>(record.data(), EngineryShell::Providers(), dtmf, QString(),
                                                          QSharedPointer<Logic::Entities::CameraObject>(), &manager);
    }
    ~DoorPhone()
    {
        if (ModalBar *open = bar())
            delete open;
    }
    DoorPhoneControl *bind()
    {
        control.reset(createMnemoControl(object.get()));
        control->loadParts({});
        control->bindEquipment();
        return phoneControl();
    }
    DoorPhoneControl *phoneControl() const { return qobject_cast<DoorPhoneControl *>(control.get()); }
    ModalBar *bar() const { return control ? phoneControl()->bar() : nullptr; }

    RecordingManager manager;
    MediaTesting::RingRecorder rings;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    std::unique_ptr<CallRecordingDoorPhone> object;
    std::unique_ptr<MnemoControl> control;
};

// Sends the door-phone bar's file nowhere, so that making it fails.
class MissingDoorPhoneBar : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile && url.path().endsWith(QLatin1String("DoorPhoneBar.qml")))
            return QUrl(QStringLiteral("qrc:/Classic/Nowhere/DoorPhoneBar.qml"));
        return url;
    }
};

// A client-side model of a project, for the handling groups' cameras.
struct HandlingModel
{
    explicit HandlingModel(const ModelTesting::ProjectJson &project)
    {
        root = project.root();
        index = std::make_unique<Bam::ProjectIndex>(root, QString());
        entities = std::make_unique<Logic::Entities::FRLEntities>(&manager, nullptr, nullptr, project.id,
                                                                  Logic::Entities::EntityCreators::global());
        entities->build(*root, *index);
    }
    std::vector<Logic::Entities::SubgineryShell *> groups(const QVector<int> &ids) const
    {
        std::vector<Logic::Entities::SubgineryShell *> list;
        for (int id : ids)
            list.push_back(entities->subginery(id).data());
        return list;
    }
    Logic::Entities::CameraObject *camera(int id) const
    {
        return qobject_cast<Logic::Entities::CameraObject *>(entities->findEnginery(id));
    }

    RecordingManager manager;
    QSharedDataPointer<Bam::Root> root;
    std::unique_ptr<Bam::ProjectIndex> index;
    std::unique_ptr<Logic::Entities::FRLEntities> entities;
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
    bool m_doorPhoneBarsMade = false;

    static const Logic::Skin &skin() { return *currentSkin(); }
    static ModalBar *makeBar(const char *name, const QVariantMap &options)
    {
        return RootUIControl::instance()->createBar(QString::fromLatin1(name), options);
    }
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
        QTest::newRow("door") << E::Door << "DoorControl" << -1;
        QTest::newRow("turnstile") << E::Turnstile << "TurnstileControl" << -1;
        QTest::newRow("camera") << E::Camera << "CameraControl" << -1;
        QTest::newRow("door phone") << E::DoorPhone << "DoorPhoneControl" << -1;
    }
    void kindsAreComplete()
    {
        QFETCH(E::Enum, type);
        QFETCH(QString, control);
        QFETCH(int, markerKind);
        QCOMPARE(mnemoControlClass(type, false), control);
        QVERIFY(MnemoControlCreators::global().has(control));
        if (markerKind < 0)
            return;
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

    // A door shows its leaf while the second flag is clear and its
    // indicators by the first; a tap resets the door and the next update
    // turns the indicators green. A card event alone changes nothing.
    void doorLooks()
    {
        using Logic::Entities::DoorObject;
        AccessEquipment<DoorObject> door(E::Door, "BIOC");
        QVERIFY(door.control);
        QCOMPARE(QString(door.control->metaObject()->className()), QString("Quor::Ferlo::Engine::Controls::DoorControl"));
        QCOMPARE(door.drawn(), QString("BIO"));
        QCOMPARE(door.control->touchParts().size(), size_t(4));
        const auto &access = skin().access;

        door.object->setFlags(false, false);
        QVERIFY(door.control->isChanged());
        door.control->updateColors();
        QVERIFY(!door.control->isChanged());
        QCOMPARE(door.fill('B'), access.doorRed2);
        QCOMPARE(door.fill('I'), access.doorGreen);
        QCOMPARE(door.fill('O'), access.doorGreen);

        door.object->setFlags(true, true);
        door.control->updateColors();
        QCOMPARE(door.fill('B'), access.invisible);
        QCOMPARE(door.fill('I'), access.doorRed2);
        QCOMPARE(door.fill('O'), access.doorRed2);

        door.object->firstCard()->parse("VALID#Ann#Lee#M#42#");
        QVERIFY(!door.control->isChanged());

        door.control->tap('B');
        QVERIFY(!door.object->flags().first);
        QVERIFY(door.control->isChanged());
        door.control->updateColors();
        QCOMPARE(door.fill('I'), access.doorGreen);
        QCOMPARE(door.fill('B'), access.invisible);

        // Unbound, the door's changes no longer reach the control.
        door.control->unbindEquipment();
        door.control->updateColors();
        door.object->setFlags(true, false);
        QVERIFY(!door.control->isChanged());
    }

    // The turnstile's six parts by its four flags.
    void turnstileLooks_data()
    {
        QTest::addColumn<QVector<bool>>("flags");
        QTest::addColumn<QStringList>("fills"); // F E A B I O
        QTest::newRow("none") << QVector<bool>{false, false, false, false}
                              << QStringList{"gateRed", "invisible", "invisible", "red2", "green", "green"};
        QTest::newRow("fourth") << QVector<bool>{false, false, false, true}
                                << QStringList{"gateGreen", "invisible", "green", "invisible", "green", "green"};
        QTest::newRow("third") << QVector<bool>{false, false, true, false}
                               << QStringList{"gateGreen", "green", "invisible", "invisible", "green", "green"};
        QTest::newRow("first and second") << QVector<bool>{true, true, false, false}
                                          << QStringList{"gateRed", "invisible", "invisible", "red2", "red", "red"};
    }
    void turnstileLooks()
    {
        QFETCH(QVector<bool>, flags);
        QFETCH(QStringList, fills);
        const auto &access = skin().access;
        const QMap<QString, QColor> colours{{"gateRed", access.turnstileGateRed}, {"gateGreen", access.turnstileGateGreen},
                                            {"green", access.turnstileGreen}, {"red", access.turnstileRed},
                                            {"red2", access.turnstileRed2}, {"invisible", access.invisible}};
        using Logic::Entities::TurnstileObject;
        AccessEquipment<TurnstileObject> turnstile(E::Turnstile, "FEABIOC");
        QVERIFY(turnstile.control);
        QCOMPARE(turnstile.drawn(), QString("FEABIO"));
        QCOMPARE(turnstile.control->touchParts().size(), size_t(7));
        turnstile.object->setFlags(flags[0], flags[1], flags[2], flags[3]);
        turnstile.control->updateColors();
        QVERIFY(!turnstile.control->isChanged());
        const char keys[] = "FEABIO";
        for (int i = 0; i < 6; ++i)
            QVERIFY2(turnstile.fill(keys[i]) == colours.value(fills[i]), keys + i);
        // A tap reaches the door interface, which a turnstile ignores.
        turnstile.control->tap('F');
        QCOMPARE(turnstile.object->flags().first, flags[0]);
    }

    // Bound to a ringing door phone whose event was opened: the bar opens,
    // the ring stops and the mark goes. Ringing without the mark, or the
    // mark while idle, opens nothing.
    void doorPhoneBind_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("opens");
        QTest::newRow("ringing, marked") << int(DoorPhoneObject::Incoming) << true << true;
        QTest::newRow("ringing") << int(DoorPhoneObject::Incoming) << false << false;
        QTest::newRow("idle, marked") << int(DoorPhoneObject::Idle) << true << false;
        QTest::newRow("in a call, marked") << int(DoorPhoneObject::Connected) << true << false;
    }
    void doorPhoneBind()
    {
        QFETCH(int, state);
        QFETCH(bool, marked);
        QFETCH(bool, opens);
        DoorPhone phone;
        phone.object->setState(state);
        if (marked)
            phone.object->messageAccepted();
        phone.rings.calls.clear();
        DoorPhoneControl *control = phone.bind();
        m_doorPhoneBarsMade = true;
        QCOMPARE(control->bar() != nullptr, opens);
        if (!opens)
            return;
        QCOMPARE(phone.rings.calls, QStringList{"stop"});
        QVERIFY(!phone.object->isMessageNavigated());
        QCOMPARE(control->bar()->property("callState").toInt(), int(DoorPhoneObject::Incoming));
        QVERIFY(control->bar()->property("ringing").toBool());
    }

    // The events bar opens the door phone's bar in any state; the bar
    // follows the call state, shows the open-door button only in a call
    // with DTMF commands, and passes its buttons to the door phone. A
    // second event while it is open refreshes the same bar.
    void doorPhoneBar_data()
    {
        QTest::addColumn<QString>("dtmf");
        QTest::newRow("with dtmf") << "*1#";
        QTest::newRow("without dtmf") << "";
    }
    void doorPhoneBar()
    {
        QFETCH(QString, dtmf);
        DoorPhone phone(dtmf);
        DoorPhoneControl *control = phone.bind();
        phone.object->setState(DoorPhoneObject::Idle);
        phone.object->messageAccepted();
        QPointer<ModalBar> bar = control->bar();
        QVERIFY(bar);
        QCOMPARE(bar->property("hasDtfm").toBool(), !dtmf.isEmpty());
        QCOMPARE(bar->property("callState").toInt(), 0);
        QVERIFY(!bar->property("ringing").toBool());
        QVERIFY(!bar->property("canOpenDoor").toBool());

        phone.object->setState(DoorPhoneObject::Incoming);
        QVERIFY(bar->property("ringing").toBool());
        QVERIFY(!bar->property("canOpenDoor").toBool());
        phone.object->setState(DoorPhoneObject::Connected);
        QVERIFY(!bar->property("ringing").toBool());
        QCOMPARE(bar->property("canOpenDoor").toBool(), !dtmf.isEmpty());

        phone.object->messageAccepted();
        QCOMPARE(control->bar(), bar.data());

        QVERIFY(QMetaObject::invokeMethod(bar, "answer"));
        QVERIFY(QMetaObject::invokeMethod(bar, "pass"));
        QVERIFY(QMetaObject::invokeMethod(bar, "mute"));
        QCOMPARE(phone.object->calls, (QStringList{"accept", "pass", "mute"}));
    }

    // Closing during a call hangs up; otherwise it only stops the ring.
    // Afterwards the call state reaches the old bar no more.
    void doorPhoneClosed_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("in a call") << int(DoorPhoneObject::Connected) << QStringList{"close"};
        QTest::newRow("ringing") << int(DoorPhoneObject::Incoming) << QStringList();
        QTest::newRow("idle") << int(DoorPhoneObject::Idle) << QStringList();
    }
    void doorPhoneClosed()
    {
        QFETCH(int, state);
        QFETCH(QStringList, calls);
        DoorPhone phone;
        DoorPhoneControl *control = phone.bind();
        phone.object->setState(state);
        phone.object->messageAccepted();
        QPointer<ModalBar> bar = control->bar();
        QVERIFY(bar);
        phone.rings.calls.clear();
        control->closed();
        QCOMPARE(phone.object->calls, calls);
        QCOMPARE(phone.rings.calls.last(), QString("stop"));
        QVERIFY(!control->bar());
        phone.object->setState(state == DoorPhoneObject::Incoming ? DoorPhoneObject::Idle : DoorPhoneObject::Incoming);
        QCOMPARE(bar->property("callState").toInt(), state);
        delete bar.data();
    }

    // The scene never picks a door phone; a tap (for a door phone a model
    // draws anyway) answers the event and opens the bar.
    void doorPhoneScene()
    {
        DoorPhone phone;
        DoorPhoneControl *control = phone.bind();
        QVERIFY(control->drawnParts().empty());
        QVERIFY(control->touchParts().empty());
        phone.object->setState(DoorPhoneObject::Incoming);
        phone.rings.calls.clear();
        control->tap('Z');
        QVERIFY(control->bar());
        QCOMPARE(phone.rings.calls, QStringList{"stop"});
    }

    // The viewer's list: the last handling group's cameras, in its order;
    // none without a group; a camera missing from the list starts at 0.
    void cameraLists()
    {
        ModelTesting::ProjectJson project;
        project.engineries = {
            ModelTesting::enginery(1, "Camera"), ModelTesting::enginery(2, "Camera"),
            ModelTesting::enginery(3, "Camera"), ModelTesting::enginery(4, "IntruderSensor"),
        };
        project.subgineries = {ModelTesting::subginery(40, "Handling", 1, {1, 2}),
                               ModelTesting::subginery(41, "Handling", 1, {3}),
                               ModelTesting::subginery(42, "Alarm", 1, {4})};
        HandlingModel model(project);
        using Controls::CameraControl;
        const auto last = CameraControl::locationCameras(model.groups({40, 41, 42}));
        QCOMPARE(last, std::vector<Logic::Entities::CameraObject *>{model.camera(3)});
        const auto first = CameraControl::locationCameras(model.groups({41, 40}));
        QCOMPARE(int(first.size()), 2);
        QVERIFY(CameraControl::locationCameras(model.groups({42})).empty());
        QCOMPARE(CameraControl::cameraIndex(first, model.camera(2)), 1);
        QCOMPARE(CameraControl::cameraIndex(first, model.camera(3)), 0);
        QCOMPARE(CameraControl::cameraIndex({}, model.camera(3)), 0);
    }

    // The viewer: a page per camera, the caption naming the current one,
    // "Camera" without any.
    void cameraViewerBar()
    {
        ModelTesting::ProjectJson project;
        project.engineries = {ModelTesting::enginery(1, "Camera"), ModelTesting::enginery(2, "Camera")};
        HandlingModel model(project);
        const auto open = [](const QVariantList &cameras, int current) {
            return makeBar(Controls::CameraControl::viewerName,
                             {{"cameras", cameras}, {"current", current}});
        };
        std::unique_ptr<ModalBar> empty(open({}, 0));
        QVERIFY(empty);
        QCOMPARE(empty->property("count").toInt(), 0);
        QCOMPARE(empty->property("caption").toString(), QString("Camera"));
        const QVariantList two{QVariant::fromValue<QObject *>(model.camera(1)),
                               QVariant::fromValue<QObject *>(model.camera(2))};
        std::unique_ptr<ModalBar> viewer(open(two, 1));
        QVERIFY(viewer);
        QCOMPARE(viewer->property("count").toInt(), 2);
        QCOMPARE(viewer->property("caption").toString(), model.camera(2)->name());
        viewer->setProperty("current", 0);
        QCOMPARE(viewer->property("caption").toString(), model.camera(1)->name());
    }

    // The side bar's arm and disarm go through the same PIN check and
    // throttle, then write the group guard (variables: #0 arms all, #2
    // disarms all).
    void groupGuard_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("arm");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("traffic");
        QTest::newRow("arm") << "2580" << true << true << QStringList{"#0 true"};
        QTest::newRow("disarm") << "2580" << false << true << QStringList{"#2 true"};
        QTest::newRow("wrong") << "2581" << true << false << QStringList();
        QTest::newRow("empty") << "" << false << false << QStringList();
    }
    void groupGuard()
    {
        QFETCH(QString, entry);
        QFETCH(bool, arm);
        QFETCH(bool, accepted);
        QFETCH(QStringList, traffic);
        RecordingManager manager;
        const auto sensor = sensorRecord(sensorId, E::IntruderSensor);
        QScopedPointer<EngineryObject> member(makeObject(*sensor, &manager));
        const auto group = groupRecord(60, Bam::SubgineryType::Alarm, {sensorId});
        QVector<QSharedPointer<EngineryShell>> members{QSharedPointer<EngineryShell>(member.take())};
        Logic::Entities::AlarmObject alarm(group.data(), members, &manager);
        manager.clear();
        Controls::AlarmGroupGuard guard;
        const auto root = projectWithPin("2580");
        QVERIFY(!guard.checkPinOf(root.get(), "2580")); // no group yet
        guard.setGroup(&alarm);
        guard.setArm(arm);
        QCOMPARE(guard.checkPinOf(root.get(), entry), accepted);
        QCOMPARE(AlarmTesting::traffic(manager), traffic);
    }

    // A bar that cannot be made: nothing is connected, set or opened. The
    // engine keeps what it compiled, so only a process that made no
    // door-phone bar yet can fail to make one (ctest runs this alone too).
    void doorPhoneWithoutBar()
    {
        if (m_doorPhoneBarsMade)
            QSKIP("a door-phone bar was made already; see test_engine_alarmscene_nobar");
        DoorPhone phone;
        DoorPhoneControl *control = phone.bind();
        QVERIFY(control);
        MissingDoorPhoneBar interceptor;
        m_view->setUrlInterceptor(&interceptor);
        phone.object->messageAccepted();
        m_view->setUrlInterceptor(nullptr);
        QVERIFY(!control->bar());
        control->closed();
        QCOMPARE(phone.object->calls, QStringList());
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

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAlarmScene)
#include "tst_alarmscene.moc"
