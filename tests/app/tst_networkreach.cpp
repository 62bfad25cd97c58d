/*
 * Checks NetworkReach against real links without touching those of the machine. The test binary
 * starts itself again under unshare, with an environment variable as a mark, and that child run
 * creates and removes links while it watches the signal. The child's output and exit code carry
 * the result back to the parent. Without the mark, the child's test skips itself, so an ordinary
 * run leaves the links alone.
 */
#include "app/networkreach.h"
#include "support/network.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using Quor::Ferlo::NetworkReach;

// Whether the machine is on a network, as the links of a private network
// namespace come and go: only loopback, then a veth pair with an address,
// then that pair taken down.
class TestNetworkReach : public QObject
{
    Q_OBJECT

    static bool ip(const QString &commands)
    {
        // The commands are joined with &&, so true means that each of them succeeded.
        return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), commands}) == 0;
    }

private slots:
    void inNamespace()
    {
        const QStringList unshare = TestSupport::unshareNetArguments();
        if (unshare.isEmpty())
            QSKIP("no network namespaces here");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PAVIK_REACH_NETNS", "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("unshare", unshare + QStringList{QCoreApplication::applicationFilePath(), "TestNetworkReach",
                                                     "namespaceChild"});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        // A skipped test still exits with 0, so only the text tells that the child checked
        // nothing. That is why it is looked at before the exit code.
        if (output.contains("SKIP"))
            QSKIP("the namespace's links could not be set up");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }

    void namespaceChild()
    {
        if (qEnvironmentVariable("PAVIK_REACH_NETNS").isEmpty())
            QSKIP("runs inside the network namespace of inNamespace");
        if (!ip("ip link set lo up"))
            QSKIP("ip does not work here");
        NetworkReach reach;
        QSignalSpy changed(&reach, &NetworkReach::reachableChanged);
        QVERIFY(!reach.isReachable());

        // The address is set while v0 is still down, and v0 comes up last. A veth end has a
        // carrier only when both ends are up.
        if (!ip("ip link add v0 type veth peer name v1 && ip addr add 10.9.0.1/24 dev v0 && "
                "ip link set v1 up && ip link set v0 up"))
            QSKIP("no veth links here");
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QVERIFY(reach.isReachable());

        QVERIFY(ip("ip link set v1 down && ip link set v0 down"));
        // The spy keeps counting from its creation: the first signal was for going up, the second
        // is for going down.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
        QVERIFY(!reach.isReachable());
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestNetworkReach)
#include "tst_networkreach.moc"
