// Server descriptions: reading and writing them, and a sequence of discovery
// replies merged into the list of found servers.
#include "../zenkot/payloadtesting.h"
#include "fixturetesting.h"
#include "bam/neskinfo/neskinfo.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Quor::Ferlo;
using TestSupport::MessageCapture;

namespace {

// Array index is the reply number used below: count takes a prefix of this array and Found::reply
// points into it. A document that fails to parse yields an empty array here, not an error.
QJsonArray replies()
{
    return QJsonDocument::fromJson(FixtureTesting::fixture(QStringLiteral("discovery/replies.json"))).array();
}

// One expected list entry. Service and protocol are left out because every row expects the same
// values, which foundList() compares as constants.
struct Found
{
    QString address;
    int port;
    bool isFine;
    QString hi;
    QString dt;
    int reply; // the reply whose description the entry carries
};

} // namespace

// Must stand at global scope, since the macro specializes a Qt template. With Found declared, Qt
// can also handle QVector<Found>, which the data column needs.
Q_DECLARE_METATYPE(Found)

class TestDiscovery : public QObject
{
    Q_OBJECT

private slots:
    // Each row starts from an empty list and merges the first count replies, so the rows are
    // growing prefixes of one sequence. The changed column concerns only the last of those
    // replies.
    void foundList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QVector<Found>>("expected");

        const Found a{"0.0.0.0", 5000, false, "192.168.1.10, 10.0.0.5", "2026-11-02T08:00:00", 0};
        const Found b{"192.168.1.20", 5000, true, "", "2026-11-02T08:00:01", 1};
        const Found aAgain{"192.168.1.10", 5002, true, "", "2026-11-02T08:00:03", 3};
        const Found d{"127.0.0.1", 6000, false, "", "2026-11-02T08:00:04", 4};
        const Found e{"127.0.0.2", 6001, false, "", "2026-11-02T08:00:05", 5};
        // The udp/kdp1 endpoints and the null slot of the first reply add nothing.
        QTest::newRow("first server, wildcard address") << 1 << true << QVector<Found>{a};
        QTest::newRow("another server goes to the front") << 2 << true << QVector<Found>{b, a};
        QTest::newRow("unsupported kdp is ignored") << 3 << false << QVector<Found>{b, a};
        // Reply 3 takes over the entry of reply 0 at index 1 and does not move to the front.
        // Address, port, isFine, hi and dt all become those of the new reply.
        QTest::newRow("same hardware replaced in place by the last endpoint") << 4 << true << QVector<Found>{b, aAgain};
        QTest::newRow("no hardware part") << 5 << true << QVector<Found>{d, b, aAgain};
        // Reply 5 replaces d at index 0 although address and port differ, so the size stays 3.
        QTest::newRow("servers without hardware share an entry") << 6 << true << QVector<Found>{e, b, aAgain};
    }

    void foundList()
    {
        QFETCH(int, count);
        QFETCH(bool, changed);
        QFETCH(QVector<Found>, expected);

        MessageCapture capture;
        const QJsonArray all = replies();
        // Local time, so its ISO text has no zone suffix. Reply i is merged at start plus i
        // seconds: reply 3 gives 08:00:03.
        const QDateTime start(QDate(2026, 11, 2), QTime(8, 0));
        QJsonArray list;
        bool lastChanged = false;
        for (int i = 0; i < count; ++i)
            lastChanged = mergeDiscoveryReply(all.at(i).toObject(), start.addSecs(i), list);
        QCOMPARE(lastChanged, changed);
        // The loop below walks only the expected entries, so a surplus entry would show up only
        // here.
        QCOMPARE(list.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QJsonObject entry = list.at(i).toObject();
            const Found &want = expected.at(i);
            QCOMPARE(entry.value("address").toString(), want.address);
            QCOMPARE(entry.value("port").toInt(), want.port);
            QCOMPARE(entry.value("service").toString(), QStringLiteral("kiro3"));
            QCOMPARE(entry.value("protocol").toString(), QStringLiteral("tcp"));
            QCOMPARE(entry.value("isFine").toBool(), want.isFine);
            QCOMPARE(entry.value("hi").toString(), want.hi);
            QCOMPARE(entry.value("dt").toString(), want.dt);
            // The description travels back as read: the replies are canonical.
            QCOMPARE(entry.value("info").toObject(), all.at(want.reply).toObject());
        }
        QCOMPARE(capture.count(QtCriticalMsg), 0);
    }

    void readingAndWriting()
    {
        MessageCapture capture;
        NeskInfo info;
        info.fill(QJsonDocument::fromJson(R"({"server": {"date": "2026-11-02T08:15:00.250Z", "listen": null,
            "build": {"n": 1}}, "project": null, "hardware": 5})").object());
        QCOMPARE(capture.countContaining(QtCriticalMsg, QStringLiteral("not exists")), 2); // kdp, version
        QVERIFY(capture.countContaining(QtCriticalMsg, QStringLiteral("invalid type of QJsonObject")) > 0);
        QVERIFY(!info.isSupported());
        // A null project stays unset, while the wrongly typed hardware value 5 still creates an
        // object, which holds nothing to save.
        QVERIFY(!info.project);
        QVERIFY(info.hardware);
        const QJsonObject saved = info.save();
        // The expected text is computed because saving converts to local time: at UTC+2 it is
        // 2026-11-02T10:15:00. Qt::ISODate drops the 250 ms.
        const QDateTime utc(QDate(2026, 11, 2), QTime(8, 15, 0, 250), Qt::UTC);
        QCOMPARE(saved.value("server").toObject().value("date").toString(),
                 utc.toLocalTime().toString(Qt::ISODate));
        QVERIFY(!saved.value("server").toObject().contains("listen"));
        QCOMPARE(saved.value("server").toObject().value("build").toObject().value("n").toInt(), 1);
        QCOMPARE(saved.value("hardware").toObject(), QJsonObject()); // empty interfaces are not written
        QVERIFY(!saved.contains("project"));

        // Addresses that are no IP address read as null and are written as "".
        NeskInfo::Server::Entry entry;
        entry.fill(QJsonDocument::fromJson(R"({"address": "nesk.local", "port": 1, "service": "other", "protocol": 3})").object());
        QVERIFY(entry.address.isNull());
        // An unrecognised service name becomes -1 and is saved as empty text, so "other" does not
        // survive a round trip.
        QCOMPARE(int(entry.service), -1);
        // A number in place of the protocol name ends up as tcp.
        QCOMPARE(entry.protocol, Protocol::tcp);
        QCOMPARE(entry.save().value("address").toString(), QString());
        QCOMPARE(entry.save().value("service").toString(), QString());
    }
};


#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
