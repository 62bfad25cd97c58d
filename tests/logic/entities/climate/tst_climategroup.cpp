// The climate group as one device: the client-side object (registrations by
// mode, received aggregates and settings, commands, validity, member lists)
// and the demo group couple (commands carried out on real member couples,
// the settings folded back into one value, the initial state) against a
// recording session; then both ends of the embedded demo project through the
// controller session and the gateway service in process.
#include "../demosession.h"
#include "climatetesting.h"

#include "logic/entities/history/chartassistant.h"

#include "app/monotonicclock.h"
#include "logic/entities/climate/climategroupcouple.h"
#include "logic/entities/climate/climategroupobject.h"
#include "logic/entities/climate/onoffcouples.h"
#include "logic/entities/climate/thermoregulatorcouple.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/lbkentities.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"
#include "zenkot/enumdata.h"

#include "support/messagecapture.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"

#include <QDataStream>
#include <QFile>
#include <QJSValue>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace ClimateTesting;
using C = Zenkot::ClassId;
using TestSupport::MessageCapture;
using Synchronizer::VariableManager;

namespace {

// Milliseconds, and only an upper limit: a QTRY_* wait returns as soon as its condition holds.
constexpr int groupLongWait = 20000;
// The groups' location: items address a subginery by it.
constexpr int groupLocation = 500;

// Received variables: index and value (bools as 0 and 1).
using Received = QVector<QPair<int, int>>;

// Thermoregulator parameters of a group: 15..30 °C and every selection with Auto.
QJsonObject fullParameters()
{
    // The gaps are used by the tests: Medium is missing from the fan speeds, so a command for it
    // must be refused. Flags turn into variable indexes by bit position, such as Comfort, 64, into
    // 6, and Auto, 2, into 1.
    return thermoParameters(288.15, 303.15, {"Manual", "Auto", "Day", "Comfort"}, {"Auto", "Cooling", "Heating"},
                            {"Auto", "Low", "High"}, {"Auto", "Horizontal"});
}

// A climate group's attributes: which member kinds are present, and the
// thermoregulator's parameters (present when given).
QJsonObject climateAttributes(const QJsonObject &thermo, bool sensors = true, bool floors = true, bool fans = true)
{
    // An empty object means no thermoregulators: it still yields a "thermoregulator" entry, but
    // with presence false and without limits or selections.
    QJsonObject thermoregulator = thermo;
    thermoregulator.insert("presence", !thermo.isEmpty());
    return QJsonObject{{"fan", QJsonObject{{"presence", fans}}},
                       {"heatedFloor", QJsonObject{{"presence", floors}}},
                       {"temperatureSensor", QJsonObject{{"presence", sensors}}},
                       {"thermoregulator", thermoregulator}};
}

QExplicitlySharedDataPointer<Bam::Subginery> groupRecord(int id, const QJsonObject &attributes)
{
    QJsonObject json = entityJson(id, "Climate", "Climate");
    json.insert("locationID", groupLocation);
    // Empty attributes leave the key out altogether. That is a different case from attributes in
    // which each kind is marked absent, and the tests cover both.
    if (!attributes.isEmpty())
        json.insert("attributes", attributes);
    return record<Bam::Subginery>(json);
}

// Variables with the entity that posted them: "<id>#<index> <value>".
QStringList postedVariables(const RecordingManager &manager)
{
    // Flattens the packets into one list in posting order, so a test sees the order of the
    // variables but not how they were split into packets. The id is needed because members and
    // group post through the same session.
    QStringList lines;
    for (const auto &posted : manager.posted) {
        for (const Synchronizer::Variable &variable : posted.variables)
            lines << QStringLiteral("%1#%2 %3")
                         .arg(VariableManager::keyEntityId(variable.key()))
                         .arg(VariableManager::keyIndex(variable.key()))
                         .arg(describe(variable.value()));
    }
    return lines;
}

// Items without the owner path.
QStringList sentItems(const RecordingManager &manager)
{
    QStringList lines;
    // Cuts the text at " path[" and keeps what stands before it, so "state 1050001 true path[...]"
    // becomes "state 1050001 true". Tests that care about the path check the address itself.
    for (const auto &item : manager.sent)
        lines << describe(*item).section(QStringLiteral(" path["), 0, 0);
    return lines;
}

QStringList itemsOfClass(const RecordingManager &manager, int classId)
{
    QStringList lines;
    for (const auto &item : manager.sent) {
        if (item->address() && item->address()->classId == classId)
            lines << describe(*item);
    }
    return lines;
}

// Serves for reading and for writing. An expression that fails is only logged, so a test can
// assign something QML rejects, such as a string to a set-point, and then check that nothing was
// sent.
QVariant evaluate(QObject *object, const QString &text)
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("device"), object);
    QQmlExpression expression(engine.rootContext(), nullptr, text);
    QVariant result = expression.evaluate();
    if (expression.hasError())
        qWarning() << expression.error().toString();
    // Arrays built in the expression may come back wrapped in a QJSValue. Unwrapping turns them
    // into a QVariantList, which the callers' toList() depends on.
    if (result.userType() == qMetaTypeId<QJSValue>())
        result = result.value<QJSValue>().toVariant();
    return result;
}

// Makes one member couple through its class name, as the group's own creator is reached. The
// shared pointer returned owns the couple.
template<typename T>
QSharedPointer<EngineryShell> member(const char *className, int id, const QString &type, RecordingManager &session,
                                     const QJsonObject &attributes = {})
{
    const auto made = engineryRecord(id, type, attributes);
    return QSharedPointer<EngineryShell>(makeCouple<T>(QLatin1String(className), *made, &session));
}

// A group couple over two thermoregulators (ids 11, 12, at the group's
// parameters), a fan (13) and a heated floor (14), or the members given.
struct CoupleGroup
{
    // An empty list of children selects the default four, so it cannot mean "no members". A test
    // that wants a group without members passes a list holding one null pointer instead.
    CoupleGroup(RecordingManager &session, const QJsonObject &attributes, int id = 10,
                SubgineryShell::Children children = {})
    {
        if (children.isEmpty()) {
            const QJsonObject thermo = attributes.value("thermoregulator").toObject();
            children = {member<ThermoregulatorCouple>("ThermoregulatorCouple", 11, "Thermoregulator", session, thermo),
                        member<ThermoregulatorCouple>("ThermoregulatorCouple", 12, "Thermoregulator", session, thermo),
                        member<FanCouple>("FanCouple", 13, "Fan", session),
                        member<HeatedFloorCouple>("HeatedFloorCouple", 14, "HeatedFloor", session)};
        }
        members = children;
        record = groupRecord(id, attributes);
        // The couple is made through the registry, by name, rather than with its constructor. If
        // no creator is registered, or it makes another type, group stays null, which is why tests
        // check it before use.
        const auto create = CoupleCreators::global().subgineries.value(QStringLiteral("ClimateCouple"));
        group.reset(create ? dynamic_cast<ClimateCouple *>(create(record.data(), members, &session)) : nullptr);
    }
    // Gives null for a member that is no thermoregulator. In the default set only positions 0 and
    // 1 qualify; 2 is the fan and 3 the heated floor.
    ThermoregulatorCouple *thermo(int i) const { return dynamic_cast<ThermoregulatorCouple *>(members.at(i).data()); }

    // The order of these fields matters on destruction: it runs backwards, so the group goes
    // first, while its members and its record still exist.
    QExplicitlySharedDataPointer<Bam::Subginery> record;
    SubgineryShell::Children members;
    std::unique_ptr<ClimateCouple> group;
};

// The client-side counterpart of CoupleGroup: it too goes through the registry and returns null if
// the creator is missing or makes something else.
std::unique_ptr<ClimateObject> makeGroupObject(int id, const QJsonObject &attributes, RecordingManager &session,
                                               SubgineryShell::Children members = {})
{
    const auto made = groupRecord(id, attributes);
    const auto create = EntityCreators::global().subgineries.value(QStringLiteral("ClimateObject"));
    return std::unique_ptr<ClimateObject>(create ? dynamic_cast<ClimateObject *>(create(made.data(), members, &session))
                                                 : nullptr);
}

// Takes the entity's variable mutex for the one call and returns the number of users afterwards: 1
// for the first subscribe and 0 when the last user has gone.
int subscribeLocked(IEntity &entity, bool subscribe)
{
    QMutexLocker lock(entity.variableMutex());
    return subscribe ? entity.subscribe() : entity.unsubscribe();
}

} // namespace

// One recording session serves the whole class, so what a test leaves in it would be seen by the
// next. init() drops the recorded traffic, while cleanup() removes options, topics and registered
// variables.
class TestClimateGroup : public QObject
{
    Q_OBJECT

    MonotonicClock m_clock;
    RecordingManager m_session;
    QScopedPointer<TestSupport::TempEnvironment> m_env;

private slots:
    void initTestCase()
    {
        // The instance is set to a member of this object, not a copy, so the clock is there for as
        // long as the test object is.
        MonotonicClock::setInstance(&m_clock);
        m_env.reset(new TestSupport::TempEnvironment);
    }

    void cleanupTestCase() { m_env.reset(); }

    void init() { m_session.clear(); }

    // Runs after failed tests too. Without it, a test that returned early could leave its option
    // provider or its registrations behind, and the checks for an empty registry in later tests
    // would fail for no reason of their own.
    void cleanup()
    {
        EntityOptions::setProvider(nullptr);
        Synchronizer::SessionOptions::setProvider(nullptr);
        m_session.topics.reset();
        QMutexLocker lock(m_session.variableManager()->mutex());
        m_session.variableManager()->clear();
    }

    // Both sides of the group have their creator, and the kind rules name them.
    void kindIsComplete()
    {
        // Both sides are checked in both packet modes, so a creator or class name that is there
        // for one protocol only would show.
        for (bool items : {true, false}) {
            OptionsScope scope(items);
            QVERIFY(EntityCreators::global().has(subgineryRule(Bam::SubgineryType::Climate).className));
            QVERIFY(CoupleCreators::global().subgineries.contains(
                subgineryCoupleRule(Bam::SubgineryType::Climate).className));
        }
    }

    // What the first user registers, by protocol and by what the group
    // configures; the last user removes exactly that.
    void objectRegistrations_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QVector<int>>("readers");
        QTest::addColumn<QVector<int>>("variables");
        // The order is part of the expectation: the registrations are compared with this list
        // unsorted, and the temperature and the chart come last.
        const QVector<int> allReaders{C::Climate_ThermoregulatorsOn, C::Climate_TargetTemperature, C::Climate_Preset,
                                      C::Climate_Mode, C::Climate_FanSpeedMode, C::Climate_LouverMode,
                                      C::Climate_HeatedFloorsOn, C::Climate_FansOn, C::Climate_Temperature,
                                      C::Climate_Chart};
        // What remains without thermoregulator settings: the three on/off functions, the
        // temperature and the chart. The on/off class of the thermoregulators stays even though
        // the group configures none.
        const QVector<int> groupOnly{C::Climate_ThermoregulatorsOn, C::Climate_HeatedFloorsOn, C::Climate_FansOn,
                                     C::Climate_Temperature, C::Climate_Chart};
        // Limits and modes are given, but no presets, fan speeds or louver positions. Only the
        // target and the mode should therefore join the group-wide registrations.
        const QJsonObject targetAndModes = thermoParameters(288.15, 303.15, {}, {"Auto", "Heating"});
        QTest::newRow("items, all configured")
            << int(EntityOptions::Demo) << true << climateAttributes(fullParameters()) << allReaders << QVector<int>();
        QTest::newRow("items, target and modes")
            << int(EntityOptions::Demo) << true << climateAttributes(targetAndModes)
            << QVector<int>{C::Climate_ThermoregulatorsOn, C::Climate_TargetTemperature, C::Climate_Mode,
                            C::Climate_HeatedFloorsOn, C::Climate_FansOn, C::Climate_Temperature, C::Climate_Chart}
            << QVector<int>();
        QTest::newRow("items, no attributes") << int(EntityOptions::Demo) << true << QJsonObject() << groupOnly
                                              << QVector<int>();
        // Here each on/off function takes two indexes, such as 3 and 4 for the thermoregulators,
        // and each setting takes one. The list ends with 0 for the temperature and 24 for the
        // chart reply, again in registration order.
        QTest::newRow("variables, all configured")
            << int(EntityOptions::Demo) << false << climateAttributes(fullParameters()) << QVector<int>()
            << QVector<int>{3, 4, 6, 8, 10, 12, 14, 17, 18, 21, 22, 0, 24};
        // Compared with the row above, the settings 6, 8, 10, 12 and 14 drop out, while the pair 3
        // and 4 stays.
        QTest::newRow("variables, no thermoregulators")
            << int(EntityOptions::Demo) << false << climateAttributes(QJsonObject()) << QVector<int>()
            << QVector<int>{3, 4, 17, 18, 21, 22, 0, 24};
        QTest::newRow("variables, target and modes")
            << int(EntityOptions::Demo) << false << climateAttributes(targetAndModes) << QVector<int>()
            << QVector<int>{3, 4, 6, 10, 17, 18, 21, 22, 0, 24};
        // In these two rows the temperature and the chart are registered both ways, as readers and
        // as variables 0 and 24. The other functions are registered as variables only.
        const QVector<int> temperatureAndChart{C::Climate_Temperature, C::Climate_Chart};
        QTest::newRow("MQTT without Tolvex")
            << int(EntityOptions::MQTT) << false << climateAttributes(fullParameters()) << temperatureAndChart
            << QVector<int>{3, 4, 6, 8, 10, 12, 14, 17, 18, 21, 22, 0, 24};
        // The JSON flag is on, yet the group still registers variables: with this source the flag
        // does not switch the group over to items.
        QTest::newRow("Nesk") << int(EntityOptions::Nesk) << true << climateAttributes(QJsonObject())
                              << temperatureAndChart << QVector<int>{3, 4, 17, 18, 21, 22, 0, 24};
    }
    void objectRegistrations()
    {
        QFETCH(int, source);
        QFETCH(bool, json);
        QFETCH(QJsonObject, attributes);
        QFETCH(QVector<int>, readers);
        QFETCH(QVector<int>, variables);
        OptionsScope scope(source, json, false);
        auto group = makeGroupObject(40, attributes, m_session);
        QVERIFY(group);
        // Registered only once something uses it.
        QVERIFY(group->registrations().isEmpty());
        QVERIFY(registeredIndexes(m_session, 40, 32).isEmpty());
        QVERIFY(registeredReaders(m_session, groupLocation, allClimateClasses()).isEmpty());

        // The second user only raises the count. The lists are compared after both calls, so a
        // second registration of the same readers or variables would show up as a longer list.
        QCOMPARE(subscribeLocked(*group, true), 1);
        QCOMPARE(subscribeLocked(*group, true), 2);
        QCOMPARE(group->registrations().readers(), readers);
        QCOMPARE(group->registrations().variables(), variables);
        // The group's own lists keep the registration order, while the session's registry is
        // compared in ascending order, so the expectation is sorted for that check only.
        QVector<int> sortedVariables = variables;
        std::sort(sortedVariables.begin(), sortedVariables.end());
        QCOMPARE(registeredIndexes(m_session, 40, 32), sortedVariables);
        QVector<int> sortedReaders = readers;
        std::sort(sortedReaders.begin(), sortedReaders.end());
        QCOMPARE(registeredReaders(m_session, groupLocation, allClimateClasses()), sortedReaders);

        // A settings change while used does not change what is removed.
        OptionsScope::set(EntityOptions::Demo, !json, false);
        // The packet mode has just been flipped. Had the group worked out its registrations again
        // at this point, it would try to remove readers where it had added variables, or the
        // reverse, and the checks for an empty registry below would fail.
        QCOMPARE(subscribeLocked(*group, false), 1);
        QVERIFY(!group->registrations().isEmpty());
        QCOMPARE(subscribeLocked(*group, false), 0);
        QVERIFY(group->registrations().isEmpty());
        QVERIFY(registeredIndexes(m_session, 40, 32).isEmpty());
        QVERIFY(registeredReaders(m_session, groupLocation, allClimateClasses()).isEmpty());
    }

    // On a Tolvex broker the group asks for its state topics with its first
    // user and gives back exactly those with its last.
    void objectTolvexTopics()
    {
        OptionsScope scope(EntityOptions::MQTT, false, true);
        auto topics = QSharedPointer<RecordingTopics>::create();
        topics->setProjectId(12);
        m_session.topics = topics;
        // Making the object asks for no topic; that happens with the first user.
        auto group = makeGroupObject(41, climateAttributes(fullParameters()), m_session);
        QVERIFY(topics->subscribed.isEmpty());
        subscribeLocked(*group, true);
        subscribeLocked(*group, true);
        QCOMPARE(topics->subscribed, QStringList{"Tolvex/State/12/Location/500/Climate/#"});
        // Although the scope does not ask for items, Tolvex brings in the readers: ten of them,
        // one for each class in allClimateClasses().
        QCOMPARE(group->registrations().readers().size(), 10);
        subscribeLocked(*group, false);
        QVERIFY(topics->unsubscribed.isEmpty());
        // The project id changes while the topic is held. The release must still name 12, which
        // shows that the group gives back the topics it stored when subscribing and does not build
        // them anew.
        topics->setProjectId(13);
        subscribeLocked(*group, false);
        QCOMPARE(topics->unsubscribed, QStringList{"Tolvex/State/12/Location/500/Climate/#"});
    }

    // Received variables: the aggregates pair up into one on state
    // (inconsistent while they disagree), a selection index outside its
    // enumeration is Auto marked inconsistent, a set-point 0 marks the
    // members' disagreement.
    void objectReceives_data()
    {
        QTest::addColumn<Received>("received");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("inconsistent");
        using R = Received;
        // The first index of a pair says "all on", the second "all off". 3 = 1 with 4 = 0 is a
        // clean on; 3 = 0 with 4 = 0 means some members are on and some off, which is shown as on
        // and inconsistent.
        QTest::newRow("all on") << R{{3, 1}, {4, 0}} << "trsOn" << 1 << false;
        QTest::newRow("all off") << R{{3, 0}, {4, 1}} << "trsOn" << 0 << false;
        QTest::newRow("mixed") << R{{3, 0}, {4, 0}} << "trsOn" << 1 << true;
        QTest::newRow("both set") << R{{4, 1}, {3, 1}} << "trsOn" << 1 << true;
        QTest::newRow("floors all on") << R{{18, 0}, {17, 1}} << "hfsOn" << 1 << false;
        // While a pair disagrees, the value follows the variable that came last: here 22 = 1 says
        // all off, so the value is off. In "both set" the last one is 3 = 1, so the value is on.
        QTest::newRow("fans mixed") << R{{21, 1}, {22, 1}} << "fansOn" << 0 << true;
        // An index stands for the flag 1 << index: 3 gives 8, Day, and mode 2 gives 4, Cooling.
        // Neither -1 nor 8 is a preset index, so both end as Auto with the mark.
        QTest::newRow("preset -1") << R{{8, -1}} << "preset" << int(Bam::Preset::Auto) << true;
        QTest::newRow("preset 3") << R{{8, 3}} << "preset" << int(Bam::Preset::Day) << false;
        QTest::newRow("preset 8") << R{{8, 8}} << "preset" << int(Bam::Preset::Auto) << true;
        QTest::newRow("mode 2") << R{{10, 2}} << "mode" << int(Bam::Mode::Cooling) << false;
        QTest::newRow("fan speed -5") << R{{12, -5}} << "fsMode" << int(Bam::FanSpeedMode::Auto) << true;
        QTest::newRow("louver 40") << R{{14, 40}} << "lvMode" << int(Bam::LouverMode::Auto) << true;
        QTest::newRow("set-point 0") << R{{6, 0}} << "targetTemp" << 0 << true;
        QTest::newRow("set-point 23 °C") << R{{6, 29615}} << "targetTemp" << 29615 << false;
        QTest::newRow("temperature") << R{{0, 29415}} << "temperature" << 29415 << false;
    }
    void objectReceives()
    {
        QFETCH(Received, received);
        QFETCH(QString, unit);
        QFETCH(int, value);
        QFETCH(bool, inconsistent);
        OptionsScope scope(false);
        auto group = makeGroupObject(42, climateAttributes(fullParameters()), m_session);
        subscribeLocked(*group, true);
        QSignalSpy changed(group.get(), &IEquipment::stateChanged);
        for (const auto &variable : received) {
            // The variable has to carry the type its unit stores, since a mismatch is reported and
            // not stored. These six indexes are the on/off pairs; the others take integers.
            const bool isBool = QVector<int>{3, 4, 17, 18, 21, 22}.contains(variable.first);
            deliver(m_session, 42, variable.first, isBool ? boolValue(variable.second != 0) : intValue(variable.second));
        }
        // Announced after each store (and again when the validity follows).
        QVERIFY(changed.count() >= received.size());
        // The unit is found by its property name, the way QML reaches it, so a row can name any
        // unit. A misspelt name gives a null channel and fails on the next line.
        auto *channel = group->property(qPrintable(unit)).value<IStoredChannelProp *>();
        QVERIFY(channel);
        const IStoredValue *stored = channel->storedValue();
        // The state, the value and the mark are checked separately. A disagreement does not make
        // the stored value invalid: it stays valid and carries the mark.
        QCOMPARE(stored->state(), StoreType::IsValid);
        QCOMPARE(stored->toVariant().toInt(), value);
        QCOMPARE(stored->isInconsistent(), inconsistent);
    }

    // A value of the wrong type: reported with both type tags and the text,
    // nothing stored, the state still announced.
    void objectReceivesWrongType()
    {
        OptionsScope scope(false);
        auto group = makeGroupObject(43, climateAttributes(fullParameters()), m_session);
        subscribeLocked(*group, true);
        QSignalSpy changed(group.get(), &IEquipment::stateChanged);
        MessageCapture messages;
        // Index 6 takes an integer and index 3 a bool, and each gets something else. In the
        // expected messages the first number is the type received and the second the type wanted:
        // 4 is a string, 1 an integer, 2 a bool.
        deliver(m_session, 43, 6, stringValue("warm"));
        deliver(m_session, 43, 3, intValue(1));
        QCOMPARE(messages.texts(QtWarningMsg), QStringList({"Incorrect value type: 4 1 \"\"", "Incorrect value type: 1 2 \"\""}));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(group->targetTemp()->stored().state(), StoreType::IsEmpty);
        QCOMPARE(group->trsOn()->stored().state(), StoreType::IsEmpty);
    }

    // The group temperature's chart: one assistant per requester in °C; a
    // valid reply at 24 reaches it, an invalid one does not; requests leave
    // as variable 23 (items in item mode).
    void objectChart()
    {
        OptionsScope scope(false);
        auto group = makeGroupObject(44, climateAttributes(fullParameters()), m_session);
        subscribeLocked(*group, true);
        auto requester = std::make_unique<QObject>();
        // A QPointer, so the end of the test can see that the assistant was destroyed together
        // with its requester.
        QPointer<ChartAssistant> chart = group->assistant(requester.get());
        QVERIFY(chart);
        QCOMPARE(group->assistant(requester.get()), chart.data());
        QVERIFY(qobject_cast<TemprDS *>(chart->chartDS()));
        QCOMPARE(chart->chartDS()->dataPrec(), 1);
        deliver(m_session, 44, 0, intValue(29315));
        // The chart works in °C while the variable carries hundredths of a kelvin: 29315 is 293.15
        // K, and less 273.15 that makes 20.0.
        QCOMPARE(chart->chartDS()->current().value, 20.0);

        QSignalSpy history(chart->chartDS()->proxy(), &System::JsonChartProxy::updateHistory);
        QSignalSpy changed(group.get(), &IEquipment::stateChanged);
        Synchronizer::Value text;
        text.setString(QStringLiteral(R"({"algorithm":"candles","encoding":"json","data":{"timeBlocks":[]}})"));
        // Calls the handler directly with the validity flag false. The same text is passed again
        // with true, so the flag alone decides whether the chart gets its history.
        group->ProcessVariable(24, false, text, QDateTime::currentDateTime(), false);
        QCOMPARE(history.count(), 0);
        group->ProcessVariable(24, true, text, QDateTime::currentDateTime(), false);
        QCOMPARE(history.count(), 1);
        // A chart reply is data for the chart, not a state of the group, so users of stateChanged
        // are not woken.
        QCOMPARE(changed.count(), 0);

        // Variables where the interface speaks them.
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.projectSrc = EntityOptions::Demo;
            options.useJSONPacketsInDemo = false;
            options.interfaceV5 = false;
            return options;
        });
        // Drops the traffic so far, so the counts below cover only the chart requests.
        m_session.clear();
        chart->requestChart(Bam::ChartRequest());
        QVERIFY(m_session.sent.isEmpty());
        QCOMPARE(m_session.posted.size(), 1);
        // The low byte of a variable key is the variable's index, here 23 for the request; the
        // reply comes back under 24.
        QCOMPARE(m_session.posted.first().variables.first().key() & 0xff, 23u);
        // The same assistant is used after the switch, so the protocol is chosen at each request
        // and not fixed when the assistant is made.
        OptionsScope::set(EntityOptions::Demo, true, false);
        chart->requestChart(Bam::ChartRequest());
        QCOMPARE(m_session.sent.size(), 1);
        QCOMPARE(m_session.sent.first()->address()->classId, int(C::Climate_Chart));

        // The requester's end takes the assistant with it, which the cleared QPointer shows. The
        // test never deletes the assistant itself.
        requester.reset();
        QVERIFY(!chart);
        subscribeLocked(*group, false);
    }

    // A QML write becomes one command to the group; the units keep their
    // values until the answer.
    void objectWrites_data()
    {
        QTest::addColumn<bool>("items");
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QStringList>("expected");
        // On and off are two command variables, and both carry true: the index says which way to
        // switch. Off is 2 for the thermoregulators and 20 for the fans; on is 1, 15 and 19.
        QTest::newRow("trsOn off, variables") << false << "device.trsOn.value = false" << QStringList{"43#2 true"};
        QTest::newRow("trsOn on, variables") << false << "device.trsOn.value = true" << QStringList{"43#1 true"};
        QTest::newRow("hfsOn, variables") << false << "device.hfsOn.value = true" << QStringList{"43#15 true"};
        QTest::newRow("fansOn off, variables") << false << "device.fansOn.value = false" << QStringList{"43#20 true"};
        // QML numbers are doubles, and a temperature computed there may carry a tiny error. The
        // value is brought to the whole number 29615 before it is sent.
        QTest::newRow("set-point, variables") << false << "device.targetTemp.value = 29615.000000000004"
                                              << QStringList{"43#5 29615"};
        // Variables carry the bit position of a flag, so 64 goes out as 6. The next row writes 6,
        // which is the two flags 2 and 4 together; no single position fits, and -1 is sent.
        QTest::newRow("Comfort, variables") << false << "device.preset.value = 64" << QStringList{"43#7 6"};
        QTest::newRow("two flags, variables") << false << "device.mode.value = 6" << QStringList{"43#9 -1"};
        QTest::newRow("louver, variables") << false << "device.lvMode.value = 4" << QStringList{"43#13 2"};
        QTest::newRow("temperature, variables") << false << "device.temperature.value = 29315" << QStringList();
        QTest::newRow("not a number") << false << "device.targetTemp.value = 'warm'" << QStringList();
        // Set-points are 16-bit, with 65535 as the largest. Cut down to 16 bits, 70000 would
        // become 4464 and 65536 would become 0, so such values must be dropped and not converted.
        QTest::newRow("set-point beyond, variables") << false << "device.targetTemp.value = 70000" << QStringList();
        QTest::newRow("set-point beyond, items") << true << "device.targetTemp.value = 65536" << QStringList();
        QTest::newRow("trsOn off, items") << true << "device.trsOn.value = false"
                                          << QStringList{"set 1050001 false"};
        QTest::newRow("fansOn, items") << true << "device.fansOn.value = true" << QStringList{"set 1050010 true"};
        QTest::newRow("set-point, items") << true << "device.targetTemp.value = 29615"
                                          << QStringList{"set 1050002 29615"};
        // Items carry the name of a flag instead of its position. Medium is not among the group's
        // fan speeds, yet the object still sends it; refusing it is left to the couple, as
        // coupleSelections shows.
        QTest::newRow("fan speed, items") << true << "device.fsMode.value = 8"
                                          << QStringList{"set 1050005 \"Medium\""};
        QTest::newRow("temperature, items") << true << "device.temperature.value = 29315" << QStringList();
    }
    void objectWrites()
    {
        QFETCH(bool, items);
        QFETCH(QString, assignment);
        QFETCH(QStringList, expected);
        OptionsScope scope(items);
        auto group = makeGroupObject(43, climateAttributes(fullParameters()), m_session);
        // The group has no user here, so nothing is registered, and a write goes out all the same.
        evaluate(group.get(), assignment);
        QCOMPARE(items ? sentItems(m_session) : postedVariables(m_session), expected);
        // The other channel must stay silent, or a command could be carried out twice, once as an
        // item and once as a variable.
        QVERIFY(items ? m_session.posted.isEmpty() : m_session.sent.isEmpty());
        for (const auto &item : m_session.sent)
            QVERIFY(item->address()->withPath);
        QCOMPARE(group->trsOn()->stored().state(), StoreType::IsEmpty);
    }

    // valid waits for the configured functions only, one value per unit (an
    // on/off pair shares its unit).
    void objectValidity_data()
    {
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QVector<int>>("needed");
        // Each on/off function needs only one of its two indexes, so 3, 17 and 21 are enough. The
        // settings and the temperature, 0, follow with one index each.
        QTest::newRow("all") << climateAttributes(fullParameters())
                             << QVector<int>{3, 6, 8, 10, 12, 14, 17, 21, 0};
        QTest::newRow("target only") << climateAttributes(thermoParameters(288.15, 303.15))
                                     << QVector<int>{3, 6, 17, 21, 0};
        // Only fans are present, and this time the pair is answered by its second index, 22.
        // Either half is enough to make the unit valid.
        QTest::newRow("fans only") << climateAttributes(QJsonObject(), false, false, true) << QVector<int>{22};
        QTest::newRow("no attributes") << QJsonObject() << QVector<int>();
    }
    void objectValidity()
    {
        QFETCH(QJsonObject, attributes);
        QFETCH(QVector<int>, needed);
        OptionsScope scope(false);
        auto group = makeGroupObject(44, attributes, m_session);
        subscribeLocked(*group, true);
        // With nothing configured there is nothing to wait for, so the group is valid from the
        // start.
        QCOMPARE(group->isValid(), needed.isEmpty());
        for (int i = 0; i < needed.size(); ++i) {
            const int index = needed.at(i);
            const bool isBool = QVector<int>{3, 4, 17, 18, 21, 22}.contains(index);
            // Unregistered indexes arrive only through ProcessVariable.
            group->ProcessVariable(index, true, isBool ? boolValue(true) : intValue(1), QDateTime::currentDateTime(),
                                   false);
            // Checked after each value: the group must stay invalid until the last one needed has
            // come in, so a function wrongly left out of the condition shows up as validity
            // reached too early.
            QCOMPARE(group->isValid(), i == needed.size() - 1);
        }
    }

    // What the group configures, as QML reads it; nothing configured
    // without attributes.
    void objectConfiguration()
    {
        OptionsScope scope(true);
        auto full = makeGroupObject(45, climateAttributes(fullParameters(), true, false, true), m_session);
        // presets and modes are sums of flags: Manual 1, Auto 2, Day 8 and Comfort 64 make 75, and
        // Auto 2, Cooling 4 and Heating 8 make 14. The limits are plain kelvins here, not
        // hundredths.
        QCOMPARE(evaluate(full.get(), "[device.hasTemperatureSensors, device.hasThermoregulators, "
                                      "device.hasHeatedFloors, device.hasFans, device.hasTarget, device.minTmp, "
                                      "device.maxTmp, device.step, device.presets, device.modes]")
                     .toList(),
                 QVariantList({true, true, false, true, true, 288.15, 303.15, 0.5, 2 | 1 | 8 | 64, 2 | 4 | 8}));
        // No attributes at all and attributes with each kind absent must read the same: false for
        // the functions and 0 for limits, step and selections.
        for (const QJsonObject &attributes : {QJsonObject(), climateAttributes(QJsonObject(), false, false, false)}) {
            auto none = makeGroupObject(46, attributes, m_session);
            QCOMPARE(evaluate(none.get(), "[device.hasTemperatureSensors, device.hasThermoregulators, "
                                          "device.hasHeatedFloors, device.hasFans, device.hasTarget, device.minTmp, "
                                          "device.maxTmp, device.step, device.presets, device.modes, "
                                          "device.fanSpeeds, device.louverModes]")
                         .toList(),
                     QVariantList({false, false, false, false, false, 0.0, 0.0, 0.0, 0, 0, 0, 0}));
        }
    }

    // The member lists keep the record's order, by kind; a stove is in none,
    // and QML iterates them.
    void objectMemberLists()
    {
        OptionsScope scope(true);
        const auto object = [this](int id, const char *className, const QString &type,
                                   const QJsonObject &attributes = {}) {
            const auto made = engineryRecord(id, type, attributes);
            return QSharedPointer<EngineryShell>(makeObject<EngineryObject>(QLatin1String(className), *made, &m_session));
        };
        const auto stove = engineryRecord(56, "Stove");
        // The two thermoregulators stand at opposite ends with the other kinds between them, so
        // the expected 51, 55 shows that a list keeps the record's order when other members are
        // skipped.
        SubgineryShell::Children members{object(51, "ThermoregulatorObject", "Thermoregulator"),
                                         object(52, "FanObject", "Fan"),
                                         object(53, "TmpSensorObject", "TemperatureSensor"),
                                         object(54, "HeatedFloorObject", "HeatedFloor"),
                                         QSharedPointer<EngineryShell>(new TestLight(stove.data(), {}, &m_session)),
                                         object(55, "ThermoregulatorObject", "Thermoregulator")};
        for (const auto &made : members)
            QVERIFY(made);
        auto group = makeGroupObject(47, climateAttributes(fullParameters()), m_session, members);
        const auto ids = [](const auto &list) {
            QVector<int> result;
            // A null entry becomes -1 and so shows up in the comparison instead of stopping the
            // test.
            for (const auto *entry : list)
                result << (entry ? entry->id() : -1);
            return result;
        };
        QCOMPARE(ids(group->thermoregulators()), QVector<int>({51, 55}));
        QCOMPARE(ids(group->fans()), QVector<int>({52}));
        QCOMPARE(ids(group->sensors()), QVector<int>({53}));
        QCOMPARE(ids(group->heatedFloors()), QVector<int>({54}));
        // Calling map() shows that QML sees the list as a real JavaScript array, and devId that
        // its entries arrive as usable objects.
        QCOMPARE(evaluate(group.get(), "device.thermoregulators.map(function(t) { return t.devId })").toList(),
                 QVariantList({51, 55}));
        QCOMPARE(evaluate(group.get(), "device.heatedFloors.length").toInt(), 1);
    }

    // The couple's starting state and what it registers, by protocol and by
    // what the group configures.
    void coupleStart_data()
    {
        QTest::addColumn<bool>("items");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QStringList>("state");
        QTest::addColumn<QVector<int>>("registered");
        // Only the presets lack Auto. The other three selections offer nothing else, so just the
        // preset should start with the mark.
        const QJsonObject noAuto = thermoParameters(288.15, 303.15, {"Day", "Night"}, {"Auto"}, {"Auto"}, {"Auto"});
        // The group starts off, at 298.15 K (25 °C) and with Auto in its selections. The
        // temperature appears neither in this state nor among the readers: it is a reading that
        // nobody can set.
        QTest::newRow("items")
            << true << climateAttributes(fullParameters())
            << QStringList{"state 1050001 false",    "state 1050002 29815",  "state 1050003 \"Auto\"",
                           "state 1050004 \"Auto\"", "state 1050005 \"Auto\"", "state 1050006 \"Auto\"",
                           "state 1050009 false",    "state 1050010 false"}
            << QVector<int>{C::Climate_ThermoregulatorsOn, C::Climate_TargetTemperature, C::Climate_Preset,
                            C::Climate_Mode, C::Climate_FanSpeedMode, C::Climate_LouverMode, C::Climate_HeatedFloorsOn,
                            C::Climate_FansOn, C::Climate_Chart};
        // The preset still starts as Auto, but marked inconsistent, because the group does not
        // offer it. In variables the same case appears as -1 under index 8.
        QTest::newRow("items, presets without Auto")
            << true << climateAttributes(noAuto)
            << QStringList{"state 1050001 false",    "state 1050002 29815",  "state 1050003 \"Auto\" inconsistent",
                           "state 1050004 \"Auto\"", "state 1050005 \"Auto\"", "state 1050006 \"Auto\"",
                           "state 1050009 false",    "state 1050010 false"}
            << QVector<int>{C::Climate_ThermoregulatorsOn, C::Climate_TargetTemperature, C::Climate_Preset,
                            C::Climate_Mode, C::Climate_FanSpeedMode, C::Climate_LouverMode, C::Climate_HeatedFloorsOn,
                            C::Climate_FansOn, C::Climate_Chart};
        // The state uses the reporting indexes and the registrations the command indexes, and the
        // two do not overlap: the set-point is reported as 6 and commanded as 5. Each on/off
        // function is reported as a pair, so "off" is #3 false with #4 true.
        QTest::newRow("variables")
            << false << climateAttributes(fullParameters())
            << QStringList{"#3 false", "#4 true", "#6 29815", "#8 1", "#10 1", "#12 1", "#14 1",
                           "#17 false", "#18 true", "#21 false", "#22 true"}
            << QVector<int>{1, 2, 5, 7, 9, 11, 13, 15, 16, 19, 20, 23};
        QTest::newRow("variables, presets without Auto")
            << false << climateAttributes(noAuto)
            << QStringList{"#3 false", "#4 true", "#6 29815", "#8 -1", "#10 1", "#12 1", "#14 1",
                           "#17 false", "#18 true", "#21 false", "#22 true"}
            << QVector<int>{1, 2, 5, 7, 9, 11, 13, 15, 16, 19, 20, 23};
        // Without parameters the set-point is 0 and the selections are -1, the marks for "no
        // common value". Their command indexes 5, 7, 9, 11 and 13 are not registered, so only
        // switching and chart requests can reach the group.
        QTest::newRow("variables, no attributes")
            << false << QJsonObject()
            << QStringList{"#3 false", "#4 true", "#6 0", "#8 -1", "#10 -1", "#12 -1", "#14 -1",
                           "#17 false", "#18 true", "#21 false", "#22 true"}
            << QVector<int>{1, 2, 15, 16, 19, 20, 23};
        QTest::newRow("items, no attributes")
            << true << QJsonObject()
            << QStringList{"state 1050001 false",    "state 1050002 0 inconsistent",
                           "state 1050003 \"Auto\" inconsistent", "state 1050004 \"Auto\" inconsistent",
                           "state 1050005 \"Auto\" inconsistent", "state 1050006 \"Auto\" inconsistent",
                           "state 1050009 false",    "state 1050010 false"}
            << QVector<int>{C::Climate_ThermoregulatorsOn, C::Climate_HeatedFloorsOn, C::Climate_FansOn,
                            C::Climate_Chart};
    }
    void coupleStart()
    {
        QFETCH(bool, items);
        QFETCH(QJsonObject, attributes);
        QFETCH(QStringList, state);
        QFETCH(QVector<int>, registered);
        OptionsScope scope(items);
        // No members: the aggregates stay at "all off".
        CoupleGroup made(m_session, attributes, 20, {QSharedPointer<EngineryShell>()});
        QVERIFY(made.group);
        ClimateCouple &group = *made.group;
        // Only the form that matches the packet mode is filled, and the checks that follow make
        // sure the other one stays empty, for the state as well as for the registrations.
        QCOMPARE(items ? describeItems(group.stateItems()) : describeVariables(group.stateVariables()), state);
        QVERIFY(items ? group.stateVariables().isEmpty() : group.stateItems().isEmpty());
        QCOMPARE(items ? group.registrations().readers() : group.registrations().variables(), registered);
        QVERIFY(items ? group.registrations().variables().isEmpty() : group.registrations().readers().isEmpty());
        QVERIFY(group.dimValues == &group.dims());
        // Building the couple only prepares its state; sending it is left to others.
        QVERIFY(traffic(m_session).isEmpty());
        // The couple removes its registrations when it is destroyed, so no command can reach a
        // group that is gone.
        made.group.reset();
        QVERIFY(registeredIndexes(m_session, 20, 32).isEmpty());
        QVERIFY(registeredReaders(m_session, groupLocation, allClimateClasses()).isEmpty());
    }

    // A set-point reaches the members one by one: the group reports the
    // disagreement after the first, the common value after the second. A
    // set-point outside the group's range reaches no member.
    void coupleSetPoint_data()
    {
        QTest::addColumn<bool>("items");
        QTest::newRow("items") << true;
        QTest::newRow("variables") << false;
    }
    void coupleSetPoint()
    {
        QFETCH(bool, items);
        OptionsScope scope(items);
        CoupleGroup made(m_session, climateAttributes(fullParameters()));
        QVERIFY(made.group);
        for (int i : {0, 1})
            made.thermo(i)->setDim(ThermoDims::Target, 295.15, QUuid(), false, false);
        QSignalSpy changed(made.group.get(), &IEquipment::stateChanged);
        // Sends the same set-point in either form: as a set request to the group's location, or as
        // command variable 5 of entity 10. The argument is in hundredths of a kelvin.
        const auto command = [&](int hundredths) {
            if (items)
                deliver(m_session, request(Zenkot::Action::set, groupLocation, C::Climate_TargetTemperature,
                                           new Zenkot::AtomData<quint16>(quint16(hundredths))));
            else
                deliver(m_session, 10, 5, intValue(hundredths));
        };
        command(29615);
        if (items) {
            // The members stood at 295.15 K. After the first one moves to 296.15 K they differ, so
            // the group reports 0 with the mark; after the second they agree and it reports 29615.
            QCOMPARE(sentItems(m_session), QStringList({"state 1050202 29615", "state 1050002 0 inconsistent",
                                                        "state 1050202 29615", "state 1050002 29615"}));
            QCOMPARE(m_session.acked.size(), 1);
            // The group's final state carries the id of the request, which is how a client can
            // tell the answer to its own write from other changes.
            QCOMPARE(m_session.acked.first()->requestId(), m_session.sent.last()->requestId());
        } else {
            QCOMPARE(postedVariables(m_session), QStringList({"11#4 29615", "10#6 0", "12#4 29615", "10#6 29615"}));
        }
        // The group published two values, but stateChanged comes once per command, not once per
        // value.
        QCOMPARE(changed.count(), 1);
        // The dims hold kelvins as a double, while the protocol carries hundredths: 29615 is
        // stored as 296.15.
        QCOMPARE(made.group->dims().value(ThermoDims::Target).toDouble(), 296.15);

        m_session.clear();
        // 31315 is 313.15 K, above the group's limit of 303.15 K. The command is dropped before it
        // reaches a member, but it is still announced, so the count rises to 2.
        command(31315);
        QCOMPARE(changed.count(), 2);
        QVERIFY(sentItems(m_session).isEmpty());
        QVERIFY(postedVariables(m_session).isEmpty());
        for (int i : {0, 1})
            QCOMPARE(made.thermo(i)->dims().value(ThermoDims::Target).toDouble(), 296.15);
    }

    // Selections: a flag the group offers reaches every member; one it does
    // not offer, or no single flag, reaches none.
    void coupleSelections_data()
    {
        QTest::addColumn<int>("classId");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("variables");
        // The first member takes Comfort while the second still has Auto, so the group reports the
        // mark, -1 as a variable; then both agree and it reports 6. The command index 7 is
        // answered under index 8.
        QTest::newRow("preset Comfort")
            << int(C::Climate_Preset) << 7 << int(Bam::Preset::Comfort)
            << QStringList{"state 1050203 \"Comfort\"", "state 1050003 \"Auto\" inconsistent",
                           "state 1050203 \"Comfort\"", "state 1050003 \"Comfort\""}
            << QStringList{"11#6 6", "10#8 -1", "12#6 6", "10#8 6"};
        QTest::newRow("mode Cooling") << int(C::Climate_Mode) << 9 << int(Bam::Mode::Cooling)
                                      << QStringList{"state 1050204 \"Cooling\"", "state 1050004 \"Auto\" inconsistent",
                                                     "state 1050204 \"Cooling\"", "state 1050004 \"Cooling\""}
                                      << QStringList{"11#8 2", "10#10 -1", "12#8 2", "10#10 2"};
        // Medium is a proper fan speed but is not in the group's parameters, so no member sees it.
        // The next row fails for another reason: 6 is two flags at once and names no single
        // position.
        QTest::newRow("fan speed not offered") << int(C::Climate_FanSpeedMode) << 11 << int(Bam::FanSpeedMode::Medium)
                                               << QStringList() << QStringList();
        QTest::newRow("two louver flags") << int(C::Climate_LouverMode) << 13 << 6 << QStringList() << QStringList();
    }
    void coupleSelections()
    {
        QFETCH(int, classId);
        QFETCH(int, index);
        QFETCH(int, flag);
        QFETCH(QStringList, items);
        QFETCH(QStringList, variables);
        for (bool itemMode : {true, false}) {
            OptionsScope scope(itemMode);
            m_session.clear();
            CoupleGroup made(m_session, climateAttributes(fullParameters()));
            QSignalSpy changed(made.group.get(), &IEquipment::stateChanged);
            Zenkot::SynDataBase *payload = nullptr;
            // The payload has to be built with the enumeration that belongs to the class, because
            // it carries the flag in that type.
            if (classId == C::Climate_Preset)
                payload = Zenkot::makeEnumData(Bam::Preset::Enum(flag), QString());
            else if (classId == C::Climate_Mode)
                payload = Zenkot::makeEnumData(Bam::Mode::Enum(flag), QString());
            else if (classId == C::Climate_FanSpeedMode)
                payload = Zenkot::makeEnumData(Bam::FanSpeedMode::Enum(flag), QString());
            else
                payload = Zenkot::makeEnumData(Bam::LouverMode::Enum(flag), QString());
            if (itemMode) {
                deliver(m_session, request(Zenkot::Action::set, groupLocation, classId, payload));
                QCOMPARE(sentItems(m_session), items);
            } else {
                // In item mode the request takes the payload along. Here nothing does, so it has
                // to be deleted.
                delete payload;
                // Finds the position of a single flag: 64 matches 1 << 6 and gives 6. The value 6
                // equals no power of two, so bit stays -1 and the command names no selection.
                int bit = -1;
                for (int i = 0; i < 8; ++i)
                    bit = flag == (1 << i) ? i : bit;
                deliver(m_session, 10, index, intValue(bit));
                QCOMPARE(postedVariables(m_session), variables);
            }
            // A command is announced once whether it was carried out or refused, so the count is
            // the same in each row.
            QCOMPARE(changed.count(), 1);
            // The second pass builds couples with the same ids again. The old group goes first,
            // and then the registry is emptied under its mutex, so no leftover registration can
            // answer the next command.
            made.group.reset();
            QMutexLocker lock(m_session.variableManager()->mutex());
            m_session.variableManager()->clear();
        }
    }

    // Switching a group: acknowledged, each member switched and announced
    // with the request id, the group's state published as the members move;
    // a group already in the state takes no action and sends nothing.
    void coupleSwitchesItems()
    {
        OptionsScope scope(true);
        CoupleGroup made(m_session, climateAttributes(fullParameters()));
        QSignalSpy first(made.members.at(0).data(), &IEquipment::stateChanged);
        QSignalSpy second(made.members.at(1).data(), &IEquipment::stateChanged);
        QSignalSpy changed(made.group.get(), &IEquipment::stateChanged);
        auto *on = request(Zenkot::Action::set, groupLocation, C::Climate_ThermoregulatorsOn, new Zenkot::AtomData<bool>(true));
        // The id is copied before the request is handed over, so the test need not touch the
        // request afterwards.
        const QUuid id = on->requestId();
        deliver(m_session, on);
        // With one member on and one still off, the group reports off with the mark; once both are
        // on it reports a plain on. The acknowledgement comes last, after the states.
        QCOMPARE(traffic(m_session), QStringList({"state 1050201 true", "state 1050001 false inconsistent",
                                                  "state 1050201 true", "state 1050001 true", "ack 1050001"}));
        for (const auto &item : m_session.sent)
            QCOMPARE(item->requestId(), id);
        QCOMPARE(first.count(), 1);
        // The second argument of stateChanged is the request id as bytes. The members pass on the
        // id of the group's command and not one of their own.
        QCOMPARE(first.first().at(1).toByteArray(), id.toByteArray());
        QCOMPARE(second.first().at(1).toByteArray(), id.toByteArray());
        QCOMPARE(changed.count(), 1);
        QVERIFY(made.group->trsAllOn() && !made.group->trsAllOff());

        // Already on: nothing at all.
        m_session.clear();
        deliver(m_session, request(Zenkot::Action::set, groupLocation, C::Climate_ThermoregulatorsOn,
                                   new Zenkot::AtomData<bool>(true)));
        // Not even an acknowledgement is sent: a client that asks for the state the group already
        // has gets no reply to that request.
        QVERIFY(traffic(m_session).isEmpty());
        QCOMPARE(changed.count(), 1);

        // The fans: switched by hand first, then the group command finds them on.
        made.members.at(2).dynamicCast<EngineryCouple>()->switchState(true, false, QUuid());
        // The group learns of a member's change from this signal. The direct switch above is
        // therefore followed by the signal, sent by hand, and only then does the group count its
        // fans as on.
        emit made.members.at(2)->stateChanged(made.members.at(2).data(), QByteArray());
        QVERIFY(made.group->fansAllOn());
        // Drops what the manual change may have published, so the check that follows sees only the
        // effect of the group command.
        m_session.clear();
        deliver(m_session, request(Zenkot::Action::set, groupLocation, C::Climate_FansOn, new Zenkot::AtomData<bool>(true)));
        QVERIFY(traffic(m_session).isEmpty());

        // Floors off while off: nothing; on: switched.
        deliver(m_session, request(Zenkot::Action::set, groupLocation, C::Climate_HeatedFloorsOn,
                                   new Zenkot::AtomData<bool>(false)));
        QVERIFY(traffic(m_session).isEmpty());
        deliver(m_session, request(Zenkot::Action::set, groupLocation, C::Climate_HeatedFloorsOn,
                                   new Zenkot::AtomData<bool>(true)));
        // There is one heated floor, so the group goes straight from off to on without an
        // inconsistent state in between.
        QCOMPARE(traffic(m_session), QStringList({"state 1050301 true", "state 1050009 true", "ack 1050009"}));
    }

    // The same commands as variables: the aggregates come back as variables
    // 3/4, 17/18, 21/22; a switch to the present state is skipped silently.
    void coupleSwitchesVariables_data()
    {
        QTest::addColumn<QVector<int>>("commands");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<int>("announced");
        // Only the aggregate that changed is posted. After the first member "all off" stops being
        // true (#4 false); after the second "all on" becomes true (#3 true). In between both are
        // false, which a client reads as mixed.
        QTest::newRow("thermoregulators on") << QVector<int>{1}
                                             << QStringList{"11#2 true", "10#4 false", "12#2 true", "10#3 true"} << 1;
        QTest::newRow("thermoregulators off while off") << QVector<int>{2} << QStringList() << 0;
        QTest::newRow("on and off again")
            << QVector<int>{1, 2}
            << QStringList{"11#2 true", "10#4 false", "12#2 true", "10#3 true",
                           "11#2 false", "10#3 false", "12#2 false", "10#4 true"}
            << 2;
        // With a single member both aggregates flip at once, so #17 and #18 are posted together
        // after the member's own #2.
        QTest::newRow("floors") << QVector<int>{15, 16} << QStringList{"14#2 true", "10#17 true", "10#18 false",
                                                                        "14#2 false", "10#17 false", "10#18 true"}
                                << 2;
        // The second 19 finds the fan already on: it posts nothing and is not announced, so three
        // commands give two announcements.
        QTest::newRow("fans twice on") << QVector<int>{19, 19, 20}
                                       << QStringList{"13#2 true", "10#21 true", "10#22 false",
                                                      "13#2 false", "10#21 false", "10#22 true"}
                                       << 2;
    }
    void coupleSwitchesVariables()
    {
        QFETCH(QVector<int>, commands);
        QFETCH(QStringList, posted);
        QFETCH(int, announced);
        OptionsScope scope(false);
        CoupleGroup made(m_session, climateAttributes(fullParameters()));
        QSignalSpy changed(made.group.get(), &IEquipment::stateChanged);
        for (int index : commands)
            deliver(m_session, 10, index, boolValue(true));
        QCOMPARE(postedVariables(m_session), posted);
        QCOMPARE(changed.count(), announced);
        // An invalid variable and a wrong type.
        m_session.clear();
        // The last argument marks the variable as invalid. It must not switch anything, and it is
        // not announced either, since the count at the end rises by one for the wrong type alone.
        deliver(m_session, 10, 1, boolValue(true), false);
        QVERIFY(postedVariables(m_session).isEmpty());
        MessageCapture messages;
        deliver(m_session, 10, 5, stringValue("warm"));
        QCOMPARE(messages.texts(QtWarningMsg), QStringList{"Wrong value type: 4"});
        QCOMPARE(changed.count(), announced + 1);
    }

    // Folding a member's setting back: the common value when every member
    // holds it, the disagreement mark while they differ; a message that is
    // no object or names no setting changes nothing.
    void coupleFoldsSettings()
    {
        OptionsScope scope(true);
        CoupleGroup made(m_session, climateAttributes(fullParameters()));
        ClimateCouple &group = *made.group;
        // Sets both members directly and without any traffic, then puts the group at -1. The
        // members already agree while the group does not know it yet, so one message is enough to
        // bring in the common value.
        for (int i : {0, 1})
            made.thermo(i)->setDim(ThermoDims::Mode, 2, QUuid(), false, false);
        group.setDim(ThermoDims::Mode, -1, QUuid(), false, false);
        group.onDimChanged(made.thermo(1), R"({"type":"Mode","value":2})", QUuid());
        QCOMPARE(sentItems(m_session), QStringList{"state 1050004 \"Cooling\""});
        QCOMPARE(group.dims().value(ThermoDims::Mode), QVariant(2));
        // Unchanged: nothing published again.
        group.onDimChanged(made.thermo(1), R"({"type":"Mode","value":2})", QUuid());
        // The count is still 1: the fold gives the same value as before, and a group value is
        // published only when it changes.
        QCOMPARE(m_session.sent.size(), 1);

        m_session.clear();
        MessageCapture messages;
        // An unknown setting, a JSON array and text that is no JSON at all. The group's mode has
        // to survive them, and nothing may be sent.
        group.onDimChanged(made.thermo(0), R"({"type":"Humidity","value":2})", QUuid());
        group.onDimChanged(made.thermo(0), R"([1, 2])", QUuid());
        group.onDimChanged(made.thermo(0), "not json", QUuid());
        // The three severities are added up, so the test asks only that the unknown key is
        // mentioned and leaves the level open.
        QVERIFY(messages.countContaining(QtCriticalMsg, "unknown key") + messages.countContaining(QtWarningMsg, "unknown key")
                + messages.countContaining(QtDebugMsg, "unknown key") >= 1);
        QVERIFY(m_session.sent.isEmpty());
        QCOMPARE(group.dims().value(ThermoDims::Mode), QVariant(2));

        // A value outside the enumeration is the mark, never a flag.
        made.thermo(0)->setDim(ThermoDims::Preset, 40, QUuid(), false, false);
        group.onDimChanged(made.thermo(0), R"({"type":"Preset","value":40})", QUuid());
        QCOMPARE(sentItems(m_session), QStringList{"state 1050003 \"Auto\" inconsistent"});
        // The group stores the mark as -1, the same number that variable 8 carries, while an item
        // shows it as Auto marked inconsistent.
        QCOMPARE(group.dims().value(ThermoDims::Preset), QVariant(-1));
    }

    // A group without heated floors (or without members of a kind) keeps
    // "none on, all off" for good; setting commands without thermoregulators
    // change nothing but are still announced.
    void coupleWithoutMembers()
    {
        OptionsScope scope(false);
        // The only member is a fan, so commands for floors and thermoregulators find nobody to
        // carry them out.
        CoupleGroup made(m_session, climateAttributes(fullParameters()), 10,
                         {member<FanCouple>("FanCouple", 13, "Fan", m_session)});
        QSignalSpy changed(made.group.get(), &IEquipment::stateChanged);
        for (int index : {15, 16, 1, 2})
            deliver(m_session, 10, index, boolValue(true));
        deliver(m_session, 10, 5, intValue(29615));
        deliver(m_session, 10, 7, intValue(1));
        QVERIFY(!made.group->hfsAllOn() && made.group->hfsAllOff());
        QVERIFY(!made.group->trsAllOn() && made.group->trsAllOff());
        const QStringList variables = describeVariables(made.group->stateVariables());
        // Entries 7 and 8 of the state list are the floors' pair; the seven before them are #3, #4
        // and the five settings.
        QCOMPARE(variables.mid(7, 2), QStringList({"#17 false", "#18 true"}));
        // The four are the two "on" commands, 15 and 1, the set-point and the preset. The "off"
        // commands 16 and 2 ask for the state the group already has and are not announced.
        QCOMPARE(changed.count(), 4);
        QStringList posted = postedVariables(m_session);
        QCOMPARE(posted, QStringList({}));
    }

    // The group of the embedded demo project, both ends in process: a
    // set-point written in QML moves both thermostats and comes back as the
    // group's value; switching the thermostats comes back consistent.
    void demoGroup_data()
    {
        QTest::addColumn<bool>("items");
        QTest::newRow("items") << true;
        QTest::newRow("variables") << false;
    }
    void demoGroup()
    {
        QFETCH(bool, items);
        OptionsScope scope(items);
        Synchronizer::SessionOptions::setProvider([] { return Synchronizer::SessionOptions(); });
        LbkEntities::install();
        Synchronizer::LKiroSession session;
        // Attached before the start, so the model is in place when the session has its project.
        // Declared after the session, it is also destroyed before it.
        DemoSession::ClientModel model(session);
        session.kpzStart(Synchronizer::ProjectType::embedded, DemoSession::pathParams(QStringLiteral(":/Project1")),
                         QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, groupLongWait);
        auto *group = qobject_cast<ClimateObject *>(model.entities->subginery(406).data());
        QVERIFY(group);
        // Paired with deactivate() at the end of the test, which has to come before the entities
        // are cleared, while the pointer is still good.
        group->activate();
        auto *first = model.as<ThermoregulatorObject>(232);
        auto *second = model.as<ThermoregulatorObject>(320);
        QVERIFY(first && second);
        // Pointers are compared, not ids: the group has to list the very objects the model finds,
        // in the project's order.
        QCOMPARE(group->thermoregulators(), (std::vector<ThermoregulatorObject *>{first, second}));
        QCOMPARE(group->fans().size(), size_t(1));
        QCOMPARE(group->sensors().size(), size_t(2));
        QCOMPARE(group->heatedFloors().size(), size_t(1));
        // Both thermostats must have reported their set-points before the write, or a late initial
        // state could be taken for the answer.
        QTRY_VERIFY_WITH_TIMEOUT(first->targetTemp()->stored().isValid() && second->targetTemp()->stored().isValid(),
                                 groupLongWait);

        // The group temperature: the mean of the sensors' demo walk.
        QTRY_VERIFY_WITH_TIMEOUT(group->temperature()->stored().isValid(), groupLongWait);

        evaluate(group, "device.targetTemp.value = 29615");
        // The members and the group report separately, so each one gets its own wait. The group's
        // value can only settle after both members have moved.
        QTRY_COMPARE_WITH_TIMEOUT(first->targetTemp()->stored().value, quint16(29615), groupLongWait);
        QTRY_COMPARE_WITH_TIMEOUT(second->targetTemp()->stored().value, quint16(29615), groupLongWait);
        QTRY_COMPARE_WITH_TIMEOUT(group->targetTemp()->stored().value, quint16(29615), groupLongWait);
        QVERIFY(!group->targetTemp()->stored().isInconsistent());

        evaluate(group, "device.trsOn.value = true");
        QTRY_VERIFY_WITH_TIMEOUT(first->on()->stored().value && second->on()->stored().value, groupLongWait);
        // The value alone is not enough: while the members differ, the group may already show on
        // with the mark. Only on without the mark means that both have switched.
        QTRY_VERIFY_WITH_TIMEOUT(group->trsOn()->stored().value && !group->trsOn()->stored().isInconsistent(),
                                 groupLongWait);
        evaluate(group, "device.mode.value = 4");
        QTRY_COMPARE_WITH_TIMEOUT(group->mode()->stored().value, Bam::Mode::Cooling, groupLongWait);
        // No wait is needed here. While the members differ the group shows Auto, so by the time it
        // shows Cooling both of them have reported the new mode.
        QCOMPARE(first->mode()->stored().value, Bam::Mode::Cooling);
        QCOMPARE(second->mode()->stored().value, Bam::Mode::Cooling);
        evaluate(group, "device.hfsOn.value = true");
        evaluate(group, "device.fansOn.value = true");
        QTRY_VERIFY_WITH_TIMEOUT(group->hfsOn()->stored().value && group->fansOn()->stored().value, groupLongWait);
        evaluate(group, "device.trsOn.value = false");
        QTRY_VERIFY_WITH_TIMEOUT(!first->on()->stored().value && !second->on()->stored().value, groupLongWait);
        // The same care when switching off: a mixed group can also read as off, so the missing
        // mark is part of the condition.
        QTRY_VERIFY_WITH_TIMEOUT(!group->trsOn()->stored().value && !group->trsOn()->stored().isInconsistent(),
                                 groupLongWait);

        group->deactivate();
        model.entities.clear();
        session.kpzStop();
    }

    // On a real Tolvex broker: the group's first user subscribes its state
    // topics, its last one gives them back (the broker's own log shows both).
    void tolvexBroker()
    {
        // The entity options and the session options are set separately and must agree on MQTT and
        // Tolvex, or the group and the session would speak different protocols.
        OptionsScope scope(EntityOptions::MQTT, false, true);
        Synchronizer::SessionOptions::setProvider([] {
            Synchronizer::SessionOptions options;
            options.projectSrc = Synchronizer::SessionOptions::MQTT;
            options.useTolvexProto = true;
            return options;
        });
        QTemporaryDir dir;
        const QString archive = dir.filePath("demo.kpz");
        {
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed at the end of this scope, so the whole archive is on disk before
            // the broker's client reads it.
            file.write(DemoSession::demoArchive());
        }
        const QString log = dir.filePath("broker.log");
        TestSupport::PrivateBroker::Options options;
        options.extraConfig = QStringLiteral("log_type all\nlog_dest file %1\n").arg(log);
        TestSupport::PrivateBroker broker(options);
        QVERIFY(broker.start());
        // Retained, so the session still receives the archive although it connects after the
        // publishing is done.
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-f", archive, "-r"}));
        // Reads the whole log again on each call, as the broker keeps writing to it. A log that is
        // not there yet counts as 0.
        const auto count = [&log](const QString &line) {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).count(line) : 0;
        };

        Synchronizer::LKiroSession session;
        DemoSession::ClientModel model(session);
        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            // The order and the types form the layout the session reads back: the URL, a 32-bit
            // int, a bool.
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(Synchronizer::ProjectType::broker, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, groupLongWait);
        auto *group = qobject_cast<ClimateObject *>(model.entities->subginery(406).data());
        QVERIFY(group);
        // The project id is taken from the session and not fixed. 505 is the location of group 406
        // in the demo project, unlike groupLocation, which serves only the groups built by hand.
        const QString topic =
            QStringLiteral("Tolvex/State/%1/Location/505/Climate/#").arg(session.mqttManager()->projectId());
        // Without its ending this pattern matches subscriptions as well as releases. Loading the
        // project must cause neither for this topic, since the group has no user yet.
        QCOMPARE(count('\t' + topic), 0);
        subscribeLocked(*group, true);
        subscribeLocked(*group, true);
        QCOMPARE(group->subscribedTopics(), QStringList{topic});
        QCOMPARE(group->registrations().readers().size(), 10);
        // The broker writes its log in its own time, so the line has to be waited for. Two users
        // still make one request: the wait asks for exactly 1.
        QTRY_COMPARE_WITH_TIMEOUT(count('\t' + topic + " (QoS"), 1, groupLongWait);
        subscribeLocked(*group, false);
        subscribeLocked(*group, false);
        QTRY_COMPARE_WITH_TIMEOUT(count('\t' + topic + '\n'), 1, groupLongWait);
        // Looks at the subscriptions once more after the release, so a late second request would
        // show here.
        QCOMPARE(count('\t' + topic + " (QoS"), 1);
        model.entities.clear();
        session.kpzStop();
    }

private:
    static QVector<int> allClimateClasses()
    {
        // The tests look for registered readers among these classes only. A class the group starts
        // to use has to be added here, or the checks that nothing is left registered would pass
        // over it.
        return {C::Climate_ThermoregulatorsOn, C::Climate_TargetTemperature, C::Climate_Preset, C::Climate_Mode,
                C::Climate_FanSpeedMode,       C::Climate_LouverMode,        C::Climate_Temperature,
                C::Climate_HeatedFloorsOn,     C::Climate_FansOn,            C::Climate_Chart};
    }
};

#include "support/testmain.h"
// The generated .moc file follows the class, because Q_OBJECT is used in a source file and its
// code needs the complete definition.
PAVIK_TEST_MAIN(TestClimateGroup)
#include "tst_climategroup.moc"
