// The bus exchange's payloads and the bus address value.
#include "payloadtesting.h"
#include "bam/attributes/descriptors.h"
#include "zenkot/busdata.h"

#include <QtTest>

#include <map>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace PayloadTesting;
using TestSupport::MessageCapture;
using Bam::BusBinding;

// The command of a save request decides which parameters are read, so most checks here pair a
// command with a parameters object. The other slots cover sharing of that record between clones,
// payloads whose fields are optional, and the order and equality of bus addresses.
class TestBusData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the _data slot with saveRequest by name and calls it first to fill the table;
    // it is not run as a test itself.
    void saveRequest_data();
    void saveRequest();
    void parametersNotObjectKeepsEarlier();
    void cloneSharesParameters();
    void otherPayloads();
    void addresses();
};

void TestBusData::saveRequest_data()
{
    // An empty "params" means that the saved request must have no "parameters" key at all.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("reports");

    // Gives valid values to every required field but the command, so that a row's reports can come
    // only from its command and parameters. It ends in a comma because each row goes on with
    // "command".
    const QString head = QStringLiteral("\"async\":true,\"index\":0,\"name\":\"\",");
    // A scan has no use for "intersect": the key is dropped without a report and is not written
    // back.
    QTest::newRow("scan ignores intersect")
        << "{" + head + "\"command\":\"scan\",\"parameters\":{\"scope\":\"dali1\",\"intersect\":true}}"
        << "{\"scope\":\"dali1\"}" << QStringList();
    // The same key under extend is kept, and comes out first because of the sorted keys.
    QTest::newRow("extend") << "{" + head + "\"command\":\"extend\",\"parameters\":{\"scope\":\"all\",\"intersect\":true}}"
                            << "{\"intersect\":true,\"scope\":\"all\"}" << QStringList();
    // An unknown command is reported once, and the scope is still read and written back.
    QTest::newRow("unknown command")
        << "{" + head + "\"command\":\"wipe\",\"parameters\":{\"scope\":\"dali2\"}}" << "{\"scope\":\"dali2\"}"
        << QStringList{"C:unknown key wipe of Quor::Ferlo::Zenkot::BusCommand"};
    // Parameters of the wrong kind give a report marked W, not C, and no record is made.
    QTest::newRow("parameters array") << "{" + head + "\"command\":\"scan\",\"parameters\":[]}" << QString()
                                      << QStringList{"W:parameters is not object"};
    QTest::newRow("parameters null") << "{" + head + "\"command\":\"scan\",\"parameters\":null}" << QString()
                                     << QStringList{"W:parameters is not object"};
    // Here "parameters" is absent and only the command is reported, so leaving it out is allowed.
    QTest::newRow("command number") << "{" + head + "\"command\":1}" << QString()
                                    << QStringList{"C:invalid type of BusCommand::Enum"};
    // The four reports are for index, name, async and command; the absent parameters add none.
    QTest::newRow("empty") << "{}" << QString() << QStringList{"C:not exists", "C:not exists", "C:not exists", "C:not exists"};
}

void TestBusData::saveRequest()
{
    QFETCH(QString, json);
    QFETCH(QString, params);
    QFETCH(QStringList, reports);

    // Has to exist before fill(), which is where the reports arise.
    MessageCapture capture;
    BusSaveRequestData data;
    data.fill(parse(json));
    QCOMPARE(capturedReports(capture), expectedReports(reports));
    const QJsonObject saved = data.save();
    QCOMPARE(saved.contains("parameters"), !params.isEmpty());
    if (!params.isEmpty())
        QCOMPARE(compact(saved.value("parameters").toObject()), params);
}

// A second fill with unusable parameters updates the plain fields but leaves the record from the
// first one. The request then says extend while still holding what was read for scan.
void TestBusData::parametersNotObjectKeepsEarlier()
{
    MessageCapture capture;
    BusSaveRequestData data;
    data.fill(parse("{\"index\":1,\"name\":\"a\",\"async\":false,\"command\":\"scan\",\"parameters\":{\"scope\":\"dali1\"}}"));
    const BusActionParams *before = data.parameters();
    data.fill(parse("{\"index\":2,\"name\":\"b\",\"async\":true,\"command\":\"extend\",\"parameters\":5}"));
    // Compares pointers: it must be the very same record, not an equal new one.
    QCOMPARE(data.parameters(), before);
    QCOMPARE(data.index, 2u);
    QCOMPARE(data.command, BusCommand::extend);
}

// Parameters are copied on write: a clone points to the same record until one side asks for
// mutable access.
void TestBusData::cloneSharesParameters()
{
    BusSaveRequestData data;
    data.setParameters(new BusCollectParams);
    // clone() returns a base pointer to a new object, so it is cast back and owned here.
    std::unique_ptr<BusSaveRequestData> copy(static_cast<BusSaveRequestData *>(data.clone()));
    QCOMPARE(copy->parameters(), data.parameters());
    // Writing through the copy gives it its own record.
    static_cast<BusCollectParams *>(copy->mutableParameters())->intersect = true;
    // Asking for the mutable record was enough to separate the two, and the original still has its
    // false.
    QVERIFY(copy->parameters() != data.parameters());
    QCOMPARE(static_cast<const BusCollectParams *>(data.parameters())->intersect, false);
}

void TestBusData::otherPayloads()
{
    // Stays in place over all the payloads below, so the check for an empty list after the third
    // one covers every fill up to there.
    MessageCapture capture;
    BusFoundEventData found;
    found.fill(parse("{\"total\":2,\"scope\":\"dali2\",\"value\":{\"address\":7}}"));
    QCOMPARE(compact(found.save()), QStringLiteral("{\"scope\":\"dali2\",\"total\":2,\"value\":{\"address\":7}}"));

    // A response without any keys is valid: nothing is reported and nothing is written.
    BusGetResponceData empty;
    empty.fill(QJsonObject());
    QCOMPARE(compact(empty.save()), QStringLiteral("{}"));
    BusGetResponceData result;
    // Keys the payload can't know in advance are kept and written back as they are.
    result.fill(parse("{\"managerID\":3,\"whatever\":[1]}"));
    QCOMPARE(compact(result.save()), QStringLiteral("{\"managerID\":3,\"whatever\":[1]}"));

    BusGetRequestData get;
    // Only the index was given, so only the index is written, with no report for the rest.
    get.fill(parse("{\"index\":4}"));
    QCOMPARE(compact(get.save()), QStringLiteral("{\"index\":4}"));
    QCOMPARE(capturedReports(capture), QStringList());

    // A mistyped scope falls back to all and is reported.
    BusScanParams scan;
    scan.fill(parse("{\"scope\":3}"));
    QCOMPARE(scan.scope, BusScope::all);
    QCOMPARE(capturedReports(capture), expectedReports({"C:invalid type of BusScope::Enum"}));
}

void TestBusData::addresses()
{
    // Broadcast ignores the number passed and stores 255, so any two broadcast addresses are
    // equal, the default one included.
    QCOMPARE(BusAddress(BusBinding::Broadcast, 5).address, quint8(255));
    QCOMPARE(BusAddress(BusBinding::Group, 3).address, quint8(3));
    QVERIFY(BusAddress() == BusAddress(BusBinding::Broadcast, 17));

    // Entries are listed in reverse, and each carries its expected place. Binding is compared
    // before the number: broadcast, then groups 2 and 9, then device 1, although 1 is the smallest
    // number.
    std::map<BusAddress, int> ordered{{BusAddress(BusBinding::Device, 1), 3},
                                      {BusAddress(BusBinding::Group, 9), 2},
                                      {BusAddress(BusBinding::Group, 2), 1},
                                      {BusAddress(), 0}};
    int expected = 0;
    for (const auto &entry : ordered)
        QCOMPARE(entry.second, expected++);

    // Group and device are both set, to different numbers, so each check shows that the binding
    // alone picks which one is used.
    Bam::DaliBindDesc bind;
    bind.binding = BusBinding::Group;
    bind.group = 4;
    bind.device = 9;
    QVERIFY(busAddress(bind) == BusAddress(BusBinding::Group, 4));
    bind.binding = BusBinding::Device;
    QVERIFY(busAddress(bind) == BusAddress(BusBinding::Device, 9));
    bind.binding = BusBinding::Broadcast;
    QVERIFY(busAddress(bind) == BusAddress());

    // A channel has no binding to choose by; its number is taken as a device address.
    Bam::Channel8Desc channel;
    channel.channel = 12;
    QVERIFY(deviceBusAddress(channel) == BusAddress(BusBinding::Device, 12));
}

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestBusData)
#include "tst_busdata.moc"
