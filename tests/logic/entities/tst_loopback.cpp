// Demo mode's value sources: the motion engine, the generated series, the
// recordings and the loopback resources behind gateway-side test couples.
#include "loopbacktesting.h"

#include "app/monotonicclock.h"
#include "logic/entities/historycouple.h"
#include "logic/entities/loopback/historylbkresource.h"
#include "logic/entities/loopback/loopbackengine.h"
#include "zenkot/atomdata.h"

#include "support/messagecapture.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace LoopbackTesting;
using namespace Quor::Ferlo::Logic::Entities::HistorySamples;
using State = LoopbackEngine::State;

namespace {

// One stateChanged emission, its members in the signal's argument order so that EngineLog can fill
// it from a braced list. A null request marks a change the engine made itself, such as arriving at
// its target; a command's change carries the id given with it.
struct StateReport
{
    QUuid request;
    State from;
    State to;
    // The position at the moment of the change, so a start report holds the value before the first
    // step.
    int value;
};

// One valueChanged emission. With step reports on, previous and current lie at most one step
// apart; with them off, previous is the value last reported, so one report can span several ticks,
// as 0 to 200 does after two silent ones.
struct ValueReport
{
    QUuid request;
    int previous;
    int current;
};

// Everything an engine reports, in order.
struct EngineLog
{
    // The lambdas hold this, so a log must stay where it was built and not be copied, and the
    // engine must not report once the log is gone. The tests declare the engine first and stop
    // driving it before both leave scope.
    explicit EngineLog(LoopbackEngine &engine)
    {
        QObject::connect(&engine, &LoopbackEngine::stateChanged, &engine,
                         [this](const QUuid &r, State from, State to, int value) {
                             states.append({r, from, to, value});
                             order += 's';
                         });
        QObject::connect(&engine, &LoopbackEngine::valueChanged, &engine,
                         [this](const QUuid &r, int previous, int current) {
                             values.append({r, previous, current});
                             order += 'v';
                         });
    }
    QVector<StateReport> states;
    QVector<ValueReport> values;
    // One letter per report, 's' for a state and 'v' for a value. The two vectors can't show how
    // the two kinds interleave; this can: "svs" is a start, one step and the arrival after it.
    QString order;
};

// A travel of 0 to 10000 in steps of 100, so 100 ticks from end to end. The interval decides who
// drives: 1 lets the event loop tick quickly, manualTicks leaves the ticking to the test's own
// doRoute() calls.
LoopbackEngine::Params params(int interval, bool reportEachStep = true)
{
    LoopbackEngine::Params p;
    p.step = 100;
    p.lowerLimit = 0;
    p.upperLimit = 10000;
    p.interval = interval;
    p.reportEachStep = reportEachStep;
    return p;
}

// An interval of an hour in milliseconds, far longer than a test runs, so the engine's own timer
// adds no step between the counted doRoute() calls.
constexpr int manualTicks = 3600 * 1000; // the tests tick by hand

// A failing QCOMPARE returns from this helper only: the test is marked as failed, yet the caller's
// remaining lines still run. A caller that needs the report to exist must check the log's size
// itself.
void compareState(const StateReport &report, const QUuid &request, State from, State to, int value)
{
    QCOMPARE(report.request, request);
    QCOMPARE(int(report.from), int(from));
    QCOMPARE(int(report.to), int(to));
    QCOMPARE(report.value, value);
}

// The samples of a golden file: local times as written, values as signed
// numbers (generated differences below zero are their unsigned images).
QVector<QPair<QString, qint64>> golden(const QString &name)
{
    QFile file(fixture("samples/" + name));
    // A file that can't be opened gives no rows, and so does text that isn't valid JSON, so
    // callers have to reject an empty result before they compare with it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QVector<QPair<QString, qint64>> rows;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).object().value("values").toArray())
        rows.append({value["timeStamp"].toString(), qint64(value["value"].toDouble())});
    return rows;
}

// Brings a series into the form golden() returns. The cast through qint32 turns an unsigned image
// back into its signed number: 4294967246 becomes -50. Validity is not part of a row, so tests
// that care about it check it separately.
QVector<QPair<QString, qint64>> rowsOf(const Series &series)
{
    QVector<QPair<QString, qint64>> rows;
    for (const Sample &sample : series)
        rows.append({sample.timestamp().toString(Qt::ISODateWithMs), qint64(qint32(sample.value))});
    return rows;
}

// The text has no offset, so Qt reads it as local time; initTestCase() sets the zone that makes
// the result the same on every machine.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// The unit converter handed to the curve generators: 2.5 becomes 250, and -0.5 becomes -50, stored
// as 4294967246. rowsOf() undoes the unsigned step.
quint32 signedHundredths(double x)
{
    return quint32(System::toHundredthsSigned(x));
}

// An invalid sample shows up as 4294967295, so one list comparison covers values and validity
// together. A valid sample holding -1 would look the same, so use this only for series without
// that value.
QVector<quint32> valuesOf(const Series &series)
{
    QVector<quint32> values;
    for (const Sample &sample : series)
        values.append(sample.isValid() ? sample.value : quint32(-1));
    return values;
}

// A humidity resource whose walk direction the test sets.
class SteeredHumidity : public HumiSensorLbkResource
{
public:
    using HumiSensorLbkResource::HumiSensorLbkResource;
    // Sets the signed amount that autofillTick() adds to the last value. Call it before the first
    // tick, so that the walk under test has a known direction.
    void steer(int delta) { m_delta = delta; }
};

// The same handle on the walk for a temperature resource, whose turning point lies at the low end
// rather than the high one.
class SteeredTemperature : public TmpSensorLbkResource
{
public:
    using TmpSensorLbkResource::TmpSensorLbkResource;
    void steer(int delta) { m_delta = delta; }
};

// Stands in for a couple that owns one engine. setEnginesState() receives plain QObject pointers
// and has to find the facility behind them, hence the two bases. The engine is passed by pointer
// and belongs to the test.
struct EngineUser : QObject, EngineFacility
{
    explicit EngineUser(LoopbackEngine *engine) : EngineFacility(engine) {}
};
// The counterpart with separate motion and rotation engines. A group command reaches the rotation
// only when setEnginesState() is told to include it.
struct TwoEngineUser : QObject, EngineFacility2
{
    TwoEngineUser(LoopbackEngine *motion, LoopbackEngine *rotation) : EngineFacility2(motion, rotation) {}
};

} // namespace

// Qt Test runs the private slots: initTestCase() once at the start, init() before every test or
// data row, and a slot ending in _data to supply the rows of its namesake. The clock and the
// recording cache are process-wide, so a test that changes the cache's folder has to put it back
// for the ones after it.
class TestLoopback : public QObject
{
    Q_OBJECT

    MonotonicClock m_clock;
    // Collects what the couples publish: items in sent, framed variables in posted. As a member it
    // outlives the couples that a test builds on it.
    RecordingManager m_session;

private slots:
    // Runs before the first test. The clock has to be installed before a recording is read,
    // because the cache moves a recording's times so that they end at the clock's start.
    void initTestCase()
    {
        // The golden files hold local times of a zone without daylight saving.
        qputenv("TZ", "UTC");
        MonotonicClock::setInstance(&m_clock);
        RecordingCache::setFolder(fixture("recordings"));
        // A folder change is paired with a reset throughout these tests, so that series cached
        // from the former folder are not served for the new one.
        RecordingCache::reset();
    }
    void cleanupTestCase()
    {
        RecordingCache::setFolder(QStringLiteral(":/JSONs/"));
        RecordingCache::reset();
        // The installed clock is a member of this object, so the global pointer to it must be
        // withdrawn before the object goes away.
        MonotonicClock::setInstance(nullptr);
    }
    // Empties the recorded messages before each test and data row, so that the counts and indexes
    // of sent items start at zero.
    void init() { m_session.clear(); }

    // --- The motion engine ---

    void fullTravelReportsEveryStep()
    {
        // With an interval of 1 the engine's own timer drives this travel, so this test covers the
        // timer as well as the stepping.
        LoopbackEngine engine(nullptr, params(1), 0);
        EngineLog log(engine);
        const QUuid request = QUuid::createUuid();
        engine.setState(request, LoopbackEngine::Up);
        QCOMPARE(log.states.size(), 1);
        // The start is reported from within setState(), before the event loop runs, with the
        // caller's id and the value still at 0.
        compareState(log.states.first(), request, LoopbackEngine::Stop, LoopbackEngine::Up, 0);
        QTRY_COMPARE_WITH_TIMEOUT(log.states.size(), 2, 20000);
        // The arrival carries a null id: the command was already answered by the start report, and
        // the engine stops on its own.
        compareState(log.states.last(), QUuid(), LoopbackEngine::Up, LoopbackEngine::Stop, 10000);
        QCOMPARE(log.values.size(), 100);
        for (int i = 0; i < log.values.size(); ++i) {
            QCOMPARE(log.values.at(i).request, QUuid());
            QCOMPARE(log.values.at(i).previous, i * 100);
            QCOMPARE(log.values.at(i).current, (i + 1) * 100);
        }
        // Fixes the order across both signals: the start comes before the first step, and the stop
        // only after the step that reaches 10000.
        QCOMPARE(log.order, QString("s") + QString(100, 'v') + "s");
        QCOMPARE(engine.value(), 10000);
    }

    // Two cuts meet here. The target 12000 is limited to 10000, and the step from 9950 would lead
    // to 10050, so the single step covers only 50.
    void lastStepIsCutToTheTarget()
    {
        LoopbackEngine engine(nullptr, params(1), 9950);
        EngineLog log(engine);
        const QUuid request = QUuid::createUuid();
        engine.setTarget(request, 12000);
        compareState(log.states.first(), request, LoopbackEngine::Stop, LoopbackEngine::Up, 9950);
        QTRY_COMPARE_WITH_TIMEOUT(log.states.size(), 2, 10000);
        QCOMPARE(log.values.size(), 1);
        QCOMPARE(log.values.first().request, QUuid());
        QCOMPARE(log.values.first().previous, 9950);
        QCOMPARE(log.values.first().current, 10000);
        compareState(log.states.last(), QUuid(), LoopbackEngine::Up, LoopbackEngine::Stop, 10000);
        QCOMPARE(log.order, QString("svs"));
    }

    // The target column picks the call: true passes the argument to setTarget() as a position,
    // false passes it to setState() as a state number.
    void nothingToDo_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<bool>("target");
        QTest::addColumn<int>("argument");
        QTest::newRow("up at the upper limit") << 10000 << false << int(LoopbackEngine::Up);
        QTest::newRow("down at the lower limit") << 0 << false << int(LoopbackEngine::Down);
        QTest::newRow("stop while stopped") << 500 << false << int(LoopbackEngine::Stop);
        // 7 stands for a number that is no state; the engine has to ignore it rather than start or
        // fail.
        QTest::newRow("an unknown state") << 500 << false << 7;
        // 12000 is first limited to 10000, where the engine already stands, so no motion is left
        // to make.
        QTest::newRow("beyond the reached upper limit") << 10000 << true << 12000;
        QTest::newRow("beyond the reached lower limit") << 0 << true << -5;
        QTest::newRow("the current value") << 500 << true << 500;
    }
    void nothingToDo()
    {
        QFETCH(int, initial);
        QFETCH(bool, target);
        QFETCH(int, argument);
        LoopbackEngine engine(nullptr, params(1), initial);
        EngineLog log(engine);
        if (target)
            engine.setTarget(QUuid::createUuid(), argument);
        else
            engine.setState(QUuid::createUuid(), State(argument));
        // At an interval of 1, 20 ms leave room for several ticks, so a motion started by mistake
        // would show up in the log.
        QTest::qWait(20);
        QVERIFY(log.order.isEmpty());
        QCOMPARE(int(engine.state()), int(LoopbackEngine::Stop));
        QCOMPARE(engine.value(), initial);
    }

    // Two ticks up lead from 300 to 500. The command down then reports Up to Down directly, with
    // no Stop between, and five ticks bring the value to 0.
    void reversingContinuesFromWhereItIs()
    {
        LoopbackEngine engine(nullptr, params(manualTicks), 300);
        EngineLog log(engine);
        engine.setState(QUuid::createUuid(), LoopbackEngine::Up);
        engine.doRoute();
        engine.doRoute();
        const QUuid reverse = QUuid::createUuid();
        engine.setState(reverse, LoopbackEngine::Down);
        compareState(log.states.last(), reverse, LoopbackEngine::Up, LoopbackEngine::Down, 500);
        for (int i = 0; i < 5; ++i)
            engine.doRoute();
        // Two values on the way up and five on the way down, so index 2 is the first step after
        // the reversal.
        QCOMPARE(log.values.size(), 7);
        QCOMPARE(log.values.at(2).previous, 500);
        QCOMPARE(log.values.at(2).current, 400);
        compareState(log.states.last(), QUuid(), LoopbackEngine::Down, LoopbackEngine::Stop, 0);
        // A target in the direction it already goes restarts and reports anew.
        engine.setTarget(reverse, 1000);
        engine.doRoute();
        const QUuid again = QUuid::createUuid();
        engine.setTarget(again, 2000);
        // The one tick after the first target led from 0 to 100. The new target in the same
        // direction is reported as Up to Up from there, with the new request's id, unlike a plain
        // direction command, which stays silent in that case.
        compareState(log.states.last(), again, LoopbackEngine::Up, LoopbackEngine::Up, 100);
        QCOMPARE(engine.targetValue(), 2000);
    }

    // Open or Close given while the engine already travels that way toward
    // a set position takes it on to the limit, straight or through a
    // subginery, without a second start report.
    void aCommandAlongATargetGoesOnToTheLimit_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("carrier"); // 0 the engine, 1 a one-engine child, 2 a two-engine child
        using E = LoopbackEngine;
        QTest::newRow("up toward 5000") << 300 << 5000 << int(E::Up) << 0;
        QTest::newRow("down toward 3000") << 5000 << 3000 << int(E::Down) << 0;
        QTest::newRow("group up, one engine") << 300 << 5000 << int(E::Up) << 1;
        QTest::newRow("group down, two engines") << 5000 << 3000 << int(E::Down) << 2;
    }
    // The target and one tick put the engine in motion with one start report logged. The direction
    // command must then only move the target to the limit, whichever carrier brings it.
    void aCommandAlongATargetGoesOnToTheLimit()
    {
        QFETCH(int, initial);
        QFETCH(int, target);
        QFETCH(int, direction);
        QFETCH(int, carrier);
        LoopbackEngine engine(nullptr, params(manualTicks), initial);
        // Rests at its lower limit throughout. In the two-engine row it shows that a group command
        // leaves the rotation alone by default.
        LoopbackEngine rotation(nullptr, params(manualTicks), 0);
        EngineLog log(engine);
        engine.setTarget(QUuid::createUuid(), target);
        engine.doRoute();
        const State state = State(direction);
        if (carrier == 0) {
            engine.setState(QUuid::createUuid(), state);
        } else {
            // The shared pointers own only the small wrapper objects; the engines live on the
            // stack and outlast them.
            QVector<QSharedPointer<QObject>> children{
                carrier == 1 ? QSharedPointer<QObject>(new EngineUser(&engine))
                             : QSharedPointer<QObject>(new TwoEngineUser(&engine, &rotation))};
            setEnginesState(children, state);
        }
        // Still the one report from setTarget(): the command changed where the motion ends, not
        // its state.
        QCOMPARE(log.states.size(), 1);
        const int limit = state == LoopbackEngine::Up ? 10000 : 0;
        QCOMPARE(engine.targetValue(), limit);
        // Ticks by hand up to the arrival, 96 times from 400 up to 10000 in the first row and 49
        // times from 4900 down to 0 in the second. An engine that kept its old target would stop
        // early and fail the value check.
        while (engine.state() != LoopbackEngine::Stop)
            engine.doRoute();
        QCOMPARE(engine.value(), limit);
        QCOMPARE(log.states.size(), 2);
        QCOMPARE(int(rotation.state()), int(LoopbackEngine::Stop));
    }

    // Three ticks reach 300. Each step was already reported, so the stop adds a state report and
    // no further value.
    void stopAfterStepsReportsOnlyTheState()
    {
        LoopbackEngine engine(nullptr, params(manualTicks), 0);
        EngineLog log(engine);
        engine.setState(QUuid::createUuid(), LoopbackEngine::Up);
        for (int i = 0; i < 3; ++i)
            engine.doRoute();
        const QUuid stop = QUuid::createUuid();
        engine.setState(stop, LoopbackEngine::Stop);
        compareState(log.states.last(), stop, LoopbackEngine::Up, LoopbackEngine::Stop, 300);
        QCOMPARE(log.order, QString("svvvs"));
        // A tick queued before the stop changes nothing.
        engine.doRoute();
        QCOMPARE(engine.value(), 300);
        QCOMPARE(log.order, QString("svvvs"));
    }

    // The stop arrives before control returns to the event loop, so the timer had no chance to
    // tick even at an interval of 1. The wait then shows that the timer was really stopped.
    void stopBeforeTheFirstStepHalts()
    {
        LoopbackEngine engine(nullptr, params(1), 0);
        EngineLog log(engine);
        engine.setState(QUuid::createUuid(), LoopbackEngine::Up);
        const QUuid stop = QUuid::createUuid();
        engine.setState(stop, LoopbackEngine::Stop);
        compareState(log.states.last(), stop, LoopbackEngine::Up, LoopbackEngine::Stop, 0);
        QTest::qWait(30);
        QCOMPARE(log.order, QString("ss"));
        QCOMPARE(engine.value(), 0);
        QCOMPARE(int(engine.state()), int(LoopbackEngine::Stop));
    }

    // The two ticks move the engine to 200 in silence. The stop then makes up for it with one
    // value report, 0 to 200, which follows the state report and carries the stop's id.
    void withoutStepReportsTheEndsReport()
    {
        LoopbackEngine engine(nullptr, params(manualTicks, false), 0);
        EngineLog log(engine);
        const QUuid request = QUuid::createUuid();
        engine.setState(request, LoopbackEngine::Up);
        engine.doRoute();
        engine.doRoute();
        QCOMPARE(log.values.size(), 0);
        engine.setState(request, LoopbackEngine::Stop);
        QCOMPARE(log.order, QString("ssv"));
        QCOMPARE(log.values.last().request, request);
        QCOMPARE(log.values.last().previous, 0);
        QCOMPARE(log.values.last().current, 200);
        // The next motion reports from there; the arrival cuts to the target.
        engine.setTarget(request, 250);
        engine.doRoute();
        // The value last reported is the base of the next report. One tick is enough here: 200
        // plus 100 would pass 250, so the step is cut to 50.
        QCOMPARE(log.values.last().previous, 200);
        QCOMPARE(log.values.last().current, 250);
    }

    // Each row pins the parameters a role sets up. The tick count follows from them as range
    // divided by step: 10000 / 1000 is 10 for the duct fan, 18000 / 100 is 180 for the blind's
    // rotation.
    void theCouplesEngines_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVector<int>>("setup"); // step, lower, upper, interval, initial
        QTest::addColumn<int>("ticks");          // a full travel
        using E = LoopbackEngine;
        QTest::newRow("air valve") << int(E::AirValve) << QVector<int>{100, 0, 10000, 216, 0} << 100;
        QTest::newRow("water valve") << int(E::WaterValve) << QVector<int>{100, 0, 10000, 216, 0} << 100;
        // The one row that starts at its upper limit, so its full travel goes down.
        QTest::newRow("duct fan") << int(E::DuctFan) << QVector<int>{1000, 0, 10000, 360, 10000} << 10;
        QTest::newRow("blind") << int(E::BlindMotion) << QVector<int>{100, 0, 10000, 216, 0} << 100;
        QTest::newRow("blind rotation") << int(E::BlindRotation) << QVector<int>{100, -9000, 9000, 120, -9000} << 180;
        QTest::newRow("veil") << int(E::Veil) << QVector<int>{100, 0, 10000, 216, 0} << 100;
        // The older roles take steps of 1 over a range a hundredth as wide, so their tick counts
        // equal those of the newer ones.
        QTest::newRow("older blind") << int(E::OlderBlindMotion) << QVector<int>{1, 0, 100, 216, 0} << 100;
        QTest::newRow("older rotation") << int(E::OlderBlindRotation) << QVector<int>{1, -90, 90, 120, -90} << 180;
        QTest::newRow("older veil") << int(E::OlderVeil) << QVector<int>{1, 0, 100, 216, 0} << 100;
    }
    void theCouplesEngines()
    {
        QFETCH(int, role);
        QFETCH(QVector<int>, setup);
        QFETCH(int, ticks);
        LoopbackEngine engine(nullptr, LoopbackEngine::Role(role));
        const LoopbackEngine::Params &p = engine.params();
        QCOMPARE(QVector<int>({p.step, p.lowerLimit, p.upperLimit, p.interval, engine.value()}), setup);
        QVERIFY(p.reportEachStep);
        // From the start value to the other limit and back.
        const bool fromLower = engine.isLowerLimit(engine.value());
        EngineLog log(engine);
        engine.setState(QUuid(), fromLower ? LoopbackEngine::Up : LoopbackEngine::Down);
        // The loop doesn't return to the event loop, so the role's own timer can't add steps, and
        // the number of values equals the number of ticks made here.
        while (engine.state() != LoopbackEngine::Stop)
            engine.doRoute();
        QCOMPARE(log.values.size(), ticks);
        QVERIFY(fromLower ? engine.isUpperLimit(engine.value()) : engine.isLowerLimit(engine.value()));
    }

    // Covers what a group may hold: a child with one engine, a child without any, a child with
    // two, and a null pointer. The engineless child and the null one have to be passed over
    // without stopping the walk through the list.
    void subgineriesDriveTheirChildrensEngines()
    {
        LoopbackEngine one(nullptr, params(manualTicks), 0);
        LoopbackEngine motion(nullptr, params(manualTicks), 0);
        LoopbackEngine::Params turning = params(manualTicks);
        turning.lowerLimit = -9000;
        turning.upperLimit = 9000;
        LoopbackEngine rotation(nullptr, turning, -9000);
        QVector<QSharedPointer<QObject>> children{QSharedPointer<QObject>(new EngineUser(&one)),
                                                  QSharedPointer<QObject>(new QObject),
                                                  QSharedPointer<QObject>(new TwoEngineUser(&motion, &rotation)),
                                                  QSharedPointer<QObject>()};
        setEnginesState(children, LoopbackEngine::Up);
        QCOMPARE(int(one.state()), int(LoopbackEngine::Up));
        QCOMPARE(int(motion.state()), int(LoopbackEngine::Up));
        QCOMPARE(int(rotation.state()), int(LoopbackEngine::Stop));
        // The third argument includes the rotation engines. The other two engines already go up
        // toward their limits, so the repeated command only adds the rotation.
        setEnginesState(children, LoopbackEngine::Up, true);
        QCOMPARE(int(rotation.state()), int(LoopbackEngine::Up));
        setEnginesState(children, LoopbackEngine::Stop);
        QCOMPARE(int(one.state()), int(LoopbackEngine::Stop));
        QCOMPARE(int(motion.state()), int(LoopbackEngine::Stop));
        // A stop without the flag leaves the rotation running, so a caller that wants everything
        // to halt has to pass true.
        QCOMPARE(int(rotation.state()), int(LoopbackEngine::Up));
    }

    // --- Generated series ---

    void generatorsMatchTheirGoldenFiles_data()
    {
        // The generator column chooses between the schedule and the daily curve; from and to are
        // local times bounding the generated range.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("generator");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("weekdays from the base date") << "weekdays-from-base.json" << "schedule"
                                                     << "2015-01-01T00:00:00.000" << "2015-01-12T00:00:00.000";
        // Starts in the middle of a weekend day, so the series can't simply begin at a midnight or
        // at a weekday's first switch.
        QTest::newRow("weekdays from a Saturday noon") << "weekdays-from-saturday.json" << "schedule"
                                                       << "2015-01-03T12:00:00.000" << "2015-01-06T12:00:00.000";
        QTest::newRow("a day of the daily curve") << "dailycurve.json" << "daily"
                                                  << "2015-01-01T00:00:00.000" << "2015-01-02T00:00:00.000";
    }
    void generatorsMatchTheirGoldenFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, generator);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const auto expected = golden(file);
        // Without this check a missing golden file would give an empty list, and a generator that
        // produced nothing would pass.
        QVERIFY(!expected.isEmpty());
        // The curve swings 2.5 either way in steps of 0.5, with 6 hours from a peak to the zero
        // crossing, and its peak lies 16 hours into the day.
        const Series series = generator == "schedule"
                                  ? lightSchedule(at(from), at(to), LoopbackUnits::whole)
                                  : periodicCurve(2.5, 0.5, 6 * 3600000LL, 16 * 3600000LL, at(from), at(to),
                                                  signedHundredths);
        QCOMPARE(rowsOf(series), expected);
        for (const Sample &sample : series)
            QVERIFY(sample.isValid());
    }

    void theBaseDateIsAThursday()
    {
        QCOMPARE(baseDate(), QDateTime(QDate(2015, 1, 1), QTime(0, 0)));
        // Qt counts weekdays from Monday as 1, so 4 is Thursday. The weekday schedule depends on
        // this: starting from the base date, the first weekend comes after two working days.
        QCOMPARE(baseDate().date().dayOfWeek(), 4);
    }

    // The rows round to the nearest half, below zero too: -1.3 lies closer to -1.5 than to -1. The
    // edges are pinned exactly: 2.25 stays as it is, and 2.75 goes up to 3.
    void quarterSteps_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.24") << 2.24 << 2.0;
        QTest::newRow("2.25") << 2.25 << 2.25;
        QTest::newRow("2.74") << 2.74 << 2.5;
        QTest::newRow("2.75") << 2.75 << 3.0;
        QTest::newRow("3.6") << 3.6 << 3.5;
        QTest::newRow("3.8") << 3.8 << 4.0;
        QTest::newRow("-1.3") << -1.3 << -1.5;
        QTest::newRow("whole") << 5.0 << 5.0;
    }
    void quarterSteps()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        QCOMPARE(quarter(x), expected);
    }

    // 2.5 / 0.5 gives 5 steps a quarter and so 20 samples a period. The period starts at the peak
    // and stops one step short of the next, so that periods can be strung together without a
    // doubled sample.
    void onePeriodHoldsTwentySteps()
    {
        const QDateTime peak = at("2015-01-01T16:00:00.000");
        const Series period = onePeriod(2.5, 0.5, 6 * 3600000LL, peak, signedHundredths);
        QVector<qint32> values;
        for (const Sample &sample : period)
            values.append(qint32(sample.value));
        QCOMPARE(values, QVector<qint32>({250, 200, 150, 100, 50, 0, -50, -100, -150, -200, -250, -200, -150, -100,
                                          -50, 0, 50, 100, 150, 200}));
        QCOMPARE(period.first().timestamp(), peak);
        // Indexes 5, 10 and 15 are the quarter marks: zero, the trough of -250, and zero again,
        // each 6 hours after the one before.
        QCOMPARE(period.at(5).timestamp(), peak.addSecs(6 * 3600));
        QCOMPARE(period.at(10).timestamp(), peak.addSecs(12 * 3600));
        QCOMPARE(period.at(15).timestamp(), peak.addSecs(18 * 3600));
        for (int i = 1; i < period.size(); ++i)
            QVERIFY(period.at(i - 1).timestamp() < period.at(i).timestamp());
    }

    void aWholePeriodOfPhaseStartsAPeriodEarly()
    {
        // This local name hides the quarter() function inside the test; here it is the 6 hours of
        // a quarter period.
        constexpr qint64 quarter = 6 * 3600000LL;
        const QDateTime from = at("2015-01-01T00:00:00.000");
        const QDateTime to = from.addMSecs(4 * quarter);
        const Series shifted = periodicCurve(2.5, 0.5, quarter, 4 * quarter, from, to, signedHundredths);
        const Series plain = periodicCurve(2.5, 0.5, quarter, 0, from, to, signedHundredths);
        QCOMPARE(rowsOf(shifted), rowsOf(plain));
        // The range is one full period with both ends included: 20 samples and the peak that opens
        // the next period.
        QCOMPARE(shifted.size(), 21);
        QCOMPARE(qint32(shifted.first().value), 250);
    }

    void mergeHoldsInputsAtTheirLastValues()
    {
        const QDateTime t1 = at("2015-01-01T00:00:00.000");
        const QDateTime t2 = t1.addSecs(60);
        const QDateTime t3 = t1.addSecs(120);
        const Series a{makeSample(t1, 10), makeSample(t3, 30)};
        const Series b{makeSample(t2, 1)};
        // The false asks for a sum instead of a mean. The result has a sample at every time where
        // an input has one, which is three times here.
        const Series merged = merge({&a, &b}, false);
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged.at(0).timestamp(), t1);
        // At t1 the second series has no value yet, so the sum can't be known: the sample is
        // there, but invalid and with value 0.
        QVERIFY(!merged.at(0).isValid());
        QCOMPARE(merged.at(0).value, 0u);
        QCOMPARE(merged.at(1).timestamp(), t2);
        // The first series is held at its 10 from t1 and meets the second one's 1. At t3 the roles
        // change: 30 plus the held 1 gives 31.
        QCOMPARE(merged.at(1).value, 11u);
        QCOMPARE(merged.at(2).timestamp(), t3);
        QCOMPARE(merged.at(2).value, 31u);

        // Both change at once: one sample; an unchanged result: none.
        const Series c{makeSample(t1, 5), makeSample(t2, 7), makeSample(t3, 7)};
        const Series d{makeSample(t1, 3), makeSample(t2, 1), makeSample(t3, 3)};
        const Series sums = merge({&c, &d}, false);
        // The sums are 8, 8 and 10. The one at t2 repeats its predecessor and is left out,
        // although both inputs changed there.
        QCOMPARE(valuesOf(sums), QVector<quint32>({8, 10}));
        // Weighted and averaged; values below zero in two's complement add.
        const Series minus{makeSample(t1, quint32(-2))};
        // 5 * 2 + (-2) * 3 is 4. The negative value is held as an unsigned image, and the
        // wrap-around of the unsigned sum brings the right result.
        QCOMPARE(merge({&c, &minus}, false, {2, 3}).first().value, 4u);
        // At t3 the mean of 7 and 3 is 5. An empty list of inputs, checked next, gives an empty
        // series.
        QCOMPARE(merge({&c, &d}, true).last().value, 5u);
        QVERIFY(merge({}, false).isEmpty());
    }

    void theFallbackIsARoomTemperature()
    {
        const QDateTime to = baseDate().addDays(400);
        const Series curve = fallbackCurve(to, LoopbackUnits::temperature);
        // Demands more than 15 samples a day on average over the 400 days, so a curve that stops
        // early or is too coarse fails.
        QVERIFY(curve.size() > 400 * 15);
        QCOMPARE(curve.first().timestamp(), baseDate());
        QVERIFY(curve.last().timestamp() <= to);
        // 22 to 22.5 degrees, swinging at most 2.5 + 1.5 degrees.
        for (const Sample &sample : curve) {
            QVERIFY(sample.isValid());
            // The bounds come to 17.5 and 26.5 degrees, passed through the same converter as the
            // curve, so that both sides are in the same unit.
            QVERIFY2(sample.value >= LoopbackUnits::temperature(21.5 - 4.0)
                         && sample.value <= LoopbackUnits::temperature(22.5 + 4.0),
                     qPrintable(QString::number(sample.value)));
        }
    }

    // --- Recordings ---

    void aRecordingEndsAtTheClocksStart()
    {
        QBuffer buffer;
        buffer.setData(R"({"values": [
            {"timeStamp": "2016-03-17T16:00:00.000", "value": 29000},
            {"timeStamp": "2016-03-17T16:30:00.500", "value": 29100, "isValid": false},
            {"timeStamp": "2016-03-17T17:00:00.000", "value": 29200}]})");
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        Series series;
        // A sample without an isValid key counts as valid; only the explicit false in the second
        // one makes it invalid.
        QVERIFY(RecordingCache::read(buffer, series));
        QCOMPARE(series.size(), 3);
        QCOMPARE(series.last().timestamp(), m_clock.startTime());
        QCOMPARE(series.first().timestamp(), m_clock.startTime().addSecs(-3600));
        // 16:30:00.500 lies 29 minutes and 59.5 seconds before the last sample, which is 1799500
        // ms. The whole series is shifted by one amount, so distances survive to the millisecond.
        QCOMPARE(series.at(1).timestamp(), m_clock.startTime().addMSecs(-1799500));
        QVERIFY(series.first().isValid());
        QVERIFY(!series.at(1).isValid());
        QCOMPARE(valuesOf(series), QVector<quint32>({29000, quint32(-1), 29200}));

        TestSupport::MessageCapture messages;
        QBuffer empty;
        empty.setData(R"({"samples": []})");
        empty.open(QIODevice::ReadOnly);
        Series none;
        // Well-formed JSON without a "values" key is read successfully as an empty series, and the
        // missing key is logged as critical.
        QVERIFY(RecordingCache::read(empty, none));
        QVERIFY(none.isEmpty());
        QVERIFY(messages.count(QtCriticalMsg, TestSupport::quoted("not exists")) >= 1);
        QBuffer broken;
        broken.setData("{\"values\": [");
        broken.open(QIODevice::ReadOnly);
        // Text that can't be parsed is a failure of read() itself, unlike the missing key above,
        // and leaves the series empty.
        QVERIFY(!RecordingCache::read(broken, none));
        QVERIFY(none.isEmpty());
    }

    void missingRecordingsAreGenerated()
    {
        // The light recording is never shipped: the weekday schedule.
        QVERIFY(!QFile::exists(RecordingCache::path(RecordingCache::Light)));
        const Series light = RecordingCache::series(RecordingCache::Light);
        QCOMPARE(light.first().timestamp(), baseDate());
        QCOMPARE(light.first().value, 0u);
        // The schedule starts with an off sample at the base date's midnight, and the first switch
        // to 1 follows at 10:00.
        QCOMPARE(light.at(1).timestamp(), at("2015-01-01T10:00:00.000"));
        QCOMPARE(light.at(1).value, 1u);
        QVERIFY(light.last().timestamp() <= m_clock.startTime());
        QCOMPARE(light.last().value, 0u);
        // Shared, not read again.
        QCOMPARE(RecordingCache::series(RecordingCache::Light).constData(), light.constData());
        // A lighting-subginery recording that is missing: one invalid sample.
        RecordingCache::setFolder(fixture("samples"));
        RecordingCache::reset();
        const Series total = RecordingCache::series(RecordingCache::LightTotal);
        QCOMPARE(total.size(), 1);
        QVERIFY(!total.first().isValid());
        QCOMPARE(total.first().timestamp(), m_clock.startTime());
        // An invalid sample doesn't count toward the maximum, so a recording that has nothing else
        // gives 0.
        QCOMPARE(RecordingCache::maximum(RecordingCache::LightTotal), 0u);
        // Goes back to the fixture recordings that the other tests count on; the checks after it
        // also show that the reset dropped the placeholder.
        RecordingCache::setFolder(fixture("recordings"));
        RecordingCache::reset();
        QCOMPARE(RecordingCache::maximum(RecordingCache::LightTotal), 2459u);
        QCOMPARE(RecordingCache::series(RecordingCache::Temperature).size(), 97);
    }

    // The recordings compiled into the program, read through the cache.
    void shippedRecordingsLoad_data()
    {
        QTest::addColumn<int>("recording");
        QTest::addColumn<int>("samples");
        QTest::newRow("temperature") << int(RecordingCache::Temperature) << 981;
        QTest::newRow("water valve") << int(RecordingCache::WaterValve) << 1148;
        QTest::newRow("on/off") << int(RecordingCache::OnOff) << 30;
        QTest::newRow("lighting total") << int(RecordingCache::LightTotal) << 5231;
        QTest::newRow("lighting percentage") << int(RecordingCache::LightPercentage) << 30;
    }
    void shippedRecordingsLoad()
    {
        QFETCH(int, recording);
        QFETCH(int, samples);
        // The leading ":/" makes this a Qt resource path, so the recordings come from the binary
        // and not from the fixture folder.
        RecordingCache::setFolder(QStringLiteral(":/JSONs/"));
        RecordingCache::reset();
        const Series series = RecordingCache::series(RecordingCache::Recording(recording));
        QCOMPARE(series.size(), samples);
        QCOMPARE(series.last().timestamp(), m_clock.startTime());
        // Times must rise strictly: two samples of the same moment would fail here as well as a
        // wrong order.
        for (int i = 1; i < series.size(); ++i)
            QVERIFY(series.at(i - 1).timestamp() < series.at(i).timestamp());
        if (recording == RecordingCache::LightTotal)
            QCOMPARE(RecordingCache::maximum(RecordingCache::LightTotal), 2459u);
        // The tests that follow expect the fixture recordings, so the folder is switched back and
        // the cache emptied.
        RecordingCache::setFolder(fixture("recordings"));
        RecordingCache::reset();
    }

    // --- Resources ---

    void humidityTurnsAtItsBound()
    {
        TestCouple couple(record<Bam::Enginery>(entityJson(30, "DuctHumiditySensor")).data(), {}, &m_session);
        // The map names the unit under which values are published. In these tests the resources
        // that publish have it under key 1, while the one in sensorsStartInTheirRange() with key 0
        // stays silent.
        auto *humidity = new SteeredHumidity(&couple, {{1, {-1, Zenkot::ClassId::DuctHumiditySensor_Humidity}}},
                                             true, false);
        humidity->steer(50);
        humidity->pushValue(makeSample(m_clock.now(), 6950));
        humidity->autofillTick(m_clock.now());
        humidity->autofillTick(m_clock.now());
        // The first tick adds 50 and reaches 7000; there the walk turns, and the second tick goes
        // back to 6950.
        QCOMPARE(valuesOf(humidity->series()), QVector<quint32>({6950, 7000, 6950}));
        QCOMPARE(m_session.sent.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_session.sentJson(i).value("address").toObject().value("class").toInt(),
                     int(Zenkot::ClassId::DuctHumiditySensor_Humidity));
            QCOMPARE(m_session.sentJson(i).value("action").toString(), QString("state"));
        }
        // Index 1 is the item of the first tick; index 0 belongs to the value pushed by hand.
        QCOMPARE(sentValue(m_session, 1).toInt(), 7000);
    }

    // 28265 is 9.5 degrees Celsius in hundredths of a kelvin, and 28315 is 10. The walk is set
    // downward but starts below ten degrees, so the first tick already turns it and both ticks add
    // 50.
    void temperatureBelowTenDegreesTurnsUp()
    {
        TestCouple couple(record<Bam::Enginery>(entityJson(31, "TemperatureSensor")).data(), {}, &m_session);
        auto *sensor = new SteeredTemperature(&couple, {{1, {-1, Zenkot::ClassId::TemperatureSensor_Temperature}}},
                                              true, false);
        sensor->steer(-50);
        sensor->pushValue(makeSample(m_clock.now(), 28265));
        sensor->autofillTick(m_clock.now());
        sensor->autofillTick(m_clock.now());
        QCOMPARE(valuesOf(sensor->series()), QVector<quint32>({28265, 28315, 28365}));
    }

    void sensorsStartInTheirRange()
    {
        TestCouple couple(record<Bam::Enginery>(entityJson(32, "AirDifferentialPressureSensor")).data(), {},
                          &m_session);
        auto *pressure = new PressSensorLbkResource(
            &couple, {{1, {-1, Zenkot::ClassId::AirDifferentialPressureSensor_PressureDrop}}}, true, false);
        // Pushes a first value at once, so the series has one sample before a tick. The start
        // value and the direction vary between runs, so the test checks the range and the two
        // possible steps instead of exact numbers.
        pressure->startAutofill(0);
        QCOMPARE(pressure->series().size(), 1);
        QVERIFY(pressure->current().value >= 2000 && pressure->current().value <= 2699);
        QVERIFY(pressure->delta() == 50 || pressure->delta() == -50);
        QCOMPARE(pressure->autofillInterval(), 0);

        // Without a produced unit nothing is pushed or published.
        auto *idle = new TmpSensorLbkResource(&couple, {{0, {1050102, 1050102}}}, true, false);
        idle->startAutofill(1000);
        idle->pushValue(makeSample(m_clock.now(), 29000));
        QVERIFY(idle->series().isEmpty());
        // -1 means that autofill is not running: startAutofill(1000) had no effect without a unit
        // to produce.
        QCOMPARE(idle->autofillInterval(), -1);
        // The one item is the pressure sensor's first value; the idle sensor added none.
        QCOMPARE(m_session.sent.size(), 1);

        TestSupport::MessageCapture messages;
        // A position level follows its engine and isn't walked at random, so asking this resource
        // to autofill is answered with a critical message.
        AirValveLbkResource valve(&couple, {{1, {-1, Zenkot::ClassId::InflowAirValve_PositionLevel}}}, true, false);
        valve.startAutofill(1000);
        QCOMPARE(messages.count(QtCriticalMsg, "autofilling disabled"), 1);
    }

    void sensorsAutofillOnTheirTimer()
    {
        LoopbackTesting::TestTmpSensorCouple couple(record<Bam::Enginery>(entityJson(33, "TemperatureSensor")).data(),
                                                    {}, &m_session);
        // The couple begins with the 97 samples of the fixture's temperature recording.
        QCOMPARE(couple.resource->series().size(), 97);
        couple.start();
        // start() pushes one value immediately; the two after it have to come from the timer,
        // which needs the event loop that the QTRY macro runs.
        QCOMPARE(couple.resource->series().size(), 98);
        QTRY_COMPARE_WITH_TIMEOUT(couple.resource->series().size(), 100, 10000);
        const Series series = couple.resource->series();
        // Unsigned subtraction wraps, so a step down of 50 appears as quint32(-50). Both samples
        // come from the walk, since the recording ends at index 96.
        const quint32 step = series.at(99).value - series.at(98).value;
        QVERIFY(step == 50u || step == quint32(-50));
        // One state item per value pushed.
        QCOMPARE(m_session.sent.size(), couple.resource->series().size() - 97);
    }

    void framedValuesArePostedAsVariables()
    {
        TestCouple couple(record<Bam::Enginery>(entityJson(0x1234, "TemperatureSensor")).data(), {}, &m_session);
        // With these arguments, values are posted as keyed variables and not sent as state items;
        // the last check confirms that sent stays empty.
        TmpSensorLbkResource sensor(&couple, {{1, {-1, 0}}}, false, false);
        const QDateTime time = m_clock.now();
        sensor.pushValue(makeSample(time, 29000));
        sensor.pushValue(makeSample(time.addSecs(1), 0, false));
        QCOMPARE(m_session.posted.size(), 2);
        const Synchronizer::Variable &valid = m_session.posted.first().variables.first();
        // The id 0x1234 moved up by eight bits, with a low byte of zero.
        QCOMPARE(valid.key(), 0x123400u);
        QCOMPARE(valid.value().toInt(), 29000);
        QCOMPARE(valid.timeStamp(), time);
        QVERIFY(valid.flags() & Synchronizer::VariableFlag::isValid);
        // An invalid sample is still posted, with the isValid flag cleared, so the receiver learns
        // that the value was lost.
        QVERIFY(!(m_session.posted.last().variables.first().flags() & Synchronizer::VariableFlag::isValid));
        QVERIFY(m_session.sent.isEmpty());
    }

    // Each location selects its own recording. The maximum column is the largest value of the list
    // beside it, such as 2459 out of 900, 2459 and 1000.
    void lightingSubgineriesPickByLocation_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QVector<quint32>>("values");
        QTest::addColumn<int>("maximum");
        QTest::newRow("4: total") << 4 << QVector<quint32>({900, 2459, 1000}) << 2459;
        QTest::newRow("5: sensors") << 5 << QVector<quint32>({190, 809}) << 809;
        QTest::newRow("6: attendance") << 6 << QVector<quint32>({100, 800, 300}) << 800;
        QTest::newRow("7: percentage") << 7 << QVector<quint32>({850, 0}) << 850;
    }
    void lightingSubgineriesPickByLocation()
    {
        QFETCH(int, location);
        QFETCH(QVector<quint32>, values);
        QFETCH(int, maximum);
        TestLightingSubginery lighting(record<Bam::Subginery>(subgineryJson(40, "Lighting", location)).data(), {},
                                       &m_session);
        QVERIFY(lighting.resource->fromRecording());
        QCOMPARE(valuesOf(lighting.resource->series()), values);
        QCOMPARE(lighting.recordingMax, maximum);
        lighting.resource->startAutofill(0);
        // Autofill takes up the recording's last value again as a new sample, so the series grows
        // by one while the level stays the same, and that value is published.
        QCOMPARE(lighting.resource->series().last().value, values.last());
        QCOMPARE(lighting.resource->series().size(), values.size() + 1);
        QCOMPARE(sentValue(m_session, 0).toInt(), int(values.last()));
    }

    void lightingWithoutLocationAggregatesItsLights()
    {
        // The last argument of engineryJson() is the light's power, which becomes its weight in
        // the group's sum. The next light is built without one.
        QSharedPointer<TestLightCouple> dimmer(new TestLightCouple(
            record<Bam::Enginery>(engineryJson(50, "DimmingLight", 40)).data(), {}, &m_session));
        QSharedPointer<TestLightCouple> bare(
            new TestLightCouple(record<Bam::Enginery>(engineryJson(51, "SwitchingLight")).data(), {}, &m_session));
        QSharedPointer<TestLightCouple> colour(
            new TestLightCouple(record<Bam::Enginery>(engineryJson(52, "RgbLight", 60)).data(), {}, &m_session));
        QSharedPointer<TestCouple> other(
            new TestCouple(record<Bam::Enginery>(entityJson(53, "DimmingLight")).data(), {}, &m_session));
        // Lights take the schedule; other light kinds keep an empty series.
        QCOMPARE(rowsOf(dimmer->resource->series()), rowsOf(RecordingCache::series(RecordingCache::Light)));
        QVERIFY(colour->resource->series().isEmpty());

        // The children also include a couple that isn't a light couple and a null pointer; both
        // must be tolerated while the group picks its lights.
        TestLightingSubginery lighting(record<Bam::Subginery>(subgineryJson(41, "Lighting", -1)).data(),
                                       {dimmer, bare, colour, other, {}}, &m_session);
        QVERIFY(!lighting.resource->fromRecording());
        // Two of the five children are taken in.
        QCOMPARE(lighting.resource->childCount(), 2);
        QCOMPARE(dimmer->resource->subscriberCount(), 1);
        // The power-weighted sum of the schedules: 40 W while on.
        const Series series = lighting.resource->series();
        QCOMPARE(series.at(1).timestamp(), at("2015-01-01T10:00:00.000"));
        // The schedule's 1 at 10:00 times the dimmer's 40. The light without a power adds nothing
        // to the sum, and at the next sample everything is off.
        QCOMPARE(series.at(1).value, 40u);
        QCOMPARE(series.at(2).value, 0u);

        m_session.clear();
        dimmer->resource->pushValue(makeSample(m_clock.now(), 1));
        // One push causes two items in order: the light's own value, then the group's new sum,
        // which the child's push triggers directly.
        QCOMPARE(m_session.sent.size(), 2);
        QCOMPARE(m_session.sentJson(1).value("address").toObject().value("class").toInt(),
                 int(Zenkot::ClassId::Lighting_Power));
        QCOMPARE(sentValue(m_session, 1).toInt(), 40);
    }

    void climateAveragesItsSensors()
    {
        // Keeps the sensors under their own type, so that the test can push into them, while
        // children holds the same objects for the subginery.
        QVector<QSharedPointer<LoopbackTesting::TestTmpSensorCouple>> sensors;
        SubgineryShell::Children children;
        for (int id : {60, 61, 62}) {
            sensors.append(QSharedPointer<LoopbackTesting::TestTmpSensorCouple>(new LoopbackTesting::TestTmpSensorCouple(
                record<Bam::Enginery>(entityJson(id, "TemperatureSensor")).data(), {}, &m_session)));
            children.append(sensors.last());
        }
        TestClimateSubginery climate(record<Bam::Subginery>(subgineryJson(42, "Climate", 3)).data(), children,
                                     &m_session);
        QCOMPARE(climate.resource->childCount(), 3);
        // The recorded history is the mean of three equal recordings.
        QCOMPARE(rowsOf(climate.resource->series()), rowsOf(sensors.first()->resource->series()));

        const QDateTime now = m_clock.now();
        m_session.clear();
        sensors.at(0)->resource->pushValue(makeSample(now, 29515));
        sensors.at(1)->resource->pushValue(makeSample(now, 29615));
        sensors.at(2)->resource->pushValue(makeSample(now, 29715));
        // Each of the three pushes sends the sensor's value and then a new mean, so index 5 is the
        // mean after the last push: (29515 + 29615 + 29715) / 3 = 29615.
        QCOMPARE(m_session.sent.size(), 6);
        QCOMPARE(m_session.sentJson(5).value("address").toObject().value("class").toInt(),
                 int(Zenkot::ClassId::Climate_Temperature));
        QCOMPARE(sentValue(m_session, 5).toInt(), 29615);
        // One aggregate per moment: the later ones replaced the earlier.
        QCOMPARE(climate.resource->series().last().value, 29615u);
        QCOMPARE(climate.resource->series().last().timestamp(), now);
        // The sensor grew by one sample, and so did the mean: its three results share one time and
        // count as one.
        QCOMPARE(climate.resource->series().size(), sensors.first()->resource->series().size());

        // One invalid child: an invalid value, published without payload.
        m_session.clear();
        sensors.at(1)->resource->pushValue(makeSample(now.addSecs(1), 0, false));
        // A single invalid input makes the mean invalid, even though two sensors still have good
        // values; it is not formed from the rest.
        QVERIFY(!climate.resource->current().isValid());
        QVERIFY(!climate.resource->series().last().isValid());
        QCOMPARE(m_session.sent.size(), 2);
        // The item is still sent, so a client learns of the loss; the absent "data" key is what
        // marks it.
        QVERIFY(!m_session.sentJson(1).contains("data"));
    }

    void subscriptionsSurviveEitherOrderOfDestruction()
    {
        auto makeSensor = [this](int id) {
            return QSharedPointer<LoopbackTesting::TestTmpSensorCouple>(new LoopbackTesting::TestTmpSensorCouple(
                record<Bam::Enginery>(entityJson(id, "TemperatureSensor")).data(), {}, &m_session));
        };
        // The subginery goes first: it leaves its child's subscribers.
        auto sensor = makeSensor(70);
        {
            TestClimateSubginery climate(record<Bam::Subginery>(subgineryJson(43, "Climate", 3)).data(), {sensor},
                                         &m_session);
            QCOMPARE(sensor->resource->subscriberCount(), 1);
        }
        // The subginery's destruction has to remove its subscription. The push below would
        // otherwise call into an object that no longer exists.
        QCOMPARE(sensor->resource->subscriberCount(), 0);
        sensor->resource->pushValue(makeSample(m_clock.now(), 29000));

        // The child goes first: the subginery keeps aggregating its last series.
        auto doomed = makeSensor(71);
        TestClimateSubginery climate(record<Bam::Subginery>(subgineryJson(44, "Climate", 3)).data(), {doomed, sensor},
                                     &m_session);
        doomed.reset();
        // The push makes the group compute its mean anew while one of its two sources has been let
        // go by the test.
        sensor->resource->pushValue(makeSample(m_clock.now(), 29100));
        QVERIFY(climate.resource->current().isValid());
    }

    void liveHistoryKeepsItsBound()
    {
        auto sensor = QSharedPointer<LoopbackTesting::TestTmpSensorCouple>(new LoopbackTesting::TestTmpSensorCouple(
            record<Bam::Enginery>(entityJson(72, "TemperatureSensor")).data(), {}, &m_session));
        TestClimateSubginery climate(record<Bam::Subginery>(subgineryJson(45, "Climate", 3)).data(), {sensor},
                                     &m_session);
        const Series recorded = sensor->resource->series();
        const Series recordedAggregate = climate.resource->series();
        QVERIFY(!recorded.isEmpty());
        // Three days of a value a minute, past the clock's start.
        const QDateTime start = loopbackStartTime();
        const int minutes = 72 * 60;
        for (int k = 1; k <= minutes; ++k) {
            // The values alternate between 29001 and 29000, so consecutive samples differ and none
            // can be dropped as a repeat.
            sensor->resource->pushValue(makeSample(start.addSecs(60 * k), 29000 + quint32(k % 2)));
            if (k % 600 == 0)
                m_session.clear();
        }
        const qint64 keepMs = qint64(ChartResource::liveHistoryHours) * 3600 * 1000;
        // The same rules are checked for the sensor and for the group, which keeps a series of its
        // own and has to trim it itself.
        for (const auto &pair :
             {qMakePair(sensor->resource->series(), recorded), qMakePair(climate.resource->series(), recordedAggregate)}) {
            const Series &series = pair.first;
            const Series &history = pair.second;
            // The recorded history stays whole; the live part spans the bound
            // (and at most a twenty-fourth more) up to the last value.
            QCOMPARE(rowsOf(series.mid(0, history.size())), rowsOf(history));
            // The live part starts right after the recorded samples, because trimming removes the
            // oldest live ones and leaves the recording in front untouched.
            const Series live = series.mid(history.size());
            QCOMPARE(live.last().timestamp(), start.addSecs(60 * minutes));
            const qint64 span = live.first().timestamp().msecsTo(live.last().timestamp());
            // The slack allows old samples to be removed in batches instead of one at each push,
            // while the lower bound makes sure that not too much goes.
            QVERIFY2(span >= keepMs && span <= keepMs + keepMs / 24, qPrintable(QString::number(span)));
            // 25 hours at a value a minute, plus the sample at the starting edge, make 1501.
            QVERIFY(live.size() <= 25 * 60 + 1);
        }
    }

    // The class id alone decides both names. An empty engineryType in a row means that the key
    // must be missing from the record, not present and empty.
    void journalRecordsNameTheirUnit_data()
    {
        QTest::addColumn<int>("classId");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("engineryType");
        QTest::newRow("two parts") << int(Zenkot::ClassId::DimmingLight_BrightnessLevel) << "BrightnessLevel"
                                   << "DimmingLight";
        QTest::newRow("metrics") << int(Zenkot::ClassId::Indicator_Metrics) << "" << "Indicator";
        QTest::newRow("one part") << int(Zenkot::ClassId::Lighting) << "Unknown" << "";
        QTest::newRow("no key") << 42 << "Unknown" << "";
    }
    void journalRecordsNameTheirUnit()
    {
        QFETCH(int, classId);
        QFETCH(QString, unit);
        QFETCH(QString, engineryType);
        HistoryCouple history(77, "History", &m_session);
        QCOMPARE(history.useCount(), 1);
        HistoryLbkResource *journal = history.resource();
        m_session.clear();
        journal->addRecord(10, Zenkot::ClassId::DimmingLight_On, QJsonObject{{"value", true}});
        // The second key in the payload is there to be dropped: the record keeps only "value".
        journal->addRecord(12, classId, QJsonObject{{"value", 75}, {"other", 1}});
        const JournalRecords records = journal->records();
        QCOMPARE(records.size(), 2);
        const QJsonObject saved = records.last()->save();
        QCOMPARE(saved.value("type").toString(), QString("Equipment"));
        const QJsonObject data = saved.value("data").toObject();
        // Ids count from 0, so the second record has id 1.
        QCOMPARE(data.value("id").toInt(), 1);
        QCOMPARE(data.value("type").toInt(), -1);
        QCOMPARE(data.value("engineryID").toInt(), 12);
        QCOMPARE(data.value("unit").toString(), unit);
        QCOMPARE(data.value("engineryType").toString(), engineryType);
        QCOMPARE(data.contains("engineryType"), !engineryType.isEmpty());
        QCOMPARE(data.value("data").toObject(), (QJsonObject{{"value", 75}}));

        // Published live with the complemented id, 120 ms ahead.
        QCOMPARE(m_session.sent.size(), 2);
        const auto &item = m_session.sent.last();
        QCOMPARE(item->address()->classId, int(Zenkot::ClassId::History_Current));
        // Asks for 60 ms of the 120, which leaves room for the time that passes between publishing
        // and this check.
        QVERIFY(item->timestamp > QDateTime::currentDateTime().addMSecs(60));
        const QJsonObject live = sentValue(m_session, 1).toObject();
        // ~1 is -2, so ids sent live are negative and can't collide with the ids of stored
        // records. The next check shows that the stored record keeps its 1.
        QCOMPARE(live.value("data").toObject().value("id").toInt(), ~1);
        QCOMPARE(records.last()->save().value("data").toObject().value("id").toInt(), 1);

        TestSupport::MessageCapture messages;
        // The journal grows through addRecord() only, so a request to autofill is refused with a
        // critical message.
        journal->startAutofill(1000);
        QCOMPARE(messages.count(QtCriticalMsg, "autofilling disabled"), 1);
    }

    // A console left on the demo: the journal keeps its latest records up
    // to its bound, the oldest going first.
    void journalIsBounded()
    {
        HistoryCouple history(78, "History", &m_session);
        HistoryLbkResource *journal = history.resource();
        // Five records more than the bound, with ids from 0 to maxRecords + 4.
        for (int i = 0; i < HistoryLbkResource::maxRecords + 5; ++i)
            journal->addRecord(10, Zenkot::ClassId::DimmingLight_On, QJsonObject{{"value", i % 2 == 0}});
        m_session.clear();
        const JournalRecords records = journal->records();
        QVERIFY(records.size() <= HistoryLbkResource::maxRecords);
        // The journal may fall below its bound by up to a tenth, which lets it drop old records in
        // blocks and not one for each new record.
        QVERIFY(records.size() >= HistoryLbkResource::maxRecords * 9 / 10);
        // Reads the id back from the saved form, the same nesting that the record is stored and
        // sent in.
        const auto idOf = [](const QSharedDataPointer<Bam::JournalRecord> &record) {
            return record->save().value("data").toObject().value("id").toInt();
        };
        QCOMPARE(idOf(records.last()), HistoryLbkResource::maxRecords + 4);
        // Together with the newest id above, this shows that the remaining ids have no gap: with
        // 10 records left, the first would be maxRecords - 5 and the last maxRecords + 4.
        QCOMPARE(idOf(records.first()), HistoryLbkResource::maxRecords + 5 - records.size());
    }
};

#include "support/testmain.h"
// The test class with its Q_OBJECT macro is defined in this source file, so the moc output has to
// be included below it; without that the class has no meta-object code to link.
PAVIK_TEST_GUILESS_MAIN(TestLoopback)
#include "tst_loopback.moc"
