// Duct fans, air and water valves, water pumps, air sensors, water meters and
// the water group against a recording session: unit ids by enginery type,
// validity and alerts, what a write sends, how the demo couples answer and
// what they report to a new client, and the sensors' demo walk.
#include "airtesting.h"

#include "app/monotonicclock.h"
#include "logic/entities/climate/airsensorcouples.h"
#include "logic/entities/climate/airsensorobjects.h"
#include "logic/entities/climate/airvalvecouple.h"
#include "logic/entities/climate/airvalveobject.h"
#include "logic/entities/climate/ductfancouple.h"
#include "logic/entities/climate/ductfanobject.h"
#include "logic/entities/climate/watercouple.h"
#include "logic/entities/climate/watermetercouple.h"
#include "logic/entities/climate/watermeterobject.h"
#include "logic/entities/climate/waterobject.h"
#include "logic/entities/climate/waterpumpcouple.h"
#include "logic/entities/climate/waterpumpobject.h"
#include "logic/entities/climate/watervalvecouple.h"
#include "logic/entities/climate/watervalveobject.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/loopback/kindresources.h"
#include "system/conversions.h"
#include "zenkot/atomdata.h"
#include "zenkot/enumdata.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QtTest>

using namespace AirTesting;

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

// Looks the key up through the enum's meta-object, so InflowDuctFan becomes the text
// "InflowDuctFan". The tests pass that text to engineryRecord() as the record's type. For a value
// without a key valueToKey gives a null pointer, and the result is then a null string.
QString keyOf(E::Enum type)
{
    return QString::fromLatin1(QMetaEnum::fromType<E::Enum>().valueToKey(type));
}

// The kind accessor of whatever class serves the record: flowKind,
// circuitKind, sensorType or meterType (-2 for a class without one).
template<typename Shell>
int kindOf(Shell *shell)
{
    // The shell arrives as a base pointer, so its run-time class picks the accessor. The same
    // chain serves objects and couples: a cast to an unrelated class yields null and the next one
    // is tried. A new equipment class with a kind needs its own branch here, or its rows see -2.
    if (auto *fan = dynamic_cast<DuctFanObject *>(shell))
        return fan->flowKind();
    if (auto *fan = dynamic_cast<DuctFanCouple *>(shell))
        return fan->flowKind();
    if (auto *valve = dynamic_cast<AirValveObject *>(shell))
        return valve->flowKind();
    if (auto *valve = dynamic_cast<AirValveCouple *>(shell))
        return valve->flowKind();
    if (auto *valve = dynamic_cast<WaterValveObject *>(shell))
        return valve->circuitKind();
    if (auto *valve = dynamic_cast<WaterValveCouple *>(shell))
        return valve->circuitKind();
    if (auto *pump = dynamic_cast<WaterPumpObject *>(shell))
        return pump->circuitKind();
    if (auto *pump = dynamic_cast<WaterPumpCouple *>(shell))
        return pump->circuitKind();
    if (auto *sensor = dynamic_cast<ThermoSensorObject *>(shell))
        return sensor->sensorType();
    if (auto *sensor = dynamic_cast<ThermoSensorCouple *>(shell))
        return sensor->sensorType();
    if (auto *meter = dynamic_cast<WaterMeterObject *>(shell))
        return meter->meterType();
    if (auto *meter = dynamic_cast<WaterMeterCouple *>(shell))
        return meter->meterType();
    // The humidity and pressure sensor rows of unitsByKind expect this value. The kinds listed
    // there are 0, 1 or 2, so -2 can't be mistaken for one of them.
    return -2;
}

// A state item's payload for a unit of the given value kind.
Zenkot::SynDataBase *payloadOf(const QString &kind, int value)
{
    // Any value other than zero becomes true. The kind strings come from the data rows and are
    // matched exactly.
    if (kind == "bool")
        return new Zenkot::AtomData<bool>(value != 0);
    if (kind == "qint16")
        return new Zenkot::AtomData<qint16>(qint16(value));
    // Any kind that is not "bool" or "qint16" ends up here, a misspelt one included. The cast
    // keeps the low 16 bits, so a row's raw value has to lie within 0 to 65535 to arrive
    // unchanged.
    return new Zenkot::AtomData<quint16>(quint16(value));
}

// Runs one assignment as QML would, with the object visible under the name device. QVERIFY2
// returns from this helper alone: after a QML error the row is marked failed, but the calling test
// carries on with its next line.
void writeEquipmentFromQml(QObject *object, const QString &assignment)
{
    // Declared before the expression, so the expression is destroyed while its engine and root
    // context still exist. The context does not take ownership of the object, which stays with the
    // caller.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("device"), object);
    QQmlExpression expression(engine.rootContext(), nullptr, assignment);
    // A failing assignment does not throw. The error is kept in the expression, so hasError() has
    // to be asked after the evaluation.
    expression.evaluate();
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row,
// with init() before and cleanup() after. A failed check returns from the slot at once, so the
// shells are held in smart pointers and released on that path too.
class TestAirEquipment : public QObject
{
    Q_OBJECT

    MonotonicClock m_clock;
    // Shared by all tests of the class. Whatever a test sends, posts or acknowledges is recorded
    // here until clear(), so the checks on exact counts depend on the clearing in init() and on
    // the extra clears inside some tests.
    RecordingManager m_session;

private slots:
    // Runs once, before the first test. The clock is a member of the test object, so it is there
    // for every row, and pumpAnswersCharts and sensorWalk read their times from it.
    void initTestCase() { MonotonicClock::setInstance(&m_clock); }

    void init() { m_session.clear(); }

    // Runs after every row, also when a check failed halfway, so that a provider, the random seed
    // set by sensorWalk or leftover variables do not reach the next row. The variables are cleared
    // under their manager's mutex, which the locker holds until the function ends.
    void cleanup()
    {
        EntityOptions::setProvider(nullptr);
        System::unseedRandomValues();
        QMutexLocker lock(m_session.variableManager()->mutex());
        m_session.variableManager()->clear();
    }

    // One row per kind: the classes the rules name exist, the units are
    // registered under the ids of the record's type in either protocol
    // setting, the kind accessor tells the pair apart, and a new object is
    // invalid while its couple is off and posts no variables.
    void unitsByKind_data()
    {
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVector<int>>("objectUnits");
        QTest::addColumn<QVector<int>>("coupleUnits");
        // Builds the seven units that both fan kinds share as offsets from a base: fan(1090500)
        // gives 1090501, 1090511 to 1090514, 1090532 and 1090533. The rows append the chart unit,
        // base + 2, inside parentheses; without them the chart id would be streamed into the row
        // as a separate value and not into the vector.
        const auto fan = [](int base) {
            return QVector<int>{base + 1, base + 11, base + 12, base + 13, base + 14, base + 32, base + 33};
        };
        // The objects read their chart answers after the units.
        QTest::newRow("InflowDuctFan") << E::InflowDuctFan << 0 << (fan(1090500) << 1090502)
                                       << (fan(1090500) << 1090502);
        QTest::newRow("OutflowDuctFan") << E::OutflowDuctFan << 1 << (fan(1090600) << 1090602)
                                        << (fan(1090600) << 1090602);
        QTest::newRow("InflowAirValve") << E::InflowAirValve << 0 << QVector<int>{1090701, 1090702, 1090703}
                                        << QVector<int>{1090701, 1090702, 1090703};
        QTest::newRow("OutflowAirValve") << E::OutflowAirValve << 1 << QVector<int>{1090801, 1090802, 1090803}
                                         << QVector<int>{1090801, 1090802, 1090803};
        QTest::newRow("HeaterWaterValve") << E::HeaterWaterValve << 0 << QVector<int>{1091101, 1091102}
                                          << QVector<int>{1091101, 1091102};
        QTest::newRow("CoolerWaterValve") << E::CoolerWaterValve << 1 << QVector<int>{1091201, 1091202}
                                          << QVector<int>{1091201, 1091202};
        QTest::newRow("HeaterWaterPump") << E::HeaterWaterPump << 0
                                         << QVector<int>{1091301, 1091311, 1091332, 1091302}
                                         << QVector<int>{1091301, 1091311, 1091332, 1091302};
        QTest::newRow("CoolerWaterPump") << E::CoolerWaterPump << 1
                                         << QVector<int>{1091401, 1091411, 1091432, 1091402}
                                         << QVector<int>{1091401, 1091411, 1091432, 1091402};
        // Sensors are the kinds whose two lists differ. The object reads the value unit 1091501,
        // the failure unit 1091503 and the chart unit 1091502, while the couple registers no
        // reader for the value, which it produces itself.
        QTest::newRow("DuctTemperatureSensor") << E::DuctTemperatureSensor << 0
                                               << QVector<int>{1091501, 1091503, 1091502}
                                               << QVector<int>{1091503, 1091502};
        QTest::newRow("ImmersionTemperatureSensor") << E::ImmersionTemperatureSensor << 1
                                                    << QVector<int>{1091601, 1091603, 1091602}
                                                    << QVector<int>{1091603, 1091602};
        QTest::newRow("DuctHumiditySensor") << E::DuctHumiditySensor << -2 << QVector<int>{1092201, 1092203, 1092202}
                                            << QVector<int>{1092203, 1092202};
        QTest::newRow("AirDifferentialPressureSensor")
            << E::AirDifferentialPressureSensor << -2 << QVector<int>{1092301, 1092303, 1092302}
            << QVector<int>{1092303, 1092302};
        // A meter has a single unit, its volume, and no chart unit. Its kind runs from 0 for cold
        // through 1 for hot to 2 for waste water.
        QTest::newRow("ColdWaterMeter") << E::ColdWaterMeter << 0 << QVector<int>{1040201} << QVector<int>{1040201};
        QTest::newRow("HotWaterMeter") << E::HotWaterMeter << 1 << QVector<int>{1040301} << QVector<int>{1040301};
        QTest::newRow("WasteWaterMeter") << E::WasteWaterMeter << 2 << QVector<int>{1040401} << QVector<int>{1040401};
    }
    void unitsByKind()
    {
        QFETCH(E::Enum, type);
        QFETCH(int, kind);
        QFETCH(QVector<int>, objectUnits);
        QFETCH(QVector<int>, coupleUnits);
        // Both settings must lead to the same lists, so the expected units are fetched once and
        // checked against each setting in turn.
        for (bool items : {true, false}) {
            // Has to stand before the rule lookups and the construction below, since both are to
            // happen under the setting being tried. It ends with the loop body, ahead of the next
            // setting.
            OptionsScope scope(items);
            const QString objectClass = engineryRule(type, EntityOptions::current()).className;
            const QString coupleClass = engineryCoupleRule(type, EntityOptions::current()).className;
            const auto record = engineryRecord(20, keyOf(type));
            std::unique_ptr<ItemEquipmentObject> object(
                makeObject<ItemEquipmentObject>(objectClass, *record, &m_session));
            QVERIFY2(object, qPrintable(objectClass));
            // Vectors are equal only with the same ids in the same order, so this pins the
            // sequence as well: for the duct temperature sensor 1091503 comes before 1091502.
            QCOMPARE(object->registrations().readers(), objectUnits);
            QVERIFY(object->registrations().variables().isEmpty());
            QCOMPARE(kindOf(object.get()), kind);
            QVERIFY(!object->isValid());
            // The object and the couple share entity id 20 and most of their units. It has to go
            // before the couple is tried, because the session is searched below for readers left
            // under that id and those units, and none may be found.
            object.reset();

            std::unique_ptr<ItemEquipmentCouple> couple(
                makeCouple<ItemEquipmentCouple>(coupleClass, *record, &m_session));
            QVERIFY2(couple, qPrintable(coupleClass));
            QCOMPARE(couple->registrations().readers(), coupleUnits);
            QCOMPARE(kindOf(couple.get()), kind);
            QVERIFY(!couple->isOn());
            QVERIFY(couple->stateVariables().isEmpty());
            // Released with the last user, registered again with the next.
            QCOMPARE(couple->unsubscribe(), 0);
            // The count reached 0 because a new couple starts with one user, so a single
            // unsubscribe() is the last one. The session itself is asked here, not the couple, to
            // show that the readers are really gone from it.
            QVERIFY(registeredReaders(m_session, 20, coupleUnits).isEmpty());
            QCOMPARE(couple->subscribe(), 1);
            QCOMPARE(registeredReaders(m_session, 20, coupleUnits), coupleUnits);
        }
    }

    // Each chartable kind hands a requester one assistant until the
    // requester goes; its data source describes and converts the value, and
    // the live point follows the value unit. Requests leave as run items to
    // the chart unit.
    void chartAssistants_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("dataType");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("valueUnit");
        QTest::addColumn<QString>("valueKind");
        QTest::addColumn<int>("raw");
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("chartUnit");
        // The escape is stored as encoded bytes in a narrow literal, so it is decoded as UTF-8 to
        // become the one degree character that dataUnits() is compared with.
        const QString celsius = QString::fromUtf8("\u00b0C");
        // An on/off value is charted as 0 or 100: raw 1 is shown as 100.0 here, raw 0 as 0.0 in
        // the next row.
        QTest::newRow("fan on") << "DuctFanObject" << E::InflowDuctFan << "BoolDS" << 1 << 0 << "" << 1090501 << "bool"
                                << 1 << 100.0 << 1090502;
        QTest::newRow("fan off") << "DuctFanObject" << E::OutflowDuctFan << "BoolDS" << 1 << 0 << "" << 1090601
                                 << "bool" << 0 << 0.0 << 1090602;
        // Levels are carried in hundredths of a percent, so raw 2825 is shown as 28.25 and raw
        // 10000 in the next row as 100.0.
        QTest::newRow("air valve") << "AirValveObject" << E::InflowAirValve << "LevelDS" << 3 << 0 << "%" << 1090702
                                   << "quint16" << 2825 << 28.25 << 1090703;
        QTest::newRow("water valve") << "WaterValveObject" << E::CoolerWaterValve << "LevelDS" << 3 << 0 << "%"
                                     << 1091201 << "quint16" << 10000 << 100.0 << 1091202;
        QTest::newRow("pump") << "WaterPumpObject" << E::HeaterWaterPump << "BoolDS" << 1 << 0 << "" << 1091301
                              << "bool" << 1 << 100.0 << 1091302;
        // Temperatures are carried in hundredths of a kelvin and shown in degrees Celsius: 29315 /
        // 100 - 273.15 = 20.0.
        QTest::newRow("thermo") << "ThermoSensorObject" << E::DuctTemperatureSensor << "TemprDS" << 2 << 1 << celsius
                                << 1091501 << "quint16" << 29315 << 20.0 << 1091502;
        QTest::newRow("humidity") << "DuctHumiditySensorObject" << E::DuctHumiditySensor << "LevelDS" << 3 << 0 << "%"
                                  << 1092201 << "quint16" << 4500 << 45.0 << 1092202;
        // The pressure is the one signed raw value in this table and is shown without scaling,
        // 2345 as 2345.0. It shares data type 2 with the temperature row but has another source
        // class and a precision of 2.
        QTest::newRow("pressure") << "AirPressureSensorObject" << E::AirDifferentialPressureSensor << "DoubleDS" << 2
                                  << 2 << "" << 1092301 << "qint16" << 2345 << 2345.0 << 1092302;
    }
    void chartAssistants()
    {
        QFETCH(QString, className);
        QFETCH(E::Enum, type);
        QFETCH(QString, source);
        QFETCH(int, dataType);
        QFETCH(int, precision);
        QFETCH(QString, units);
        QFETCH(int, valueUnit);
        QFETCH(QString, valueKind);
        QFETCH(int, raw);
        QFETCH(double, shown);
        QFETCH(int, chartUnit);
        // Variables or items: these kinds always chart through items.
        OptionsScope scope(false);
        std::unique_ptr<EngineryObject> object(
            makeObject<EngineryObject>(className, *engineryRecord(22, keyOf(type)), &m_session));
        QVERIFY(object);
        // The test goes through the interface and not the concrete class, so any enginery object
        // that implements it can be given a row.
        auto *charts = qobject_cast<IChartAssistantMgr *>(object.get());
        QVERIFY(charts);
        auto requester = std::make_unique<QObject>();
        // A QPointer turns null when its object is deleted. That is how the end of the test sees
        // that the assistant went with its requester, without touching freed memory.
        QPointer<ChartAssistant> chart = charts->assistant(requester.get());
        QVERIFY(chart);
        // A second call for the same requester must hand back the same assistant. Being a child of
        // the requester, it is deleted by Qt's parent ownership.
        QCOMPARE(charts->assistant(requester.get()), chart.data());
        QCOMPARE(chart->parent(), requester.get());
        QCOMPARE(chart->unitClass(), chartUnit);
        ChartDSrcReader *reader = chart->chartDS();
        QVERIFY(reader);
        // The meta-object gives the class name with its namespaces; the last section after "::"
        // leaves the bare name used in the rows, such as BoolDS.
        QCOMPARE(QString::fromLatin1(reader->metaObject()->className()).section("::", -1), source);
        QCOMPARE(int(reader->dataType()), dataType);
        QCOMPARE(reader->dataPrec(), precision);
        QCOMPARE(reader->dataUnits(), units);
        QVERIFY(chart->rawDBDS());

        // The report goes to the value unit, not to the chart unit, and the reader's current point
        // must follow without a chart request being made.
        deliver(m_session, request(Zenkot::Action::state, 22, valueUnit, payloadOf(valueKind, raw)));
        QCOMPARE(reader->current().value, shown);
        QVERIFY(reader->current().isValid());

        // Drops what has been recorded so far, so that the count of one below covers the chart
        // request alone.
        m_session.clear();
        chart->requestChart(Bam::ChartRequest());
        QCOMPARE(m_session.sent.size(), 1);
        QCOMPARE(int(m_session.sent.first()->action), int(Zenkot::Action::run));
        QCOMPARE(m_session.sent.first()->address()->classId, chartUnit);
        // The request has to travel as an item even though this test switched items off, so
        // nothing may show up among the posted variables.
        QVERIFY(m_session.posted.isEmpty());

        // The assistant goes with its requester; the next call makes another.
        requester.reset();
        QVERIFY(!chart);
        // Declared after the object and therefore destroyed before it, taking its assistant along
        // while the object still exists.
        QObject again;
        QVERIFY(charts->assistant(&again));
        QCOMPARE(charts->assistant(&again)->parent(), &again);
    }

    // Each alert rises once on a valid true and clears once on false, under
    // the name of its unit's class key; the object's validity follows its
    // one deciding unit and no other.
    void alertsAndValidity_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<int>("alertUnit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("validUnit");
        QTest::addColumn<QString>("validKind");
        // The deciding unit of fans and pumps is their on unit, that of the sensors is the
        // measured value. Each row pairs it with an alert unit of the same entity, so the test can
        // show that the alert leaves the validity alone.
        QTest::newRow("fan overheat") << "DuctFanObject" << E::InflowDuctFan << int(C::InflowDuctFan_Overheat)
                                      << "barEventsOverheat" << int(C::InflowDuctFan_On) << "bool";
        QTest::newRow("fan pressure") << "DuctFanObject" << E::OutflowDuctFan
                                      << int(C::OutflowDuctFan_NoPressureDrop) << "barEventsNoPressureDrop"
                                      << int(C::OutflowDuctFan_On) << "bool";
        QTest::newRow("pump overheat") << "WaterPumpObject" << E::CoolerWaterPump << int(C::CoolerWaterPump_Overheat)
                                       << "barEventsOverheat" << int(C::CoolerWaterPump_On) << "bool";
        QTest::newRow("thermo failure") << "ThermoSensorObject" << E::ImmersionTemperatureSensor
                                        << int(C::ImmersionTemperatureSensor_Failure) << "barEventsSensorFailure"
                                        << int(C::ImmersionTemperatureSensor_Temperature) << "quint16";
        QTest::newRow("humidity failure") << "DuctHumiditySensorObject" << E::DuctHumiditySensor
                                          << int(C::DuctHumiditySensor_Failure) << "barEventsSensorFailure"
                                          << int(C::DuctHumiditySensor_Humidity) << "quint16";
        QTest::newRow("pressure failure") << "AirPressureSensorObject" << E::AirDifferentialPressureSensor
                                          << int(C::AirDifferentialPressureSensor_Failure) << "barEventsSensorFailure"
                                          << int(C::AirDifferentialPressureSensor_PressureDrop) << "qint16";
    }
    void alertsAndValidity()
    {
        QFETCH(QString, className);
        QFETCH(E::Enum, type);
        QFETCH(int, alertUnit);
        QFETCH(QString, message);
        QFETCH(int, validUnit);
        QFETCH(QString, validKind);
        OptionsScope scope(true);
        std::unique_ptr<EngineryObject> object(
            makeObject<EngineryObject>(className, *engineryRecord(21, keyOf(type)), &m_session));
        QVERIFY(object);
        auto *alerting = qobject_cast<IAlertObject *>(object.get());
        QVERIFY(alerting);
        RecordingAlerts alerts;
        alerting->setAlertHandler(&alerts);

        // The repeated true checks that a standing alert is not added twice, and the false that it
        // is withdrawn.
        for (bool raised : {true, true, false})
            deliver(m_session, request(Zenkot::Action::state, 21, alertUnit, new Zenkot::AtomData<bool>(raised)));
        // The handler is given the alert unit's enum key as the name. The first row therefore
        // expects "add barEventsOverheat InflowDuctFan_Overheat" and then "delete
        // InflowDuctFan_Overheat".
        const QString name = QString::fromLatin1(QMetaEnum::fromType<C::Enum>().valueToKey(alertUnit));
        QCOMPARE(alerts.calls, (QStringList{QStringLiteral("add %1 %2").arg(message, name), "delete " + name}));
        // Three valid states have arrived on the alert unit by now, and the object must still be
        // invalid because its deciding unit has reported nothing.
        QVERIFY(!object->isValid());

        // The payload is 1 in the unit's own type, which for a fan or a pump means true. What
        // counts is that a valid value arrived, not how large it is.
        deliver(m_session, request(Zenkot::Action::state, 21, validUnit, payloadOf(validKind, 1)));
        QVERIFY(object->isValid());
        // A state without payload is an invalid value.
        deliver(m_session, request(Zenkot::Action::state, 21, validUnit));
        QVERIFY(!object->isValid());
    }

    // What a write of a property sends: a set item with the owner path, or
    // nothing for a value that does not convert or a read-only unit.
    void writesSend_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QString>("sent");
        // Text that reads as a bool is converted, so "true" leaves as true. A map, as in the next
        // row, has no bool conversion and sends nothing.
        QTest::newRow("fan on, text") << "DuctFanObject" << E::InflowDuctFan << "on" << QVariant("true")
                                      << "set 1090501 true";
        QTest::newRow("fan on, no bool") << "DuctFanObject" << E::InflowDuctFan << "on"
                                         << QVariant(QVariantMap{{"a", 1}}) << "";
        // The velocity is read-only: 5000 would convert and fit, yet nothing leaves.
        QTest::newRow("fan velocity") << "DuctFanObject" << E::InflowDuctFan << "velocityLevel" << QVariant(5000)
                                      << "";
        QTest::newRow("pump on") << "WaterPumpObject" << E::CoolerWaterPump << "on" << QVariant(false)
                                 << "set 1091401 false";
        QTest::newRow("valve position") << "WaterValveObject" << E::CoolerWaterValve << "positionLevel"
                                        << QVariant(5000) << "set 1091201 5000";
        // 70000 does not fit the 16-bit payload. It must be refused and not wrapped, which would
        // send 70000 - 65536 = 4464.
        QTest::newRow("valve position beyond") << "WaterValveObject" << E::CoolerWaterValve << "positionLevel"
                                               << QVariant(70000) << "";
        QTest::newRow("flap position negative") << "AirValveObject" << E::OutflowAirValve << "positionLevel"
                                                << QVariant(-1.0) << "";
        // This row and the next sit on both sides of the 16-bit limit: 65536 is refused and 65535
        // is sent. The object checks the range of the type and not the 10000 of a full level; the
        // water valve couple does the latter in waterValveKeepsReachableWish.
        QTest::newRow("heater power beyond") << "ElectricAirHeaterObject" << E::ElectricAirHeater << "powerLevel"
                                             << QVariant(65536) << "";
        QTest::newRow("heater power") << "ElectricAirHeaterObject" << E::ElectricAirHeater << "powerLevel"
                                      << QVariant(65535) << "set 1090203 65535";
        QTest::newRow("valve position, text") << "WaterValveObject" << E::HeaterWaterValve << "positionLevel"
                                              << QVariant("half") << "";
        // The object does send a flap position, although the demo couple leaves such a set
        // unanswered for the inflow valve in coupleAnswers.
        QTest::newRow("flap position") << "AirValveObject" << E::OutflowAirValve << "positionLevel"
                                       << QVariant(2825) << "set 1090802 2825";
        // A command given as text is refused. The integer form that is accepted is covered by
        // flapCommandFromQml.
        QTest::newRow("flap motion, text") << "AirValveObject" << E::InflowAirValve << "motion"
                                           << QVariant("close") << "";
        QTest::newRow("sensor temperature") << "ThermoSensorObject" << E::DuctTemperatureSensor << "temperature"
                                            << QVariant(29315) << "";
        QTest::newRow("sensor failure") << "AirPressureSensorObject" << E::AirDifferentialPressureSensor
                                        << "failure" << QVariant(true) << "";
        QTest::newRow("meter volume") << "WaterMeterObject" << E::ColdWaterMeter << "volume" << QVariant(12)
                                      << "";
    }
    void writesSend()
    {
        QFETCH(QString, className);
        QFETCH(E::Enum, type);
        QFETCH(QString, property);
        QFETCH(QVariant, written);
        QFETCH(QString, sent);
        std::unique_ptr<EngineryObject> object(
            makeObject<EngineryObject>(className, *engineryRecord(22, keyOf(type)), &m_session));
        QVERIFY(object);
        // The property holds a pointer to its channel. A misspelt property name or another type
        // yields null here, which the next check reports before anything is written.
        auto *channel = object->property(qPrintable(property)).value<IStoredChannelProp *>();
        QVERIFY(channel);
        channel->setValue(written);
        // Read straight after the write with no event loop in between, so the item has to be sent
        // within setValue() itself.
        const QStringList lines = traffic(m_session);
        if (sent.isEmpty()) {
            QCOMPARE(lines, QStringList());
        } else {
            QCOMPARE(lines.size(), 1);
            // The path's content is left open, but the text up to its bracket is part of the
            // match. Without it an expected "set 1091201 5000" would also accept a sent value of
            // 50000.
            QVERIFY2(lines[0].startsWith(sent + " path["), qPrintable(lines[0]));
        }
        // The value shown changes only with what the device reports.
        QVERIFY(!channel->storedValue()->isValid());
    }

    // An air valve takes the integer QML writes as a command.
    void flapCommandFromQml()
    {
        auto valve = object<AirValveObject>("AirValveObject", 23, "InflowAirValve", m_session);
        QVERIFY(valve);
        // QML hands over a plain number, and the channel has to turn 1 into the typed command
        // Close before sending it.
        writeEquipmentFromQml(valve.get(), "device.motion.value = 1");
        QCOMPARE(m_session.sent.size(), 1);
        const auto *payload = m_session.sent[0]->dataAs<Zenkot::EnumData<Zenkot::MotionFlapCommand::Enum>>();
        QVERIFY(payload);
        QCOMPARE(payload->value, Zenkot::MotionFlapCommand::Close);
        QCOMPARE(m_session.sent[0]->address()->classId, int(C::InflowAirValve_Motion));
        QCOMPARE(m_session.sent[0]->action, Zenkot::Action::set);
    }

    // How the demo couples answer a request: read-only units refuse writes
    // without a word back, the others acknowledge and (reply mode 0) report.
    void coupleAnswers_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<Zenkot::Action::Enum>("action");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("answer");
        using A = Zenkot::Action;
        QTest::newRow("fan velocity set") << "DuctFanCouple" << E::InflowDuctFan << A::set
                                          << int(C::InflowDuctFan_VelocityLevel) << "quint16" << QStringList();
        // A read-only unit still answers a get, with its value and an acknowledgement; the set in
        // the row above gets neither.
        QTest::newRow("fan velocity get") << "DuctFanCouple" << E::InflowDuctFan << A::get
                                          << int(C::InflowDuctFan_VelocityLevel) << ""
                                          << QStringList{"state 1090514 10000", "ack 1090514"};
        QTest::newRow("fan running time reset") << "DuctFanCouple" << E::OutflowDuctFan << A::reset
                                                << int(C::OutflowDuctFan_RunningTime) << "" << QStringList();
        QTest::newRow("flap position set") << "AirValveCouple" << E::InflowAirValve << A::set
                                           << int(C::InflowAirValve_PositionLevel) << "quint16" << QStringList();
        // The payload for "bool" is true while a new pump is off, so the value changes and a state
        // is reported beside the acknowledgement.
        QTest::newRow("pump on set") << "WaterPumpCouple" << E::CoolerWaterPump << A::set
                                     << int(C::CoolerWaterPump_On) << "bool"
                                     << QStringList{"state 1091401 true", "ack 1091401"};
        QTest::newRow("pump overheat set") << "WaterPumpCouple" << E::HeaterWaterPump << A::set
                                           << int(C::HeaterWaterPump_Overheat) << "bool" << QStringList();
        QTest::newRow("pressure failure set") << "AirPressureSensorCouple" << E::AirDifferentialPressureSensor
                                              << A::set << int(C::AirDifferentialPressureSensor_Failure) << "bool"
                                              << QStringList();
        QTest::newRow("humidity failure reset") << "DuctHumiditySensorCouple" << E::DuctHumiditySensor << A::reset
                                                << int(C::DuctHumiditySensor_Failure) << "" << QStringList();
        // The thermo sensor's failure flag can be set in the demo, unlike the flags of the
        // pressure and humidity sensors above, which stay silent.
        QTest::newRow("thermo failure set") << "ThermoSensorCouple" << E::DuctTemperatureSensor << A::set
                                            << int(C::DuctTemperatureSensor_Failure) << "bool"
                                            << QStringList{"state 1091503 true", "ack 1091503"};
        QTest::newRow("meter get") << "WaterMeterCouple" << E::HotWaterMeter << A::get
                                   << int(C::HotWaterMeter_Volume) << ""
                                   << QStringList{"state 1040301 0", "ack 1040301"};
        QTest::newRow("meter set") << "WaterMeterCouple" << E::HotWaterMeter << A::set
                                   << int(C::HotWaterMeter_Volume) << "uint" << QStringList();
        QTest::newRow("meter reset") << "WaterMeterCouple" << E::ColdWaterMeter << A::reset
                                     << int(C::ColdWaterMeter_Volume) << "" << QStringList();
        // The payload is 0 and a new valve already stands at 0, so the command is acknowledged but
        // there is no change to report.
        QTest::newRow("valve at its wish") << "WaterValveCouple" << E::HeaterWaterValve << A::set
                                           << int(C::HeaterWaterValve_PositionLevel) << "quint16"
                                           << QStringList{"ack 1091101"};
        // The same holds for a flap: Open on a new valve is acknowledged and no new motion state
        // or position follows.
        QTest::newRow("open flap opens") << "AirValveCouple" << E::OutflowAirValve << A::set
                                         << int(C::OutflowAirValve_Motion) << "open" << QStringList{"ack 1090801"};
    }
    void coupleAnswers()
    {
        QFETCH(QString, className);
        QFETCH(E::Enum, type);
        QFETCH(Zenkot::Action::Enum, action);
        QFETCH(int, unit);
        QFETCH(QString, payload);
        QFETCH(QStringList, answer);
        std::unique_ptr<EngineryCouple> couple(
            makeCouple<EngineryCouple>(className, *engineryRecord(24, keyOf(type)), &m_session));
        QVERIFY(couple);
        // Stays null for an empty payload, so the get and reset rows send a request without data.
        Zenkot::SynDataBase *data = nullptr;
        if (payload == "open")
            data = new Zenkot::EnumData<Zenkot::MotionFlapCommand::Enum>(Zenkot::MotionFlapCommand::Open, QString());
        else if (payload == "uint")
            data = new Zenkot::AtomData<uint>(7);
        else if (!payload.isEmpty())
            data = payloadOf(payload, payload == "bool" ? 1 : 0);
        // For "bool" the payload is true and for the 16-bit rows it is 0, the value the "valve at
        // its wish" row relies on.
        deliver(m_session, request(action, 24, unit, data));
        QCOMPARE(traffic(m_session), answer);
        // Nothing follows on its own.
        QTest::qWait(250);
        QCOMPARE(traffic(m_session), answer);
    }

    // What a new client is told: every value of a fan, the motion state and
    // position of a valve, a pump's three values, a sensor's failure flag
    // alone, a meter's volume.
    void initialState_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<QStringList>("state");
        // A demo fan starts switched on with its figures filled in, whereas the pump below starts
        // switched off.
        QTest::newRow("fan") << "DuctFanCouple" << E::InflowDuctFan
                             << QStringList{"1090501 true", "1090511 0",      "1090512 5004", "1090513 523",
                                            "1090514 10000", "1090532 false", "1090533 false"};
        // The motion state is written as a quoted string, and the raw literal keeps those quotes
        // without escapes.
        QTest::newRow("flap") << "AirValveCouple" << E::OutflowAirValve
                              << QStringList{R"(1090801 "Stopped")", "1090802 0"};
        QTest::newRow("valve") << "WaterValveCouple" << E::CoolerWaterValve << QStringList{"1091201 0"};
        QTest::newRow("pump") << "WaterPumpCouple" << E::HeaterWaterPump
                              << QStringList{"1091301 false", "1091311 0", "1091332 false"};
        // The measured value is missing on purpose: a sensor couple tells a new client its failure
        // flag, while the values come from the walk tested in sensorWalk.
        QTest::newRow("pressure") << "AirPressureSensorCouple" << E::AirDifferentialPressureSensor
                                  << QStringList{"1092303 false"};
        QTest::newRow("thermo") << "ThermoSensorCouple" << E::ImmersionTemperatureSensor
                                << QStringList{"1091603 false"};
        QTest::newRow("meter") << "WaterMeterCouple" << E::WasteWaterMeter << QStringList{"1040401 0"};
    }
    void initialState()
    {
        QFETCH(QString, className);
        QFETCH(E::Enum, type);
        QFETCH(QStringList, state);
        std::unique_ptr<EngineryCouple> couple(
            makeCouple<EngineryCouple>(className, *engineryRecord(25, keyOf(type)), &m_session));
        QVERIFY(couple);
        // The items are sent through the recording session because stateLines() reads them back
        // from there. The comparison is with the full list, so a missing or additional unit fails.
        m_session.send(couple->stateItems());
        QCOMPARE(stateLines(m_session), state);
        for (const auto &item : m_session.sent)
            QVERIFY(!item->address()->withPath);
    }

    // A wish beyond the valve's travel is kept as the end it can reach.
    void waterValveKeepsReachableWish()
    {
        auto valve = couple<WaterValveCouple>("WaterValveCouple", 26, "HeaterWaterValve", m_session);
        QVERIFY(valve);
        // 12000 fits the 16-bit payload, so the valve's own limit of 10000 has to catch it.
        deliver(m_session, request(Zenkot::Action::set, 26, C::HeaterWaterValve_PositionLevel,
                                   new Zenkot::AtomData<quint16>(12000)));
        // The level and the engine's target are compared right after the request, with no waiting
        // for a movement. The couple holds the wish at once and must have limited it in both
        // places.
        QCOMPARE(valve->positionLevel(), quint16(10000));
        QCOMPARE(valve->engine()->targetValue(), 10000);
        // Drops the traffic of the write, so the lines below come from stateItems() alone. They
        // show that a client connecting now is told 10000 and not the 12000 that was asked for.
        m_session.clear();
        m_session.send(valve->stateItems());
        QCOMPARE(stateLines(m_session), QStringList{"1091101 10000"});
    }

    // A pump's chart request is answered from the on/off history under its
    // request id; a request without its object is dropped.
    void pumpAnswersCharts()
    {
        auto pump = couple<WaterPumpCouple>("WaterPumpCouple", 28, "HeaterWaterPump", m_session);
        QVERIFY(pump);
        // This chart request carries a string where the object with the chart's settings belongs.
        // It is to vanish without an answer or an acknowledgement, which the counts further down
        // confirm.
        deliver(m_session, request(Zenkot::Action::run, 28, C::HeaterWaterPump_Chart,
                                   new Zenkot::AtomData<QString>(QStringLiteral("candles"))));
        // One reading of the clock serves both ends, so the requested span is exactly one day, to
        // be split into 4 by the count.
        const QDateTime now = m_clock.now();
        const QJsonObject chart{{"algorithm", "candles"},
                                {"startTime", now.addDays(-1).toString(Qt::ISODateWithMs)},
                                {"endTime", now.toString(Qt::ISODateWithMs)},
                                {"count", 4},
                                {"isOpen", true}};
        auto *run = request(Zenkot::Action::run, 28, C::HeaterWaterPump_Chart, new Zenkot::AtomData<QJsonObject>(chart));
        // Noted before the item is handed over, as the test does not touch the request again
        // afterwards.
        const QUuid id = run->requestId();
        deliver(m_session, run);
        // The answer is not expected at once, so the event loop runs until it is there, for 10
        // seconds at most.
        QTRY_COMPARE_WITH_TIMEOUT(m_session.sent.size(), 1, 10000);
        // One acknowledgement for two requests: the first was dropped, and the id below shows that
        // the second is the one acknowledged.
        QCOMPARE(m_session.acked.size(), 1);
        QCOMPARE(m_session.acked.first()->requestId(), id);
        QCOMPARE(m_session.sent.first()->requestId(), id);
        QCOMPARE(m_session.sent.first()->address()->classId, int(C::HeaterWaterPump_Chart));
        QVERIFY(m_session.sent.first()->dataAs<Zenkot::AtomData<QJsonObject>>());
        // Leaves time for a late second answer, for instance to the dropped request, before the
        // count is checked again.
        QTest::qWait(200);
        QCOMPARE(m_session.sent.size(), 1);
    }

    // The sensors' demo values walk by 50 inside their bounds and turn
    // there; a second start keeps the walk.
    void sensorWalk_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("pressure") << "AirPressureSensorCouple" << E::AirDifferentialPressureSensor
                                  << int(C::AirDifferentialPressureSensor_PressureDrop) << 1951 << 2749;
        QTest::newRow("humidity") << "DuctHumiditySensorCouple" << E::DuctHumiditySensor
                                  << int(C::DuctHumiditySensor_Humidity) << 3000 << 7000;
        // In the raw unit this is 29315 plus or minus 1000, shown as 10.0 to 30.0 degrees. Both
        // thermo sensors share the bounds.
        QTest::newRow("duct temperature") << "ThermoSensorCouple" << E::DuctTemperatureSensor
                                          << int(C::DuctTemperatureSensor_Temperature) << 28315 << 30315;
        QTest::newRow("immersion temperature") << "ThermoSensorCouple" << E::ImmersionTemperatureSensor
                                               << int(C::ImmersionTemperatureSensor_Temperature) << 28315 << 30315;
    }
    void sensorWalk()
    {
        QFETCH(QString, className);
        QFETCH(E::Enum, type);
        QFETCH(int, unit);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        // Several seeds give several walks, so the bounds are not checked for one lucky course
        // alone.
        for (quint32 seed : {1u, 2u, 77u}) {
            m_session.clear();
            // Set before the couple is made, so that anything it draws while being built or
            // started is repeatable for the seed.
            System::seedRandomValues(seed);
            std::unique_ptr<AirSensorCouple> sensor(
                makeCouple<AirSensorCouple>(className, *engineryRecord(27, keyOf(type)), &m_session));
            QVERIFY(sensor);
            // The second call must neither restart the walk nor send another value; the count of
            // 201 below depends on it.
            sensor->start();
            sensor->start();
            QDateTime at = m_clock.now();
            // Enough ticks to cross the whole range twice.
            for (int tick = 0; tick < 200; ++tick)
                sensor->resource()->autofillTick(at = at.addSecs(1));
            QVector<int> values;
            for (const auto &item : qAsConst(m_session.sent)) {
                QCOMPARE(item->address()->classId, unit);
                // Reading the saved form works for signed and unsigned payloads alike, so the test
                // need not know the sensor's value type.
                values << item->data()->save().value("value").toInt();
            }
            // One value from the first start() and one from each of the 200 ticks.
            QCOMPARE(values.size(), 201);
            bool turned = false;
            for (int i = 0; i < values.size(); ++i) {
                QVERIFY2(values[i] >= lowest && values[i] <= highest, qPrintable(QString::number(values[i])));
                if (i > 0) {
                    // Each step has the full size, also next to a bound. The walk has to turn
                    // before a step would leave the range and may not shorten it.
                    QCOMPARE(qAbs(values[i] - values[i - 1]), 50);
                    // A turn needs three values, hence i > 1. With steps of 50 in size, two
                    // unequal neighbours mean a change of direction: 6950, 7000, 6950 gives +50
                    // and then -50.
                    turned = turned || (i > 1 && values[i] - values[i - 1] != values[i - 1] - values[i - 2]);
                }
            }
            QVERIFY(turned);
        }
    }

    // The water group asks for its topics only over a Tolvex broker, and
    // its last user gives back exactly what was asked, even when the
    // settings changed meanwhile. Its couple keeps no state.
    void waterGroup_data()
    {
        QTest::addColumn<int>("projectSrc");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<bool>("follows");
        // Following needs both conditions, an MQTT source and the Tolvex setting. The other two
        // rows each take one of them away.
        QTest::newRow("Tolvex broker") << int(EntityOptions::MQTT) << true << true;
        QTest::newRow("Zenkot broker") << int(EntityOptions::MQTT) << false << false;
        QTest::newRow("demo") << int(EntityOptions::Demo) << true << false;
    }
    void waterGroup()
    {
        QFETCH(int, projectSrc);
        QFETCH(bool, tolvex);
        QFETCH(bool, follows);
        // Set without a scope object, because the options are to change again in the middle of the
        // test. cleanup() resets the provider afterwards.
        OptionsScope::set(projectSrc, false, tolvex);
        auto topics = QSharedPointer<RecordingTopics>::create();
        m_session.topics = topics;
        QJsonObject json = entityJson(40, "Water", "Water");
        json.insert("locationID", 9);
        json.insert("engineries", QJsonArray());
        // Declared before the group and the couple, which are both built from its raw pointer, so
        // it outlives them.
        const auto record = EntityTesting::record<Bam::Subginery>(json);
        SubgineryShell::Children none;
        std::unique_ptr<SubgineryObject> group(
            EntityCreators::global().subgineries.value(subgineryRule(Bam::SubgineryType::Water).className)(
                record.data(), none, &m_session));
        QVERIFY(dynamic_cast<WaterObject *>(group.get()));
        QCOMPARE(group->classId(), int(C::Water));
        // A new group has no users and counts from 1, unlike the couple further down, which starts
        // with one user already.
        QCOMPARE(group->subscribe(), 1);
        QCOMPARE(group->subscribe(), 2);
        QCOMPARE(topics->subscribed.isEmpty(), !follows);
        // A copy of what was asked under the first settings, kept to compare with what is given
        // back. It is empty for the two rows that do not follow.
        const QStringList asked = topics->subscribed;
        // The settings flip before the last user leaves.
        OptionsScope::set(follows ? int(EntityOptions::Demo) : int(EntityOptions::MQTT), false, true);
        QCOMPARE(group->unsubscribe(), 1);
        // One user is still left, so the topics have to stay subscribed.
        QVERIFY(topics->unsubscribed.isEmpty());
        QCOMPARE(group->unsubscribe(), 0);
        QCOMPARE(topics->unsubscribed, asked);
        group.reset();
        // The session outlives this row, so it lets go of the recorder before the couple is made;
        // the local pointer still holds it.
        m_session.topics.reset();

        std::unique_ptr<SubgineryCouple> couple(
            CoupleCreators::global().subgineries.value(subgineryCoupleRule(Bam::SubgineryType::Water).className)(
                record.data(), none, &m_session));
        QVERIFY(dynamic_cast<WaterCouple *>(couple.get()));
        QCOMPARE(couple->useCount(), 1);
        QCOMPARE(couple->classId(), int(C::Water));
        QVERIFY(couple->stateItems().isEmpty());
        QVERIFY(couple->stateVariables().isEmpty());
    }
};

#include "support/testmain.h"
// Q_OBJECT stands in a source file here, so the generated moc code has to be included after the
// class, as the line below does.
PAVIK_TEST_MAIN(TestAirEquipment)
#include "tst_airequipment.moc"
