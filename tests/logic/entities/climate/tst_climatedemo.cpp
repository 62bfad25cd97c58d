// Climate kinds end to end: the client-side objects of the embedded demo
// project against the real controller session, answered in the same process
// by the demo couples behind the gateway service (items and variables); then
// against a controller on loopback TCP speaking the framed protocol.
#include "../demosession.h"
#include "climatetesting.h"

#include "bam/projectindex.h"
#include "bam/root.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/climate/tmpsensor.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lbkentities.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "synchronizer/fakecontroller.h"

#include <QDataStream>
#include <QFile>
#include <QHostAddress>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace ClimateTesting;
using Synchronizer::LKiroSession;
using Synchronizer::ProjectType;
using Synchronizer::SessionOptions;
using Synchronizer::VariableManager;

using DemoSession::ClientModel;
using DemoSession::demoArchive;
using DemoSession::pathParams;

namespace {

constexpr int longWait = 20000;
// The demo project's climate engineries (tools/demoproject).
enum DemoId {
    Temperature = 231,
    Thermostat = 232,
    Fan = 233,
    HeatedFloor = 234,
    Thermostat201 = 265,
    Humidifier = 303,
};

// A write of a unit's value as QML makes it.
void writeFromQml(QObject *object, const QString &assignment)
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("device"), object);
    QQmlExpression expression(engine.rootContext(), nullptr, assignment);
    expression.evaluate();
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
}

} // namespace

class TestClimateDemo : public QObject
{
    Q_OBJECT

    QScopedPointer<TestSupport::TempEnvironment> m_env;

private slots:
    void initTestCase()
    {
        m_env.reset(new TestSupport::TempEnvironment);
        LbkEntities::install();
        QVERIFY(!demoArchive().isEmpty());
    }

    void cleanupTestCase()
    {
        Synchronizer::QZlxService::setGatewayModelFactory(nullptr);
        Synchronizer::KpzDataLoader::setAfterLoadHook(nullptr);
        m_env.reset();
    }

    void cleanup()
    {
        EntityOptions::setProvider(nullptr);
        SessionOptions::setProvider(nullptr);
    }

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
        OptionsScope scope(items);
        SessionOptions::setProvider([] { return SessionOptions(); });
        LKiroSession session;
        ClientModel model(session);
        session.kpzStart(ProjectType::embedded, pathParams(QStringLiteral(":/Project1")), QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);

        auto *thermostat = model.as<ThermoregulatorObject>(Thermostat);
        QVERIFY(thermostat);
        for (int id : {Temperature, Thermostat, Fan, HeatedFloor, Thermostat201, Humidifier}) {
            QVERIFY2(model.entities->findEnginery(id), qPrintable(QString::number(id)));
            QTRY_VERIFY2_WITH_TIMEOUT(model.entities->findEnginery(id)->isValid(), qPrintable(QString::number(id)),
                                      longWait);
        }
        QCOMPARE(thermostat->targetTemp()->stored().value, quint16(29815));

        IStoredChannelProp *target = thermostat->targetTemp();
        QDateTime acknowledged;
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
            QVERIFY2(stamp >= sent.addMSecs(40) && stamp <= arrived, qPrintable(stamp.toString(Qt::ISODateWithMs)));
            QCOMPARE(target->pendingCount(), 0);
        }

        // The second thermostat's presets lack Auto: its couple reports the
        // preset it starts with as inconsistent.
        auto *second = model.as<ThermoregulatorObject>(Thermostat201);
        QCOMPARE(second->preset()->stored().value, Bam::Preset::Auto);
        if (items)
            QVERIFY(second->preset()->stored().isInconsistent());
        writeFromQml(second, "device.preset.value = device.presets & 64");
        QTRY_COMPARE_WITH_TIMEOUT(second->preset()->stored().value, Bam::Preset::Comfort, longWait);

        // The switch-only kinds switch; the humidifier's unit answers alone.
        for (int id : {Fan, HeatedFloor, Humidifier}) {
            auto *device = model.as<OnOffObject>(id);
            QVERIFY(device);
            const bool was = device->on()->stored().value;
            writeFromQml(device, was ? "device.on.value = false" : "device.on.value = true");
            QTRY_COMPARE_WITH_TIMEOUT(device->on()->stored().value, !was, longWait);
        }

        // The temperature walks in demo mode.
        auto *sensor = model.as<TmpSensorObject>(Temperature);
        const QDateTime first = sensor->temperature()->stored().timestamp();
        QTRY_VERIFY_WITH_TIMEOUT(sensor->temperature()->stored().timestamp() > first, longWait);
        const quint16 degrees = sensor->temperature()->stored().value;
        QVERIFY2(degrees >= 28315 && degrees <= 30315, qPrintable(QString::number(degrees)));

        model.entities.clear();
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
                QCOMPARE(VariableManager::keyEntityId(key), int(Thermostat));
                commands << QStringLiteral("#%1 %2").arg(VariableManager::keyIndex(key)).arg(command.value("value").toString());
            }
        }
        QCOMPARE(commands, QStringList({"#0 true", "#3 29315", "#5 6"}));
        QCOMPARE(thermostat->on()->state(), StoreType::IsEmpty);

        TestSupport::MessageCapture messages;
        controller.send(FakeKiro::Frame(controller.nextSeq(), FakeKiro::STATE_IND)
                            .int32(3)
                            .boolVariable(VariableManager::makeKey(Thermostat, 2), true)
                            .intVariable(VariableManager::makeKey(Thermostat, 4), 29615)
                            .stringVariable(VariableManager::makeKey(Thermostat, 6), QStringLiteral("Comfort")));
        QTRY_COMPARE_WITH_TIMEOUT(thermostat->targetTemp()->stored().value, quint16(29615), longWait);
        QVERIFY(thermostat->on()->stored().value);
        QCOMPARE(thermostat->on()->state(), StoreType::IsValid);
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(QtWarningMsg, "Wrong value type: 4"), 1, longWait);
        QCOMPARE(thermostat->preset()->state(), StoreType::IsEmpty);
        model.entities.clear();
        session.kpzStop();
    }
};

QTEST_MAIN(TestClimateDemo)
#include "tst_climatedemo.moc"
