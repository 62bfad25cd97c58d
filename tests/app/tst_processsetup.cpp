// The start-up settings of the process: the local zone is read once and stays
// the zone the system names; a zone in TZ is left alone.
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
};

QTEST_GUILESS_MAIN(TestProcessSetup)
#include "tst_processsetup.moc"
