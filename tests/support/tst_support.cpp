#include "support/messagecapture.h"
#include "support/network.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"

#include <QtTest>

using namespace TestSupport;

class TestSupportSelf : public QObject
{
    Q_OBJECT

private slots:
    void captureRecordsLevelAndText()
    {
        MessageCapture capture;
        qWarning() << QString("one");
        qCritical("two %d", 2);
        QCOMPARE(capture.count(QtWarningMsg, quoted("one")), 1);
        QCOMPARE(capture.count(QtCriticalMsg, "two 2"), 1);
        QCOMPARE(quoted("a\"b"), QString("\"a\\\"b\""));
    }

    void temporaryXdgFolders()
    {
        const QString before = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        {
            TempEnvironment env;
            QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), env.configHome());
            QVERIFY(QFileInfo(env.dataHome()).isDir());
        }
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), before);
    }

    void privateBrokerKeepsRetainedMessages()
    {
        PrivateBroker broker;
        QVERIFY(broker.start());
        QVERIFY(broker.port() != 0);
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-m", "hello", "-r"}));
        QProcess sub;
        sub.start("mosquitto_sub", broker.clientArguments() + QStringList{"-t", "Project/+/Kpz", "-C", "1", "-W", "5"});
        QVERIFY(sub.waitForFinished(8000));
        QCOMPARE(sub.readAllStandardOutput().trimmed(), QByteArray("hello"));
        broker.kill();
        QVERIFY(!broker.isRunning());
        QVERIFY(!waitForPort(broker.port(), 300));
    }

    void privateBrokerWithPassword()
    {
        PrivateBroker::Options options;
        options.user = "operator";
        options.password = "secret";
        PrivateBroker broker(options);
        QVERIFY(broker.start());
        QVERIFY(broker.publish({"-t", "a", "-m", "b"}));
        QProcess pub;
        pub.start("mosquitto_pub", {"-h", broker.host(), "-p", QString::number(broker.port()), "-t", "a", "-m", "b"});
        QVERIFY(pub.waitForFinished(5000));
        QVERIFY(pub.exitCode() != 0); // anonymous refused
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestSupportSelf)
#include "tst_support.moc"
