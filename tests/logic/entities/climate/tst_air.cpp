// The air subginery's kinds on both sides against a recording session: the
// ventilation unit (writes, validity, its couple's answers and refusals),
// the recuperators and their parts, the report-only kinds (heater, cooler,
// electric heater, filters, capillary thermostat) with their alerts, the air
// group and its pipes through the factories, and the family's completeness.
#include "climatetesting.h"

#include "logic/entities/climate/airfilter.h"
#include "logic/entities/climate/airsubginery.h"
#include "logic/entities/climate/capillarythermostat.h"
#include "logic/entities/climate/electricairheatercouple.h"
#include "logic/entities/climate/electricairheaterobject.h"
#include "logic/entities/climate/recuperatorcouple.h"
#include "logic/entities/climate/recuperatorobject.h"
#include "logic/entities/climate/ventilationunitcouple.h"
#include "logic/entities/climate/ventilationunitobject.h"
#include "logic/entities/climate/wateraircouples.h"
#include "logic/entities/climate/waterairobjects.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/lbkentities.h"
#include "bam/projectindex.h"
#include "bam/root.h"
#include "zenkot/enumdata.h"

#include "support/messagecapture.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QtTest>

#include <memory>

using namespace ClimateTesting;
using C = Zenkot::ClassId;
using E = Bam::EngineryType;
using TestSupport::MessageCapture;

namespace {

// The events bar's side of the alerts: "key <id> <text>" and "delete <id>".
class RecordingEvents : public Logic::IAlertController
{
public:
    // Writes "raw <id> <text>" and drops the node, the flag and both times, so comparisons of
    // lines say nothing about them.
    void addRawMessage(IAlertNode *, const QString &id, bool, const QString &text, const QDateTime &,
                       const QDateTime &) override
    {
        lines << "raw " + id + ' ' + text;
    }
    // Same form as a raw message but with the "key" prefix. The text recorded is the key as the
    // alert sends it, for example "key VentilationUnit_Failure barEventsFailure".
    void addKeyMessage(IAlertNode *, const QString &id, bool, const QString &text, const QDateTime &,
                       const QDateTime &) override
    {
        lines << "key " + id + ' ' + text;
    }
    void messageAccepted(IAlertNode *, const QString &id) override { lines << "accepted " + id; }
    void deleteMessage(IAlertNode *, const QString &id) override { lines << "delete " + id; }
    void clear() override { lines << "clear"; }

    // One line per call, in call order. Comparing the whole list therefore checks order and
    // repetition as well as content.
    QStringList lines;
};

// Runs assignment as a script with object bound to the name "device", so a write goes through the
// object's properties as it would from a view. The context does not take ownership of object, and
// the engine ends with the call. A script error fails the running test, but the check only returns
// from this helper, so the caller goes on to its next line.
void writeAirFromQml(QObject *object, const QString &assignment)
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("device"), object);
    QQmlExpression expression(engine.rootContext(), nullptr, assignment);
    // The result is dropped because a script exception is not thrown into C++. It is kept in the
    // expression, and the next line has to ask for it.
    expression.evaluate();
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
}

// The enum's key doubles as the type string of a record, which lets the helpers below build a
// record from the enum value alone.
QString typeKey(E::Enum type)
{
    return QLatin1String(QMetaEnum::fromType<E::Enum>().valueToKey(type));
}

// The object the program's creators make of a record of type (a
// ventilation unit with the given parts).
std::unique_ptr<EngineryObject> makeAirObject(int id, E::Enum type, RecordingManager &session,
                                              EngineryList parts = {})
{
    const auto record = engineryRecord(id, typeKey(type));
    const EntityCreators creators = EntityCreators::global();
    ProviderList providers;
    // The ventilation unit has a creator of its own because it takes the list of parts. The other
    // kinds share one signature and are looked up by class name below, where parts is ignored.
    if (type == E::VentilationUnit)
        return std::unique_ptr<EngineryObject>(creators.ventilationUnit(record.data(), parts, providers, &session));
    // The class name comes from the rule for the options in force at this moment, so an
    // OptionsScope must be in place before the call. A name without a creator gives an empty
    // function, which the next line turns into a null object.
    const auto create = creators.engineries.value(engineryRule(type, EntityOptions::current()).className);
    return std::unique_ptr<EngineryObject>(create ? create(record.data(), providers, &session) : nullptr);
}

// The counterpart of makeAirObject for the answering side. It takes no parts, so a ventilation
// unit made here has an empty list. Null is an expected result: airKindsAreComplete relies on it
// for the pipes.
std::unique_ptr<EngineryCouple> makeAirCouple(int id, E::Enum type, RecordingManager &session)
{
    const auto record = engineryRecord(id, typeKey(type));
    const CoupleCreators creators = CoupleCreators::global();
    ProviderList providers;
    if (type == E::VentilationUnit) {
        EngineryList parts;
        return std::unique_ptr<EngineryCouple>(creators.ventilationUnit(record.data(), parts, providers, &session));
    }
    // This asks the couple rule, not the object rule, so the two sides may name different classes
    // for one kind. An unregistered name ends as null, as in makeAirObject.
    const auto create = creators.engineries.value(engineryCoupleRule(type, EntityOptions::current()).className);
    return std::unique_ptr<EngineryCouple>(create ? create(record.data(), providers, &session) : nullptr);
}

// A state of classId for entity id as the device reports it; no payload: invalid.
void report(RecordingManager &session, int id, int classId, Zenkot::SynDataBase *payload)
{
    // The request gets a fresh id and is freed after routing, payload included. The deliver helper
    // takes the routing's lock itself, so a caller does not take it first.
    deliver(session, request(Zenkot::Action::state, id, classId, payload));
}

// Meant to be passed straight into request() or report(), whose item takes the payload. A new one
// is needed for each message.
Zenkot::SynDataBase *boolData(bool value)
{
    return new Zenkot::AtomData<bool>(value);
}

// A working status, or a level, for the units that hold neither validity nor alert.
Zenkot::SynDataBase *statePayload(int classId)
{
    // The two status units carry an enum, so a plain number would be the wrong payload type for
    // them. What is left in reportOnlyObjects is the electric heater's power level, which gets the
    // 16-bit number at the end.
    if (classId == C::WaterAirHeater_Status)
        return Zenkot::makeEnumData(Zenkot::WAHStatus::Working, QString());
    if (classId == C::WaterAirCooler_Status)
        return Zenkot::makeEnumData(Zenkot::WACStatus::Working, QString());
    return new Zenkot::AtomData<quint16>(5000);
}

// How a unit logs a refused action.
const QString setRefused = QStringLiteral("invalid Action:  \"set\"");
// The two spaces and the quotes belong to the text compared. The exact form keeps set and reset
// refusals apart, where a search for "invalid Action: " alone would count both.
const QString resetRefused = QStringLiteral("invalid Action:  \"reset\"");

// Ascending class ids, 1090101 to 1090131, the same order as the couple's state items. The order
// matters where this list is compared with registrations().readers(). Against registeredReaders()
// it only checks presence, since that helper answers in the order it is asked.
const QVector<int> unitClasses{C::VentilationUnit_On,          C::VentilationUnit_TargetTemperature,
                               C::VentilationUnit_OperationMode, C::VentilationUnit_ThermalMode,
                               C::VentilationUnit_FanSpeed,    C::VentilationUnit_Failure,
                               C::VentilationUnit_Status,      C::VentilationUnit_Scheduled,
                               C::VentilationUnit_Remote,      C::VentilationUnit_NoInputVoltage};

} // namespace


// One session serves every pass, so the state between passes is reset by init and cleanup. The
// passes also use separate entity ids, such as 50 for the unit's writes and 70 for its couple,
// which keeps a failure easy to place.
class TestAirKinds : public QObject
{
    Q_OBJECT

    RecordingManager m_session;

private slots:
    // Runs before each data row as well as each plain pass, so traffic() starts empty everywhere.
    // The topic recorder is dropped separately because airGroupTopics puts its own into the
    // session.
    void init()
    {
        m_session.clear();
        m_session.topics.reset();
    }

    // Runs after failed passes too. Removing the provider matters for airGroupTopics, which calls
    // OptionsScope::set without a scope object and so has nothing else to undo it.
    void cleanup()
    {
        EntityOptions::setProvider(nullptr);
        // The routing is changed under its own mutex, here as in the deliver helpers. Clearing it
        // lets the next row use the same entity ids from an empty table.
        QMutexLocker lock(m_session.variableManager()->mutex());
        m_session.variableManager()->clear();
    }

    // Every air kind has its object and, but for the pipes, its couple, in
    // every mode; the ventilation unit and the group have their own passes.
    void airKindsAreComplete_data()
    {
        QTest::addColumn<E::Enum>("type");
        // The enum key is both row name and record type. A new air kind has to be added here to be
        // checked for an object and a couple.
        for (E::Enum t : {E::VentilationUnit, E::ElectricAirHeater, E::WaterAirHeater, E::WaterAirCooler,
                          E::PlateRecuperator, E::RotorRecuperator, E::CoolantRecuperator, E::BypassRecuperator,
                          E::InflowAirFilter, E::OutflowAirFilter, E::CapillaryThermostat, E::InflowAirPipe,
                          E::OutflowAirPipe})
            QTest::newRow(QMetaEnum::fromType<E::Enum>().valueToKey(t)) << t;
    }
    void airKindsAreComplete()
    {
        QFETCH(E::Enum, type);
        // The pipes are the two kinds expected to come back without a couple.
        const bool pipe = type == E::InflowAirPipe || type == E::OutflowAirPipe;
        for (bool items : {true, false}) {
            OptionsScope scope(items);
            // Object and couple are declared after the scope, so they are destroyed before the
            // options are withdrawn at the end of each turn.
            auto object = makeAirObject(40, type, m_session);
            QVERIFY(object);
            QCOMPARE(object->type(), type);
            auto couple = makeAirCouple(41, type, m_session);
            // Comparing the missing couple with pipe checks both directions: a pipe that gains a
            // couple fails just as another kind that loses its own.
            QCOMPARE(!couple, pipe);
        }
        // The two sides register the group differently. The client has a dedicated creator, while
        // the couples keep groups in a table under the class name given by the rule.
        QVERIFY(EntityCreators::global().air);
        QVERIFY(CoupleCreators::global().subgineries.contains(subgineryCoupleRule(Bam::SubgineryType::Air).className));
    }

    // Every unit is registered in table order while the unit has users; a
    // write leaves as one set item with the owner path, whatever the mode,
    // and changes nothing by itself. Device-only values take no write, and
    // failure can only be cleared.
    void ventilationUnitWrites_data()
    {
        // A row is the mode, a script for writeAirFromQml and the whole expected traffic. An empty
        // list means that the write must be swallowed without a message and without a script
        // error.
        QTest::addColumn<bool>("items");
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QStringList>("sent");
        const QStringList none;
        // These rows run in both modes with the same expected line. Since traffic() would also
        // list posted variables, this shows that the unit writes through items even where JSON
        // packets are off.
        for (bool items : {true, false}) {
            const QString mode = items ? " (items)" : " (variables)";
            // In "set 1090101 true path[]" the brackets show that the address carries the owner
            // path. They are empty because the unit is made on its own, with no owner.
            QTest::newRow(qPrintable("on" + mode)) << items << "device.on.value = true"
                                                   << QStringList{"set 1090101 true path[]"};
            QTest::newRow(qPrintable("scheduled" + mode)) << items << "device.scheduled.value = true"
                                                          << QStringList{"set 1090115 true path[]"};
            QTest::newRow(qPrintable("remote" + mode)) << items << "device.remote.value = false"
                                                       << QStringList{"set 1090116 false path[]"};
            QTest::newRow(qPrintable("failure cleared" + mode)) << items << "device.failure.value = false"
                                                                << QStringList{"set 1090113 false path[]"};
            // Paired with the row above: false leaves as a set, true produces nothing.
            QTest::newRow(qPrintable("failure raised" + mode)) << items << "device.failure.value = true" << none;
        }
        // The fraction goes and nothing else changes: 40015.2 leaves as 40015, without being
        // pulled into a narrower range.
        QTest::newRow("target, unclamped") << true << "device.targetTemperature.value = 40015.2"
                                           << QStringList{"set 1090102 40015 path[]"};
        // The script writes the enum's number and the message carries its key, so 2 becomes
        // "Summer" here and 1 becomes "Medium" in the fan speed row.
        QTest::newRow("operation mode") << true << "device.operationMode.value = 2"
                                        << QStringList{"set 1090110 \"Summer\" path[]"};
        QTest::newRow("fan speed") << true << "device.fanSpeed.value = 1"
                                   << QStringList{"set 1090112 \"Medium\" path[]"};
        QTest::newRow("thermal mode") << true << "device.thermalMode.value = 2" << none;
        QTest::newRow("status") << true << "device.status.value = 2" << none;
        QTest::newRow("no input voltage") << true << "device.noInputVoltage.value = true" << none;
        // One more than a quint16 can hold, which is the type of the unit's payload. A plain
        // conversion would wrap it to 0 and send a valid-looking target.
        QTest::newRow("target beyond the unit") << true << "device.targetTemperature.value = 65536" << none;
        // Cutting -0.6 off towards zero would give 0, a value that fits. Expecting silence pins
        // down that the negative input is refused instead.
        QTest::newRow("target negative") << true << "device.targetTemperature.value = -0.6" << none;
        // The text must be dropped quietly. A script exception would fail the row inside
        // writeAirFromQml even though nothing was sent.
        QTest::newRow("target not a number") << true << "device.targetTemperature.value = 'warm'" << none;
    }
    void ventilationUnitWrites()
    {
        QFETCH(bool, items);
        QFETCH(QString, assignment);
        QFETCH(QStringList, sent);
        OptionsScope scope(items);
        auto unit = makeAirObject(50, E::VentilationUnit, m_session);
        auto *ahu = dynamic_cast<VentilationUnitObject *>(unit.get());
        QVERIFY(ahu);
        // This compares the unit's own table, order included. The next line asks the session's
        // routing whether those units can really be reached under id 50.
        QCOMPARE(ahu->registrations().readers(), unitClasses);
        QCOMPARE(registeredReaders(m_session, 50, unitClasses), unitClasses);
        writeAirFromQml(ahu, assignment);
        QCOMPARE(traffic(m_session), sent);
        // The store stays empty after a write because a value is taken over only when the device
        // reports it. An optimistic local update would break this.
        QCOMPARE(ahu->on()->state(), StoreType::IsEmpty);
        QCOMPARE(ahu->failure()->state(), StoreType::IsEmpty);
        // The unit is destroyed by hand, while the scope and the session are still there, so the
        // next line can see that its readers have left the routing.
        unit.reset();
        QCOMPARE(registeredReaders(m_session, 50, unitClasses), QVector<int>());
    }

    // Valid follows the on value alone, back to invalid with it; the failure
    // and no-voltage alerts rise and clear once per change of a valid value.
    // The parts stay in the record's order.
    void ventilationUnitStates()
    {
        OptionsScope scope(true);
        // Despite its name, this variable holds a capillary thermostat. Any kind will do as a part
        // here, since only identity and position are compared.
        auto fan = makeAirObject(61, E::CapillaryThermostat, m_session);
        auto filter = makeAirObject(62, E::InflowAirFilter, m_session);
        // The filter (62) goes before the thermostat (61), against both id and creation order, so
        // a sorted list would show. Ownership passes to the shared pointers, and the two unique
        // pointers are null from here on.
        EngineryList parts{QSharedPointer<EngineryShell>(filter.release()), QSharedPointer<EngineryShell>(fan.release())};
        auto unit = makeAirObject(60, E::VentilationUnit, m_session, parts);
        auto *ahu = dynamic_cast<VentilationUnitObject *>(unit.get());
        QVERIFY(ahu);
        // Shared pointers compare by address, so this asks for the same part objects in the same
        // order, not for equal copies.
        QCOMPARE(*ahu->components(), parts);
        // A qobject_cast finds an interface only when the class declares it to the meta-object
        // system. Comparing with the static_cast shows that it is declared and leads to the same
        // subobject.
        QCOMPARE(qobject_cast<Zenkot::JIFRLElectricThermoControl *>(ahu),
                 static_cast<Zenkot::JIFRLElectricThermoControl *>(ahu));
        RecordingEvents events;
        auto *alerts = qobject_cast<IAlertObject *>(ahu);
        QVERIFY(alerts);
        alerts->setAlertHandler(&events);

        // Two values other than on are reported first, to show that they are stored yet leave the
        // unit invalid.
        report(m_session, 60, C::VentilationUnit_TargetTemperature, new Zenkot::AtomData<quint16>(29315));
        report(m_session, 60, C::VentilationUnit_Status, Zenkot::makeEnumData(Zenkot::RunStatus::Working, QString()));
        QVERIFY(!ahu->isValid());
        QCOMPARE(ahu->status()->stored().value, Zenkot::RunStatus::Working);
        report(m_session, 60, C::VentilationUnit_On, boolData(true));
        QVERIFY(ahu->isValid());
        QCOMPARE(ahu->validity().keys(), QList<int>{C::VentilationUnit_On});
        // A state without payload is how the helpers express an invalid value. Validity is thus
        // not a latch: it goes away with the on value.
        report(m_session, 60, C::VentilationUnit_On, nullptr);
        QVERIFY(!ahu->isValid());

        // Two trues and two falses must give one alert and one deletion, so repeated reports are
        // filtered by the unit and not by the bar.
        for (bool value : {true, true, false, false})
            report(m_session, 60, C::VentilationUnit_Failure, boolData(value));
        report(m_session, 60, C::VentilationUnit_NoInputVoltage, boolData(true));
        // An invalid report sits between the true and the false. The whole sequence must still
        // give exactly one "key" and one "delete" line.
        report(m_session, 60, C::VentilationUnit_NoInputVoltage, nullptr);
        report(m_session, 60, C::VentilationUnit_NoInputVoltage, boolData(false));
        QCOMPARE(events.lines, QStringList({"key VentilationUnit_Failure barEventsFailure",
                                            "delete VentilationUnit_Failure",
                                            "key VentilationUnit_NoInputVoltage barEventsNoInputVoltage",
                                            "delete VentilationUnit_NoInputVoltage"}));
        // Taking in reports sends nothing back. An object that echoed a state would leave an item
        // here.
        QVERIFY(m_session.sent.isEmpty());
    }

    // The demo unit: ten values from the start; a set is answered by its unit
    // (acknowledgement 300 ms, state 1200 ms ahead, same request) except on
    // the device's own values, which refuse it and keep theirs; a get is
    // always answered; nothing links the values.
    void ventilationUnitCouple()
    {
        OptionsScope scope(false);
        auto made = makeAirCouple(70, E::VentilationUnit, m_session);
        auto *ahu = dynamic_cast<VentilationUnitCouple *>(made.get());
        QVERIFY(ahu);
        // The couple's starting values in the order of unitClasses. The later comparisons reuse
        // this list by index, so a change of order here also moves the positions patched at the
        // end.
        const QStringList fresh{"state 1090101 false",     "state 1090102 28315",   "state 1090110 \"Auto\"",
                                "state 1090111 \"None\"", "state 1090112 \"Low\"", "state 1090113 false",
                                "state 1090114 \"None\"", "state 1090115 false",   "state 1090116 false",
                                "state 1090131 false"};
        // stateItems() hands over new items and describeItems frees them, so each check asks the
        // couple again instead of keeping the list.
        QCOMPARE(describeItems(ahu->stateItems()), fresh);
        QCOMPARE(ahu->registrations().readers(), unitClasses);

        // Taken before the request is routed, so the lower bounds on the timestamps below hold
        // however long the handling takes.
        const QDateTime before = QDateTime::currentDateTime();
        auto *on = request(Zenkot::Action::set, 70, C::VentilationUnit_On, boolData(true));
        // The id is read now because deliver drops the item after routing, and the pointer must
        // not be used after that call.
        const QUuid id = on->requestId();
        deliver(m_session, on);
        // traffic() lists items before acknowledgements whatever the real order was, so the state
        // coming first says nothing about which was sent first.
        QCOMPARE(traffic(m_session), QStringList({"state 1090101 true", "ack 1090101"}));
        QCOMPARE(m_session.acked.first()->requestId(), id);
        // State and acknowledgement both carry the id of the set, which lets the sender match them
        // to its request.
        QCOMPARE(m_session.sent.first()->requestId(), id);
        // The delays are written into the timestamps, not waited for: both messages are already
        // recorded, stamped at least 300 ms and 1200 ms after the start.
        QVERIFY(before.msecsTo(m_session.acked.first()->timestamp) >= 300);
        QVERIFY(before.msecsTo(m_session.sent.first()->timestamp) >= 1200);
        QVERIFY(ahu->on());
        QCOMPARE(ahu->status(), Zenkot::RunStatus::None);
        QCOMPARE(ahu->thermalMode(), Zenkot::ThermalMode::None);
        // on() is true while isOn() is still false, so the two are not interchangeable. Together
        // with the unchanged status and thermal mode, this shows that switching on moves no other
        // value.
        QVERIFY(!ahu->isOn());

        // Capturing starts here, so the count of three below covers just the following three sets.
        MessageCapture messages;
        m_session.clear();
        deliver(m_session, request(Zenkot::Action::set, 70, C::VentilationUnit_ThermalMode,
                                   Zenkot::makeEnumData(Zenkot::ThermalMode::Heating, QString())));
        deliver(m_session, request(Zenkot::Action::set, 70, C::VentilationUnit_Status,
                                   Zenkot::makeEnumData(Zenkot::RunStatus::Working, QString())));
        deliver(m_session, request(Zenkot::Action::set, 70, C::VentilationUnit_NoInputVoltage, boolData(true)));
        // One logged refusal per set, and then no traffic at all: a refused request gets neither a
        // state nor an acknowledgement.
        QCOMPARE(messages.count(QtCriticalMsg, setRefused), 3);
        QVERIFY(traffic(m_session).isEmpty());
        // The same three units answer a get, and with their starting values, so the refused sets
        // left no trace in them.
        for (int refused : {C::VentilationUnit_ThermalMode, C::VentilationUnit_Status, C::VentilationUnit_NoInputVoltage})
            deliver(m_session, request(Zenkot::Action::get, 70, refused));
        QCOMPARE(traffic(m_session), QStringList({"state 1090111 \"None\"", "state 1090114 \"None\"",
                                                  "state 1090131 false", "ack 1090111", "ack 1090114",
                                                  "ack 1090131"}));

        // Failure true is the client's to never send, but taken from anyone.
        deliver(m_session, request(Zenkot::Action::set, 70, C::VentilationUnit_Failure, boolData(true)));
        // Together with the failure and fan speed sets, this changes three units of different
        // payload types before the full comparison below.
        deliver(m_session, request(Zenkot::Action::set, 70, C::VentilationUnit_TargetTemperature,
                                   new Zenkot::AtomData<quint16>(29815)));
        deliver(m_session, request(Zenkot::Action::set, 70, C::VentilationUnit_FanSpeed,
                                   Zenkot::makeEnumData(Zenkot::FanSpeed::High, QString())));
        // Starts from the initial values and patches the four units that were set, index 0 being
        // the on value from the first request. The six others must read as at the start, which is
        // the check that no value drives another.
        QStringList now = fresh;
        now[0] = "state 1090101 true";
        now[1] = "state 1090102 29815";
        now[4] = "state 1090112 \"High\"";
        now[5] = "state 1090113 true";
        QCOMPARE(describeItems(ahu->stateItems()), now);
        // Even with JSON packets off in the options, the couple offers its state as items and has
        // no variables.
        QVERIFY(ahu->stateVariables().isEmpty());
    }

    // Each recuperator kind: its freezing threat and, by kind, its part's
    // units, registered part first under the recuperator's id; the demo's
    // fixed readings; every set refused; valid waits for the threat only.
    void recuperators_data()
    {
        // The order inside classes carries meaning: the freezing threat must come last, because
        // the pass takes classes.last() as the threat and the rest as the part's units. An empty
        // active name stands for no active part.
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<QVector<int>>("classes");
        QTest::addColumn<QStringList>("demo");
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("bypass");
        QTest::newRow("plate") << E::PlateRecuperator << QVector<int>{1091734}
                               << QStringList{"state 1091734 false"} << QString() << false;
        QTest::newRow("rotor") << E::RotorRecuperator << QVector<int>{1091801, 1091811, 1091834}
                               << QStringList{"state 1091801 true", "state 1091811 9100", "state 1091834 false"}
                               << "RotorRecuperatorObject" << false;
        QTest::newRow("coolant") << E::CoolantRecuperator << QVector<int>{1091901, 1091911, 1091934}
                                 << QStringList{"state 1091901 true", "state 1091911 8700", "state 1091934 false"}
                                 << "CoolantRecuperatorObject" << false;
        // The bypass kind has a level but no active part, so its active name is empty and the
        // bypass flag is set instead.
        QTest::newRow("bypass") << E::BypassRecuperator << QVector<int>{1092011, 1092034}
                                << QStringList{"state 1092011 8300", "state 1092034 false"} << QString() << true;
    }
    void recuperators()
    {
        QFETCH(E::Enum, type);
        QFETCH(QVector<int>, classes);
        QFETCH(QStringList, demo);
        QFETCH(QString, active);
        QFETCH(bool, bypass);
        OptionsScope scope(false);

        // The couple uses id 80 and the object below 81. Both live in the same routing, so sharing
        // an id would make their readers collide.
        auto made = makeAirCouple(80, type, m_session);
        QVERIFY(made);
        QCOMPARE(describeItems(made->stateItems()), demo);
        QCOMPARE(registeredReaders(m_session, 80, classes), classes);
        MessageCapture messages;
        // Class ids ending in 11 hold a level and the others a flag: 1091811 % 100 is 11 and gets
        // a number, 1091801 % 100 is 1 and gets a bool. The payload type fits the unit, so the
        // refusal is about the action.
        for (int classId : classes) {
            deliver(m_session, request(Zenkot::Action::set, 80, classId,
                                       classId % 100 == 11 ? static_cast<Zenkot::SynDataBase *>(
                                                                 new Zenkot::AtomData<quint16>(100))
                                                           : boolData(true)));
            deliver(m_session, request(Zenkot::Action::reset, 80, classId));
        }
        // A set and a reset per unit, so the rotor's three units give six refusals. The search
        // text stops before the action's name in order to count both.
        QCOMPARE(messages.countContaining(QtCriticalMsg, "invalid Action: "), 2 * classes.size());
        QVERIFY(traffic(m_session).isEmpty());
        // One get shows that the couple still answers reads after the refusals, and that the
        // reading has not moved.
        deliver(m_session, request(Zenkot::Action::get, 80, classes.first()));
        QCOMPARE(traffic(m_session), QStringList({demo.first(), "ack " + QString::number(classes.first())}));
        QCOMPARE(describeItems(made->stateItems()), demo);

        auto object = makeAirObject(81, type, m_session);
        auto *recuperator = dynamic_cast<RecuperatorObject *>(object.get());
        QVERIFY(recuperator);
        QCOMPARE(recuperator->registrations().readers(), classes);
        // The part comes as an interface, so it is cast across to QObject to reach its
        // meta-object. It is null when the kind has no active part.
        auto *part = dynamic_cast<QObject *>(recuperator->activeRecuperator());
        // The meta-object gives the qualified class name. Taking the last section after "::"
        // leaves, for example, "RotorRecuperatorObject".
        QCOMPARE(part ? QString::fromLatin1(part->metaObject()->className()).section("::", -1) : QString(), active);
        QCOMPARE(recuperator->bypassRecuperator() != nullptr, bypass);
        RecordingEvents events;
        qobject_cast<IAlertObject *>(recuperator)->setAlertHandler(&events);
        const int threat = classes.last();
        // The part's units are reported without the threat, and the object must stay invalid. For
        // the plate recuperator the list is empty, and the check covers a fresh object.
        for (int classId : classes.mid(0, classes.size() - 1))
            report(m_session, 81, classId, classId % 100 == 11 ? static_cast<Zenkot::SynDataBase *>(
                                                                      new Zenkot::AtomData<quint16>(9100))
                                                                : boolData(true));
        QVERIFY(!recuperator->isValid());
        // Runs only for kinds with an active part. It shows that a level reported under the
        // recuperator's id reaches the part.
        if (auto *activePart = recuperator->activeRecuperator())
            QCOMPARE(activePart->recuperationLevel()->stored().value, quint16(9100));
        if (auto *bypassPart = recuperator->bypassRecuperator())
            QCOMPARE(bypassPart->bypassLevel()->stored().value, quint16(9100));
        // This first report of the threat does two things: it makes the object valid and raises
        // the alert. The false that follows clears the alert.
        report(m_session, 81, threat, boolData(true));
        QVERIFY(recuperator->isValid());
        report(m_session, 81, threat, boolData(false));
        const QString key = unitClassKey(threat);
        QCOMPARE(events.lines, QStringList({"key " + key + " barEventsFreezingThreat", "delete " + key}));
    }

    // The kinds that mostly report: each unit's couple answers a get, a set
    // and a reset (acknowledgement and state) or refuses them with a logged
    // "invalid Action: " and no answer.
    void reportOnlyCouples_data()
    {
        // taking lists the classes that accept set and reset. initial runs parallel to classes,
        // since the pass reads both with the same index.
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<QVector<int>>("classes");
        QTest::addColumn<QVector<int>>("taking");
        QTest::addColumn<QStringList>("initial");
        QTest::newRow("water-air heater") << E::WaterAirHeater << QVector<int>{1090301, 1090334} << QVector<int>{}
                                          << QStringList{"state 1090301 \"None\"", "state 1090334 false"};
        QTest::newRow("water-air cooler") << E::WaterAirCooler << QVector<int>{1090401, 1090434} << QVector<int>{}
                                          << QStringList{"state 1090401 \"None\"", "state 1090434 false"};
        // The one kind here with units that take values, and a mixed one: on and the power level
        // accept them, while overheat, 1090232, refuses.
        QTest::newRow("electric heater") << E::ElectricAirHeater << QVector<int>{1090201, 1090203, 1090232}
                                         << QVector<int>{1090201, 1090203}
                                         << QStringList{"state 1090201 false", "state 1090203 0",
                                                        "state 1090232 false"};
        QTest::newRow("inflow filter") << E::InflowAirFilter << QVector<int>{1090935} << QVector<int>{}
                                       << QStringList{"state 1090935 false"};
        QTest::newRow("outflow filter") << E::OutflowAirFilter << QVector<int>{1091035} << QVector<int>{}
                                        << QStringList{"state 1091035 false"};
        QTest::newRow("capillary thermostat") << E::CapillaryThermostat << QVector<int>{1092401} << QVector<int>{}
                                              << QStringList{"state 1092401 false"};
    }
    void reportOnlyCouples()
    {
        QFETCH(E::Enum, type);
        QFETCH(QVector<int>, classes);
        QFETCH(QVector<int>, taking);
        QFETCH(QStringList, initial);
        OptionsScope scope(false);
        auto couple = makeAirCouple(90, type, m_session);
        QVERIFY(couple);
        QCOMPARE(describeItems(couple->stateItems()), initial);
        QVERIFY(couple->stateVariables().isEmpty());
        QCOMPARE(registeredReaders(m_session, 90, classes), classes);

        for (int i = 0; i < classes.size(); ++i) {
            const int classId = classes.at(i);
            const QString number = QString::number(classId);
            const bool takes = taking.contains(classId);
            // The value a set carries: a level where the unit holds one.
            Zenkot::SynDataBase *value = classId == C::ElectricAirHeater_PowerLevel
                                             ? static_cast<Zenkot::SynDataBase *>(new Zenkot::AtomData<quint16>(12000))
                                             : boolData(true);
            const QString after = classId == C::ElectricAirHeater_PowerLevel ? "state " + number + " 12000"
                                                                             : "state " + number + " true";
            // A new capture and a cleared session for each unit, so the refusal counts of 1 below
            // belong to this unit alone.
            MessageCapture messages;
            m_session.clear();
            // The get comes before the set so that the expected line is still the initial value.
            deliver(m_session, request(Zenkot::Action::get, 90, classId));
            QCOMPARE(traffic(m_session), QStringList({initial.at(i), "ack " + number}));
            m_session.clear();
            const QDateTime before = QDateTime::currentDateTime();
            deliver(m_session, request(Zenkot::Action::set, 90, classId, value));
            deliver(m_session, request(Zenkot::Action::reset, 90, classId));
            if (takes) {
                // The reset is answered with the same state as the set before it: it acknowledges
                // and reports the current value, and does not go back to the initial one.
                QCOMPARE(traffic(m_session), QStringList({after, after, "ack " + number, "ack " + number}));
                // first() is the answer to the set, as it was routed before the reset. Both times
                // are measured from before the two requests.
                QVERIFY(before.msecsTo(m_session.acked.first()->timestamp) >= 300);
                QVERIFY(before.msecsTo(m_session.sent.first()->timestamp) >= 1200);
            } else {
                QVERIFY(traffic(m_session).isEmpty());
                QCOMPARE(messages.count(QtCriticalMsg, setRefused), 1);
                QCOMPARE(messages.count(QtCriticalMsg, resetRefused), 1);
            }
        }
        // Holds for the electric heater as well, although its on value has just been set to true.
        QVERIFY(!couple->isOn());
        // Reads the values back through the couple's own getters: the two accepted sets are kept,
        // and the refused one left overheat false.
        if (type == E::ElectricAirHeater) {
            auto *heater = dynamic_cast<ElectricAirHeaterCouple *>(couple.get());
            QVERIFY(heater->on());
            QCOMPARE(heater->powerLevel(), quint16(12000));
            QVERIFY(!heater->overheat());
        }
    }

    // The client side of the same kinds: every unit registered in every
    // mode; the one unit that makes the object valid; its alert raised on a
    // valid true, once, and cleared on a valid false, once, an invalid value
    // changing nothing; writes only where the device takes them.
    void reportOnlyObjects_data()
    {
        // validity is the class whose valid value makes the object valid, and alerting the class
        // that raises the alert. An alerting of 0 means that the kind has no alert.
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<QVector<int>>("classes");
        QTest::addColumn<int>("validity");
        QTest::addColumn<int>("alerting");
        QTest::addColumn<QString>("text");
        QTest::newRow("water-air heater") << E::WaterAirHeater << QVector<int>{1090301, 1090334} << 1090334
                                          << 1090334 << "barEventsFreezingThreat";
        QTest::newRow("water-air cooler") << E::WaterAirCooler << QVector<int>{1090401, 1090434} << 1090434
                                          << 1090434 << "barEventsFreezingThreat";
        // The only row where validity and alert hang on different units: on, 1090201, decides
        // validity, and overheat, 1090232, raises the alert.
        QTest::newRow("electric heater") << E::ElectricAirHeater << QVector<int>{1090201, 1090203, 1090232}
                                         << 1090201 << 1090232 << "barEventsOverheat";
        QTest::newRow("inflow filter") << E::InflowAirFilter << QVector<int>{1090935} << 1090935 << 1090935
                                       << "barEventsDirty";
        QTest::newRow("outflow filter") << E::OutflowAirFilter << QVector<int>{1091035} << 1091035 << 1091035
                                        << "barEventsDirty";
        QTest::newRow("capillary thermostat") << E::CapillaryThermostat << QVector<int>{1092401} << 1092401 << 0
                                              << QString();
    }
    void reportOnlyObjects()
    {
        QFETCH(E::Enum, type);
        QFETCH(QVector<int>, classes);
        QFETCH(int, validity);
        QFETCH(int, alerting);
        QFETCH(QString, text);
        // Another project source than the demo used for the couples, with JSON packets off, and
        // the units must be registered all the same.
        OptionsScope scope(EntityOptions::Nesk, false, false);
        auto object = makeAirObject(95, type, m_session);
        QVERIFY(object);
        QCOMPARE(registeredReaders(m_session, 95, classes), classes);
        QCOMPARE(object->validity().keys(), QList<int>{validity});
        auto *alerts = qobject_cast<IAlertObject *>(object.get());
        // Checked in both directions: a kind with an alert must offer the interface, and the
        // thermostat must not.
        QCOMPARE(alerts != nullptr, alerting != 0);
        RecordingEvents events;
        if (alerts)
            alerts->setAlertHandler(&events);

        // The remaining units are reported first, so that the invalid check below shows they do
        // not count. Kinds with a single unit skip this loop body.
        for (int classId : classes) {
            if (classId != validity && classId != alerting)
                report(m_session, 95, classId, statePayload(classId));
        }
        QVERIFY(!object->isValid());
        if (alerting) {
            for (bool value : {true, true})
                report(m_session, 95, alerting, boolData(value));
            // The invalid report comes while the alert is up. The final list has room for one
            // deletion only, whether or not more than one report could cause it.
            report(m_session, 95, alerting, nullptr);
            report(m_session, 95, alerting, boolData(false));
            const QString key = unitClassKey(alerting);
            QCOMPARE(events.lines, QStringList({"key " + key + ' ' + text, "delete " + key}));
        }
        // Comes after the event lines are compared, because for most kinds this is also the
        // alerting unit, and a true would raise the alert a second time.
        report(m_session, 95, validity, boolData(true));
        QVERIFY(object->isValid());

        // Only the electric heater takes writes: on and a level, unchanged.
        writeAirFromQml(object.get(), "for (var p of ['status', 'freezingThreat', 'overheat', 'dirty', 'triggeried'])"
                                   "  if (device[p]) device[p].value = true");
        // The guard skips kinds without a power level, where the assignments would end in a script
        // error. For the electric heater the two writes leave in this order.
        writeAirFromQml(object.get(), "if (device.powerLevel) { device.on.value = false; device.powerLevel.value = 12000 }");
        // The script before this also tried overheat on the electric heater. The list has no item
        // for it, so that write was dropped like those on the other kinds.
        QCOMPARE(traffic(m_session), type == E::ElectricAirHeater
                                         ? QStringList({"set 1090201 false path[]", "set 1090203 12000 path[]"})
                                         : QStringList());
    }

    // Which duct a filter or a pipe serves; another kind has none.
    void flowKinds()
    {
        OptionsScope scope(true);
        // The class name and the record's type are chosen separately, which is how a filter or
        // pipe object can be given a type it does not serve, such as "Fan".
        const auto flowOf = [this](const char *className, const QString &type) {
            const auto record = engineryRecord(100, type);
            ProviderList providers;
            std::unique_ptr<EngineryObject> object(
                EntityCreators::global().engineries.value(QLatin1String(className))(record.data(), providers,
                                                                                    &m_session));
            if (auto *filter = dynamic_cast<AirFilterObject *>(object.get()))
                return filter->flowKind();
            return dynamic_cast<AirPipeObject *>(object.get())->flowKind();
        };
        // Inflow is 0 and outflow 1 for both classes. A type that is neither gives -1, so 0 must
        // not be read as "no duct".
        QCOMPARE(flowOf("AirFilterObject", "InflowAirFilter"), 0);
        QCOMPARE(flowOf("AirFilterObject", "OutflowAirFilter"), 1);
        QCOMPARE(flowOf("AirFilterObject", "Fan"), -1);
        QCOMPARE(flowOf("AirPipeObject", "InflowAirPipe"), 0);
        QCOMPARE(flowOf("AirPipeObject", "OutflowAirPipe"), 1);
        QCOMPARE(flowOf("AirPipeObject", "Fan"), -1);
    }

    // The factories: a unit gets its listed parts in order (unknown ids left
    // out) and owns them; the group lists each unit once, whether reached as
    // a member or through its parts; a member owned by no unit adds nothing;
    // a pipe is valid from birth and has no couple.
    void airGroupThroughTheFactories()
    {
        OptionsScope scope(false);
        Bam::Root root;
        // The records count their own references, so wrapping the raw pointer keeps the record
        // alive in root after the temporary handle is gone.
        const auto add = [&root](int id, const char *type, const QJsonObject &attributes = {}) {
            root.engineries.append(QSharedDataPointer<Bam::Enginery>(engineryRecord(id, QLatin1String(type),
                                                                                    attributes).data()));
        };
        // The list is out of id order and names 99, which has no record. The expected parts are 4,
        // 3, 5: order kept, the unknown id left out.
        add(1, "VentilationUnit", QJsonObject{{"engineries", QJsonArray{4, 3, 99, 5}}});
        add(2, "VentilationUnit", QJsonObject{{"engineries", QJsonArray{6}}});
        add(3, "RotorRecuperator");
        add(4, "InflowAirFilter");
        add(5, "InflowAirPipe");
        add(6, "WaterAirCooler");
        // No unit lists 7, which makes it the member that adds nothing to a group.
        add(7, "CapillaryThermostat");
        // Has no attributes, so its parts list must exist and be empty.
        add(8, "VentilationUnit");
        const auto group = [&root](int id, const QJsonArray &members) {
            QJsonObject json = entityJson(id, "Air", "Air");
            json.insert("engineries", members);
            root.subgineries.append(QSharedDataPointer<Bam::Subginery>(record<Bam::Subginery>(json).data()));
        };
        // Unit 1 is reached directly and again through its parts 3 and 4, unit 2 only through its
        // part 6, and 7 leads nowhere. The result is 1 and 2, once each.
        group(20, QJsonArray{1, 3, 4, 6, 7});
        group(21, QJsonArray{7});
        group(22, QJsonArray{});

        // Set up before either side is built, so the count at the end covers both factories.
        MessageCapture messages;
        FRLEntities client(&m_session, nullptr, nullptr, 1);
        client.build(root, Bam::ProjectIndex(root));
        auto *first = dynamic_cast<VentilationUnitObject *>(client.findEnginery(1));
        QVERIFY(first);
        QStringList parts;
        for (const auto &part : *first->components())
            parts << QString::number(part->id());
        QCOMPARE(parts, QStringList({"4", "3", "5"}));
        QCOMPARE(client.findEnginery(3)->devOwnerId(), 1);
        QVERIFY(dynamic_cast<VentilationUnitObject *>(client.findEnginery(8))->components()->isEmpty());
        QVERIFY(client.findEnginery(5)->isValid());

        // Answers "none" when the entity is missing or not an air group, which keeps that case
        // apart from a group with an empty list.
        const auto unitsOf = [&client](int id) {
            QStringList names;
            const auto air = client.subginery(id).dynamicCast<AirObject>();
            if (!air)
                return QStringList{"none"};
            for (QObject *unit : air->ventilationUnits())
                names << QString::number(qobject_cast<IEntity *>(unit)->id());
            // Sorted because the order of the group's units is not part of what is checked.
            names.sort();
            return names;
        };
        QCOMPARE(unitsOf(20), QStringList({"1", "2"}));
        QCOMPARE(unitsOf(21), QStringList());
        QCOMPARE(unitsOf(22), QStringList());

        // Built from the same root as the client, so ownership and the missing pipe couple are
        // compared on identical data.
        const QSharedPointer<LbkEntities> gateway = LbkEntities::build(&m_session, root);
        QVERIFY(gateway->enginery(1).dynamicCast<VentilationUnitCouple>());
        QCOMPARE(gateway->enginery(3)->devOwnerId(), 1);
        QVERIFY(!gateway->enginery(5));
        QVERIFY(gateway->subginery(20).dynamicCast<AirCouple>());
        // Neither the missing id 99 nor the pipes without a couple may be logged as unknown.
        QCOMPARE(messages.countContaining(QtDebugMsg, "Unknown"), 0);
    }

    // Over MQTT with Tolvex the group asks for its topics at the first
    // acquire and gives back exactly those at the last, even when the
    // settings changed in between; with any other source nothing.
    void airGroupTopics_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<bool>("asks");
        QTest::newRow("MQTT, Tolvex") << int(EntityOptions::MQTT) << true << true;
        // Same source as the row above but without Tolvex, so the source alone must not make the
        // group ask. Later the pass turns Tolvex on, and the release must still give back nothing.
        QTest::newRow("MQTT, Zenkot") << int(EntityOptions::MQTT) << false << false;
        QTest::newRow("Demo") << int(EntityOptions::Demo) << true << false;
        QTest::newRow("Nesk") << int(EntityOptions::Nesk) << true << false;
    }
    void airGroupTopics()
    {
        QFETCH(int, source);
        QFETCH(bool, tolvex);
        QFETCH(bool, asks);
        // Set directly and not through a scope, because the options are replaced halfway through.
        // cleanup() withdraws them.
        OptionsScope::set(source, true, tolvex);
        // Shared between the pass and the session, so the record can still be read here while the
        // group uses it.
        auto topics = QSharedPointer<RecordingTopics>::create();
        m_session.topics = topics;
        QJsonObject json = entityJson(30, "Air", "Air");
        json.insert("locationID", 7);
        const auto groupRecord = record<Bam::Subginery>(json);
        // Both lists stay empty: whether topics are asked for does not depend on the group having
        // members or units.
        EngineryList members, units;
        auto air = std::make_unique<AirObject>(groupRecord.data(), members, units, &m_session);
        QCOMPARE(air->useCount(), 0);
        {
            // The group is subscribed with the routing's mutex held, and the block frees it before
            // the checks. The second subscribe makes two users, so one release is not enough to
            // give the topics back.
            QMutexLocker lock(m_session.variableManager()->mutex());
            air->subscribe();
            air->subscribe();
        }
        QCOMPARE(topics->subscribed.isEmpty(), !asks);
        // A copy of what was asked for under the first settings. It is the reference for both
        // comparisons at the end.
        const QStringList asked = topics->subscribed;
        // The settings change while the group is in use.
        OptionsScope::set(EntityOptions::MQTT, true, !tolvex);
        {
            QMutexLocker lock(m_session.variableManager()->mutex());
            air->unsubscribe();
            // One user is left after the first release, so nothing may be given back yet.
            QVERIFY(topics->unsubscribed.isEmpty());
            air->unsubscribe();
        }
        // Working the topics out again under the changed settings would give a different list. The
        // match requires the group to give back what it asked for at the start, which is an empty
        // list in the rows that ask for nothing.
        QCOMPARE(topics->unsubscribed, asked);
        // Neither the second subscribe nor the change of settings may have added a topic.
        QCOMPARE(topics->subscribed, asked);
        QCOMPARE(air->classId(), int(C::Air));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAirKinds)
#include "tst_air.moc"
