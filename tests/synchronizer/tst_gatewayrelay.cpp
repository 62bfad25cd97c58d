// The gateway service's broker relay: which topics pass and what each
// becomes for the session, and the session's commands and items published in
// the Zenkot, Kiro3 and Tolvex forms with their acknowledgement codes. The
// end-to-end cases run a real gateway service on a private mosquitto, with
// mosquitto_pub and mosquitto_sub on the other side.
#include "gatewaytesting.h"

#include "support/messagecapture.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"
#include "tooltesting.h"
#include "synchronizer/droppedvalues.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/zlxclient.h"
#include "synchronizer/zlxreceivepath.h"
#include "synchronizer/zlxsendpath.h"
#include "zenkot/defaultdata.h"
#include "zenkot/units/frlinstances.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace GatewayTesting;
using namespace Quor::Ferlo::Zenkot;
using TestSupport::MessageCapture;
using Head = TopicTokens::HeadToken;

namespace {

const QUuid session(QStringLiteral("{0b7d5e8e-1111-4222-8333-444455556666}"));
SessionOptions options = zenkotOptions();

ZlxRelayState relayState(bool project = true)
{
    ZlxRelayState state;
    state.broker = true;
    state.hasProject = project;
    state.projectId = 77;
    state.session = session;
    state.archiveCrc = 12345;
    return state;
}

// Collects what a gateway writes for the session.
struct Tape
{
    Tape()
    {
        tape.open(QIODevice::ReadWrite);
        writer.setDevice(&tape);
        reader.setDevice(&tape);
    }
    QVector<Packet> packets(bool rawState = false) { return readPackets(reader, tape, rawState); }

    QTapeBuffer tape;
    PacketIO writer;
    PacketIO reader;
};

// Records the items delivered to one function unit.
class RecordingReader : public JIItemReader
{
public:
    void readSynItem(const SynItem &item) override { items << item.save(); }
    void readAckItem(const AckItem &) override {}
    QVector<QJsonObject> items;
};

} // namespace

class TestGatewayRelay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_env.reset(new TestSupport::TempEnvironment);
        SessionOptions::setProvider([] { return options; });
        m_archivePath = m_dir.filePath("office.kpz");
        QVERIFY(ToolTesting::runTool(QStringLiteral(KPZ_TOOL), {"pack", QStringLiteral(FIXTURE_DIR "/project"), m_archivePath}));
    }
    void cleanupTestCase()
    {
        SessionOptions::setProvider(nullptr);
        m_env.reset();
    }
    void init() { options = zenkotOptions(); }

    void subscriptions()
    {
        const QString s = session.toString();
        QCOMPARE(ZlxReceivePath::subscriptions(77, session, false),
                 QStringList({"Kiro3/State/77/Equipment/#", "Kiro3/Reply/77/" + s + "/#", "Zenkot/State/77/Equipment/#",
                              "Zenkot/Reply/77/" + s + "/#", "Project/77/Local/Preset/#"}));
        QCOMPARE(ZlxReceivePath::subscriptions(77, session, true),
                 QStringList({"Tolvex/State/77/Equipment/#", "Tolvex/Reply/77/" + s + "/#", "Project/77/Local/Preset/#"}));
    }

    void itemTopics()
    {
        const auto item = [](qint32 id, qint32 classId, const QVector<qint32> &owners, Action::Enum action,
                             const QString &tag = QString()) {
            SynItem result;
            result.action = action;
            auto *address = new Address(id, classId);
            address->tag = tag;
            for (qint32 owner : owners)
                address->path.append(QSharedDataPointer<QValueShell<qint32>>(new QValueShell<qint32>(owner)));
            result.setAddress(address);
            return result;
        };
        const ZlxRelayState state = relayState();
        const QString s = session.toString();
        QCOMPARE(ZlxSendPath::itemTopic(item(12, ClassId::DimmingLight_On, {3}, Action::set), state, false),
                 "Zenkot/Command/77/" + s + "/Equipment/DimmingLight/12/On");
        QCOMPARE(ZlxSendPath::itemTopic(item(12, ClassId::DimmingLight_On, {}, Action::set), state, true),
                 QStringLiteral("Tolvex/Set/77/Equipment/DimmingLight/12/On"));
        QCOMPARE(ZlxSendPath::itemTopic(item(5, ClassId::Indicator_Metrics, {}, Action::get, "co2"), state, true),
                 QStringLiteral("Tolvex/Renew/77/Equipment/Indicator/5/Metrics/co2"));
        QCOMPARE(ZlxSendPath::itemTopic(item(7, ClassId::Lighting_On, {}, Action::run), state, true),
                 QStringLiteral("Tolvex/Renew/77/Location/7/Lighting/On"));
        // A device's owners are listed nearest first; the topic runs from the server down.
        QCOMPARE(ZlxSendPath::itemTopic(item(3, ClassId::VantoroDimmer_On, {2, 1}, Action::set), state, false),
                 "Zenkot/Command/77/" + s + "/Hardware/AppServer/1/Vantoro/2/VantoroDimmer/3/On");
        QCOMPARE(ZlxSendPath::itemTopic(item(3, ClassId::VantoroDimmer_On, {2, 1}, Action::set), state, true),
                 QStringLiteral("Tolvex/Set/77/Hardware/Vantoro/2/VantoroDimmer/3/On"));
        QVERIFY(ZlxSendPath::itemTopic(item(3, ClassId::Unknown, {}, Action::set), state, false).isEmpty());

        Value value;
        value.setInt(1);
        Variable command(VariableManager::makeKey(10, 3), value);
        ZlxRelayState named = state;
        named.entityTypeName = [](int id) { return id == 10 ? QStringLiteral("DimmingLight") : QString(); };
        QCOMPARE(ZlxSendPath::commandTopic(command, named), QStringLiteral("Kiro3/Command/77/Equipment/DimmingLight/10/3"));
        command.setRequest(true);
        QCOMPARE(ZlxSendPath::commandTopic(command, named), "Kiro3/Command/77/" + s + "/Equipment/DimmingLight/10/3");
    }

    void parseTopic_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("classId");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tag");

        const QString s = session.toString();
        const QString other = QUuid::createUuid().toString();
        const int k = int(Head::Kiro3), z = int(Head::Zenkot), t = int(Head::Tolvex);
        const int p = int(Head::Project), a = int(Head::Application), u = int(Head::Unknown);
        QTest::newRow("kiro3 state") << "Kiro3/State/77/Equipment/DimmingLight/12/3" << true << k
                                     << int(ClassId::DimmingLight) << 12 << 3 << QString();
        QTest::newRow("kiro3 subginery") << "Kiro3/State/77/Equipment/Lighting/4/1" << true << k << int(ClassId::Lighting)
                                         << 4 << 1 << QString();
        QTest::newRow("kiro3 other project") << "Kiro3/State/78/Equipment/DimmingLight/12/3" << false << k << 0 << -1
                                             << -1 << QString();
        QTest::newRow("kiro3 not a kind") << "Kiro3/State/77/Equipment/DimmingLight_On/12/3" << false << k << 0 << -1
                                          << -1 << QString();
        QTest::newRow("kiro3 short") << "Kiro3/State/77/Equipment/DimmingLight/12" << false << k << 0 << -1 << -1
                                     << QString();
        QTest::newRow("kiro3 reply of four") << "Kiro3/Reply/77/" + s << false << k << 0 << -1 << -1 << QString();
        QTest::newRow("zenkot reply of four") << "Zenkot/Reply/77/" + s << true << z << 0 << -1 << -1 << QString();
        QTest::newRow("tolvex reply of four") << "Tolvex/Reply/77/" + s << true << t << 0 << -1 << -1 << QString();
        QTest::newRow("reply of three") << "Zenkot/Reply/77" << false << z << 0 << -1 << -1 << QString();
        QTest::newRow("reply other session") << "Zenkot/Reply/77/" + other << false << z << 0 << -1 << -1 << QString();
        QTest::newRow("reply not a uuid") << "Zenkot/Reply/77/x" << false << z << 0 << -1 << -1 << QString();
        QTest::newRow("zenkot reply item") << "Zenkot/Reply/77/" + s + "/Equipment/DimmingLight/12/On" << true << z
                                           << int(ClassId::DimmingLight_On) << 12 << -1 << QString();
        QTest::newRow("zenkot state") << "Zenkot/State/77/Equipment/DimmingLight/12/On" << true << z
                                      << int(ClassId::DimmingLight_On) << 12 << -1 << QString();
        QTest::newRow("zenkot renew") << "Zenkot/Renew/77/Equipment/DimmingLight/12/On" << false << z << 0 << -1 << -1
                                      << QString();
        QTest::newRow("zenkot one level more") << "Zenkot/State/77/Equipment/DimmingLight/12/On/x" << false << z
                                               << int(ClassId::DimmingLight_On) << 12 << -1 << QString();
        QTest::newRow("id not a number") << "Zenkot/State/77/Equipment/DimmingLight/x/On" << false << z
                                         << int(ClassId::DimmingLight_On) << -1 << -1 << QString();
        QTest::newRow("zenkot subginery function") << "Zenkot/State/77/Equipment/Lighting/7/On" << true << z
                                                   << int(ClassId::Lighting_On) << 7 << -1 << QString();
        QTest::newRow("tolvex subginery function") << "Tolvex/State/77/Equipment/Lighting/7/On" << false << t
                                                   << int(ClassId::Lighting_On) << -1 << -1 << QString();
        QTest::newRow("tagged class without tag") << "Zenkot/State/77/Equipment/Indicator/5/Metrics" << false << z
                                                  << int(ClassId::Indicator_Metrics) << 5 << -1 << QString();
        QTest::newRow("tagged class with tag") << "Zenkot/State/77/Equipment/Indicator/5/Metrics/co2" << true << z
                                               << int(ClassId::Indicator_Metrics) << 5 << -1 << "co2";
        QTest::newRow("location") << "Zenkot/State/77/Location/3/Lighting/On" << true << z << int(ClassId::Lighting_On)
                                  << 3 << -1 << QString();
        QTest::newRow("history") << "Zenkot/State/77/History/Current" << true << z << int(ClassId::History_Current)
                                 << 77 << -1 << QString();
        QTest::newRow("zenkot bus") << "Zenkot/State/77/Hardware/AppServer/1/Dali/2/Bus" << true << z
                                    << int(ClassId::Dali_Bus) << 2 << -1 << QString();
        QTest::newRow("tolvex bus") << "Tolvex/State/77/Hardware/Dali/2/Bus" << true << t << int(ClassId::Dali_Bus) << 2
                                    << -1 << QString();
        QTest::newRow("tolvex bus with server") << "Tolvex/State/77/Hardware/AppServer/1/Dali/2/Bus" << false << t << 0
                                                << -1 << -1 << QString();
        QTest::newRow("bus device") << "Zenkot/State/77/Hardware/AppServer/1/Dali/2/DaliDimmer/5/On" << true << z
                                    << int(ClassId::DaliDimmer_On) << 5 << -1 << QString();
        QTest::newRow("device under another bus") << "Zenkot/State/77/Hardware/AppServer/1/Knx/2/DaliDimmer/5/On"
                                                  << false << z << 0 << -1 << -1 << QString();
        QTest::newRow("project hash") << "Project/77/Hash" << true << p << int(ClassId::AppServer_Hash) << 77 << -1
                                      << QString();
        QTest::newRow("project archive") << "Project/77/Kpz" << true << p << 0 << 77 << -1 << QString();
        QTest::newRow("project preset") << "Project/77/Local/Preset/ButtonPreset/1" << true << p << 0 << 77 << -1
                                        << QString();
        QTest::newRow("other project preset") << "Project/78/Local/Preset/ButtonPreset/1" << false << p << 0 << 78 << -1
                                              << QString();
        QTest::newRow("project id not a number") << "Project/x/Hash" << false << p << 0 << -1 << -1 << QString();
        QTest::newRow("application") << "Application/Dashboard/WebToken" << true << a << 0 << -1 << -1 << QString();
        QTest::newRow("unknown head") << "Other/77/State" << false << u << 0 << -1 << -1 << QString();
        QTest::newRow("empty") << "" << false << u << 0 << -1 << -1 << QString();
    }

    void parseTopic()
    {
        QFETCH(QString, topic);
        QFETCH(bool, accepted);
        QFETCH(int, head);
        QFETCH(int, classId);
        QFETCH(int, id);
        QFETCH(int, index);
        QFETCH(QString, tag);

        TopicTokens tokens;
        QString parsedTag;
        QCOMPARE(ZlxReceivePath::parseTopic(topic, relayState(), tokens, parsedTag), accepted);
        QCOMPARE(int(tokens.head), head);
        if (!accepted)
            return;
        QCOMPARE(tokens.classId, classId);
        QCOMPARE(tokens.id, id);
        QCOMPARE(tokens.index, index);
        QCOMPARE(parsedTag, tag);
    }

    void messagesBecomePackets()
    {
        Tape out;
        bool hashSignalled = false;
        MessageCapture capture;
        const auto receive = [&](const QString &topic, const QByteArray &payload, bool project = true) {
            ZlxReceivePath::recvMessage(out.writer, relayState(project), hashSignalled, topic, payload);
        };

        receive("Zenkot/State/77/Equipment/DimmingLight/12/On", "{}", false);
        receive("Zenkot/State/78/Equipment/DimmingLight/12/On", "{}");
        QCOMPARE(out.tape.bytesAvailable(), qint64(0));

        // A controller-protocol payload is one variable in its framed form.
        QByteArray variable;
        {
            QBuffer buffer(&variable);
            buffer.open(QIODevice::WriteOnly);
            PacketIO io;
            io.setDevice(&buffer);
            Value value;
            value.setInt(3);
            io.writeVariable(Variable(0xC03, value), false, false);
        }
        receive("Kiro3/State/77/Equipment/DimmingLight/12/3", variable);
        QVector<Packet> packets = out.packets(true);
        QCOMPARE(packets.size(), 1);
        QCOMPARE(packets.first().type, qint32(LKiroPacketType::STATE_IND));
        QCOMPARE(packets.first().status, 1);
        QCOMPARE(packets.first().bytes, variable);

        // Anything else would break the session's stream: dropped.
        // Told once a minute per topic.
        DroppedValues::setClock(nullptr);
        for (const QByteArray &broken : {QByteArray("\x03\x00\x00\x00", 4), variable.left(variable.size() - 1),
                                         variable + 'x'})
            receive("Kiro3/State/77/Equipment/DimmingLight/12/3", broken);
        QCOMPARE(out.tape.bytesAvailable(), qint64(0));
        QCOMPARE(capture.texts(QtWarningMsg),
                 QStringList{"Dropped value on topic Kiro3/State/77/Equipment/DimmingLight/12/3: "
                             "not one readable variable"});

        // Empty payloads on the protocol heads are only noted.
        for (const QString &topic : {QStringLiteral("Kiro3/State/77/Equipment/DimmingLight/12/3"),
                                     QStringLiteral("Zenkot/State/77/Equipment/DimmingLight/12/On"),
                                     QStringLiteral("Tolvex/State/77/Equipment/DimmingLight/12/On")})
            receive(topic, QByteArray());
        QCOMPARE(out.tape.bytesAvailable(), qint64(0));
        QCOMPARE(capture.count(QtInfoMsg), 3);
        QCOMPARE(capture.texts(QtInfoMsg).first(),
                 " Reset topic: " + TestSupport::quoted("Kiro3/State/77/Equipment/DimmingLight/12/3"));

        receive("Zenkot/State/77/Equipment/DimmingLight/12/On", R"({"action":"state"})");
        packets = out.packets();
        QCOMPARE(packets.size(), 1);
        QCOMPARE(packets.first().type, qint32(LKiroPacketType::ZENKOT_ITEM));
        QCOMPARE(packets.first().bytes, QByteArray(R"({"action":"state"})"));

        // Project and application topics pass with their payloads, empty too.
        receive("Application/Dashboard/WebToken", "token");
        receive("Project/77/Local/Preset/ButtonPreset/4", QByteArray());
        packets = out.packets();
        QCOMPARE(packets.size(), 2);
        QCOMPARE(packets.at(0).type, qint32(LKiroPacketType::DIR_BROKER_MSG));
        QCOMPARE(packets.at(0).topic, QStringLiteral("Application/Dashboard/WebToken"));
        QCOMPARE(packets.at(0).bytes, QByteArray("token"));
        QCOMPARE(packets.at(1).topic, QStringLiteral("Project/77/Local/Preset/ButtonPreset/4"));
        QVERIFY(packets.at(1).bytes.isEmpty());
    }

    void archiveHashIsSignalledOnce()
    {
        Tape out;
        bool hashSignalled = false;
        const auto receive = [&](const QByteArray &payload) {
            ZlxReceivePath::recvMessage(out.writer, relayState(), hashSignalled, "Project/77/Hash", payload);
        };
        receive("12345"); // the archive in use
        receive("not a number");
        QCOMPARE(out.tape.bytesAvailable(), qint64(0));
        receive("999");
        receive("1000");
        const QVector<Packet> packets = out.packets();
        QCOMPARE(packets.size(), 1);
        QCOMPARE(packets.first().type, qint32(LKiroPacketType::KPZ_HASH_IND));
        QCOMPARE(packets.first().bytes, QByteArray("999"));
        QVERIFY(hashSignalled);
    }

    void tolvexMessagesBecomeItems()
    {
        Tape out;
        bool hashSignalled = false;
        const auto receive = [&](const QString &topic, const QByteArray &payload) {
            ZlxReceivePath::recvMessage(out.writer, relayState(), hashSignalled, topic, payload);
            const QVector<Packet> packets = out.packets();
            return packets.isEmpty() ? QJsonObject() : packets.first().json();
        };

        // Invalid without a value: the class's default payload.
        QJsonObject item = receive("Tolvex/State/77/Equipment/DimmingLight/12/BrightnessLevel",
                                   R"({"invalid":true,"timestamp":"2026-03-01T10:00:00.000","value":null})");
        QCOMPARE(item.value("action").toString(), QStringLiteral("state"));
        QVERIFY(!item.contains("key"));
        QCOMPARE(item.value("flags").toArray(), QJsonArray({"invalid"}));
        QCOMPARE(item.value("address").toObject().value("id").toInt(), 12);
        QCOMPARE(item.value("address").toObject().value("class").toInt(), int(ClassId::DimmingLight_BrightnessLevel));
        QCOMPARE(item.value("data"), defaultData(ClassId::DimmingLight_BrightnessLevel));
        QVERIFY(item.value("data").isObject());

        item = receive("Tolvex/State/77/Equipment/Indicator/5/Metrics/co2",
                       R"({"timestamp":"2026-03-01T10:00:00.000","value":412,"sender":{"type":"Service","data":{"displayName":"Ann"}}})");
        QCOMPARE(item.value("data").toObject(), (QJsonObject{{"value", 412}}));
        QCOMPARE(item.value("address").toObject().value("tag").toString(), QStringLiteral("co2"));
        QCOMPARE(item.value("sender").toObject().value("data").toObject().value("displayName").toString(),
                 QStringLiteral("Ann"));

        // A bus state is the whole object, not a value under "value".
        item = receive("Tolvex/State/77/Hardware/Dali/2/Bus",
                       R"({"timestamp":"2026-03-01T10:00:00.000","value":{"managerID":2,"scanIndex":0}})");
        QCOMPARE(item.value("address").toObject().value("class").toInt(), int(ClassId::Dali_Bus));
        QCOMPARE(item.value("data").toObject(), (QJsonObject{{"managerID", 2}, {"scanIndex", 0}}));

        // A reply names its function in its key.
        item = receive("Tolvex/Reply/77/" + session.toString(),
                       R"({"key":"12:DimmingLight/On","timestamp":"2026-03-01T10:00:00.000","value":true})");
        QCOMPARE(item.value("address").toObject().value("id").toInt(), 12);
        QCOMPARE(item.value("address").toObject().value("class").toInt(), int(ClassId::DimmingLight_On));
        QCOMPARE(item.value("data").toObject(), (QJsonObject{{"value", true}}));

        // Unreadable messages are dropped, not passed on defaulted, each told
        // in one line with its topic and reason: malformed JSON, unknown keys
        // and functions at debug level, members and values of the wrong kind
        // as warnings.
        qint64 now = 0;
        DroppedValues::setClock([&now] { return now; });
        MessageCapture capture;
        const QString reply = "Tolvex/Reply/77/" + session.toString();
        const QString on = "Tolvex/State/77/Equipment/DimmingLight/12/On";
        const QString level = "Tolvex/State/77/Equipment/DimmingLight/12/BrightnessLevel";
        const QString stamp = R"("timestamp":"2026-03-01T10:00:00.000")";
        const struct
        {
            QString topic;
            QByteArray payload;
        } dropped[] = {
            {reply, R"({"key":"nonsense","value":1})"},
            {on, "not json"},
            {on, R"({"invalid":"yes","value":true})"},
            {on, R"({"timestamp":5,"value":true})"},
            {on, R"({"value":true,"sender":{"type":"Service","data":{"displayName":5}}})"},
            {level, R"({"value":"abc","timestamp":5})"},
            {level, "{" + stamp.toUtf8() + R"(,"value":"abc"})"},
            {level, "{" + stamp.toUtf8() + R"(,"value":[70]})"},
            {"Tolvex/State/77/Equipment/DimmingLight/12/NoSuchFunction", "{" + stamp.toUtf8() + R"(,"value":1})"},
            {"Tolvex/State/77/Equipment/DimmingLight/twelve/On", "{" + stamp.toUtf8() + R"(,"value":true})"},
        };
        for (const auto &message : dropped) {
            QVERIFY2(receive(message.topic, message.payload).isEmpty(), message.payload.constData());
            now += 60000; // each its own minute
        }
        QCOMPARE(out.tape.bytesAvailable(), qint64(0));
        QCOMPARE(capture.count(QtCriticalMsg), 0);
        QCOMPARE(capture.texts(QtDebugMsg),
                 (QStringList{"Dropped value on topic " + reply + ": unknown key \"nonsense\"",
                              "Dropped value on topic " + on + ": malformed JSON (illegal value)",
                              "Dropped value on topic Tolvex/State/77/Equipment/DimmingLight/12/NoSuchFunction: "
                              "unknown function or id",
                              "Dropped value on topic Tolvex/State/77/Equipment/DimmingLight/twelve/On: "
                              "unknown function or id"}));
        QCOMPARE(capture.texts(QtWarningMsg),
                 (QStringList{"Dropped value on topic " + on + ": invalid type of bool",
                              "Dropped value on topic " + on + ": invalid type of QDateTime",
                              "Dropped value on topic " + on + ": invalid type of QString",
                              "Dropped value on topic " + level + ": invalid type of QDateTime",
                              "Dropped value on topic " + level + ": invalid type of quint8",
                              "Dropped value on topic " + level + ": invalid type of quint8"}));
        DroppedValues::setClock(nullptr);
    }

    // A flood of bad messages: one line per topic a minute, and at most
    // maxLinesPerMinute lines for all topics together, then one that says
    // more are held back.
    void droppedValuesAreToldSparingly()
    {
        Tape out;
        bool hashSignalled = false;
        qint64 now = 0;
        DroppedValues::setClock([&now] { return now; });
        MessageCapture capture;
        const QString level = "Tolvex/State/77/Equipment/DimmingLight/12/BrightnessLevel";
        for (int i = 0; i < 1000; ++i)
            ZlxReceivePath::recvMessage(out.writer, relayState(), hashSignalled, level, R"({"value":"abc","timestamp":5})");
        QCOMPARE(capture.count(QtWarningMsg), 1);
        now += 59999;
        ZlxReceivePath::recvMessage(out.writer, relayState(), hashSignalled, level, R"({"value":"abc","timestamp":5})");
        QCOMPARE(capture.count(QtWarningMsg), 1);
        now += 1;
        ZlxReceivePath::recvMessage(out.writer, relayState(), hashSignalled, level, R"({"value":"abc","timestamp":5})");
        QCOMPARE(capture.count(QtWarningMsg), 2);

        capture.clear();
        now += 60000;
        for (int id = 0; id < 500; ++id)
            ZlxReceivePath::recvMessage(out.writer, relayState(), hashSignalled,
                                        QStringLiteral("Tolvex/State/77/Equipment/DimmingLight/%1/On").arg(id),
                                        R"({"timestamp":5,"value":true})");
        QCOMPARE(capture.count(QtWarningMsg), DroppedValues::maxLinesPerMinute + 1);
        QCOMPARE(capture.texts(QtWarningMsg).last(), QStringLiteral("Dropped values: more held back for up to a minute"));
        QCOMPARE(out.tape.bytesAvailable(), qint64(0));
        DroppedValues::setClock(nullptr);
    }

    // A real gateway service on a broker project: a state published with
    // mosquitto_pub reaches the unit registered on the session's side, and
    // the session's commands appear under the command topics.
    void brokerRelayBothWays()
    {
        TestSupport::PrivateBroker broker;
        QVERIFY(broker.start());
        QVERIFY(broker.publish({"-t", "Project/77/Kpz", "-f", m_archivePath, "-r"}));

        ZlxClient client(nullptr, 2000);
        QSignalSpy init(&client, &ClientBase::deviceInit);
        client.connectTo(ZlxSrcType::BROKER, QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port()), QString(), 2,
                         false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        QTRY_VERIFY_WITH_TIMEOUT(init.count() >= 1, 10000);
        const QString sessionText = service->session().toString();

        QProcess sub;
        sub.setProcessChannelMode(QProcess::MergedChannels);
        sub.start("mosquitto_sub", broker.clientArguments()
                                       + QStringList{"-v", "-t", "Zenkot/Command/#", "-t", "Tolvex/#", "-t",
                                                     "Kiro3/Command/#"});
        QVERIFY(sub.waitForStarted());
        QByteArray published;
        const auto seen = [&](const QByteArray &line) {
            published += sub.readAll();
            return published.contains(line);
        };

        // The session's end: reads what the service writes.
        PacketIO sessionEnd;
        sessionEnd.setDevice(service);
        VariableManager routing;
        FRLFUnit<bool, 1> on;
        on.setClassId(ClassId::DimmingLight_On);
        {
            QMutexLocker lock(routing.mutex());
            routing.insertReader({12, ClassId::DimmingLight_On}, &on);
        }
        QVector<Packet> received;
        const auto readAll = [&] {
            received += readPackets(sessionEnd, *service);
            return received.size();
        };

        // Broker to session: retried until the subscriptions are in place.
        const QByteArray state =
            R"({"address":{"id":12,"class":1010201},"action":"state","timestamp":"2026-03-01T10:00:00.000","data":{"value":true}})";
        QElapsedTimer clock;
        clock.start();
        while (readAll() == 0 && clock.elapsed() < 15000) {
            QVERIFY(broker.publish({"-t", "Zenkot/State/77/Equipment/DimmingLight/12/On", "-m", state}));
            QTest::qWait(300);
        }
        QVERIFY(!received.isEmpty());
        QCOMPARE(received.first().type, qint32(LKiroPacketType::ZENKOT_ITEM));
        SynItem item;
        item.fill(received.first().json());
        {
            QMutexLocker lock(routing.mutex());
            routing.receiveSynItem(item);
        }
        QCOMPARE(on.stored().value, true);
        QVERIFY(on.stored().isValid());
        received.clear();

        // Session to broker, Zenkot form: a receipt (code 0), then the publication.
        const auto sendSet = [&](qint32 classId, SynDataBase *payload) {
            sessionEnd.writeHeader(sessionEnd.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
            sessionEnd.writeBytes(synPacketBytes({setItem(12, classId, payload, QUuid::createUuid())}));
        };
        sendSet(ClassId::DimmingLight_On, new AtomData<bool>(false));
        QTRY_VERIFY_WITH_TIMEOUT(seen("Zenkot/Command/77/" + sessionText.toUtf8() + "/Equipment/DimmingLight/12/On {"),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(), 1, 5000);
        QCOMPARE(received.first().type, qint32(LKiroPacketType::ZENKOT_ACK));
        QCOMPARE(received.first().status, 0);
        QVERIFY(!received.first().items().first().toObject().contains("error"));
        QVERIFY(received.first().items().first().toObject().contains("key"));
        received.clear();

        // Tolvex form: the verb Set, no acknowledgement.
        options.useTolvexProto = true;
        sendSet(ClassId::DimmingLight_BrightnessLevel, new AtomData<quint8>(60));
        QTRY_VERIFY_WITH_TIMEOUT(seen("Tolvex/Set/77/Equipment/DimmingLight/12/BrightnessLevel {"), 10000);
        QVERIFY(published.contains("\"value\":60"));
        // A get goes as Renew, with the function's key and the session.
        sessionEnd.writeHeader(sessionEnd.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
        SynItem *getItem = setItem(12, ClassId::DimmingLight_On, nullptr, QUuid::createUuid());
        getItem->action = Action::get;
        sessionEnd.writeBytes(synPacketBytes({getItem}));
        QTRY_VERIFY_WITH_TIMEOUT(seen("Tolvex/Renew/77/Equipment/DimmingLight/12/On {"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(seen("\"session\":\"" + sessionText.toUtf8() + "\""), 10000);
        QVERIFY(published.contains("\"key\":\"12:DimmingLight/On\""));
        // A state item is not a Tolvex command: not published, status -1.
        sessionEnd.writeHeader(sessionEnd.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
        SynItem *stateItem = setItem(12, ClassId::DimmingLight_On, nullptr, QUuid::createUuid());
        stateItem->action = Action::state;
        sessionEnd.writeBytes(synPacketBytes({stateItem}));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(), 1, 5000);
        QCOMPARE(received.first().type, qint32(LKiroPacketType::ZENKOT_ACK));
        QCOMPARE(received.first().status, -1);
        QVERIFY(received.first().bytes.isEmpty());
        received.clear();

        // Kiro3 form: the entity's type level, and the session for a request.
        options.useTolvexProto = false;
        Value value;
        value.setInt(5);
        Variable request(VariableManager::makeKey(10, 3), value);
        request.setRequest(true);
        sessionEnd.writeHeader(sessionEnd.packetHeader(LKiroPacketType::COMMAND_REQ, 0));
        sessionEnd.writeInt(3);
        sessionEnd.writeVariable(Variable(VariableManager::makeKey(10, 3), value), false, false);
        sessionEnd.writeVariable(request, false, false);
        sessionEnd.writeVariable(Variable(VariableManager::makeKey(999, 1), value), false, false);
        QTRY_VERIFY_WITH_TIMEOUT(seen("Kiro3/Command/77/Equipment/DimmingLight/10/3 "), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(seen("Kiro3/Command/77/" + sessionText.toUtf8() + "/Equipment/DimmingLight/10/3 "),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(seen("Kiro3/Command/77/Equipment//999/1 "), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(), 3, 5000);
        for (const Packet &packet : received) {
            QCOMPARE(packet.type, qint32(LKiroPacketType::COMMAND_RSP));
            QCOMPARE(packet.status, 0);
        }
        received.clear();

        // Device control disabled: set items are refused with code 2 and
        // commands that are not requests are not published.
        options.disableDeviceControl = true;
        published += sub.readAll();
        const int before = published.size();
        sendSet(ClassId::DimmingLight_On, new AtomData<bool>(true));
        sessionEnd.writeHeader(sessionEnd.packetHeader(LKiroPacketType::COMMAND_REQ, 0));
        sessionEnd.writeInt(1);
        sessionEnd.writeVariable(Variable(VariableManager::makeKey(10, 3), value), false, false);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(), 2, 5000);
        QCOMPARE(received.at(0).type, qint32(LKiroPacketType::ZENKOT_ACK));
        QCOMPARE(received.at(0).items().first().toObject().value("error").toObject(),
                 (QJsonObject{{"code", 2}, {"message", "control disabled"}}));
        QCOMPARE(received.at(1).type, qint32(LKiroPacketType::COMMAND_RSP));
        QCOMPARE(received.at(1).status, -1);
        received.clear();
        options.disableDeviceControl = false;

        // A class without a place in the topic tree: code 1.
        sendSet(ClassId::Unknown, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(), 1, 5000);
        QCOMPARE(received.first().items().first().toObject().value("error").toObject(),
                 (QJsonObject{{"code", 1}, {"message", "null topic tail"}}));
        QTest::qWait(300);
        published += sub.readAll();
        QCOMPARE(published.size(), before);

        sessionEnd.takeDevice();
        sub.kill();
        sub.waitForFinished();
    }

private:
    QScopedPointer<TestSupport::TempEnvironment> m_env;
    QTemporaryDir m_dir;
    QString m_archivePath;
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestGatewayRelay)
#include "tst_gatewayrelay.moc"
