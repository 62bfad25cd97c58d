// The live model against the real controller session and the in-process
// gateway service: topic subscriptions on a private mosquitto, whose verbose
// log shows what reached the broker, and the project's button presets from
// the local gateway emulation.
#include "entitytesting.h"

#include "logic/entities/frlentities.h"
#include "logic/entities/historyobject.h"
#include "logic/entities/project.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"

#include "support/privatebroker.h"
#include "support/tempenvironment.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace EntityTesting;

namespace {

constexpr int longWait = 20000;

bool runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

    QScopedPointer<TestSupport::TempEnvironment> m_env;
    QTemporaryDir m_dir;
    QString m_archive;

    QString logText() const
    {
        QFile file(m_dir.filePath("broker.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The topic lines of the SUBSCRIBE packets the broker received.
    int subscriptions(const QString &topic) const
    {
        return logText().count(QLatin1Char('\t') + topic + QStringLiteral(" (QoS"));
    }

private slots:
    void initTestCase()
    {
        m_env.reset(new TestSupport::TempEnvironment);
        m_archive = m_dir.filePath("office.kpz");
        QVERIFY(runTool(QStringLiteral(KPZ_TOOL), {"pack", QStringLiteral(FIXTURE_DIR "/project"), m_archive}));
        // Any model lets the gateway follow its INIT answer with the button presets.
        Synchronizer::QZlxService::setGatewayModelFactory(
            [](Synchronizer::IKiroManager *, const Bam::Root &) { return QSharedPointer<QObject>(new QObject); });
    }

    void init()
    {
        Synchronizer::SessionOptions::setProvider([] {
            Synchronizer::SessionOptions options;
            options.projectSrc = Synchronizer::SessionOptions::MQTT;
            options.useTolvexProto = true;
            return options;
        });
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.projectSrc = EntityOptions::MQTT;
            options.useTolvexProto = true;
            return options;
        });
    }

    void cleanup()
    {
        EntityOptions::setProvider(nullptr);
        Synchronizer::SessionOptions::setProvider(nullptr);
    }

    void cleanupTestCase()
    {
        Synchronizer::QZlxService::setGatewayModelFactory(nullptr);
        m_env.reset();
    }

    // The presets the local gateway emulation publishes one topic level
    // below the registered one reach the project.
    void presetsReachTheProject()
    {
        Synchronizer::SessionOptions::setProvider([] { return Synchronizer::SessionOptions(); });
        EntityOptions::setProvider([] { return EntityOptions(); });
        Synchronizer::LKiroSession session;
        Bam::Root root;
        root.loadHeader(R"({"header":{"project":{"id":77}}})");
        const auto entities = QSharedPointer<FRLEntities>::create(&session, nullptr, nullptr, 77, EntityCreators());
        Project project(nullptr, root);
        QSignalSpy changed(&project, &Project::presetsChanged);
        connect(&session, &Synchronizer::LKiroSession::kpzLoaded, this, [&] { project.subscribePresets(entities); });
        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            stream << m_archive;
        }
        session.kpzStart(Synchronizer::ProjectType::file, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(project.presets().contains("1"), longWait);
        QCOMPARE(project.presets().value("1").toString(), QStringLiteral("Button 1"));
        QVERIFY(changed.count() >= 1);
        project.unsubscribePresets();
        session.kpzStop();
    }

    // An active subginery asks for its state topics once the session is
    // ready; the history entity asks once for two users.
    void subscriptionsReachTheBroker()
    {
        TestSupport::PrivateBroker::Options options;
        options.extraConfig = QStringLiteral("log_type all\nlog_dest file %1\n").arg(m_dir.filePath("broker.log"));
        TestSupport::PrivateBroker broker(options);
        QVERIFY(broker.start());
        QVERIFY(broker.publish({"-t", "Project/77/Kpz", "-f", m_archive, "-r"}));

        Synchronizer::LKiroSession session;
        QJsonObject json = entityJson(77, "Climate", "Climate");
        json.insert("locationID", 77);
        TestClimate climate(record<Bam::Subginery>(json).data(), {}, &session);

        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(Synchronizer::ProjectType::broker, block, QString());
        const auto topics = session.mqttManager();
        QVERIFY(topics);
        topics->setProjectId(12);
        climate.activate();
        QVERIFY(!session.isReady());

        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), longWait);
        const QString climateTopic = QStringLiteral("Tolvex/State/12/Location/77/Climate/#");
        QTRY_COMPARE_WITH_TIMEOUT(subscriptions(climateTopic), 1, longWait);

        topics->setProjectId(7);
        HistoryObject history(7, "History", &session);
        QCOMPARE(history.subscribe(), 1);
        QCOMPARE(history.subscribe(), 2);
        // A later request marks the point by which the history's would show.
        topics->subscribeRemote({QStringLiteral("Marker/#")});
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("Marker/#"), longWait);
        QCOMPARE(subscriptions(QStringLiteral("Tolvex/State/7/History/#")), 1);
        QCOMPARE(subscriptions(climateTopic), 1);

        history.unsubscribe();
        history.unsubscribe();
        climate.deactivate();
        session.kpzStop();
    }

    // Each visit of a location activates its subginery on a ready session and
    // deactivates it on leaving: ten visits, ten subscriptions and ten
    // releases of its state topic at the broker.
    void visitsReleaseTheirTopics()
    {
        TestSupport::PrivateBroker::Options options;
        options.extraConfig = QStringLiteral("log_type all\nlog_dest file %1\n").arg(m_dir.filePath("visits.log"));
        TestSupport::PrivateBroker broker(options);
        QVERIFY(broker.start());
        QVERIFY(broker.publish({"-t", "Project/77/Kpz", "-f", m_archive, "-r"}));

        Synchronizer::LKiroSession session;
        QJsonObject json = entityJson(78, "Climate", "Climate");
        json.insert("locationID", 78);
        TestClimate climate(record<Bam::Subginery>(json).data(), {}, &session);
        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(Synchronizer::ProjectType::broker, block, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), longWait);
        const auto topics = session.mqttManager();
        QVERIFY(topics);
        topics->setProjectId(12);

        for (int visit = 0; visit < 10; ++visit) {
            climate.activate();
            climate.deactivate();
        }
        QCOMPARE(climate.useCount(), 0);
        // A later request marks the point by which all of them would show.
        topics->subscribeRemote({QStringLiteral("Marker/#")});
        const QString log = m_dir.filePath("visits.log");
        const auto count = [&](const QString &line) {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).count(line) : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(count(QStringLiteral("\tMarker/#")) == 1, longWait);
        const QString climateTopic = QStringLiteral("Tolvex/State/12/Location/78/Climate/#");
        QCOMPARE(count('\t' + climateTopic + " (QoS"), 10);
        QCOMPARE(count('\t' + climateTopic + '\n'), 10);
        session.kpzStop();
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestSession)
#include "tst_session.moc"
