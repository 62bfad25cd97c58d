// Numbered, vector, indexed and void payloads: absent versus null values,
// null entries, and lists longer than 255 entries.
#include "payloadroundtrip.h"
#include "zenkot/idxvaldata.h"
#include "zenkot/nvaldata.h"
#include "zenkot/valvectordata.h"
#include "zenkot/voiddata.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

namespace {

// Creates a fresh payload for the type name of a row; the caller receives the bare pointer. The
// name has to be one of the keys: without the assertion an unknown one would yield an empty
// function, and calling that throws.
SynDataBase *makeVectorPayload(const QString &type)
{
    static const QHash<QString, std::function<SynDataBase *()>> factories{
        {"NVal8", [] { return new NValData<quint8>; }},
        {"NVal16", [] { return new NValData<quint16>; }},
        {"ValVector8", [] { return new ValVectorData<quint8>; }},
        {"IdxValVectorBool", [] { return new IdxValVectorData<bool>; }},
        {"IdxValVector8", [] { return new IdxValVectorData<quint8>; }},
        {"Void", [] { return new VoidData; }},
    };
    Q_ASSERT(factories.contains(type));
    return factories.value(type)();
}

// Writes count numbers separated by commas, starting again at 0 after 255, so that each fits a
// byte. For 300 that is 0 to 255 followed by 0 to 43, which must come back unchanged.
QString numbers(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(i % 256);
    return items.join(',');
}

} // namespace

// Fills payloads from JSON text and compares what they save again, together with the messages
// logged on the way. The table behind roundTrip covers one fill into a new payload; the other
// tests cover what a single pass can't show: a second fill, clones that share their entries, and
// the helpers that build payloads from vectors. Expected reports start with a letter for their
// severity, "W:" for a warning, and "C:" accompanies a value of the wrong type or a missing member
// of a pair.
class TestVectorPayloads : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("reports");
        const QStringList none;

        // A number that may be absent: null is silent, missing only warned about.
        QTest::newRow("nval") << "NVal8" << R"({"value":7})" << R"({"value":7})" << none;
        // Null leaves the number unset and is saved as null again. It counts as a deliberate "no
        // value", so nothing is logged.
        QTest::newRow("nval null") << "NVal8" << R"({"value":null})" << R"({"value":null})" << none;
        QTest::newRow("nval missing") << "NVal8" << R"({})" << R"({"value":null})" << QStringList{"W:value is missing"};
        // Numbers are cut to the width of the type without a report: 300 - 256 = 44.
        QTest::newRow("nval wraps") << "NVal8" << R"({"value":300})" << R"({"value":44})" << none;
        // The same with 16 bits: 70000 - 65536 = 4464.
        QTest::newRow("nval16 wraps") << "NVal16" << R"({"value":70000})" << R"({"value":4464})" << none;
        QTest::newRow("nval16 string is 0, not absent")
            << "NVal16" << R"({"value":"x"})" << R"({"value":0})" << QStringList{"C:invalid type of quint16"};
        // A JSON true is not taken as 1. It counts as mistyped and leaves a present 0.
        QTest::newRow("nval bool") << "NVal8" << R"({"value":true})" << R"({"value":0})"
                                   << QStringList{"C:invalid type of quint8"};

        QTest::newRow("bytes") << "ValVector8" << R"({"value":[1,2,255]})" << R"({"value":[1,2,255]})" << none;
        // The mistyped item keeps its place as 0, so the positions of the other entries do not
        // shift.
        QTest::newRow("bytes mistyped item") << "ValVector8" << R"({"value":[1,2,"a"]})" << R"({"value":[1,2,0]})"
                                             << QStringList{"C:invalid type of quint8"};
        // Wraps in both directions: 256 becomes 0 and -1 becomes 255.
        QTest::newRow("bytes wrap") << "ValVector8" << R"({"value":[256,-1]})" << R"({"value":[0,255]})" << none;
        QTest::newRow("bytes empty") << "ValVector8" << R"({"value":[]})" << R"({"value":[]})" << none;
        // Lists are more lenient than single numbers: a missing list is not even warned about, and
        // both missing and null are saved as an empty array.
        QTest::newRow("bytes missing") << "ValVector8" << R"({})" << R"({"value":[]})" << none;
        QTest::newRow("bytes null") << "ValVector8" << R"({"value":null})" << R"({"value":[]})" << none;
        QTest::newRow("bytes not array") << "ValVector8" << R"({"value":{}})" << R"({"value":[]})"
                                         << QStringList{"C:invalid type of QJsonArray"};
        // 300 entries are more than a one-byte count could hold, so a count kept that narrow would
        // show up as a shortened list.
        const QString many = QStringLiteral(R"({"value":[%1]})").arg(numbers(300));
        QTest::newRow("bytes past 255 entries") << "ValVector8" << many << many << none;

        // A null entry survives in the payload and is saved as null. Dropping it is left to the
        // unit that reads the payload.
        QTest::newRow("pairs with null") << "IdxValVectorBool" << R"({"value":[{"index":3,"value":true},null]})"
                                         << R"({"value":[{"index":3,"value":true},null]})" << none;
        // Strict in this direction as well: the number 1 is not a bool and becomes false.
        QTest::newRow("bool pair number")
            << "IdxValVectorBool" << R"({"value":[{"index":1,"value":1}]})" << R"({"value":[{"index":1,"value":false}]})"
            << QStringList{"C:invalid type of bool"};
        QTest::newRow("byte pairs") << "IdxValVector8" << R"({"value":[{"index":15,"value":254}]})"
                                    << R"({"value":[{"index":15,"value":254}]})" << none;
        // The 5 still produces one pair with zeros. It is reported three times: once for not being
        // an object, then for the missing index and for the missing value.
        QTest::newRow("pair not object")
            << "IdxValVector8" << R"({"value":[5]})" << R"({"value":[{"index":0,"value":0}]})"
            << QStringList{"C:invalid type of QJsonObject", "C:not exists", "C:not exists"};
        // Only the index is lost; the value 2 next to it is still read.
        QTest::newRow("pair index mistyped")
            << "IdxValVector8" << R"({"value":[{"index":"1","value":2}]})" << R"({"value":[{"index":0,"value":2}]})"
            << QStringList{"C:invalid type of quint8"};
        QTest::newRow("pairs missing") << "IdxValVector8" << R"({})" << R"({"value":[]})" << none;
        QTest::newRow("pairs null") << "IdxValVectorBool" << R"({"value":null})" << R"({"value":[]})" << none;
        QTest::newRow("pairs not array") << "IdxValVectorBool" << R"({"value":7})" << R"({"value":[]})"
                                         << QStringList{"C:invalid type of QJsonArray"};

        // Whatever value is given is dropped without a report, and the saved form is always null.
        QTest::newRow("void with value") << "Void" << R"({"value":12})" << R"({"value":null})" << none;
        QTest::newRow("void empty") << "Void" << R"({})" << R"({"value":null})" << none;
    }
    void roundTrip()
    {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QStringList, reports);
        checkPayloadRoundTrip(makeVectorPayload(type), input, output, reports);
    }

    // fill() on a payload that already has a number overwrites it only if the JSON holds a new
    // one. Null and missing both leave the 7 in place, and only missing is warned about.
    void absentAndNullKeepTheValue()
    {
        NValData<quint8> payload;
        QVERIFY(!payload.value);
        payload.fill(parse(R"({"value":7})"));
        QVERIFY(payload.value);
        MessageCapture capture;
        payload.fill(parse(R"({"value":null})"));
        // constData() reads without detaching a shared value, so the check does not alter what it
        // looks at.
        QCOMPARE(payload.value.constData()->value, quint8(7));
        payload.fill(parse(R"({})"));
        QCOMPARE(payload.value.constData()->value, quint8(7));
        QCOMPARE(capturedReports(capture), expectedReports({"W:value is missing"}));
    }

    void listsAppendAndCopiesShare()
    {
        ValVectorData<quint8> bytes;
        bytes.fill(parse(R"({"value":[1]})"));
        // A second fill() adds to the list, so [1] and then [2] give [1,2]. A payload used again
        // for another message would keep the entries of the first.
        bytes.fill(parse(R"({"value":[2]})"));
        QCOMPARE(compact(bytes.save()), QString(R"({"value":[1,2]})"));
        // clone() returns the base type, hence the cast, and the copy belongs to the caller, hence
        // the unique_ptr.
        std::unique_ptr<ValVectorData<quint8>> copy(static_cast<ValVectorData<quint8> *>(bytes.clone()));
        // Compares addresses, not values: the clone has its own list, but its entries are the same
        // shared objects.
        QCOMPARE(copy->value.at(0).constData(), bytes.value.at(0).constData());

        IdxValVectorData<bool> pairs;
        pairs.fill(parse(R"({"value":[{"index":1,"value":true}]})"));
        std::unique_ptr<IdxValVectorData<bool>> pairCopy(static_cast<IdxValVectorData<bool> *>(pairs.clone()));
        QCOMPARE(pairCopy->value.at(0).constData(), pairs.value.at(0).constData());
    }

    void builders()
    {
        // The second argument limits how many entries are taken from the front, so 2 out of {5, 6,
        // 7} gives [5,6].
        std::unique_ptr<ValVectorData<quint8>> first(makeValVectorData({5, 6, 7}, 2));
        // A count of 0 means that no shared pointer holds the new payload yet. That lets the
        // unique_ptr delete it here, or an item take it over elsewhere.
        QCOMPARE(first->ref.loadRelaxed(), 0);
        QCOMPARE(compact(first->save()), QString(R"({"value":[5,6]})"));
        std::unique_ptr<ValVectorData<quint8>> none(makeValVectorData({5, 6, 7}, 0));
        QCOMPARE(compact(none->save()), QString(R"({"value":[]})"));
        // A count beyond the vector never reads past it.
        std::unique_ptr<ValVectorData<quint8>> over(makeValVectorData({5}, 4));
        QCOMPARE(compact(over->save()), QString(R"({"value":[5]})"));

        // Full-width counts: 300 entries stay 300.
        QVector<quint8> longList(300);
        for (int i = 0; i < longList.size(); ++i)
            longList[i] = quint8(i);
        std::unique_ptr<ValVectorData<quint8>> all(makeValVectorData(longList, longList.size()));
        QCOMPARE(all->value.size(), 300);
        // The last entry has wrapped: 299 - 256 = 43.
        QCOMPARE(all->value.at(299).constData()->value, quint8(299 % 256));

        QVector<IdxVal<bool>> flags(300);
        for (int i = 0; i < flags.size(); ++i)
            flags[i] = IdxVal<bool>{quint8(i), i % 2 == 1};
        // Takes the first two of 300 pairs. Odd positions are true, so the result is false for
        // index 0 and true for index 1.
        std::unique_ptr<IdxValVectorData<bool>> pairs(makeIdxValVectorData(flags, 2));
        QCOMPARE(compact(pairs->save()),
                 QString(R"({"value":[{"index":0,"value":false},{"index":1,"value":true}]})"));
        std::unique_ptr<IdxValVectorData<bool>> allPairs(makeIdxValVectorData(flags, flags.size()));
        QCOMPARE(allPairs->value.size(), 300);

        QVector<IdxVal<quint8>> levels{{3, 254}, {15, 0}};
        std::unique_ptr<IdxValVectorData<quint8>> levelData(makeIdxValVectorData(levels, levels.size()));
        QCOMPARE(compact(levelData->save()),
                 QString(R"({"value":[{"index":3,"value":254},{"index":15,"value":0}]})"));

        JsonValueList<quint8> shells;
        shells.append(QSharedDataPointer<QValueShell<quint8>>(new QValueShell<quint8>(9)));
        // Appends behind what is already in the list: the 9 stays at position 0, and 1 + 300 makes
        // 301 entries.
        appendByteShells(shells, QByteArray(300, char(0xfe)));
        QCOMPARE(shells.size(), 301);
        QCOMPARE(shells.at(0).constData()->value, quint8(9));
        // The byte has to come out as 254 even where char is signed and holds it as a negative
        // number.
        QCOMPARE(shells.at(300).constData()->value, quint8(0xfe));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestVectorPayloads)
#include "tst_vectorpayloads.moc"
