/*
 * Tests the value types: the scale between colour bytes (0 to 255) and channels (0 to 10000), the
 * colour classes built on it, level pairs, surfaces, test results and date ranges. The types are
 * registered once before the other slots, which then look them up by name and carry them in
 * variants and test tables. Some slots go through the static meta-object, so a renamed property
 * fails here just as a wrong value does.
 */
#include "app/datetimerange.h"
#include "app/genericsurface.h"
#include "app/rgbtypes.h"
#include "app/testinfo.h"
#include "app/valuetypes.h"

#include <QtTest>

class TestValueTypes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the others. The lookups by name with QMetaType::type()
    // further down depend on it.
    void initTestCase() { Quor::Ferlo::registerValueTypes(); }

    // The channel is byte * 10000 / 255, rounded: 1 gives 39.2 and so 39, 128 gives 5019.6 and so
    // 5020.
    void colourScaleUp_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("channel");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 39;
        QTest::newRow("2 (78.43)") << 2 << 78;
        QTest::newRow("128") << 128 << 5020;
        QTest::newRow("255") << 255 << 10000;
        // Values outside the byte range are scaled like the rest: 300 gives 11764.7, rounded to
        // 11765. A caller who needs limits must set them.
        QTest::newRow("no clamp above") << 300 << 11765;
        QTest::newRow("no clamp below") << -1 << -39;
    }
    void colourScaleUp()
    {
        QFETCH(int, byte);
        QFETCH(int, channel);
        QCOMPARE(Quor::Ferlo::ColorScale::fromByte(byte), channel);
    }

    // The way back is channel * 255 / 10000, rounded: 10001 gives 255.03 and so still 255.
    void colourScaleDown_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("byte");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("10000") << 10000 << 255;
        QTest::newRow("10001") << 10001 << 255;
        QTest::newRow("5000") << 5000 << 128;      // 127.5 rounds away from zero
        QTest::newRow("5020") << 5020 << 128;
        QTest::newRow("19 (0.4845)") << 19 << 0;
        QTest::newRow("20 (0.51)") << 20 << 1;
        // -0.51 rounds to -1; cutting off the fraction would give 0. rgbBase() relies on this for
        // its invalid colour.
        QTest::newRow("-20") << -20 << -1;
        QTest::newRow("20000") << 20000 << 510;
    }
    void colourScaleDown()
    {
        QFETCH(int, channel);
        QFETCH(int, byte);
        QCOMPARE(Quor::Ferlo::ColorScale::toByte(channel), byte);
    }

    // One byte step is about 39 channels wide, so rounding to a whole channel, off by half a
    // channel at most, can't reach the next byte.
    void everyByteRoundTrips()
    {
        for (int v = 0; v <= 255; ++v)
            QCOMPARE(Quor::Ferlo::ColorScale::toByte(Quor::Ferlo::ColorScale::fromByte(v)), v);
    }

    void rgbBase()
    {
        const QRGBBase c(QColor(255, 128, 0));
        QCOMPARE(c.r(), 10000);
        QCOMPARE(c.g(), 5020);
        QCOMPARE(c.b(), 0);
        const QColor back = c.toColor(true);
        // QColor's comparison includes the colour model, so this holds just when back is already
        // RGB.
        QCOMPARE(back, back.toRgb()); // held in the RGB model
        QCOMPARE(back, QColor(255, 128, 0, 255));
        QCOMPARE(c.toColor(false), c.toColor(false).toHsv()); // held in the HSV model
        // rgba() reduces both to 8-bit RGB, which shows that the HSV form is still the same
        // colour.
        QCOMPARE(c.toColor(false).rgba(), QColor(255, 128, 0).rgba());

        // From an HSV colour: converted to RGB first, alpha ignored.
        const QRGBBase fromHsv(QColor::fromHsv(0, 255, 255, 10));
        QCOMPARE(fromHsv.r(), 10000);
        QCOMPARE(fromHsv.g(), 0);

        // One channel above the range still rounds to byte 255 and gives a usable colour.
        QCOMPARE(QRGBBase(10001, 0, 0).toColor(true).red(), 255);
        // -20 rounds to byte -1, which QColor does not accept, so the colour is invalid rather
        // than set to 0.
        QVERIFY(!QRGBBase(-20, 0, 0).toColor(true).isValid());
    }

    void rgbWhite()
    {
        // The second argument is white as a byte: 255 becomes channel 10000. The four-number
        // constructor below takes channels as they are.
        const QRGBWhite w(QColor(0, 0, 255), 255);
        QCOMPARE(w.w(), 10000);
        QCOMPARE(w.b(), 10000);
        QCOMPARE(QRGBWhite(0, 0, 0, 5000).white255(), 128);
        // The link to the base meta-object is what makes r, g and b reachable as properties of
        // QRGBWhite.
        QCOMPARE(QRGBWhite::staticMetaObject.superClass(), &QRGBBase::staticMetaObject);
        QCOMPARE(QMetaType::type("QRGBWhite"), qMetaTypeId<QRGBWhite>());
        QCOMPARE(QMetaType::type("QRGBBase"), qMetaTypeId<QRGBBase>());
    }

    void gadgetProperties()
    {
        // Four different values, so that mixed-up channels would show.
        QRGBWhite w(1, 2, 3, 4);
        const QMetaObject &mo = QRGBWhite::staticMetaObject;
        QCOMPARE(mo.property(mo.indexOfProperty("w")).readOnGadget(&w).toInt(), 4);
        QCOMPARE(mo.property(mo.indexOfProperty("r")).readOnGadget(&w).toInt(), 1);
        // Writes into w itself through the inherited property, which the getter then confirms.
        QVERIFY(mo.property(mo.indexOfProperty("g")).writeOnGadget(&w, 77));
        QCOMPARE(w.g(), 77);
    }

    void pairs()
    {
        QRGBPair p;
        QCOMPARE(p.level(), 0);
        // Without a colour the pair holds an invalid QColor, not black.
        QVERIFY(!p.color().isValid());
        QRGBWData d(50, Qt::red, 7);
        QCOMPARE(d.level(), 50);
        QCOMPARE(d.color(), QColor(Qt::red));
        QCOMPARE(d.white(), 7);
        QTWPair t(30, 4000);
        // Setting the temperature must leave the level at 30.
        t.setTemperature(2700);
        QCOMPARE(t.level(), 30);
        QCOMPARE(t.temperature(), 2700);
    }

    void genericSurfaceSharesValues()
    {
        QGenericSurface s;
        QVERIFY(!s.hasFillColor() && !s.hasEdgeColor() && !s.hasUseLight() && !s.hasWriteToDepth() && !s.hasSignature());
        s.setFillColor(new QColor(Qt::blue));
        s.setSignature(new char('x'));
        QGenericSurface copy = s;
        QVERIFY(copy.hasFillColor());
        // Compares addresses: the copy refers to the same QColor object, not to an equal one.
        QCOMPARE(copy.fillColor().data(), s.fillColor().data());
        // The setter replaces the pointer held by s and leaves the shared blue object alone, so
        // the copy keeps its colour.
        s.setFillColor(new QColor(Qt::red));
        QCOMPARE(*copy.fillColor(), QColor(Qt::blue));
        QCOMPARE(*s.signature(), 'x');
    }

    void testInfo()
    {
        const QTestInfo none;
        QCOMPARE(none.duration(), -1);
        QCOMPARE(none.ratedDuration(), -1);
        // The numbers 10, 9 and 7 and the count of 11 keys pin the enumeration; reordering or
        // adding a key must be matched here.
        QCOMPARE(int(none.result()), 10);
        QVERIFY(none.timestamp().isNull());
        const QDateTime when(QDate(2024, 3, 1), QTime(12, 0));
        const QTestInfo info(when, 3600, 10800, QTestResult::PassedAndTimeOut);
        QVariant v = QVariant::fromValue(info);
        QCOMPARE(v.value<QTestInfo>().duration(), 3600);
        QCOMPARE(QTestInfo::staticMetaObject.property(QTestInfo::staticMetaObject.indexOfProperty("result")).readOnGadget(&info).toInt(), 9);
        const QMetaEnum e = QMetaEnum::fromType<QTestResult::Enum>();
        QCOMPARE(e.keyCount(), 11);
        QCOMPARE(QByteArray(e.valueToKey(7)), QByteArray("InProgressAndTimeOut"));
    }

    // Both ends belong to the range. The constructor swaps ends given in the wrong order, and a
    // single null end leaves that side open.
    void dateTimeRange_data()
    {
        const QDateTime t0(QDate(2024, 1, 1), QTime(0, 0));
        const QDateTime t1(QDate(2024, 1, 2), QTime(0, 0));
        const QDateTime t2(QDate(2024, 1, 3), QTime(0, 0));
        const QDateTime t3(QDate(2024, 1, 4), QTime(0, 0));
        QTest::addColumn<QDateTimeRange>("range");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<bool>("inside");
        const QDateTimeRange swapped(t2, t1);
        QTest::newRow("swapped: from end") << swapped << t1 << true;
        QTest::newRow("swapped: to end") << swapped << t2 << true;
        QTest::newRow("swapped: before") << swapped << t0 << false;
        QTest::newRow("swapped: after") << swapped << t3 << false;
        QTest::newRow("swapped: invalid") << swapped << QDateTime() << false;
        const QDateTimeRange openFrom(QDateTime(), t1);
        QTest::newRow("open from: long before") << openFrom << QDateTime(QDate(1990, 1, 1), QTime(0, 0)) << true;
        QTest::newRow("open from: after") << openFrom << t2 << false;
        // The null end must stay the upper one: swapped, the range would be open downwards and
        // take in t0.
        const QDateTimeRange openTo(t1, QDateTime());
        QTest::newRow("open to: far after") << openTo << QDateTime(QDate(2090, 1, 1), QTime(0, 0)) << true;
        QTest::newRow("open to: before") << openTo << t0 << false;
        // A setter does not put the ends in order. The range then runs from 4 January to 2
        // January, and neither 3 January nor its own end lies inside.
        QDateTimeRange reversed(t0, t1);
        reversed.setDateFrom(t3);
        QTest::newRow("reversed by setter: between") << reversed << t2 << false;
        QTest::newRow("reversed by setter: at to") << reversed << t1 << false;
        // Two null ends do not make a range open on both sides; a valid date is outside.
        QTest::newRow("default range: null ends compare as values") << QDateTimeRange() << t1 << false;
    }
    void dateTimeRange()
    {
        QFETCH(QDateTimeRange, range);
        QFETCH(QDateTime, value);
        QFETCH(bool, inside);
        QCOMPARE(range.inRange(value), inside);
    }

    void dateTimeRangeNormalises()
    {
        const QDateTime t1(QDate(2024, 1, 2), QTime(0, 0));
        const QDateTime t2(QDate(2024, 1, 3), QTime(0, 0));
        const QDateTimeRange r(t2, t1);
        QCOMPARE(r.from(), t1);
        QCOMPARE(r.to(), t2);
        // createNew() takes its ends from the arguments, not from r, and keeps the null end as the
        // upper one.
        const QDateTimeRange n = r.createNew(t2, QDateTime());
        QCOMPARE(n.from(), t2);
        QVERIFY(n.to().isNull());
        // Through the meta-object, as QML would.
        QDateTimeRange g;
        const QMetaObject &mo = QDateTimeRange::staticMetaObject;
        QVERIFY(mo.property(mo.indexOfProperty("to")).writeOnGadget(&g, t1));
        QCOMPARE(g.to(), t1);
        QCOMPARE(QMetaType::type("QDateTimeRange"), qMetaTypeId<QDateTimeRange>());
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestValueTypes)
#include "tst_valuetypes.moc"
