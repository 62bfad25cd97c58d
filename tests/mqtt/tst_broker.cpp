// QMqttSocket and the one-shot request against a real private mosquitto.
#include "mqtt/qmqttaccessmanager.h"
#include "mqtt/qmqttreply.h"
#include "mqtt/qmqttsocket.h"
#include "mqtt/tlspolicy.h"

#include "support/messagecapture.h"
#include "support/privatebroker.h"
#include "support/testcertificates.h"

#include <QSslSocket>
#include <QtTest>

#include <ctime>

using Quor::Ferlo::Synchronizer::TlsPolicy;
using TestSupport::MessageCapture;
using TestSupport::PrivateBroker;

namespace {

// Subscribes on every connected(), as the gateway service does, and keeps what arrives.
struct Subscriber
{
    // The topic list must not be empty, because first() is called on it. The probe topic swaps the
    // wildcard for a plain level, so "test/#" gives "test/subscribed", which the subscription
    // itself matches. Create the subscriber before opening the socket, or the first connected()
    // goes by unseen and nothing is subscribed.
    explicit Subscriber(QMqttSocket &socket, const QStringList &topics)
        : connected(&socket, &QMqttSocket::connected)
        , messages(&socket, &QMqttSocket::recvMessage)
        , m_socket(socket)
        , m_probe(QString(topics.first()).replace('#', "subscribed"))
    {
        // The topics are captured by value because the lambda runs again on each reconnection,
        // long after the constructor's argument is gone. The spy counts the signal and this lambda
        // subscribes within the same emission, so a test that sees the count rise can rely on
        // subscribe() having been called.
        QObject::connect(&socket, &QMqttSocket::connected, &socket, [&socket, topics]() { socket.subscribe(topics); });
    }

    // The subscription is in force once one of our own publications under
    // it has come back: the broker takes a connection's packets in order,
    // so it took the subscription first. Another client's publication
    // (mosquitto_pub) has no such order with it. The probe is not kept.
    bool inForce()
    {
        // Argument 0 of recvMessage is the topic and argument 1 the payload. The result is -1
        // while the probe has not come back.
        const auto probeIndex = [this] {
            for (int i = 0; i < messages.size(); ++i)
                if (messages.at(i).at(0).toString() == m_probe)
                    return i;
            return -1;
        };
        // A refused publish ends this at once, without the ten-second wait. qWaitFor keeps the
        // event loop running, which the socket needs to receive the probe.
        if (!m_socket.publish(m_probe, "probe") || !QTest::qWaitFor([&] { return probeIndex() >= 0; }, 10000))
            return false;
        // Only the probe is taken out; other messages that arrived meanwhile keep their order. The
        // index is still valid as no events run between the wait and this line.
        messages.removeAt(probeIndex());
        return true;
    }

    QStringList payloads() const
    {
        // Payloads come out in order of arrival, so tests can compare the whole list to check
        // order as well as content.
        QStringList result;
        for (const QList<QVariant> &m : messages)
            result << QString::fromUtf8(m.at(1).toByteArray());
        return result;
    }

    // Counts every session since construction, so a reconnection shows as 2. Tests read both spies
    // directly and may clear the messages between phases.
    QSignalSpy connected;
    QSignalSpy messages;

private:
    QMqttSocket &m_socket;
    QString m_probe;
};

// The shared throwaway CA; its files keep the names the tests read (ca.crt, server.crt, server.key).
bool makeCertificates(const QString &folder)
{
    // The struct is not used after the call; the tests find the files by name in the folder.
    TestSupport::TestCertificates made;
    return TestSupport::makeTestCertificates(folder, &made);
}

QUrl brokerUrl(const PrivateBroker &broker, const QString &userInfo = QString())
{
    // The URL points at the plain listener. A TLS test must replace both the scheme and the port,
    // since changing only one would speak the wrong protocol to that listener. User info has the
    // form name:password.
    QUrl url;
    url.setScheme("mqtt");
    url.setHost(broker.host());
    url.setPort(broker.port());
    if (!userInfo.isEmpty())
        url.setUserInfo(userInfo);
    return url;
}

double cpuSeconds()
{
    // clock() measures processor time used by this process, not elapsed time, so a test that
    // sleeps in the event loop adds almost nothing while a busy loop adds about a second per
    // second.
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

// The certificate folder is the only state the tests share. A test that needs a broker starts its
// own, so retained messages and sessions cannot leak from one test into the next.
class TestMqttBroker : public QObject
{
    Q_OBJECT

    QTemporaryDir certificates;

    // A TLS listener beside the plain one, on the test CA's server certificate.
    PrivateBroker::Options tlsOptions() const
    {
        // Only the TLS files are set here; a caller that wants a password adds it to the returned
        // copy before constructing the broker.
        PrivateBroker::Options options;
        options.certFile = certificates.filePath("server.crt");
        options.keyFile = certificates.filePath("server.key");
        return options;
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs none of the test functions when initTestCase() fails, so the others can
        // take the certificate files for granted.
        QVERIFY(certificates.isValid());
        QVERIFY(makeCertificates(certificates.path()));
    }

    void plainSession()
    {
        // The options are filled by position and the extra configuration line is the sixth field,
        // so a field inserted before it would shift the meaning. With a limit of 5, a client that
        // never acknowledged would stall after five deliveries, far short of the 80 sent below.
        PrivateBroker broker({{}, {}, {}, {}, {}, "max_inflight_messages 5\n"});
        QVERIFY(broker.start());
        QMqttSocket socket;
        Subscriber subscriber(socket, {"test/#"});
        QVERIFY(!socket.publish("test/early", "x")); // not yet established
        socket.open(brokerUrl(broker));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.connected.count(), 1, 10000);
        QVERIFY(socket.clientId().contains(QRegularExpression("^QFerlo[0-9a-f]{8}$")));

        // Our own QoS 0 publication comes back through the broker (which
        // takes it after the subscription sent before it).
        QVERIFY(socket.publish("test/own", "mine"));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages.count(), 1, 10000);
        QVERIFY(subscriber.payloads().contains("mine"));
        // Clearing drops "mine", so the counts below start from zero: 3 messages, then 3 + 80.
        subscriber.messages.clear();

        for (int qos = 0; qos <= 2; ++qos)
            QVERIFY(broker.publish({"-t", QString("test/q%1").arg(qos), "-q", QString::number(qos), "-m",
                                    QString("qos%1").arg(qos)}));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages.count(), 3, 10000);
        QCOMPARE(subscriber.payloads(), (QStringList{"qos0", "qos1", "qos2"}));

        // Far more QoS 1 and 2 deliveries than the broker keeps in flight: they all
        // arrive only because each one is acknowledged.
        for (int qos = 1; qos <= 2; ++qos)
            QVERIFY(broker.publish({"-t", "test/many", "-q", QString::number(qos), "-m", "many", "--repeat", "40",
                                    "--repeat-delay", "0"}));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages.count(), 3 + 80, 20000);
        // The comparison above returns as soon as the count is reached. This extra wait gives a
        // surplus delivery time to show up before the count is compared again.
        QTest::qWait(200);
        QCOMPARE(subscriber.messages.count(), 3 + 80); // no QoS 2 duplicates

        QSignalSpy aboutToClose(&socket, &QMqttSocket::aboutToClose);
        socket.close(true);
        // Both checks follow without running the event loop, so close(true) has to emit
        // aboutToClose() and reach the unconnected state before it returns.
        QCOMPARE(aboutToClose.count(), 1);
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        // A dropped connection is first retried after about one second, so 1.5 s is long enough
        // for a wrongly scheduled reconnection to appear.
        QTest::qWait(1500);
        QCOMPARE(subscriber.connected.count(), 1); // no reconnection after close
    }

    void tlsWithPassword_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("connects");
        QTest::newRow("CA file") << "ca" << true;
        QTest::newRow("per-host CA file") << "host-ca" << true;
        QTest::newRow("pinned certificate") << "pin" << true;
        QTest::newRow("insecure host") << "insecure" << true;
        QTest::newRow("unknown CA") << "none" << false;
        QTest::newRow("wrong pin") << "wrong-pin" << false;
    }
    void tlsWithPassword()
    {
        QFETCH(QString, kind);
        QFETCH(bool, connects);
        const QString dir = certificates.path();
        // The broker asks for a password as well, so the rows that connect show that the
        // credentials in the URL also pass through the encrypted session.
        PrivateBroker::Options options = tlsOptions();
        options.user = "pavik";
        options.password = "s3cret";
        PrivateBroker broker(options);
        QVERIFY(broker.start());

        TlsPolicy policy;
        TlsPolicy::HostRule rule;
        // value(0) yields a null certificate when the file holds none, where indexing an empty
        // list would assert.
        const QSslCertificate serverCertificate = QSslCertificate::fromPath(dir + "/server.crt").value(0);
        // "ca" sets trust on the policy as a whole, the other named kinds on the rule for one
        // host. "none" matches no branch and leaves both at their defaults. The wrong pin has 64
        // hex digits, the length of a SHA-256 digest, so it fails by not matching and not by being
        // too short.
        if (kind == "ca")
            policy.setCaFile(dir + "/ca.crt");
        else if (kind == "host-ca")
            rule.caFile = dir + "/ca.crt";
        else if (kind == "pin")
            rule.sha256Fingerprint = TlsPolicy::fingerprint(serverCertificate);
        else if (kind == "wrong-pin")
            rule.sha256Fingerprint = QByteArray(64, 'a');
        else if (kind == "insecure")
            rule.insecure = true;
        // The rule is looked up by host, so this text has to agree with the host in the broker's
        // URL. For "ca" and "none" a default rule is stored.
        policy.setHostRule("127.0.0.1", rule);

        // The capture has to exist before open(), as the warnings it is searched for come during
        // the handshake.
        MessageCapture capture;
        QMqttSocket socket;
        socket.setTlsPolicy(policy);
        Subscriber subscriber(socket, {"secure/#"});
        QUrl url = brokerUrl(broker, "pavik:s3cret");
        url.setScheme("mqtts");
        url.setPort(broker.tlsPort());
        socket.open(url);
        if (!connects) {
            // Refused, and no later try gets through.
            QTRY_VERIFY_WITH_TIMEOUT(capture.countContaining(QtWarningMsg, "TLS:") > 0, 15000);
            // A single refusal would not show that retries fail too. With the first retry about
            // one second after a failure, 2.5 s leaves room for another attempt.
            QTest::qWait(2500);
            QCOMPARE(subscriber.connected.count(), 0);
            socket.close(true);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.connected.count(), 1, 15000);
        QVERIFY(socket.sslSocket()->isEncrypted());
        if (kind == "insecure")
            QVERIFY(capture.countContaining(QtWarningMsg, "is not checked (insecure host setting)") > 0);
        // The next message comes from another client, which has no order relative to this socket's
        // subscription, so the subscription must be confirmed first.
        QVERIFY(subscriber.inForce());
        QVERIFY(broker.publish({"-t", "secure/x", "-q", "1", "-m", "over tls"}));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages.count(), 1, 10000);
        QCOMPARE(subscriber.payloads(), QStringList{"over tls"});
        socket.close(true);
    }

    // A busy stream is gathered and read in batches; it still arrives whole
    // and in order, and the first message after a quiet spell is not held.
    void busyStreamIsGathered_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }
    void busyStreamIsGathered()
    {
        QFETCH(bool, tls);
        const QString dir = certificates.path();
        PrivateBroker broker(tlsOptions());
        QVERIFY(broker.start());
        QMqttSocket socket;
        // Long enough that the rest of the burst surely comes within it of the first read.
        const int hold = 1000;
        socket.setReadHoldInterval(hold);
        Subscriber subscriber(socket, {"burst/#"});
        QUrl url = brokerUrl(broker);
        if (tls) {
            TlsPolicy policy;
            policy.setCaFile(dir + "/ca.crt");
            socket.setTlsPolicy(policy);
            url.setScheme("mqtts");
            url.setPort(broker.tlsPort());
        }
        socket.open(url);
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.connected.count(), 1, 15000);
        // Checked in both rows: the plain run must stay unencrypted, or the two rows would test
        // the same path.
        QCOMPARE(socket.sslSocket()->isEncrypted(), tls);

        // Our own publications come back (taken after the subscription);
        // what follows a read closely is held and gathered.
        QVERIFY(socket.publish("burst/x", "0"));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages.count(), 1, 10000);
        // Taken after message "0" has arrived, so the later comparison counts only reads held
        // during the burst. "0" is also the first of the 2000: the loop sends 1 to 1999, and
        // payload i ends up at index i.
        const quint64 heldBefore = socket.heldReads();
        const int count = 2000;
        for (int i = 1; i < count; ++i)
            QVERIFY(socket.publish("burst/x", QByteArray::number(i)));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages.count(), count, 20000);
        QVERIFY(socket.heldReads() > heldBefore);
        const QStringList payloads = subscriber.payloads();
        for (int i = 0; i < count; ++i)
            QCOMPARE(payloads.at(i), QString::number(i));

        // After a quiet spell the next message is taken as it comes, not held.
        QTest::qWait(hold + 500);
        const quint64 heldAfterBurst = socket.heldReads();
        // The counter is sampled inside the signal, because a read after the delivery could be
        // held and raise it before the test looks.
        quint64 heldAtDelivery = 0;
        connect(&socket, &QMqttSocket::recvMessage, this,
                [&]() { heldAtDelivery = socket.heldReads(); });
        QVERIFY(broker.publish({"-t", "burst/late", "-m", "late"}));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages.count(), count + 1, 10000);
        QCOMPARE(subscriber.payloads().last(), QString("late"));
        QCOMPARE(heldAtDelivery, heldAfterBurst);
        socket.close(true);
    }

    void reconnectsWithBackOff()
    {
        PrivateBroker broker;
        QVERIFY(broker.start());
        QMqttSocket socket;
        Subscriber subscriber(socket, {"back/#"});
        QList<qint64> attempts;
        QElapsedTimer clock;
        clock.start();
        // Each attempt passes through ConnectingState once, so the list holds the start time of
        // every attempt in milliseconds.
        connect(&socket, &QMqttSocket::stateChanged, this, [&](QAbstractSocket::SocketState s) {
            if (s == QAbstractSocket::ConnectingState)
                attempts << clock.elapsed();
        });
        QSignalSpy disconnected(&socket, &QMqttSocket::disconnected);
        socket.open(brokerUrl(broker));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.connected.count(), 1, 10000);

        broker.kill();
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 10000);
        // Drops the initial connection, so that index 0 is the first attempt after the broker went
        // away.
        attempts.clear();
        // Back once two attempts found it gone (about 1 s and 3 s after the drop).
        QTRY_VERIFY_WITH_TIMEOUT(attempts.size() >= 2 && socket.state() == QAbstractSocket::UnconnectedState, 15000);
        QVERIFY(broker.start());
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.connected.count(), 2, 20000);

        QVERIFY2(attempts.size() >= 3, qPrintable(QString::number(attempts.size())));
        // Attempts at about 1 s and 3 s after the drop make the first gap about 2 s, above its
        // 1500 ms bound. The second must reach 3000 ms, so a constant delay of 2 s would fail
        // here.
        const qint64 firstGap = attempts.at(1) - attempts.at(0);
        const qint64 secondGap = attempts.at(2) - attempts.at(1);
        QVERIFY2(firstGap >= 1500 && secondGap >= 3000,
                 qPrintable(QString("gaps %1 ms, %2 ms").arg(firstGap).arg(secondGap)));

        // Resubscribed on the new session.
        QTRY_VERIFY_WITH_TIMEOUT(broker.publish({"-t", "back/again", "-m", "back"})
                                     && subscriber.payloads().contains("back"),
                                 10000);
        socket.close(true);
    }

    void wrongPasswordDoesNotSpin()
    {
        PrivateBroker::Options options;
        options.user = "pavik";
        options.password = "right";
        PrivateBroker broker(options);
        QVERIFY(broker.start());
        MessageCapture capture;
        QMqttSocket socket;
        int attempts = 0;
        connect(&socket, &QMqttSocket::stateChanged, this, [&](QAbstractSocket::SocketState s) {
            attempts += s == QAbstractSocket::ConnectingState;
        });
        QSignalSpy connected(&socket, &QMqttSocket::connected);
        const double cpuBefore = cpuSeconds();
        socket.open(brokerUrl(broker, "pavik:wrong"));
        // With tries at about 0, 1 and 3 s the count is 3. The bounds of 2 and 4 allow for a slow
        // machine, while retrying without a delay would go far past them.
        QTest::qWait(4500);
        const double cpu = cpuSeconds() - cpuBefore;
        QCOMPARE(connected.count(), 0);
        QVERIFY2(attempts >= 2 && attempts <= 4, qPrintable(QString::number(attempts)));
        // A loop spinning through the 4.5 s wait would use most of that as processor time, well
        // over 2 s.
        QVERIFY2(cpu < 2.0, qPrintable(QString("%1 s of CPU").arg(cpu)));
        QVERIFY(capture.contains(QtWarningMsg, "MQTT: the broker refused the connection, return code 5"));
        socket.close(true);
    }

    void oneShotFetch_data()
    {
        QTest::addColumn<int>("qos");
        QTest::newRow("QoS 0") << 0;
        QTest::newRow("QoS 1") << 1;
        QTest::newRow("QoS 2") << 2;
    }
    void oneShotFetch()
    {
        QFETCH(int, qos);
        PrivateBroker broker;
        QVERIFY(broker.start());
        // The message is published before anyone subscribes, so it can reach the request only
        // because -r makes the broker retain it. In the request's filter "+" stands for exactly
        // one level, here "1".
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-q", QString::number(qos), "-r", "-m", "archive bytes"}));

        QMqttAccessManager manager;
        QMqttRequest request(brokerUrl(broker));
        request.setTopics({"Project/+/Kpz"});
        request.setTimeout(2000);
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(finished.first().first().value<QMqttReply *>(), reply);
        // On its own socket the reply ends with DISCONNECT and closes the
        // connection itself: a complete exchange is no error.
        QCOMPARE(reply->error(), QMqttReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("archive bytes"));
        QCOMPARE(reply->manager(), &manager);
        delete reply;
    }

    void oneShotOverTls()
    {
        const QString dir = certificates.path();
        PrivateBroker::Options options = tlsOptions();
        options.user = "pavik";
        options.password = "s3cret";
        PrivateBroker broker(options);
        QVERIFY(broker.start());
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-r", "-m", "secret archive"}));

        QUrl url = brokerUrl(broker, "pavik:s3cret");
        url.setScheme("mqtts");
        url.setPort(broker.tlsPort());
        QMqttRequest request(url);
        TlsPolicy policy;
        policy.setCaFile(dir + "/ca.crt");
        request.setTlsPolicy(policy);
        // What the fetcher sets on the configuration does not switch verification off.
        QSslConfiguration configuration = request.sslConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        request.setSslConfiguration(configuration);
        request.setTopics({"Project/+/Kpz"});
        request.setTimeout(2000);

        QMqttAccessManager manager;
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(reply->error(), QMqttReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("secret archive"));
        delete reply;

        // Without the CA the same request is refused.
        request.setTlsPolicy(TlsPolicy());
        MessageCapture capture;
        reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 15000);
        QCOMPARE(reply->error(), QMqttReply::SslHandshakeFailedError);
        QCOMPARE(reply->readAll(), QByteArray());
        delete reply;
    }

    void oneShotTimesOutEmpty()
    {
        PrivateBroker broker;
        QVERIFY(broker.start());
        QMqttAccessManager manager;
        QMqttRequest request(brokerUrl(broker));
        request.setTopics({"Project/+/Kpz"});
        request.setTimeout(1000);
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QElapsedTimer clock;
        clock.start();
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        // The clock starts before the request, so connecting adds to the time. The 100 ms of slack
        // below the timeout allows for Qt's coarse timers, which may fire a little early.
        QVERIFY(clock.elapsed() >= 900);
        QCOMPARE(reply->error(), QMqttReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray());
        delete reply;
    }

    void oneShotOnBorrowedSocketIsAdopted()
    {
        PrivateBroker broker;
        QVERIFY(broker.start());
        QVERIFY(broker.publish({"-t", "Project/7/Kpz", "-r", "-m", "kpz"}));
        QMqttSocket socket;
        QMqttAccessManager manager;
        QMqttRequest request(brokerUrl(broker));
        request.setTopics({"Project/+/Kpz"});
        request.setTimeout(2000);
        request.setSocket(&socket);
        // Handing over the socket ties the two together before get(): they share the client ID,
        // and the socket has the request's URL. That is why open() can be called without a URL
        // further down.
        QCOMPARE(request.clientId(), socket.clientId());
        QCOMPARE(socket.url(), request.url());
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(reply->error(), QMqttReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("kpz"));
        QCOMPARE(socket.sslSocket()->state(), QAbstractSocket::ConnectedState); // session left open
        delete reply;

        Subscriber subscriber(socket, {"adopted/#"});
        // The subscriber must already exist here: the count is compared without waiting, so
        // connected() has to be emitted inside open().
        socket.open();
        QCOMPARE(subscriber.connected.count(), 1); // adopted, no second CONNECT
        QVERIFY(socket.isConnected());
        QVERIFY(subscriber.inForce());
        QVERIFY(broker.publish({"-t", "adopted/x", "-m", "same session"}));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages.count(), 1, 10000);
        socket.close(true);
    }

    void timedOutBorrowedRequestLeavesNoSubscription()
    {
        PrivateBroker broker;
        QVERIFY(broker.start());
        QMqttSocket socket;
        QMqttAccessManager manager;
        QMqttRequest request(brokerUrl(broker));
        request.setTopics({"Project/+/Kpz"});
        request.setTimeout(500); // nothing retained: the collection timeout ends it
        request.setSocket(&socket);
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(reply->error(), QMqttReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray());
        QCOMPARE(socket.sslSocket()->state(), QAbstractSocket::ConnectedState);
        delete reply;

        Subscriber subscriber(socket, {"adopted/#"});
        socket.open();
        QCOMPARE(subscriber.connected.count(), 1);
        QVERIFY(subscriber.inForce());
        // A project published now is no business of the owner; the marker behind it is.
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-m", "late archive"}));
        QVERIFY(broker.publish({"-t", "adopted/marker", "-m", "marker"}));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages.count(), 1, 10000);
        // Gives the archive time to arrive if the request's old subscription were still in force;
        // the marker alone would already satisfy the wait above.
        QTest::qWait(200);
        QCOMPARE(subscriber.payloads(), QStringList{"marker"});
        socket.close(true);
    }

    // apply() replaces its own handshake check only: an owner's handler
    // connected without a context object is still called.
    void tlsPolicyKeepsOwnersHandler()
    {
        PrivateBroker broker(tlsOptions());
        QVERIFY(broker.start());

        MessageCapture capture;
        QSslSocket socket;
        int ownerCalls = 0;
        int errorCount = 0;
        QObject::connect(&socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors),
                         [&](const QList<QSslError> &errors) {
                             ++ownerCalls;
                             errorCount = errors.size();
                         });
        TlsPolicy policy; // without the test CA: the handshake reports errors
        policy.apply(&socket, broker.host());
        policy.apply(&socket, broker.host()); // a second policy replaces the first
        socket.connectToHostEncrypted(broker.host(), broker.tlsPort());
        QTRY_COMPARE_WITH_TIMEOUT(ownerCalls, 1, 10000);
        QVERIFY(errorCount > 0);
        // One warning is logged per error. Had both applied policies stayed connected, two errors
        // would give four warnings instead of two.
        QCOMPARE(capture.countContaining(QtWarningMsg, "TLS: 127.0.0.1"), errorCount); // checked once
        // QSslSocket drops the connection after sslErrors() unless the errors are ignored, so this
        // also shows that no handler ignored them.
        QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QAbstractSocket::UnconnectedState, 10000);
        QVERIFY(!socket.isEncrypted());
    }

    void oneShotHostNotFound()
    {
        QMqttAccessManager manager;
        // The .invalid top-level domain is reserved and never resolves, so the lookup fails on any
        // correctly configured network.
        QMqttRequest request(QUrl("mqtt://no-such-host.invalid"));
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(reply->error(), QMqttReply::HostNotFoundError);
        QCOMPARE(reply->errorString(), QString("Host no-such-host.invalid not found"));
        delete reply;
    }

    void requestIsShared()
    {
        QMqttRequest first(QUrl("mqtt://a"));
        QVERIFY(first.topics() == QStringList{"#"});
        QSslConfiguration configuration = first.sslConfiguration();
        configuration.setProtocol(QSsl::TlsV1_2OrLater);
        first.setSslConfiguration(configuration);
        QMqttRequest copy = first;
        // Changing the copy must detach it: the original keeps its default of -1, while the
        // configuration set before copying is carried over.
        copy.setTimeout(2000);
        QCOMPARE(first.timeout(), -1);
        QCOMPARE(copy.sslConfiguration().protocol(), QSsl::TlsV1_2OrLater);
        // The timeouts now differ, 2000 against -1, and the requests are still equal.
        QVERIFY(copy == first); // equal URLs
        QVERIFY(!first.isEncryptionWanted());
        QVERIFY(QMqttRequest(QUrl("mqtts://a")).isEncryptionWanted());
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestMqttBroker)
#include "tst_broker.moc"
