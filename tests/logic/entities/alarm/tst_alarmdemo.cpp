// Alarm sensors and the security group end to end: the embedded demo
// project through the controller session, answered by the demo couples
// behind the in-process gateway service, and a framed controller on
// loopback TCP.
#include "../demosession.h"
#include "alarmtesting.h"

#include "bam/projectindex.h"
#include "bam/root.h"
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
#include <QtTest>

#include <memory>

using namespace AlarmTesting;
using Synchronizer::LKiroSession;
using Synchronizer::ProjectType;
using Synchronizer::SessionOptions;

using DemoSession::demoArchive;
using DemoSession::pathParams;

namespace {

// Upper bound in milliseconds for the QTRY macros. They poll while running the event loop and
// return as soon as the condition holds, so only a failing wait takes the full 20 seconds.
constexpr int longWait = 20000;
// The demo project's alarm equipment (tools/demoproject).
enum DemoId { EntranceGuard = 219, SmokeDetector = 238, LeakSensor = 314, HallGuard = 315, Security = 408 };

// The demo's live model, its alerts going to a recording events controller.
struct ClientModel : DemoSession::ClientModel
{
    // The base is constructed before the events member, so its constructor may keep this pointer
    // but must not call through it yet.
    explicit ClientModel(LKiroSession &session) : DemoSession::ClientModel(session, &events) {}
    RecordingController events;
};

} // namespace

// The environment is shared by the whole run, while each test function or data row builds its own
// session and model. State therefore carries over only through the environment and the session
// options.
class TestAlarmDemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<DemoSession::Environment> m_demo;

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the test functions, so an empty demo
        // archive stops the run here instead of surfacing later as a timeout.
        m_demo = std::make_unique<DemoSession::Environment>();
        QVERIFY(!demoArchive().isEmpty());
    }

    void cleanupTestCase() { m_demo.reset(); }

    // Qt Test calls this after each function and data row, even when a failed check returned
    // early, so the reset does not depend on a test reaching its end.
    void cleanup() { DemoSession::Environment::resetOptions(); }

    // The demo's sensors answer the demo alarm and the group arms both
    // intruder sensors, on either path.
    void demoAlarmAndArming_data()
    {
        QTest::addColumn<Path>("path");
        QTest::newRow("items") << Path::Items;
        QTest::newRow("variables") << Path::Variables;
    }

    void demoAlarmAndArming()
    {
        QFETCH(Path, path);
        // Declared before the session and model, so it is destroyed after them and covers their
        // whole lifetime.
        OptionsScope scope(path);
        SessionOptions::setProvider([] { return SessionOptions(); });
        LKiroSession session;
        ClientModel model(session);
        DemoSession::startDemo(session);
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);

        auto *smoke = model.as<FireSensorObject>(SmokeDetector);
        auto *leak = model.as<LeakageSensorObject>(LeakSensor);
        auto *entrance = model.as<IntruderSensorObject>(EntranceGuard);
        auto *hall = model.as<IntruderSensorObject>(HallGuard);
        QVERIFY(smoke && leak && entrance && hall);
        // The couples' initial state makes every sensor valid.
        for (EngineryObject *sensor : QVector<EngineryObject *>{smoke, leak, entrance, hall})
            QTRY_VERIFY2_WITH_TIMEOUT(sensor->isValid(), qPrintable(sensor->name()), longWait);
        // Baseline for the waits below: without it, a sensor already alarmed or armed at startup
        // would let them pass at once.
        QVERIFY(!smoke->isAlarmed() && !entrance->isDemoAllowed());

        smoke->demoAlarm(true);
        QTRY_VERIFY_WITH_TIMEOUT(smoke->isAlarmed(), longWait);
        QCOMPARE(model.events.lines(), QStringList{"key FireSensor_Triggered barEventsFireSensor"});

        // The security group arms both intruder sensors with one command.
        auto group = model.entities->subginery(Security).objectCast<AlarmObject>();
        QVERIFY(group);
        // Paired with the deactivate call at the end, which comes before the entities are cleared
        // and the session stops.
        group->activate();
        QTRY_VERIFY_WITH_TIMEOUT(group->isValid(), longWait);
        QVERIFY(group->hasIntruderSensors());
        QCOMPARE(group->guard()->value(), QVariant(false));
        group->guard()->setValue(true);
        QTRY_VERIFY_WITH_TIMEOUT(entrance->isDemoAllowed() && hall->isDemoAllowed(), longWait);
        QTRY_COMPARE_WITH_TIMEOUT(group->guard()->value(), QVariant(true), longWait);
        QTRY_VERIFY_WITH_TIMEOUT(!group->guard()->isInconsistent(), longWait);

        // Armed, a demo alarm raises at once.
        hall->demoAlarm(true);
        // The count is cumulative: the smoke detector's event was the first, so the hall sensor's
        // must be the second.
        QTRY_COMPARE_WITH_TIMEOUT(model.events.calls.size(), 2, longWait);
        QCOMPARE(model.events.calls.last().id, QStringLiteral("IntruderSensor_Triggered"));
        group->deactivate();
        model.entities.clear();
        session.kpzStop();
    }

    // A framed controller gets the arm command as variable 0 of the sensor and
    // answers with its guard and triggered state.
    void framedController()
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
        // Reports one boolean variable to the client. For example, (EntranceGuard, 2, true) sends
        // the key made from 219 and 2, and a final byte of 1.
        const auto boolState = [&controller](int id, int index, bool value) {
            controller.send(FakeKiro::Frame(controller.nextSeq(), FakeKiro::STATE_IND)
                                .int32(1)
                                .int32(qint32(Synchronizer::VariableManager::makeKey(id, index)))
                                .byte(0x01)
                                .byte(Synchronizer::Value::Bool)
                                .byte(value ? 1 : 0));
        };
        LKiroSession session;
        ClientModel model(session);
        QByteArray block;
        {
            // The stream carries no field names, so order and widths matter: address, 16-bit port,
            // bool. A port of 50000 is written as -15536, which has the same 16 bits.
            QDataStream stream(&block, QIODevice::WriteOnly);
            stream << QHostAddress(QHostAddress::LocalHost) << qint16(controller.port()) << false;
        }
        session.kpzStart(ProjectType::server, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);
        auto *entrance = model.as<IntruderSensorObject>(EntranceGuard);
        QVERIFY(entrance);

        // Below Editor the arm command is refused on the way out.
        {
            TestSupport::MessageCapture messages;
            Synchronizer::IKiroManager::AccessMap rights{{{0, EntranceGuard}, Auth::AccessRights::Reviewer}};
            session.setAccessRights(std::move(rights));
            entrance->guard()->setValue(true);
            // Checked without waiting, so the refusal has to be logged within the setValue call
            // itself.
            QCOMPARE(messages.count(QtWarningMsg, "command refused: entity 219, right Reviewer"), 1);
            // Without this the next write would be refused too.
            session.clearAccessRights();
        }
        entrance->guard()->setValue(true);
        // The guard was written twice, yet one request is expected, because the refused write must
        // send nothing.
        QTRY_COMPARE_WITH_TIMEOUT(controller.ofType(FakeKiro::COMMAND_REQ).size(), 1, longWait);
        const QVariantMap command = controller.ofType(FakeKiro::COMMAND_REQ).first().variables.first();
        QCOMPARE(command.value("key").toUInt(), Synchronizer::VariableManager::makeKey(EntranceGuard, 0));
        QCOMPARE(command.value("value"), QVariant(true));
        // Sending the command does not arm the sensor. Its state changes only once the controller
        // reports it, which the test does by hand below.
        QVERIFY(!entrance->isDemoAllowed());

        boolState(EntranceGuard, 2, true);
        QTRY_VERIFY_WITH_TIMEOUT(entrance->isDemoAllowed(), longWait);
        // Arming alone must raise no event; only variable 3 triggers the alarm.
        QVERIFY(model.events.calls.isEmpty());
        boolState(EntranceGuard, 3, true);
        QTRY_COMPARE_WITH_TIMEOUT(model.events.lines(),
                                  QStringList{"key IntruderSensor_Triggered barEventsIntruderSensor"}, longWait);
        model.entities.clear();
        session.kpzStop();
    }
};

#include "support/testmain.h"
// The moc include after this is needed because the Q_OBJECT class is defined in a source file;
// without it the meta-object code would be missing at link time.
PAVIK_TEST_MAIN(TestAlarmDemo)
#include "tst_alarmdemo.moc"
