// The local gateway emulation: the delay queues and their conveyor, the
// initial burst with the button presets, and the send path handing the
// session's commands and items to gateway-side couples that own real
// gateway-side units. The gateway stand-in below wires these parts exactly
// as the gateway service does for a local source.
#include "gatewaytesting.h"

#include "support/messagecapture.h"
#include "synchronizer/ivariableprocessor.h"
#include "synchronizer/localgatewayemulation.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/zlxsendpath.h"
#include "mqtt/qmqttsocket.h"
#include "support/tempenvironment.h"
#include "tooltesting.h"
#include "synchronizer/zlxclient.h"

#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace GatewayTesting;
using namespace Quor::Ferlo::Zenkot;

namespace {

using Emulation = Quor::Ferlo::Synchronizer::LocalGatewayEmulation;

// The local side of a gateway service: the session writes into input and
// reads output; answers of the couples go through the delay queues.
class LocalGateway : public QObject, public IKiroManager
{
public:
    // Members are built in declaration order, so reader, writer and socket exist before sendPath
    // receives them, and variableManager() can be called because the IKiroManager base is already
    // constructed.
    LocalGateway() : sendPath(reader, writer, socket, *variableManager())
    {
        // Both buffers are opened ReadWrite because each has a writer at one end and a reader at
        // the other.
        input.open(QIODevice::ReadWrite);
        output.open(QIODevice::ReadWrite);
        reader.setDevice(&input);
        writer.setDevice(&output);
        // The timer is connected here but not started. A test either starts it or calls the two
        // conveyor functions itself to control the exact tick. Variables go before
        // acknowledgements and items.
        connect(&conveyor, &QTimer::timeout, this, [this] {
            Emulation::processVarDelayConveyor(writer, variableQueue);
            Emulation::processZnkDelayConveyor(writer, ackQueue, itemQueue);
        });
    }
    // The queues own their raw pointers until the conveyor takes them out, so entries that never
    // came due are deleted here.
    ~LocalGateway() override
    {
        qDeleteAll(ackQueue);
        qDeleteAll(itemQueue);
    }

    // Nothing is written at this point. The time carried by each item is the moment it falls due,
    // and the item stays queued until a conveyor tick finds that moment passed.
    void send(const QVector<SynItem *> &items) override { Emulation::enqueue(itemQueue, items); }
    void sendAck(const QVector<AckItem *> &acks) override { Emulation::enqueue(ackQueue, acks); }
    // The two flags are ignored; a variable is queued the same way whatever they say.
    void sendVariables(const QVector<Variable> &variables, bool, bool) override
    {
        Emulation::enqueue(variableQueue, variables);
    }
    void handshake(int) override {}
    void upload(const QByteArray &, const QString &) override {}

    // The project id 77 is the one that appears in the preset topics. The session id is new on
    // each call, so a test cannot compare it between packets.
    ZlxRelayState state() const
    {
        ZlxRelayState state;
        state.hasProject = true;
        state.projectId = 77;
        state.session = QUuid::createUuid();
        return state;
    }
    // What the service's unpackData does with the bytes the session wrote.
    void unpack()
    {
        // One call handles all packets waiting in the input. dispatch() has to consume the body of
        // its packet completely, otherwise the next readHeader() would start in the middle of it.
        // A failing QVERIFY leaves this function but not the calling test, which goes on with the
        // failure recorded.
        while (input.bytesAvailable() > 0) {
            const PacketHeader header = reader.readHeader();
            QVERIFY(sendPath.dispatch(header, state()));
        }
    }

    // Carries session to gateway; output carries gateway to session.
    QTapeBuffer input;
    QTapeBuffer output;
    PacketIO reader;
    PacketIO writer;
    QMqttSocket socket;
    // Must stay declared after reader, writer and socket, which its constructor takes.
    ZlxSendPath sendPath;
    QTimer conveyor;
    // Variables are queued by value, while the two queues below hold owned pointers.
    QVector<Variable> variableQueue;
    QVector<AckItem *> ackQueue;
    QVector<SynItem *> itemQueue;
};

// The session's end of the gateway.
struct SessionEnd
{
    // The ends are crossed: what this writer puts into the gateway's input is read by the
    // gateway's reader, and the gateway's writer fills the output read here. The gateway is held
    // by reference and must outlive this object.
    explicit SessionEnd(LocalGateway &gateway) : gateway(gateway)
    {
        writer.setDevice(&gateway.input);
        reader.setDevice(&gateway.output);
    }
    // Takes the packets written so far out of the output. Some tests call it just to discard
    // packets, so that a later bytesAvailable() check sees new output alone.
    QVector<Packet> read() { return readPackets(reader, gateway.output); }

    LocalGateway &gateway;
    PacketIO writer;
    PacketIO reader;
};

// Notes the key of each variable handed to it, in order of arrival, so a test can tell which
// commands were delivered and which were not.
class RecordingProcessor : public IVariableProcessor
{
public:
    void process(const Variable &variable, bool) override { keys << variable.key(); }
    QVector<quint32> keys;
};

// Builds an acknowledgement due at the given time. The request id is random; tests recognise the
// entry by the address id instead.
AckItem *ackAt(const QDateTime &time, int id)
{
    const QUuid request = QUuid::createUuid();
    auto *ack = new AckItem(&request, time);
    ack->setAddress(new Address(id, ClassId::DimmingLight_On));
    return ack;
}

// Same scheme as ackAt() for a state item: the id given here is what addressIds() later reads back
// from the written packet.
SynItem *itemAt(const QDateTime &time, int id)
{
    const QUuid request = QUuid::createUuid();
    auto *item = new SynItem(&request, time);
    item->action = Action::state;
    item->setAddress(new Address(id, ClassId::DimmingLight_On));
    return item;
}

// The id serves as both the value and the first part of the key, so id 6 gives the value 6 under
// makeKey(6, 1).
Variable variableAt(const QDateTime &time, int id)
{
    Value value;
    value.setInt(id);
    Variable variable(VariableManager::makeKey(id, 1), value);
    variable.setTimeStamp(time);
    return variable;
}

// Keeps the order and number of the items. An item without an address id yields 0 instead of being
// skipped, so it shows up as a mismatch in the comparison.
QVector<int> addressIds(const QJsonArray &items)
{
    QVector<int> ids;
    for (const QJsonValue &item : items)
        ids << item.toObject().value("address").toObject().value("id").toInt();
    return ids;
}

} // namespace

class TestLocalGateway : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SessionOptions::setProvider([] { return zenkotOptions(); });
    }
    void cleanupTestCase()
    {
        // Provider and factory are static settings that outlast a single test. The factory set in
        // the last test also captures a local variable of that test by reference, so it must not
        // be called afterwards.
        SessionOptions::setProvider(nullptr);
        QZlxService::setGatewayModelFactory(nullptr);
    }

    void conveyorWritesDueEntriesInOrder()
    {
        LocalGateway gateway;
        SessionEnd session(gateway);
        // All stamps derive from one reading of the clock, so their relative order does not depend
        // on how fast the lines run.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime past = now.addMSecs(-50);

        // Handed over out of order; equal stamps keep their hand-over order.
        gateway.send({itemAt(now.addSecs(60), 9), itemAt(past, 1)});
        // The new items are sorted in among those already queued, not just among themselves. With
        // stamps relative to now, the queue becomes 3 (-100 ms), 1 (-50 ms), 2 (-50 ms), 9 (+60
        // s).
        gateway.send({itemAt(past, 2), itemAt(now.addMSecs(-100), 3)});
        gateway.sendAck({ackAt(past, 5)});
        gateway.sendVariables({variableAt(past, 6), variableAt(now.addSecs(60), 7)}, false, false);
        QCOMPARE(gateway.itemQueue.size(), 4);

        Emulation::processVarDelayConveyor(gateway.writer, gateway.variableQueue);
        Emulation::processZnkDelayConveyor(gateway.writer, gateway.ackQueue, gateway.itemQueue);
        const QVector<Packet> packets = session.read();
        // One packet per kind: variable 6, acknowledgement 5, and a single SYN that gathers the
        // three due items.
        QCOMPARE(packets.size(), 3);
        QCOMPARE(packets.at(0).type, qint32(LKiroPacketType::STATE_IND));
        QCOMPARE(packets.at(0).variables.size(), 1);
        QCOMPARE(packets.at(0).variables.first().key(), VariableManager::makeKey(6, 1));
        QCOMPARE(packets.at(1).type, qint32(LKiroPacketType::ZENKOT_ACK));
        QCOMPARE(packets.at(1).status, 0);
        QCOMPARE(addressIds(packets.at(1).items()), QVector<int>({5}));
        QCOMPARE(packets.at(2).type, qint32(LKiroPacketType::ZENKOT_SYN));
        QCOMPARE(addressIds(packets.at(2).items()), QVector<int>({3, 1, 2}));
        // Request ids are kept.
        QVERIFY(!packets.at(2).items().first().toObject().value("key").toString().isEmpty());

        // What is not due stays; a tick with nothing due writes nothing.
        QCOMPARE(gateway.itemQueue.size(), 1);
        // Variable 7 and item 9 are stamped 60 seconds ahead, so they remain through both ticks.
        QCOMPARE(gateway.variableQueue.size(), 1);
        Emulation::processVarDelayConveyor(gateway.writer, gateway.variableQueue);
        Emulation::processZnkDelayConveyor(gateway.writer, gateway.ackQueue, gateway.itemQueue);
        QCOMPARE(gateway.output.bytesAvailable(), qint64(0));
    }

    void aLaterHeadHoldsBackTheBurst()
    {
        LocalGateway gateway;
        SessionEnd session(gateway);
        TestGatewayModel model(&gateway, {21});
        const QDateTime now = QDateTime::currentDateTime();
        // This item becomes the head of the queue and is not due for another 300 ms.
        gateway.send({itemAt(now.addMSecs(300), 1)});
        // The burst is stamped now but appended behind the waiting item.
        Emulation::prepareInitial(gateway.writer, model, 77, gateway.variableQueue, gateway.itemQueue);
        // Drops the presets, which prepareInitial() writes directly, so that the check below
        // measures the conveyor alone.
        session.read();
        Emulation::processZnkDelayConveyor(gateway.writer, gateway.ackQueue, gateway.itemQueue);
        // The conveyor stops at the first entry that is not due. The two items of couple 21 are
        // already due, but they stand behind item 1 and have to wait for it.
        QCOMPARE(gateway.output.bytesAvailable(), qint64(0));
        QCOMPARE(gateway.itemQueue.size(), 3);
        // The wait goes 100 ms beyond the stamp of the head, after which the whole queue can leave
        // in one packet.
        QTest::qWait(400);
        Emulation::processZnkDelayConveyor(gateway.writer, gateway.ackQueue, gateway.itemQueue);
        const QVector<Packet> packets = session.read();
        QCOMPARE(packets.size(), 1);
        // Item 1 comes first although its stamp is the latest: the burst is appended in place and
        // is not sorted by time, unlike entries passed to send().
        QCOMPARE(addressIds(packets.first().items()), QVector<int>({1, 21, 21}));
    }

    void initialBurstFollowsThePresets()
    {
        LocalGateway gateway;
        SessionEnd session(gateway);
        TestGatewayModel model(&gateway, {21, 22});
        Emulation::prepareInitial(gateway.writer, model, 77, gateway.variableQueue, gateway.itemQueue);
        // prepareInitial() also starts the couples, each of them once per call here.
        QCOMPARE(model.couples.at(0)->starts, 1);
        QCOMPARE(model.couples.at(1)->starts, 1);

        // The presets are written at once, the burst waits for the conveyor.
        const QVector<Packet> presets = session.read();
        QCOMPARE(presets.size(), 2);
        QCOMPARE(presets.at(0).type, qint32(LKiroPacketType::DIR_BROKER_MSG));
        QCOMPARE(presets.at(0).topic, QStringLiteral("Project/77/Local/Preset/ButtonPreset/1"));
        QCOMPARE(presets.at(1).topic, QStringLiteral("Project/77/Local/Preset/ButtonPreset/4"));
        const QJsonObject first = presets.at(0).json();
        // QJsonObject returns its keys sorted, so this comparison does not depend on the order in
        // the resource.
        QCOMPARE(QStringList(first.keys()), QStringList({"handlers", "isToggle", "name"}));
        QCOMPARE(first.value("name").toString(), QStringLiteral("Button 1"));
        QCOMPARE(first.value("isToggle").toBool(), true);
        // Each handler is itself an array of command objects, hence the two levels of indexing
        // below.
        const QJsonArray handlers = first.value("handlers").toArray();
        QCOMPARE(handlers.size(), 2);
        QCOMPARE(handlers.at(0).toArray().at(0).toObject().value("level").toInt(), 50);
        QCOMPARE(presets.at(1).json().value("handlers").toArray().at(1).toArray().at(1).toObject().value("command"),
                 QJsonValue("Off"));

        Emulation::processVarDelayConveyor(gateway.writer, gateway.variableQueue);
        Emulation::processZnkDelayConveyor(gateway.writer, gateway.ackQueue, gateway.itemQueue);
        const QVector<Packet> burst = session.read();
        QCOMPARE(burst.size(), 2);
        QCOMPARE(burst.at(0).type, qint32(LKiroPacketType::STATE_IND));
        // Two couples give two variables in one packet, and two items each in the SYN packet,
        // grouped by couple in model order.
        QCOMPARE(burst.at(0).variables.size(), 2);
        QCOMPARE(burst.at(0).variables.at(0).value().toInt(), 40);
        QCOMPARE(burst.at(1).type, qint32(LKiroPacketType::ZENKOT_SYN));
        QCOMPARE(addressIds(burst.at(1).items()), QVector<int>({21, 21, 22, 22}));

        // Without the resource: the burst only.
        Emulation::prepareInitial(gateway.writer, model, 77, gateway.variableQueue, gateway.itemQueue,
                                  QStringLiteral(":/JSONs/Missing.json"));
        // A missing preset resource is not an error for the burst: no preset is written, but the
        // items are queued all the same. The previous tick had emptied the queue, so the 4 items
        // all come from this call.
        QCOMPARE(gateway.output.bytesAvailable(), qint64(0));
        QCOMPARE(gateway.itemQueue.size(), 4);
    }

    void localSetIsAnsweredWithTheDevicesDelays()
    {
        LocalGateway gateway;
        SessionEnd session(gateway);
        TestGatewayModel model(&gateway, {12});
        TestDimmerCouple &dimmer = *model.couples.first();
        // Entries leave on a tick, not at their exact due time. With 100 ms between ticks, an
        // acknowledgement due at 300 ms is written somewhere between 300 and 400 ms on an idle
        // machine.
        gateway.conveyor.start(100);

        const QUuid request = QUuid::createUuid();
        // Started before the request is written, so the measured times include the unpacking and
        // cannot come out shorter than the delay because of it.
        QElapsedTimer clock;
        clock.start();
        session.writer.writeHeader(session.writer.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
        session.writer.writeBytes(synPacketBytes(
            {setItem(12, ClassId::DimmingLight_BrightnessLevel, new AtomData<quint8>(75), request)}));
        // Nothing watches the input buffer, so the test has to trigger the unpacking itself.
        gateway.unpack();
        // The value is set during dispatch, before the event loop runs again. The delays apply to
        // the answers, not to the effect.
        QCOMPARE(int(dimmer.level.value), 75);

        // -1 stands for not seen yet, and only the first arrival of each kind is timed. An answer
        // that never comes leaves -1 and fails the lower bound below.
        qint64 ackAt = -1;
        qint64 stateAt = -1;
        QVector<Packet> packets;
        while (clock.elapsed() < 10000 && stateAt < 0) {
            // qWait() runs the event loop, without which the conveyor timer would not fire. The
            // loop ends with the state item, or after 10 seconds without one.
            QTest::qWait(10);
            for (const Packet &packet : session.read()) {
                packets << packet;
                if (packet.type == LKiroPacketType::ZENKOT_ACK && ackAt < 0)
                    ackAt = clock.elapsed();
                if (packet.type == LKiroPacketType::ZENKOT_SYN && stateAt < 0)
                    stateAt = clock.elapsed();
            }
        }
        // Exactly one acknowledgement and one state item; a repeated answer before the state would
        // raise the count.
        QCOMPARE(packets.size(), 2);
        // Acknowledged on the first tick after 300 ms, the state after 1200 ms;
        // the upper bounds leave room for a loaded machine.
        QVERIFY2(ackAt >= 290 && ackAt < 1100, qPrintable(QString::number(ackAt)));
        QVERIFY2(stateAt >= 1190 && stateAt < 3000, qPrintable(QString::number(stateAt)));
        const QJsonObject ack = packets.at(0).items().first().toObject();
        // The acknowledgement and the state item both carry the id of the request, which lets the
        // session match them to its set.
        QCOMPARE(QUuid(ack.value("key").toString()), request);
        QVERIFY(!ack.contains("error"));
        const QJsonObject state = packets.at(1).items().first().toObject();
        QCOMPARE(state.value("action").toString(), QStringLiteral("state"));
        QCOMPARE(QUuid(state.value("key").toString()), request);
        QCOMPARE(state.value("data").toObject().value("value").toInt(), 75);
    }

    void ackLeavesBeforeTheItemOnOneTick()
    {
        LocalGateway gateway;
        SessionEnd session(gateway);
        TestGatewayModel model(&gateway, {12});
        TestDimmerCouple &dimmer = *model.couples.first();
        // The state item is due as early as the acknowledgement.
        dimmer.on.setStateDelay(300);
        session.writer.writeHeader(session.writer.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
        session.writer.writeBytes(
            synPacketBytes({setItem(12, ClassId::DimmingLight_On, new AtomData<bool>(true), QUuid::createUuid())}));
        gateway.unpack();
        QVERIFY(dimmer.on.value);
        // The conveyor timer is not started in this test, so both answers pile up until the manual
        // tick at about 350 ms.
        QTest::qWait(350);
        // Stamped with the current time and therefore due at once. It is queued last but written
        // first, because the variable queue is processed before the other two.
        gateway.sendVariables({variableAt(QDateTime::currentDateTime(), 12)}, false, false);
        Emulation::processVarDelayConveyor(gateway.writer, gateway.variableQueue);
        Emulation::processZnkDelayConveyor(gateway.writer, gateway.ackQueue, gateway.itemQueue);
        const QVector<Packet> packets = session.read();
        QCOMPARE(packets.size(), 3);
        QCOMPARE(packets.at(0).type, qint32(LKiroPacketType::STATE_IND));
        QCOMPARE(packets.at(1).type, qint32(LKiroPacketType::ZENKOT_ACK));
        QCOMPARE(packets.at(2).type, qint32(LKiroPacketType::ZENKOT_SYN));
    }

    void localCommandsAreAnsweredThenDelivered()
    {
        LocalGateway gateway;
        SessionEnd session(gateway);
        RecordingProcessor processor;
        {
            // The processor table is changed under the manager's mutex. The block releases the
            // lock before unpack() runs, so the dispatch does not start with the mutex held by
            // this test.
            QMutexLocker lock(gateway.variableManager()->mutex());
            gateway.variableManager()->insertProcessor(VariableManager::makeKey(12, 3), &processor);
        }
        session.writer.writeHeader(session.writer.packetHeader(LKiroPacketType::COMMAND_REQ, 0));
        // The count goes ahead of the variables and must match the number written after it, or the
        // reading of the following packet would be out of step.
        session.writer.writeInt(2);
        Value value;
        value.setBool(true);
        session.writer.writeVariable(Variable(VariableManager::makeKey(12, 3), value), true, false);
        // This key has no processor registered, which shows that the answer does not depend on
        // one.
        session.writer.writeVariable(Variable(VariableManager::makeKey(13, 1), value), true, false);
        // A count of 0 writes nothing.
        session.writer.writeHeader(session.writer.packetHeader(LKiroPacketType::COMMAND_REQ, 0));
        session.writer.writeInt(0);
        gateway.unpack();

        const QVector<Packet> packets = session.read();
        // Each variable gets its own response, in request order. They are there without a conveyor
        // tick, so command responses bypass the delay queues.
        QCOMPARE(packets.size(), 2);
        QCOMPARE(packets.at(0).type, qint32(LKiroPacketType::COMMAND_RSP));
        QCOMPARE(quint32(packets.at(0).key), VariableManager::makeKey(12, 3));
        QCOMPARE(packets.at(0).status, 0);
        QCOMPARE(quint32(packets.at(1).key), VariableManager::makeKey(13, 1));
        // Both commands were answered, but just the one with a registered processor was delivered.
        QCOMPARE(processor.keys, QVector<quint32>({VariableManager::makeKey(12, 3)}));

        // Subscription requests of a local source are read and dropped.
        session.writer.writeHeader(session.writer.packetHeader(LKiroPacketType::SUBSCRIBE_REQ, 0));
        session.writer.writeStringList({"Project/77/Local/#"});
        gateway.unpack();
        // The empty input proves that the topic list was read along with its header; left behind,
        // it would be taken for the next header.
        QCOMPARE(gateway.input.bytesAvailable(), qint64(0));
        QCOMPARE(gateway.output.bytesAvailable(), qint64(0));
    }

    // A FILE project served by the gateway service itself, with a model of
    // test couples: the presets and the initial burst follow the INIT
    // answer, and a set is acknowledged and reported with the delays.
    void fileProjectThroughTheService()
    {
        TestSupport::TempEnvironment environment;
        QTemporaryDir folder;
        const QString archivePath = folder.filePath("office.kpz");
        QVERIFY(ToolTesting::runTool(QStringLiteral(KPZ_TOOL), {"pack", QStringLiteral(FIXTURE_DIR "/project"), archivePath}));
        TestDimmerCouple *dimmer = nullptr;
        // Has to be set before connectTo(), since the service builds its model while starting. The
        // lambda also hands out a plain pointer to the second couple, id 12, while the shared
        // pointer it returns owns the model.
        QZlxService::setGatewayModelFactory([&dimmer](IKiroManager *manager, const Bam::Root &) {
            auto *model = new TestGatewayModel(manager, {10, 12});
            dimmer = model->couples.at(1);
            return QSharedPointer<QObject>(model);
        });

        ZlxClient client(nullptr, 2000);
        client.connectTo(ZlxSrcType::FILE, archivePath, QString(), 1, false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        // Set by the factory, so this confirms that the service really called it.
        QVERIFY(dimmer);
        PacketIO session;
        session.setDevice(service);
        session.writeHeader(session.packetHeader(LKiroPacketType::INIT_REQ, 0));
        session.writeInt(1);
        // Waits until the archive has arrived, because the reads below take the answer in one go
        // and do not retry.
        QTRY_VERIFY_WITH_TIMEOUT(service->bytesAvailable() >= 28 + service->archive().size(), 10000);
        QCOMPARE(session.readHeader().type, qint32(LKiroPacketType::INIT_RSP));
        // The two integers are not checked, but they must be read to reach the archive bytes
        // behind them.
        session.readInt();
        session.readInt();
        QCOMPARE(session.readBytes(), service->archive());

        QVector<Packet> packets;
        // The expression is evaluated repeatedly. Each round appends the newly arrived packets, so
        // the four may come in several portions; the exact count is checked afterwards.
        QTRY_VERIFY_WITH_TIMEOUT((packets += readPackets(session, *service)).size() >= 4, 10000);
        QCOMPARE(packets.size(), 4);
        QCOMPARE(packets.at(0).type, qint32(LKiroPacketType::DIR_BROKER_MSG));
        QCOMPARE(packets.at(0).topic, QStringLiteral("Project/77/Local/Preset/ButtonPreset/1"));
        QCOMPARE(packets.at(1).topic, QStringLiteral("Project/77/Local/Preset/ButtonPreset/4"));
        QCOMPARE(packets.at(2).type, qint32(LKiroPacketType::STATE_IND));
        QCOMPARE(packets.at(2).variables.size(), 2);
        QCOMPARE(packets.at(3).type, qint32(LKiroPacketType::ZENKOT_SYN));
        // Same pattern as in the hand-wired gateway: two items per couple, in the order of the ids
        // given to the model.
        QCOMPARE(addressIds(packets.at(3).items()), QVector<int>({10, 10, 12, 12}));
        QCOMPARE(dimmer->starts, 1);

        const QUuid request = QUuid::createUuid();
        QElapsedTimer clock;
        clock.start();
        session.writeHeader(session.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
        session.writeBytes(synPacketBytes({setItem(12, ClassId::DimmingLight_On, new AtomData<bool>(true), request)}));
        qint64 ackAt = -1;
        qint64 stateAt = -1;
        packets.clear();
        // The service runs its own conveyor here, so waiting in the event loop is enough and no
        // tick is triggered by the test.
        while (clock.elapsed() < 10000 && stateAt < 0) {
            QTest::qWait(10);
            for (const Packet &packet : readPackets(session, *service)) {
                packets << packet;
                if (packet.type == LKiroPacketType::ZENKOT_ACK && ackAt < 0)
                    ackAt = clock.elapsed();
                if (packet.type == LKiroPacketType::ZENKOT_SYN && stateAt < 0)
                    stateAt = clock.elapsed();
            }
        }
        QVERIFY(dimmer->on.value);
        QCOMPARE(packets.size(), 2);
        // Same bounds as for the hand-wired gateway: due at 300 and 1200 ms, then written on a
        // following tick.
        QVERIFY2(ackAt >= 290 && ackAt < 1100, qPrintable(QString::number(ackAt)));
        QVERIFY2(stateAt >= 1190 && stateAt < 3000, qPrintable(QString::number(stateAt)));
        QCOMPARE(QUuid(packets.at(0).items().first().toObject().value("key").toString()), request);
        const QJsonObject state = packets.at(1).items().first().toObject();
        QCOMPARE(state.value("data").toObject().value("value").toBool(), true);
        QCOMPARE(QUuid(state.value("key").toString()), request);

        // A late request for the initial state of an earlier start does nothing.
        service->prepareInitial(QUuid::createUuid());
        // Leaves time for an unwanted burst to come through before the output is checked for
        // silence.
        QTest::qWait(250);
        QCOMPARE(service->bytesAvailable(), qint64(0));
        // Detaches the service before session goes out of scope; session is destroyed ahead of the
        // client, which was declared earlier.
        session.takeDevice();
    }
};

#include "support/testmain.h"
// The test class is declared with Q_OBJECT in a source file, so the moc file has to be included
// after it.
PAVIK_TEST_GUILESS_MAIN(TestLocalGateway)
#include "tst_localgateway.moc"
