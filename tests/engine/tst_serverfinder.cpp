// Server discovery against a discovery peer on loopback: the finder probes
// 127.0.0.2 (or itself) on a free port taken from the settings, the peer
// answers "KDP1" probes with server descriptions, and a second socket sends
// the finder whatever datagrams a case needs. Entry times come from a test
// clock, so aging is checked to the second without waiting for it.
#include "engine/qmltypes.h"
#include "engine/serverfinder.h"
#include "support/messagecapture.h"
#include "support/network.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"

#include <QJsonDocument>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo::Engine;
using Quor::Ferlo::System::CoreOptions;
using TestSupport::MessageCapture;
using TestSupport::TempEnvironment;

namespace {

const QHostAddress s_peerAddress(QStringLiteral("127.0.0.2"));
const int s_wait = 10000;

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// The settings a finder reads, in a temporary HOME of its own.
struct Settings
{
    explicit Settings(const QVariant &address, const QVariant &port = QVariant())
        : port(port.isValid() ? port.toString() : QString::number(freeUdpPort()))
    {
        QSettings settings(CoreOptions::settingsFileName(), QSettings::IniFormat);
        if (address.isValid())
            settings.setValue(QStringLiteral("Discovery/Address"), address);
        settings.setValue(QStringLiteral("Discovery/Port"), this->port);
        settings.sync();
    }

    TempEnvironment environment; // constructed first: the settings file lives in it
    QString port;
};

QJsonObject reply(const QString &ip, int listenPort, const QString &title = QStringLiteral("Tower"),
                  const QJsonValue &kdp = QStringLiteral("1.0"))
{
    const QJsonObject listen{{"address", ip}, {"port", listenPort}, {"service", "kiro3"}, {"protocol", "tcp"}};
    return QJsonObject{
        {"kdp", kdp},
        {"server", QJsonObject{{"date", "2026-01-10T09:00:00"}, {"build", 42}, {"version", "3.1"},
                               {"listen", QJsonArray{listen}}}},
        {"project", QJsonObject{{"id", 7}, {"name", "tower"}, {"title", title}, {"version", 3}}},
        {"hardware", QJsonObject{{"interfaces", QJsonArray{QJsonObject{{"ip", ip}}}}}}};
}

QByteArray bytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A discovery server on the address the finder probes: records every probe
// and answers it with `answer` unless that is empty. It answers from a socket
// of its own, so that the answer reaches the finder whatever address the
// probe went to (the finder shares the port on every address).
class Peer : public QObject
{
public:
    explicit Peer(quint16 port, const QHostAddress &address = s_peerAddress)
    {
        bound = socket.bind(address, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            while (socket.hasPendingDatagrams()) {
                QByteArray data(int(socket.pendingDatagramSize()), Qt::Uninitialized);
                QHostAddress sender;
                quint16 senderPort = 0;
                socket.readDatagram(data.data(), data.size(), &sender, &senderPort);
                probes.append(data);
                if (!answer.isEmpty())
                    replies.writeDatagram(answer, sender, senderPort);
            }
        });
    }

    // Waits until count more probes have come.
    bool waitProbes(int count)
    {
        const int target = probes.size() + count;
        return QTest::qWaitFor([&] { return probes.size() >= target; }, s_wait);
    }

    QUdpSocket socket;
    QUdpSocket replies;
    bool bound = false;
    QByteArray answer;
    QList<QByteArray> probes;
};

// A client's socket that sends datagrams straight to the finder.
struct Sender
{
    explicit Sender(quint16 port)
        : port(port)
    {
    }
    void send(const QByteArray &datagram) { socket.writeDatagram(datagram, QHostAddress::LocalHost, port); }

    QUdpSocket socket;
    quint16 port;
};

// A client's socket on an address of its own that sends datagrams straight
// to the finder: the finder tells senders apart by their address.
struct From
{
    From(const QHostAddress &address, quint16 port)
        : port(port)
    {
        bound = socket.bind(address, 0);
    }
    void send(const QByteArray &datagram) { socket.writeDatagram(datagram, QHostAddress::LocalHost, port); }

    QUdpSocket socket;
    quint16 port;
    bool bound = false;
};

// at with the member at path ("server/listen/0/port") set to value, or
// removed when value is undefined. Numbers in the path index arrays; the
// index just past the end appends.
QJsonValue changedAt(const QJsonValue &at, QStringList path, const QJsonValue &value)
{
    const QString key = path.takeFirst();
    bool isIndex = false;
    const int index = key.toInt(&isIndex);
    if (isIndex) {
        QJsonArray array = at.toArray();
        const QJsonValue changed = path.isEmpty() ? value : changedAt(array.at(index), path, value);
        if (index < array.size())
            array[index] = changed;
        else
            array.append(changed);
        return array;
    }
    QJsonObject object = at.toObject();
    if (path.isEmpty() && value.isUndefined())
        object.remove(key);
    else
        object.insert(key, path.isEmpty() ? value : changedAt(object.value(key), path, value));
    return object;
}

QJsonObject entry(const ServerFinder &finder, int index)
{
    return finder.servers().at(index).toObject();
}

QStringList listenPorts(const ServerFinder &finder)
{
    QStringList ports;
    for (const QJsonValue &value : finder.servers())
        ports.append(QString::number(value.toObject().value("port").toInt()));
    return ports;
}

} // namespace

class TestServerFinder : public QObject
{
    Q_OBJECT

private slots:
    // A server appears, refreshes in place, ages out 16 s after its last
    // reply (not 15 s), and newer servers go to the top.
    void lifecycle()
    {
        Settings settings(s_peerAddress.toString());
        const quint16 port = settings.port.toUShort();
        Peer peer(port);
        QVERIFY(peer.bound);
        Sender other(port);

        const QDateTime start(QDate(2026, 1, 15), QTime(10, 0, 0));
        QDateTime now = start;
        ServerFinder finder;
        finder.setClock([&] { return now; });
        finder.setProbeInterval(100);
        QCOMPARE(finder.interfaces(), QStringList{"127.0.0.2"});
        QCOMPARE(finder.address(), s_peerAddress);
        QCOMPARE(finder.boundPort(), port);

        // Probes repeat and are exactly the four bytes.
        QVERIFY(peer.waitProbes(2));
        for (const QByteArray &probe : qAsConst(peer.probes))
            QCOMPARE(probe, QByteArray("KDP1"));
        QVERIFY(finder.servers().isEmpty());

        peer.answer = bytes(reply("10.0.0.5", 6000));
        QTRY_COMPARE_WITH_TIMEOUT(finder.servers().size(), 1, s_wait);
        QJsonObject a = entry(finder, 0);
        QCOMPARE(a.value("address").toString(), QString("10.0.0.5"));
        QCOMPARE(a.value("port").toInt(), 6000);
        QCOMPARE(a.value("service").toString(), QString("kiro3"));
        QCOMPARE(a.value("protocol").toString(), QString("tcp"));
        QCOMPARE(a.value("dt").toString(), QString("2026-01-15T10:00:00"));
        QCOMPARE(a.value("isFine").toBool(), true);
        QCOMPARE(a.value("hi").toString(), QString());
        QCOMPARE(a.value("info").toObject().value("project").toObject().value("title").toString(), QString("Tower"));

        // Refresh: same hardware, new endpoint, title and time.
        now = start.addSecs(10);
        peer.answer = bytes(reply("10.0.0.5", 6001, "Tower 2"));
        QTRY_COMPARE_WITH_TIMEOUT(entry(finder, 0).value("port").toInt(), 6001, s_wait);
        a = entry(finder, 0);
        QCOMPARE(finder.servers().size(), 1);
        QCOMPARE(a.value("dt").toString(), QString("2026-01-15T10:00:10"));
        QCOMPARE(a.value("info").toObject().value("project").toObject().value("title").toString(), QString("Tower 2"));

        // Another server goes to the top; the first keeps its place while refreshed.
        other.send(bytes(reply("10.0.0.9", 7000)));
        QTRY_COMPARE_WITH_TIMEOUT(finder.servers().size(), 2, s_wait);
        QVERIFY(peer.waitProbes(3));
        QCOMPARE(listenPorts(finder), (QStringList{"7000", "6001"}));

        // The first server falls silent at 10:00:10; the second answers once more at 10:00:20.
        peer.answer.clear();
        QVERIFY(peer.waitProbes(2)); // replies still on the way are in
        now = start.addSecs(20);
        other.send(bytes(reply("10.0.0.9", 7000)));
        QTRY_COMPARE_WITH_TIMEOUT(entry(finder, 0).value("dt").toString(), QString("2026-01-15T10:00:20"), s_wait);

        QSignalSpy changed(&finder, &ServerFinder::serversChanged);
        now = start.addSecs(25); // 15 s of silence: kept
        QVERIFY(peer.waitProbes(3));
        QCOMPARE(listenPorts(finder), (QStringList{"7000", "6001"}));
        QCOMPARE(changed.count(), 0);

        now = start.addSecs(26); // 16 s: gone at the next probe
        QTRY_COMPARE_WITH_TIMEOUT(listenPorts(finder), QStringList{"7000"}, s_wait);
        QCOMPARE(changed.count(), 1);

        now = start.addSecs(36);
        QTRY_VERIFY_WITH_TIMEOUT(finder.servers().isEmpty(), s_wait);

        // An entry stamped in the future stays.
        now = start.addSecs(100);
        other.send(bytes(reply("10.0.0.9", 7000)));
        QTRY_COMPARE_WITH_TIMEOUT(finder.servers().size(), 1, s_wait);
        now = start;
        QVERIFY(peer.waitProbes(2));
        QCOMPARE(finder.servers().size(), 1);
    }

    // Datagrams that must not change the list, each followed by a good reply
    // (loopback keeps the order) so the case ends when that one is listed.
    void ignored_data()
    {
        QTest::addColumn<QByteArray>("datagram");

        const QJsonObject good = reply("10.0.0.5", 6000);
        auto with = [&](const char *key, const QJsonValue &value) {
            QJsonObject changed = good;
            changed.insert(key, value);
            return bytes(changed);
        };
        QJsonObject server = good.value("server").toObject();
        auto withListen = [&](const QJsonArray &listen) {
            QJsonObject changed = server;
            changed.insert("listen", listen);
            return with("server", changed);
        };

        QTest::newRow("probe of another client") << QByteArray("KDP1");
        QTest::newRow("probe with a terminator") << QByteArray("KDP1\0tail", 9);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("hello");
        QTest::newRow("truncated JSON") << bytes(good).left(40);
        QTest::newRow("JSON array") << QByteArray("[1,2]");
        QTest::newRow("kdp 1.1") << with("kdp", "1.1");
        QTest::newRow("kdp 1") << with("kdp", "1");
        QTest::newRow("kdp number") << with("kdp", 1.0);
        QTest::newRow("kdp absent") << bytes(QJsonObject{{"server", server}});
        QTest::newRow("foreign version, garbage body") << QByteArray(R"({"kdp":"2.0","server":5,"hardware":"x"})");
        QTest::newRow("no server") << bytes(QJsonObject{{"kdp", "1.0"}, {"hardware", good.value("hardware")}});
        QTest::newRow("null server") << with("server", QJsonValue::Null);
        QTest::newRow("empty listen") << withListen({});
        QTest::newRow("udp and kdp1 endpoints only")
            << withListen({QJsonObject{{"address", "10.0.0.5"}, {"port", 6000}, {"service", "kiro3"}, {"protocol", "udp"}},
                           QJsonObject{{"address", "10.0.0.5"}, {"port", 55555}, {"service", "kdp1"}, {"protocol", "tcp"}}});

        // A valid reply made longer than the limit by white space.
        QByteArray oversized = bytes(good);
        oversized.insert(1, QByteArray(int(ServerFinder::MaxDatagramSize) - oversized.size() + 1, ' '));
        QTest::newRow("one byte over the size limit") << oversized;
        QByteArray huge = bytes(good);
        huge.insert(1, QByteArray(60000, ' '));
        QTest::newRow("60 kB") << huge;
    }

    void ignored()
    {
        QFETCH(QByteArray, datagram);
        Settings settings(s_peerAddress.toString());
        Sender other(settings.port.toUShort());
        ServerFinder finder;
        QSignalSpy changed(&finder, &ServerFinder::serversChanged);
        MessageCapture messages;

        other.send(datagram);
        // Every read ends with a change signal, even when nothing changed.
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, s_wait);
        QVERIFY(finder.servers().isEmpty());

        other.send(bytes(reply("10.0.0.9", 7000)));
        QTRY_COMPARE_WITH_TIMEOUT(finder.servers().size(), 1, s_wait);
        QCOMPARE(entry(finder, 0).value("port").toInt(), 7000);
        QCOMPARE(messages.count(QtWarningMsg) + messages.count(QtCriticalMsg), 0);
    }

    // Answers from anyone on the network that do not read whole, or whose
    // endpoint is no address and port, list nothing; each sender is told
    // once per search as a warning naming it and why, never at critical
    // level (the Errors panel). A good server answering beside them is
    // listed as before.
    void faultyAnswers_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("reason"); // in the warning; empty: none

        const QJsonObject annex = reply("10.0.0.9", 7000, "Annex");
        auto with = [&](const QVector<QPair<QString, QJsonValue>> &changes) {
            QJsonValue changed = annex;
            for (const auto &change : changes)
                changed = changedAt(changed, change.first.split('/'), change.second);
            return bytes(changed.toObject());
        };
        const QJsonValue absent = QJsonValue(QJsonValue::Undefined);

        QTest::newRow("address, port, title and interfaces mistyped")
            << with({{"server/listen/0/address", 5}, {"server/listen/0/port", "7000"}, {"project/title", 3},
                     {"hardware/interfaces", "eth0"}})
            << "invalid type of QHostAddress; invalid type of quint16; invalid type of QString (4 reports in all)";
        QTest::newRow("address a number") << with({{"server/listen/0/address", 167772169}})
                                          << "invalid type of QHostAddress";
        QTest::newRow("address a host name") << with({{"server/listen/0/address", "annex.local"}})
                                             << "listen entry 0 has no IP address";
        QTest::newRow("address missing") << with({{"server/listen/0/address", absent}}) << "not exists";
        QTest::newRow("port a string") << with({{"server/listen/0/port", "7000"}}) << "invalid type of quint16";
        QTest::newRow("port 0") << with({{"server/listen/0/port", 0}}) << "listen entry 0 has port 0, not 1-65535";
        QTest::newRow("port 65536") << with({{"server/listen/0/port", 65536}})
                                    << "listen entry 0 has port 65536, not 1-65535";
        QTest::newRow("port 99999") << with({{"server/listen/0/port", 99999}})
                                    << "listen entry 0 has port 99999, not 1-65535";
        QTest::newRow("port with a fraction") << with({{"server/listen/0/port", 7000.5}})
                                              << "listen entry 0 has port 7000.5, not 1-65535";
        QTest::newRow("port missing") << with({{"server/listen/0/port", absent}}) << "not exists";
        // The answer reads whole or not at all: a good endpoint beside a bad one is not listed either.
        QTest::newRow("second endpoint's port 99999")
            << with({{"server/listen/1", QJsonObject{{"address", "10.0.0.9"}, {"port", 99999}, {"service", "kdp1"},
                                                     {"protocol", "udp"}}}})
            << "listen entry 1 has port 99999, not 1-65535";
        QTest::newRow("service a number") << with({{"server/listen/0/service", 0}})
                                          << "invalid type of Service::Enum";
        QTest::newRow("service unknown") << with({{"server/listen/0/service", "kiro9"}})
                                         << "unknown key kiro9 of Quor::Ferlo::Service";
        QTest::newRow("protocol missing") << with({{"server/listen/0/protocol", absent}}) << "not exists";
        QTest::newRow("listen entry a number")
            << with({{"server/listen/0", 1}})
            << "invalid type of QJsonObject; not exists; not exists (5 reports in all)";
        QTest::newRow("listen a string") << with({{"server/listen", "kiro3"}}) << "invalid type of QJsonArray";
        QTest::newRow("server a number") << with({{"server", 1}})
                                          << "invalid type of QJsonObject; not exists; not exists (4 reports in all)";
        QTest::newRow("title a number") << with({{"project/title", 3}}) << "invalid type of QString";
        QTest::newRow("project a string") << with({{"project", "tower"}})
                                          << "invalid type of QJsonObject; not exists; not exists (5 reports in all)";
        QTest::newRow("hardware a number") << with({{"hardware", 1}}) << "invalid type of QJsonObject";
        QTest::newRow("interfaces a string") << with({{"hardware/interfaces", "eth0"}}) << "invalid type of QJsonArray";
        QTest::newRow("interface address a number") << with({{"hardware/interfaces/0/ip", 5}})
                                                    << "invalid type of QHostAddress";
        // Nothing to list, said by a well-formed answer: silent, as before.
        QTest::newRow("no listen") << with({{"server/listen", absent}}) << QString();
    }

    void faultyAnswers()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, reason);
        Settings settings(s_peerAddress.toString());
        const quint16 port = settings.port.toUShort();
        From good(QHostAddress(QHostAddress::LocalHost), port);
        From bad(QHostAddress("127.0.0.3"), port);
        QVERIFY(good.bound && bad.bound);
        ServerFinder finder;
        finder.setClock([] { return QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)); });
        MessageCapture messages;

        // The good server's answer follows the bad one's (loopback keeps the
        // order): once its new port is listed, the bad answer has been read.
        int answers = 0;
        auto answer = [&] {
            ++answers;
            bad.send(datagram);
            good.send(bytes(reply("10.0.0.5", 6000 + answers)));
            return QTest::qWaitFor([&] { return listenPorts(finder).contains(QString::number(6000 + answers)); },
                                   s_wait);
        };
        const QString told = "Discovery answer from 127.0.0.3 is not listed: " + reason;
        const QStringList once = reason.isEmpty() ? QStringList() : QStringList{told};
        for (int i = 0; i < 3; ++i)
            QVERIFY(answer());
        QCOMPARE(listenPorts(finder), QStringList{"6003"});
        QCOMPARE(messages.texts(QtWarningMsg), once);
        QCOMPARE(messages.count(QtCriticalMsg), 0);

        // A new search tells again, once.
        finder.startSearch(0);
        for (int i = 0; i < 2; ++i)
            QVERIFY(answer());
        QCOMPARE(listenPorts(finder), QStringList{"6005"});
        QCOMPARE(messages.texts(QtWarningMsg), once + once);
        QCOMPARE(messages.count(QtCriticalMsg), 0);
    }

    // Faulty answers from ever new addresses (anyone can send from any)
    // write a bounded log: the first MaxToldSenders senders of a search are
    // told, then one line says the others are not.
    void faultySendersBounded()
    {
        Settings settings(s_peerAddress.toString());
        const quint16 port = settings.port.toUShort();
        From good(QHostAddress(QHostAddress::LocalHost), port);
        ServerFinder finder;
        MessageCapture messages;
        const QByteArray faulty = bytes(reply("10.0.0.9", 0));
        std::vector<std::unique_ptr<From>> senders;
        for (int i = 0; i < ServerFinder::MaxToldSenders + 2; ++i) {
            senders.push_back(std::make_unique<From>(QHostAddress(QString("127.0.1.%1").arg(i + 1)), port));
            QVERIFY(senders.back()->bound);
        }
        int answers = 0;
        auto everyoneAnswers = [&] {
            ++answers;
            for (const auto &sender : senders)
                sender->send(faulty);
            good.send(bytes(reply("10.0.0.5", 6000 + answers)));
            return QTest::qWaitFor([&] { return listenPorts(finder) == QStringList{QString::number(6000 + answers)}; },
                                   s_wait);
        };
        QVERIFY(everyoneAnswers());
        QVERIFY(everyoneAnswers());
        const QStringList lines = messages.texts(QtWarningMsg);
        QCOMPARE(lines.size(), ServerFinder::MaxToldSenders + 1);
        for (int i = 0; i < ServerFinder::MaxToldSenders; ++i)
            QCOMPARE(lines.at(i), QString("Discovery answer from 127.0.1.%1 is not listed: "
                                          "listen entry 0 has port 0, not 1-65535").arg(i + 1));
        QCOMPARE(lines.last(), QString("Faulty discovery answers from more than %1 senders: the others are not told "
                                       "until the next search").arg(ServerFinder::MaxToldSenders));
    }

    // A reply padded right up to the limit is still read.
    void largestReply()
    {
        Settings settings(s_peerAddress.toString());
        Sender other(settings.port.toUShort());
        ServerFinder finder;
        QByteArray datagram = bytes(reply("10.0.0.5", 6000));
        datagram.insert(1, QByteArray(int(ServerFinder::MaxDatagramSize) - datagram.size(), ' '));
        QCOMPARE(datagram.size(), int(ServerFinder::MaxDatagramSize));
        other.send(datagram);
        QTRY_COMPARE_WITH_TIMEOUT(finder.servers().size(), 1, s_wait);
    }

    // Titles in UTF-8 arrive intact; a reply that is not UTF-8 reads as Latin-1.
    void replyText_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("title");

        const QString cyrillic = QString::fromUtf8("Башня");
        QTest::newRow("UTF-8") << bytes(reply("10.0.0.5", 6000, cyrillic)) << cyrillic;
        QByteArray latin1 = bytes(reply("10.0.0.5", 6000, "Caf_"));
        latin1.replace("Caf_", "Caf\xe9");
        QTest::newRow("Latin-1") << latin1 << QString::fromLatin1("Caf\xe9");
        QTest::newRow("zero byte ends the text") << bytes(reply("10.0.0.5", 6000, "Tower")) + QByteArray("\0{]", 3)
                                                 << QString("Tower");
    }

    void replyText()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, title);
        Settings settings(s_peerAddress.toString());
        Sender other(settings.port.toUShort());
        ServerFinder finder;
        other.send(datagram);
        QTRY_COMPARE_WITH_TIMEOUT(finder.servers().size(), 1, s_wait);
        QCOMPARE(entry(finder, 0).value("info").toObject().value("project").toObject().value("title").toString(), title);
    }

    // Probing itself, the finder hears its own probe and ignores it;
    // startSearch empties the list at once; an index off the list is ignored.
    void ownProbeAndRestart()
    {
        Settings settings("127.0.0.1");
        Sender other(settings.port.toUShort());
        ServerFinder finder;
        QSignalSpy changed(&finder, &ServerFinder::serversChanged);
        finder.setProbeInterval(100);
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 3, s_wait); // reads of its own probes
        QVERIFY(finder.servers().isEmpty());

        other.send(bytes(reply("10.0.0.5", 6000)));
        QTRY_COMPARE_WITH_TIMEOUT(finder.servers().size(), 1, s_wait);

        changed.clear();
        finder.startSearch(1);
        finder.startSearch(-1);
        QCOMPARE(finder.servers().size(), 1);
        QCOMPARE(changed.count(), 0);

        finder.startSearch(0);
        QVERIFY(finder.servers().isEmpty());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(finder.address(), QHostAddress(QHostAddress::LocalHost));
    }

    // A full list refreshes its servers but takes no new one.
    void fullList()
    {
        Settings settings(s_peerAddress.toString());
        Sender other(settings.port.toUShort());
        ServerFinder finder;
        for (int i = 0; i < ServerFinder::MaxServers; ++i) {
            other.send(bytes(reply(QString("10.0.1.%1").arg(i), 6000)));
            if (i % 8 == 7) // keep the socket's queue short
                QTRY_COMPARE_WITH_TIMEOUT(finder.servers().size(), i + 1, s_wait);
        }
        QCOMPARE(finder.servers().size(), ServerFinder::MaxServers);

        other.send(bytes(reply("10.0.2.1", 6000)));
        other.send(bytes(reply("10.0.1.0", 6100))); // the oldest entry, refreshed
        QTRY_COMPARE_WITH_TIMEOUT(entry(finder, ServerFinder::MaxServers - 1).value("port").toInt(), 6100, s_wait);
        QCOMPARE(finder.servers().size(), ServerFinder::MaxServers);
        QCOMPARE(entry(finder, 0).value("address").toString(), QString("10.0.1.63"));
    }

    // A bad port is reported and defaulted (the bad address: see namespaceChild).
    void badPort_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("not a number") << "abc";
        QTest::newRow("0") << "0";
        QTest::newRow("too large") << "70000";
    }

    void badPort()
    {
        QFETCH(QString, port);
        Settings settings("127.0.0.1", port);
        MessageCapture messages;
        ServerFinder finder;
        QCOMPARE(finder.port(), ServerFinder::DefaultPort);
        QCOMPARE(messages.texts(QtWarningMsg), QStringList{"Discovery/Port is not a port: " + port});
        QCOMPARE(finder.interfaces(), QStringList{"127.0.0.1"});
    }

    // The defaults (the machine's first broadcast address, port 55555) in a
    // network namespace of the test's own: with a veth pair whose address has
    // a broadcast address, and with loopback only. namespaceChild runs inside.
    void inNamespace_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("setup");

        QTest::newRow("veth with a broadcast address")
            << "veth"
            << "ip link set lo up && ip link add v0 type veth peer name v1 && "
               "ip addr add 10.9.0.1/24 brd + dev v0 && ip link set v1 up && ip link set v0 up";
        QTest::newRow("loopback only") << "lo" << "ip link set lo up";
    }

    void inNamespace()
    {
        QFETCH(QString, mode);
        QFETCH(QString, setup);
        const QStringList unshare = TestSupport::unshareNetArguments();
        if (unshare.isEmpty())
            QSKIP("no network namespaces here");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PAVIK_DISCOVERY_NETNS", mode);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // 77: the namespace could not be set up.
        child.start("unshare", unshare + QStringList{"sh", "-c", "(" + setup + ") >/dev/null 2>&1 || exit 77; "
                                                              "exec \"$0\" namespaceChild",
                                                     QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        if (child.exitCode() == 77)
            QSKIP("the namespace's interfaces could not be set up");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(!output.contains("SKIP"), output.constData());
    }

    void namespaceChild()
    {
        const QString mode = qEnvironmentVariable("PAVIK_DISCOVERY_NETNS");
        if (mode.isEmpty())
            QSKIP("runs inside the network namespace of inNamespace");
        if (mode == QLatin1String("lo")) {
            // No broadcast address: idle, nothing probed, nothing listed; an
            // address that does not parse falls back to that.
            for (const QVariant &address : {QVariant(), QVariant("server.local")}) {
                Settings settings(address, ServerFinder::DefaultPort);
                MessageCapture messages;
                ServerFinder finder;
                QVERIFY(finder.interfaces().isEmpty());
                QVERIFY(finder.address().isNull());
                QCOMPARE(finder.port(), ServerFinder::DefaultPort);
                QCOMPARE(messages.texts(QtWarningMsg),
                         address.isValid() ? QStringList{"Discovery/Address is not a host address: server.local"}
                                           : QStringList());
                QTest::qWait(300);
                QVERIFY(finder.servers().isEmpty());
            }
            return;
        }

        TempEnvironment environment; // no Discovery settings: the defaults

        Peer peer(ServerFinder::DefaultPort, QHostAddress("10.9.0.255"));
        QVERIFY(peer.bound);
        peer.answer = bytes(reply("10.9.0.1", 6000));
        ServerFinder finder;
        QSignalSpy changed(&finder, &ServerFinder::serversChanged);
        QCOMPARE(finder.interfaces(), QStringList{"10.9.0.255"});
        QCOMPARE(finder.address(), QHostAddress("10.9.0.255"));
        QCOMPARE(finder.boundPort(), ServerFinder::DefaultPort);
        QTRY_COMPARE_WITH_TIMEOUT(finder.servers().size(), 1, s_wait);
        QCOMPARE(peer.probes, QList<QByteArray>{"KDP1"});
        QCOMPARE(entry(finder, 0).value("address").toString(), QString("10.9.0.1"));
        QCOMPARE(entry(finder, 0).value("isFine").toBool(), true);
    }

    // QML creates it from the module "Ferlo" 1.0 and reads its lists.
    void qml()
    {
        Settings settings("127.0.0.1");
        linkQmlModule();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Ferlo 1.0\nServerFinder { property int count: servers.length; "
                          "property string first: interfaces[0] }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVERIFY(qobject_cast<ServerFinder *>(object.get()));
        QCOMPARE(object->property("count").toInt(), 0);
        QCOMPARE(object->property("first").toString(), QString("127.0.0.1"));

        const QMetaObject &meta = ServerFinder::staticMetaObject;
        const int offset = meta.methodOffset();
        const QList<QByteArray> methods{"interfacesChanged()", "serversChanged()", "searchingChanged()",
                                        "readPendingDatagrams()",
                                        "sendBroadcast()", "startSearch(int)"};
        for (int i = 0; i < methods.size(); ++i)
            QCOMPARE(meta.method(offset + i).methodSignature(), methods.at(i));
    }

    // The find-server bar starts a search on its own and lists what the
    // finder finds.
    void bar()
    {
        Settings settings(s_peerAddress.toString());
        Peer peer(settings.port.toUShort());
        QVERIFY(peer.bound);
        peer.answer = bytes(reply("10.0.0.5", 6000));
        linkQmlModule();
        QQmlEngine engine;
        const QString file = qEnvironmentVariable("PAVIK_SOURCE_DIR")
            + "/resources/Classic/Common/Bars/ModalBars/Centered/Requesting/FindServerModalBar.qml";
        QQmlComponent component(&engine, QUrl::fromLocalFile(file));
        std::unique_ptr<QObject> bar(component.create());
        QVERIFY2(bar, qPrintable(component.errorString()));
        QVERIFY(peer.waitProbes(1));
        auto *list = bar->findChild<QObject *>("serverList");
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1, s_wait);
        // Something answered: no search state is shown over the list.
        QVERIFY(!bar->findChild<QObject *>("searchState")->property("visible").toBool());
    }

    // A search that no server answers says it searches, then that nothing
    // was found; the next search says it searches again.
    void barSaysNothingFound()
    {
        Settings settings(s_peerAddress.toString());
        Peer peer(settings.port.toUShort()); // hears the probes, answers none
        QVERIFY(peer.bound);
        linkQmlModule();
        QQmlEngine engine;
        const QString file = qEnvironmentVariable("PAVIK_SOURCE_DIR")
            + "/resources/Classic/Common/Bars/ModalBars/Centered/Requesting/FindServerModalBar.qml";
        QQmlComponent component(&engine, QUrl::fromLocalFile(file));
        std::unique_ptr<QObject> bar(component.create());
        QVERIFY2(bar, qPrintable(component.errorString()));
        QObject *state = bar->findChild<QObject *>("searchState");
        QObject *text = bar->findChild<QObject *>("searchStateText");
        QVERIFY(state && text);
        QVERIFY(state->property("visible").toBool());
        QCOMPARE(text->property("text").toString(), QString("Searching"));
        QVERIFY(peer.waitProbes(1));
        QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QString("Nothing found"),
                                  ServerFinder::AnswerWindowMs + 2000);
        QVERIFY(state->property("visible").toBool());
        auto *finder = bar->findChild<ServerFinder *>();
        QVERIFY(finder);
        QSignalSpy searching(finder, &ServerFinder::searchingChanged);
        finder->startSearch(0);
        QCOMPARE(searching.count(), 1);
        QCOMPARE(text->property("text").toString(), QString("Searching"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestServerFinder)
#include "tst_serverfinder.moc"
