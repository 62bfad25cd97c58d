// Blinds, curtains and shutters of the embedded demo project end to end: the
// client-side objects in one process with the gateway service, whose demo
// couples acknowledge, travel on their engines and report as a controller
// would (every item read back with its time stamp); then against a private
// mosquitto speaking the Tolvex protocol.
#include "../demosession.h"
#include "shadingtesting.h"

#include "../gatewaytap.h"
#include "logic/entities/shading/mechanicsobject.h"
#include "logic/entities/shading/olderobjects.h"

#include "bam/projectindex.h"
#include "bam/root.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lbkentities.h"
#include "synchronizer/gatewaytesting.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/zlxclient.h"
#include "zenkot/packets.h"

#include "support/privatebroker.h"
#include "synchronizer/fakecontroller.h"
#include "support/tempenvironment.h"

#include <QDataStream>
#include <QHostAddress>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ShadingTesting;
using namespace GatewayTap;
using Synchronizer::LKiroPacketType;
using Synchronizer::QZlxService;

using DemoSession::demoArchive;
using DemoSession::pathParams;

namespace {

// Milliseconds, used as the ceiling for polling waits that return as soon as their condition
// holds. It must exceed one full travel of the blind: 100 position steps of 216 ms make 21600 ms.
constexpr int longWait = 30000;
// The demo project's shading (tools/demoproject).
enum DemoId { Blind = 235, Curtain = 236, Shutter = 237, OfficeMechanics = 409, OfficeShading = 412, Office = 505 };

// Parses archive bytes into a project tree. The loader gets the address of the bytes, so they have
// to stay alive for the whole call; the returned root is shared data and outlives the loader.
QSharedDataPointer<Bam::Root> readProject(const QByteArray &bytes)
{
    QEventLoop loop;
    Synchronizer::KpzDataLoader loader(&loop, &bytes,
                                       Synchronizer::FirmwarePartFlags(Synchronizer::FirmwareParts::Equipment)
                                           | Synchronizer::FirmwareParts::Hardware | Synchronizer::FirmwareParts::Other,
                                       false);
    // An archive that can't be read gives a null pointer, which callers must test before they
    // dereference it.
    return loader.readArchive() ? loader.root() : QSharedDataPointer<Bam::Root>();
}

} // namespace

// The slots run in the order they are declared and share the fixture: demoStartsValid builds the
// client and model, blindClosesAndTurns and veilsTravelAndStop continue from the state the slot
// before them left, and tolvexBroker takes both down. Moving a slot or running one alone changes
// what it starts from; the two that need the model check m_model first. olderDemo and
// framedController bring their own session.
class TestShadingDemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::TempEnvironment> m_env;
    // Members are destroyed in reverse order, so the model goes before the client it was built on,
    // and the client before the options it ran under. Keep this declaration order.
    std::unique_ptr<OptionsScope> m_options;
    std::unique_ptr<Synchronizer::ZlxClient> m_client;
    std::unique_ptr<DemoModel> m_model;

    // The gateway side of the demo, as opposed to the client objects in m_model. It needs a live
    // m_client, and gives null when the device's entities are of another type, which
    // demoStartsValid rules out before the couples are used.
    LbkEntities *gateway() const { return dynamic_cast<LbkEntities *>(m_client->device()->entities().data()); }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestSupport::TempEnvironment>();
        // A failure here makes QtTest skip the test functions, so none of them has to cope with an
        // empty archive.
        QVERIFY(!demoArchive().isEmpty());
        LbkEntities::install();
    }

    void cleanupTestCase()
    {
        // The model hangs on the client's device and has to go before that device is closed. After
        // tolvexBroker both pointers are already null: reset() then does nothing and the check
        // below skips closeDevice.
        m_model.reset();
        if (m_client)
            m_client->closeDevice(false);
        m_client.reset();
        m_options.reset();
        // The factory is static and would outlast this fixture, so it is cleared once the client
        // is gone.
        QZlxService::setGatewayModelFactory(nullptr);
        m_env.reset();
    }

    // The demo keeps the blind and the curtain in the office's shading
    // group and the shutter in its mechanics group.
    void demoProjectHoldsShading()
    {
        const QSharedDataPointer<Bam::Root> root = readProject(demoArchive());
        QVERIFY(root);
        // value() on a missing id yields an empty string, so an enginery dropped from the project
        // shows up as a failed comparison below and not as a crash.
        QMap<int, QString> kinds;
        for (const auto &enginery : root->engineries)
            kinds.insert(enginery->id, keyOf(enginery->type));
        QCOMPARE(kinds.value(Blind), QStringLiteral("Blind"));
        QCOMPARE(kinds.value(Curtain), QStringLiteral("Curtain"));
        QCOMPARE(kinds.value(Shutter), QStringLiteral("Shutter"));
        QMap<int, QPair<QString, QVector<int>>> groups;
        for (const auto &subginery : root->subgineries) {
            QVector<int> members;
            for (const auto &id : subginery->engineries)
                members << id->value;
            groups.insert(subginery->id, {keyOf(subginery->type), members});
        }
        // Vectors compare in order, so this fixes the sequence as well as the membership: 235
        // before 236.
        QCOMPARE(groups.value(OfficeShading), qMakePair(QStringLiteral("Shading"), QVector<int>{Blind, Curtain}));
        QCOMPARE(groups.value(OfficeMechanics), qMakePair(QStringLiteral("Mechanics"), QVector<int>{Shutter}));
    }

    // The demo through the in-process gateway: the objects take the
    // couples' initial state and become valid.
    void demoStartsValid()
    {
        // The options have to be in force before the client connects, since the connection is what
        // brings up the device and its entities.
        m_options = std::make_unique<OptionsScope>(EntityOptions::Demo, true, false);
        m_client = std::make_unique<Synchronizer::ZlxClient>(nullptr, 2000);
        m_client->connectTo(Synchronizer::ZlxSrcType::EMBEDDED, QStringLiteral(":/Project1"), QString(), 1, false);
        QZlxService *service = m_client->device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        // Non-null here means that the device runs on LbkEntities, which the casts to couples
        // below depend on.
        QVERIFY(gateway());
        QVERIFY(dynamic_cast<BlindCouple_ *>(gateway()->enginery(Blind).data()));
        QVERIFY(dynamic_cast<CurtainCouple_ *>(gateway()->enginery(Curtain).data()));
        QVERIFY(dynamic_cast<ShutterCouple_ *>(gateway()->enginery(Shutter).data()));

        m_model = std::make_unique<DemoModel>(service);
        // The tap is opened before any command goes out, so that the later slots find both the
        // requests and the answers to them recorded.
        QVERIFY(m_model->tap.open());
        auto *blind = m_model->as<BlindObject_>(Blind);
        QVERIFY(blind && m_model->as<CurtainObject_>(Curtain) && m_model->as<ShutterObject_>(Shutter));
        auto group = m_model->entities->subginery(OfficeShading).dynamicCast<ShadingObject>();
        QVERIFY(group);
        QVERIFY(group->hasBlinds());
        // QCOMPARE wants both sides of one type, hence the cast to the base pointer. It compares
        // identity: the group must hold the very object the model hands out, not an equal one.
        QCOMPARE(group->blinds().value(0).data(), static_cast<EngineryObject *>(blind));
        for (int id : {Blind, Curtain, Shutter})
            QTRY_VERIFY2_WITH_TIMEOUT(m_model->entities->findEnginery(id)->isValid(), qPrintable(QString::number(id)),
                                      longWait);
        // Angles count in hundredths of a degree here: olderDemo reads the same starting position
        // as -90. Levels are scaled likewise, with 10000 for fully closed.
        QCOMPARE(blind->positionAngle()->value().toInt(), -9000);
        QCOMPARE(blind->motion()->value().toInt(), int(MotionState::Stopped));
    }

    // The one full travel: close() and a CCW turn at once. Acknowledged 10
    // ms ahead, Closing with the request id 5 ms after, a position every 216
    // ms to 10000 and Stopped; the slats turn from -9000 to 9000 in 180
    // items of their own. Then a Close at 10000 reports nothing.
    void blindClosesAndTurns()
    {
        QVERIFY(m_model);
        TapSession &tap = m_model->tap;
        auto *blind = m_model->as<BlindObject_>(Blind);
        QVector<int> levels;
        connect(blind->positionLevel(), &IStoredChannelProp::updated, this,
                [&] { levels << blind->positionLevel()->value().toInt(); });
        // Drops what was heard during start-up; otherwise the initial states would count towards
        // the sizes and value lists below.
        tap.heard.clear();

        blind->close();
        // Copied right after close(), because the next request becomes the last one sent.
        const TapSession::Sent close = tap.sent.last();
        QCOMPARE(close.classId, int(C::Blind_Motion));
        blind->rotatePlus();
        const TapSession::Sent turn = tap.sent.last();
        QCOMPARE(turn.classId, int(C::Blind_Rotation));

        // Two reports per engine are the start and the final Stopped; acknowledgements are not
        // among them. Motion and turn overlap, so one wait covers both.
        QTRY_VERIFY_WITH_TIMEOUT(tap.of(Blind, C::Blind_Motion).size() == 2
                                     && tap.of(Blind, C::Blind_Rotation).size() == 2,
                                 longWait);
        // The tap having heard Stopped does not prove that the object has taken it, so the object
        // gets a short wait of its own.
        QTRY_COMPARE_WITH_TIMEOUT(blind->motion()->value().toInt(), int(MotionState::Stopped), 2000);

        // With true as third argument the tap returns the acknowledgements, without it the
        // reports. Both carry the same class id, so mixing them up would spoil the counts.
        const auto acks = tap.of(Blind, C::Blind_Motion, true);
        QCOMPARE(acks.size(), 1);
        QCOMPARE(acks[0].key, close.key);
        // Measured from the sending to the stamp inside the acknowledgement, not to its arrival.
        // The stamp lies at least 10 ms after the request; the upper bound leaves room for a slow
        // machine.
        const qint64 ackAhead = close.at.msecsTo(acks[0].stamp);
        QVERIFY2(ackAhead >= 10 && ackAhead < 500, qPrintable(QString::number(ackAhead)));

        const auto motion = tap.of(Blind, C::Blind_Motion);
        QCOMPARE(valuesOf(motion), (QJsonArray{"Closing", "Stopped"}));
        QCOMPARE(motion[0].key, close.key);
        // The blind stopped because it reached its end, not because it was asked to, so there is
        // no request id to carry. Compare the curtain in veilsTravelAndStop, whose Stopped has the
        // id of stop().
        QVERIFY(motion[1].key.isNull());
        // The lower bound is 4 and not 5, as the stamps are compared in whole milliseconds and may
        // lose one to rounding.
        const qint64 after = acks[0].stamp.msecsTo(motion[0].stamp);
        QVERIFY2(after >= 4 && after < 100, qPrintable(QString::number(after)));

        const auto positions = tap.of(Blind, C::Blind_PositionLevel);
        // The starting level 0 is not reported: the list runs 100, 200 and so on to 10000, which
        // makes 100 items.
        QCOMPARE(valuesOf(positions), steps(100, 10000, 100));
        for (const auto &one : positions)
            QVERIFY(one.key.isNull());
        // The first position comes one step after Closing, not together with it, hence a lower
        // bound just under 216 ms.
        const qint64 first = motion[0].stamp.msecsTo(positions.first().stamp);
        QVERIFY2(first >= 200 && first < 700, qPrintable(QString::number(first)));
        verifyCadence(positions, 216);
        // The end position may share its stamp with Stopped but must not come later, or a listener
        // would see the blind move after it had stopped.
        QVERIFY(positions.last().stamp <= motion[1].stamp);

        QCOMPARE(valuesOf(tap.of(Blind, C::Blind_Rotation)), (QJsonArray{"CCW", "Stopped"}));
        QCOMPARE(tap.of(Blind, C::Blind_Rotation)[0].key, turn.key);
        const auto angles = tap.of(Blind, C::Blind_PositionAngle);
        // From -8900, since the starting angle is not reported either: (9000 + 8900) / 100 + 1 =
        // 180 items.
        QCOMPARE(valuesOf(angles), steps(-8900, 9000, 100));
        // 180 steps of 120 ms are 21600 ms, exactly as long as the 100 steps of 216 ms for the
        // level, so the two engines finish at about the same time.
        verifyCadence(angles, 120);

        // The object shows what was reported, every step of it.
        QCOMPARE(levels.size(), 100);
        QCOMPARE(levels.last(), 10000);
        QCOMPARE(blind->positionLevel()->state(), StoreType::IsValid);
        QCOMPARE(blind->positionAngle()->value().toInt(), 9000);
        QVERIFY(blind->isValid() && !blind->isMoving());

        // Closed already: acknowledged, announced, nothing reported.
        auto couple = gateway()->enginery(Blind);
        // Watches the couple itself, because a request that changes nothing leaves no report for
        // the tap. The second argument of the signal is the request id as bytes.
        QSignalSpy announced(couple.data(), &IEquipment::stateChanged);
        tap.heard.clear();
        blind->close();
        const QUuid again = m_model->lastKey();
        QTRY_COMPARE_WITH_TIMEOUT(tap.of(Blind, C::Blind_Motion, true).size(), 1, 5000);
        QCOMPARE(tap.of(Blind, C::Blind_Motion, true)[0].key, again);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.at(0).at(1).toByteArray(), again.toByteArray());
        // Absence can only be shown by waiting. In the travel above Closing came about 5 ms after
        // the acknowledgement and the first position about 216 ms later, so 400 ms would have let
        // both through.
        QTest::qWait(400);
        QCOMPARE(tap.of(Blind, C::Blind_Motion).size(), 0);
        QCOMPARE(tap.of(Blind, C::Blind_PositionLevel).size(), 0);
    }

    // A shutter sent to 5000 closes half way in 50 steps; a curtain stopped
    // 100 ms into its motion stops at once with the stop's id, and after a
    // stop at 3000 its couple's snapshot reports Stopped and 3000.
    void veilsTravelAndStop()
    {
        QVERIFY(m_model);
        TapSession &tap = m_model->tap;
        auto *shutter = m_model->as<ShutterObject_>(Shutter);
        auto *curtain = m_model->as<CurtainObject_>(Curtain);
        tap.heard.clear();

        // Setting the level sends a request just as close() does. Its id is fetched at once,
        // before the curtain's close replaces it as the last key.
        shutter->positionLevel()->setValue(5000);
        const QUuid target = m_model->lastKey();
        curtain->close();
        // Long enough for Closing to be reported, short enough to stop before the first position
        // step: no level is expected below, and the curtain stays at 0.
        QTest::qWait(100);
        curtain->stop();
        const QUuid stop = m_model->lastKey();

        QTRY_COMPARE_WITH_TIMEOUT(tap.of(Curtain, C::Curtain_Motion).size(), 2, longWait);
        const auto curtainMotion = tap.of(Curtain, C::Curtain_Motion);
        QCOMPARE(valuesOf(curtainMotion), (QJsonArray{"Closing", "Stopped"}));
        QCOMPARE(curtainMotion[1].key, stop);
        QTRY_COMPARE_WITH_TIMEOUT(curtain->motion()->value().toInt(), int(MotionState::Stopped), 5000);
        QCOMPARE(tap.of(Curtain, C::Curtain_PositionLevel).size(), 0);
        QCOMPARE(curtain->positionLevel()->value().toInt(), 0);

        curtain->positionLevel()->setValue(3000);
        // heard was not cleared in between, so the first Closing and Stopped still count: two from
        // before plus two from this travel make four.
        QTRY_COMPARE_WITH_TIMEOUT(tap.of(Curtain, C::Curtain_Motion).size(), 4, longWait);
        // The interrupted travel added no positions, so these 30 items come from the second one
        // alone.
        QCOMPARE(valuesOf(tap.of(Curtain, C::Curtain_PositionLevel)), steps(100, 3000, 100));
        QVector<Zenkot::SynItem *> snapshot = gateway()->enginery(Curtain)->stateItems();
        RecordingManager taken;
        taken.send(snapshot);
        // The snapshot must hold exactly these two items in this order, motion before level.
        QCOMPARE(states(taken), (QStringList{R"(1110201 "Stopped")", "1110202 3000"}));

        // The shutter has been travelling alongside the curtain since the start of this slot and
        // may be done by now, in which case the wait ends at once.
        QTRY_COMPARE_WITH_TIMEOUT(tap.of(Shutter, C::Shutter_Motion).size(), 2, longWait);
        const auto shutterMotion = tap.of(Shutter, C::Shutter_Motion);
        QCOMPARE(valuesOf(shutterMotion), (QJsonArray{"Closing", "Stopped"}));
        QCOMPARE(shutterMotion[0].key, target);
        QCOMPARE(valuesOf(tap.of(Shutter, C::Shutter_PositionLevel)), steps(100, 5000, 100));
        QTRY_COMPARE_WITH_TIMEOUT(shutter->positionLevel()->value().toInt(), 5000, 5000);
        QVERIFY(shutter->isValid());
    }

    // On a Tolvex broker: close() goes out as a set item on the blind's
    // motion topic; with the group shown, states published on the group's
    // state topics and on the blind's reach their objects.
    void tolvexBroker()
    {
        // The in-process gateway is not used beyond this point, and nothing later in the class
        // builds it again.
        m_model.reset();
        if (m_client)
            m_client->closeDevice(false);
        m_client.reset();
        m_options = std::make_unique<OptionsScope>(EntityOptions::MQTT, false, true);
        Synchronizer::SessionOptions::setProvider([] {
            Synchronizer::SessionOptions options;
            options.projectSrc = Synchronizer::SessionOptions::MQTT;
            options.useTolvexProto = true;
            return options;
        });
        // QVERIFY and QCOMPARE leave the function when they fail. The guard resets the static
        // provider on those paths too, so it can't leak into the next slot.
        auto resetSession = qScopeGuard([] { Synchronizer::SessionOptions::setProvider(nullptr); });
        QTemporaryDir dir;
        const QString archive = dir.filePath("demo.kpz");
        {
            // The inner block closes the file, and so flushes it, before the publisher is told to
            // read it by name.
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(demoArchive());
        }
        TestSupport::PrivateBroker broker;
        QVERIFY(broker.start());
        // Published with -r, so the broker keeps the project and hands it to the session, which
        // subscribes only later.
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-f", archive, "-r"}));
        QProcess sub;
        sub.setProcessChannelMode(QProcess::MergedChannels);
        // -v prints the topic in front of the payload, which is what lets the search further down
        // match a topic followed by an opening brace.
        sub.start("mosquitto_sub", broker.clientArguments() + QStringList{"-v", "-t", "Tolvex/Set/#"});
        QVERIFY(sub.waitForStarted());
        auto stopSub = qScopeGuard([&sub] {
            sub.kill();
            sub.waitForFinished();
        });

        Synchronizer::LKiroSession session;
        QSharedPointer<FRLEntities> entities;
        // Runs when the session has fetched the project. If the load or the parse fails, entities
        // stays null and the wait after kpzStart runs into its timeout.
        QObject::connect(&session, &Synchronizer::LKiroSession::kpzLoaded, &session,
                         [&](const QByteArray &data, bool ok) {
                             QSharedDataPointer<Bam::Root> root;
                             if (ok)
                                 root = readProject(data);
                             if (!root)
                                 return;
                             // As the UI session does: topics name the loaded project.
                             session.mqttManager()->setProjectId(root->projectId());
                             const Bam::ProjectIndex index(root, QString());
                             entities = QSharedPointer<FRLEntities>::create(&session, nullptr, nullptr,
                                                                            root->projectId());
                             entities->build(*root, index);
                         });
        QByteArray block;
        {
            // QDataStream stores neither names nor types here, so order and width of the fields
            // are the whole contract with the code that reads the block.
            QDataStream stream(&block, QIODevice::WriteOnly);
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(Synchronizer::ProjectType::broker, block, QString());
        // Both conditions are needed: the session's readiness says nothing about whether the
        // handler above managed to build the entities.
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && entities, longWait);
        auto *blind = dynamic_cast<BlindObject_ *>(entities->findEnginery(Blind));
        QVERIFY(blind);
        auto group = entities->subginery(OfficeShading).dynamicCast<ShadingObject>();
        QVERIFY(group);

        QByteArray published;
        blind->close();
        // readAll() empties the process's buffer, so the pieces are collected in published; a line
        // that arrives in two reads is still found.
        QTRY_VERIFY_WITH_TIMEOUT((published += sub.readAll()).contains("Tolvex/Set/1/Equipment/Blind/235/Motion {"),
                                 longWait);
        QVERIFY2(published.contains("\"value\":\"Close\""), published.constData());

        group->activate();
        // The group's topics are named after the location, the office with id 505, and not after
        // the subginery's own id 412.
        QCOMPARE(group->stateTopics(1, {}), QStringList{"Tolvex/State/1/Location/505/Shading/#"});
        // Published until the subscription is in place.
        const auto publishUntil = [&broker](const QString &topic, int value, const std::function<bool()> &arrived) {
            const QByteArray state = QStringLiteral(R"({"timestamp":"2026-03-01T10:00:00.000","value":%1})")
                                         .arg(value)
                                         .toUtf8();
            // A message sent without -r is lost if nobody has subscribed yet, so it is repeated
            // every 300 ms until it shows in the object or longWait is over. A publish that fails
            // ends the loop at once.
            QElapsedTimer clock;
            clock.start();
            while (!arrived() && clock.elapsed() < longWait) {
                if (!broker.publish({"-t", topic, "-m", state}))
                    return false;
                QTest::qWait(300);
            }
            return arrived();
        };
        // 4200 here and 3700 for the blind differ from each other and from 0, so neither check can
        // pass on a default or on the other one's value.
        QVERIFY(publishUntil("Tolvex/State/1/Location/505/Shading/PositionLevel", 4200,
                             [&] { return group->positionLevel()->value().toInt() == 4200; }));
        QCOMPARE(group->positionLevel()->state(), StoreType::IsValid);
        QVERIFY(publishUntil("Tolvex/State/1/Equipment/Blind/235/PositionLevel", 3700,
                             [&] { return blind->positionLevel()->value().toInt() == 3700; }));
        QCOMPARE(blind->positionLevel()->state(), StoreType::IsValid);
        // Teardown runs from the inside out: the group is deactivated and released, then the
        // entities go, and the session they were created on stops last.
        group->deactivate();
        group.clear();
        entities.reset();
        session.kpzStop();
    }

    // Without JSON packets the demo builds the older objects and couples:
    // the snapshot makes them valid, the mechanics group too once it is
    // activated, and a close travels in whole percent until stopped.
    void olderDemo()
    {
        // The second argument is false here and true in demoStartsValid. With it false the project
        // yields BlindObject and its siblings in place of the types with a trailing underscore.
        OptionsScope scope(EntityOptions::Demo, false, false);
        Synchronizer::SessionOptions::setProvider([] { return Synchronizer::SessionOptions(); });
        Synchronizer::LKiroSession session;
        DemoSession::ClientModel model(session);
        session.kpzStart(Synchronizer::ProjectType::embedded, pathParams(QStringLiteral(":/Project1")), QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);
        auto *blind = model.as<BlindObject>(Blind);
        QVERIFY(blind && model.as<CurtainObject>(Curtain) && model.as<ShutterObject>(Shutter));
        for (int id : {Blind, Curtain, Shutter})
            QTRY_VERIFY2_WITH_TIMEOUT(model.object(id)->isValid(), qPrintable(QString::number(id)), longWait);
        // The same starting state as in demoStartsValid, told through separate flags: open, at
        // rest, slats at the minus end.
        QVERIFY(blind->isOpenedNow() && blind->isStoppedNow() && blind->isRotatedMinusNow());
        QCOMPARE(blind->rotationAngle()->value(), QVariant(-90));

        auto mechanics = model.entities->subginery(OfficeMechanics).dynamicCast<MechanicsObject>();
        QVERIFY(mechanics);
        // The group does not become valid just because its shutter is; it takes no state until it
        // is activated.
        QVERIFY(!mechanics->isValid());
        mechanics->activate();
        QTRY_VERIFY_WITH_TIMEOUT(mechanics->isValid(), longWait);
        QCOMPARE(mechanics->isOpened()->value(), QVariant(true));
        QCOMPARE(mechanics->isStopped()->value(), QVariant(true));

        blind->close();
        QTRY_VERIFY_WITH_TIMEOUT(blind->isClosingNow(), longWait);
        QVERIFY(blind->isMoving());
        // Two whole percent show that the level really advances and leave the travel far from its
        // end, so the stop below still catches the blind moving.
        QTRY_VERIFY_WITH_TIMEOUT(blind->closenessLevel()->value().toInt() >= 2, longWait);
        QVERIFY(!blind->isOpenedNow());
        blind->stop();
        QTRY_VERIFY_WITH_TIMEOUT(blind->isStoppedNow() && !blind->isMoving(), longWait);
        // Where exactly it stops depends on timing, so only the open range between the two ends is
        // checked.
        const int level = blind->closenessLevel()->value().toInt();
        QVERIFY(level > 0 && level < 100);

        // The mechanics group closes its shutter, and says so when it is.
        mechanics->close();
        auto *shutter = model.as<ShutterObject>(Shutter);
        // First the shutter, then the group: the group's stopped flag follows what its member
        // reports.
        QTRY_VERIFY_WITH_TIMEOUT(shutter->isClosingNow(), longWait);
        QTRY_COMPARE_WITH_TIMEOUT(mechanics->isStopped()->value(), QVariant(false), longWait);
        mechanics->stop();
        QTRY_VERIFY_WITH_TIMEOUT(shutter->isStoppedNow(), longWait);
        QTRY_COMPARE_WITH_TIMEOUT(mechanics->isStopped()->value(), QVariant(true), longWait);
        mechanics->deactivate();

        // Reloaded: the old blind's registrations went with it, and a state
        // for its key reaches the new blind only.
        mechanics.clear();
        model.entities.clear();
        // A key joins the enginery's id and a variable number. Variable 1 of the blind is its
        // opening state, as the check on the reloaded object shows.
        const quint32 opening = Synchronizer::VariableManager::makeKey(Blind, 1);
        {
            // The registry is read under the manager's mutex. The block lets go of it before
            // model.build(), whose new objects register with the same manager.
            QMutexLocker lock(session.variableManager()->mutex());
            QVERIFY(!session.variableManager()->processor(opening));
        }
        model.build(demoArchive());
        auto *reloaded = model.as<BlindObject>(Blind);
        QVERIFY(reloaded);
        {
            Synchronizer::Value value;
            value.setBool(true);
            QMutexLocker lock(session.variableManager()->mutex());
            // The registry holds interface pointers, so the object is cast to that base before the
            // two addresses are compared.
            QCOMPARE(session.variableManager()->processor(opening),
                     static_cast<Synchronizer::IVariableProcessor *>(reloaded));
            // Hands the state in directly, as if it had been received, with the mutex still held.
            // The object is queried only after the block has released it.
            session.variableManager()->receiveVariable(Synchronizer::Variable(opening, value));
        }
        QVERIFY(reloaded->isOpeningNow());
        model.entities.clear();
        session.kpzStop();
        Synchronizer::SessionOptions::setProvider(nullptr);
    }

    // A framed controller gets close() as variable 3 of the blind and its
    // closing state and level reach the object.
    void framedController()
    {
        OptionsScope scope(EntityOptions::Nesk, false, false);
        Synchronizer::SessionOptions::setProvider([] {
            Synchronizer::SessionOptions options;
            options.projectSrc = Synchronizer::SessionOptions::Nesk;
            return options;
        });
        // Declared before the session so that it is destroyed after it; the session never outlives
        // the controller it talks to.
        FakeKiro::Controller controller;
        controller.archive = demoArchive();
        controller.archiveHash = 4322;
        Synchronizer::LKiroSession session;
        DemoSession::ClientModel model(session);
        QByteArray block;
        {
            // The cast fixes the port at two bytes. A port above 32767 keeps its bits but is
            // written as a negative number: 40000 goes out as -25536.
            QDataStream stream(&block, QIODevice::WriteOnly);
            stream << QHostAddress(QHostAddress::LocalHost) << qint16(controller.port()) << false;
        }
        session.kpzStart(Synchronizer::ProjectType::server, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);
        auto *blind = model.as<BlindObject>(Blind);
        QVERIFY(blind);

        blind->close();
        QTRY_COMPARE_WITH_TIMEOUT(controller.ofType(FakeKiro::COMMAND_REQ).size(), 1, longWait);
        const QVariantMap command = controller.ofType(FakeKiro::COMMAND_REQ).first().variables.first();
        QCOMPARE(command.value("key").toUInt(), Synchronizer::VariableManager::makeKey(Blind, 3));
        QCOMPARE(command.value("value"), QVariant(true));
        // Sending the command does not change the object. It shows closing only once the
        // controller has reported it, which happens next.
        QVERIFY(!blind->isClosingNow());

        // The 2 matches the two variables that follow: number 4 is the closing state and number 9
        // the level in whole percent.
        controller.send(FakeKiro::Frame(controller.nextSeq(), FakeKiro::STATE_IND)
                            .int32(2)
                            .boolVariable(Synchronizer::VariableManager::makeKey(Blind, 4), true)
                            .intVariable(Synchronizer::VariableManager::makeKey(Blind, 9), 40));
        QTRY_VERIFY_WITH_TIMEOUT(blind->isClosingNow(), longWait);
        QTRY_COMPARE_WITH_TIMEOUT(blind->closenessLevel()->value(), QVariant(40), longWait);
        model.entities.clear();
        session.kpzStop();
        Synchronizer::SessionOptions::setProvider(nullptr);
    }
};

#include "support/testmain.h"
// The moc include after this is needed because the Q_OBJECT class is declared in a source file and
// not in a header.
PAVIK_TEST_GUILESS_MAIN(TestShadingDemo)
#include "tst_shadingdemo.moc"
