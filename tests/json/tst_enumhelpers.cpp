/*
 * Checks the conversions between enumerators and their key strings: key to value with a logged
 * error, the silent variant with an ok flag, and value back to key. Small gadget classes supply
 * cases that HttpMethod lacks, such as a real key worth -1, two keys for one value, and an
 * unsigned 8-bit base. Slots that care about logging create the MessageCapture before the calls
 * under test, because they go on to count or compare what it has collected. The captured list
 * grows over a slot, so a later check also covers the earlier calls.
 */
#include "app/httpmethod.h"
#include "app/testinfo.h"
#include "app/enumhelpers.h"
#include "support/messagecapture.h"

#include <QtTest>

using namespace Quor::Ferlo;
using TestSupport::MessageCapture;

namespace TestEnums {
// An enumeration with a key of value -1 for "unknown", as the kind enumerations have.
class Kind
{
    Q_GADGET
public:
    // Unknown has the same value that a failed lookup returns, so the value alone cannot tell a
    // hit from a miss. Second and Alias share 1, which makes the declaration order matter when a
    // value is turned back into a key.
    enum Enum { Unknown = -1, First = 0, Second = 1, Alias = 1 };
    Q_ENUM(Enum)
};

// Flag-valued, with a Flags type whose meta-enumerator aliases Enum.
class Mode
{
    Q_GADGET
public:
    enum Enum { A = 1, B = 2, C = 4 };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

// An 8-bit flag enumeration.
class Narrow
{
    Q_GADGET
public:
    // The unsigned base matters for High: 0x80 read as a signed byte would be -128 and would not
    // match the key's value of 128.
    enum Enum : quint8 { Low = 1, High = 0x80 };
    Q_ENUM(Enum)
};
} // namespace TestEnums

using namespace TestEnums;

class TestEnumHelpers : public QObject
{
    Q_OBJECT

private slots:
    void keyToValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("message"); // empty: no message
        const QString scope = "Quor::Ferlo::HttpMethod";
        QTest::newRow("GET") << "_GET" << 1 << QString();
        QTest::newRow("TRACE") << "_TRACE" << 6 << QString();
        // A qualified key needs the complete scope, or an empty one as in the next row. The
        // partial scope and the foreign class further down both fail.
        QTest::newRow("full scope") << "Quor::Ferlo::HttpMethod::_POST" << 3 << QString();
        QTest::newRow("bare ::") << "::_PUT" << 4 << QString();
        QTest::newRow("letter case") << "_get" << -1 << "unknown key _get of " + scope;
        QTest::newRow("no underscore") << "GET" << -1 << "unknown key GET of " + scope;
        // The key goes into the message untrimmed, hence the two spaces before "of" here and after
        // "key" in the next row.
        QTest::newRow("trailing space") << "_GET " << -1 << "unknown key _GET  of " + scope;
        QTest::newRow("leading space") << " _GET" << -1 << "unknown key  _GET of " + scope;
        QTest::newRow("empty") << "" << -1 << "unknown key  of " + scope;
        QTest::newRow("null") << QString() << -1 << "unknown key  of " + scope;
        QTest::newRow("short scope") << "HttpMethod::_GET" << -1 << "unknown key HttpMethod::_GET of " + scope;
        QTest::newRow("other class") << "Quor::Ferlo::Other::_GET" << -1 << "unknown key Quor::Ferlo::Other::_GET of " + scope;
        QTest::newRow("non-ascii") << QString::fromUtf8("_GÉT") << -1 << QString::fromUtf8("unknown key _GÉT of ") + scope;
        // Filling the key and then the scope through chained arg() calls would replace the %2
        // inside the key as well, so this row guards how the message is put together.
        QTest::newRow("percent signs stay") << "%2" << -1 << "unknown key %2 of " + scope;
    }
    void keyToValue()
    {
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(QString, message);
        MessageCapture capture;
        // The cast to int lets the failure result -1, which is no HttpMethod key, be compared with
        // the plain int column.
        QCOMPARE(int(enumKeyToValue<HttpMethod::Enum>(key)), value);
        if (message.isEmpty()) {
            QCOMPARE(capture.messages().size(), 0);
        } else {
            QCOMPARE(capture.messages().size(), 1);
            const auto m = capture.messages().first();
            QCOMPARE(m.type, QtCriticalMsg);
            QCOMPARE(m.text, TestSupport::quoted(message));
        }
    }

    // Both lookups return Kind::Unknown, and only the log tells them apart: the declared key is
    // found silently, the undeclared one is reported. A helper that took -1 as the sign of failure
    // would break the first half.
    void minusOneKey()
    {
        MessageCapture capture;
        QCOMPARE(enumKeyToValue<Kind::Enum>("Unknown"), Kind::Unknown);
        QCOMPARE(capture.messages().size(), 0);
        QCOMPARE(enumKeyToValue<Kind::Enum>("Nothing"), Kind::Unknown);
        QCOMPARE(capture.texts(QtCriticalMsg), QStringList{TestSupport::quoted("unknown key Nothing of TestEnums::Kind")});
    }

    // The scope in the message is the bare class name here, with no namespace in front.
    void globalScope()
    {
        MessageCapture capture;
        QCOMPARE(enumKeyToValue<QTestResult::Enum>("Passed"), QTestResult::Passed);
        QCOMPARE(int(enumKeyToValue<QTestResult::Enum>("passed")), -1);
        QCOMPARE(capture.texts(QtCriticalMsg), QStringList{TestSupport::quoted("unknown key passed of QTestResult")});
    }

    void flagsEnumReachesPlainEnum()
    {
        MessageCapture capture;
        QCOMPARE(enumKeyToValue<Mode::Enum>("C"), Mode::C);
        QCOMPARE(enumValueToKey(Mode::B), QString("B"));
        // A | B is 3, which no single key has. The result is a null string, not a joined "A|B",
        // and nothing is logged.
        QVERIFY(enumValueToKey(Mode::Enum(Mode::A | Mode::B)).isNull());
        QCOMPARE(capture.messages().size(), 0);
    }

    void tryKeyToValue()
    {
        MessageCapture capture;
        // Starting from false shows that the hit sets the flag. The miss below then has to clear a
        // flag that is already true.
        bool ok = false;
        QCOMPARE(tryEnumKeyToValue<HttpMethod::Enum>("_HEAD", &ok), HttpMethod::_HEAD);
        QVERIFY(ok);
        QCOMPARE(int(tryEnumKeyToValue<HttpMethod::Enum>("HEAD", &ok)), -1);
        QVERIFY(!ok);
        QCOMPARE(capture.messages().size(), 0);
    }

    void valueToKey()
    {
        MessageCapture capture;
        QCOMPARE(enumValueToKey(HttpMethod::_DELETE), QString("_DELETE"));
        QCOMPARE(enumValueToKey(Kind::Alias), QString("Second")); // first declared wins
        // 42 belongs to no key. Callers can rely on a null string and on silence, as the message
        // count at the end confirms.
        const QString missing = enumValueToKey(HttpMethod::Enum(42));
        QVERIFY(missing.isNull());
        QCOMPARE(enumValueToKey(Narrow::High), QString("High")); // zero-extended, not -128
        QCOMPARE(capture.messages().size(), 0);
    }

    void everyHttpMethodRoundTrips()
    {
        const QMetaEnum meta = QMetaEnum::fromType<HttpMethod::Enum>();
        // The fixed count keeps the loop from passing on an empty enumeration, and has to be
        // raised when a method is added.
        QCOMPARE(meta.keyCount(), 7);
        for (int i = 0; i < meta.keyCount(); ++i) {
            const auto v = HttpMethod::Enum(meta.value(i));
            QCOMPARE(enumKeyToValue<HttpMethod::Enum>(enumValueToKey(v)), v);
        }
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestEnumHelpers)
#include "tst_enumhelpers.moc"
