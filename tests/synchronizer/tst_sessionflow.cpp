// The controller session end to end through the gateway client on a FILE
// source: the in-process gateway service loads an archive packed by the kpz
// tool and answers the session's handshake.
#include "synchronizer/clientbase.h"
#include "synchronizer/itopicreader.h"
#include "synchronizer/ivariableprocessor.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/mqttmanagerobject.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/variablemanager.h"
#include "synchronizer/zlxclient.h"
#include "zenkot/address.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/jiitemreader.h"

#include "app/utilities.h"
#include "support/messagecapture.h"
#include "support/network.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"
#include "tooltesting.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Synchronizer;
using TestSupport::MessageCapture;

namespace {

constexpr int flowLongWait = 15000;

// A set item for the unit (id, classId); the caller hands it over.
Zenkot::SynItem *setItem(int id, int classId)
{
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->setAddress(new Zenkot::Address(id, classId));
    item->action = Zenkot::Action::set;
    return item;
}

struct Recorder : Zenkot::JIItemReader, IVariableProcessor, ITopicReader
{
    void readSynItem(const Zenkot::SynItem &item) override { items.append(item.save()); }
    void readAckItem(const Zenkot::AckItem &) override { ++acks; }
    void process(const Variable &variable, bool) override { variables.append(variable); }
    void readTopic(const QString &topic, const QByteArray &payload, int) override { topics.append({topic, payload}); }
    QVector<QJsonObject> items;
    int acks = 0;
    QVector<Variable> variables;
    QVector<QPair<QString, QByteArray>> topics;
};

QByteArray fileParams(const QString &path)
{
    QByteArray block;
    QDataStream stream(&block, QIODevice::WriteOnly);
    stream << path;
    return block;
}

} // namespace

class TestSessionFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_env.reset(new TestSupport::TempEnvironment);
        m_path = m_dir.filePath("office.kpz");
        QVERIFY(ToolTesting::runTool(QStringLiteral(KPZ_TOOL), {"pack", QStringLiteral(FIXTURE_DIR "/project"), m_path}));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_archive = file.readAll();
        QVERIFY(!m_archive.isEmpty());
        // Any model lets the gateway follow its INIT answer with the button presets.
        QZlxService::setGatewayModelFactory(
            [](IKiroManager *, const Bam::Root &) { return QSharedPointer<QObject>(new QObject); });
    }

    void cleanupTestCase()
    {
        QZlxService::setGatewayModelFactory(nullptr);
        m_env.reset();
    }

    void fileProjectIsLoadedAndReloaded()
    {
        MessageCapture capture;
        LKiroSession session;
        QSignalSpy loaded(&session, &LKiroSession::kpzLoaded);
        QSignalSpy ready(&session, &PendingSession::isReadyChanged);

        session.kpzStart(ProjectType::file, fileParams(m_path), QStringLiteral("pw"));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, flowLongWait);
        QCOMPARE(loaded.at(0).at(0).toByteArray(), m_archive);
        QVERIFY(loaded.at(0).at(1).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), flowLongWait);
        QCOMPARE(ready.count(), 1);
        QVERIFY(session.isRunning());
        QCOMPARE(session.kpzType(), int(ProjectType::file));
        QCOMPARE(quint32(session.dataHash()), crc32(m_archive.constData(), m_archive.size()));
        QVERIFY(session.mqttManager());
        QVERIFY(qobject_cast<ZlxClient *>(session.client().data()));
        QCOMPARE(capture.countContaining(QtInfoMsg, "\"type\":\"INIT_REQ\""), 1);
        QCOMPARE(capture.countContaining(QtInfoMsg, "\"type\":\"INIT_RSP\""), 1);
        QCOMPARE(capture.count(QtInfoMsg, " Data: {\"cryptoHashLen\":16,\"version\":1}"), 1);
        QCOMPARE(capture.count(QtInfoMsg,
                               QStringLiteral(" Data: {\"dataHash\":%1,\"result\":0}").arg(session.dataHash())),
                 1);
        QCOMPARE(capture.count(QtCriticalMsg), 0);

        // Paused, the service stops but keeps its archive; resumed, the
        // session claims the archive it holds and gets none again.
        session.kpzSetPaused(true);
        QTRY_VERIFY_WITH_TIMEOUT(!session.isActive(), flowLongWait);
        QCOMPARE(ready.count(), 2);
        session.kpzSetPaused(false);
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), flowLongWait);
        QCOMPARE(capture.count(QtInfoMsg, " Data: {\"result\":0}"), 1);
        QCOMPARE(loaded.count(), 1);

        // Stopped, everything is forgotten; a new start loads the archive again.
        session.kpzStop();
        QVERIFY(!session.isActive());
        QVERIFY(!session.isRunning());
        QVERIFY(session.mqttManager().isNull());
        QCOMPARE(session.dataHash(), 0);
        session.kpzStart(ProjectType::file, fileParams(m_path), QString());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, flowLongWait);
        QCOMPARE(loaded.at(1).at(0).toByteArray(), m_archive);
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), flowLongWait);
        session.kpzStop();
    }

    // The whole chain on a broker project: the session loads the retained
    // archive through the gateway client, a state published on the broker
    // reaches the reader registered with the session, and a set the session
    // sends is published on the command topic and its receipt comes back.
    void brokerProjectEndToEnd()
    {
        SessionOptions::setProvider([] {
            SessionOptions options;
            options.projectSrc = SessionOptions::MQTT;
            options.useTolvexProto = false;
            return options;
        });
        TestSupport::PrivateBroker broker;
        QVERIFY(broker.start());
        QVERIFY(broker.publish({"-t", "Project/77/Kpz", "-f", m_path, "-r"}));
        QProcess sub;
        sub.setProcessChannelMode(QProcess::MergedChannels);
        sub.start("mosquitto_sub", broker.clientArguments() + QStringList{"-v", "-t", "Zenkot/Command/#"});
        QVERIFY(sub.waitForStarted());

        LKiroSession session;
        QSignalSpy loaded(&session, &LKiroSession::kpzLoaded);
        Recorder unit;
        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(ProjectType::broker, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), flowLongWait);
        QCOMPARE(loaded.count(), 1);
        QVERIFY(loaded.at(0).at(1).toBool());
        QCOMPARE(loaded.at(0).at(0).toByteArray(), m_archive);
        // Readers register once the project is loaded, as the live model does.
        {
            VariableManager *manager = session.variableManager();
            QMutexLocker lock(manager->mutex());
            manager->insertReader({12, 1010201}, &unit);
        }

        // Broker to session: published until the gateway's subscriptions are in place.
        const QByteArray state = R"({"address":{"id":12,"class":1010201},"action":"state",)"
                                 R"("timestamp":"2026-03-01T10:00:00.000","data":{"value":true}})";
        for (int i = 0; i < 50 && unit.items.isEmpty(); ++i) {
            QVERIFY(broker.publish({"-t", "Zenkot/State/77/Equipment/DimmingLight/12/On", "-m", state}));
            QTest::qWait(300);
        }
        QVERIFY(!unit.items.isEmpty());
        QCOMPARE(unit.items.first().value("data").toObject().value("value").toBool(), true);

        // Session to broker: the set is published under the command topic.
        auto *item = setItem(12, 1010201);
        item->setData(new Zenkot::AtomData<bool>(false));
        session.send({item});
        QByteArray published;
        QTRY_VERIFY_WITH_TIMEOUT((published += sub.readAll()).contains("/Equipment/DimmingLight/12/On {"), flowLongWait);
        QVERIFY(published.startsWith("Zenkot/Command/77/"));
        QVERIFY(published.contains("\"value\":false"));
        // The gateway's receipt comes back to the unit.
        QTRY_COMPARE_WITH_TIMEOUT(unit.acks, 1, flowLongWait);

        session.kpzStop();
        sub.kill();
        sub.waitForFinished();
        SessionOptions::setProvider(nullptr);
    }

    // A topic manager held past its session writes nothing through it.
    void managerOutlivesTheSession()
    {
        QSharedPointer<MQTTManagerObject> held;
        {
            LKiroSession session;
            session.kpzStart(ProjectType::file, fileParams(m_path), QString());
            QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), flowLongWait);
            held = session.mqttManager();
            QVERIFY(held);
            session.kpzStop();
        }
        QVERIFY(!held->parent());
        held->subscribeRemote({QStringLiteral("Project/77/#")});
        held->unsubscribeRemote({QStringLiteral("Project/77/#")});
    }

    void trafficReachesTheGatewayAndBack()
    {
        MessageCapture capture;
        LKiroSession session;
        Recorder topics;
        connect(&session, &LKiroSession::kpzLoaded, this, [&] {
            const auto manager = session.mqttManager();
            QMutexLocker lock(manager->mutex());
            manager->subscribe(QStringLiteral("Project/77/Local/Preset/ButtonPreset"), &topics);
        });
        session.kpzStart(ProjectType::file, fileParams(m_path), QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), flowLongWait);

        // The presets came as relayed broker messages to the topic manager.
        QTRY_VERIFY_WITH_TIMEOUT(!topics.topics.isEmpty(), flowLongWait);
        QCOMPARE(topics.topics.first().first, QStringLiteral("Project/77/Local/Preset/ButtonPreset/1"));
        QCOMPARE(QJsonDocument::fromJson(topics.topics.first().second).object().value("name").toString(),
                 QStringLiteral("Button 1"));
        QVERIFY(capture.count(QtInfoMsg, " Topic: Project/77/Local/Preset/ButtonPreset/1") >= 1);

        // Items and variables reach the gateway side's readers.
        auto *service = qobject_cast<QZlxService *>(session.client()->device());
        QVERIFY(service);
        Recorder gateway;
        const quint32 key = VariableManager::makeKey(12, 4);
        {
            VariableManager *manager = service->variableManager();
            QMutexLocker lock(manager->mutex());
            manager->insertReader({12, 1010201}, &gateway);
            manager->insertProcessor(key, &gateway);
        }
        auto *item = setItem(12, 1010201);
        session.send({item});
        Value value;
        value.setInt(3);
        session.sendVariables({Variable(key, value)}, true, false);
        session.mqttManager()->subscribeRemote({QStringLiteral("Project/77/#")});

        QTRY_COMPARE_WITH_TIMEOUT(gateway.items.size(), 1, flowLongWait);
        const QJsonObject sender = gateway.items.first().value("sender").toObject().value("data").toObject();
        QCOMPARE(sender.value("displayName").toString(), QStringLiteral("QZlxService: undefined source; FILE"));
        QCOMPARE(sender.value("id").toInt(), -1);
        QTRY_COMPARE_WITH_TIMEOUT(gateway.variables.size(), 1, flowLongWait);
        QCOMPARE(gateway.variables.first().value().toInt(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(capture.countContaining(QtInfoMsg, "\"type\":\"COMMAND_RSP\"") == 1, flowLongWait);
        QVERIFY(session.isReady());
        QCOMPARE(capture.count(QtCriticalMsg), 0);

        {
            VariableManager *manager = service->variableManager();
            QMutexLocker lock(manager->mutex());
            manager->clear();
        }
        session.kpzStop();
    }

    void missingFileIsReported()
    {
        LKiroSession session;
        QSignalSpy loaded(&session, &LKiroSession::kpzLoaded);
        const QString path = m_dir.filePath("absent.kpz");
        session.kpzStart(ProjectType::file, fileParams(path), QString());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, flowLongWait);
        QVERIFY(!loaded.at(0).at(1).toBool());
        const QJsonObject error = QJsonDocument::fromJson(loaded.at(0).at(0).toByteArray()).object();
        QCOMPARE(error.value("code").toInt(), 4);
        QCOMPARE(error.value("details").toString(),
                 QStringLiteral("Server QZlxService: %1; FILE is unavailable").arg(path));
        QVERIFY(!session.isReady());
        session.kpzStop();
    }

    void unreachableBrokerHidesThePassword()
    {
        const quint16 port = TestSupport::freePort();
        QByteArray block;
        QDataStream stream(&block, QIODevice::WriteOnly);
        stream << QUrl(QStringLiteral("mqtt://operator:br0ker-secret@127.0.0.1:%1").arg(port)) << 1 << false;

        MessageCapture capture;
        LKiroSession session;
        QSignalSpy loaded(&session, &LKiroSession::kpzLoaded);
        session.kpzStart(ProjectType::broker, block, QString());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, flowLongWait);
        QVERIFY(!loaded.at(0).at(1).toBool());
        const QJsonObject error = QJsonDocument::fromJson(loaded.at(0).at(0).toByteArray()).object();
        QCOMPARE(error.value("code").toInt(), 4);
        const QString details = error.value("details").toString();
        QVERIFY2(!details.contains("br0ker-secret"), qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("mqtt://127.0.0.1:%1").arg(port)), qPrintable(details));
        for (const auto &message : capture.messages())
            QVERIFY2(!message.text.contains("br0ker-secret"), qPrintable(message.text));
        QVERIFY(details.endsWith(QLatin1String("is unavailable")));
        session.kpzStop();
    }

    void cancelledDownloadIsReported()
    {
        // A storage server that takes the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QByteArray block;
        QDataStream stream(&block, QIODevice::WriteOnly);
        stream << QUrl(QStringLiteral("https://127.0.0.1:%1/123456789012.kpz").arg(silent.serverPort())) << 1;

        LKiroSession session;
        QSignalSpy loaded(&session, &LKiroSession::kpzLoaded);
        // The start waits for the download; the cancel comes from inside that wait.
        QTimer::singleShot(300, &session, [&] { QVERIFY(session.reportingErrors([&] { session.kpzCancel(); })); });
        session.kpzStart(ProjectType::cloud, block, QString());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, flowLongWait);
        const QJsonObject error = QJsonDocument::fromJson(loaded.at(0).at(0).toByteArray()).object();
        QCOMPARE(error.value("code").toInt(), -1);
        QVERIFY(error.value("details").toString().endsWith(QLatin1String("; CLOUD cancel async loading")));
        QCOMPARE(session.kpzType(), int(ProjectType::cloud));
        QCOMPARE(session.client()->reconnectInterval(), 0);
        QTest::qWait(100);
        QCOMPARE(loaded.count(), 1);
        session.kpzStop();
    }

private:
    std::unique_ptr<TestSupport::TempEnvironment> m_env;
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_archive;
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestSessionFlow)
#include "tst_sessionflow.moc"
