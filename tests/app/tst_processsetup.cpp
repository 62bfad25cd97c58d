// The start-up settings of the process: the local zone is read once and stays
// the zone the system names; a zone in TZ is left alone. The web view runs
// without its sandbox only as root, unless the variable is set already. The
// bearer's generic engine, which would scan the interfaces every 10 s, is
// left out unless the variable says otherwise.
#include "app/processsetup.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

#include <ctime>

using namespace Quor::Ferlo;

namespace {

// Offsets of the local zone at a few moments of a year, summer and winter.
QList<int> localOffsets()
{
    QList<int> offsets;
    for (int month = 1; month <= 12; month += 3)
        offsets << QDateTime(QDate(2024, month, 15), QTime(12, 0), Qt::LocalTime).offsetFromUtc();
    return offsets;
}

} // namespace

class TestProcessSetup : public QObject
{
    Q_OBJECT

private slots:
    void unsetZoneIsCachedAsTheSame()
    {
        qunsetenv("TZ");
        tzset();
        const QList<int> offsets = localOffsets();
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        setUpProcess();
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(localOffsets(), offsets);
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
    }

    void zoneInTzIsKept()
    {
        qputenv("TZ", "Europe/Moscow");
        tzset();
        setUpProcess();
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Moscow"));
        QCOMPARE(QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), 3 * 3600);
    }

    void webViewSandbox_data()
    {
        QTest::addColumn<unsigned>("user");
        QTest::addColumn<QByteArray>("before"); // empty: unset
        QTest::addColumn<QByteArray>("after");  // empty: unset
        QTest::newRow("root") << 0u << QByteArray() << QByteArray("1");
        QTest::newRow("root, set to 0") << 0u << QByteArray("0") << QByteArray("0");
        QTest::newRow("root, set empty") << 0u << QByteArray("") << QByteArray("");
        QTest::newRow("user") << 1000u << QByteArray() << QByteArray();
        QTest::newRow("user, set") << 1000u << QByteArray("1") << QByteArray("1");
    }
    void webViewSandbox()
    {
        QFETCH(unsigned, user);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const char *name = "QTWEBENGINE_DISABLE_SANDBOX";
        const bool set = QByteArray(QTest::currentDataTag()).contains("set");
        if (set)
            qputenv(name, before);
        else
            qunsetenv(name);
        allowWebViewForUser(user);
        QCOMPARE(qEnvironmentVariableIsSet(name), set || !after.isEmpty());
        QCOMPARE(qgetenv(name), after);
        qunsetenv(name);
    }

    void genericBearer_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: unset
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("unset") << QByteArray() << QByteArray("1");
        QTest::newRow("set to 0") << QByteArray("0") << QByteArray("0");
    }
    void genericBearer()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const char *name = "QT_EXCLUDE_GENERIC_BEARER";
        if (before.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, before);
        quietGenericBearer();
        QCOMPARE(qgetenv(name), after);
        qunsetenv(name);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestProcessSetup)
#include "tst_processsetup.moc"
