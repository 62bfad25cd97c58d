// Atom payloads: every atom type read from and written to {"value": ...},
// with the reports of missing and mistyped values, and the base's clone.
#include "payloadroundtrip.h"
#include "zenkot/atomdata.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

namespace {

// Turns the type name from a row of the table into a newly allocated atom, seen through its base
// class. The keys are the spellings used in the "type" column of roundTrip_data, so a new atom
// type needs an entry here before rows can name it.
SynDataBase *makeAtom(const QString &type)
{
    // Built once, on the first call. What is kept is the factories and not the atoms, so each row
    // gets a fresh object and no value is carried over from the row before.
    static const QHash<QString, std::function<SynDataBase *()>> factories{
        {"QJsonArray", [] { return new AtomData<QJsonArray>; }},
        {"QJsonValue", [] { return new AtomData<QJsonValue>; }},
        {"QJsonObject", [] { return new AtomData<QJsonObject>; }},
        {"QGenericSurface", [] { return new AtomData<QGenericSurface>; }},
        {"QUrl", [] { return new AtomData<QUrl>; }},
        {"QString", [] { return new AtomData<QString>; }},
        {"QRGBBase", [] { return new AtomData<QRGBBase>; }},
        {"QDateTime", [] { return new AtomData<QDateTime>; }},
        {"QRGBWhite", [] { return new AtomData<QRGBWhite>; }},
        {"QTestInfo", [] { return new AtomData<QTestInfo>; }},
        {"qint8", [] { return new AtomData<qint8>; }},
        {"bool", [] { return new AtomData<bool>; }},
        {"double", [] { return new AtomData<double>; }},
        {"quint8", [] { return new AtomData<quint8>; }},
        {"qint32", [] { return new AtomData<qint32>; }},
        {"quint32", [] { return new AtomData<quint32>; }},
        {"qint16", [] { return new AtomData<qint16>; }},
        {"quint16", [] { return new AtomData<quint16>; }},
    };
    // For an unknown name value() would return an empty std::function, and calling that throws
    // std::bad_function_call; the assertion stops at the misspelt name instead.
    Q_ASSERT(factories.contains(type));
    return factories.value(type)();
}

} // namespace

// The table behind roundTrip covers what can be told from the written JSON and the reports alone.
// The slots after it check what text can't show: a NaN, the time zone kind of a date-time, which
// fields of a record count as set, and values built in C++ instead of read.
class TestAtoms : public QObject
{
    Q_OBJECT

private slots:
    // Read the input, write it back: the written JSON and the reports.
    void roundTrip_data()
    {
        // Input and output are JSON texts. QJsonObject keeps its keys sorted, so an output lists
        // them alphabetically whatever their order in the input: red, green, blue comes back as
        // blue, green, red.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("reports");

        // For rows whose input must be read without any report, even where the value changes on
        // the way.
        const QStringList none;
        // The text doesn't name the key, so when several keys of one record are missing the
        // reports differ only in their number and place.
        const QString notExists = "C:not exists";

        // Numbers: kept, narrowed to the width by the low bits, or 0.
        QTest::newRow("quint8 in range") << "quint8" << R"({"value":255})" << R"({"value":255})" << none;
        // 300 is 256 + 44, and the low eight bits keep the 44.
        QTest::newRow("quint8 300") << "quint8" << R"({"value":300})" << R"({"value":44})" << none;
        // -1 has all bits set, which reads as 255 in eight unsigned bits.
        QTest::newRow("quint8 -1") << "quint8" << R"({"value":-1})" << R"({"value":255})" << none;
        // A fraction is not cut down to 2: a number that isn't whole gives 0. It is still a
        // number, so there is no report.
        QTest::newRow("quint8 fraction") << "quint8" << R"({"value":2.5})" << R"({"value":0})" << none;
        // 4294967296 is 2^32, one more than 32 bits can hold. An oversized number is not a type
        // error, so the zero comes without a report.
        QTest::newRow("quint8 beyond 32 bits") << "quint8" << R"({"value":4294967296})" << R"({"value":0})" << none;
        // Text is not converted, even when it spells a number. The report names the type that was
        // wanted, not the one found.
        QTest::newRow("quint8 string") << "quint8" << R"({"value":"7"})" << R"({"value":0})"
                                       << QStringList{"C:invalid type of quint8"};
        // A null counts as present but mistyped, so its report differs from that of a missing key
        // in the next row.
        QTest::newRow("quint8 null") << "quint8" << R"({"value":null})" << R"({"value":0})"
                                     << QStringList{"C:invalid type of quint8"};
        // Another key in the object makes no difference: only "value" is looked up.
        QTest::newRow("quint8 missing") << "quint8" << R"({"from":3})" << R"({"value":0})" << QStringList{notExists};
        // 200 has the top bit of eight set, so it reads as 200 - 256 = -56.
        QTest::newRow("qint8 sign") << "qint8" << R"({"value":200})" << R"({"value":-56})" << none;
        // A bool is not taken as 1 or 0.
        QTest::newRow("qint8 bool") << "qint8" << R"({"value":true})" << R"({"value":0})"
                                    << QStringList{"C:invalid type of qint8"};
        // 40000 is above 32767, so it becomes 40000 - 65536 = -25536.
        QTest::newRow("qint16 sign") << "qint16" << R"({"value":40000})" << R"({"value":-25536})" << none;
        QTest::newRow("qint16 string") << "qint16" << R"({"value":"1"})" << R"({"value":0})"
                                       << QStringList{"C:invalid type of qint16"};
        // 70000 - 65536 = 4464.
        QTest::newRow("quint16 wrap") << "quint16" << R"({"value":70000})" << R"({"value":4464})" << none;
        QTest::newRow("quint16 -1") << "quint16" << R"({"value":-1})" << R"({"value":65535})" << none;
        QTest::newRow("quint16 missing") << "quint16" << R"({})" << R"({"value":0})" << QStringList{notExists};
        QTest::newRow("qint32") << "qint32" << R"({"value":-7})" << R"({"value":-7})" << none;
        // 2147483648 is 2^31, one above the largest qint32. At full width the value is not wrapped
        // to the negative end as the narrower types do; it becomes 0.
        QTest::newRow("qint32 beyond range") << "qint32" << R"({"value":2147483648})" << R"({"value":0})" << none;
        QTest::newRow("qint32 array") << "qint32" << R"({"value":[1]})" << R"({"value":0})"
                                      << QStringList{"C:invalid type of qint32"};
        // Every quint32 written reads back, the top value included.
        QTest::newRow("quint32 top") << "quint32" << R"({"value":4294967295})" << R"({"value":4294967295})" << none;
        // Negative input wraps here, to 2^32 - 1, while the next row shows that one past the top
        // gives 0.
        QTest::newRow("quint32 -1") << "quint32" << R"({"value":-1})" << R"({"value":4294967295})" << none;
        QTest::newRow("quint32 2^32") << "quint32" << R"({"value":4294967296})" << R"({"value":0})" << none;
        QTest::newRow("quint32 string") << "quint32" << R"({"value":"1"})" << R"({"value":0})"
                                        << QStringList{"C:invalid type of quint32"};
        // 2.25 is exact in binary, so the written text can be compared without rounding trouble.
        QTest::newRow("double") << "double" << R"({"value":2.25})" << R"({"value":2.25})" << none;
        // A missing double is 0, but a mistyped one is NaN; doubleFromStringIsNaN covers that
        // case.
        QTest::newRow("double missing") << "double" << R"({})" << R"({"value":0})" << QStringList{notExists};
        QTest::newRow("bool") << "bool" << R"({"value":true})" << R"({"value":true})" << none;
        // Numbers are not read as truth values: 1 gives false and a report.
        QTest::newRow("bool from number") << "bool" << R"({"value":1})" << R"({"value":false})"
                                          << QStringList{"C:invalid type of bool"};
        QTest::newRow("bool missing") << "bool" << R"({})" << R"({"value":false})" << QStringList{notExists};

        QTest::newRow("string") << "QString" << R"({"value":"abc"})" << R"({"value":"abc"})" << none;
        // The number is not turned into "5"; the string stays empty.
        QTest::newRow("string from number") << "QString" << R"({"value":5})" << R"({"value":""})"
                                            << QStringList{"C:invalid type of QString"};
        QTest::newRow("string missing") << "QString" << R"({})" << R"({"value":""})" << QStringList{notExists};
        // Port and query must survive the way through QUrl and back unchanged.
        QTest::newRow("url") << "QUrl" << R"({"value":"mqtt://host:1883/a?b=c"})"
                             << R"({"value":"mqtt://host:1883/a?b=c"})" << none;
        // An empty QUrl is written as an empty string, not as null, and the key stays in the
        // output.
        QTest::newRow("url from bool") << "QUrl" << R"({"value":false})" << R"({"value":""})"
                                       << QStringList{"C:invalid type of QUrl"};

        // JSON atoms: a null is a value only for QJsonValue; missing is reported for all.
        QTest::newRow("json value null") << "QJsonValue" << R"({"value":null})" << R"({"value":null})" << none;
        QTest::newRow("json value array") << "QJsonValue" << R"({"value":[1,"a"]})" << R"({"value":[1,"a"]})" << none;
        // The output is the same as for an explicit null, so only the report tells the two cases
        // apart.
        QTest::newRow("json value missing") << "QJsonValue" << R"({})" << R"({"value":null})" << QStringList{notExists};
        QTest::newRow("json object") << "QJsonObject" << R"({"value":{"a":1}})" << R"({"value":{"a":1}})" << none;
        // The object under "from" must not be picked up in place of the missing "value".
        QTest::newRow("json object missing, other keys")
            << "QJsonObject" << R"({"from":{"a":1}})" << R"({"value":{}})" << QStringList{notExists};
        // Unlike QJsonValue, an object atom treats null as a mistyped value and stays empty.
        QTest::newRow("json object null") << "QJsonObject" << R"({"value":null})" << R"({"value":{}})"
                                          << QStringList{"C:invalid type of QJsonObject"};
        QTest::newRow("json array") << "QJsonArray" << R"({"value":[1,{}]})" << R"({"value":[1,{}]})" << none;
        QTest::newRow("json array from string") << "QJsonArray" << R"({"value":"x"})" << R"({"value":[]})"
                                                << QStringList{"C:invalid type of QJsonArray"};

        // Colours: unclamped channels; keys read blue, green, red (white first
        // for RGBW), which fixes the order of the reports.
        QTest::newRow("rgb") << "QRGBBase" << R"({"value":{"red":-5,"green":20000,"blue":1}})"
                             << R"({"value":{"blue":1,"green":20000,"red":-5}})" << none;
        // Red is found, so the two reports stand for blue and green. The missing channels are
        // written as 0, not left out.
        QTest::newRow("rgb red only") << "QRGBBase" << R"({"value":{"red":10000}})"
                                      << R"({"value":{"blue":0,"green":0,"red":10000}})"
                                      << QStringList{notExists, notExists};
        // The mistyped blue is reported first because it is read first; green and red then follow
        // as missing. A channel's report names qint32, the type of the channel, and not the
        // colour.
        QTest::newRow("rgb key order") << "QRGBBase" << R"({"value":{"blue":"x"}})"
                                       << R"({"value":{"blue":0,"green":0,"red":0}})"
                                       << QStringList{"C:invalid type of qint32", notExists, notExists};
        // When the value is no object at all the channels are not looked at: one report for the
        // colour instead of three for its channels.
        QTest::newRow("rgb not object") << "QRGBBase" << R"({"value":"red"})"
                                        << R"({"value":{"blue":0,"green":0,"red":0}})"
                                        << QStringList{"C:invalid type of QRGBBase"};
        QTest::newRow("rgbw") << "QRGBWhite" << R"({"value":{"red":1,"green":2,"blue":3,"white":4}})"
                              << R"({"value":{"blue":3,"green":2,"red":1,"white":4}})" << none;
        // The mistyped red comes last: white, blue and green have each been reported missing
        // before it is read.
        QTest::newRow("rgbw key order") << "QRGBWhite" << R"({"value":{"red":"x"}})"
                                        << R"({"value":{"blue":0,"green":0,"red":0,"white":0}})"
                                        << QStringList{notExists, notExists, notExists, "C:invalid type of qint32"};
        // Missing as a whole gives a single report, not four.
        QTest::newRow("rgbw missing") << "QRGBWhite" << R"({})"
                                      << R"({"value":{"blue":0,"green":0,"red":0,"white":0}})" << QStringList{notExists};

        // Date-times: local text in, the same text out; unparsable text is null without a report.
        QTest::newRow("date-time local") << "QDateTime" << R"({"value":"2024-03-01T10:20:30.456"})"
                                         << R"({"value":"2024-03-01T10:20:30.456"})" << none;
        // The text has the right JSON type, so the type check passes and the failed parsing shows
        // only in the null date-time, which is written as "".
        QTest::newRow("date-time garbage") << "QDateTime" << R"({"value":"yesterday"})" << R"({"value":""})" << none;
        QTest::newRow("date-time number") << "QDateTime" << R"({"value":5})" << R"({"value":""})"
                                          << QStringList{"C:invalid type of QDateTime"};

        // Test information: durations only when positive; result by key.
        QTest::newRow("test info")
            << "QTestInfo" << R"({"value":{"timestamp":"2024-01-02T03:04:05.006","duration":12,"ratedDuration":60,"result":"Passed"}})"
            << R"({"value":{"duration":12,"ratedDuration":60,"result":"Passed","timestamp":"2024-01-02T03:04:05.006"}})"
            << none;
        // Zero is dropped on writing, just like the rated duration that was never given. Neither
        // absence is reported on reading, so durations are optional.
        QTest::newRow("test info zero duration")
            << "QTestInfo" << R"({"value":{"timestamp":"2024-01-02T03:04:05.006","duration":0,"result":"Failed"}})"
            << R"({"value":{"result":"Failed","timestamp":"2024-01-02T03:04:05.006"}})" << none;
        // A record without a result reads as Failed, not as the Unknown of a default one, and the
        // missing key is reported.
        QTest::newRow("test info without result")
            << "QTestInfo" << R"({"value":{"timestamp":"2024-01-02T03:04:05.006"}})"
            << R"({"value":{"result":"Failed","timestamp":"2024-01-02T03:04:05.006"}})" << QStringList{notExists};
        // A result of the wrong type gives Unknown, so a number is not accepted in place of the
        // key.
        QTest::newRow("test info numeric result")
            << "QTestInfo" << R"({"value":{"timestamp":"2024-01-02T03:04:05.006","result":8}})"
            << R"({"value":{"result":"Unknown","timestamp":"2024-01-02T03:04:05.006"}})"
            << QStringList{"C:invalid type of QTestResult:Enum"};
        // Keys are matched with their case, so "passed" is not Passed. The value left behind has
        // no key of its own and is written as an empty string.
        QTest::newRow("test info unknown result")
            << "QTestInfo" << R"({"value":{"timestamp":"2024-01-02T03:04:05.006","result":"passed"}})"
            << R"({"value":{"result":"","timestamp":"2024-01-02T03:04:05.006"}})"
            << QStringList{"C:unknown key passed of QTestResult"};
        // With the whole record missing its fields are not read, so the result is the default
        // Unknown instead of the Failed above, and there is one report only.
        QTest::newRow("test info missing") << "QTestInfo" << R"({})"
                                           << R"({"value":{"result":"Unknown","timestamp":""}})" << QStringList{notExists};

        // Surfaces: only what is set travels.
        QTest::newRow("surface signature") << "QGenericSurface" << R"({"value":{"signature":"A"}})"
                                           << R"({"value":{"signature":"A"}})" << none;
        // The signature is a single character; the rest of a longer text is dropped without a
        // report.
        QTest::newRow("surface long signature") << "QGenericSurface" << R"({"value":{"signature":"AB"}})"
                                                << R"({"value":{"signature":"A"}})" << none;
        // Colours are written as #AARRGGBB in upper case. A named colour is accepted too: "blue"
        // is opaque, so it comes back with alpha FF.
        QTest::newRow("surface colours and flags")
            << "QGenericSurface" << R"({"value":{"fillColor":"#80ff0000","edgeColor":"blue","useLight":true,"writeToDepth":false}})"
            << R"({"value":{"edgeColor":"#FF0000FF","fillColor":"#80FF0000","useLight":true,"writeToDepth":false}})" << none;
        // A mistyped flag still counts as set: it is written as false, whereas a key that is
        // absent stays out of the output.
        QTest::newRow("surface mistyped flag") << "QGenericSurface" << R"({"value":{"useLight":1}})"
                                               << R"({"value":{"useLight":false}})" << QStringList{"C:invalid type of bool"};
        QTest::newRow("surface empty") << "QGenericSurface" << R"({"value":{}})" << R"({"value":{}})" << none;
        QTest::newRow("surface not object") << "QGenericSurface" << R"({"value":[]})" << R"({"value":{}})"
                                            << QStringList{"C:invalid type of QGenericSurface"};
    }
    // Runs once for each row, with a new atom from makeAtom handed on to the helper that does the
    // reading, writing and comparing.
    void roundTrip()
    {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QStringList, reports);
        checkPayloadRoundTrip(makeAtom(type), input, output, reports);
    }

    // Kept out of the table because JSON has no NaN, so the written text could not show this
    // result.
    void doubleFromStringIsNaN()
    {
        // Starting from 3.0 shows that a mistyped value replaces the old one and doesn't leave it
        // in place.
        AtomData<double> payload(3.0);
        MessageCapture capture;
        payload.fill(parse(R"({"value":"1.5"})"));
        // NaN is not equal even to itself, so it has to be asked for by std::isnan.
        QVERIFY(std::isnan(payload.value));
        // The report says qreal although the atom is declared with double.
        QCOMPARE(capturedReports(capture), expectedReports({"C:invalid type of qreal"}));
    }

    void fillReplacesValue()
    {
        // Starts at 9, so the 4 below can come only from fill().
        AtomData<qint32> payload(9);
        payload.fill(parse(R"({"value":4})"));
        QCOMPARE(payload.value, 4);
    }

    // Text ending in Z is converted to local time while the moment it stands for is kept. The
    // zone-less rows of the table can't show this.
    void utcDateTimeReadsAsLocal()
    {
        AtomData<QDateTime> payload;
        payload.fill(parse(R"({"value":"2024-03-01T10:20:30.456Z"})"));
        QCOMPARE(payload.value.timeSpec(), Qt::LocalTime);
        // Compared in UTC, so the result doesn't depend on the time zone of the machine running
        // the test.
        QCOMPARE(payload.value.toUTC(), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 456), Qt::UTC));
        // A local time is written without a zone; a UTC one with Z.
        const QDateTime local(QDate(2024, 3, 1), QTime(1, 2, 3, 4), Qt::LocalTime);
        // The milliseconds are written with three digits: 4 becomes .004.
        QCOMPARE(AtomData<QDateTime>(local).save().value("value").toString(), QString("2024-03-01T01:02:03.004"));
        const QDateTime utc(QDate(2024, 3, 1), QTime(1, 2, 3, 4), Qt::UTC);
        QCOMPARE(AtomData<QDateTime>(utc).save().value("value").toString(), QString("2024-03-01T01:02:03.004Z"));
    }

    // Goes the other way from the table: values made in C++ are written first and, for some, read
    // back.
    void valuesBuiltForSending()
    {
        // One duration is 0 and the other -1. Neither is positive, so both keys stay out of the
        // JSON.
        QTestInfo info(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6)), 0, -1, QTestResult::Passed);
        const QJsonObject written = AtomData<QTestInfo>(info).save();
        QCOMPARE(compact(written), QString(R"({"value":{"result":"Passed","timestamp":"2024-01-02T03:04:05.006"}})"));
        AtomData<QTestInfo> back;
        back.fill(written);
        // The 0 that was sent comes back as -1, since an absent duration reads as -1. Zero and "no
        // duration" can't be told apart after the trip.
        QCOMPARE(back.value.duration(), -1);
        QCOMPARE(back.value.ratedDuration(), -1);
        QCOMPARE(back.value.result(), QTestResult::Passed);

        QGenericSurface surface;
        surface.setSignature(new char('A'));
        AtomData<QGenericSurface> read;
        read.fill(AtomData<QGenericSurface>(surface).save());
        QVERIFY(read.value.hasSignature());
        QCOMPARE(*read.value.signature(), 'A');
        // Fields that were not set must still be unset after the trip, not turn into black colours
        // or false flags.
        QVERIFY(!read.value.hasFillColor() && !read.value.hasEdgeColor() && !read.value.hasUseLight()
                && !read.value.hasWriteToDepth());

        // makeAtomData takes the atom type from its argument and returns a raw pointer, which the
        // unique_ptr owns here.
        std::unique_ptr<AtomData<QRGBWhite>> white(makeAtomData(QRGBWhite(1, 2, 3, 10001)));
        // A new atom starts with a count of zero: no holder is counted yet.
        QCOMPARE(white->ref.loadRelaxed(), 0);
        QCOMPARE(compact(white->save()), QString(R"({"value":{"blue":3,"green":2,"red":1,"white":10001}})"));
        // The argument has to be a QString already, since a plain literal would make the deduced
        // type a character array.
        std::unique_ptr<AtomData<QString>> text(makeAtomData(QStringLiteral("x")));
        QCOMPARE(text->value, QString("x"));

        // The top value is above the range of int, so writing it through an int would turn it into
        // -1.
        QCOMPARE(compact(AtomData<quint32>(4294967295u).save()), QString(R"({"value":4294967295})"));
        // qint8 is a character type in C++; the value must still be written as a number.
        QCOMPARE(compact(AtomData<qint8>(-3).save()), QString(R"({"value":-3})"));
    }

    // Atoms that were never filled. The outputs for the test information and the JSON value equal
    // those of the "missing" rows, where fill() found nothing to read.
    void defaultsBeforeFill()
    {
        QCOMPARE(compact(AtomData<QRGBBase>().save()), QString(R"({"value":{"blue":0,"green":0,"red":0}})"));
        QCOMPARE(compact(AtomData<QTestInfo>().save()), QString(R"({"value":{"result":"Unknown","timestamp":""}})"));
        QCOMPARE(compact(AtomData<QJsonValue>().save()), QString(R"({"value":null})"));
    }
};

#include "support/testmain.h"
// TestAtoms has Q_OBJECT in a source file, so the .moc include below must stay, after the class:
// without it the meta-object code is not compiled and linking fails.
PAVIK_TEST_GUILESS_MAIN(TestAtoms)
#include "tst_atoms.moc"
