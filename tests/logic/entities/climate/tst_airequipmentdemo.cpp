// The air and water equipment of the embedded demo project end to end: the
// client-side objects in one process with the gateway service, whose demo
// couples acknowledge, run their drives and report as the devices would.
// Timelines are read from the time stamps of the items the gateway wrote.
#include "../charttesting.h"
#include "../demosession.h"
#include "../gatewaytap.h"
#include "airtesting.h"
#include "../hurrieddrives.h"

#include "logic/entities/climate/airsensorcouples.h"
#include "logic/entities/climate/airsensorobjects.h"
#include "logic/entities/climate/airvalvecouple.h"
#include "logic/entities/climate/airvalveobject.h"
#include "logic/entities/climate/ductfancouple.h"
#include "logic/entities/climate/ductfanobject.h"
#include "logic/entities/climate/watermeterobject.h"
#include "logic/entities/climate/waterobject.h"
#include "logic/entities/climate/waterpumpcouple.h"
#include "logic/entities/climate/waterpumpobject.h"
#include "logic/entities/climate/watervalvecouple.h"
#include "logic/entities/climate/watervalveobject.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/loopback/kindresources.h"
#include "logic/entities/loopback/recordings.h"
#include "bam/history/timeblocks.h"
#include "system/conversions.h"
#include "synchronizer/zlxclient.h"
#include "zenkot/atomdata.h"

#include "support/tempenvironment.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QtTest>

#include <memory>

using namespace AirTesting;
using namespace GatewayTap;

using DemoSession::demoArchive;

namespace {

using C = Zenkot::ClassId;

constexpr int longWait = 40000;
// The demo project's air and water equipment (tools/demoproject).
enum DemoId {
    SupplyFan = 292,
    ExhaustFan = 293,
    SupplyDamper = 295,
    HeaterValve = 297,
    HeaterPump = 298,
    SupplyTemperature = 300,
    SupplyHumidity = 301,
    FilterPressure = 302,
    ColdWater = 311,
    HotWater = 312,
    WasteWater = 313,
    ExhaustDamper = 360,
    CoolerValve = 361,
    CoolerPump = 362,
    CoolerWaterTemperature = 363,
    WaterGroup = 405,
};

void writeFromQml(QObject *object, const QString &assignment)
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("device"), object);
    QQmlExpression expression(engine.rootContext(), nullptr, assignment);
    expression.evaluate();
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
}

qint64 between(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to);
}

} // namespace

class TestAirEquipmentDemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::TempEnvironment> m_env;
    std::unique_ptr<OptionsScope> m_options;
    std::unique_ptr<Synchronizer::ZlxClient> m_client;
    std::unique_ptr<DemoModel> m_model;
    RecordingAlerts m_alerts;

    LbkEntities *gateway() const { return dynamic_cast<LbkEntities *>(m_client->device()->entities().data()); }

    // A request of action from the client's side, as the objects send one.
    QUuid sendRequest(Zenkot::Action::Enum action, int id, int classId, Zenkot::SynDataBase *payload = nullptr)
    {
        auto *item = request(action, id, classId, payload);
        const QUuid key = item->requestId();
        m_model->tap.send({item});
        return key;
    }

    // A set of true handed to the gateway's routing, as its own peer would.
    void setOnGateway(int id, int classId)
    {
        auto couple = gateway()->enginery(id);
        QExplicitlySharedDataPointer<Zenkot::SynItem> item(
            request(Zenkot::Action::set, id, classId, new Zenkot::AtomData<bool>(true)));
        QMutexLocker lock(couple->variableMutex());
        couple->variableManager()->receiveSynItem(*item);
    }

    // The gateway's resource recording what device id does.
    template<typename Couple>
    ChartResource *resourceOf(int id) const
    {
        auto *couple = dynamic_cast<Couple *>(gateway()->enginery(id).data());
        return couple ? couple->resource() : nullptr;
    }

    // A new view of reader asks for the last day through the service: the
    // answer's tail, the last recorded value, is expected (in the
    // recording's scale), and so is the end of the gateway's history.
    void verifyAnswerEnd(ChartDSrcReader *reader, ChartResource *resource, quint32 expected)
    {
        QVERIFY(reader && resource);
        // The client shows a switch at once; the gateway takes it a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(resource->series().last().value, expected, longWait);
        QCOMPARE(resource->current().value, expected);
        QSignalSpy answers(reader->proxy(), &System::JsonChartProxy::updateHistory);
        ChartTesting::FakeView view(QDateTime::currentDateTime().addDays(-1), 86400, 1000);
        ChartDSrcWriter *writer = reader->addView(&view);
        QVERIFY(writer);
        writer->startLive();
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), longWait);
        Bam::TimeBlocks answer;
        answer.fill(answers.last().first().toJsonObject());
        QVERIFY(answer.tailBlock && answer.tailBlock->last);
        QCOMPARE(answer.tailBlock->last->value, double(expected));
        reader->removeView(&view);
    }
    // The same through a chart page of its own for device id (an object
    // keeps one page's chart: a page asking later replaces it).
    template<typename Object>
    void verifyHistoryEnd(int id, ChartResource *resource, quint32 expected)
    {
        auto *object = m_model->as<Object>(id);
        QVERIFY(object);
        QObject page;
        ChartAssistant *chart = object->assistant(&page);
        QVERIFY(chart);
        verifyAnswerEnd(chart->chartDS(), resource, expected);
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestSupport::TempEnvironment>();
        QVERIFY(!demoArchive().isEmpty());
        LbkEntities::install();
    }

    void cleanupTestCase()
    {
        m_model.reset();
        if (m_client)
            m_client->closeDevice(false);
        m_client.reset();
        m_options.reset();
        QZlxService::setGatewayModelFactory(nullptr);
        m_env.reset();
    }

    // The demo through the in-process gateway: every kind is built on both
    // sides and the objects become valid from the initial state and the
    // sensors' first values.
    void demoStartsValid()
    {
        m_options = std::make_unique<OptionsScope>(EntityOptions::Demo, true, false);
        m_client = std::make_unique<Synchronizer::ZlxClient>(nullptr, 2000);
        m_client->connectTo(Synchronizer::ZlxSrcType::EMBEDDED, QStringLiteral(":/Project1"), QString(), 1, false);
        QZlxService *service = m_client->device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        QVERIFY(gateway());
        QVERIFY(dynamic_cast<DuctFanCouple *>(gateway()->enginery(SupplyFan).data()));
        QVERIFY(dynamic_cast<AirValveCouple *>(gateway()->enginery(ExhaustDamper).data()));

        m_model = std::make_unique<DemoModel>(service);
        QVERIFY(m_model->tap.open());
        for (int id : {SupplyFan, HeaterPump, CoolerPump}) {
            auto *alerting = qobject_cast<IAlertObject *>(m_model->entities->findEnginery(id));
            QVERIFY(alerting);
            alerting->setAlertHandler(&m_alerts);
        }
        m_model->as<ThermoSensorObject>(CoolerWaterTemperature)->setAlertHandler(&m_alerts);
        QVERIFY(m_model->as<ThermoSensorObject>(SupplyTemperature));
        QCOMPARE(m_model->as<ThermoSensorObject>(CoolerWaterTemperature)->sensorType(), ThermoSensorType::Immersion);
        QCOMPARE(m_model->as<WaterValveObject>(CoolerValve)->circuitKind(), 1);
        QCOMPARE(m_model->as<AirValveObject>(ExhaustDamper)->flowKind(), 1);
        QCOMPARE(m_model->as<WaterMeterObject>(WasteWater)->meterType(), WaterMeterType::Waste);
        QVERIFY(m_model->entities->subginery(WaterGroup).dynamicCast<WaterObject>());
        for (int id : {SupplyFan, SupplyDamper, HeaterValve, HeaterPump, SupplyTemperature, SupplyHumidity,
                       FilterPressure, ColdWater, HotWater, WasteWater, ExhaustDamper, CoolerValve, CoolerPump,
                       CoolerWaterTemperature})
            QTRY_VERIFY2_WITH_TIMEOUT(m_model->entities->findEnginery(id)->isValid(), qPrintable(QString::number(id)),
                                      longWait);
        // The pressure drop travels as a signed number.
        const QVariant pressure = m_model->as<AirPressureSensorObject>(FilterPressure)->pressureDrop()->value();
        QCOMPARE(pressure.userType(), int(QMetaType::Short));
        QVERIFY(pressure.toInt() >= 1951 && pressure.toInt() <= 2749);
        QVERIFY(m_alerts.calls.isEmpty());
    }

    // The fans, pumps and valves' recorded histories end at the clock's
    // start in the state their devices start in (the on/off recording alone
    // ends off), and a chart asked for now ends there too.
    void historiesEndInTheStartState()
    {
        QVERIFY(m_model);
        const QDateTime start = loopbackStartTime();
        const struct
        {
            int id;
            ChartResource *resource;
            quint32 state;
        } devices[] = {
            {SupplyFan, resourceOf<DuctFanCouple>(SupplyFan), 100},
            {ExhaustFan, resourceOf<DuctFanCouple>(ExhaustFan), 100},
            {HeaterPump, resourceOf<WaterPumpCouple>(HeaterPump), 0},
            {CoolerPump, resourceOf<WaterPumpCouple>(CoolerPump), 0},
            {SupplyDamper, resourceOf<AirValveCouple>(SupplyDamper), 0},
            {ExhaustDamper, resourceOf<AirValveCouple>(ExhaustDamper), 0},
            {HeaterValve, resourceOf<WaterValveCouple>(HeaterValve), 0},
            {CoolerValve, resourceOf<WaterValveCouple>(CoolerValve), 0},
        };
        for (const auto &device : devices) {
            QVERIFY2(device.resource, qPrintable(QString::number(device.id)));
            const HistorySamples::Series series = device.resource->series();
            QVERIFY(series.size() > 1);
            QCOMPARE(series.last().timestamp(), start);
            QVERIFY(series.last().isValid());
            QVERIFY2(series.last().value == device.state, qPrintable(QString::number(device.id)));
        }
        QVERIFY(m_model->as<DuctFanObject>(SupplyFan)->on()->value().toBool());
        verifyHistoryEnd<DuctFanObject>(SupplyFan, devices[0].resource, 100);
        QVERIFY(!m_model->as<WaterPumpObject>(CoolerPump)->on()->value().toBool());
        verifyHistoryEnd<WaterPumpObject>(CoolerPump, devices[3].resource, 0);
        verifyHistoryEnd<AirValveObject>(SupplyDamper, devices[4].resource, 0);
        verifyHistoryEnd<WaterValveObject>(HeaterValve, devices[6].resource, 0);
    }

    // Off: acknowledged 10 ms ahead, the off state 40 ms ahead with the
    // request id, then the velocity down by 1000 every 360 ms with null ids
    // and the pressure fault right after 6000. On again climbs back and
    // clears the fault on the step to 7000; a switch back at 7000 never
    // raises it.
    void ductFanRunsDownAndUp()
    {
        QVERIFY(m_model);
        TapSession &tap = m_model->tap;
        auto *fan = m_model->as<DuctFanObject>(SupplyFan);
        QCOMPARE(fan->velocityLevel()->value().toInt(), 10000);
        tap.heard.clear();
        m_alerts.calls.clear();

        fan->on()->setValue(false);
        const TapSession::Sent off = tap.sent.last();
        QCOMPARE(off.classId, int(C::InflowDuctFan_On));
        QTRY_COMPARE_WITH_TIMEOUT(tap.of(SupplyFan, C::InflowDuctFan_VelocityLevel).size(), 10, longWait);
        const auto acks = tap.of(SupplyFan, C::InflowDuctFan_On, true);
        QCOMPARE(acks.size(), 1);
        QCOMPARE(acks[0].key, off.key);
        QVERIFY2(between(off.at, acks[0].stamp) >= 10, qPrintable(QString::number(between(off.at, acks[0].stamp))));
        const auto state = tap.of(SupplyFan, C::InflowDuctFan_On);
        QCOMPARE(valuesOf(state), QJsonArray{false});
        QCOMPARE(state[0].key, off.key);
        QVERIFY(between(off.at, state[0].stamp) >= 40);
        const auto velocity = tap.of(SupplyFan, C::InflowDuctFan_VelocityLevel);
        QCOMPARE(valuesOf(velocity), steps(9000, 0, -1000));
        for (const auto &one : velocity)
            QVERIFY(one.key.isNull());
        verifyCadence(velocity, 360);
        const auto fault = tap.of(SupplyFan, C::InflowDuctFan_NoPressureDrop);
        QCOMPARE(valuesOf(fault), QJsonArray{true});
        QVERIFY(fault[0].stamp >= velocity[3].stamp && fault[0].stamp < velocity[4].stamp);
        QTRY_VERIFY_WITH_TIMEOUT(fan->noPressureDrop()->value().toBool(), 2000);
        QVERIFY(!fan->on()->value().toBool());
        QVERIFY(fan->isValid());
        // The switch is in the fan's history.
        ChartResource *history = resourceOf<DuctFanCouple>(SupplyFan);
        verifyHistoryEnd<DuctFanObject>(SupplyFan, history, 0);
        QVERIFY(history->series().last().timestamp() > loopbackStartTime());

        tap.heard.clear();
        fan->on()->setValue(true);
        QTRY_COMPARE_WITH_TIMEOUT(tap.of(SupplyFan, C::InflowDuctFan_VelocityLevel).size(), 10, longWait);
        const auto up = tap.of(SupplyFan, C::InflowDuctFan_VelocityLevel);
        QCOMPARE(valuesOf(up), steps(1000, 10000, 1000));
        const auto cleared = tap.of(SupplyFan, C::InflowDuctFan_NoPressureDrop);
        QCOMPARE(valuesOf(cleared), QJsonArray{false});
        QVERIFY(cleared[0].stamp >= up[6].stamp && cleared[0].stamp < up[7].stamp);
        QTRY_VERIFY_WITH_TIMEOUT(!fan->noPressureDrop()->value().toBool(), 2000);
        verifyHistoryEnd<DuctFanObject>(SupplyFan, history, 100);
        QCOMPARE(m_alerts.calls, (QStringList{"add barEventsNoPressureDrop InflowDuctFan_NoPressureDrop",
                                              "delete InflowDuctFan_NoPressureDrop"}));

        // Back on as soon as the client sees 7000.
        tap.heard.clear();
        bool switched = false;
        QObject context;
        connect(fan->velocityLevel(), &IStoredChannelProp::updated, &context, [&] {
            if (!switched && fan->velocityLevel()->value().toInt() == 7000) {
                switched = true;
                fan->on()->setValue(true);
            }
        });
        fan->on()->setValue(false);
        QTRY_VERIFY_WITH_TIMEOUT(switched, longWait);
        QTRY_COMPARE_WITH_TIMEOUT(fan->velocityLevel()->value().toInt(), 10000, longWait);
        QCOMPARE(valuesOf(tap.of(SupplyFan, C::InflowDuctFan_VelocityLevel)),
                 (QJsonArray{9000, 8000, 7000, 8000, 9000, 10000}));
        QVERIFY(tap.of(SupplyFan, C::InflowDuctFan_NoPressureDrop).isEmpty());
    }

    // Close from QML: acknowledged 10 ms ahead, Closing 15 ms ahead with the
    // request id, then 1 % every 216 ms and Stopped. The exhaust damper,
    // opened again after 30 steps, turns at once and runs back to 0; while
    // it moves, a new client is told it moves. Open at 0 is only
    // acknowledged.
    void airValvesOpenAndClose()
    {
        QVERIFY(m_model);
        TapSession &tap = m_model->tap;
        auto *supply = m_model->as<AirValveObject>(SupplyDamper);
        auto *exhaust = m_model->as<AirValveObject>(ExhaustDamper);
        tap.heard.clear();

        QUuid reopen;
        QVector<QJsonValue> midRun;
        QObject context;
        connect(exhaust->positionLevel(), &IStoredChannelProp::updated, &context, [&] {
            if (reopen.isNull() && exhaust->positionLevel()->value().toInt() == 3000) {
                QVector<Zenkot::SynItem *> snapshot = gateway()->enginery(ExhaustDamper)->stateItems();
                for (Zenkot::SynItem *item : snapshot) {
                    QExplicitlySharedDataPointer<Zenkot::SynItem> keep(item);
                    midRun << item->data()->save().value("value");
                }
                writeFromQml(exhaust, "device.motion.value = 0");
                reopen = m_model->lastKey();
            }
        });
        writeFromQml(supply, "device.motion.value = 1");
        const TapSession::Sent close = tap.sent.last();
        QCOMPARE(close.classId, int(C::InflowAirValve_Motion));
        writeFromQml(exhaust, "device.motion.value = 1");

        QTRY_COMPARE_WITH_TIMEOUT(tap.of(SupplyDamper, C::InflowAirValve_Motion).size(), 2, longWait);
        const auto acks = tap.of(SupplyDamper, C::InflowAirValve_Motion, true);
        QCOMPARE(acks.size(), 1);
        QCOMPARE(acks[0].key, close.key);
        QVERIFY(between(close.at, acks[0].stamp) >= 10);
        const auto motion = tap.of(SupplyDamper, C::InflowAirValve_Motion);
        QCOMPARE(valuesOf(motion), (QJsonArray{"Closing", "Stopped"}));
        QCOMPARE(motion[0].key, close.key);
        QVERIFY(between(close.at, motion[0].stamp) >= 15);
        QVERIFY(motion[1].key.isNull());
        const auto positions = tap.of(SupplyDamper, C::InflowAirValve_PositionLevel);
        QCOMPARE(valuesOf(positions), steps(100, 10000, 100));
        for (const auto &one : positions)
            QVERIFY(one.key.isNull());
        verifyCadence(positions, 216);
        QVERIFY(positions.last().stamp <= motion[1].stamp);
        QTRY_COMPARE_WITH_TIMEOUT(supply->positionLevel()->value().toInt(), 10000, 2000);
        verifyHistoryEnd<AirValveObject>(SupplyDamper, resourceOf<AirValveCouple>(SupplyDamper), 10000);

        QTRY_COMPARE_WITH_TIMEOUT(tap.of(ExhaustDamper, C::OutflowAirValve_Motion).size(), 3, longWait);
        QCOMPARE(midRun, (QVector<QJsonValue>{"Closing", 3000}));
        const auto exhaustMotion = tap.of(ExhaustDamper, C::OutflowAirValve_Motion);
        QCOMPARE(valuesOf(exhaustMotion), (QJsonArray{"Closing", "Opening", "Stopped"}));
        QCOMPARE(exhaustMotion[1].key, reopen);
        QJsonArray expected = steps(100, 3000, 100);
        for (const QJsonValue &value : steps(2900, 0, -100))
            expected.append(value);
        QCOMPARE(valuesOf(tap.of(ExhaustDamper, C::OutflowAirValve_PositionLevel)), expected);
        QTRY_COMPARE_WITH_TIMEOUT(exhaust->motion()->value().toInt(), int(Zenkot::MotionFlapState::Stopped), 2000);

        // Open at 0: the acknowledgement alone.
        tap.heard.clear();
        writeFromQml(exhaust, "device.motion.value = 0");
        QTRY_COMPARE_WITH_TIMEOUT(tap.of(ExhaustDamper, C::OutflowAirValve_Motion, true).size(), 1, 5000);
        QTest::qWait(400);
        QCOMPARE(tap.of(ExhaustDamper, C::OutflowAirValve_Motion).size(), 0);
        QCOMPARE(tap.of(ExhaustDamper, C::OutflowAirValve_PositionLevel).size(), 0);
    }

    // A water valve travels to its wish by 1 % a step: 0 -> 150 in two
    // items, 5000 -> 0 in fifty; its own position again is only
    // acknowledged, and a get during a travel leaves it undisturbed.
    void waterValvesTravel()
    {
        QVERIFY(m_model);
        TapSession &tap = m_model->tap;
        auto *heater = m_model->as<WaterValveObject>(HeaterValve);
        auto *cooler = m_model->as<WaterValveObject>(CoolerValve);
        tap.heard.clear();

        heater->positionLevel()->setValue(150);
        cooler->positionLevel()->setValue(5000);
        QTRY_COMPARE_WITH_TIMEOUT(heater->positionLevel()->value().toInt(), 150, longWait);
        QCOMPARE(valuesOf(tap.of(HeaterValve, C::HeaterWaterValve_PositionLevel)), (QJsonArray{100, 150}));
        // Each step is in the valve's history.
        ChartResource *heaterHistory = resourceOf<WaterValveCouple>(HeaterValve);
        const HistorySamples::Series travelled = heaterHistory->series();
        QVERIFY(travelled.size() > 2);
        QCOMPARE(travelled.at(travelled.size() - 2).value, 100u);
        verifyHistoryEnd<WaterValveObject>(HeaterValve, heaterHistory, 150);

        // The heater valve at 150 again: acknowledged, nothing moves.
        tap.heard.clear();
        heater->positionLevel()->setValue(150);
        QTRY_COMPARE_WITH_TIMEOUT(tap.of(HeaterValve, C::HeaterWaterValve_PositionLevel, true).size(), 1, 5000);

        // A get half way through the cooler valve's travel.
        QTRY_VERIFY_WITH_TIMEOUT(cooler->positionLevel()->value().toInt() >= 2000, longWait);
        const QUuid get = sendRequest(Zenkot::Action::get, CoolerValve, C::CoolerWaterValve_PositionLevel);
        QTRY_COMPARE_WITH_TIMEOUT(tap.of(CoolerValve, C::CoolerWaterValve_PositionLevel, true).size(), 1, longWait);
        {
            // Answered; the rest of this travel is hurried (the way back
            // below is the one whose pace is checked).
            TestSupport::HurriedDrives hurried(gateway()->enginery(CoolerValve)->findChildren<LoopbackEngine *>());
            QTRY_COMPARE_WITH_TIMEOUT(cooler->positionLevel()->value().toInt(), 5000, longWait);
        }
        const auto coolerAcks = tap.of(CoolerValve, C::CoolerWaterValve_PositionLevel, true);
        QCOMPARE(coolerAcks.size(), 1);
        QCOMPARE(coolerAcks[0].key, get);
        QCOMPARE(tap.of(HeaterValve, C::HeaterWaterValve_PositionLevel).size(), 0);

        tap.heard.clear();
        cooler->positionLevel()->setValue(0);
        QTRY_COMPARE_WITH_TIMEOUT(cooler->positionLevel()->value().toInt(), 0, longWait);
        const auto down = tap.of(CoolerValve, C::CoolerWaterValve_PositionLevel);
        QCOMPARE(valuesOf(down), steps(4900, 0, -100));
        verifyCadence(down, 216);
        for (const auto &one : down)
            QVERIFY(one.key.isNull());
    }

    // A pump answers a switch alone: acknowledged 300 ms and reported 1200
    // ms after the request; running time and overheat stay as they were. A
    // hot water meter answers a get with 0 the same way.
    void pumpsAndMetersAnswer()
    {
        QVERIFY(m_model);
        TapSession &tap = m_model->tap;
        auto *pump = m_model->as<WaterPumpObject>(CoolerPump);
        QVERIFY(!pump->on()->value().toBool());
        tap.heard.clear();

        pump->on()->setValue(true);
        const TapSession::Sent on = tap.sent.last();
        const QUuid get = sendRequest(Zenkot::Action::get, HotWater, C::HotWaterMeter_Volume);
        const QDateTime asked = QDateTime::currentDateTime();
        QTRY_VERIFY_WITH_TIMEOUT(pump->on()->value().toBool(), longWait);
        QTRY_COMPARE_WITH_TIMEOUT(tap.of(HotWater, C::HotWaterMeter_Volume).size(), 1, longWait);

        const auto ack = tap.of(CoolerPump, C::CoolerWaterPump_On, true);
        QCOMPARE(ack.size(), 1);
        QCOMPARE(ack[0].key, on.key);
        QVERIFY(between(on.at, ack[0].stamp) >= 300);
        const auto state = tap.of(CoolerPump, C::CoolerWaterPump_On);
        QCOMPARE(valuesOf(state), QJsonArray{true});
        QCOMPARE(state[0].key, on.key);
        QVERIFY(between(on.at, state[0].stamp) >= 1200);
        QVERIFY(tap.of(CoolerPump, C::CoolerWaterPump_RunningTime).isEmpty());
        QCOMPARE(pump->runningTime()->value().toUInt(), 0u);
        QVERIFY(!pump->overheat()->value().toBool());

        const auto meter = tap.of(HotWater, C::HotWaterMeter_Volume);
        QCOMPARE(valuesOf(meter), QJsonArray{0});
        QCOMPARE(meter[0].key, get);
        QVERIFY(between(asked, meter[0].stamp) >= 1200 - 50);
        QVERIFY(between(asked, tap.of(HotWater, C::HotWaterMeter_Volume, true)[0].stamp) >= 300 - 50);
    }

    // Charts in item mode: the supply temperature's chart page gets the
    // recorded history from its couple (its 981 readings, then the walk's
    // values) and then follows the walking value in °C; the heater pump's
    // chart follows its on state.
    void chartsEndToEnd()
    {
        QVERIFY(m_model);
        auto *sensor = m_model->as<ThermoSensorObject>(SupplyTemperature);
        // Four windows of 15 days hold the whole recording; one candle per
        // 1296 s is finer than the logger's step, so each reading has its own.
        ChartTesting::FakeView view(QDateTime::currentDateTime().addDays(-15), 15 * 86400, 7000);
        QObject page;
        ChartAssistant *chart = sensor->assistant(&page);
        QVERIFY(chart);
        ChartDSrcReader *reader = chart->chartDS();
        QSignalSpy answers(reader->proxy(), &System::JsonChartProxy::updateHistory);
        ChartDSrcWriter *writer = reader->addView(&view);
        QVERIFY(writer);
        writer->startLive();
        QTRY_VERIFY_WITH_TIMEOUT(!writer->timeBlocks()->timeBlocks.isEmpty(), longWait);
        QCOMPARE(answers.size(), 1);
        Bam::TimeBlocks answer;
        answer.fill(answers.first().first().toJsonObject());
        QVERIFY(answer.tailBlock && answer.tailBlock->last);
        const QDateTime end = answer.tailBlock->time;
        auto *couple = dynamic_cast<ThermoSensorCouple *>(gateway()->enginery(SupplyTemperature).data());
        QVERIFY(couple);
        const HistorySamples::Series series = couple->resource()->series();
        const QDateTime start = loopbackStartTime();
        int recorded = 0;
        QVector<double> walked;
        for (const HistorySamples::Sample &sample : series) {
            if (sample.timestamp() <= start)
                ++recorded;
            else if (sample.timestamp() <= end)
                walked << System::kelvinHundredthsToCelsius(quint16(sample.value));
        }
        QCOMPARE(recorded, 981);
        QVERIFY(!walked.isEmpty());
        int readings = 0;
        int firstReading = -1;
        for (int i = 0; i < answer.timeBlocks.size(); ++i) {
            const auto &block = answer.timeBlocks.at(i);
            if (block->data && block->data->num > 0) {
                readings += block->data->num;
                firstReading = firstReading < 0 ? i : firstReading;
            }
        }
        QCOMPARE(readings, recorded + walked.size());
        // The oldest reading as the recording has it, and the tail at the
        // walk's value in °C.
        QVERIFY(answer.timeBlocks.at(firstReading)->data->last);
        QCOMPARE(reader->convert(answer.timeBlocks.at(firstReading)->data->last->value),
                 System::kelvinHundredthsToCelsius(quint16(series.first().value)));
        QCOMPARE(reader->convert(answer.tailBlock->last->value), walked.last());
        for (double value : qAsConst(walked))
            QVERIFY2(value >= 9.5 && value <= 30.5, qPrintable(QString::number(value)));
        const auto shown = [sensor] {
            return System::kelvinHundredthsToCelsius(sensor->temperature()->stored().value);
        };
        QTRY_VERIFY_WITH_TIMEOUT(reader->current().isValid() && qFuzzyCompare(reader->current().value, shown()),
                                 longWait);
        const double first = reader->current().value;
        QTRY_VERIFY_WITH_TIMEOUT(reader->current().value != first, longWait);
        QVERIFY(qAbs(reader->current().value - shown()) < 0.6);

        auto *pump = m_model->as<WaterPumpObject>(HeaterPump);
        QObject pumpPage;
        ChartDSrcReader *pumpReader = pump->assistant(&pumpPage)->chartDS();
        const bool on = pump->on()->value().toBool();
        pump->on()->setValue(!on);
        QTRY_COMPARE_WITH_TIMEOUT(pump->on()->value().toBool(), !on, longWait);
        QTRY_COMPARE_WITH_TIMEOUT(pumpReader->current().value, on ? 0.0 : 100.0, longWait);
        ChartResource *pumpHistory = resourceOf<WaterPumpCouple>(HeaterPump);
        verifyAnswerEnd(pumpReader, pumpHistory, OnOffLbkResource::valueOf(!on));
        pump->on()->setValue(on);
        QTRY_COMPARE_WITH_TIMEOUT(pumpReader->current().value, on ? 100.0 : 0.0, longWait);
        verifyAnswerEnd(pumpReader, pumpHistory, OnOffLbkResource::valueOf(on));
    }

    // A failure set on a thermo sensor's couple reaches the client as an
    // alert; the pressure sensor's couple refuses it.
    void sensorFailureRaisesAlert()
    {
        QVERIFY(m_model);
        TapSession &tap = m_model->tap;
        tap.heard.clear();
        m_alerts.calls.clear();
        // A client's set of a failure is an alert command on the wire: the
        // flag is set on the gateway's side.
        setOnGateway(FilterPressure, C::AirDifferentialPressureSensor_Failure);
        setOnGateway(CoolerWaterTemperature, C::ImmersionTemperatureSensor_Failure);
        QTRY_COMPARE_WITH_TIMEOUT(m_alerts.calls,
                                  QStringList{"add barEventsSensorFailure ImmersionTemperatureSensor_Failure"},
                                  longWait);
        QCOMPARE(tap.of(CoolerWaterTemperature, C::ImmersionTemperatureSensor_Failure, true).size(), 1);
        QVERIFY(m_model->as<ThermoSensorObject>(CoolerWaterTemperature)->isValid());
        QVERIFY(tap.of(FilterPressure, C::AirDifferentialPressureSensor_Failure, true).isEmpty());
        QVERIFY(tap.of(FilterPressure, C::AirDifferentialPressureSensor_Failure).isEmpty());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAirEquipmentDemo)
#include "tst_airequipmentdemo.moc"
