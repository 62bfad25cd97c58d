// Climate kinds on both sides against a recording session: the mode flags
// and value checks; the thermoregulator object (QML writes through a QML
// engine, received variables, registration while used) and its demo couple
// (defaults, commands, published states); the switch-only kinds; the
// temperature sensor and its demo walk; and the family's completeness.
#include "climatetesting.h"

#include "app/monotonicclock.h"
#include "bam/attributes/descriptors.h"
#include "logic/entities/climate/climatemodes.h"
#include "logic/entities/climate/onoffcouples.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/thermoregulatorcouple.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/climate/tmpsensor.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/loopback/kindresources.h"
#include "system/conversions.h"
#include "zenkot/enumdata.h"

#include "support/messagecapture.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace ClimateTesting;
using C = Zenkot::ClassId;
using E = Bam::EngineryType;
using TestSupport::MessageCapture;

namespace {

// The names pick bits of a flag word, and the tests below rely on their values: Manual 1, Auto 2,
// Day 8 and Night 16, so this list reads as 27 in QML. The bit number is what travels as a
// variable, so Day is sent as 3.
const QStringList allPresets{"Manual", "Auto", "Day", "Night"};
const QStringList allModes{"Auto", "Cooling", "Heating"};
const QStringList allFanSpeeds{"Auto", "Low", "High"};
// Vertical is flag 64 and so index 6, Horizontal is 4 and Auto 2, which makes the list read as 70.
const QStringList allLouvers{"Auto", "Horizontal", "Vertical"};

// The limits are in kelvin, 15 °C to 30 °C. All five selectable values are configured, so together
// with the switch an object built from this registers six units.
QJsonObject fullParameters()
{
    return thermoParameters(288.15, 303.15, allPresets, allModes, allFanSpeeds, allLouvers);
}

// The order counts: results of registeredReaders are compared with this list as a whole. It
// follows the class ids 1050201 to 1050206 and the state indexes 2, 4, 6, 8, 10 and 12.
const QVector<int> thermoClasses{C::Thermoregulator_On,   C::Thermoregulator_TargetTemperature,
                                 C::Thermoregulator_Preset, C::Thermoregulator_Mode,
                                 C::Thermoregulator_FanSpeedMode, C::Thermoregulator_LouverMode};

// Runs a QML assignment on object (named "device" in the expression).
void writeFromQml(QObject *object, const QString &assignment)
{
    // The engine lives for this one call. The context does not take ownership of the object, so
    // the caller's unique_ptr stays its sole owner.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("device"), object);
    QQmlExpression expression(engine.rootContext(), nullptr, assignment);
    expression.evaluate();
    // A failing check here leaves this helper, not the test function that called it. The failure
    // is recorded and the caller runs on.
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
}

// An expression that fails gives an invalid QVariant, which converts to false or 0. The callers
// expect values other than these, so a failed read shows up in their comparison.
QVariant readFromQml(QObject *object, const QString &text)
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("device"), object);
    QQmlExpression expression(engine.rootContext(), nullptr, text);
    return expression.evaluate();
}

// The class name selects what is created and T is the type the test works with. The caller owns
// the result, and destroying it early is a means of testing what happens to later deliveries.
template<typename T>
std::unique_ptr<T> object(const char *className, int id, const QString &type, RecordingManager &session,
                          const QJsonObject &attributes = {})
{
    const auto record = engineryRecord(id, type, attributes);
    return std::unique_ptr<T>(makeObject<T>(QLatin1String(className), *record, &session));
}

// The counterpart of object() for the demo side. Both sides take the same kind of record and the
// same recording session, so one id can be used to compare what they register and send.
template<typename T>
std::unique_ptr<T> couple(const char *className, int id, const QString &type, RecordingManager &session,
                          const QJsonObject &attributes = {})
{
    const auto record = engineryRecord(id, type, attributes);
    return std::unique_ptr<T>(makeCouple<T>(QLatin1String(className), *record, &session));
}

// The milliseconds between now and a time stamp, taken right after the stamp was made.
qint64 aheadOf(const QDateTime &before, const QDateTime &stamp)
{
    // Positive when the stamp lies after the first argument: a stamp 12 ms later gives 12.
    return before.msecsTo(stamp);
}

} // namespace

// Tests share one session and follow one pattern: set the options, build an entity with an id of
// its own, deliver messages, then compare the recorded traffic. The options have to be in place
// before the entity is built, because it registers for items or variables at birth.
class TestClimateKinds : public QObject
{
    Q_OBJECT

    MonotonicClock m_clock;
    // Shared by all tests: init() drops what was recorded, and cleanup() empties the variable
    // manager inside it. An entity must not outlive the test that made it, since its registrations
    // belong to this session.
    RecordingManager m_session;

private slots:
    // The installed clock is a member, so it stays valid for as long as the test object. It is set
    // once, before the first entity is built.
    void initTestCase() { MonotonicClock::setInstance(&m_clock); }

    // Qt Test runs this before each data row as well, so traffic counted in a row starts from
    // nothing.
    void init() { m_session.clear(); }

    // Runs after each row, also after a failed one, so that global settings changed by a test do
    // not reach the next.
    void cleanup()
    {
        // sensorReads() installs a provider of its own and leaves it in place; this takes it away.
        EntityOptions::setProvider(nullptr);
        // The demo walk test seeds the random source, which would otherwise stay predictable for
        // later tests.
        System::unseedRandomValues();
        // The manager is changed under its mutex, as in the subscribe tests. Clearing it matters
        // for the parked entries that thermoAcquireRelease() leaves behind: a second row would
        // count 2 instead of 1.
        QMutexLocker lock(m_session.variableManager()->mutex());
        m_session.variableManager()->clear();
    }

    // Every kind of the family has its object and its couple; Pool and
    // Stove stay unknown kinds.
    void kindsAreComplete_data()
    {
        QTest::addColumn<E::Enum>("type");
        // The enum key doubles as the row name, so a failure names the kind.
        for (E::Enum t : {E::TemperatureSensor, E::Thermoregulator, E::Fan, E::HeatedFloor, E::DuctHumidifier})
            QTest::newRow(QMetaEnum::fromType<E::Enum>().valueToKey(t)) << t;
    }
    // The class name comes from a rule that takes the options, so a kind could be complete for
    // items and lack a class for variables. Both settings are therefore tried for both registries.
    void kindsAreComplete()
    {
        QFETCH(E::Enum, type);
        for (bool items : {true, false}) {
            OptionsScope scope(items);
            QVERIFY(EntityCreators::global().has(engineryRule(type, EntityOptions::current()).className));
            QVERIFY(CoupleCreators::global().engineries.contains(
                engineryCoupleRule(type, EntityOptions::current()).className));
        }
    }

    void poolAndStoveStayUnknown()
    {
        OptionsScope scope(true);
        // The capture has to exist before the builds, since the message is written while
        // buildEnginery() runs. It is a debug message, not a warning.
        MessageCapture messages;
        LbkEntities model(&m_session, 1, CoupleCreators::global());
        LbkEntities::Excluded excluded;
        const auto pool = engineryRecord(14, "Pool");
        const auto stove = engineryRecord(22, "Stove");
        model.buildEnginery(pool.data(), excluded);
        model.buildEnginery(stove.data(), excluded);
        // One message per record, and no object is added: an unknown type is passed over without
        // stopping the build.
        QCOMPARE(messages.countContaining(QtDebugMsg, "Unknown enginery type:"), 2);
        QVERIFY(model.engineries().objects.isEmpty());
    }

    // The bit index of a flag and the value checks of the parameters.
    void modeIndexes()
    {
        // Day is flag 8, that is 1 << 3, hence index 3.
        QCOMPARE(presetIndex(Bam::Preset::Day), 3);
        // 12 is 8 + 4. Two bits are set, so it names no single preset and has no index.
        QCOMPARE(presetIndex(Bam::Preset::Enum(12)), -1);
        QCOMPARE(presetIndex(Bam::Preset::Enum(0)), -1);
        // Index 7 means flag 128, so the presets reach further than the louver modes, where 128 is
        // refused below.
        QCOMPARE(presetIndex(Bam::Preset::Timer), 7);
        QCOMPARE(modeIndex(Bam::Mode::Stop), 7);
        QCOMPARE(fanSpeedIndex(Bam::FanSpeedMode::Top), 5);
        // 64 is a single bit, yet refused: the highest fan speed here is Top at index 5, flag 32.
        // Being a power of two is not enough, the flag must belong to the enumeration.
        QCOMPARE(fanSpeedIndex(Bam::FanSpeedMode::Enum(64)), -1);
        QCOMPARE(louverIndex(Bam::LouverMode::Vertical), 6);
        // One bit beyond Vertical, which is 64 at index 6.
        QCOMPARE(louverIndex(Bam::LouverMode::Enum(128)), -1);
    }

    // Dimension 0 is the set-point in kelvin as a double, the following ones are selections given
    // by bit index. A refused set-point becomes 0.0 and a refused selection -1.
    void dimValues_data()
    {
        QTest::addColumn<QJsonObject>("parameters");
        QTest::addColumn<int>("dim");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        // Presets are limited to Auto and Day, and no modes are named, which the rows for
        // dimensions 1 and 2 depend on.
        const QJsonObject range = thermoParameters(288.15, 303.15, {"Auto", "Day"});
        QTest::newRow("298.15 kept") << range << 0 << QVariant(298.15) << QVariant(298.15);
        // Both limits belong to the range; the first value refused in these rows is 303.16.
        QTest::newRow("303.15 kept") << range << 0 << QVariant(303.15) << QVariant(303.15);
        QTest::newRow("288.15 kept") << range << 0 << QVariant(288.15) << QVariant(288.15);
        QTest::newRow("303.16 refused") << range << 0 << QVariant(303.16) << QVariant(0.0);
        // 298 lies within the range, but an int is not taken for a set-point. The type is checked
        // as well as the number.
        QTest::newRow("int 298 refused") << range << 0 << QVariant(298) << QVariant(0.0);
        QTest::newRow("Auto kept") << range << 1 << QVariant(1) << QVariant(1);
        QTest::newRow("Day kept") << range << 1 << QVariant(3) << QVariant(3);
        // Index 2 is a real preset, flag 4, but the record does not list it.
        QTest::newRow("Protection refused") << range << 1 << QVariant(2) << QVariant(-1);
        QTest::newRow("double 1.0 refused") << range << 1 << QVariant(1.0) << QVariant(-1);
        // 40 is beyond the bits of a 32-bit flag word, so no preset can stand at that index.
        QTest::newRow("index 40 refused") << range << 1 << QVariant(40) << QVariant(-1);
        QTest::newRow("no modes") << range << 2 << QVariant(1) << QVariant(-1);
        // A dimension without a checked value gives an invalid QVariant rather than one of the
        // refusal values.
        QTest::newRow("dim 5") << range << 5 << QVariant(1) << QVariant();
        // Without a target in the record there is no range, so a value that would be fine
        // elsewhere is refused.
        QTest::newRow("no target") << QJsonObject{{"presets", QJsonArray{"Auto"}}} << 0 << QVariant(298.15)
                                   << QVariant(0.0);
    }
    void dimValues()
    {
        QFETCH(QJsonObject, parameters);
        QFETCH(int, dim);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const auto record = engineryRecord(1, "Thermoregulator", parameters);
        // The attributes must be there even in the row without a target: that row is about a
        // missing range, not about missing parameters.
        const auto *desc = attributesOf<Bam::ThermoregulatorAttributes>(*record);
        QVERIFY(desc);
        const QVariant result = validDimValue(desc, ThermoDims::Enum(dim), value);
        // The types are compared first because QVariant equality converts between numbers: an int
        // 0 would equal the expected 0.0 and hide a wrong result type.
        QCOMPARE(result.type(), expected.type());
        QCOMPARE(result, expected);
        // Without parameters nothing is configured.
        if (dim <= ThermoDims::LouverMode)
            QCOMPARE(validDimValue(nullptr, ThermoDims::Enum(dim), value), dim == 0 ? QVariant(0.0) : QVariant(-1));
    }

    // A QML write leaves as a set item of the unit (owner path included) or
    // as the command variable; the stored value waits for the answer.
    void thermoWrites_data()
    {
        // A row holds the transport, the QML statement, the message lines it must cause and the
        // warnings it must log. An empty list means that nothing may be sent or logged.
        QTest::addColumn<bool>("items");
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("warnings");
        // An empty text has to become an empty list. A list holding one empty string would not
        // equal the traffic of a write that sent nothing.
        const auto row = [](bool items, const char *name, const char *assignment, const QString &line,
                            const QString &warning = QString()) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(items ? "items" : "variables", name)))
                << items << QString::fromLatin1(assignment) << (line.isEmpty() ? QStringList() : QStringList{line})
                << (warning.isEmpty() ? QStringList() : QStringList{warning});
        };
        // The 90 in the path is the id of the owner that thermoWrites() sets.
        row(true, "on", "device.on.value = true", "set 1050201 true path[90]");
        row(true, "off", "device.on.value = false", "set 1050201 false path[90]");
        // Set-points travel in hundredths of a kelvin: 29315 is 293.15 K, or 20 °C.
        row(true, "target", "device.targetTemp.value = 29315", "set 1050202 29315 path[90]");
        // In doubles such a product may fall a hair below the whole number. The row demands 29315,
        // which cutting off the fraction could turn into 29314.
        row(true, "target in degrees", "device.targetTemp.value = (20 + 273.15) * 100", "set 1050202 29315 path[90]");
        // The presets read as 27 and 27 & 8 is 8, the flag of Day. QML writes flags, and as an
        // item the selection leaves by name.
        row(true, "preset from the flags", "device.preset.value = device.presets & 8", "set 1050203 \"Day\" path[90]");
        row(true, "mode", "device.mode.value = 8", "set 1050204 \"Heating\" path[90]");
        row(true, "fan speed", "device.fsMode.value = 16", "set 1050205 \"High\" path[90]");
        row(true, "louver", "device.lvMode.value = 64", "set 1050206 \"Vertical\" path[90]");
        // Text and NaN are dropped without traffic and without a warning, unlike numbers out of
        // range, which are reported.
        row(true, "no number", "device.targetTemp.value = 'warm'", QString());
        row(true, "not a number", "device.targetTemp.value = NaN", QString());
        // The switch has two command variables, #0 for on and #1 for off, and both carry true. The
        // index tells what to do, not the value.
        row(false, "on", "device.on.value = true", "#0 true");
        row(false, "off", "device.on.value = false", "#1 true");
        // The other commands use the odd indexes 3 to 11, each one below the index where the
        // matching state arrives, here 3 for the state at 4.
        row(false, "target", "device.targetTemp.value = 29315", "#3 29315");
        row(false, "target in degrees", "device.targetTemp.value = (20 + 273.15) * 100", "#3 29315");
        // The flag is turned into its bit index for the variable: 8 becomes 3.
        row(false, "preset Day", "device.preset.value = device.presets & 8", "#5 3");
        // 12 is no single flag, so its index is -1. It is sent all the same and not held back
        // here.
        row(false, "preset no flag", "device.preset.value = 12", "#5 -1");
        row(false, "mode", "device.mode.value = 8", "#7 3");
        row(false, "fan speed", "device.fsMode.value = 16", "#9 4");
        // Flag 64 is 1 << 6, hence 6.
        row(false, "louver", "device.lvMode.value = 64", "#11 6");
        row(false, "no number", "device.mode.value = 'auto'", QString());
        // Beyond the quint16 the set-point travels as: refused, not wrapped.
        for (bool items : {true, false}) {
            // 65535 is the largest quint16 and still passes on both transports.
            row(items, "target at the top", "device.targetTemp.value = 65535",
                items ? "set 1050202 65535 path[90]" : "#3 65535");
            // Wrapped into a quint16, 70000 would become 4464, a set-point of 44.64 K. The warning
            // names the unit by its class id in variable mode too.
            row(items, "target beyond the top", "device.targetTemp.value = 70000", QString(),
                "Value 70000 for unit 1050202 is outside 0..65535: refused");
            // Cutting off the fraction would give a valid 65535 and rounding 65536. The row fixes
            // that a value above the top is refused and reported with its fraction.
            row(items, "target one beyond", "device.targetTemp.value = 65535.6", QString(),
                "Value 65535.6 for unit 1050202 is outside 0..65535: refused");
            row(items, "target negative", "device.targetTemp.value = -1", QString(),
                "Value -1 for unit 1050202 is outside 0..65535: refused");
        }
    }
    void thermoWrites()
    {
        QFETCH(bool, items);
        QFETCH(QString, assignment);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, warnings);
        OptionsScope scope(items);
        // The owner has to stay in a local shared pointer while the write runs, as its id 90 is
        // expected in the path of the set item.
        auto owner = QSharedPointer<TestCouple>::create(engineryRecord(90, "Fan").data(), EngineryShell::Providers(),
                                                        &m_session);
        auto thermostat = object<ThermoregulatorObject>("ThermoregulatorObject", 91, "Thermoregulator", m_session,
                                                        fullParameters());
        QVERIFY(thermostat);
        // Set before the write, because the path is read when the item leaves. Without an owner
        // the path is empty, as the expected lines of the switch-only kinds show.
        thermostat->setOwner(owner);
        // Started after the object is built, so that the captured warnings belong to the write
        // alone.
        MessageCapture messages;
        writeFromQml(thermostat.get(), assignment);
        // The value must leave once and in the expected form; a duplicate would add a second line
        // and fail here.
        QCOMPARE(traffic(m_session), expected);
        QCOMPARE(messages.texts(QtWarningMsg), warnings);
        // Nothing changes before the controller answers.
        for (IStoredChannelProp *unit : {static_cast<IStoredChannelProp *>(thermostat->on()),
                                         static_cast<IStoredChannelProp *>(thermostat->targetTemp()),
                                         static_cast<IStoredChannelProp *>(thermostat->preset())})
            QCOMPARE(unit->state(), StoreType::IsEmpty);
    }

    // The constant properties as QML reads them.
    void thermoParametersInQml()
    {
        auto thermostat = object<ThermoregulatorObject>("ThermoregulatorObject", 92, "Thermoregulator", m_session,
                                                        fullParameters());
        QCOMPARE(readFromQml(thermostat.get(), "device.hasTarget").toBool(), true);
        QCOMPARE(readFromQml(thermostat.get(), "device.maxTmp").toDouble(), 303.15);
        QCOMPARE(readFromQml(thermostat.get(), "device.step").toDouble(), 0.5);
        // The sum of the flags for Manual, Auto, Day and Night, 27, in whatever order the record
        // names them.
        QCOMPARE(readFromQml(thermostat.get(), "device.presets").toInt(), 1 + 2 + 8 + 16);
        QCOMPARE(readFromQml(thermostat.get(), "device.louverModes").toInt(), 2 + 4 + 64);
        // QML code tests for a mode with a bit mask, so the flags have to arrive there as a plain
        // number. 8 is Heating.
        QCOMPARE(readFromQml(thermostat.get(), "device.modes & 8").toInt(), 8);
    }

    // States at their indexes: converted, stored valid, announced; a wrong
    // type keeps the unit and is still announced; an unknown index is ignored.
    void thermoReceives()
    {
        OptionsScope scope(false);
        auto thermostat = object<ThermoregulatorObject>("ThermoregulatorObject", 93, "Thermoregulator", m_session,
                                                        fullParameters());
        // Only the state indexes are registered. The odd command indexes belong to the demo
        // couple.
        QCOMPARE(registeredIndexes(m_session, 93), QVector<int>({2, 4, 6, 8, 10, 12}));
        QCOMPARE(registeredReaders(m_session, 93, thermoClasses), QVector<int>());
        QSignalSpy changed(thermostat.get(), &IEquipment::stateChanged);

        // The variable carries the bit index: 3 becomes 1 << 3 = 8, which is Day.
        deliver(m_session, 93, 6, intValue(3));
        QCOMPARE(thermostat->preset()->stored().value, Bam::Preset::Day);
        QVERIFY(thermostat->preset()->stored().isValid());
        QVERIFY(!thermostat->preset()->stored().isInconsistent());
        // The test asks for at least one signal, so the number of announcements for this first
        // value is left open.
        QVERIFY(changed.count() >= 1);

        // 23 °C in hundredths of a kelvin. It is the value that must survive the wrong type below.
        deliver(m_session, 93, 4, intValue(29615));
        QCOMPARE(thermostat->targetTemp()->value().toInt(), 29615);
        {
            MessageCapture messages;
            changed.clear();
            deliver(m_session, 93, 4, stringValue("warm"));
            // The number in the message is the kind of the value, not the index: text gives 4 at
            // index 7 as well, and a bool at index 0 gives 2.
            QCOMPARE(messages.texts(QtWarningMsg), QStringList{"Wrong value type: 4"});
            QCOMPARE(changed.count(), 1);
            // The second argument carries the id of the request being answered. A plain variable
            // answers none, so it is empty.
            QCOMPARE(changed.first().at(1).toByteArray(), QByteArray());
            QCOMPARE(thermostat->targetTemp()->stored().value, quint16(29615));
        }
        changed.clear();
        // Index 3 is the set-point's command index, which the object does not listen to, so
        // nothing is announced.
        deliver(m_session, 93, 3, intValue(1));
        QCOMPARE(changed.count(), 0);

        // -1 is what a couple posts for a refused selection and 40 has no flag. Both fall back to
        // Auto and are marked inconsistent.
        for (int index : {-1, 40}) {
            // Heating is restored in each round; otherwise the second one would start at Auto and
            // prove nothing.
            deliver(m_session, 93, 8, intValue(3));
            QCOMPARE(thermostat->mode()->stored().value, Bam::Mode::Heating);
            deliver(m_session, 93, 8, intValue(index));
            QCOMPARE(thermostat->mode()->stored().value, Bam::Mode::Auto);
            QVERIFY(thermostat->mode()->stored().isInconsistent());
        }
        // An invalid variable still carries its value.
        deliver(m_session, 93, 2, boolValue(true), false);
        // The unit takes the value but its state becomes invalid, and one such unit is enough to
        // make the whole object invalid.
        QCOMPARE(thermostat->on()->stored().state(), StoreType::IsInvalid);
        QVERIFY(!thermostat->isValid());
        deliver(m_session, 93, 2, boolValue(true));
        deliver(m_session, 93, 10, intValue(2));
        deliver(m_session, 93, 12, intValue(6));
        // The last mode received was 40, so the mode is still inconsistent here, yet the object
        // counts as valid. Inconsistent and invalid are separate states.
        QVERIFY(thermostat->isValid());
        QCOMPARE(thermostat->lvMode()->stored().value, Bam::LouverMode::Vertical);
    }

    // Items reach the units themselves.
    void thermoReceivesItems()
    {
        OptionsScope scope(true);
        auto thermostat = object<ThermoregulatorObject>("ThermoregulatorObject", 94, "Thermoregulator", m_session,
                                                        fullParameters());
        // In item mode the same six units are registered by class id, and no variable index is
        // taken.
        QCOMPARE(registeredReaders(m_session, 94, thermoClasses), thermoClasses);
        QCOMPARE(registeredIndexes(m_session, 94), QVector<int>());
        // The enumeration value goes in as the flag itself, not as a bit index as with variables.
        auto *state = request(Zenkot::Action::state, 94, C::Thermoregulator_FanSpeedMode,
                              Zenkot::makeEnumData(Bam::FanSpeedMode::Low, QString()));
        deliver(m_session, state);
        QCOMPARE(thermostat->fsMode()->stored().value, Bam::FanSpeedMode::Low);
        QVERIFY(thermostat->fsMode()->stored().isValid());
    }

    // Units the record does not configure are never registered and count as
    // valid; a record without parameters configures nothing.
    void thermoWithoutParameters_data()
    {
        QTest::addColumn<bool>("items");
        QTest::addColumn<QJsonObject>("attributes");
        // Presets without a target: the switch and the preset are in use, the other four units are
        // not.
        const QJsonObject noTarget{{"presets", QJsonArray{"Auto", "Day"}}};
        QTest::newRow("items, no target") << true << noTarget;
        QTest::newRow("variables, no target") << false << noTarget;
        QTest::newRow("items, no attributes") << true << QJsonObject();
        QTest::newRow("variables, no attributes") << false << QJsonObject();
    }
    void thermoWithoutParameters()
    {
        QFETCH(bool, items);
        QFETCH(QJsonObject, attributes);
        OptionsScope scope(items);
        auto thermostat =
            object<ThermoregulatorObject>("ThermoregulatorObject", 95, "Thermoregulator", m_session, attributes);
        QVERIFY(thermostat);
        // The rows differ in whether the record names presets, which decides all expectations
        // below.
        const bool presets = !attributes.isEmpty();
        QCOMPARE(thermostat->hasTarget(), false);
        QCOMPARE(thermostat->minTmp(), 0.0);
        QCOMPARE(thermostat->step(), 0.0);
        // Auto is 2 and Day is 8.
        QCOMPARE(int(thermostat->presets()), presets ? 2 + 8 : 0);
        if (items) {
            // The switch needs no parameters, so it is registered even for an empty record.
            QVector<int> expected{C::Thermoregulator_On};
            if (presets)
                expected << C::Thermoregulator_Preset;
            QCOMPARE(registeredReaders(m_session, 95, thermoClasses), expected);
        } else {
            QCOMPARE(registeredIndexes(m_session, 95), presets ? QVector<int>({2, 6}) : QVector<int>({2}));
        }
        // Validity is keyed by the state index in both modes, even where the units are registered
        // by class id.
        const QMap<int, bool> validity = thermostat->validity();
        QCOMPARE(validity.value(4), true);
        // An unconfigured preset counts as valid, or an object that never receives one could never
        // become valid. A configured one is invalid until its first state.
        QCOMPARE(validity.value(6), !presets);
        QCOMPARE(validity.value(2), false);
        // Counting as valid does not give the target a value: it stays empty.
        QCOMPARE(thermostat->targetTemp()->state(), StoreType::IsEmpty);
    }

    // Registered from birth; only the first user registers and only the last
    // one's leaving removes, exactly what was registered, whatever the
    // setting says by then; nothing is left for a destroyed object.
    void thermoAcquireRelease_data()
    {
        QTest::addColumn<bool>("itemsFirst");
        QTest::newRow("items, then variables") << true;
        QTest::newRow("variables, then items") << false;
    }
    void thermoAcquireRelease()
    {
        QFETCH(bool, itemsFirst);
        OptionsScope scope(itemsFirst);
        auto thermostat = object<ThermoregulatorObject>("ThermoregulatorObject", 96, "Thermoregulator", m_session,
                                                        fullParameters());
        // A copy of what was registered at birth, kept to show that a second user adds nothing.
        const Registrations first = thermostat->registrations();
        // One of the two lists is empty, depending on the mode, so the sum is six units either
        // way.
        QCOMPARE(first.readers().size() + first.variables().size(), 6);
        {
            // subscribe() and unsubscribe() are called here with the manager's mutex held.
            QMutexLocker lock(m_session.variableManager()->mutex());
            // The result is the number of users. It is 2 since the object counts one from its
            // creation.
            QCOMPARE(thermostat->subscribe(), 2);
        }
        QCOMPARE(thermostat->registrations().readers(), first.readers());
        QCOMPARE(thermostat->registrations().variables(), first.variables());

        // The transport is switched while the object is registered. Removal has to go by what was
        // recorded at birth: an object registered for items that followed the new setting would
        // look for variables and leave its six readers behind.
        OptionsScope::set(EntityOptions::Demo, !itemsFirst, false);
        {
            QMutexLocker lock(m_session.variableManager()->mutex());
            // One user is left, so all six registrations must still stand.
            QCOMPARE(thermostat->unsubscribe(), 1);
            QCOMPARE(registeredReaders(m_session, 96, thermoClasses).size() + registeredIndexes(m_session, 96).size(),
                     6);
            QCOMPARE(thermostat->unsubscribe(), 0);
        }
        // Both transports are looked at, since the setting has changed since the registration.
        QCOMPARE(registeredReaders(m_session, 96, thermoClasses), QVector<int>());
        QCOMPARE(registeredIndexes(m_session, 96), QVector<int>());
        QVERIFY(thermostat->registrations().isEmpty());

        // Delivered after the object is gone: parked, never handed to it.
        thermostat.reset();
        // One variable and one item for an id nobody listens to any more. The manager keeps both,
        // hence one parked entry of each kind.
        deliver(m_session, 96, 2, boolValue(true));
        deliver(m_session, request(Zenkot::Action::state, 96, C::Thermoregulator_On, new Zenkot::AtomData<bool>(true)));
        QCOMPARE(m_session.variableManager()->parkedVariableCount(), 1);
        QCOMPARE(m_session.variableManager()->parkedItemCount(), 1);
    }

    // The demo couple starts at 25 °C and Auto where the parameters allow
    // them; a refused default is reported as inconsistent.
    void coupleDefaults_data()
    {
        QTest::addColumn<QJsonObject>("parameters");
        QTest::addColumn<bool>("items");
        QTest::addColumn<QStringList>("expected");
        // 290 to 300 K contains the default of 25 °C, which is 298.15 K or 29815 hundredths.
        const QJsonObject range = thermoParameters(290, 300, {"Auto"}, {"Auto"}, {"Auto"}, {"Auto"});
        QTest::newRow("items, 290..300") << range << true
                                         << QStringList{"state 1050201 false", "state 1050202 29815",
                                                        "state 1050203 \"Auto\"", "state 1050204 \"Auto\"",
                                                        "state 1050205 \"Auto\"", "state 1050206 \"Auto\""};
        // Variables carry the bit index, and Auto, flag 2, has index 1.
        QTest::newRow("variables, 290..300") << range << false
                                             << QStringList{"#2 false", "#4 29815", "#6 1", "#8 1", "#10 1",
                                                            "#12 1"};
        // 298.15 K is above 295 K and Auto is not among the presets, so both defaults are refused
        // while the other three selections keep theirs.
        const QJsonObject low = thermoParameters(290, 295, {"Day", "Night"}, {"Auto"}, {"Auto"}, {"Auto"});
        QTest::newRow("items, 290..295 without Auto")
            << low << true
            << QStringList{"state 1050201 false",          "state 1050202 0 inconsistent",
                           "state 1050203 \"Auto\" inconsistent", "state 1050204 \"Auto\"",
                           "state 1050205 \"Auto\"",        "state 1050206 \"Auto\""};
        // A variable has no mark for an inconsistent value, so the refusal shows as 0 for the
        // target and -1 for the preset.
        QTest::newRow("variables, 290..295 without Auto")
            << low << false << QStringList{"#2 false", "#4 0", "#6 -1", "#8 1", "#10 1", "#12 1"};
        // Without attributes no selection is allowed, so all four are reported as -1, though their
        // indexes are still listed.
        QTest::newRow("variables, no attributes")
            << QJsonObject() << false << QStringList{"#2 false", "#4 0", "#6 -1", "#8 -1", "#10 -1", "#12 -1"};
    }
    void coupleDefaults()
    {
        QFETCH(QJsonObject, parameters);
        QFETCH(bool, items);
        QFETCH(QStringList, expected);
        OptionsScope scope(items);
        auto device = couple<ThermoregulatorCouple>("ThermoregulatorCouple", 97, "Thermoregulator", m_session,
                                                    parameters);
        QVERIFY(device);
        const QStringList state = items ? describeItems(device->stateItems()) : describeVariables(device->stateVariables());
        QCOMPARE(state, expected);
        // The couple reports on one transport only; filling both would tell a new client the same
        // state twice.
        QVERIFY(items ? device->stateVariables().isEmpty() : device->stateItems().isEmpty());
        // The interface reaches the values through a pointer, which must point at the couple's own
        // map and not at a copy that would go stale.
        QVERIFY(device->dimValues == &device->dims());
        QCOMPARE(device->desc != nullptr, !parameters.isEmpty());
        QVERIFY(!device->isOn());
        // Holds for the row without Auto as well: the stored index is -1 there, and reading it as
        // a preset gives Auto.
        QCOMPARE(device->preset(), Bam::Preset::Auto);
        // Item mode registers the units in use, variable mode their command indexes.
        if (items)
            QCOMPARE(registeredReaders(m_session, 97, thermoClasses), thermoClasses);
        else
            QCOMPARE(registeredIndexes(m_session, 97), parameters.isEmpty() ? QVector<int>({0, 1})
                                                                             : QVector<int>({0, 1, 3, 5, 7, 9, 11}));
    }

    // Commands as variables: taken unchecked, the change posted at the
    // state index, every handled command announced.
    void coupleCommandVariables()
    {
        OptionsScope scope(false);
        auto device = couple<ThermoregulatorCouple>("ThermoregulatorCouple", 98, "Thermoregulator", m_session,
                                                    fullParameters());
        QSignalSpy changed(device.get(), &IEquipment::stateChanged);
        // State and command indexes are paired: the command at 11 is answered at 12, 3 at 4 and 5
        // at 6.
        deliver(m_session, 98, 11, intValue(2));
        // Of the two commands at index 0 one changes the state, so a single "#2 true" is posted,
        // while both are announced.
        deliver(m_session, 98, 0, boolValue(false));
        deliver(m_session, 98, 0, boolValue(true));
        deliver(m_session, 98, 3, intValue(29315));
        // 12 is a bit index here and names no configured preset. It is stored and posted as it
        // came, because variable commands are not held against the parameters.
        deliver(m_session, 98, 5, intValue(12));
        QCOMPARE(traffic(m_session), QStringList({"#12 2", "#2 true", "#4 29315", "#6 12"}));
        QCOMPARE(changed.count(), 5);
        QCOMPARE(device->dims().value(ThermoDims::LouverMode), QVariant(2));
        // The command came as 29315 hundredths; the couple keeps its set-point in kelvin.
        QCOMPARE(device->dims().value(ThermoDims::Target).toDouble(), 293.15);
        QVERIFY(device->isOn());

        m_session.clear();
        changed.clear();
        // A command marked invalid is dropped without being announced, and so is one at a state
        // index such as 4.
        deliver(m_session, 98, 1, boolValue(true), false);
        deliver(m_session, 98, 4, intValue(1));
        QCOMPARE(changed.count(), 0);
        MessageCapture messages;
        // A wrong type is different from an invalid variable: it is logged and announced but
        // changes nothing, so nothing is posted.
        deliver(m_session, 98, 7, stringValue("Heating"));
        QCOMPARE(messages.texts(QtWarningMsg), QStringList{"Wrong value type: 4"});
        QCOMPARE(changed.count(), 1);
        QVERIFY(traffic(m_session).isEmpty());

        // A set-point command beyond the quint16 it stands for is refused
        // (a negative one would read as 42.9 million K).
        messages.clear();
        // The values just outside either end of the quint16. The set-point of 293.15 K must
        // survive both.
        for (int command : {-1, 65536}) {
            deliver(m_session, 98, 3, intValue(command));
            QCOMPARE(device->dims().value(ThermoDims::Target).toDouble(), 293.15);
        }
        QCOMPARE(messages.texts(QtWarningMsg),
                 QStringList({"Value -1 for unit 1050202 is outside 0..65535: refused",
                              "Value 65536 for unit 1050202 is outside 0..65535: refused"}));
        QVERIFY(traffic(m_session).isEmpty());
    }

    // Items: the unit acknowledges 10 ms ahead, the couple publishes the new
    // value 40 ms ahead with the request's id; a selection that is no flag
    // is published as Auto, inconsistent.
    void coupleAnswersItems()
    {
        OptionsScope scope(true);
        auto device = couple<ThermoregulatorCouple>("ThermoregulatorCouple", 99, "Thermoregulator", m_session,
                                                    fullParameters());
        QSignalSpy changed(device.get(), &IEquipment::stateChanged);
        auto *set = request(Zenkot::Action::set, 99, C::Thermoregulator_TargetTemperature,
                            new Zenkot::AtomData<quint16>(29315));
        // The id is read before the request is handed over; the test does not touch the request
        // after that.
        const QUuid id = set->requestId();
        // The times before and after enclose the unknown moment of handling. If handling takes
        // place at 2 ms and ends by 5 ms, a stamp 10 ms ahead stands at 12 ms: at least 10 after
        // the first time and at most 10 after the second.
        const QDateTime before = QDateTime::currentDateTime();
        deliver(m_session, set);
        const QDateTime after = QDateTime::currentDateTime();
        // The recorded traffic lists the sent states first and the acknowledgements after them, so
        // this order says nothing about time. The time stamps checked below do.
        QCOMPARE(traffic(m_session), QStringList({"state 1050202 29315", "ack 1050202"}));
        QCOMPARE(m_session.acked.first()->requestId(), id);
        QCOMPARE(m_session.sent.first()->requestId(), id);
        const QDateTime ack = m_session.acked.first()->timestamp;
        const QDateTime state = m_session.sent.first()->timestamp;
        QVERIFY(aheadOf(before, ack) >= 10 && aheadOf(after, ack) <= 10);
        QVERIFY(aheadOf(before, state) >= 40 && aheadOf(after, state) <= 40);
        QCOMPARE(device->dims().value(ThermoDims::Target).toDouble(), 293.15);
        QCOMPARE(changed.count(), 1);
        // The announcement carries the id of the request, so a listener can match the change to
        // its cause.
        QCOMPARE(changed.first().at(1).toByteArray(), id.toByteArray());

        m_session.clear();
        // 12 is 8 + 4 and so no single preset. It is acknowledged like a proper request, and the
        // answer tells of the refusal.
        deliver(m_session, request(Zenkot::Action::set, 99, C::Thermoregulator_Preset,
                                   Zenkot::makeEnumData(Bam::Preset::Enum(12), QString())));
        deliver(m_session, request(Zenkot::Action::set, 99, C::Thermoregulator_On, new Zenkot::AtomData<bool>(true)));
        // The repeated request changes nothing: it is acknowledged, but no second state is
        // published. Hence two acknowledgements and one state for 1050201.
        deliver(m_session, request(Zenkot::Action::set, 99, C::Thermoregulator_On, new Zenkot::AtomData<bool>(true)));
        deliver(m_session, request(Zenkot::Action::get, 99, C::Thermoregulator_Mode));
        // A get is answered with the present value as well.
        QCOMPARE(traffic(m_session), QStringList({"state 1050203 \"Auto\" inconsistent", "state 1050201 true",
                                                  "state 1050204 \"Auto\"", "ack 1050203", "ack 1050201",
                                                  "ack 1050201", "ack 1050204"}));
        // What is stored is the refusal value, not the index of Auto, although Auto is the name
        // published with it.
        QCOMPARE(device->dims().value(ThermoDims::Preset), QVariant(-1));
        // A client connecting now is told the last reported state.
        const QStringList initial = describeItems(device->stateItems());
        QCOMPARE(initial.mid(0, 3), QStringList({"state 1050201 true", "state 1050202 29315",
                                                 "state 1050203 \"Auto\" inconsistent"}));
    }

    // The group's entry: stored, published, announced as a change.
    void coupleSetDim()
    {
        OptionsScope scope(true);
        auto device = couple<ThermoregulatorCouple>("ThermoregulatorCouple", 100, "Thermoregulator", m_session,
                                                    fullParameters());
        QSignalSpy dims(device.get(), &ThermoregulatorCouple::dimChanged);
        // Called through the interface on purpose, as that is the type a group works with.
        IThermoControlFacility *facility = device.get();
        const QUuid id = QUuid::createUuid();
        // The last two arguments are independent: the first of them publishes the value, the
        // second announces it with dimChanged.
        facility->setDim(ThermoDims::Mode, 3, id, true, true);
        // Published but not announced. Index 40 has no flag, so it leaves as Auto, inconsistent.
        facility->setDim(ThermoDims::FanSpeedMode, 40, id, true, false);
        // Announced but not published, so no line for 1050202 appears in the traffic, while the
        // value is stored and found below.
        facility->setDim(ThermoDims::Target, 296.15, QUuid(), false, true);
        QCOMPARE(traffic(m_session), QStringList({"state 1050204 \"Heating\"", "state 1050205 \"Auto\" inconsistent"}));
        QCOMPARE(m_session.sent.first()->requestId(), id);
        QCOMPARE(dims.count(), 2);
        // The announcement gives the bit index as the value and not the name that the item
        // carries.
        QCOMPARE(dims.first().at(1).toByteArray(), QByteArray(R"({"type":"Mode","value":3})"));
        QCOMPARE(dims.first().at(2).toUuid(), id);
        QCOMPARE(dims.last().at(1).toByteArray(), QByteArray(R"({"type":"Target","value":296.15})"));
        QCOMPARE(facility->dimValues->value(ThermoDims::Target).toDouble(), 296.15);
        QCOMPARE(device->mode(), Bam::Mode::Heating);

        // The couple was built for items, yet what it publishes follows the setting at the time of
        // the call. The same values now leave as variables at the state indexes.
        OptionsScope::set(EntityOptions::Demo, false, false);
        m_session.clear();
        facility->setDim(ThermoDims::Target, 293.15, QUuid(), true, false);
        facility->setDim(ThermoDims::Preset, 3, QUuid(), true, false);
        // 293.15 K is converted to hundredths, and the preset keeps its bit index.
        QCOMPARE(traffic(m_session), QStringList({"#4 29315", "#6 3"}));
    }

    // The switch-only kinds, both sides, by mode.
    void onOffKinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("items");
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QStringList>("switched");
        QTest::addColumn<QStringList>("written");
        for (bool items : {true, false}) {
            const char *mode = items ? "items" : "variables";
            // The numbers are the class ids of the two switches, needed here as text for the
            // expected lines.
            for (const auto &kind : {qMakePair(QStringLiteral("Fan"), 1050401),
                                     qMakePair(QStringLiteral("HeatedFloor"), 1050301)}) {
                const QString id = QString::number(kind.second);
                // Switching off is written as a set item with false, or as the variable #1 with
                // true.
                QTest::newRow(qPrintable(kind.first + ", " + mode))
                    << kind.first << items
                    << (items ? QStringList{"state " + id + " false"} : QStringList{"#2 false"})
                    << (items ? QStringList{"state " + id + " true", "ack " + id} : QStringList{"#2 true"})
                    << (items ? QStringList{"set " + id + " false path[]"} : QStringList{"#1 true"});
            }
            // The duct humidifier speaks items in both modes, so its expected lines do not depend
            // on the setting.
            QTest::newRow(qPrintable(QStringLiteral("DuctHumidifier, ") + mode))
                << QStringLiteral("DuctHumidifier") << items << QStringList{"state 1092101 false"}
                << QStringList{"state 1092101 true", "ack 1092101"} << QStringList{"set 1092101 false path[]"};
        }
    }
    void onOffKinds()
    {
        QFETCH(QString, type);
        QFETCH(bool, items);
        QFETCH(QStringList, initial);
        QFETCH(QStringList, switched);
        QFETCH(QStringList, written);
        OptionsScope scope(items);
        const bool humidifier = type == QLatin1String("DuctHumidifier");
        const int classId = type == QLatin1String("Fan") ? C::Fan_On : humidifier ? C::DuctHumidifier_On : C::HeatedFloor_On;
        // Both names are kept in locals because constData() is passed on below and points into
        // them.
        const QByteArray objectClass = (type + "Object").toLatin1();
        const QByteArray coupleClass = (type + "Couple").toLatin1();

        auto device = couple<OnOffCouple>(coupleClass.constData(), 110, type, m_session);
        QVERIFY(device);
        // The humidifier is checked for items even in the variable rows.
        const QStringList state = items || humidifier ? describeItems(device->stateItems())
                                                      : describeVariables(device->stateVariables());
        QCOMPARE(state, initial);
        QVERIFY(items || humidifier ? device->stateVariables().isEmpty() : device->stateItems().isEmpty());

        // A get is acknowledged; only the humidifier's unit adds its state.
        if (items || humidifier) {
            const QDateTime before = QDateTime::currentDateTime();
            deliver(m_session, request(Zenkot::Action::get, 110, classId));
            QCOMPARE(m_session.acked.size(), 1);
            // The humidifier acknowledges at least 300 ms ahead, the other kinds at least 10 ms.
            QCOMPARE(aheadOf(before, m_session.acked.first()->timestamp) >= (humidifier ? 300 : 10), true);
            QCOMPARE(m_session.sent.size(), humidifier ? 1 : 0);
            // Removes the answer to the get, so that first() below finds the answer to the set.
            m_session.clear();
            auto *set = request(Zenkot::Action::set, 110, classId, new Zenkot::AtomData<bool>(true));
            const QUuid id = set->requestId();
            deliver(m_session, set);
            QCOMPARE(m_session.sent.first()->requestId(), id);
            // The distance between acknowledgement and state, not from now, so the time the test
            // itself takes hardly matters. The upper bounds leave room for two clock readings.
            const qint64 gap = m_session.acked.first()->timestamp.msecsTo(m_session.sent.first()->timestamp);
            QVERIFY2(gap >= (humidifier ? 900 : 30) && gap < (humidifier ? 1000 : 100), qPrintable(QString::number(gap)));
        } else {
            // The index alone is the command: false at 0 still switches on. Index 2 is where the
            // state is reported and takes no command, so it does not switch off again.
            deliver(m_session, 110, 0, boolValue(false));
            deliver(m_session, 110, 2, boolValue(false));
        }
        QCOMPARE(traffic(m_session), switched);
        // on() tells the switch itself. isOn() stays false for the humidifier even when its switch
        // is on, so the two cannot stand in for each other.
        QCOMPARE(device->isOn(), !humidifier);
        QCOMPARE(device->on(), true);

        // The object: registered by mode (the humidifier always for items),
        // its writes leave by mode, a state arrives by mode.
        m_session.clear();
        auto lamp = object<OnOffObject>(objectClass.constData(), 111, type, m_session);
        QVERIFY(lamp);
        // qobject_cast finds an interface only when the class declares it to the meta-object
        // system. Without that declaration it gives null, although the static cast still compiles.
        QCOMPARE(qobject_cast<Zenkot::JIFRLOn *>(lamp.get()), static_cast<Zenkot::JIFRLOn *>(lamp.get()));
        if (items || humidifier)
            QCOMPARE(registeredReaders(m_session, 111, {classId}), QVector<int>{classId});
        else
            QCOMPARE(registeredIndexes(m_session, 111), QVector<int>{2});
        QSignalSpy changed(lamp.get(), &IEquipment::stateChanged);
        writeFromQml(lamp.get(), "device.on.value = false");
        // The object has no owner, hence the empty path in item mode.
        QCOMPARE(traffic(m_session), written);
        if (items || humidifier)
            deliver(m_session, request(Zenkot::Action::state, 111, classId, new Zenkot::AtomData<bool>(true)));
        else
            deliver(m_session, 111, 2, boolValue(true));
        QVERIFY(lamp->on()->stored().value);
        QVERIFY(lamp->isValid());
        // The humidifier's unit takes the state without the object announcing it. The other kinds
        // announce it in both modes.
        QCOMPARE(changed.isEmpty(), humidifier);
        // The key is the class id for the humidifier. The others use the state index 2, even when
        // registered for items.
        QCOMPARE(lamp->validity().keys(), QList<int>{humidifier ? classId : 2});
    }

    // The sensor registers its temperature and chart by mode; with the
    // variables of an MQTT or Nesk project it listens for items as well.
    void sensorRegistrations_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("useJson");
        QTest::addColumn<bool>("useTolvex");
        QTest::addColumn<QVector<int>>("readers");
        QTest::addColumn<QVector<int>>("indexes");
        // The temperature and its chart are registered together or not at all, on either
        // transport.
        const QVector<int> both{C::TemperatureSensor_Temperature, C::TemperatureSensor_Chart};
        QTest::newRow("MQTT") << int(EntityOptions::MQTT) << false << false << both << QVector<int>({0, 2});
        // Nesk stays on variables plus items although useTolvex is set, while for MQTT the same
        // flag leaves items alone, as the last row shows.
        QTest::newRow("Nesk") << int(EntityOptions::Nesk) << false << true << both << QVector<int>({0, 2});
        QTest::newRow("demo, variables") << int(EntityOptions::Demo) << false << false << QVector<int>()
                                         << QVector<int>({0, 2});
        QTest::newRow("demo, items") << int(EntityOptions::Demo) << true << false << both << QVector<int>();
        QTest::newRow("MQTT, Tolvex") << int(EntityOptions::MQTT) << false << true << both << QVector<int>();
    }
    void sensorRegistrations()
    {
        QFETCH(int, source);
        QFETCH(bool, useJson);
        QFETCH(bool, useTolvex);
        QFETCH(QVector<int>, readers);
        QFETCH(QVector<int>, indexes);
        OptionsScope scope(source, useJson, useTolvex);
        auto sensor = object<TmpSensorObject>("TmpSensorObject", 120, "TemperatureSensor", m_session);
        QVERIFY(sensor);
        const QVector<int> classes{C::TemperatureSensor_Temperature, C::TemperatureSensor_Chart};
        QCOMPARE(registeredReaders(m_session, 120, classes), readers);
        QCOMPARE(registeredIndexes(m_session, 120), indexes);
        // The options are changed before leaving, so an object holding both items and variables
        // must remove both from its own record and not by the present setting.
        OptionsScope::set(EntityOptions::Demo, true, false);
        {
            QMutexLocker lock(m_session.variableManager()->mutex());
            sensor->unsubscribe();
        }
        QCOMPARE(registeredReaders(m_session, 120, classes), QVector<int>());
        QCOMPARE(registeredIndexes(m_session, 120), QVector<int>());
    }

    // 29315 hundredths of a kelvin are 20.00 °C, and so the chart's live
    // point; a chart reply at index 2 reaches the requester's chart only
    // when valid, and goes nowhere without an assistant.
    void sensorReads()
    {
        // Demo with variables, so the temperature arrives at index 0 and the chart at index 2.
        OptionsScope scope(false);
        auto sensor = object<TmpSensorObject>("TmpSensorObject", 121, "TemperatureSensor", m_session);
        QSignalSpy changed(sensor.get(), &IEquipment::stateChanged);
        QVERIFY(!sensor->isValid());
        deliver(m_session, 121, 0, intValue(29315));
        QCOMPARE(sensor->temperature()->value().toUInt(), 29315u);
        QCOMPARE(QString::number(System::kelvinHundredthsToCelsius(sensor->temperature()->stored().value), 'f', 2),
                 QStringLiteral("20.00"));
        QVERIFY(sensor->isValid());
        QCOMPARE(changed.count(), 1);
        // Nobody has asked for a chart yet. The reply is dropped and not announced as a change of
        // state.
        deliver(m_session, 121, TmpSensorObject::chartIndex, stringValue("{}"));
        QCOMPARE(changed.count(), 1);
        QObject requester;
        ChartAssistant *chart = sensor->assistant(&requester);
        // One assistant per requester: asking again gives the same one, so a view may call this
        // repeatedly.
        QCOMPARE(sensor->assistant(&requester), chart);
        QVERIFY(qobject_cast<TemprDS *>(chart->chartDS()));
        QCOMPARE(chart->chartDS()->dataUnits(), QString::fromUtf8("\u00b0C"));
        QCOMPARE(chart->chartDS()->dataPrec(), 1);
        // The chart did not exist at the first delivery, so the value is sent again to produce a
        // live point: 29315 / 100 - 273.15 = 20.0.
        deliver(m_session, 121, 0, intValue(29315));
        QCOMPARE(chart->chartDS()->current().value, 20.0);
        QSignalSpy history(chart->chartDS()->proxy(), &System::JsonChartProxy::updateHistory);
        const QString reply = QStringLiteral(R"({"algorithm":"candles","encoding":"json","data":{"timeBlocks":[]}})");
        Synchronizer::Value text;
        text.setString(reply);
        // Called directly, with the second argument saying whether the variable is valid. An
        // invalid reply must not reach the chart.
        sensor->ProcessVariable(TmpSensorObject::chartIndex, false, text, QDateTime::currentDateTime(), false);
        QCOMPARE(history.count(), 0);
        sensor->ProcessVariable(TmpSensorObject::chartIndex, true, text, QDateTime::currentDateTime(), false);
        QCOMPARE(history.count(), 1);
        // Text that is no JSON object is passed on as an empty answer.
        text.setString(QStringLiteral("not json"));
        // The chart still gets an answer, an empty object, so a request with an unreadable reply
        // does not stay open without a word.
        sensor->ProcessVariable(TmpSensorObject::chartIndex, true, text, QDateTime::currentDateTime(), false);
        QCOMPARE(history.count(), 2);
        QCOMPARE(history.last().first().toJsonObject(), QJsonObject());
        // The two temperatures alone are counted; none of the chart replies announced a change.
        QCOMPARE(changed.count(), 2);
        // Requests leave as the couple's command variable 1 where the
        // interface speaks variables.
        EntityOptions::setProvider([] {
            // Replaces the provider in use, so all options that matter here are set explicitly.
            // cleanup() removes it again.
            EntityOptions options;
            options.projectSrc = EntityOptions::Demo;
            options.useJSONPacketsInDemo = false;
            options.interfaceV5 = false;
            return options;
        });
        m_session.clear();
        chart->requestChart(Bam::ChartRequest());
        // The request must not leave as an item too, or it would be answered twice.
        QVERIFY(m_session.sent.isEmpty());
        QCOMPARE(m_session.posted.size(), 1);
        QCOMPARE(m_session.posted.first().variables.first().key(),
                 Synchronizer::VariableManager::makeKey(121, TmpSensorObject::chartRequestIndex));
        MessageCapture messages;
        // A bool for the temperature is logged and announced, but the last good value stays.
        deliver(m_session, 121, 0, boolValue(true));
        QCOMPARE(messages.texts(QtWarningMsg), QStringList{"Wrong value type: 2"});
        QCOMPARE(changed.count(), 3);
        QCOMPARE(sensor->temperature()->stored().value, quint16(29315));
    }

    // With a seeded source the walk starts in 10..29 °C and moves half a
    // kelvin a second, within 10..30 °C; a second start keeps it going.
    void sensorDemoWalk()
    {
        OptionsScope scope(true);
        // Seeded before the couple is built, so that nothing it draws can come from an unseeded
        // source.
        System::seedRandomValues(20240601);
        auto device = couple<TmpSensorCouple>("TmpSensorCouple", 122, "TemperatureSensor", m_session);
        QVERIFY(device);
        QVERIFY(device->isOn());
        // There is no temperature to report yet, so a client connecting now is told nothing.
        QVERIFY(device->stateItems().isEmpty() && device->stateVariables().isEmpty());
        TmpSensorLbkResource *walk = device->resource();
        // The series may hold samples already, so all counts below are taken relative to this one.
        const int recorded = walk->series().size();
        device->start();
        // start() records the first sample at once and does not wait for the interval.
        QCOMPARE(walk->series().size(), recorded + 1);
        QCOMPARE(walk->autofillInterval(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(walk->series().size(), recorded + 2, 5000);
        // The second start must neither add a sample nor begin a new walk; the steps checked below
        // would show a jump.
        device->start();
        QCOMPARE(walk->series().size(), recorded + 2);
        QTRY_COMPARE_WITH_TIMEOUT(walk->series().size(), recorded + 4, 5000);
        // Four samples: one at the start and three from the timer.
        const HistorySamples::Series series = walk->series().mid(recorded);
        for (int i = 0; i < series.size(); ++i) {
            // 10 °C and 30 °C in hundredths of a kelvin.
            QVERIFY(series.at(i).value >= 28315 && series.at(i).value <= 30315);
            if (i > 0) {
                // Half a kelvin is 50 hundredths. The step is exact at the limits as well, so the
                // walk turns round there and does not stand still.
                QCOMPARE(qAbs(int(series.at(i).value) - int(series.at(i - 1).value)), 50);
                const qint64 period = series.at(i - 1).timestamp().msecsTo(series.at(i).timestamp());
                // 10 ms are allowed for a timer that fires slightly early. There is no upper
                // bound, because a busy machine may be late.
                QVERIFY2(period >= 990, qPrintable(QString::number(period)));
            }
        }
        // Each value is published at the temperature's class id.
        QCOMPARE(m_session.sent.size(), 4);
        QCOMPARE(m_session.sent.last()->address()->classId, int(C::TemperatureSensor_Temperature));

        // The same seed gives the same start.
        System::seedRandomValues(20240601);
        auto again = couple<TmpSensorCouple>("TmpSensorCouple", 123, "TemperatureSensor", m_session);
        again->start();
        QCOMPARE(again->resource()->current().value, series.first().value);
    }

    // Chart requests reach the demo resource: a run item (answered at the
    // chart class id) or command variable 1 (answered at index 2).
    void sensorAnswersCharts()
    {
        const QDateTime start = m_clock.now().addSecs(-3600);
        const QJsonObject chart{{"algorithm", "candles"},
                                {"startTime", start.toString(Qt::ISODateWithMs)},
                                {"endTime", m_clock.now().toString(Qt::ISODateWithMs)},
                                {"count", 2},
                                {"isOpen", true}};
        {
            // The inner block ends the life of the first couple before the session is cleared for
            // the variable case.
            OptionsScope scope(true);
            auto device = couple<TmpSensorCouple>("TmpSensorCouple", 124, "TemperatureSensor", m_session);
            QCOMPARE(registeredReaders(m_session, 124, {C::TemperatureSensor_Chart}),
                     QVector<int>{C::TemperatureSensor_Chart});
            auto *run = request(Zenkot::Action::run, 124, C::TemperatureSensor_Chart,
                                new Zenkot::AtomData<QJsonObject>(chart));
            const QUuid id = run->requestId();
            deliver(m_session, run);
            // The answer comes from the event loop, so the test waits up to 10 s and goes on as
            // soon as it is there.
            QTRY_COMPARE_WITH_TIMEOUT(m_session.sent.size(), 1, 10000);
            QCOMPARE(m_session.acked.first()->requestId(), id);
            // Both acknowledgement and chart carry the id of the run item, which lets the
            // requester match them.
            QCOMPARE(m_session.sent.first()->requestId(), id);
            QCOMPARE(m_session.sent.first()->address()->classId, int(C::TemperatureSensor_Chart));
        }
        m_session.clear();
        {
            OptionsScope scope(false);
            auto device = couple<TmpSensorCouple>("TmpSensorCouple", 125, "TemperatureSensor", m_session);
            // The couple listens for the chart command alone; the temperature is something it
            // sends.
            QCOMPARE(registeredIndexes(m_session, 125), QVector<int>{TmpSensorCouple::chartCommandIndex});
            // A variable cannot hold a JSON object, so the request travels as compact text.
            deliver(m_session, 125, TmpSensorCouple::chartCommandIndex,
                    stringValue(QString::fromUtf8(QJsonDocument(chart).toJson(QJsonDocument::Compact))));
            QTRY_COMPARE_WITH_TIMEOUT(m_session.posted.size(), 1, 10000);
            const Synchronizer::Variable answer = m_session.posted.first().variables.first();
            QCOMPARE(answer.key(), Synchronizer::VariableManager::makeKey(125, TmpSensorObject::chartIndex));
            // The answer is text too and is parsed back. The test asks for the data member and
            // leaves its contents open.
            QVERIFY(System::jsonObjectFromString(answer.value().toString()).contains("data"));
        }
    }
};

#include "support/testmain.h"
// The moc file is included below because the class with Q_OBJECT is defined in this source file;
// without it the meta-object code would be missing at link time.
PAVIK_TEST_MAIN(TestClimateKinds)
#include "tst_climate.moc"
