// The direct JSON text writer and the ISO 8601 time stamp conversions give
// exactly what Qt's own writer, parser and formatter give.
#include "json/isodatetime.h"
#include "json/jsontextwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtTest>

#include <cmath>
#include <ctime>
#include <limits>

using namespace Quor::Ferlo;

namespace {

// A QJsonDocument holds an array or an object at its top, so a single value is wrapped in an
// array: true becomes [true]. ourText wraps it in the same way, which lets the two results be
// compared byte for byte.
QByteArray qtText(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

QByteArray ourText(const QJsonValue &value)
{
    JsonTextWriter writer;
    writer.beginArray();
    writer.value(value);
    writer.endArray();
    return writer.text();
}

} // namespace

class TestTextWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the zone is set before a test makes its
    // first local time.
    void initTestCase()
    {
        // A zone with summer time, so that local times in its gap and overlap are read too.
        qputenv("TZ", "Europe/Berlin");
        // The C library may already have read the zone; this makes it read TZ again.
        tzset();
    }

    void everyUtf16UnitIsEscapedAsQtDoes()
    {
        // The counter is wider than 16 bits on purpose: a ushort would wrap from 0xFFFF to 0 and
        // the loop would not end. The range includes the surrogates 0xD800 to 0xDFFF, each
        // standing alone between two letters.
        for (uint unit = 0; unit <= 0xFFFF; ++unit) {
            const QString text = QStringLiteral("a") + QChar(ushort(unit)) + QStringLiteral("b");
            // Compared by hand so that a failure names the unit, for example U+001f for 31, which
            // QCOMPARE alone would not show.
            if (ourText(text) != qtText(text))
                QFAIL(qPrintable(QStringLiteral("U+%1: %2 instead of %3")
                                     .arg(unit, 4, 16, QLatin1Char('0'))
                                     .arg(QString::fromUtf8(ourText(text)), QString::fromUtf8(qtText(text)))));
        }
        // Pairs, and surrogates that pair with nothing.
        const QString pairs[] = {QString::fromUcs4(U"\U0001F600x"), QStringLiteral("x") + QChar(0xD83D),
                                 QString(QChar(0xDE00)) + QStringLiteral("x"), QString(QChar(0xD83D)) + QChar(0xD83D)};
        for (const QString &text : pairs)
            QCOMPARE(ourText(text), qtText(text));
    }

    void values_data()
    {
        QTest::addColumn<QJsonValue>("value");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        // The large integers sit where a double runs out of digits: 2^53 + 1 is 9007199254740993,
        // which a double cannot hold, while its neighbours ending in 992 and 994 can. A writer
        // that sent integers through a double would differ here. NaN and the infinities have no
        // JSON number form, so Qt's output decides what is expected.
        const QJsonValue values[] = {
            QJsonValue(), QJsonValue(true), QJsonValue(false), QJsonValue(0), QJsonValue(-1), QJsonValue(2147483647),
            QJsonValue(qint64(1) << 53), QJsonValue((qint64(1) << 53) + 1), QJsonValue(std::numeric_limits<qint64>::max()),
            QJsonValue(std::numeric_limits<qint64>::min()), QJsonValue(0.5), QJsonValue(-0.0), QJsonValue(0.1),
            QJsonValue(1e20), QJsonValue(9007199254740992.0), QJsonValue(9007199254740994.0), QJsonValue(1e-300),
            QJsonValue(42.5), QJsonValue(3.0), QJsonValue(nan), QJsonValue(infinity), QJsonValue(-infinity),
            QJsonValue(QString()), QJsonValue(QStringLiteral("x\"y\\z")),
            QJsonValue(QJsonObject{{"b", 1}, {"a", QJsonArray{1.5, "s", QJsonValue::Null}}}), QJsonValue(QJsonArray())};
        // The rows are named by position, so a failing row "5" is the sixth value, 2147483647.
        // Adding a value in the middle renames the later rows.
        int row = 0;
        for (const QJsonValue &value : values)
            QTest::addRow("%d", row++) << value;
    }
    void values()
    {
        QFETCH(QJsonValue, value);
        QCOMPARE(ourText(value), qtText(value));
    }

    void structure()
    {
        // The calls name no commas or colons; the writer has to place them from the nesting, also
        // after an empty object and after a closed array.
        JsonTextWriter writer;
        writer.beginObject();
        writer.key(QLatin1String("a"));
        writer.beginArray();
        writer.integer(1);
        writer.null();
        writer.beginObject();
        writer.endObject();
        // The input is Latin-1, where é is the single byte e9; the expected text has it as the
        // UTF-8 pair c3 a9. The quote must come out escaped.
        writer.string(QLatin1String("\xe9\""));
        writer.endArray();
        writer.key(QLatin1String("b"));
        writer.boolean(false);
        writer.key(QLatin1String("c"));
        writer.dateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
        writer.endObject();
        // QJsonObject gives its keys in sorted order, so the calls above write a, b, c in that
        // order for the texts to match.
        const QJsonObject same{{"a", QJsonArray{1, QJsonValue::Null, QJsonObject(), QString::fromUtf8("\xc3\xa9\"")}},
                               {"b", false},
                               {"c", "2024-05-06T07:08:09.010Z"}};
        QCOMPARE(writer.text(), QJsonDocument(same).toJson(QJsonDocument::Compact));
    }

    void timeStampTexts_data()
    {
        QTest::addColumn<QString>("text");
        const char *texts[] = {"2024-05-06T07:08:09.010", "2024-05-06T07:08:09.010Z", "2024-05-06T07:08:09",
                               "2024-05-06T07:08:09Z", "0000-01-01T00:00:00.000", "9999-12-31T23:59:59.999",
                               "2024-02-29T12:00:00.000", "2023-02-29T12:00:00.000", "2024-13-01T00:00:00.000",
                               "2024-05-06T24:00:00.000", "2024-05-06T23:60:00.000", "2024-05-06T07:08:09.5",
                               "2024-05-06T07:08:09.0101", "2024-05-06 07:08:09.010", "2024-05-06t07:08:09.010",
                               "2024-05-06T07:08:09.010z", "2024-05-06T07:08:09.010+03:00", "2024-05-06T07:08",
                               "2024-05-06", "2024-5-06T07:08:09.010", "x024-05-06T07:08:09.010", "", "Z",
                               // In the gap and the overlap of summer time.
                               "2024-03-31T02:30:00.000", "2024-10-27T02:30:00.000"};
        // The text is its own row name, so a failure shows the input. The table states no expected
        // result, because Qt's parser decides which texts are valid.
        for (const char *text : texts)
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void timeStampTexts()
    {
        QFETCH(QString, text);
        const QDateTime expected = QDateTime::fromString(text, Qt::ISODateWithMs);
        const QDateTime ours = isoDateTimeFromText(text);
        QCOMPARE(ours.isValid(), expected.isValid());
        QCOMPARE(ours.timeSpec(), expected.timeSpec());
        if (expected.isValid()) {
            QCOMPARE(ours, expected);
            QCOMPARE(ours.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
            // Two equal QDateTime values can still differ in offset, since the comparison goes by
            // the instant, so the offset is checked on its own.
            QCOMPARE(ours.offsetFromUtc(), expected.offsetFromUtc());
        }
    }

    // The converter's remembered offset never gives another instant than Qt:
    // each text of the table alone, then every quarter hour around both
    // changes of summer time, forwards and back, through one converter.
    void utcFromJson_data() { timeStampTexts_data(); }
    void utcFromJson()
    {
        QFETCH(QString, text);
        const QDateTime expected = QDateTime::fromString(text, Qt::ISODateWithMs);
        // The text is written and parsed again, so the converter gets a value that comes from a
        // parsed document.
        const QJsonValue stored = QJsonDocument::fromJson(qtText(text)).array().at(0);
        // A new converter for each row, so no offset is remembered from the row before.
        LocalTimeConverter zone;
        const QDateTime ours = zone.utcFromJson(stored);
        QCOMPARE(ours.isValid(), expected.isValid());
        if (expected.isValid()) {
            // Local texts come back as UTC too, so the spec is not compared with that of Qt's
            // result; the instant is.
            QCOMPARE(ours.timeSpec(), Qt::UTC);
            QCOMPARE(ours.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
        QVERIFY(!zone.utcFromJson(QJsonValue(20240506)).isValid());
    }

    void localTimesAroundZoneChanges()
    {
        QVector<QDateTime> locals;
        for (const QDate &day : {QDate(2024, 3, 27), QDate(2024, 10, 23)}) {
            // Eight days of 96 quarter hours from each start day take in the changes of 31 March
            // and 27 October. The 7 seconds keep the times off the full quarter: step 1 is
            // 00:15:07.
            for (int step = 0; step < 8 * 96; ++step)
                locals << QDateTime(day, QTime(0, 0)).addSecs(step * 900 + 7);
        }
        // Going back through the list meets each change from its other side, with the offset of
        // the later period remembered.
        for (const bool backwards : {false, true}) {
            LocalTimeConverter zone;
            for (int i = 0; i < locals.size(); ++i) {
                const QDateTime local = locals.at(backwards ? locals.size() - 1 - i : i);
                const QString text = local.toString(Qt::ISODateWithMs);
                const QDateTime qt = QDateTime::fromString(text, Qt::ISODateWithMs);
                const QDateTime ours = zone.utcFromJson(QJsonDocument::fromJson(qtText(text)).array().at(0));
                if (ours.toMSecsSinceEpoch() != qt.toMSecsSinceEpoch())
                    QFAIL(qPrintable(text + QStringLiteral(": ") + ours.toString(Qt::ISODateWithMs)));
                // Rebuilt from date and time alone, so in the overlap hour it no longer says which
                // of the two passes it came from; toUtc has to choose as Qt does.
                const QDateTime wall(local.date(), local.time(), Qt::LocalTime);
                QCOMPARE(zone.toUtc(wall).toMSecsSinceEpoch(), wall.toMSecsSinceEpoch());
                QCOMPARE(zone.toUtc(wall).timeSpec(), Qt::UTC);
            }
        }
        LocalTimeConverter zone;
        QVERIFY(!zone.toUtc(QDateTime()).isValid());
        // A time with its own offset must not get the local one: 07:08 at +03:00 is 04:08 UTC.
        const QDateTime offset(QDate(2024, 5, 6), QTime(7, 8), Qt::OffsetFromUTC, 3 * 3600);
        QCOMPARE(zone.toUtc(offset), offset.toUTC());
    }

    void timeStampValues_data()
    {
        QTest::addColumn<QDateTime>("value");
        const QDate date(2024, 5, 6);
        const QTime time(7, 8, 9, 10);
        QTest::newRow("local") << QDateTime(date, time, Qt::LocalTime);
        QTest::newRow("utc") << QDateTime(date, time, Qt::UTC);
        QTest::newRow("offset") << QDateTime(date, time, Qt::OffsetFromUTC, 3 * 3600);
        QTest::newRow("zone") << QDateTime(date, time, QTimeZone("Europe/Moscow"));
        QTest::newRow("no ms") << QDateTime(date, QTime(7, 8, 9), Qt::LocalTime);
        // The ISO form has four digits for the year, so the rows stand on both sides of its
        // limits, 0 and 9999.
        QTest::newRow("year 0") << QDateTime(QDate(0, 1, 1), time, Qt::UTC);
        QTest::newRow("year 9999") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
        QTest::newRow("year 10000") << QDateTime(QDate(10000, 1, 1), time, Qt::UTC);
        QTest::newRow("before year 0") << QDateTime(QDate(-1, 1, 1), time, Qt::UTC);
        QTest::newRow("invalid") << QDateTime();
        QTest::newRow("now") << QDateTime::currentDateTime();
    }
    void timeStampValues()
    {
        QFETCH(QDateTime, value);
        const QString expected = value.toString(Qt::ISODateWithMs);
        QCOMPARE(isoDateTimeText(value), expected);
        // QString compares a null and an empty text as equal, so the line above would not notice a
        // difference between them.
        QCOMPARE(isoDateTimeText(value).isNull(), expected.isNull());
        JsonTextWriter writer;
        writer.beginArray();
        writer.dateTime(value);
        writer.endArray();
        QCOMPARE(writer.text(), qtText(expected));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestTextWriter)
#include "tst_textwriter.moc"
