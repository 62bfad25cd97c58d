// The entities' topic subscriptions end to end: a controller session in
// broker mode with the in-process gateway service on a private mosquitto,
// whose verbose log shows what reached the broker.
#include "entitytesting.h"

#include "logic/entities/historyobject.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"

#include "support/privatebroker.h"
#include "support/tempenvironment.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace EntityTesting;

namespace {

// Milliseconds. An upper bound for the polling waits below, which end as soon as their condition
// holds.
constexpr int longWait = 20000;

// A tool that cannot start, runs over 30 s, crashes or exits non-zero gives false.
bool runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestBroker : public QObject
{
    Q_OBJECT

    QScopedPointer<TestSupport::TempEnvironment> m_env;
    QTemporaryDir m_dir;
    QString m_archive;

    // Read afresh on each call, since the broker goes on writing. A log that does not exist yet
    // gives an empty string, so the waits simply poll again.
    QString logText() const
    {
        QFile file(m_dir.filePath("broker.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The topic lines of the SUBSCRIBE packets the broker received.
    int subscriptions(const QString &topic) const
    {
        // The leading tab and the trailing bracket pin the topic at both ends, so a longer topic
        // with this one inside it is not counted.
        return logText().count(QLatin1Char('\t') + topic + QStringLiteral(" (QoS"));
    }

private slots:
    void initTestCase()
    {
        m_env.reset(new TestSupport::TempEnvironment);
        m_archive = m_dir.filePath("office.kpz");
        // QVERIFY leaves the function on failure, so without a packed project neither provider is
        // installed.
        QVERIFY(runTool(QStringLiteral(KPZ_TOOL), {"pack", QStringLiteral(FIXTURE_DIR "/project"), m_archive}));
        Synchronizer::SessionOptions::setProvider([] {
            Synchronizer::SessionOptions options;
            options.projectSrc = Synchronizer::SessionOptions::MQTT;
            options.useTolvexProto = true;
            return options;
        });
        // The entities read their own options, so both providers must name the same source and
        // protocol.
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.projectSrc = EntityOptions::MQTT;
            options.useTolvexProto = true;
            return options;
        });
    }

    void cleanupTestCase()
    {
        EntityOptions::setProvider(nullptr);
        Synchronizer::SessionOptions::setProvider(nullptr);
        m_env.reset();
    }

    // An active subginery asks for its state topics once the session is
    // ready; the history entity asks once for two users.
    void subscriptionsReachTheBroker()
    {
        TestSupport::PrivateBroker::Options options;
        // The log path is the one logText() reads; the SUBSCRIBE lines need the verbose log types.
        options.extraConfig = QStringLiteral("log_type all\nlog_dest file %1\n").arg(m_dir.filePath("broker.log"));
        TestSupport::PrivateBroker broker(options);
        QVERIFY(broker.start());
        // Published retained, because the session connects later and the broker has to keep the
        // archive for it.
        QVERIFY(broker.publish({"-t", "Project/77/Kpz", "-f", m_archive, "-r"}));

        Synchronizer::LKiroSession session;
        QJsonObject json = entityJson(77, "Climate", "Climate");
        json.insert("locationID", 77);
        TestClimate climate(record<Bam::Subginery>(json).data(), {}, &session);

        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            // The types count as well as the order: 2 goes out as a 32-bit integer and false as
            // one byte.
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(Synchronizer::ProjectType::broker, block, QString());
        const auto topics = session.mqttManager();
        QVERIFY(topics);
        topics->setProjectId(12);
        climate.activate();
        // activate() came before the session was ready, so the request has to wait for it.
        QVERIFY(!session.isReady());

        QTRY_VERIFY_WITH_TIMEOUT(session.isReady(), longWait);
        const QString climateTopic = QStringLiteral("Tolvex/State/12/Location/77/Climate/#");
        QTRY_COMPARE_WITH_TIMEOUT(subscriptions(climateTopic), 1, longWait);

        // The project number goes into topics asked for from here on; the climate topic keeps 12.
        topics->setProjectId(7);
        HistoryObject history(7, "History", &session);
        QCOMPARE(history.subscribe(), 1);
        QCOMPARE(history.subscribe(), 2);
        // A later request marks the point by which the history's would show.
        topics->subscribeRemote({QStringLiteral("Marker/#")});
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("Marker/#"), longWait);
        QCOMPARE(subscriptions(QStringLiteral("Tolvex/State/7/History/#")), 1);
        QCOMPARE(subscriptions(climateTopic), 1);

        // One call for each of the two subscribe() users.
        history.unsubscribe();
        history.unsubscribe();
        climate.deactivate();
        // Stopped while the broker, declared before the session, is still running.
        session.kpzStop();
    }
};

QTEST_MAIN(TestBroker)
#include "tst_broker.moc"
