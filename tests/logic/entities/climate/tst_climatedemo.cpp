// Climate kinds end to end: the client-side objects of the embedded demo
// project against the real controller session, answered in the same process
// by the demo couples behind the gateway service (items and variables); then
// against a controller on loopback TCP speaking the framed protocol.
#include "../demosession.h"
#include "climatetesting.h"

#include "bam/projectindex.h"
#include "bam/root.h"
#include "logic/entities/climate/airfilter.h"
#include "logic/entities/climate/airsubginery.h"
#include "logic/entities/climate/climategroupobject.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/climate/electricairheaterobject.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/recuperatorobject.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/climate/tmpsensor.h"
#include "logic/entities/climate/ventilationunitobject.h"
#include "logic/entities/climate/waterairobjects.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lbkentities.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"

#include "support/messagecapture.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"
#include "synchronizer/fakecontroller.h"

#include <QDataStream>
#include <QFile>
#include <QHostAddress>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ClimateTesting;
using Synchronizer::LKiroSession;
using Synchronizer::ProjectType;
using Synchronizer::SessionOptions;
using Synchronizer::VariableManager;

using DemoSession::ClientModel;
using DemoSession::demoArchive;
using DemoSession::pathParams;

namespace {

// Milliseconds, as QTRY_* takes them. It is an upper limit, not a delay: a wait ends as soon as
// its condition holds, so raising it only slows runs that fail.
constexpr int longWait = 20000;
// The demo project's climate engineries (tools/demoproject).
enum DemoId {
    // These numbers are the entity ids of the project archive. They serve both to look up client
    // objects and to check the ids packed into variable keys, so they must follow the archive when
    // it changes.
    Temperature = 231,
    Thermostat = 232,
    Fan = 233,
    HeatedFloor = 234,
    Thermostat201 = 265,
    Humidifier = 303,
};

// The demo project's air equipment.
enum AirDemoId {
    // Ventilation is the id of a subginery and is looked up through subginery(); the units and
    // parts above it are engineries. airDemo() also relies on the ids from SecondUnit on being
    // consecutive.
    FirstUnit = 291,
    Heater = 296,
    SecondUnit = 330,
    RotorRecuperator = 331,
    CoolantRecuperator = 332,
    BypassRecuperator = 333,
    ExhaustFilter = 334,
    Cooler = 335,
    ElectricHeater = 336,
    FrostThermostat = 337,
    Ventilation = 411,
};

// A write of a unit's value as QML makes it.
void writeFromQml(QObject *object, const QString &assignment)
{
    // A fresh engine per call keeps the writes independent of one another. The object is known to
    // the expression as "device" and stays owned by the caller, since a context property takes no
    // ownership.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("device"), object);
    QQmlExpression expression(engine.rootContext(), nullptr, assignment);
    expression.evaluate();
    // QVERIFY2 returns from this helper only. A failed expression marks the test as failed, yet
    // the calling test function goes on with its next line.
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
}

} // namespace

// The environment is shared by the test functions, while each of them builds its own session. The
// options that a test installs are global, so they have to be undone between tests.
class TestClimateDemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<DemoSession::Environment> m_demo;

private slots:
    void initTestCase()
    {
        m_demo = std::make_unique<DemoSession::Environment>();
        // A failure in initTestCase() makes Qt Test skip the test functions, so a missing archive
        // shows up here once instead of as a timeout in each of them.
        QVERIFY(!demoArchive().isEmpty());
    }

    void cleanupTestCase() { m_demo.reset(); }

    // Qt Test runs this after a failed test as well, so option providers installed by a test that
    // returned early do not reach the next one.
    void cleanup() { DemoSession::Environment::resetOptions(); }

    // A QML write of the set-point comes back from the thermostat's couple:
    // with items the acknowledgement no earlier than 10 ms, then the state
    // stamped 40 ms ahead with the same request (the pending request is
    // released); with variables through the command and state variables.
    // Every climate kind of the demo is valid from the initial state on.
    void demoAnswers_data()
    {
        QTest::addColumn<bool>("items");
        QTest::newRow("items") << true;
        QTest::newRow("variables") << false;
    }
    void demoAnswers()
    {
        QFETCH(bool, items);
        // Declared before the session and the model, so it is destroyed after them and the chosen
        // packet setting holds for their whole life.
        OptionsScope scope(items);
        SessionOptions::setProvider([] { return SessionOptions(); });
        LKiroSession session;
        // The model is attached before the start, so it is in place when the session becomes
        // ready. It refers to the session and, being declared later, is destroyed first.
        ClientModel model(session);
        DemoSession::startDemo(session);
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);

        auto *thermostat = model.as<ThermoregulatorObject>(Thermostat);
        QVERIFY(thermostat);
        for (int id : {Temperature, Thermostat, Fan, HeatedFloor, Thermostat201, Humidifier}) {
            // A missing entity fails here under its own id, before the pointer is used. The
            // validity below has to be waited for, because the initial state arrives through the
            // event loop.
            QVERIFY2(model.entities->findEnginery(id), qPrintable(QString::number(id)));
            QTRY_VERIFY2_WITH_TIMEOUT(model.entities->findEnginery(id)->isValid(), qPrintable(QString::number(id)),
                                      longWait);
        }
        // Set-points are hundredths of a kelvin: 29815 is 298.15 K, which is 25 °C. The write
        // below asks for 29315, or 20 °C, so the answer cannot be mistaken for the starting value.
        QCOMPARE(thermostat->targetTemp()->stored().value, quint16(29815));

        IStoredChannelProp *target = thermostat->targetTemp();
        QDateTime acknowledged;
        // Only the first change with a request still pending is noted. The final state releases
        // the request, so pendingCount() is what tells the acknowledgement from the answer. The
        // connection must exist before the write, or the acknowledgement could be missed.
        QObject::connect(target, &QMutable::changed, target, [&acknowledged, target](bool) {
            if (target->pendingCount() > 0 && acknowledged.isNull())
                acknowledged = QDateTime::currentDateTime();
        });
        const QDateTime sent = QDateTime::currentDateTime();
        writeFromQml(thermostat, "device.targetTemp.value = 29315");
        QTRY_COMPARE_WITH_TIMEOUT(thermostat->targetTemp()->stored().value, quint16(29315), longWait);
        const QDateTime arrived = QDateTime::currentDateTime();
        QCOMPARE(target->state(), StoreType::IsValid);
        QVERIFY(thermostat->isValid());
        if (items) {
            QVERIFY(!acknowledged.isNull());
            QVERIFY2(sent.msecsTo(acknowledged) >= 10, qPrintable(QString::number(sent.msecsTo(acknowledged))));
            const QDateTime stamp = thermostat->targetTemp()->stored().timestamp();
            // sent was taken before the write and arrived after the value was seen, so the stamp
            // has to lie between them. A stamp still in the future at arrival would fail the upper
            // bound.
            QVERIFY2(stamp >= sent.addMSecs(40) && stamp <= arrived, qPrintable(stamp.toString(Qt::ISODateWithMs)));
            QCOMPARE(target->pendingCount(), 0);
        }

        // The second thermostat's presets lack Auto: its couple reports the
        // preset it starts with as inconsistent.
        auto *second = model.as<ThermoregulatorObject>(Thermostat201);
        QCOMPARE(second->preset()->stored().value, Bam::Preset::Auto);
        if (items)
            QVERIFY(second->preset()->stored().isInconsistent());
        // 64 is the Comfort flag (1 << 6). Masking it with the presets on offer yields 64 only if
        // this thermostat has Comfort; otherwise the expression writes 0 and the wait below fails.
        writeFromQml(second, "device.preset.value = device.presets & 64");
        QTRY_COMPARE_WITH_TIMEOUT(second->preset()->stored().value, Bam::Preset::Comfort, longWait);

        // The switch-only kinds switch; the humidifier's unit answers alone.
        for (int id : {Fan, HeatedFloor, Humidifier}) {
            auto *device = model.as<OnOffObject>(id);
            QVERIFY(device);
            // The opposite of the present state is written, so the loop does not depend on how the
            // demo starts a device, and a stored value that changes can only come from an answer.
            const bool was = device->on()->stored().value;
            writeFromQml(device, was ? "device.on.value = false" : "device.on.value = true");
            QTRY_COMPARE_WITH_TIMEOUT(device->on()->stored().value, !was, longWait);
        }

        // The temperature walks in demo mode.
        auto *sensor = model.as<TmpSensorObject>(Temperature);
        // Timestamps are compared rather than temperatures, because a new reading may carry the
        // same value as the last one.
        const QDateTime first = sensor->temperature()->stored().timestamp();
        QTRY_VERIFY_WITH_TIMEOUT(sensor->temperature()->stored().timestamp() > first, longWait);
        const quint16 degrees = sensor->temperature()->stored().value;
        // In hundredths of a kelvin the limits are 10 °C (28315) and 30 °C (30315).
        QVERIFY2(degrees >= 28315 && degrees <= 30315, qPrintable(QString::number(degrees)));

        // The client objects are released while the session is still running; only then is it
        // stopped.
        model.entities.clear();
        session.kpzStop();
    }

    // The second air-handling unit and its parts against their demo couples,
    // which answer items whatever the packet setting: the unit starts off at
    // 10.00 °C, Auto, None, Low, without failure or schedule, local, with
    // voltage; switching it on is acknowledged 300 ms and answered 1200 ms
    // ahead under the same request. The parts report fixed values, the
    // electric heater takes its level, and the air group lists both units.
    void airDemo_data()
    {
        QTest::addColumn<bool>("items");
        QTest::newRow("items") << true;
        QTest::newRow("variables") << false;
    }
    void airDemo()
    {
        QFETCH(bool, items);
        OptionsScope scope(items);
        SessionOptions::setProvider([] { return SessionOptions(); });
        LKiroSession session;
        ClientModel model(session);
        DemoSession::startDemo(session);
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);

        auto *unit = model.as<VentilationUnitObject>(SecondUnit);
        QVERIFY(unit);
        QStringList parts;
        for (const auto &part : *unit->components())
            parts << QString::number(part->id());
        // The order counts, not just the set: 363 is followed by 340, so sorting the ids would
        // break the comparison.
        QCOMPARE(parts, QStringList({"331", "332", "333", "334", "335", "336", "337", "361", "362", "363", "340", "341"}));
        // The range 330 to 341 covers the unit and its parts in that span, and also 338 and 339,
        // which are not among the unit's components. Components 361 to 363 lie outside it and are
        // not waited for.
        for (int id = SecondUnit; id <= 341; ++id)
            QTRY_VERIFY2_WITH_TIMEOUT(model.object(id)->isValid(), qPrintable(QString::number(id)), longWait);
        QVERIFY(!unit->on()->stored().value);
        QCOMPARE(unit->targetTemperature()->stored().value, quint16(28315));
        QCOMPARE(unit->operationMode()->stored().value, Zenkot::OperationMode::Auto);
        QCOMPARE(unit->thermalMode()->stored().value, Zenkot::ThermalMode::None);
        QCOMPARE(unit->fanSpeed()->stored().value, Zenkot::FanSpeed::Low);
        QCOMPARE(unit->status()->stored().value, Zenkot::RunStatus::None);
        for (auto *flag : {unit->failure(), unit->scheduled(), unit->remote(), unit->noInputVoltage()}) {
            // A value that was never received could also read as false, so the state is checked
            // first to show that the flag really arrived.
            QCOMPARE(flag->state(), StoreType::IsValid);
            QVERIFY(!flag->stored().value);
        }

        IStoredChannelProp *on = unit->on();
        QDateTime acknowledged;
        QObject::connect(on, &QMutable::changed, on, [&acknowledged, on](bool) {
            if (on->pendingCount() > 0 && acknowledged.isNull())
                acknowledged = QDateTime::currentDateTime();
        });
        const QDateTime sent = QDateTime::currentDateTime();
        writeFromQml(unit, "device.on.value = true");
        // The write only sends a request. The stored value stays as it was until the answer comes
        // in through the event loop, which has not run since the write.
        QVERIFY(!unit->on()->stored().value);
        QTRY_VERIFY_WITH_TIMEOUT(unit->on()->stored().value, longWait);
        QVERIFY(!acknowledged.isNull());
        QVERIFY2(sent.msecsTo(acknowledged) >= 300, qPrintable(QString::number(sent.msecsTo(acknowledged))));
        QVERIFY(unit->on()->stored().timestamp() >= sent.addMSecs(1200));
        QCOMPARE(on->pendingCount(), 0);
        QVERIFY(unit->isValid());
        // Nothing links the values.
        QCOMPARE(unit->status()->stored().value, Zenkot::RunStatus::None);

        // Folds a recuperator into one number for the comparisons below: -1 for a missing object
        // or a freezing threat, -2 for an active recuperator that is off, otherwise its level. A
        // recuperator without an active part is read through its bypass level instead.
        const auto levelOf = [&model](int id) {
            auto *recuperator = model.as<RecuperatorObject>(id);
            if (!recuperator || recuperator->freezingThreat()->stored().value)
                return -1;
            if (auto *active = recuperator->activeRecuperator())
                return active->on()->stored().value ? int(active->recuperationLevel()->stored().value) : -2;
            return int(recuperator->bypassRecuperator()->bypassLevel()->stored().value);
        };
        QCOMPARE(levelOf(RotorRecuperator), 9100);
        QCOMPARE(levelOf(CoolantRecuperator), 8700);
        QCOMPARE(levelOf(BypassRecuperator), 8300);
        QCOMPARE(model.as<WaterAirHeaterObject>(Heater)->status()->stored().value, Zenkot::WAHStatus::None);
        QCOMPARE(model.as<WaterAirCoolerObject>(Cooler)->status()->stored().value, Zenkot::WACStatus::None);
        QVERIFY(!model.as<AirFilterObject>(ExhaustFilter)->dirty()->stored().value);
        auto *thermostat = model.object(FrostThermostat);
        // The name has to match the declared property exactly. An unknown name yields an invalid
        // QVariant, and with it a null channel. Only the arrival of the value is checked, not
        // whether the thermostat has tripped.
        QCOMPARE(thermostat->property("triggeried").value<IStoredChannelProp *>()->state(), StoreType::IsValid);

        auto *heater = model.as<ElectricAirHeaterObject>(ElectricHeater);
        writeFromQml(heater, "device.powerLevel.value = 12000");
        QTRY_COMPARE_WITH_TIMEOUT(heater->powerLevel()->stored().value, quint16(12000), longWait);

        const auto air = model.entities->subginery(Ventilation).dynamicCast<AirObject>();
        QVERIFY(air);
        QStringList units;
        for (QObject *found : air->ventilationUnits())
            units << QString::number(qobject_cast<IEntity *>(found)->id());
        // Only membership matters here, so the ids are sorted first. Sorting them as strings works
        // because both have three digits.
        units.sort();
        QCOMPARE(units, QStringList({"291", "330"}));
        QVERIFY(model.object(FirstUnit)->isValid());

        model.entities.clear();
        session.kpzStop();
    }

    // Over a private mosquitto speaking Tolvex, the air group asks for its
    // state topic at its first acquire and gives it back at its last, once
    // each, as the broker's log shows.
    void airGroupOnABroker()
    {
        // Entity options and session options are two separate sets, and both have to select MQTT
        // with Tolvex: this one for the air group, the one below for the session that carries its
        // topics.
        OptionsScope scope(EntityOptions::MQTT, true, true);
        SessionOptions::setProvider([] {
            SessionOptions options;
            options.projectSrc = SessionOptions::MQTT;
            options.useTolvexProto = true;
            return options;
        });
        QTemporaryDir dir;
        const QString archive = dir.filePath("demo.kpz");
        {
            // The inner scope closes the file, which flushes it, before the broker's client reads
            // the archive by its path.
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(demoArchive());
        }
        const QString log = dir.filePath("broker.log");
        TestSupport::PrivateBroker::Options options;
        options.extraConfig = QStringLiteral("log_type all\nlog_dest file %1\n").arg(log);
        TestSupport::PrivateBroker broker(options);
        QVERIFY(broker.start());
        // "-r" makes the message retained, so the broker still hands the archive to a session that
        // connects after it was published.
        QVERIFY(broker.publish({"-t", "Project/77/Kpz", "-f", archive, "-r"}));
        // The file is read afresh on each call, because the broker keeps appending to it. A log
        // that cannot be opened counts as 0, which lets the waits below simply try again.
        const auto count = [&log](const QString &text) {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).count(text) : 0;
        };

        LKiroSession session;
        QJsonObject json = entityJson(79, "Air", "Air");
        json.insert("locationID", 79);
        const auto groupRecord = record<Bam::Subginery>(json);
        EngineryList members, units;
        AirObject air(groupRecord.data(), members, units, &session);
        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            // The block is read back by position, so the types and their order matter: the URL,
            // then a 32-bit int, then a bool.
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(ProjectType::broker, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), longWait);
        const auto topics = session.mqttManager();
        QVERIFY(topics);
        // Fixes the project id, so the topic expected below can be written out with 12 in it.
        topics->setProjectId(12);
        {
            // The user count goes 1, 2, 1 under the lock. It never returns to 0, so the topic must
            // still be held afterwards.
            QMutexLocker lock(air.variableMutex());
            air.subscribe();
            air.subscribe();
            air.unsubscribe();
        }
        const QString topic = QStringLiteral("Tolvex/State/12/Location/79/Air/#");
        QCOMPARE(air.subscribedTopics(), QStringList{topic});
        // A later request marks the point by which the group's would show.
        topics->subscribeRemote({QStringLiteral("Marker/#")});
        QTRY_VERIFY_WITH_TIMEOUT(count(QStringLiteral("\tMarker/#")) == 1, longWait);
        // The log shows a subscription as the topic followed by its QoS, and an unsubscription as
        // the bare topic at the end of a line. The two patterns therefore count requests and
        // releases separately.
        QCOMPARE(count('\t' + topic + " (QoS"), 1);
        QCOMPARE(count('\t' + topic + '\n'), 0);
        {
            QMutexLocker lock(air.variableMutex());
            air.unsubscribe();
        }
        topics->subscribeRemote({QStringLiteral("Second/#")});
        QTRY_VERIFY_WITH_TIMEOUT(count(QStringLiteral("\tSecond/#")) == 1, longWait);
        QCOMPARE(count('\t' + topic + '\n'), 1);
        QCOMPARE(count('\t' + topic + " (QoS"), 1);
        session.kpzStop();
    }

    // A controller on loopback TCP: the commands arrive as command variables;
    // its bool and int states reach the units, a string where a number
    // belongs is reported and leaves the unit as it was.
    void tcpController()
    {
        OptionsScope scope(EntityOptions::Nesk, true, true);
        SessionOptions::setProvider([] {
            SessionOptions options;
            options.projectSrc = SessionOptions::Nesk;
            return options;
        });
        FakeKiro::Controller controller;
        controller.archive = demoArchive();
        controller.archiveHash = 4321;
        LKiroSession session;
        ClientModel model(session);
        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            // The cast keeps the 16 bits of the port: 50000 goes out as -15536, which is the same
            // two bytes.
            stream << QHostAddress(QHostAddress::LocalHost) << qint16(controller.port()) << false;
        }
        session.kpzStart(ProjectType::server, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);
        auto *thermostat = model.as<ThermoregulatorObject>(Thermostat);
        QVERIFY(thermostat);

        writeFromQml(thermostat, "device.on.value = true");
        writeFromQml(thermostat, "device.targetTemp.value = 29315");
        writeFromQml(thermostat, "device.preset.value = 64");
        QTRY_COMPARE_WITH_TIMEOUT(controller.ofType(FakeKiro::COMMAND_REQ).size(), 3, longWait);
        QStringList commands;
        for (const FakeKiro::Received &packet : controller.ofType(FakeKiro::COMMAND_REQ)) {
            for (const QVariantMap &command : packet.variables) {
                const quint32 key = command.value("key").toUInt();
                // A variable key packs the entity id with the variable's index, and the two are
                // taken apart to check them separately. In the expected list the preset flag 64
                // has become its bit position, 6.
                QCOMPARE(VariableManager::keyEntityId(key), int(Thermostat));
                commands << QStringLiteral("#%1 %2").arg(VariableManager::keyIndex(key)).arg(command.value("value").toString());
            }
        }
        QCOMPARE(commands, QStringList({"#0 true", "#3 29315", "#5 6"}));
        QCOMPARE(thermostat->on()->state(), StoreType::IsEmpty);

        // Created before the packet is sent, so the warning about the string variable cannot slip
        // by.
        TestSupport::MessageCapture messages;
        controller.send(FakeKiro::Frame(controller.nextSeq(), FakeKiro::STATE_IND)
                            .int32(3)
                            .boolVariable(VariableManager::makeKey(Thermostat, 2), true)
                            .intVariable(VariableManager::makeKey(Thermostat, 4), 29615)
                            .stringVariable(VariableManager::makeKey(Thermostat, 6), QStringLiteral("Comfort")));
        // The good values are awaited first and the warning separately, since the string is the
        // last of the three variables and may be handled after the set-point has been stored.
        QTRY_COMPARE_WITH_TIMEOUT(thermostat->targetTemp()->stored().value, quint16(29615), longWait);
        QVERIFY(thermostat->on()->stored().value);
        QCOMPARE(thermostat->on()->state(), StoreType::IsValid);
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(QtWarningMsg, "Wrong value type: 4"), 1, longWait);
        QCOMPARE(thermostat->preset()->state(), StoreType::IsEmpty);

        // Where the controller speaks variables, the office climate's chart
        // requests leave as its variable 23.
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.projectSrc = EntityOptions::Nesk;
            options.useTolvexProto = false;
            options.interfaceV5 = false;
            return options;
        });
        auto *climate = qobject_cast<ClimateObject *>(model.entities->subginery(406).data());
        QVERIFY(climate);
        QObject page;
        ChartAssistant *chart = climate->assistant(&page);
        QVERIFY(chart);
        // Counted relative to the earlier traffic, so the three commands sent above do not matter.
        const int before = controller.ofType(FakeKiro::COMMAND_REQ).size();
        chart->requestChart(Bam::ChartRequest());
        QTRY_COMPARE_WITH_TIMEOUT(controller.ofType(FakeKiro::COMMAND_REQ).size(), before + 1, longWait);
        // value(0) gives an empty map if the packet holds no variable, so the test then fails on
        // the id comparison instead of reading past the end.
        const QVariantMap request = controller.ofType(FakeKiro::COMMAND_REQ).last().variables.value(0);
        QCOMPARE(VariableManager::keyEntityId(request.value("key").toUInt()), 406);
        QCOMPARE(VariableManager::keyIndex(request.value("key").toUInt()), 23);
        model.entities.clear();
        session.kpzStop();
    }
};

#include "support/testmain.h"
// The .moc file has to be included after the class, because Q_OBJECT stands in a source file and
// the generated code needs the full class definition.
PAVIK_TEST_MAIN(TestClimateDemo)
#include "tst_climatedemo.moc"
