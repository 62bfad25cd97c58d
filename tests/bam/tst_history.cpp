// Chart and journal records: reading and writing with their reports, the
// compressed raw-history text against streams of another zlib program, the
// payload holders, and the hand-over of answers to the real relay objects.
#include "../zenkot/payloadtesting.h"
#include "app/utilities.h"
#include "bam/history/chartdata.h"
#include "bam/history/cvsstring.h"
#include "bam/history/journal.h"
#include "bam/history/timeblocks.h"
#include "system/chartproxies.h"

#include <QtTest>

#include <functional>
#include <map>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;
using namespace PayloadTesting;
using Quor::Ferlo::System::CSVChartProxy;
using Quor::Ferlo::System::JsonChartProxy;
using Quor::Ferlo::System::JsonJournalProxy;
using TestSupport::MessageCapture;

namespace {

// Made with Python's zlib: compress(b"abc") and compress("Привет, мир".encode())
// at the default level, and a CSV text at level 9.
const char *const pythonAbc = "eJxLTEoGAAJNASc=";
// The text takes 20 bytes in UTF-8, two for each of the nine letters plus the comma and the space.
// That is too little repetition to shrink, which leads to a stored block.
const char *const pythonCyrillic = "eJwBFADr/9Cf0YDQuNCy0LXRgiwg0LzQuNGAkB4NVA==";
const char *const pythonLevel9 = "eNorycxNtS5LzClN5TIyMDLTNTDWNTAMMTSwMgAhPQMDA2sjQz1TdElDJElzUy4AZWoPfg==";
// The plain text behind pythonLevel9; the two must be changed together.
const char *const level9Text = "time;value\n2026-03-01T10:00:00.000;21.5\n2026-03-01T10:01:00.000;21.75\n";

// Maps the "kind" column of roundTrip_data to a factory, so that one test body can drive every
// record type through the JsonItem interface. Each call makes a fresh object, and no row sees
// fields left by an earlier one. A kind that is not listed makes at() throw.
const std::map<QString, std::function<std::unique_ptr<JsonItem>()>> &recordKinds()
{
    static const std::map<QString, std::function<std::unique_ptr<JsonItem>()>> kinds{
        {"TimeBlockData", [] { return std::make_unique<TimeBlockData>(); }},
        {"TimeBlock", [] { return std::make_unique<TimeBlock>(); }},
        {"TailBlock", [] { return std::make_unique<TailBlock>(); }},
        {"TimeBlocks", [] { return std::make_unique<TimeBlocks>(); }},
        {"ChartRequest", [] { return std::make_unique<ChartRequest>(); }},
        {"ChartData", [] { return std::make_unique<ChartData>(); }},
        {"JournalRequest", [] { return std::make_unique<JournalRequest>(); }},
        {"JournalRecord", [] { return std::make_unique<JournalRecord>(); }},
        {"JournalData", [] { return std::make_unique<JournalData>(); }},
    };
    return kinds;
}

// Builds the compressed form of a text with the class under test. Rows that use it therefore check
// how the string travels inside an answer, while the fixed Python streams above check the
// compression itself.
QString cvsOf(const QString &text)
{
    CVSString cvs;
    cvs.text = text;
    return cvs.save().toString();
}

} // namespace

// Stands for a history data source: the proxies connect their signals to its
// slots of the same signatures.
class HistorySource : public QObject
{
    Q_OBJECT

public:
    // Counts calls of the three updateHistory overloads together. The updateCurrent slots leave it
    // alone, so it can be compared with the number of emitted histories.
    int received = 0;

public slots:
    // The overloads differ in the payload: a JSON value comes from the CSV chart proxy, an object
    // from the JSON chart proxy and an array from the journal proxy.
    void updateHistory(const QJsonValue &, const QDateTime &, const QUuid &) { ++received; }
    void updateHistory(const QJsonObject &, const QDateTime &, const QUuid &) { ++received; }
    void updateHistory(const QJsonArray &, const QDateTime &, const QUuid &) { ++received; }
    void updateCurrent(const QPair<qreal, bool> &, const QDateTime &, bool) {}
    void updateCurrent(const QJsonObject &, const QDateTime &, bool) {}
};

// Covers the records in layers: reading and writing as JSON, the compressed text inside a raw
// answer, the shared payloads of copied records, and the signals that carry an answer to its
// relay. The tests keep no state in the class, but all of them run under the time zone set in
// initTestCase.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Date-times are written in local time; fix it so the texts compare.
        qputenv("TZ", "UTC");
        // The C library may keep the old zone after the variable has changed; tzset makes it read
        // TZ again. QtTest calls initTestCase once, before the other tests.
        tzset();
    }

    // Each row names a record kind, the text to read, the text expected after writing, and the
    // reports that reading must produce. Where input and output differ in more than key order, the
    // row documents a default, a dropped field or a normalised null.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("reports");
        const QStringList none;
        const QString t0 = "2026-03-01T10:00:00.000";
        const QString t1 = "2026-03-01T11:00:00.000";
        const QString key = "{0b7e3c55-8f1a-4c8e-9d55-3a4c2b1d0e9f}";

        // Time blocks.
        QTest::newRow("block data: one optional") << "TimeBlockData" << R"({"len":1,"num":3,"min":2.5})"
                                                  << R"({"len":1,"min":2.5,"num":3})" << none;
        QTest::newRow("block data: all") << "TimeBlockData"
                                         << R"({"len":2,"num":5,"frst":1,"min":0.5,"avg":1.5,"max":3,"last":2})"
                                         << R"({"avg":1.5,"frst":1,"last":2,"len":2,"max":3,"min":0.5,"num":5})" << none;
        // Both required numbers are reported, one message each, and are still written as 0. The
        // optional values are left out of the output without a report.
        QTest::newRow("block data: required missing") << "TimeBlockData" << "{}" << R"({"len":0,"num":0})"
                                                      << expectedReports({"C:not exists", "C:not exists"});
        QTest::newRow("block with data") << "TimeBlock" << QString(R"({"time":"%1","data":{"len":1,"num":0}})").arg(t0)
                                         << QString(R"({"data":{"len":1,"num":0},"time":"%1"})").arg(t0) << none;
        // A "data" of the wrong kind costs only that field: the time is still read, and the output
        // has no "data" at all.
        QTest::newRow("block data not object") << "TimeBlock" << QString(R"({"time":"%1","data":[]})").arg(t0)
                                               << QString(R"({"time":"%1"})").arg(t0)
                                               << expectedReports({"W:data is not object"});
        QTest::newRow("tail block") << "TailBlock" << QString(R"({"time":"%1","last":21.5})").arg(t1)
                                    << QString(R"({"last":21.5,"time":"%1"})").arg(t1) << none;
        // A null list is accepted silently and comes back as an empty array, so null and empty
        // cannot be told apart after a round trip.
        QTest::newRow("blocks null, tail given")
            << "TimeBlocks" << QString(R"({"timeBlocks":null,"tailBlock":{"time":"%1"}})").arg(t1)
            << QString(R"({"tailBlock":{"time":"%1"},"timeBlocks":[]})").arg(t1) << none;
        // The tail block is written even when the input has null for it, then with an empty time.
        // Unlike the null list above, this does give a report.
        QTest::newRow("tail null") << "TimeBlocks" << R"({"tailBlock":null})" << R"({"tailBlock":{"time":""},"timeBlocks":[]})"
                                   << expectedReports({"C:not exists"});
        // A null element keeps its place in the list and is written as null again, so code that
        // walks the blocks has to expect empty entries.
        QTest::newRow("null block kept")
            << "TimeBlocks" << QString(R"({"timeBlocks":[{"time":"%1"},null]})").arg(t0)
            << QString(R"({"timeBlocks":[{"time":"%1"},null]})").arg(t0) << none;

        // Chart requests and answers.
        QTest::newRow("request: one hour in 60")
            << "ChartRequest" << QString(R"({"algorithm":"candles","startTime":"%1","endTime":"%2","count":60})").arg(t0, t1)
            << QString(R"({"algorithm":"candles","count":60,"endTime":"%2","startTime":"%1"})").arg(t0, t1) << none;
        QTest::newRow("request: open with key")
            << "ChartRequest"
            << QString(R"({"algorithm":"raw","startTime":"%1","endTime":"%2","isOpen":true,"key":"%3"})").arg(t0, t1, key)
            << QString(R"({"algorithm":"raw","endTime":"%2","isOpen":true,"key":"%3","startTime":"%1"})").arg(t0, t1, key)
            << none;
        // Three reports stand for algorithm, start and end. The optional count, isOpen and key are
        // neither reported nor written. The algorithm falls back to candles.
        QTest::newRow("request: empty") << "ChartRequest" << "{}" << R"({"algorithm":"candles","endTime":"","startTime":""})"
                                        << expectedReports({"C:not exists", "C:not exists", "C:not exists"});
        // The block sits at t0 and the tail at t1. The placeholders are numbered by argument, not
        // by position, so %2 may come first in the text.
        const QString blocks = QString(R"({"tailBlock":{"last":4,"time":"%2"},"timeBlocks":[{"data":{"avg":3,"len":1,"num":2},"time":"%1"}]})")
                                   .arg(t0, t1);
        QTest::newRow("answer: candles")
            << "ChartData" << QString(R"({"algorithm":"candles","encoding":"json","key":"%1","data":%2})").arg(key, blocks)
            << QString(R"({"algorithm":"candles","data":%2,"encoding":"json","key":"%1"})").arg(key, blocks) << none;
        const QString cvs = cvsOf("a;b\n1;2\n");
        QTest::newRow("answer: raw") << "ChartData" << QString(R"({"algorithm":"raw","encoding":"cvs","data":"%1"})").arg(cvs)
                                     << QString(R"({"algorithm":"raw","data":"%1","encoding":"cvs"})").arg(cvs) << none;
        // The pair of algorithm and encoding decides what "data" has to be: an object for candles
        // with json, a string for raw with cvs. A mismatch is reported and leaves the answer
        // without a payload.
        QTest::newRow("answer: candles data not object")
            << "ChartData" << R"({"algorithm":"candles","encoding":"json","data":"x"})"
            << R"({"algorithm":"candles","encoding":"json"})" << expectedReports({"W:data is not object"});
        QTest::newRow("answer: raw data not string")
            << "ChartData" << R"({"algorithm":"raw","encoding":"cvs","data":{}})" << R"({"algorithm":"raw","encoding":"cvs"})"
            << expectedReports({"W:data is not string"});
        // No payload is created for this pair, so "data" is dropped without a report and is
        // missing when the answer is written.
        QTest::newRow("answer: integral ignored")
            << "ChartData" << R"({"algorithm":"integral","encoding":"json","data":{"timeBlocks":[]}})"
            << R"({"algorithm":"integral","encoding":"json"})" << none;
        // The algorithm alone does not choose the payload. The same string that is read for raw
        // with cvs is ignored here because the encoding is json.
        QTest::newRow("answer: raw as json ignored")
            << "ChartData" << QString(R"({"algorithm":"raw","encoding":"json","data":"%1"})").arg(cvs)
            << R"({"algorithm":"raw","encoding":"json"})" << none;
        // Two reports cover algorithm and encoding, which default to candles and json. That pair
        // can carry data, but its absence is not reported.
        QTest::newRow("answer: pair missing") << "ChartData" << "{}" << R"({"algorithm":"candles","encoding":"json"})"
                                              << expectedReports({"C:not exists", "C:not exists"});
        QTest::newRow("answer: algorithm mistyped")
            << "ChartData" << R"({"algorithm":2,"encoding":"json"})" << R"({"algorithm":"candles","encoding":"json"})"
            << expectedReports({"C:invalid type of AlgorithmType::Enum"});

        // Journal requests, records and answers.
        QTest::newRow("journal request: limit, DSC") << "JournalRequest" << R"({"limit":50,"timeDirection":"DSC"})"
                                                     << R"({"limit":50,"timeDirection":"DSC"})" << none;
        QTest::newRow("journal request: all")
            << "JournalRequest"
            << QString(R"({"startTime":"%1","endTime":"%2","timeDirection":"ASC","limit":10,"offset":20,"last":true,"key":"%3"})")
                   .arg(t0, t1, key)
            << QString(R"({"endTime":"%2","key":"%3","last":true,"limit":10,"offset":20,"startTime":"%1","timeDirection":"ASC"})")
                   .arg(t0, t1, key)
            << none;
        // Every field of a journal request is optional, so an empty object is valid and is written
        // back as an empty object.
        QTest::newRow("journal request: empty") << "JournalRequest" << "{}" << "{}" << none;
        // A mistyped direction is not treated as absent: it becomes ASC and is then written out,
        // although the row above writes none.
        QTest::newRow("journal request: direction mistyped")
            << "JournalRequest" << R"({"timeDirection":1})" << R"({"timeDirection":"ASC"})"
            << expectedReports({"C:invalid type of OrderedFieldDirection::Enum"});
        // The smallest equipment record, with its keys in the order in which they are written. It
        // is both the input of some rows and the expected output of others.
        const QString minimal = R"({"data":{"value":true},"id":3,"invalid":false,"type":-1,"unit":"On"})";
        QTest::newRow("record: optional keys absent")
            << "JournalRecord" << QString(R"({"time":"%1","type":"Equipment","data":%2})").arg(t0, minimal)
            << QString(R"({"data":%2,"time":"%1","type":"Equipment"})").arg(t0, minimal) << none;
        // The id is 9007199254740991, which is 2^53 - 1, the largest number up to which a double
        // holds every integer exactly. A path through int would change it.
        const QString full = R"({"data":{"value":42},"engineryID":7,"engineryType":"DimmingLight","id":9007199254740991,"invalid":true,)"
                             R"("locationID":12,"sender":{"data":{"displayName":"Ann","id":4},"type":"User"},"subgineryType":"Lighting","type":-1,"unit":"Level"})";
        // Record numbers beyond 32 bits survive.
        QTest::newRow("record: all keys") << "JournalRecord" << QString(R"({"time":"%1","type":"Equipment","data":%2})").arg(t0, full)
                                          << QString(R"({"data":%2,"time":"%1","type":"Equipment"})").arg(t0, full) << none;
        // A null sender is the same as no sender: the expected output is the minimal record,
        // without that key and without a report.
        QTest::newRow("record: sender null")
            << "JournalRecord"
            << QString(R"({"time":"%1","type":"Equipment","data":{"id":3,"type":-1,"unit":"On","data":{"value":true},"invalid":false,"sender":null}})")
                   .arg(t0)
            << QString(R"({"data":%2,"time":"%1","type":"Equipment"})").arg(t0, minimal) << none;
        QTest::newRow("record: data not object") << "JournalRecord" << QString(R"({"time":"%1","type":"Equipment","data":[]})").arg(t0)
                                                 << QString(R"({"time":"%1","type":"Equipment"})").arg(t0)
                                                 << expectedReports({"W:data is not object"});
        // The missing type is reported once, and the default Equipment is already in force when
        // the data is read, so the payload is not lost.
        QTest::newRow("record: type missing is Equipment")
            << "JournalRecord" << QString(R"({"time":"%1","data":%2})").arg(t0, minimal)
            << QString(R"({"data":%2,"time":"%1","type":"Equipment"})").arg(t0, minimal) << expectedReports({"C:not exists"});
        // As with time blocks, a null record keeps its place between the others.
        QTest::newRow("journal answer")
            << "JournalData" << QString(R"({"key":"%1","journalRecords":[{"time":"%2","type":"Equipment"},null]})").arg(key, t0)
            << QString(R"({"journalRecords":[{"time":"%2","type":"Equipment"},null],"key":"%1"})").arg(key, t0) << none;
        QTest::newRow("journal answer: records null") << "JournalData" << R"({"journalRecords":null})" << R"({"journalRecords":[]})"
                                                      << none;
        QTest::newRow("journal answer: empty") << "JournalData" << "{}" << R"({"journalRecords":[]})" << none;
    }
    void roundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QStringList, reports);
        std::unique_ptr<JsonItem> record = recordKinds().at(kind)();
        // Created after the factory call and before fill, so that the compared reports come from
        // reading alone. Messages sent by save arrive after the comparison and are not checked.
        MessageCapture capture;
        record->fill(parse(input));
        QCOMPARE(capturedReports(capture), reports);
        // Both sides go through the same compact form, and the expected text is parsed first.
        // Spacing and key order in the rows therefore do not matter.
        QCOMPARE(compact(record->save()), compact(parse(output)));
    }

    // A round trip would not notice two fields swapped in both reading and writing. This test
    // looks at the members themselves.
    void readValues()
    {
        TimeBlockData data;
        data.fill(parse(R"({"len":1,"num":3,"min":2.5})"));
        QCOMPARE(data.len, 1);
        QCOMPARE(data.num, 3);
        // An optional value is tested for presence before it is read. The missing ones stay empty
        // instead of becoming 0, which would look like a measured value.
        QVERIFY(data.min && data.min->value == 2.5);
        QVERIFY(!data.frst && !data.avg && !data.max && !data.last);

        TimeBlock block;
        block.fill(parse(R"({"time":"2026-03-01T10:00:00.000","data":{"len":1,"num":1}})"));
        QVERIFY(block.data);
        MessageCapture capture;
        // The same block is filled a second time, now with a "data" that cannot be used. Reusing a
        // record can thus leave old data beside a new time.
        block.fill(parse(R"({"time":"2026-03-01T10:00:00.000","data":[]})"));
        QVERIFY(block.data); // the earlier data stays
        QCOMPARE(block.time, QDateTime(QDate(2026, 3, 1), QTime(10, 0)));

        JournalRecord record;
        record.fill(parse(R"({"time":"2026-03-01T10:00:00.000","type":"Equipment","data":{"id":3,"type":-1,"unit":"On",)"
                          R"("data":{"value":true},"invalid":false,"sender":{"type":"Service","data":{"displayName":"Timer"}}}})"));
        // The record hands out its payload through a base type. The cast gives null for another
        // payload type, so it has to be checked before the fields are used.
        const auto *payload = dynamic_cast<const JournalEquipmentRecordData *>(record.data());
        QVERIFY(payload);
        QCOMPARE(payload->id, qint64(3));
        QCOMPARE(payload->unit, QString("On"));
        QVERIFY(!payload->engineryID && !payload->engineryType && !payload->locationID && !payload->subgineryType);
        QVERIFY(payload->sender);
        QCOMPARE(payload->sender->type, Auth::SenderType::Service);
    }

    // Streams of another zlib program read back, and ours are the same bytes.
    void compressedText_data()
    {
        // sameOnSave says whether writing the text again must give exactly the input string, which
        // holds for the streams made at the default level.
        QTest::addColumn<QString>("base64");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sameOnSave");
        QTest::newRow("abc") << pythonAbc << "abc" << true;
        QTest::newRow("cyrillic, stored block") << pythonCyrillic << QString::fromUtf8("Привет, мир") << true;
        // Reading accepts a stream made at any level, but saving is not expected to reproduce one
        // made at level 9, so only the text is compared.
        QTest::newRow("level 9") << pythonLevel9 << level9Text << false;
    }
    void compressedText()
    {
        QFETCH(QString, base64);
        QFETCH(QString, text);
        QFETCH(bool, sameOnSave);
        CVSString cvs;
        cvs.fill(base64);
        QCOMPARE(cvs.text, text);
        if (sameOnSave)
            QCOMPARE(cvs.save().toString(), base64);
    }

    void compressedRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("abc") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("one character") << "x";
        QTest::newRow("multi-byte") << QString::fromUtf8("T=21,5 °C; ∆=0.1");
        // Deflate shrinks by a factor of roughly 1000 at best, so these 200000 equal characters
        // fit into a few hundred bytes. Reading has to cope with output far larger than its input.
        QTest::newRow("100 times expansion") << QString(200000, QLatin1Char('7'));
    }
    void compressedRoundTrip()
    {
        QFETCH(QString, text);
        CVSString out;
        out.text = text;
        const QJsonValue saved = out.save();
        QVERIFY(saved.isString());
        CVSString in;
        // The old text makes a fill that does nothing visible. This matters for the empty row,
        // where the text must really be replaced by an empty one.
        in.text = "previous";
        in.fill(saved);
        QCOMPARE(in.text, text);
    }

    void compressedTextEndsAtZero()
    {
        // The length is given because the constructor would otherwise stop at the zero byte: 6
        // characters, the zero and 5 more make 12. The full stream is needed to show that the cut
        // happens on reading.
        const QByteArray stream = CVSString::deflate(QByteArray("before\0after", 12));
        const std::string encoded =
            base64Encode(reinterpret_cast<const unsigned char *>(stream.constData()), unsigned(stream.size()));
        CVSString cvs;
        cvs.fill(QString::fromStdString(encoded));
        QCOMPARE(cvs.text, QString("before"));
    }

    // What is not a complete zlib stream leaves the text alone, silently.
    void compressedTextRejected_data()
    {
        QTest::addColumn<QJsonValue>("value");
        const QString good = QString::fromLatin1(pythonLevel9);
        QTest::newRow("number") << QJsonValue(5);
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("not base64") << QJsonValue("!!!!");
        QTest::newRow("empty string") << QJsonValue("");
        QTest::newRow("base64 of plain text") << QJsonValue("aGVsbG8gd29ybGQ=");
        // Twelve base64 characters with two padding signs carry 7 bytes. The cut takes the 4-byte
        // checksum at the end of a zlib stream and 3 bytes before it, and leaves whole groups of
        // four, so base64 decoding still succeeds.
        QTest::newRow("truncated stream") << QJsonValue(good.left(good.size() - 12));
        // The compressed data is untouched and would inflate to "abc". The text is rejected solely
        // because the checksum no longer matches.
        QTest::newRow("adler-32 damaged") << QJsonValue(QString(pythonAbc).replace("ASc", "ASg"));
    }
    void compressedTextRejected()
    {
        QFETCH(QJsonValue, value);
        CVSString cvs;
        cvs.text = "kept";
        MessageCapture capture;
        cvs.fill(value);
        QCOMPARE(cvs.text, QString("kept"));
        // Only warnings and critical messages are counted; a debug message would not fail the
        // test.
        QCOMPARE(capture.count(QtWarningMsg) + capture.count(QtCriticalMsg), 0);
    }

    // The limit is inclusive: 1000 bytes pass with a limit of 1000 and fail with 999. The flag
    // separates too much output from a damaged stream, as both return false.
    void inflateLimit()
    {
        const QByteArray stream = CVSString::deflate(QByteArray(1000, 'z'));
        QByteArray out;
        // Starts as true so that the check after the successful call proves that inflate clears
        // the flag itself.
        bool tooLarge = true;
        QVERIFY(CVSString::inflate(stream, 1000, &out, &tooLarge));
        QVERIFY(!tooLarge);
        QCOMPARE(out, QByteArray(1000, 'z'));
        QVERIFY(!CVSString::inflate(stream, 999, &out, &tooLarge));
        QVERIFY(tooLarge);
    }

    // A small answer that claims more than the cap is refused with a report.
    void compressedTextOverCap()
    {
        // One byte above the cap is the smallest text that must be refused.
        QByteArray huge(CVSString::maximumInflatedSize + 1, 'a');
        const QByteArray stream = CVSString::deflate(huge);
        // Frees the large buffer, which is no longer needed once the stream exists, before the
        // reading starts.
        huge.clear();
        QVERIFY(stream.size() < 1024 * 1024);
        const std::string encoded =
            base64Encode(reinterpret_cast<const unsigned char *>(stream.constData()), unsigned(stream.size()));
        CVSString cvs;
        cvs.text = "kept";
        MessageCapture capture;
        cvs.fill(QString::fromStdString(encoded));
        QCOMPARE(cvs.text, QString("kept"));
        // In contrast to the broken streams above, which are dropped silently, exceeding the cap
        // gives exactly one warning. The old text stays in both cases.
        QCOMPARE(capture.count(QtWarningMsg), 1);
    }

    // Copies of a chart answer share one payload until somebody asks to write. Comparing the
    // addresses from data() shows when a clone was made, and the last checks cover replacing and
    // removing the payload.
    void chartPayloadHolder()
    {
        ChartData first;
        first.fill(parse(R"({"algorithm":"raw","encoding":"cvs","data":")" + cvsOf("one") + R"("})"));
        QVERIFY(dynamic_cast<const CVSString *>(first.data()));
        ChartData second = first; // shares the payload
        QCOMPARE(second.data(), first.data());
        // Asking for write access is what triggers the clone, even if nothing is changed
        // afterwards. Reading should go through data(), which keeps the payload shared.
        auto *text = dynamic_cast<CVSString *>(second.mutableData());
        QVERIFY(text);
        QVERIFY(second.data() != first.data()); // cloned before writing
        text->text = "two";
        QCOMPARE(dynamic_cast<const CVSString *>(first.data())->text, QString("one"));

        ChartRecords *held = second.mutableData();
        QCOMPARE(second.mutableData(), held); // not shared any more: no copy
        // Handing back the pointer that is already held must keep the payload and not release it
        // on the way.
        second.setData(held);
        QCOMPARE(second.data(), held);
        second.setData(nullptr);
        // Without a payload there is nothing to clone, and the result is null, so callers must
        // check it.
        QVERIFY(!second.mutableData());

        // A chart of time blocks clones its list, sharing the blocks.
        ChartData candles;
        candles.fill(parse(R"({"algorithm":"candles","encoding":"json","data":{"timeBlocks":[{"time":"2026-03-01T10:00:00.000"}]}})"));
        ChartData copy = candles;
        auto *blocks = dynamic_cast<TimeBlocks *>(copy.mutableData());
        QVERIFY(blocks);
        QCOMPARE(blocks->timeBlocks.size(), 1);
        // Clearing affects the list of the clone only; the original still has its one block. The
        // blocks themselves are shared, so changing a block would be a different matter from
        // changing the list.
        blocks->timeBlocks.clear();
        QCOMPARE(dynamic_cast<const TimeBlocks *>(candles.data())->timeBlocks.size(), 1);
    }

    // Journal records follow the same copy-on-write rule as chart answers: equal addresses after
    // the copy, and a separate payload once write access is requested.
    void journalPayloadHolder()
    {
        JournalRecord first;
        first.fill(parse(R"({"time":"2026-03-01T10:00:00.000","type":"Equipment","data":{"id":1,"type":-1,"unit":"On","data":{"value":1},"invalid":false}})"));
        JournalRecord second = first;
        QCOMPARE(second.data(), first.data());
        auto *payload = dynamic_cast<JournalEquipmentRecordData *>(second.mutableData());
        QVERIFY(payload);
        payload->unit = "Off";
        QCOMPARE(dynamic_cast<const JournalEquipmentRecordData *>(first.data())->unit, QString("On"));
        second.setData(nullptr);
        QVERIFY(!second.data());
    }

    // The two counts say how often each proxy must emit for the answer. They are 0 for both when
    // no relay is registered for its algorithm and encoding.
    void chartRelays_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("jsonCount");
        QTest::addColumn<int>("csvCount");
        QTest::addColumn<QStringList>("reports");
        const QStringList none;
        const QString key = "{0b7e3c55-8f1a-4c8e-9d55-3a4c2b1d0e9f}";
        // The time "x" is no date, yet no report is expected: the relay passes the data on as JSON
        // and does not read the blocks.
        QTest::newRow("candles without key") << R"({"algorithm":"candles","encoding":"json","data":{"timeBlocks":[{"time":"x"}]}})"
                                             << 1 << 0 << none;
        QTest::newRow("candles with key")
            << QString(R"({"algorithm":"candles","encoding":"json","key":"%1","data":{}})").arg(key) << 1 << 0 << none;
        QTest::newRow("raw") << QString(R"({"algorithm":"raw","encoding":"cvs","data":"%1"})").arg(pythonAbc) << 0 << 1 << none;
        QTest::newRow("raw as json") << QString(R"({"algorithm":"raw","encoding":"json","data":"%1"})").arg(pythonAbc) << 0
                                     << 0 << none;
        QTest::newRow("integral") << R"({"algorithm":"integral","encoding":"json","data":{}})" << 0 << 0 << none;
        // The signal is still sent, with an empty object in place of the wrong value, so the
        // receiver gets an answer to its request.
        QTest::newRow("candles data not object") << R"({"algorithm":"candles","encoding":"json","data":"x"})" << 1 << 0
                                                 << expectedReports({"W:data is not object"});
        // A raw answer without data is also passed on, with a null value and, unlike the row
        // above, without a report.
        QTest::newRow("raw without data") << R"({"algorithm":"raw","encoding":"cvs"})" << 0 << 1 << none;
    }
    void chartRelays()
    {
        QFETCH(QString, answer);
        QFETCH(int, jsonCount);
        QFETCH(int, csvCount);
        QFETCH(QStringList, reports);
        HistorySource source;
        auto *jsonProxy = new JsonChartProxy(&source);
        auto *csvProxy = new CSVChartProxy(&source);
        QSignalSpy jsonSpy(jsonProxy, &JsonChartProxy::updateHistory);
        QSignalSpy csvSpy(csvProxy, &CSVChartProxy::updateHistory);
        // The key is the pair of algorithm and encoding, spelled as in the answer. Raw with json
        // therefore finds no relay although raw with cvs has one.
        const ChartRelays relays{{{"candles", "json"}, jsonProxy}, {{"raw", "cvs"}, csvProxy}};
        const QDateTime stamp(QDate(2026, 3, 1), QTime(12, 0));
        const QJsonObject object = parse(answer);

        MessageCapture capture;
        emitChartHistory(object, stamp, relays);
        QCOMPARE(capturedReports(capture), reports);
        QCOMPARE(jsonSpy.count(), jsonCount);
        QCOMPARE(csvSpy.count(), csvCount);
        QCOMPARE(source.received, jsonCount + csvCount); // the proxies pass it on to their owner
        // An answer without a key gives an empty string here and so a null id, which is what the
        // signal must then carry.
        const QUuid key = QUuid::fromString(object.value("key").toString());
        if (jsonCount) {
            const QJsonObject expected = object.value("data").toObject(); // empty when not an object
            QCOMPARE(jsonSpy.first().at(0).value<QJsonObject>(), expected);
            QCOMPARE(jsonSpy.first().at(1).toDateTime(), stamp);
            QCOMPARE(jsonSpy.first().at(2).toUuid(), key);
        }
        if (csvCount) {
            // A missing member reads as undefined, which is not equal to null in QJsonValue. The
            // signal carries null in that case, so the expected value is converted first.
            QCOMPARE(csvSpy.first().at(0).value<QJsonValue>(), object.value("data").isUndefined() ? QJsonValue() : object.value("data"));
            QCOMPARE(csvSpy.first().at(1).toDateTime(), stamp);
            QCOMPARE(csvSpy.first().at(2).toUuid(), key);
        }

        // Without a relay for the pair nothing is emitted, and nothing breaks.
        emitChartHistory(object, stamp, ChartRelays());
        // The counts are cumulative, so unchanged sums mean that the second call emitted nothing.
        QCOMPARE(jsonSpy.count() + csvSpy.count(), jsonCount + csvCount);
        // Gone while their owner still has its slots.
        delete jsonProxy;
        delete csvProxy;
    }

    void journalRelay_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("reports");
        const QStringList none;
        QTest::newRow("no records, no key") << "{}" << 0 << none;
        QTest::newRow("records and key")
            << R"({"key":"{0b7e3c55-8f1a-4c8e-9d55-3a4c2b1d0e9f}","journalRecords":[{"time":"x"},{"time":"y"}]})" << 2 << none;
        // As with charts, data of the wrong kind is reported and replaced by an empty value, here
        // an empty array, and the signal is still sent.
        QTest::newRow("records not array") << R"({"journalRecords":{}})" << 0
                                           << expectedReports({"W:journalRecords is not array"});
    }
    void journalRelay()
    {
        QFETCH(QString, answer);
        QFETCH(int, records);
        QFETCH(QStringList, reports);
        HistorySource source;
        auto *proxy = new JsonJournalProxy(&source);
        QSignalSpy spy(proxy, &JsonJournalProxy::updateHistory);
        const QJsonObject object = parse(answer);
        const QDateTime stamp(QDate(2026, 3, 1), QTime(12, 0));
        MessageCapture capture;
        emitJournalHistory(object, stamp, proxy);
        QCOMPARE(capturedReports(capture), reports);
        // One emission for every row, including those without records: an empty journal is an
        // answer too.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(source.received, 1);
        QCOMPARE(spy.first().at(0).value<QJsonArray>().size(), records);
        QCOMPARE(spy.first().at(1).toDateTime(), stamp);
        QCOMPARE(spy.first().at(2).toUuid(), QUuid::fromString(object.value("key").toString()));

        emitJournalHistory(object, stamp, nullptr); // no relay: nothing
        QCOMPARE(spy.count(), 1);
        delete proxy;
    }

    // An object that lacks the signal gives one warning, whereas a null relay in the test above is
    // simply skipped. The signal is thus looked up at run time, and a wrong object is not caught
    // by the compiler.
    void relayWithoutSignal()
    {
        QObject plain;
        MessageCapture capture;
        emitJournalHistory(parse("{}"), QDateTime(), &plain);
        QCOMPARE(capture.count(QtWarningMsg), 1);
    }
};

#include "support/testmain.h"
// The moc include has to stay in this file, below the classes, because they are declared with
// Q_OBJECT in a source file and not in a header.
PAVIK_TEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
