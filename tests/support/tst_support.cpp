/*
 * Checks the shared test helpers themselves: message capture, the temporary XDG folders, the
 * private MQTT broker and the private PulseAudio server. The slots share no state. Broker
 * behaviour is judged from outside, through the output and exit codes of separate mosquitto
 * clients, and the PulseAudio case runs a helper process that has to crash.
 */
#include "support/messagecapture.h"
#include "support/network.h"
#include "support/privatebroker.h"
#include "support/privatepulse.h"
#include "support/tempenvironment.h"

#include <QtTest>

#include <csignal>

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
        // Streaming a QString into qWarning() adds quotes, so the expected text goes through
        // quoted(); the printf-style qCritical() adds none.
        QCOMPARE(capture.count(QtWarningMsg, quoted("one")), 1);
        QCOMPARE(capture.count(QtCriticalMsg, "two 2"), 1);
        QCOMPARE(quoted("a\"b"), QString("\"a\\\"b\""));
    }

    void temporaryXdgFolders()
    {
        const QString before = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        {
            // The inner block ends env's life before the last check, which expects the earlier
            // location back.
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
        // The subscriber starts after the publish, so only a retained message can reach it. -C 1
        // ends it after one message and -W 5 after five seconds, inside the 8 s wait below.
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
        // The arguments are spelled out to leave out the login; the publish above succeeded on the
        // same topic with it.
        pub.start("mosquitto_pub", {"-h", broker.host(), "-p", QString::number(broker.port()), "-t", "a", "-m", "b"});
        QVERIFY(pub.waitForFinished(5000));
        QVERIFY(pub.exitCode() != 0); // anonymous refused
    }

    // A test that aborts leaves no sound server behind.
    void privatePulseEndsWithItsTest()
    {
        if (!PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        QProcess test;
        test.setStandardErrorFile(QProcess::nullDevice());
        test.start(qEnvironmentVariable("PAVIK_BINARY_DIR") + "/tests/support/abandonedpulse_helper", QStringList());
        QVERIFY2(test.waitForFinished(30000), "the helper does not end");
        QCOMPARE(test.exitStatus(), QProcess::CrashExit);
        const QByteArray said = test.readAllStandardOutput().trimmed();
        QVERIFY2(said.startsWith("pulse "), said.constData());
        // "pulse 1234" gives 1234. Text that is no number gives 0, which the next check stops
        // before it can reach kill(), where 0 means the caller's whole process group.
        const pid_t pulse = pid_t(said.mid(6).toLongLong());
        QVERIFY(pulse > 0);
        // Gone, or a zombie its new parent has not reaped yet.
        const auto gone = [pulse] {
            QFile stat(QString("/proc/%1/stat").arg(pulse));
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray line = stat.readAll();
            // The process name stands in brackets and may itself hold spaces or brackets, so the
            // state is looked for after the last one: in "123 (pulseaudio) Z 1" that is index 15,
            // and the state is at 17.
            const int bracket = line.lastIndexOf(')');
            return bracket > 0 && line.mid(bracket + 2, 1) == "Z";
        };
        const bool ended = QTest::qWaitFor(gone, 30000);
        if (!ended)
            ::kill(pulse, SIGKILL); // left by the helper this test started
        QVERIFY2(ended, "the aborted test's pulseaudio runs on");
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestSupportSelf)
#include "tst_support.moc"
