// Member readers: what a missing, null or mistyped member does to a plain
// field and to an optional-value holder.
#include "json/jsonmember.h"
#include "json/jsonmembers.h"
#include "json/jsonreaders.h"
#include "samplerecords.h"
#include "support/messagecapture.h"

#include <QCborMap>
#include <QtTest>

#include <cmath>

using namespace Quor::Ferlo;
using TestSupport::MessageCapture;
using TestSupport::quoted;

namespace {

// A holder setter declared in a base and called on a derived record.
struct Flagged : JsonItem, JsonObject<Flagged>
{
    // Assigning the raw pointer makes the shared pointer take a reference, and drops the one it
    // held before. The counter lets a test see how often the reader called the setter.
    virtual void setLoggable(QValueShell<bool> *shell) { loggable = shell; ++calls; }
    QSharedDataPointer<QValueShell<bool>> loggable;
    int calls = 0;
};

// A distinct type, so that the reader has to accept a pointer to a member of Flagged together with
// a Derived target.
struct Derived : Flagged
{
    int padding = 0;
};

// Malformed text yields an empty object without complaint, so a test's JSON must be valid to mean
// what it says.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestFields : public QObject
{
    Q_OBJECT

private slots:
    // Each row reads a string, a number and an enumeration from one object. Together the rows
    // separate three outcomes: the field keeps its start value, takes a default because a required
    // member is absent, or takes the converter's fallback because the member is present but
    // unusable.
    void plainField_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("text");     // the QString field after the read, from "before"
        QTest::addColumn<double>("number");    // the qreal field after the read, from 7
        QTest::addColumn<int>("kind");         // the enumeration field after the read, from Spare (2)
        QTest::addColumn<QStringList>("messages");

        const QString nan = "nan";
        QTest::newRow("absent, optional: untouched") << "{}" << false << "before" << 7.0 << 2 << QStringList();
        // A required member that is absent overwrites its field with a null string, 0.0 or 0.
        // These differ from the fallbacks for null below, where the number becomes NaN and the
        // enumeration -1.
        QTest::newRow("absent, required: defaults")
            << "{}" << true << "<null>" << 0.0 << 0 << QStringList{"not exists", "not exists", "not exists"};
        // Null counts as present, so the converter runs and reports it whether or not the member
        // is required. The next row has the same outcome with required set.
        QTest::newRow("null, optional: fallbacks")
            << R"({"s":null,"r":null,"k":null})" << false << "<null>" << qQNaN() << -1
            << QStringList{"invalid type of QString", "invalid type of qreal", "invalid type of Kind::Enum"};
        QTest::newRow("null, required: same fallbacks")
            << R"({"s":null,"r":null,"k":null})" << true << "<null>" << qQNaN() << -1
            << QStringList{"invalid type of QString", "invalid type of qreal", "invalid type of Kind::Enum"};
        // Nothing is converted between text and numbers: 5 is no string and "5" is no number. The
        // enumeration is read from its key, so "Fancy" gives 1 without a message.
        QTest::newRow("numbers as strings are not parsed")
            << R"({"s":5,"r":"5","k":"Fancy"})" << true << "<null>" << qQNaN() << 1
            << QStringList{"invalid type of QString", "invalid type of qreal"};
        QTest::newRow("good") << R"({"s":"after","r":2.5,"k":"Plain"})" << false << "after" << 2.5 << 0
                              << QStringList();
        // A string that is no key still overwrites the field, turning 2 into -1. The absent
        // members beside it stay untouched.
        QTest::newRow("unknown key") << R"({"k":"Fancier"})" << false << "before" << 7.0 << -1
                                     << QStringList{"unknown key Fancier of Sample::Kind"};
        // Keys that differ only in case count as absent, and since the members are optional here
        // nothing is logged.
        QTest::newRow("keys match exactly") << R"({"S":"x","R":1,"K":"Plain"})" << false << "before" << 7.0 << 2
                                            << QStringList();
    }
    void plainField()
    {
        QFETCH(QString, json);
        QFETCH(bool, required);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(int, kind);
        QFETCH(QStringList, messages);

        // The start values differ from every default and fallback, so a field that was left alone
        // can be told from one that was written.
        QString s = "before";
        qreal r = 7.0;
        Sample::Kind::Enum k = Sample::Kind::Spare;
        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
        MessageCapture capture;
        // The expected messages are listed in the order of these three calls, so the order must
        // not change on its own.
        readJsonField(object, s, "s", required);
        readJsonField(object, r, "r", required);
        readJsonField(object, k, "k", required);

        // QString's equality treats null and empty as the same, so a null result is mapped to a
        // marker that the rows can name.
        QCOMPARE(s.isNull() ? QString("<null>") : s, text);
        // NaN is not equal to itself, so rows that expect it are checked with isnan instead of a
        // comparison.
        if (std::isnan(number))
            QVERIFY(std::isnan(r));
        else
            QCOMPARE(r, number);
        QCOMPARE(int(k), kind);
        QStringList quotedMessages;
        for (const QString &m : messages)
            quotedMessages << quoted(m);
        QCOMPARE(capture.texts(QtCriticalMsg), quotedMessages);
        // The list above holds critical messages only; the total shows that no other type was
        // logged.
        QCOMPARE(capture.messages().size(), messages.size());
    }

    // With the same empty object and required set to false, readJsonField stays silent and leaves
    // its field alone. This function has to return something, so it gives a null string and logs a
    // type error.
    void optionalValueOnEmptyObjectIsReported()
    {
        // readJsonValue does not test an optional member: the converter sees undefined.
        MessageCapture capture;
        QVERIFY(readJsonValue<QString>(QJsonObject(), "s", false).isNull());
        QCOMPARE(capture.texts(QtCriticalMsg), QStringList{quoted("invalid type of QString")});
    }

    void holderAbsentKeepsEarlierShell()
    {
        Sample::Dish dish;
        MessageCapture capture;
        // An absent optional member leaves the holder null, which is how a record tells "not
        // given" from a given false.
        readJsonField(QJsonObject(), &Sample::Dish::setSpicy, "spicy", &dish, false);
        QVERIFY(!dish.spicy.constData());

        dish.setSpicy(new QValueShell<bool>(true));
        // constData reads the stored pointer without detaching, so the later comparison is between
        // the shells themselves and not between equal copies.
        const QValueShell<bool> *earlier = dish.spicy.constData();
        // "Spicy" differs in case from the name asked for, so the member is absent and the shell
        // set by hand has to survive.
        readJsonField(parse(R"({"Spicy":false})"), &Sample::Dish::setSpicy, "spicy", &dish, false);
        QCOMPARE(dish.spicy.constData(), earlier);
        QCOMPARE(capture.messages().size(), 0);
    }

    // A member that is present gets a shell in each case, even when its value is mistyped. Null
    // and "true" both end as a shell holding false plus one message, so the holder alone does not
    // show that the input was bad.
    void holderPresentGetsNewShell_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("true") << R"({"spicy":true})" << true << QStringList();
        QTest::newRow("false") << R"({"spicy":false})" << false << QStringList();
        QTest::newRow("null") << R"({"spicy":null})" << false << QStringList{quoted("invalid type of bool")};
        QTest::newRow("string") << R"({"spicy":"true"})" << false << QStringList{quoted("invalid type of bool")};
    }
    void holderPresentGetsNewShell()
    {
        QFETCH(QString, json);
        QFETCH(bool, value);
        QFETCH(QStringList, messages);
        Sample::Dish dish;
        MessageCapture capture;
        readJsonField(QJsonDocument::fromJson(json.toUtf8()).object(), &Sample::Dish::setSpicy, "spicy", &dish, false);
        QVERIFY(dish.spicy.constData());
        QCOMPARE(dish.spicy.constData()->value, value);
        // A count of 1 means that the record is the sole owner and the reader kept no reference of
        // its own.
        QCOMPARE(int(dish.spicy.constData()->ref.loadRelaxed()), 1);
        QCOMPARE(capture.texts(QtCriticalMsg), messages);
    }

    // Required turns an absent member into a shell holding an invalid colour, not into a null
    // holder. Only "not exists" is logged, because the converter does not add a type error of its
    // own.
    void holderRequiredAndMissing()
    {
        Sample::Dish dish;
        MessageCapture capture;
        readJsonField(QJsonObject(), &Sample::Dish::setColour, "colour", &dish, true);
        QVERIFY(dish.colour.constData());
        QVERIFY(!dish.colour.constData()->value.isValid());
        QCOMPARE(capture.texts(QtCriticalMsg), QStringList{quoted("not exists")});
    }

    void secondReadReplacesShell()
    {
        Sample::Dish first;
        readJsonField(parse(R"({"spicy":true})"), &Sample::Dish::setSpicy, "spicy", &first, false);
        // Another record shares the first shell; the re-read must not disturb it.
        Sample::Dish sharing;
        // Copying the shared pointer copies no shell. Both records now point at the same one, so
        // its count rises from 1 to 2.
        sharing.spicy = first.spicy;
        QCOMPARE(int(first.spicy.constData()->ref.loadRelaxed()), 2);

        // The read puts a new shell into the first record instead of writing into the shared one.
        // The old shell drops back to one reference and still holds true for the other record.
        readJsonField(parse(R"({"spicy":false})"), &Sample::Dish::setSpicy, "spicy", &first, false);
        QCOMPARE(first.spicy.constData()->value, false);
        QCOMPARE(sharing.spicy.constData()->value, true);
        QCOMPARE(int(sharing.spicy.constData()->ref.loadRelaxed()), 1);
        QVERIFY(first.spicy.constData() != sharing.spicy.constData());
    }

    void setterOfBaseOnDerivedRecord()
    {
        Derived record;
        readJsonField(parse(R"({"loggable":true})"), &Flagged::setLoggable, "loggable", &record, false);
        // One read has to mean one setter call, since an overridden setter may do more than store
        // the shell.
        QCOMPARE(record.calls, 1);
        QCOMPARE(record.loggable.constData()->value, true);
    }

    // Values that are zero, false or empty still count as given. Only absence and null do not.
    void presenceTest_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("given");
        QTest::newRow("absent") << "{}" << false;
        QTest::newRow("null") << R"({"v":null})" << false;
        QTest::newRow("false") << R"({"v":false})" << true;
        QTest::newRow("zero") << R"({"v":0})" << true;
        QTest::newRow("empty text") << R"({"v":""})" << true;
        QTest::newRow("empty object") << R"({"v":{}})" << true;
    }

    void presenceTest()
    {
        // Null switches an optional member off as absence does; any other value is given.
        QFETCH(QString, json);
        QFETCH(bool, given);
        MessageCapture capture;
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid while parse reads it.
        QCOMPARE(hasJsonValue(parse(json.toUtf8().constData()), "v"), given);
        QVERIFY(capture.messages().isEmpty());
    }

    // The rows vary how the object came about: parsed, built by inserts, or converted from CBOR.
    // The ones expected to be refused by the one-pass reading each contain a key with an accented
    // letter; the ones it takes have ASCII keys.
    void memberLookupMatchesQt_data()
    {
        QTest::addColumn<QJsonObject>("object");
        // Whether the one-pass reading takes the object as it is.
        QTest::addColumn<bool>("inOrder");
        // Forty members, k0 to k39, so that k39 is the last number present and k40 a near miss in
        // the lookups.
        QJsonObject wide;
        for (int i = 0; i < 40; ++i)
            wide.insert(QStringLiteral("k%1").arg(i), i);
        QJsonObject built{{"b", 2}, {"a", "x"}};
        built.insert(QStringLiteral("caf\u00e9"), true);
        built.insert(QString(), 0);
        QTest::newRow("empty") << QJsonObject() << true;
        QTest::newRow("parsed") << parse(R"({"id":1,"key":"k","ids":[1,2],"i":null,"idx":{}})") << true;
        QTest::newRow("non-ASCII keys") << parse("{\"caf\u00e9\":1,\"caf\":2,\"\u0444\":3,\"id\":4}") << false;
        QTest::newRow("duplicate keys") << parse(R"({"a":1,"b":2,"a":3})") << true;
        QTest::newRow("empty key") << parse(R"({"":1,"a":2})") << true;
        QTest::newRow("built") << built << false;
        QTest::newRow("many members") << wide << true;
        // Qt sorts a converted map's keys and keeps one of each.
        QCborMap shuffled{{QStringLiteral("key"), 1}, {QStringLiteral("id"), 2}};
        QTest::newRow("reordered from CBOR") << shuffled.toJsonObject() << true;
        QTest::newRow("twice from CBOR")
            << QCborValue::fromCbor(QByteArray::fromHex("a2626964016269640a")).toMap().toJsonObject() << true;
        QTest::newRow("from CBOR") << QCborValue::fromCbor(QCborValue(QCborMap{{QStringLiteral("caf\u00e9"), 1}, {QStringLiteral("id"), 2}}).toCbor())
                                          .toMap()
                                          .toJsonObject()
                                  << false;
    }

    void memberLookupMatchesQt()
    {
        QFETCH(QJsonObject, object);
        // Several names are prefixes of others, such as i, id, ids and idx, so a comparison that
        // stops early would be caught. "caf\xe9" is Latin-1 for a key that the objects hold as
        // UTF-16, and its upper-case form must not match.
        const char *const keys[] = {"id", "key", "ids", "i", "idx", "a", "b", "", "caf", "caf\xe9", "CAF\xc9",
                                    "k0", "k17", "k39", "k40", "missing"};
        for (const char *key : keys) {
            const QLatin1String latin1(key);
            QCOMPARE(jsonMember(object, latin1), object.value(latin1));
            // A miss has to be undefined and not null, otherwise it would look like the "i":null
            // member of the parsed row.
            QCOMPARE(jsonMember(object, latin1).isUndefined(), !object.contains(latin1));
        }

        // The one pass finds what the lookup finds, when it takes the object.
        QFETCH(bool, inOrder);
        // The names are in ascending character order, which is why k40 comes before key: '4' sorts
        // below 'e'. A new name has to be put in its sorted place.
        const QLatin1String sorted[] = {QLatin1String("a"),   QLatin1String("b"),   QLatin1String("i"),
                                        QLatin1String("id"),  QLatin1String("ids"), QLatin1String("idx"),
                                        QLatin1String("k0"),  QLatin1String("k17"), QLatin1String("k39"),
                                        QLatin1String("k40"), QLatin1String("key"), QLatin1String("missing")};
        // So it does given a shape: the one the rows before left (a
        // different object's), then this object's own.
        static JsonMemberShape shape;
        for (JsonMemberShape *given : {static_cast<JsonMemberShape *>(nullptr), &shape, &shape}) {
            // A fresh array for each pass keeps values found in one pass from hiding a miss in the
            // next.
            JsonMemberValues values(qsizetype(std::size(sorted)));
            QCOMPARE(jsonMembersInOrder(object, sorted, qsizetype(std::size(sorted)), values.data(), given), inOrder);
            // When the object is refused, the array's contents are not looked at; only the return
            // value counts.
            if (inOrder) {
                for (size_t k = 0; k < std::size(sorted); ++k)
                    QCOMPARE(values[qsizetype(k)], jsonMember(object, sorted[k]));
            }
        }
    }

    void recordFillReportsInOrder()
    {
        // A record's fill reports each member itself and never throws.
        Sample::Dish dish;
        MessageCapture capture;
        // The name is missing and is reported first. The other messages follow the order in which
        // the record reads its members, so moving a read inside fill changes the expected list.
        dish.fill(parse(R"({"id":"7","limit":4294967295,"weight":null,"kind":"Odd","spicy":1})"));
        QCOMPARE(dish.id, 0);
        // 4294967295 is the largest unsigned 32-bit value and would not survive a detour through a
        // signed int. It is accepted without a message.
        QCOMPARE(dish.limit, 4294967295u);
        QVERIFY(std::isnan(dish.weight));
        QCOMPARE(int(dish.kind), -1);
        QCOMPARE(dish.spicy.constData()->value, false);
        QCOMPARE(capture.texts(QtCriticalMsg),
                 (QStringList{quoted("not exists"), quoted("invalid type of qint32"), quoted("invalid type of qreal"),
                              quoted("unknown key Odd of Sample::Kind"), quoted("invalid type of bool")}));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestFields)
#include "tst_fields.moc"
