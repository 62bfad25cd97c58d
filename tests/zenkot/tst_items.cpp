// Request, value and acknowledgement items and their packets: one item per
// payload family read and packed back byte for byte, the item reports, the
// sharing rules of packing, and the item factories.
#include "payloadtesting.h"
#include "zenkot/alarm.h"
#include "zenkot/atomdata.h"
#include "zenkot/busdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/enumdata.h"
#include "zenkot/eventflags.h"
#include "zenkot/flagsdata.h"
#include "zenkot/valvectordata.h"
#include "zenkot/voiddata.h"
#include "zenkot/itemfactories.h"
#include "zenkot/packets.h"

#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

namespace {

// Feeds JSON text through the item and packet readers, then checks the payload class chosen, the
// reports raised and the text written back. The tables of the data-driven tests hold input beside
// expected output, and their texts are compact with sorted keys because the comparisons are byte
// for byte. Later tests build items in memory through the factories and compare the direct text
// writer with the slower route through save(). A MessageCapture is set up ahead of the calls whose
// reports are checked, since it can only hold what is raised during its lifetime.
const QString stamp = QStringLiteral("\"timestamp\":\"2026-03-01T10:00:00.123\"");
const QString key = QStringLiteral("\"key\":\"{0f8fad5b-d9cb-469f-a165-70867728950e}\"");

// One item of a class with the given data, in the key order QJsonObject writes.
QString item(qint32 classId, const QString &action, const QString &data)
{
    // Empty data drops the whole "data" member with its comma, so the text stays valid JSON. The
    // arguments go in one after another, so a percent sign followed by a digit inside data would
    // be taken as a place marker by a later arg().
    return QStringLiteral("{\"action\":\"%1\",\"address\":{\"class\":%2,\"id\":7},%3%4,%5}")
        .arg(action)
        .arg(classId)
        .arg(data.isEmpty() ? QString() : QStringLiteral("\"data\":") + data + QLatin1Char(','))
        .arg(key, stamp);
}

// Reads the items into a packet and writes them out again, so the result shows what survives both
// directions. The false passed to pack keeps the request ids in the text.
QByteArray packed(const QString &itemsJson)
{
    SynPacket packet;
    packet.fill(parse(QStringLiteral("{\"items\":[") + itemsJson + QStringLiteral("]}")));
    // The list only borrows raw pointers; the packet owns the items and has to outlive the pack
    // call.
    QVector<SynItem *> list;
    for (const auto &entry : packet.items)
        list.append(entry.data());
    return SynPacket::pack(list, false);
}

} // namespace

// Qt Test runs the private slots as tests in declaration order. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row.
class TestItems : public QObject
{
    Q_OBJECT

private slots:
    void payloadFamiliesRoundTrip_data();
    void payloadFamiliesRoundTrip();
    void readReports_data();
    void readReports();
    void flagsAndRequestIds();
    void payloadOfWrongClassIsRefused();
    void acknowledgements();
    void packetEntries_data();
    void packetEntries();
    void packDropsRequestIdsOnPrivateCopies();
    void factories();
    void factoryPayloads_data();
    void factoryPayloads();
    void packWritesWhatSaveGives();
};

// The payload class follows from class id and action together: 32090001 gives BusGetRequestData
// for "get" but BusGetResponceData for "state". The expected class is stored as its typeid name,
// so no compiler-specific spelling has to be written here.
void TestItems::payloadFamiliesRoundTrip_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QByteArray>("payloadType");

    QTest::newRow("atom") << item(1010201, "set", "{\"value\":true}") << QByteArray(typeid(AtomData<bool>).name());
    QTest::newRow("atom rgb") << item(1010305, "state", "{\"value\":{\"blue\":3,\"green\":2,\"red\":1}}")
                              << QByteArray(typeid(AtomData<QRGBBase>).name());
    // "10Hz" carries a key prefix that is part of the text but not of the enumeration key, so it
    // has to be taken off in reading and put back in packing.
    QTest::newRow("enum with prefix") << item(31080316, "state", "{\"value\":\"10Hz\"}")
                                      << QByteArray(typeid(EnumData<CLTuningSpeed::Enum>).name());
    QTest::newRow("enum command") << item(1090701, "set", "{\"value\":\"Open\"}")
                                  << QByteArray(typeid(EnumData<MotionFlapCommand::Enum>).name());
    QTest::newRow("flags") << item(32090729, "set", "{\"value\":[\"occupiedEvents\",\"repeatEvents\"]}")
                           << QByteArray(typeid(FlagsData<PSEventFilter::Enum>).name());
    // The null has to come back as null, not as a number such as 0 or as a missing member.
    QTest::newRow("nval absent") << item(32090110, "set", "{\"value\":null}")
                                 << QByteArray(typeid(NValData<quint8>).name());
    QTest::newRow("nval") << item(1011020, "state", "{\"value\":40}") << QByteArray(typeid(NValData<quint16>).name());
    // The null element has to keep its place in the array; skipping it would shorten the list on
    // the way back.
    QTest::newRow("idxval") << item(32090126, "state", "{\"value\":[{\"index\":0,\"value\":254},null]}")
                            << QByteArray(typeid(IdxValVectorData<quint8>).name());
    QTest::newRow("valvector") << item(32090112, "state", "{\"value\":[6,8]}")
                               << QByteArray(typeid(ValVectorData<quint8>).name());
    QTest::newRow("void") << item(1010778, "set", "{\"value\":null}") << QByteArray(typeid(VoidData).name());
    QTest::newRow("alert state")
        << item(1120504, "state",
                "{\"value\":{\"alarm\":{\"count\":2,\"timestamp\":\"2026-03-01T09:00:00.000\"},\"status\":\"Accepted\"}}")
        << QByteArray(typeid(AlertStateData).name());
    QTest::newRow("chart run") << item(3000002, "run", "{\"value\":{\"from\":1}}")
                               << QByteArray(typeid(AtomData<QJsonObject>).name());
    QTest::newRow("bus get") << item(32090001, "get", "{\"index\":0}") << QByteArray(typeid(BusGetRequestData).name());
    QTest::newRow("bus state") << item(32090001, "state", "{\"managerID\":4,\"scan\":[]}")
                               << QByteArray(typeid(BusGetResponceData).name());
    QTest::newRow("bus run")
        << item(31080001, "run",
                "{\"async\":true,\"command\":\"extend\",\"index\":0,\"name\":\"\",\"parameters\":{\"intersect\":true,"
                "\"scope\":\"all\"}}")
        << QByteArray(typeid(BusSaveRequestData).name());
    QTest::newRow("bus found") << item(31090001, "found",
                                       "{\"scope\":\"dali2\",\"total\":2,\"value\":{\"address\":7}}")
                               << QByteArray(typeid(BusFoundEventData).name());
    QTest::newRow("bus progress") << item(31090001, "progress", "{\"value\":42.5}")
                                  << QByteArray(typeid(AtomData<double>).name());
    // Written out by hand because item() has no place for a tag, flags or a sender. Sorted order
    // puts flags before key, and sender between key and timestamp.
    QTest::newRow("sender and flags")
        << QStringLiteral("{\"action\":\"state\",\"address\":{\"class\":1010202,\"id\":3,\"tag\":\"a\"},"
                          "\"data\":{\"value\":200},\"flags\":[\"invalid\",\"inconsistent\"],%1,"
                          "\"sender\":{\"type\":\"Service\"},%2}")
               .arg(key, stamp)
        << QByteArray(typeid(AtomData<quint8>).name());
}

void TestItems::payloadFamiliesRoundTrip()
{
    QFETCH(QString, json);
    QFETCH(QByteArray, payloadType);

    MessageCapture capture;
    SynItem read;
    read.fill(parse(json));
    // Leaves the test before the next line dereferences the payload, which a null pointer would
    // not survive.
    QVERIFY(read.data());
    // The dereference makes typeid give the dynamic class of the payload rather than its declared
    // base.
    QCOMPARE(QByteArray(typeid(*read.data()).name()), payloadType);
    // packed() parses the row's text afresh, so the capture also covers the reports of this second
    // read.
    QCOMPARE(packed(json), (QStringLiteral("{\"items\":[") + json + QStringLiteral("]}")).toUtf8());
    QCOMPARE(capturedReports(capture), QStringList());
}

void TestItems::readReports_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("saved");

    // An item without an action falls back to "list", and the data and flags that stood beside it
    // leave no trace in the saved text.
    QTest::newRow("no action") << "{\"data\":{\"value\":1},\"flags\":[\"invalid\"]}"
                               << QStringList{"W:action not exists"} << "{\"action\":\"list\"}";
    QTest::newRow("data not object")
        << "{\"action\":\"state\",\"address\":{\"class\":1010201,\"id\":1},\"data\":[1,2]}"
        << QStringList{"W:data is not object"} << "{\"action\":\"state\",\"address\":{\"class\":1010201,\"id\":1}}";
    QTest::newRow("state without data") << "{\"action\":\"state\"}" << QStringList() << "{\"action\":\"state\"}";
    // The data of a "get" is dropped without a report for this class, while the "bus get" row
    // above keeps its data.
    QTest::newRow("get not bus") << "{\"action\":\"get\",\"address\":{\"class\":1010201,\"id\":1},\"data\":{}}"
                                 << QStringList() << "{\"action\":\"get\",\"address\":{\"class\":1010201,\"id\":1}}";
    // Without an address there is no class id to choose a payload by, so the data is dropped, and
    // silently.
    QTest::newRow("data without address") << "{\"action\":\"set\",\"data\":{\"value\":true}}" << QStringList()
                                          << "{\"action\":\"set\"}";
    // A key that is present but unreadable still counts as a request id and is saved as the null
    // UUID; a missing key is not saved at all.
    QTest::newRow("key not text") << "{\"action\":\"list\",\"key\":17}" << QStringList{"C:invalid type of QUuid"}
                                  << "{\"action\":\"list\",\"key\":\"{00000000-0000-0000-0000-000000000000}\"}";
    // An unknown action is saved as an empty text, unlike a missing one, which becomes "list".
    QTest::newRow("unknown action") << "{\"action\":\"jump\"}"
                                    << QStringList{"C:unknown key jump of Quor::Ferlo::Zenkot::Action"}
                                    << "{\"action\":\"\"}";
    // The one wrong value gives three reports, and the address is kept with class 0 and id 0
    // instead of being left out.
    QTest::newRow("address not object") << "{\"action\":\"list\",\"address\":3}"
                                        << QStringList{"C:invalid type of QJsonObject", "C:not exists",
                                                       "C:not exists"}
                                        << "{\"action\":\"list\",\"address\":{\"class\":0,\"id\":0}}";
}

void TestItems::readReports()
{
    QFETCH(QString, json);
    QFETCH(QStringList, reports);
    QFETCH(QString, saved);

    MessageCapture capture;
    SynItem read;
    read.fill(parse(json));
    QCOMPARE(capturedReports(capture), expectedReports(reports));
    QCOMPARE(compact(read.save()), saved);
}

void TestItems::flagsAndRequestIds()
{
    SynItem read;
    read.fill(parse("{\"action\":\"state\",\"flags\":[\"invalid\",\"inconsistent\"]}"));
    // 5 is the two flags combined, which pins the numbers behind the names and not only the names.
    QCOMPARE(int(read.flags), 5);
    QVERIFY(!read.hasRequestId());
    QVERIFY(!read.save().contains("key"));

    // A fresh item: braced lower-case id, local time with milliseconds and no zone.
    SynItem fresh(nullptr, qint64(0));
    const QJsonObject saved = fresh.save();
    QVERIFY(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                .match(saved.value("key").toString())
                .hasMatch());
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")
                .match(saved.value("timestamp").toString())
                .hasMatch());
    QVERIFY(!saved.contains("flags"));
}

void TestItems::payloadOfWrongClassIsRefused()
{
    SynItem read;
    read.fill(parse("{\"action\":\"state\",\"address\":{\"class\":1010201,\"id\":1},\"data\":{\"value\":true}}"));
    // Capturing starts after the read, so the single report expected below can only come from the
    // dataAs calls.
    MessageCapture capture;
    QVERIFY(read.dataAs<AtomData<bool>>());
    QCOMPARE(read.dataAs<AtomData<bool>>()->value, true);
    // Asking for another payload class gives null and a report naming the class id, even though
    // both classes are AtomData; the matching requests before it stay silent.
    QVERIFY(!read.dataAs<AtomData<quint8>>());
    QCOMPARE(capturedReports(capture), expectedReports({"W:payload does not match class 1010201"}));
}

void TestItems::acknowledgements()
{
    {
        MessageCapture capture;
        AckItem ack;
        // A missing message is no fault: it reads as empty without a report, and is then written
        // out explicitly.
        ack.fill(parse("{\"error\":{\"code\":3}}"));
        QVERIFY(ack.error());
        QCOMPARE(compact(ack.save()), QStringLiteral("{\"error\":{\"code\":3,\"message\":\"\"}}"));
        QCOMPARE(AckErrorBase::toJson(*ack.error()), QByteArray("{\"code\":3,\"message\":\"\"}"));
        QCOMPARE(capturedReports(capture), QStringList());
    }
    {
        MessageCapture capture;
        AckItem ack;
        // An error that is not an object is reported and leaves the item without one, so error()
        // must be tested before it is dereferenced.
        ack.fill(parse("{\"error\":\"refused\"}"));
        QVERIFY(!ack.error());
        QCOMPARE(capturedReports(capture), expectedReports({"W:error is not object"}));
    }
}

void TestItems::packetEntries_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("reports");

    // A null element still counts as an entry and becomes a null pointer, so code walking
    // packet.items has to check each one.
    QTest::newRow("null and get") << "{\"items\":[null,{\"action\":\"get\"}]}" << 2 << QStringList();
    QTest::newRow("not array") << "{\"items\":5}" << 0 << QStringList{"C:invalid type of QJsonArray"};
    QTest::newRow("no items") << "{}" << 0 << QStringList();
    QTest::newRow("null items") << "{\"items\":null}" << 0 << QStringList();
    // Unlike null, a number in the array yields a real item. It is reported twice, first for its
    // type and then for the action it lacks.
    QTest::newRow("element not object") << "{\"items\":[1]}" << 1
                                        << QStringList{"C:invalid type of QJsonObject", "W:action not exists"};
}

void TestItems::packetEntries()
{
    QFETCH(QString, json);
    QFETCH(int, count);
    QFETCH(QStringList, reports);

    MessageCapture capture;
    SynPacket packet;
    packet.fill(parse(json));
    QCOMPARE(packet.items.size(), count);
    QCOMPARE(capturedReports(capture), expectedReports(reports));
    // Only the "null and get" row has two entries, so the count picks it out for the closer look.
    if (count == 2) {
        QVERIFY(!packet.items.at(0));
        QCOMPARE(packet.items.at(1)->action, Action::get);
        QVERIFY(!packet.items.at(1)->address() && !packet.items.at(1)->data());
    }
    QCOMPARE(SynPacket::pack({}, false), QByteArray("{\"items\":[]}"));
}

void TestItems::packDropsRequestIdsOnPrivateCopies()
{
    QExplicitlySharedDataPointer<AckItem> kept(new AckItem(nullptr, qint64(0)));
    const QUuid id = kept->requestId();
    // True leaves the request ids out of the text. The checks that follow show that the item
    // passed in keeps its own id.
    const QByteArray dropped = AckPacket::pack({kept.data()}, true);
    QVERIFY(!dropped.contains("\"key\""));
    QCOMPARE(kept->requestId(), id);
    QVERIFY(kept->hasRequestId());
    // The count is back to the one reference held by kept, so pack holds on to nothing after it
    // returns.
    QCOMPARE(kept->ref.loadRelaxed(), 1);

    const QByteArray withKey = AckPacket::pack({kept.data()}, false);
    QVERIFY(withKey.contains(id.toString().toUtf8()));
    QVERIFY(!withKey.contains(' ') && !withKey.contains('\n'));
}

void TestItems::factories()
{
    // The factories return raw pointers, which the shared pointer takes over and frees. Address
    // takes the id first and the class second: (12, 1010201) is saved as class 1010201, id 12.
    QExplicitlySharedDataPointer<SynItem> a(makeSetItem<bool>(true, new Address(12, 1010201)));
    QExplicitlySharedDataPointer<SynItem> b(makeSetItem<int>(3, nullptr));
    const QJsonObject saved = a->save();
    QCOMPARE(saved.value("action").toString(), QStringLiteral("set"));
    QCOMPARE(compact(saved.value("data").toObject()), QStringLiteral("{\"value\":true}"));
    QCOMPARE(compact(saved.value("address").toObject()), QStringLiteral("{\"class\":1010201,\"id\":12}"));
    QVERIFY(saved.contains("key") && saved.contains("timestamp"));
    QVERIFY(!saved.contains("flags") && !saved.contains("sender"));
    QVERIFY(a->requestId() != b->requestId());
    QVERIFY(!b->save().contains("address"));

    QExplicitlySharedDataPointer<SynItem> state(makeStateItem<quint32>(9u, nullptr));
    QCOMPARE(state->save().value("action").toString(), QStringLiteral("state"));
}

void TestItems::factoryPayloads_data()
{
    // The factory calls differ in their argument types, so the row carries a number for the switch
    // instead of the arguments.
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("data");
    QTest::newRow("nval unset") << 0 << "{\"value\":null}";
    QTest::newRow("nval set") << 1 << "{\"value\":7}";
    QTest::newRow("idxval") << 2 << "{\"value\":[{\"index\":0,\"value\":true},{\"index\":5,\"value\":false}]}";
    QTest::newRow("idxval beyond 255") << 3 << QString();
}

void TestItems::factoryPayloads()
{
    QFETCH(int, which);
    QFETCH(QString, data);

    int calls = 0;
    // Decides which value means "not set": 255 gives true and is written as null, 7 gives false
    // and is written as 7.
    const auto unset = [&calls](quint8 v) {
        ++calls;
        return v == 255;
    };
    QExplicitlySharedDataPointer<SynItem> made;
    switch (which) {
    case 0: made = makeNValSetItem(255, unset, nullptr); break;
    case 1: made = makeNValSetItem(7, unset, nullptr); break;
    case 2: made = makeIdxValVectorSetItem({{0, true}, {5, false}}, nullptr); break;
    default: {
        // The count is not cut to one byte: all 300 pairs travel.
        QVector<IdxVal<bool>> pairs(300, IdxVal<bool>{1, true});
        made = makeIdxValVectorSetItem(pairs, nullptr);
        QCOMPARE(made->dataJson().value("value").toArray().size(), 300);
        // Returns before the text comparison, which is why this row's expected data is left empty.
        return;
    }
    }
    QCOMPARE(compact(made->dataJson()), data);
    // Only the first two cases take the predicate, and it must be asked exactly once per item.
    if (which < 2)
        QCOMPARE(calls, 1);
}

// Items written straight into text give the text of their save(), whatever
// they hold: text that needs escaping, an action without a key, a path, UTC
// and zoned time stamps, acknowledgement errors.
void TestItems::packWritesWhatSaveGives()
{
    // Covers the quote, backslash, newline, a control character, two-byte and four-byte UTF-8, and
    // last a lone high surrogate, which has no valid UTF-8 form.
    auto *odd = makeStateItem<QString>(QString::fromUtf8("q\"b\\s\n\x01 \xc3\xa9 \xf0\x9f\x98\x80") + QChar(0xD800),
                                       new Address(-5, 1120101));
    odd->mutableAddress()->tag = QStringLiteral("t\"ag");
    odd->mutableAddress()->withPath = true;
    odd->mutableAddress()->path.append(QSharedDataPointer<QValueShell<qint32>>(new QValueShell<qint32>(9)));
    // The null path entry follows a filled one, so both writers have to agree on an empty element
    // too.
    odd->mutableAddress()->path.append(QSharedDataPointer<QValueShell<qint32>>());
    odd->flags = ActionModes(ActionMode::invalid) | ActionMode::preliminary;
    odd->timestamp = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC);
    auto *noKey = makeSetItem<double>(0.1, new Address(1, 31090001));
    // 99 lies outside the enumeration, so there is no key text for the writer to look up.
    noKey->action = Action::Enum(99);
    // An offset of 3600 seconds is one hour ahead of UTC, so the zone suffix differs from that of
    // the UTC stamp above.
    noKey->timestamp = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::OffsetFromUTC, 3600);
    auto *bare = new SynItem;
    auto *whole = makeSetItem<double>(3.0, nullptr);
    const QVector<SynItem *> items{odd, noKey, bare, nullptr, whole};

    // The expected packet takes hold of the items before pack sees the raw pointers, keeps them
    // alive during the call and releases them at the end of the test.
    SynPacket expected;
    for (SynItem *entry : items)
        expected.items.append(SynPacket::ItemPointer(entry));
    // The reference text comes from Qt's own compact writer over save(), so any difference in
    // escaping, number format or key order shows up here.
    QCOMPARE(SynPacket::pack(items, false), QJsonDocument(expected.save()).toJson(QJsonDocument::Compact));

    auto *refused = new AckItem(nullptr, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::LocalTime));
    auto *error = new DefaultAckError;
    error->code = 7;
    error->message = QStringLiteral("no \"way\"");
    refused->setError(error);
    auto *plain = new AckItem;
    AckPacket acks;
    // One acknowledgement with an error and one without are packed together, so the optional
    // member is covered both ways.
    acks.items << AckPacket::ItemPointer(refused) << AckPacket::ItemPointer(plain);
    QCOMPARE(AckPacket::pack({refused, plain}, false), QJsonDocument(acks.save()).toJson(QJsonDocument::Compact));
}

#include "support/testmain.h"
// The moc output is included below because the Q_OBJECT class stands in a source file; without it
// the class's meta-object would be undefined at link time.
PAVIK_TEST_GUILESS_MAIN(TestItems)
#include "tst_items.moc"
