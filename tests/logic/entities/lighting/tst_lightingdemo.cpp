// Lamps and sensors end to end: the client-side objects of the embedded demo
// project against the real controller session, answered by the demo couples
// behind the in-process gateway service; then against a private mosquitto
// speaking the Tolvex protocol, and against a controller on loopback TCP.
#include "../charttesting.h"
#include "../demosession.h"
#include "lightingtesting.h"

#include "app/monotonicclock.h"
#include "bam/projectindex.h"
#include "bam/root.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/lighting/dimminglightobject.h"
#include "logic/entities/lighting/dynamiclightobject.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/lighting/lightingsubgineryobject.h"
#include "logic/entities/lighting/rgbwlightobject.h"
#include "logic/entities/lighting/rgblightobject.h"
#include "logic/entities/lighting/sensorobjects.h"
#include "logic/entities/lighting/tunablewhitelightobject.h"
#include "synchronizer/droppedvalues.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"
#include "zenkot/itemfactories.h"

#include "support/messagecapture.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"
#include "synchronizer/fakecontroller.h"

#include <QDataStream>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace LightingTesting;
using Synchronizer::LKiroSession;
using Synchronizer::ProjectType;
using Synchronizer::SessionOptions;

// QTest keeps the values of a Protocol column in QVariants, so addColumn and QFETCH need the type
// declared to the meta-type system. The macro specialises a Qt template and so has to stand
// outside any namespace.
Q_DECLARE_METATYPE(LightingTesting::Protocol)

using DemoSession::demoArchive;
using DemoSession::pathParams;

namespace {

// Upper bound in milliseconds for each wait. The QTRY macros poll and go on as soon as their
// condition holds, so the full 20 seconds are spent only by a test that is about to fail.
constexpr int longWait = 20000;
// The demo project's engineries (tools/demoproject).
enum DemoId {
    Dimmer = 201,
    CeilingLight = 202,
    TunableWhite = 203,
    LightSensor = 204,
    PresenceSensor = 205,
    RgbStrip = 211,
    RgbSpots = 212,
    WallWasher = 213,
    FacadeLight = 214,
    ExitLight = 215,
    OpenSpaceArea = 206,
    // Unlike the ids above, this one belongs to a subginery: it is looked up with
    // entities->subginery(), while the others go through object(), as() or channel().
    OpenSpaceLighting = 401,
};

// The demo's live model, with the lamps' channels by property name.
struct ClientModel : DemoSession::ClientModel
{
    using DemoSession::ClientModel::ClientModel;
    // The id must name a loaded object, because the result of object() is dereferenced at once. A
    // name that is no property gives an invalid QVariant, and value() turns that into a null
    // pointer.
    IStoredChannelProp *channel(int id, const char *name) const
    {
        return object(id)->property(name).value<IStoredChannelProp *>();
    }
};

// Colours are compared as text, so a failing QCOMPARE prints all four components at once. They are
// the channel's own units, where full scale is 10000, not the 0..255 of QColor.
QString rgbw(const QVariant &value)
{
    const QRGBWhite c = value.value<QRGBWhite>();
    return QStringLiteral("%1,%2,%3,%4").arg(c.r()).arg(c.g()).arg(c.b()).arg(c.w());
}

QString rgb(const QVariant &value)
{
    const QRGBBase c = value.value<QRGBBase>();
    return QStringLiteral("%1,%2,%3").arg(c.r()).arg(c.g()).arg(c.b());
}

} // namespace

class TestLightingDemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<DemoSession::Environment> m_demo;

private slots:
    void initTestCase()
    {
        m_demo = std::make_unique<DemoSession::Environment>();
        QVERIFY(!demoArchive().isEmpty());
    }

    void cleanupTestCase() { m_demo.reset(); }

    // QTest calls this after each data row, also when an assertion has returned early from the
    // test. Options providers installed by one row therefore cannot leak into the next, which a
    // reset at the end of the test body could not promise.
    void cleanup() { DemoSession::Environment::resetOptions(); }

    // Every kind of the demo project: a command comes back from its couple as
    // the new state, and every lamp is valid.
    void demoAnswersEveryKind_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::newRow("items") << Protocol::Items;
        QTest::newRow("variables") << Protocol::Variables;
    }

    void demoAnswersEveryKind()
    {
        QFETCH(Protocol, protocol);
        ProtocolScope scope(protocol);
        // Protocol and session options are set before the session and the model are constructed.
        // The session is declared ahead of the model that refers to it, so on an early return from
        // a failed check the model is destroyed first.
        SessionOptions::setProvider([] { return SessionOptions(); });
        LKiroSession session;
        ClientModel model(session);
        DemoSession::startDemo(session);
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);

        const QVector<int> lamps{Dimmer,   CeilingLight, TunableWhite, LightSensor, PresenceSensor,
                                 RgbStrip, RgbSpots,     WallWasher,   FacadeLight, ExitLight};
        // Existence is checked in a pass of its own, because the validity loop below dereferences
        // each object. A missing id then fails here with its number instead of crashing.
        for (int id : lamps)
            QVERIFY2(model.object(id), qPrintable(QString::number(id)));
        // The initial state of every couple makes every object valid.
        for (int id : lamps)
            QTRY_VERIFY2_WITH_TIMEOUT(model.object(id)->isValid(), qPrintable(QString::number(id)), longWait);

        // The dimmer at 50: the state comes back 40 ms ahead of the couple's handling.
        auto *dimmer = model.as<DimmingLightObject>(Dimmer);
        // The target must differ from the present level, or the wait below would succeed before
        // the couple has answered: a dimmer at 50 is sent to 60, one at any other level to 50.
        const quint8 level = dimmer->currentLevel() == 50 ? 60 : 50;
        const QDateTime sent = QDateTime::currentDateTime();
        dimmer->setLevel(level, true);
        QTRY_COMPARE_WITH_TIMEOUT(dimmer->currentLevel(), level, longWait);
        const QDateTime arrived = QDateTime::currentDateTime();
        QCOMPARE(model.channel(Dimmer, "level")->state(), StoreType::IsValid);
        // The lower bound holds because sent is taken before setLevel, the upper one because
        // arrived is taken after the value was seen. A command sent at 12:00:00.000 must therefore
        // carry a stamp from 12:00:00.040 up to the moment of arrival.
        if (protocol == Protocol::Items) {
            const QDateTime stamp = dimmer->level()->stored().timestamp();
            QVERIFY2(stamp >= sent.addMSecs(40) && stamp <= arrived, qPrintable(stamp.toString(Qt::ISODateWithMs)));
        }

        // Switches toggle on what the couple reported.
        for (int id : {CeilingLight, ExitLight}) {
            // The cast goes sideways from the object's class to the lamp interface, so lamps of
            // different classes share one loop. The state before the call is kept because the
            // expected result is its opposite: a lamp reported on has to go off.
            auto *light = dynamic_cast<ILightingObject *>(model.object(id));
            const bool was = light->isOn();
            light->switchOn(true);
            QTRY_VERIFY2_WITH_TIMEOUT(light->isOn() != was, qPrintable(QString::number(id)), longWait);
        }
        for (int id : {LightSensor, PresenceSensor}) {
            auto *sensor = dynamic_cast<ISensorObject *>(model.object(id));
            // A sensor that was already on would satisfy the wait below without turnOn() having
            // done anything, so the starting state is part of the test.
            QVERIFY(sensor->isOff());
            sensor->turnOn();
            QTRY_VERIFY2_WITH_TIMEOUT(sensor->isOn(), qPrintable(QString::number(id)), longWait);
        }

        // The couple keeps the temperature within 2700..6500.
        auto *white = model.as<TunableWhiteLightObject>(TunableWhite);
        // One run takes one of two paths, depending on the starting temperature. At 3000 the
        // request is 9000 and the couple's upper limit brings back 6500; from anywhere else the
        // request is 3000, which lies within the limits and comes back unchanged.
        const bool at3000 = white->currentTemperature() == 3000;
        white->setColor(at3000 ? 9000 : 3000);
        const quint16 temperature = at3000 ? 6500 : 3000;
        QTRY_COMPARE_WITH_TIMEOUT(white->currentTemperature(), temperature, longWait);

        auto *dynamic = model.as<DynamicLightObject>(FacadeLight);
        const quint8 index = dynamic->currentIndex() == 1 ? 2 : 1;
        dynamic->setIndex(index);
        QTRY_COMPARE_WITH_TIMEOUT(dynamic->currentIndex(), index, longWait);

        // Colours: the simple strip takes the hue, the combined spots go dark on black.
        model.as<RgbLightObject>(RgbStrip)->setColor(QColor(255, 0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(rgb(model.channel(RgbStrip, "color")->value()), QStringLiteral("10000,0,0"),
                                  longWait);
        auto *spots = model.as<RgbLightObject>(RgbSpots);
        QVERIFY(!spots->isSimple());
        spots->setColor(QColor(0, 0, 0));
        QTRY_VERIFY_WITH_TIMEOUT(spots->isOff(), longWait);
        QCOMPARE(rgb(model.channel(RgbSpots, "color")->value()), QStringLiteral("0,0,0"));
        // Both parts are scaled from 0..255 to 0..10000. Red 255 becomes 10000, and white 128
        // becomes 128 * 10000 / 255 = 5019.6, rounded to 5020.
        model.as<RgbwLightObject>(WallWasher)->setColorAndWhite(QColor(255, 0, 0), 128);
        QTRY_COMPARE_WITH_TIMEOUT(rgbw(model.channel(WallWasher, "color")->value()),
                                  QStringLiteral("10000,0,0,5020"), longWait);

        for (int id : lamps)
            QVERIFY2(model.object(id)->isValid(), qPrintable(QString::number(id)));
        // The model lets go of the entities before the session is stopped; the other tests of this
        // class end in the same order.
        model.entities.clear();
        session.kpzStop();
    }

    // The open space's area and lighting subginery against their couples:
    // controller values, the group switches, a scene, and the areas' state.
    void demoLightingGroup_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::newRow("items") << Protocol::Items;
        QTest::newRow("variables") << Protocol::Variables;
    }

    void demoLightingGroup()
    {
        QFETCH(Protocol, protocol);
        ProtocolScope scope(protocol);
        SessionOptions::setProvider([] { return SessionOptions(); });
        LKiroSession session;
        ClientModel model(session);
        DemoSession::startDemo(session);
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);

        // The area speaks items whatever the protocol.
        auto *area = model.as<LightingAreaObject>(OpenSpaceArea);
        QVERIFY(area);
        QTRY_VERIFY_WITH_TIMEOUT(area->isValid(), longWait);
        QTRY_COMPARE_WITH_TIMEOUT(area->profiles()->state(), StoreType::IsValid, longWait);
        QCOMPARE(area->profiles()->value().toJsonObject().value("Profile1").toObject().value("HoldTime").toInt(), 600);
        QTRY_COMPARE_WITH_TIMEOUT(area->tuningSpeed()->value().toDouble(), 500.0, longWait);
        // As with the dimmer, the new target is picked to differ from the stored one: 250 becomes
        // 300, anything else becomes 250. Otherwise the timestamp check below could read an old
        // report.
        const quint16 target = area->tarLuminosity()->stored().value == 250 ? 300 : 250;
        const QDateTime sent = QDateTime::currentDateTime();
        area->tarLuminosity()->setValue(target);
        QTRY_COMPARE_WITH_TIMEOUT(area->tarLuminosity()->stored().value, target, longWait);
        // The area couple stamps its report 1200 ms after handling the set. Since sent was taken
        // before setValue, the stamp cannot lie earlier than sent plus 1200 ms.
        QVERIFY(area->tarLuminosity()->stored().timestamp() >= sent.addMSecs(1200));

        auto group = model.entities->subginery(OpenSpaceLighting).dynamicCast<LightingObject>();
        QVERIFY(group);
        QVERIFY(group->hasLights() && group->hasLightingAreas());
        QCOMPARE(group->dimmingLights().size(), size_t(1));
        // Activation comes before the waits on the group's derived state, and deactivate() at the
        // end of the test is its counterpart.
        group->activate();
        QTRY_COMPARE_WITH_TIMEOUT(group->isLightAreasOn(), OnOffState::Off, longWait);
        QTRY_COMPARE_WITH_TIMEOUT(group->on()->state(), StoreType::IsValid, longWait);

        const QVector<int> lamps{Dimmer, CeilingLight, TunableWhite};
        const auto lamp = [&model](int id) { return dynamic_cast<ILightingObject *>(model.object(id)); };
        group->on()->setValue(true);
        QTRY_VERIFY_WITH_TIMEOUT(group->on()->value().toBool(), longWait);
        for (int id : lamps)
            QTRY_VERIFY2_WITH_TIMEOUT(lamp(id)->isOn(), qPrintable(QString::number(id)), longWait);
        group->off()->setValue(true);
        QTRY_VERIFY_WITH_TIMEOUT(group->off()->value().toBool(), longWait);
        for (int id : lamps)
            QTRY_VERIFY2_WITH_TIMEOUT(!lamp(id)->isOn(), qPrintable(QString::number(id)), longWait);
        // on and off report what the lamps do and not which command came last: once all lamps are
        // off, on has to read false although true was written to it before.
        QVERIFY(!group->on()->value().toBool());

        // Scene 1 keeps the dimmer at 50 while the others are off.
        auto *dimmer = model.as<DimmingLightObject>(Dimmer);
        dimmer->setLevel(50, true);
        QTRY_COMPARE_WITH_TIMEOUT(dimmer->currentLevel(), quint8(50), longWait);
        // Writing false to a scene channel stores the scene and writing true recalls it. The
        // dimmer was brought to 50 first, so the stored level is known, and the channel then reads
        // true because the lamps match what was just stored.
        group->scene1On()->setValue(false);
        QTRY_VERIFY_WITH_TIMEOUT(group->scene1On()->value().toBool(), longWait);
        dimmer->setLevel(80, true);
        QTRY_COMPARE_WITH_TIMEOUT(dimmer->currentLevel(), quint8(80), longWait);
        // Moving the dimmer from the stored 50 to 80 takes the lamps out of the scene. This wait
        // has to come before the recall: while the channel still read true, the last check for
        // true would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!group->scene1On()->value().toBool(), longWait);
        group->scene1On()->setValue(true);
        QTRY_COMPARE_WITH_TIMEOUT(dimmer->currentLevel(), quint8(50), longWait);
        QTRY_VERIFY_WITH_TIMEOUT(group->scene1On()->value().toBool(), longWait);

        // The areas follow their own switch.
        group->turnLightAreasOn(true);
        QTRY_COMPARE_WITH_TIMEOUT(group->isLightAreasOn(), OnOffState::On, longWait);
        group->deactivate();
        group.clear();
        model.entities.clear();
        session.kpzStop();
    }

    // The open space's power chart for a Reviewer: the history requests pass
    // as reads, the couple's candles fill the writer, live power reaches the
    // tail and the economy of the window is reported.
    void demoPowerChart_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::newRow("items") << Protocol::Items;
        QTest::newRow("variables") << Protocol::Variables;
    }

    void demoPowerChart()
    {
        QFETCH(Protocol, protocol);
        const bool items = protocol == Protocol::Items;
        // The provider may be called as long as it is installed, so the flag is captured by value.
        // A reference would point at a local of this test function.
        EntityOptions::setProvider([items] {
            EntityOptions options;
            options.projectSrc = EntityOptions::Demo;
            options.useJSONPacketsInDemo = items;
            options.interfaceV5 = false;
            return options;
        });
        SessionOptions::setProvider([] { return SessionOptions(); });
        LKiroSession session;
        ClientModel model(session);
        DemoSession::startDemo(session);
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);
        auto group = model.entities->subginery(OpenSpaceLighting).dynamicCast<LightingObject>();
        QVERIFY(group);
        // Requests go to the group's device id (its location's, in the demo).
        Synchronizer::IKiroManager::AccessMap rights;
        for (int id : {group->id(), group->devId()})
            rights.insert({0, id}, Auth::AccessRights::Reviewer);
        session.setAccessRights(std::move(rights));
        // Neither id may accept commands at this point. If the chart still fills below, its
        // history requests must have passed as reads, which is what the test is after.
        QVERIFY(!session.permitsCommand(group->id()) && !session.permitsCommand(group->devId()));
        group->activate();

        ChartTesting::FakeView view(ChartTesting::fourHourWindow(QDateTime::currentDateTime()), 14400, 700);
        QObject requester;
        ChartAssistant *chart = group->assistant(&requester);
        // The assistant belongs to the requester: asking again with the same object gives back the
        // same assistant and not a second one.
        QCOMPARE(group->assistant(&requester), chart);
        auto *power = qobject_cast<PowerDS *>(chart->chartDS());
        QVERIFY(power);
        QCOMPARE(power->dataUnits(), QStringLiteral("Wt"));
        // The spy is connected before the view is added and live mode starts, so an economy report
        // that comes early is counted too.
        QSignalSpy economy(chart, &ChartAssistant::economy);
        ChartDSrcWriter *writer = power->addView(&view);
        writer->startLive();
        QTRY_VERIFY_WITH_TIMEOUT(!writer->timeBlocks()->timeBlocks.isEmpty(), longWait);
        QVERIFY(writer->timeBlocks()->tailBlock);
        QTRY_VERIFY_WITH_TIMEOUT(!economy.isEmpty(), longWait);
        QVERIFY(economy.last().at(0).toDouble() >= 0);

        // A live power value moves the tail.
        QExplicitlySharedDataPointer<Zenkot::SynItem> live(Zenkot::makeStateItem<int>(
            777, new Zenkot::Address(group->devId(), Zenkot::ClassId::Lighting_Power)));
        // The stamp lies a minute ahead of now, which puts the value after the history the couple
        // has filled in, so it becomes the last point of the tail block.
        live->timestamp = QDateTime::currentDateTime().addSecs(60);
        session.variableManager()->receiveSynItem(*live);
        QTRY_COMPARE_WITH_TIMEOUT(power->current().value, 777.0, longWait);
        QCOMPARE(writer->timeBlocks()->tailBlock->last->value, 777.0);

        // A chart reply on variable 12 counts only when valid.
        const int before = writer->timeBlocks()->timeBlocks.size();
        // The block dates from 2020, far outside the four hour window, so it cannot merge with a
        // block already there. Taking it in must raise the count by exactly one, and the same text
        // marked invalid must leave the count alone.
        const QJsonObject old{{"algorithm", "candles"}, {"encoding", "json"},
                              {"data", QJsonObject{{"timeBlocks", QJsonArray{QJsonObject{
                                                        {"time", "2020-01-01T00:00:00.000"},
                                                        {"data", QJsonObject{{"len", 1}, {"num", 1}, {"avg", 5}}}}}}}}};
        Synchronizer::Value text;
        text.setString(compact(old));
        group->ProcessVariable(12, false, text, QDateTime::currentDateTime(), false);
        QCOMPARE(writer->timeBlocks()->timeBlocks.size(), before);
        group->ProcessVariable(12, true, text, QDateTime::currentDateTime(), false);
        QCOMPARE(writer->timeBlocks()->timeBlocks.size(), before + 1);

        group->deactivate();
        group.clear();
        model.entities.clear();
        session.kpzStop();
    }

    // On a Tolvex broker the set item is published on the broker, and a state
    // published there reaches the lamp.
    void tolvexBroker()
    {
        ProtocolScope scope(EntityOptions::MQTT, false, true);
        SessionOptions::setProvider([] {
            SessionOptions options;
            options.projectSrc = SessionOptions::MQTT;
            options.useTolvexProto = true;
            return options;
        });
        QTemporaryDir dir;
        const QString archive = dir.filePath("demo.kpz");
        {
            // The inner scope closes the file and so flushes it to disk before mosquitto_pub, a
            // separate process, reads it through -f.
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(demoArchive());
        }
        TestSupport::PrivateBroker broker;
        QVERIFY(broker.start());
        // With -r the broker retains the archive and hands it to the session, which subscribes
        // only later. Without the flag the message would be gone before anyone listened.
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-f", archive, "-r"}));
        QProcess sub;
        sub.setProcessChannelMode(QProcess::MergedChannels);
        // The -v switch prints the topic in front of each payload, and the search for the topic
        // followed by a brace at the end of the test depends on it.
        sub.start("mosquitto_sub", broker.clientArguments() + QStringList{"-v", "-t", "Tolvex/Set/#"});
        QVERIFY(sub.waitForStarted());

        LKiroSession session;
        ClientModel model(session);
        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            // QDataStream writes neither names nor types for these fields, so the order and widths
            // have to match what the session reads back: the address, a 32-bit int, then a bool.
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(ProjectType::broker, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);
        auto *dimmer = model.as<DimmingLightObject>(Dimmer);
        QVERIFY(dimmer);

        // A state published with mosquitto_pub: repeated until the gateway's
        // subscription is in place.
        const QByteArray state = R"({"timestamp":"2026-03-01T10:00:00.000","value":70})";
        QElapsedTimer clock;
        clock.start();
        // These messages are not retained, so one published before the subscription exists is lost
        // and a single attempt would not do. qWait() runs the event loop between attempts, which
        // lets the lamp take the value; after the time limit the comparison below fails.
        while (dimmer->currentLevel() != 70 && clock.elapsed() < longWait) {
            QVERIFY(broker.publish({"-t", "Tolvex/State/1/Equipment/DimmingLight/201/BrightnessLevel", "-m", state}));
            QTest::qWait(300);
        }
        QCOMPARE(dimmer->currentLevel(), quint8(70));
        QVERIFY(dimmer->level()->stored().isValid());

        // What the client cannot read is dropped and named with its topic and
        // reason, once a minute per topic; the lamp keeps its level.
        {
            Synchronizer::DroppedValues::setClock(nullptr);
            TestSupport::MessageCapture capture;
            const QString levelTopic = QStringLiteral("Tolvex/State/1/Equipment/DimmingLight/201/BrightnessLevel");
            // Three bad messages must give one warning. The third has a readable timestamp and
            // fails on its value instead, but it shares the topic and is silenced as well, so the
            // warning expected below carries the first message's reason.
            for (const char *bad : {R"({"value":"abc","timestamp":5})", R"({"value":"abc","timestamp":5})",
                                    R"({"timestamp":"2026-03-01T10:00:01.000","value":"abc"})"})
                QVERIFY(broker.publish({"-t", levelTopic, "-m", bad}));
            // The good value is published last. Once level 71 shows, the bad messages before it
            // have been dealt with, and the captured warnings can be counted without a further
            // wait.
            QVERIFY(broker.publish(
                {"-t", levelTopic, "-m", R"({"timestamp":"2026-03-01T10:00:02.000","value":71})"}));
            QTRY_COMPARE_WITH_TIMEOUT(dimmer->currentLevel(), quint8(71), longWait);
            QCOMPARE(capture.texts(QtWarningMsg),
                     QStringList{"Dropped value on topic " + levelTopic + ": invalid type of QDateTime"});
            QCOMPARE(capture.count(QtCriticalMsg), 0);
        }

        QByteArray published;
        dimmer->setLevel(50, true);
        // readAll() empties the process's buffer and the output may arrive in pieces, so every
        // poll appends to what came before.
        QTRY_VERIFY_WITH_TIMEOUT((published += sub.readAll()).contains("Tolvex/Set/1/Equipment/DimmingLight/201/BrightnessLevel {"),
                                 longWait);
        QVERIFY2(published.contains("\"value\":50"), published.constData());
        sub.kill();
        // Destroying a QProcess whose program still runs makes Qt warn and block, so the killed
        // subscriber is waited for here.
        sub.waitForFinished();
        model.entities.clear();
        session.kpzStop();
    }

    // A controller over TCP gets the command as a variable (COMMAND_REQ) and
    // answers with the state variable.
    void tcpController()
    {
        ProtocolScope scope(EntityOptions::Nesk, true, true);
        SessionOptions::setProvider([] {
            SessionOptions options;
            options.projectSrc = SessionOptions::Nesk;
            return options;
        });
        FakeKiro::Controller controller;
        controller.archive = demoArchive();
        controller.archiveHash = 4321;
        // A variable key holds the entity id above the low eight bits and the variable's index in
        // them. For the dimmer, index 4 gives 201 * 256 + 4 = 51460, the state; the command
        // arrives under index 3, key 51459.
        const quint32 levelState = Synchronizer::VariableManager::makeKey(Dimmer, 4);
        QObject::connect(&controller, &FakeKiro::Controller::packet, &controller,
                         [&controller, levelState](const FakeKiro::Received &packet) {
                             // This handler plays the controller's logic: other packets, empty
                             // ones and commands for other keys are passed over, and a level
                             // command is answered with the same value under the state key. The
                             // handler is the only place in this test that reports a level.
                             if (packet.type != FakeKiro::COMMAND_REQ || packet.variables.isEmpty())
                                 return;
                             const QVariantMap command = packet.variables.first();
                             if (command.value("key").toUInt() != Synchronizer::VariableManager::makeKey(Dimmer, 3))
                                 return;
                             controller.send(FakeKiro::Frame(controller.nextSeq(), FakeKiro::STATE_IND)
                                                 .int32(1)
                                                 .intVariable(levelState, command.value("value").toInt()));
                         });
        LKiroSession session;
        ClientModel model(session);
        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            // The port is written as a signed 16-bit number, so one above 32767 goes out negative:
            // 50000 becomes -15536. The bits are the same, and reading them as unsigned gives
            // 50000 again.
            stream << QHostAddress(QHostAddress::LocalHost) << qint16(controller.port()) << false;
        }
        session.kpzStart(ProjectType::server, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, longWait);
        auto *dimmer = model.as<DimmingLightObject>(Dimmer);
        QVERIFY(dimmer);
        // Nobody has reported a level yet, so the lamp starts invalid. That makes the IsValid
        // check at the end evidence that the controller's answer arrived.
        QVERIFY(!dimmer->isValid());

        dimmer->setLevel(50, true);
        QTRY_COMPARE_WITH_TIMEOUT(controller.ofType(FakeKiro::COMMAND_REQ).size(), 1, longWait);
        const QVariantMap command = controller.ofType(FakeKiro::COMMAND_REQ).first().variables.first();
        QCOMPARE(command.value("value").toInt(), 50);
        QTRY_COMPARE_WITH_TIMEOUT(dimmer->currentLevel(), quint8(50), longWait);
        QCOMPARE(dimmer->level()->stored().state(), StoreType::IsValid);
        model.entities.clear();
        session.kpzStop();
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestLightingDemo)
#include "tst_lightingdemo.moc"
