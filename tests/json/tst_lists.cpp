// Flag sets, value lists and record lists: reading, writing and round trips.
#include "json/jsonerror.h"
#include "json/jsonlists.h"
#include "samplerecords.h"
#include "support/messagecapture.h"

#include <QtTest>

using namespace Quor::Ferlo;
using Sample::Taste;
using TestSupport::MessageCapture;
using TestSupport::quoted;

namespace {

// Malformed text stops a debug build at the assertion instead of passing for an object with no
// members.
QJsonObject parse(const QString &json)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8(), &error).object();
    Q_ASSERT(error.error == QJsonParseError::NoError);
    return object;
}

// QJsonObject keeps its keys sorted, so expected strings must list members alphabetically,
// whatever order they were inserted in.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QStringList quotedAll(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        out << quoted(t);
    return out;
}

} // namespace

namespace ListEnums {
// A flag enumeration whose top bit has a key.
class Wide
{
    Q_GADGET
public:
    // Top occupies bit 31, the sign bit of an int, so it shows whether the flag code copes with a
    // value that turns negative when held as int.
    enum Enum : quint32 { Low = 1, Top = 0x80000000u };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
};
} // namespace ListEnums

using ListEnums::Wide;

class TestLists : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix the bits as Sweet 1, Sour 2, Bitter 4, Salty 8 and Umami 32, with SweetAndSour
    // as 3. Sweet and Bitter thus give 5, and Sweet and Salty give 9 once the unknown key between
    // them is skipped.
    void readFlags_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("after");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("two keys") << 0 << R"({"t":["Sweet","Bitter"]})" << 5 << QStringList();
        // Reading ORs into the flags already set: 1 with Sour (2) becomes 3. A caller that wants
        // only what the JSON holds has to start from an empty set.
        QTest::newRow("adds to what is set") << 1 << R"({"t":["Sour"]})" << 3 << QStringList();
        QTest::newRow("combined key") << 0 << R"({"t":["SweetAndSour"]})" << 3 << QStringList();
        QTest::newRow("empty array") << 6 << R"({"t":[]})" << 6 << QStringList();
        // An unknown key is reported and adds nothing (it must not set every bit).
        QTest::newRow("unknown key skipped") << 0 << R"({"t":["Sweet","Spicy","Salty"]})" << 9
                                             << QStringList{"unknown key Spicy of Sample::Taste"};
        QTest::newRow("wrong case skipped")
            << 8 << R"({"t":["sweet"]})" << 8 << QStringList{"unknown key sweet of Sample::Taste"};
        // Each item that is no string logs twice: the converter reports the type and returns an
        // empty key, then the lookup reports that key as unknown. Two such items make four
        // messages, and Umami between them is still added.
        QTest::newRow("non-string item skipped")
            << 0 << R"({"t":[4, "Umami", null]})" << 32
            << QStringList{"invalid type of QString", "unknown key  of Sample::Taste", "invalid type of QString",
                           "unknown key  of Sample::Taste"};
        // A missing member is also reported twice, first as absent and then because the undefined
        // value is no array. The flags keep their 2.
        QTest::newRow("missing key") << 2 << R"({"T":["Sweet"]})" << 2
                                     << QStringList{"not exists", "invalid type of QJsonArray"};
        QTest::newRow("not an array") << 2 << R"({"t":4})" << 2 << QStringList{"invalid type of QJsonArray"};
        QTest::newRow("null") << 2 << R"({"t":null})" << 2 << QStringList{"invalid type of QJsonArray"};
    }
    void readFlags()
    {
        QFETCH(int, before);
        QFETCH(QString, json);
        QFETCH(int, after);
        QFETCH(QStringList, messages);
        Taste::Flags flags(before);
        MessageCapture capture;
        readJsonFlags(flags, parse(json), "t");
        QCOMPARE(int(flags), after);
        QCOMPARE(capture.texts(QtCriticalMsg), quotedAll(messages));
        QCOMPARE(capture.messages().size(), messages.size());
    }

    void writeFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("writeEmpty");
        QTest::addColumn<QString>("json");

        QTest::newRow("ascending bits") << 5 << false << R"({"other":1,"t":["Sweet","Bitter"]})";
        // 3 has a key of its own, SweetAndSour, but the writer goes bit by bit and names Sweet and
        // Sour. Reading accepts the combined key, so such input comes back in split form.
        QTest::newRow("combined key never written") << 3 << false << R"({"other":1,"t":["Sweet","Sour"]})";
        // Left out means that the object is not touched: a member already there keeps its old
        // value and is not removed.
        QTest::newRow("empty, left out") << 0 << false << R"({"other":1,"t":"kept"})";
        QTest::newRow("empty, asked for") << 0 << true << R"({"other":1,"t":[]})";
        // Bit 4 and bit 31 have no key: they are not written as "".
        QTest::newRow("keyless bits left out") << int(0x80000000u | 16u | 32u) << false << R"({"other":1,"t":["Umami"]})";
        // 16 is not zero, but no key remains to be written, so it is treated like an empty set.
        QTest::newRow("only keyless bits") << 16 << false << R"({"other":1,"t":"kept"})";
        QTest::newRow("only keyless bits, asked for") << 16 << true << R"({"other":1,"t":[]})";
    }
    void writeFlags()
    {
        QFETCH(int, flags);
        QFETCH(bool, writeEmpty);
        QFETCH(QString, json);
        // The member exists beforehand with a value of another type, so the rows can tell an
        // untouched member from an overwritten one.
        QJsonObject object{{"other", 1}, {"t", "kept"}};
        MessageCapture capture;
        writeJsonFlags(Taste::Flags(flags), object, "t", writeEmpty);
        QCOMPARE(compact(object), json);
        QCOMPARE(capture.messages().size(), 0);
    }

    void flagsRoundTrip()
    {
        for (int value = 0; value < 64; ++value) {
            // The mask drops bit 16, which has no key and could not come back. For example 21,
            // which is 16 + 4 + 1, is tested as 5.
            const Taste::Flags flags(value & (1 | 2 | 4 | 8 | 32));
            QJsonObject object;
            // Asking for the empty array matters for 0: without it the member would be absent and
            // the read below would log errors.
            writeJsonFlags(flags, object, "t", true);
            Taste::Flags back;
            readJsonFlags(back, object, "t");
            QCOMPARE(back, flags);
        }
        QFlags<Wide::Enum> wide(Wide::Top | Wide::Low);
        QJsonObject object;
        // Bit 31 has a key in this enumeration, so it must be written, and after Low, as the bits
        // go in ascending order.
        writeJsonFlags(wide, object, "w", false);
        QCOMPARE(compact(object), QString(R"({"w":["Low","Top"]})"));
        QFlags<Wide::Enum> back;
        readJsonFlags(back, object, "w");
        QCOMPARE(back, wide);
    }

    void readValueList_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("values"); // the whole list after the read, from one entry 9
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("numbers appended") << R"({"l":[3,7]})" << "9,3,7" << QStringList();
        QTest::newRow("empty") << R"({"l":[]})" << "9" << QStringList();
        // Numbers outside the 8-bit range keep their low byte and log nothing: 256 becomes 0, and
        // 300 becomes 300 - 256 = 44.
        QTest::newRow("wrapped low bits") << R"({"l":[256,300]})" << "9,0,44" << QStringList();
        // Mistyped items are reported but still add an entry of 0, so later items keep their
        // positions. In a flag set a bad item adds nothing.
        QTest::newRow("null and string items")
            << R"({"l":[null,"5",1]})" << "9,0,0,1"
            << QStringList{"invalid type of quint8", "invalid type of quint8"};
        QTest::newRow("missing") << R"({})" << "9" << QStringList{"not exists", "invalid type of QJsonArray"};
        QTest::newRow("object") << R"({"l":{}})" << "9" << QStringList{"invalid type of QJsonArray"};
    }
    void readValueList()
    {
        QFETCH(QString, json);
        QFETCH(QString, values);
        QFETCH(QStringList, messages);
        JsonValueList<quint8> list;
        // The entry 9 is there before the read, so each expected list beginning with 9 shows that
        // reading appends.
        list.append(QSharedDataPointer<QValueShell<quint8>>(new QValueShell<quint8>(9)));
        MessageCapture capture;
        readJsonValueList(list, parse(json), "l");
        QStringList shown;
        for (const auto &entry : qAsConst(list)) {
            // Each entry must own a shell, even the ones made from a null or mistyped item; the
            // next line dereferences it.
            QVERIFY(entry.constData());
            shown << QString::number(entry.constData()->value);
        }
        QCOMPARE(shown.join(','), values);
        QCOMPARE(capture.texts(QtCriticalMsg), quotedAll(messages));
    }

    void valueListRoundTrip()
    {
        JsonValueList<qint32> list;
        readJsonValueList(list, parse(R"({"path":[1,-2,2147483647]})"), "path");
        QJsonObject object;
        // The last argument is the number of entries to write, counted from the front. The calls
        // below pass 2 and 0 for the same list of three.
        writeJsonValueList(list, object, "path", list.size());
        QCOMPARE(compact(object), QString(R"({"path":[1,-2,2147483647]})"));
        writeJsonValueList(list, object, "path", 2);
        QCOMPARE(compact(object), QString(R"({"path":[1,-2]})"));
        // A count of 0 replaces the member with an empty array. It does not remove it, nor does it
        // leave the old one as writeJsonFlags does by default here.
        writeJsonValueList(list, object, "path", 0);
        QCOMPARE(compact(object), QString(R"({"path":[]})"));

        JsonValueList<quint8> bytes;
        readJsonValueList(bytes, parse(R"({"b":[0,255]})"), "b");
        writeJsonValueList(bytes, object, "b", bytes.size());
        QCOMPARE(object.value("b").toArray(), (QJsonArray{0, 255}));
    }

    // Small whole numbers read share one shell per value; a holder that
    // writes gets its own copy, and the others keep the value read.
    void valueListSharesSmallValues()
    {
        JsonValueList<qint32> list, other;
        readJsonValueList(list, parse(R"({"l":[7,7,4095,4096,-1]})"), "l");
        readJsonValueList(other, parse(R"({"l":[7]})"), "l");
        // Comparing the pointers shows that both sevens use one shell, and the next line that a
        // separate list uses it too.
        QCOMPARE(list.at(0).constData(), list.at(1).constData());
        QCOMPARE(list.at(0).constData(), other.at(0).constData());
        QCOMPARE(list.at(2)->value, 4095);
        // 4096 must not end up in the shell of its neighbour 4095.
        QVERIFY(list.at(3).constData() != list.at(2).constData());
        // The non-const access detaches first because the shell is shared, so the 8 goes into a
        // private copy. Reading through at() yields a const holder and does not detach.
        list[1]->value = 8;
        QCOMPARE(list.at(0)->value, 7);
        QCOMPARE(other.at(0)->value, 7);
        QCOMPARE(list.at(1)->value, 8);
        QCOMPARE(list.at(4)->value, -1);
    }

    void recordListReadsNullsAndMistypedItems()
    {
        JsonRecordList<Sample::Dish> list;
        MessageCapture capture;
        readJsonObjectList(list, parse(R"({"d":[null,{"name":"soup","id":1},5]})"), "d");
        QCOMPARE(list.size(), 3);
        // A null item becomes a null holder, so the list keeps one entry per array item and code
        // walking it has to expect entries without a record.
        QVERIFY(!list.at(0).constData());
        QCOMPARE(list.at(1).constData()->name, QString("soup"));
        QCOMPARE(int(list.at(1).constData()->ref.loadRelaxed()), 1);
        // A number becomes a record filled from an empty object.
        QVERIFY(list.at(2).constData());
        QVERIFY(list.at(2).constData()->name.isNull());
        // The three messages all come from the number 5: one for its type, then one for each of
        // the two required members that the empty object lacks. The null item logs nothing.
        QCOMPARE(capture.texts(QtCriticalMsg),
                 quotedAll({"invalid type of QJsonObject", "not exists", "not exists"}));

        // Reading again appends; the list is never cleared.
        readJsonObjectList(list, parse(R"({"d":[null,{"name":"soup","id":1},5]})"), "d");
        // Three entries from each read make six, so the second read's items sit at 3 to 5 and the
        // soup is at 4.
        QCOMPARE(list.size(), 6);
        QVERIFY(!list.at(3).constData());
        QCOMPARE(list.at(4).constData()->name, QString("soup"));
    }

    void recordListRoundTrip()
    {
        // The limits lie above the signed 32-bit maximum of 2147483647, and the time has
        // milliseconds, so narrowing or rounding would show. The inner record lacks several
        // members but has an empty path, so unset members must stay out of the output while the
        // empty list is written.
        const QString json = R"({"d":[null,{"colour":"#80102030","cooked":"2021-03-04T05:06:07.089Z","id":1,)"
                             R"("kind":"Fancy","limit":4294967295,"name":"soup","path":[3,1],)"
                             R"("sides":[{"id":2,"kind":"Plain","limit":2147483648,"name":"bread","path":[],)"
                             R"("weight":0.5}],"spicy":true,"tastes":["Sweet","Umami"],"weight":1.25}]})";
        JsonRecordList<Sample::Dish> list;
        MessageCapture capture;
        readJsonObjectList(list, parse(json), "d");
        QCOMPARE(capture.messages().size(), 0);
        QCOMPARE(list.size(), 2);
        const Sample::Dish *dish = list.at(1).constData();
        QCOMPARE(dish->limit, 4294967295u);
        QCOMPARE(int(dish->tastes), 1 | 32);
        QCOMPARE(dish->sides.size(), 1);
        QCOMPARE(dish->sides.at(0).constData()->limit, 2147483648u);

        QJsonObject written;
        writeJsonObjectList(list, written, "d", list.size());
        // Both sides go through QJsonObject, so the comparison does not depend on the key order in
        // the literal above.
        QCOMPARE(compact(written), compact(parse(json)));

        // And once more through the written form.
        JsonRecordList<Sample::Dish> again;
        readJsonObjectList(again, written, "d");
        QJsonObject rewritten;
        writeJsonObjectList(again, rewritten, "d", again.size());
        // Comparing with the first written form shows that a second trip changes nothing more.
        QCOMPARE(rewritten, written);
        QCOMPARE(capture.messages().size(), 0);
    }

    void recordListWriteCounts()
    {
        JsonRecordList<Sample::Dish> list;
        readJsonObjectList(list, parse(R"({"d":[{"name":"a","id":1},{"name":"b","id":2}]})"), "d");
        // The old text value shows that the member is replaced by an array even when no entry is
        // to be written.
        QJsonObject object{{"d", "old"}};
        writeJsonObjectList(list, object, "d", 0);
        QCOMPARE(compact(object), QString(R"({"d":[]})"));
        writeJsonObjectList(list, object, "d", 1);
        QCOMPARE(object.value("d").toArray().size(), 1);
        QCOMPARE(object.value("d").toArray().at(0).toObject().value("name").toString(), QString("a"));
    }

    void recordListFillThrows()
    {
        // A record that cannot fill itself: the entries before it stay.
        JsonRecordList<Sample::Note> notes;
        readJsonObjectList(notes, parse(R"({"n":[{"text":"a"}]})"), "n");
        // It adds no fill of its own, so reading an object into it throws.
        struct Refusing : JsonItem, JsonObject<Refusing>
        {
        };
        JsonRecordList<Refusing> refusing;
        // Stays false both when nothing is thrown and when the message differs, as the text is
        // compared letter for letter.
        bool thrown = false;
        try {
            readJsonObjectList(refusing, parse(R"({"r":[null,{}]})"), "r");
        } catch (const JsonError &error) {
            thrown = error.message() == "fiil is not possible";
        }
        QVERIFY(thrown);
        // The null item was appended before the throw, and the record that failed to fill was not
        // added. A caller that catches the error is left with a shortened list, not with the one
        // it passed in.
        QCOMPARE(refusing.size(), 1);
        QVERIFY(!refusing.at(0).constData());
        QCOMPARE(notes.size(), 1);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestLists)
#include "tst_lists.moc"
