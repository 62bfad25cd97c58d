// Door phones, panels, cameras, the handling group and scenarios: the
// objects and couples against recording sessions, the client factory on
// small projects, and a scenario against a framed controller on loopback TCP.
#include "mediatesting.h"

#include "../modeltesting.h"
#include "bam/projectindex.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/lbkcreators.h"
#include "logic/entities/media/cameraobject.h"
#include "logic/entities/media/handlingobject.h"
#include "logic/entities/media/scenarioobject.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/sessionoptions.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "synchronizer/fakecontroller.h"

#include <QDataStream>
#include <QFile>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace MediaTesting;
using ModelTesting::ProjectJson;
using Synchronizer::LKiroSession;
using Synchronizer::ProjectType;
using Synchronizer::SessionOptions;
using TestSupport::MessageCapture;

namespace {

constexpr int longWait = 20000;
constexpr int welcomeScenario = 218; // the demo project's "Welcome" (tools/demoproject)

QJsonObject engineryJson(int id, const QString &type, const QString &name, const QJsonObject &attributes = {})
{
    QJsonObject json = entityJson(id, type, name);
    if (!attributes.isEmpty())
        json.insert("attributes", attributes);
    return json;
}

QJsonObject doorPhoneVideo(const QJsonObject &video)
{
    return QJsonObject{{"video", video}};
}

// The client-side model built from a project, with the events controller.
struct Model
{
    RecordingManager manager;
    RecordingAlerts events;
    QSharedDataPointer<Bam::Root> root;
    std::unique_ptr<Bam::ProjectIndex> index;
    std::unique_ptr<FRLEntities> entities;

    void build(const ProjectJson &project)
    {
        entities.reset();
        root = project.root();
        index = std::make_unique<Bam::ProjectIndex>(root, QString());
        entities = std::make_unique<FRLEntities>(&manager, &events, nullptr, project.id, EntityCreators::global());
        entities->build(*root, *index);
    }
    template<typename T>
    T *as(int id) const
    {
        return qobject_cast<T *>(entities->findEnginery(id));
    }
};

QByteArray demoArchive()
{
    QFile file(QStringLiteral(":/Project1"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMedia : public QObject
{
    Q_OBJECT

private slots:
    void init() { EntityOptions::setProvider([] { return EntityOptions(); }); }
    void cleanup()
    {
        EntityOptions::setProvider(nullptr);
        SessionOptions::setProvider(nullptr);
    }

    // One row per kind: the object, and the couple where the demo plays one.
    void kindsAreComplete_data()
    {
        using E = Bam::EngineryType;
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("subginery");
        for (E::Enum t : {E::Panel, E::Camera, E::DoorPhone, E::Scenario})
            QTest::newRow(QMetaEnum::fromType<E::Enum>().valueToKey(t)) << int(t) << false;
        QTest::newRow("Handling") << int(Bam::SubgineryType::Handling) << true;
    }
    void kindsAreComplete()
    {
        QFETCH(int, type);
        QFETCH(bool, subginery);
        const EntityOptions options;
        const KindRule object = subginery ? subgineryRule(Bam::SubgineryType::Enum(type))
                                          : engineryRule(Bam::EngineryType::Enum(type), options);
        const KindRule couple = subginery ? subgineryCoupleRule(Bam::SubgineryType::Enum(type))
                                          : engineryCoupleRule(Bam::EngineryType::Enum(type), options);
        QVERIFY(EntityCreators::global().has(object.className));
        QVERIFY(couple.className.isEmpty() || CoupleCreators::global().has(couple.className));
    }

    // The call state drives the events bar and the ring.
    void doorPhoneCallStates_data()
    {
        QTest::addColumn<QVector<int>>("states");
        QTest::addColumn<int>("changes");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QStringList>("rings");
        const QString incoming = "add barEventsEngineryDoorPhoneEventIncomingCall";
        const QString missed = "add barEventsEngineryDoorPhoneEventMissedCall";
        QTest::newRow("incoming twice") << QVector<int>{1, 1} << 1 << QStringList{incoming} << QStringList{"play"};
        QTest::newRow("answered") << QVector<int>{1, 3} << 2 << QStringList{incoming, "delete "}
                                  << QStringList{"play", "stop"};
        QTest::newRow("missed") << QVector<int>{1, 0} << 2 << QStringList{incoming, missed}
                                << QStringList{"play", "stop"};
        QTest::newRow("answered, then hung up") << QVector<int>{1, 3, 0} << 3 << QStringList{incoming, "delete "}
                                                << QStringList{"play", "stop", "stop"};
        QTest::newRow("idle, then a call") << QVector<int>{0, 1} << 2 << QStringList{incoming}
                                           << QStringList{"stop", "play"};
        QTest::newRow("other states only silence") << QVector<int>{2, -1} << 2 << QStringList{}
                                                   << QStringList{"stop", "stop"};
    }
    void doorPhoneCallStates()
    {
        QFETCH(QVector<int>, states);
        QFETCH(int, changes);
        QFETCH(QStringList, alerts);
        QFETCH(QStringList, rings);
        RingRecorder ring;
        RecordingAlerts events;
        RecordingManager session;
        const auto record = engineryRecord(30, "DoorPhone", "Gate");
        DoorPhoneObject phone(record.data(), nullptr, {}, &session);
        phone.setAlertHandler(&events);
        QCOMPARE(phone.state(), -1);
        QSignalSpy changed(&phone, &DoorPhoneObject::stateChanged);
        for (int state : states)
            phone.setState(state);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(phone.state(), states.last());
        QCOMPARE(events.calls, alerts);
        QCOMPARE(ring.calls, rings);
        for (void *owner : ring.owners)
            QCOMPARE(owner, static_cast<void *>(&phone));
        QVERIFY(session.sent.isEmpty() && session.posted.isEmpty());
    }

    void doorPhoneSettersEmitOnChange()
    {
        RecordingManager session;
        const auto record = engineryRecord(30, "DoorPhone", "Gate");
        DoorPhoneObject phone(record.data(), nullptr, {}, &session);
        QSignalSpy speaker(&phone, &DoorPhoneObject::speakerMutedChanged);
        QSignalSpy microphone(&phone, &DoorPhoneObject::muted);
        QSignalSpy volume(&phone, &DoorPhoneObject::volumeChanged);
        phone.setSpeakerMuted(false);
        phone.setMicrophoneMuted(false);
        phone.setVolume(0.0);
        QCOMPARE(speaker.count() + microphone.count() + volume.count(), 0);
        phone.setSpeakerMuted(true);
        phone.setMicrophoneMuted(true);
        phone.setVolume(0.5);
        phone.setVolume(0.5);
        QCOMPARE(speaker.count(), 1);
        QCOMPARE(microphone.count(), 1);
        QCOMPARE(microphone.first().first().toBool(), true);
        QCOMPARE(volume.count(), 1);
        // Through the meta-object as QML writes it.
        QVERIFY(phone.setProperty("microphoneMuted", false));
        QCOMPARE(microphone.last().first().toBool(), false);
        // A NaN never equals itself: every write announces.
        phone.setVolume(std::nan(""));
        phone.setVolume(std::nan(""));
        QCOMPARE(volume.count(), 3);
    }

    void doorPhoneIncomingCallAndAcceptance()
    {
        RingRecorder ring;
        RecordingAlerts events;
        RecordingManager session;
        const auto record = engineryRecord(30, "DoorPhone", "Gate");
        DoorPhoneObject phone(record.data(), nullptr, {}, &session);
        phone.setAlertHandler(&events);
        MessageCapture capture;

        Synchronizer::Value number;
        number.setInt(5);
        phone.incomingCall(Synchronizer::Variable(Synchronizer::VariableManager::makeKey(30, 1), number));
        QCOMPARE(phone.state(), -1);
        QCOMPARE(capture.countContaining(QtDebugMsg, "DoorPhoneObj::incomingCall: wrong val type"), 1);

        Synchronizer::Value caller;
        caller.setString("sip:visitor@127.0.0.1");
        phone.incomingCall(Synchronizer::Variable(Synchronizer::VariableManager::makeKey(30, 1), caller));
        QCOMPARE(phone.state(), 1);
        QCOMPARE(ring.calls, QStringList{"play"});

        // The user opens the event: marked, accepted, the bar asked for.
        QSignalSpy accepted(&phone, &DoorPhoneObject::mgsAccepted);
        phone.messageAccepted();
        QCOMPARE(accepted.count(), 1);
        QVERIFY(phone.isMessageNavigated());
        QCOMPARE(events.calls.last(), QStringLiteral("accept "));
        QCOMPARE(ring.calls, QStringList{"play"});
        phone.clearMessageNavigated();
        QVERIFY(!phone.isMessageNavigated());
        phone.kavitate();
        QCOMPARE(ring.calls, (QStringList{"play", "stop"}));
        // The call actions reach nobody.
        for (const char *action : {"acceptCall", "closeCall", "pass", "mute"})
            QVERIFY(QMetaObject::invokeMethod(&phone, action));
        QVERIFY(session.sent.isEmpty() && session.posted.isEmpty());
        QVERIFY(!phone.isValid());
    }

    // The door-phone pass: the camera by id, the events handler, and panels.
    void factoryBuildsDoorPhonesAndPanels()
    {
        std::unique_ptr<TestSupport::TempEnvironment> env(new TestSupport::TempEnvironment);
        System::CoreOptions options(QSharedPointer<System::MemoryCredentialStore>::create());
        ProjectJson project;
        project.engineries = {
            engineryJson(1, "Camera", "Gate camera", cameraAttributes("rtsp://viewer:secret@127.0.0.1:8554/gate")),
            engineryJson(10, "DoorPhone", "No source", doorPhoneVideo({{"source", "Camera"}})),
            engineryJson(11, "DoorPhone", "Missing camera", doorPhoneVideo({{"source", "Camera"}, {"id", 44}})),
            engineryJson(12, "DoorPhone", "Gate", doorPhoneVideo({{"source", "Camera"}, {"id", 1}})),
            engineryJson(13, "DoorPhone", "Not a camera", doorPhoneVideo({{"source", "Camera"}, {"id", 20}})),
            engineryJson(20, "Panel", "Hall panel", {{"type", "Nexus7"}, {"serial", "A1"}}),
        };
        RingRecorder ring;
        Model model;
        MessageCapture capture;
        model.build(project);
        QVERIFY(!model.entities->findEnginery(10));
        QCOMPARE(capture.count(QtDebugMsg, "Enginery not found: 44"), 1);
        auto *missing = model.as<DoorPhoneObject>(11);
        QVERIFY(missing && !missing->camera());
        QCOMPARE(missing->videoUrl(), QString());
        QCOMPARE(missing->videoCodec(), QString());
        QVERIFY(!model.as<DoorPhoneObject>(13)->camera());

        auto *gate = model.as<DoorPhoneObject>(12);
        QVERIFY(gate);
        QCOMPARE(gate->camera(), model.as<CameraObject>(1));
        QCOMPARE(gate->videoUrl(), QStringLiteral("rtsp://viewer:secret@127.0.0.1:8554/gate"));
        QCOMPARE(gate->videoCodec(), QStringLiteral("Mjpeg"));
        QCOMPARE(gate->camera()->safePath(), QStringLiteral("rtsp://viewer@127.0.0.1:8554/gate"));
        QCOMPARE(gate->sipAddres(), QString());
        QCOMPARE(gate->dtmfCommands(), QString());
        QVERIFY(gate->providers().isEmpty());
        // The factory hands the door phone the events handler.
        gate->setState(1);
        QCOMPARE(model.events.calls, QStringList{"add barEventsEngineryDoorPhoneEventIncomingCall"});
        QVERIFY(!capture.countContaining(QtWarningMsg, "secret") && !capture.countContaining(QtDebugMsg, "secret"));

        QObject *panelObject = model.entities->findEnginery(20);
        QVERIFY(panelObject);
        QCOMPARE(panelObject->metaObject(), &DoorPhoneObject::staticMetaObject);
        auto *panel = static_cast<PanelObject *>(qobject_cast<DoorPhoneObject *>(panelObject));
        QVERIFY(!panel->camera());
        QCOMPARE(panel->videoUrl(), QString());
        QCOMPARE(panel->panelAttributes()->type, Bam::PanelType::Nexus7);
        QCOMPARE(PanelObject::panels(), QList<PanelObject *>{panel});
        for (int index : {-1, 1}) {
            PanelObject::setPanelIndex(index);
            QCOMPARE(PanelObject::panelIndex(), index);
            QVERIFY(!PanelObject::currentPanel());
        }
        PanelObject::setPanelIndex(0);
        QCOMPARE(PanelObject::currentPanel(), panel);

        // A reload leaves only the new model's panels listed.
        model.build(project);
        QCOMPARE(PanelObject::panels().size(), 1);
        QCOMPARE(PanelObject::currentPanel(), PanelObject::panels().first());
        QCOMPARE(static_cast<QObject *>(PanelObject::currentPanel()), model.entities->findEnginery(20));
        model.entities.reset();
        QVERIFY(PanelObject::panels().isEmpty());
        QVERIFY(!PanelObject::currentPanel());
    }

    void camerasAndTheirGroup()
    {
        ProjectJson project;
        project.engineries = {
            engineryJson(1, "Camera", "b", QJsonObject{{"url", "rtsp://127.0.0.1/b"}}),
            engineryJson(2, "Camera", "A", cameraAttributes("rtsp://127.0.0.1/a")),
            engineryJson(3, "Camera", "Bare"),
            engineryJson(4, "DoorPhone", "Gate", doorPhoneVideo({{"source", "Camera"}, {"id", 2}})),
            engineryJson(5, "Panel", "Hall panel"),
            engineryJson(6, "Scenario", "Welcome", QJsonObject{{"title", "Welcome"}, {"icon", 3}}),
        };
        project.subgineries = {ModelTesting::subginery(40, "Handling", 1, {1, 2, 4, 5, 6}),
                               ModelTesting::subginery(41, "Handling", 1, {4, 6})};
        Model model;
        model.build(project);
        auto *b = model.as<CameraObject>(1);
        QVERIFY(b);
        QCOMPARE(b->codec(), QStringLiteral("Auto"));
        QCOMPARE(b->player(), QStringLiteral("Auto"));
        auto *bare = model.as<CameraObject>(3);
        QVERIFY(bare);
        QCOMPARE(bare->path(), QString());
        QCOMPARE(bare->codec(), QStringLiteral("Auto"));
        QCOMPARE(bare->player(), QStringLiteral("Auto"));
        QCOMPARE(model.as<CameraObject>(2)->player(), QStringLiteral("QmlVideo"));
        QVERIFY(!b->isValid());

        auto *handling = qobject_cast<HandlingObject *>(model.entities->subginery(40).data());
        QVERIFY(handling);
        QCOMPARE(handling->classId(), 1060000);
        QVERIFY(!handling->isValid());
        const std::vector<CameraObject *> cameras = handling->cameras();
        QCOMPARE(int(cameras.size()), 2);
        QCOMPARE(cameras[0]->name(), QStringLiteral("A"));
        QCOMPARE(cameras[1]->name(), QStringLiteral("b"));
        QVERIFY(qobject_cast<HandlingObject *>(model.entities->subginery(41).data())->cameras().empty());

        // QML takes the length, indexes and iterates the list.
        registerMetaTypes();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nQtObject {\n property QtObject group\n"
                          " property string names: { var out = []; var list = group.cameras;\n"
                          "  for (var i = 0; i < list.length; ++i) out.push(list[i].name + '=' + list[i].codec);\n"
                          "  return out.join(','); }\n}",
                          QUrl());
        std::unique_ptr<QObject> view(component.beginCreate(engine.rootContext()));
        QVERIFY2(view, qPrintable(component.errorString()));
        view->setProperty("group", QVariant::fromValue<QObject *>(handling));
        component.completeCreate();
        QCOMPARE(view->property("names").toString(), QStringLiteral("A=Mjpeg,b=Auto"));
    }

    // Items: a set to the couple's unit, an acknowledgement, then the state
    // 40 ms ahead with the same request id.
    void scenarioOverItems()
    {
        OptionsScope options(EntityOptions::Demo, true);
        RecordingManager client;
        RecordingManager gateway;
        const auto record = engineryRecord(61, "Scenario", "Welcome", {{"title", "Welcome"}, {"icon", 7}});
        ScenarioObject scenario(record.data(), {}, &client);
        ScenarioCouple couple(record.data(), {}, &gateway);
        QCOMPARE(scenario.text(), QStringLiteral("Welcome"));
        QCOMPARE(scenario.iconId(), 7u);
        QVERIFY(!scenario.isOn());
        QCOMPARE(scenario.on()->state(), StoreType::IsEmpty);
        QVERIFY(!scenario.isValid());

        scenario.switchState();
        QCOMPARE(client.sent.size(), 1);
        const auto command = client.sent.first();
        QCOMPARE(command->action, Zenkot::Action::set);
        QCOMPARE(command->address()->classId, 1060401);
        QCOMPARE(command->data()->save().value("value"), QJsonValue(true));
        QVERIFY(!scenario.isOn()); // only the answer changes the state

        QSignalSpy coupleChanged(&couple, &IEquipment::stateChanged);
        deliverItem(gateway, command);
        QTRY_COMPARE(coupleChanged.count(), 1);
        QCOMPARE(gateway.acked.size(), 1);
        QCOMPARE(gateway.sent.size(), 1);
        const auto state = gateway.sent.first();
        QCOMPARE(state->action, Zenkot::Action::state);
        QCOMPARE(state->requestId(), command->requestId());
        QCOMPARE(coupleChanged.first().at(1).toByteArray(), command->requestId().toByteArray());
        const qint64 ahead = QDateTime::currentDateTime().msecsTo(state->timestamp);
        QVERIFY2(ahead > 0 && ahead <= 40, qPrintable(QString::number(ahead)));
        QVERIFY(couple.isOn());

        QSignalSpy validChanged(&scenario, &IEquipment::validChanged);
        deliverItem(client, state);
        QVERIFY(scenario.isOn());
        QCOMPARE(scenario.on()->value(), QVariant(true));
        QVERIFY(scenario.isValid());
        QCOMPARE(validChanged.count(), 1);

        // The same command again: announced with its id, nothing published.
        gateway.clear();
        coupleChanged.clear();
        deliverItem(gateway, command);
        QTRY_COMPARE(coupleChanged.count(), 1);
        QCOMPARE(coupleChanged.first().at(1).toByteArray(), command->requestId().toByteArray());
        QVERIFY(gateway.sent.isEmpty());

        // The snapshot: one state item, no variable.
        const QVector<Zenkot::SynItem *> items = couple.stateItems();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->address()->classId, 1060401);
        QCOMPARE(items.first()->data()->save().value("value"), QJsonValue(true));
        qDeleteAll(items);
        QVERIFY(couple.stateVariables().isEmpty());
    }

    // Variables: 0 switches on, 1 off, the couple answers at 2.
    void scenarioOverVariables()
    {
        OptionsScope options(EntityOptions::Demo, false);
        RecordingManager client;
        RecordingManager gateway;
        const auto record = engineryRecord(61, "Scenario", "Welcome", {{"title", "Welcome"}, {"icon", 7}});
        ScenarioObject scenario(record.data(), {}, &client);
        ScenarioCouple couple(record.data(), {}, &gateway);

        scenario.switchState();
        QCOMPARE(postedLines(client), QStringList{"#0 true"});
        QCOMPARE(client.posted.first().variables.first().key(), Synchronizer::VariableManager::makeKey(61, 0));
        deliverVariables(gateway, client.posted);
        QCOMPARE(postedLines(gateway), QStringList{"#2 true"});
        deliverVariables(client, gateway.posted);
        QVERIFY(scenario.isOn());
        QVERIFY(scenario.isValid());

        client.clear();
        gateway.clear();
        scenario.switchState();
        QCOMPARE(postedLines(client), QStringList{"#1 true"});
        deliverVariables(gateway, client.posted);
        QCOMPARE(postedLines(gateway), QStringList{"#2 false"});
        deliverVariables(client, gateway.posted);
        QVERIFY(!scenario.isOn());

        // A value that is no bool sends nothing.
        client.clear();
        scenario.on()->setValue(QVariant::fromValue(QVariantMap{{"on", true}}));
        QVERIFY(client.posted.isEmpty());

        // A state that is no bool: reported, kept, announced.
        MessageCapture capture;
        QSignalSpy changed(&scenario, &IEquipment::stateChanged);
        Synchronizer::Value text;
        text.setString("on");
        client.variableManager()->receiveVariable(
            Synchronizer::Variable(Synchronizer::VariableManager::makeKey(61, 2), text));
        QCOMPARE(capture.countContaining(QtWarningMsg, "Wrong value type:"), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!scenario.isOn());
        QVERIFY(scenario.isValid());

        // The snapshot: the state variable, no item.
        QVERIFY(couple.stateItems().isEmpty());
        const QVector<Synchronizer::Variable> variables = couple.stateVariables();
        QCOMPARE(variables.size(), 1);
        QCOMPARE(variables.first().key(), Synchronizer::VariableManager::makeKey(61, 2));
        QCOMPARE(variables.first().value().toBool(), false);
    }

    // A controller over TCP gets the switch as a COMMAND_REQ for index 0 and
    // answers with the state variable at 2.
    void scenarioAgainstController()
    {
        TestSupport::TempEnvironment env;
        OptionsScope options(EntityOptions::Nesk, true);
        SessionOptions::setProvider([] {
            SessionOptions session;
            session.projectSrc = SessionOptions::Nesk;
            return session;
        });
        FakeKiro::Controller controller;
        controller.archive = demoArchive();
        QVERIFY(!controller.archive.isEmpty());
        controller.archiveHash = 4321;
        const quint32 command = Synchronizer::VariableManager::makeKey(welcomeScenario, 0);
        const quint32 state = Synchronizer::VariableManager::makeKey(welcomeScenario, 2);
        QObject::connect(&controller, &FakeKiro::Controller::packet, &controller,
                         [&controller, command, state](const FakeKiro::Received &packet) {
                             if (packet.type != FakeKiro::COMMAND_REQ || packet.variables.isEmpty()
                                 || packet.variables.first().value("key").toUInt() != command)
                                 return;
                             // One valid bool variable.
                             controller.send(FakeKiro::Frame(controller.nextSeq(), FakeKiro::STATE_IND)
                                                 .int32(1)
                                                 .int32(qint32(state))
                                                 .byte(0x01)
                                                 .byte(2)
                                                 .byte(1));
                         });
        LKiroSession session;
        QSharedDataPointer<Bam::Root> root;
        std::unique_ptr<FRLEntities> entities;
        QObject::connect(&session, &LKiroSession::kpzLoaded, &session, [&](const QByteArray &data, bool ok) {
            if (!ok)
                return;
            QEventLoop loop;
            Synchronizer::KpzDataLoader loader(&loop, &data, Synchronizer::FirmwareParts::Equipment, false);
            if (!loader.readArchive())
                return;
            root = loader.root();
            const Bam::ProjectIndex index(root, QString());
            entities = std::make_unique<FRLEntities>(&session, nullptr, nullptr, root->projectId());
            entities->build(*root, index);
        });
        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            stream << QHostAddress(QHostAddress::LocalHost) << qint16(controller.port()) << false;
        }
        session.kpzStart(ProjectType::server, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && entities, longWait);
        auto *scenario = qobject_cast<ScenarioObject *>(entities->findEnginery(welcomeScenario));
        QVERIFY(scenario);
        QVERIFY(!scenario->isOn());
        scenario->switchState();
        QTRY_COMPARE_WITH_TIMEOUT(controller.ofType(FakeKiro::COMMAND_REQ).size(), 1, longWait);
        QCOMPARE(controller.ofType(FakeKiro::COMMAND_REQ).first().variables.first().value("key").toUInt(), command);
        QTRY_VERIFY_WITH_TIMEOUT(scenario->isOn(), longWait);
        QVERIFY(scenario->isValid());
        entities.reset();
        session.kpzStop();
    }

private:
    static void registerMetaTypes() { HandlingObject::registerMetaTypes(); }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestMedia)
#include "tst_media.moc"
