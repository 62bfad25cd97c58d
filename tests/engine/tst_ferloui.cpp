// The window grid and the engine's small helpers: layouts of landscape,
// portrait and square windows, the uiHeight setting (0 lays out as 1, a
// change applies at once), cell lengths, the chart-axis magnitude and
// decimals, rounding of hundredths, file stamps and the chart-history file.
#include "engine/ferloui.h"
#include "system/coreoptions.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

// The path fakeChooser hands back. A test sets it before saving; left empty, it plays a cancelled
// dialog.
QString s_chosenPath;
QString s_askedFilter;
QString s_askedName;

// Takes the place of the save dialog. A plain function has no state of its own, so the answer goes
// in and the arguments come out through the three variables above.
QString fakeChooser(QDir *, const QString &nameFilter, const QString &saveName)
{
    s_askedFilter = nameFilter;
    s_askedName = saveName;
    return s_chosenPath;
}

} // namespace

class TestFerloUI : public QObject
{
    Q_OBJECT

private:
    // Declared first, so it is set up before the options exist and outlives them.
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;

private slots:
    void initTestCase()
    {
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        QCOMPARE(m_options->uiHeight(), 18u);
    }
    void cleanupTestCase() { m_options.reset(); }
    // Runs before each test and each data row. The options are shared by the whole class, and a
    // test that leaves another uiHeight behind would change every layout computed after it.
    void init() { m_options->setUiHeight(18); }

    void grid_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<float>("c");
        QTest::addColumn<float>("i");
        QTest::addColumn<uint>("xCells");
        QTest::addColumn<uint>("yCells");
        QTest::addColumn<float>("xStart");
        QTest::addColumn<float>("yStart");
        // The shorter side over 18 cells gives the pitch: 1080 / 18 = 60, split nine to one into a
        // cell of 54 and a gap of 6. 1920 / 60 is exactly 32 columns, so nothing is left over and
        // both starts are half a gap, 3.
        QTest::newRow("landscape") << 1920 << 1080 << 54.0f << 6.0f << 32u << 18u << 3.0f << 3.0f;
        QTest::newRow("portrait") << 1080 << 1920 << 54.0f << 6.0f << 18u << 32u << 3.0f << 3.0f;
        // A square is portrait: N cells across, as many down as fit.
        QTest::newRow("square") << 900 << 900 << 45.0f << 5.0f << 18u << 18u << 2.5f << 2.5f;
        // Pitch 1000 / 18: 19 rows fit in 1080 and leave 15 pixels at each end;
        // across, the margin is half a gap.
        QTest::newRow("remainder") << 1000 << 1080 << 50.0f << 1000.0f / 180 << 18u << 19u << 1000.0f / 360 << 15.0f;
    }
    void grid()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(float, c);
        QFETCH(float, i);
        QFETCH(uint, xCells);
        QFETCH(uint, yCells);
        QFETCH(float, xStart);
        QFETCH(float, yStart);
        FerloUI ui;
        // Attached after construction, so it counts only what calculate() emits: one signal for
        // the whole layout, not one per value.
        QSignalSpy changed(&ui, &FerloUI::changed);
        ui.calculate(w, h);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ui.c(), c);
        QCOMPARE(ui.i(), i);
        QCOMPARE(ui.xCells(), xCells);
        QCOMPARE(ui.yCells(), yCells);
        QCOMPARE(ui.xStart(), xStart);
        QCOMPARE(ui.yStart(), yStart);
        // Read by name as well, since an undeclared property would give 0 here instead of failing
        // to compile.
        QCOMPARE(ui.property("xCells").toUInt(), xCells);
        // The five sizes are fixed shares of the cell: for c = 54 they are 54, 40.5, 27, 18 and
        // 13.5.
        QCOMPARE(ui.fsb(), c);
        QCOMPARE(ui.fsm(), 0.75f * c);
        QCOMPARE(ui.fsn(), 0.5f * c);
        QCOMPARE(ui.fss(), c / 3);
        QCOMPARE(ui.fst(), 0.25f * c);
    }

    void lengths()
    {
        FerloUI ui;
        ui.calculate(1920, 1080);
        QCOMPARE(ui.size(1.0f), 54.0f);
        QCOMPARE(ui.size(0.5f), 27.0f);
        // A span of n cells includes the n - 1 gaps between them, so two cells take 114. Half a
        // cell has no gap to count and is simply 27.
        QCOMPARE(ui.size(2.0f), 2 * 54.0f + 6.0f);
        // An offset counts whole pitches, cell and gap together: 3 * 60 = 180. xOffset and yOffset
        // add the start margin of 3.
        QCOMPARE(ui.offset(3), 180.0f);
        QCOMPARE(ui.xOffset(3), 183.0f);
        QCOMPARE(ui.yOffset(0), 3.0f);
        QCOMPARE(ui.dpr(), 1u);

        // A pitch of 1000 / 18 pixels: whole pixels from (int, int), fractions from QSize.
        ui.calculate(1000, 1000);
        // Three cells and two gaps are 150 + 11.11 = 161.11, cut to 161; two cells and one gap are
        // 105.56, cut to 105.
        const QSizeF whole = ui.size(3, 2);
        const QSizeF exact = ui.size(QSize(3, 2));
        QCOMPARE(exact.width(), double(ui.size(3.0f)));
        QCOMPARE(whole.width(), std::trunc(exact.width()));
        QCOMPARE(whole.height(), std::trunc(exact.height()));
        // Makes sure the width has a fraction at all; otherwise the truncation checks would prove
        // nothing.
        QVERIFY(exact.width() != whole.width());

        // QML picks the overload by its arguments.
        ui.calculate(1920, 1080);
        QQmlEngine engine;
        // The engine only borrows the object. It is declared before the engine, so it is still
        // alive when the engine goes.
        engine.rootContext()->setContextProperty("ui", &ui);
        QQmlExpression one(engine.rootContext(), nullptr, "ui.size(2)");
        QCOMPARE(one.evaluate().toDouble(), 114.0);
        // Folds both sides into one number: width 114 and height 54 / 1000 give 114.054.
        QQmlExpression two(engine.rootContext(), nullptr, "ui.size(2, 1).width + ui.size(2, 1).height / 1000");
        QCOMPARE(two.evaluate().toDouble(), 114.054);
    }

    void cellsOnTheShorterSideFollowTheSetting()
    {
        FerloUI ui;
        QSignalSpy changed(&ui, &FerloUI::changed);
        // No view: a change recomputes for 100 x 100.
        m_options->setUiHeight(10);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ui.xCells(), 10u);
        QCOMPARE(ui.c(), 9.0f);

        // Zero cells has no layout; it counts as one.
        m_options->setUiHeight(0);
        ui.calculate(1920, 1080);
        QCOMPARE(ui.yCells(), 1u);
        QCOMPARE(ui.c(), 0.9f * 1080);
        // The pitch is now the full 1080, and 1920 holds it only once.
        QCOMPARE(ui.xCells(), 1u);
        // Dividing by a zero cell count would show here as an infinity or NaN.
        QVERIFY(std::isfinite(ui.xStart()));
    }

    void instance()
    {
        QVERIFY(!FerloUI::instance());
        {
            FerloUI first;
            FerloUI second;
            // The first object made is the instance; a second one does not replace it.
            QCOMPARE(FerloUI::instance(), &first);
        }
        // Locals die in reverse order, the second before the first. Once both are gone the pointer
        // must be null again, not dangling.
        QVERIFY(!FerloUI::instance());
    }

    void magnitudeAndDecimals_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("magnitude");
        QTest::addColumn<int>("decimals");
        // Zero has no power of ten below it, so its magnitude is set to 1.
        QTest::newRow("0") << 0.0f << 1.0f << 3;
        // The magnitude is the largest power of ten not above the value: 0.5 gives 0.1, 250 gives
        // 100, and 1000 gives itself. Decimals go from 3 below ten down to 0 from a thousand on.
        QTest::newRow("0.5") << 0.5f << 0.1f << 3;
        QTest::newRow("1") << 1.0f << 1.0f << 3;
        QTest::newRow("5") << 5.0f << 1.0f << 3;
        QTest::newRow("50") << 50.0f << 10.0f << 2;
        QTest::newRow("250") << 250.0f << 100.0f << 1;
        QTest::newRow("999") << 999.0f << 100.0f << 1;
        QTest::newRow("1000") << 1000.0f << 1000.0f << 0;
        QTest::newRow("123456") << 123456.0f << 100000.0f << 0;
        // The decimals follow the absolute value, the same 2 as for 50; the magnitude of a
        // negative number is 0.
        QTest::newRow("-50") << -50.0f << 0.0f << 2;
    }
    void magnitudeAndDecimals()
    {
        QFETCH(float, x);
        QFETCH(float, magnitude);
        QFETCH(int, decimals);
        // The fetched variables hide the functions of the same names, so the calls need the
        // namespace.
        QCOMPARE(Engine::magnitude(x), magnitude);
        QCOMPARE(Engine::decimals(x), decimals);
    }

    void rounding_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("unsigned16");
        QTest::addColumn<int>("signed16");
        QTest::newRow("2150") << QVariant(2150) << 22 << 22;
        QTest::newRow("2149") << QVariant(2149) << 21 << 21;
        // Unsigned, Qt's conversion wraps: -2150 reads as 63386.
        QTest::newRow("-2150") << QVariant(-2150) << 634 << -21;
        // Signed halves round upwards: -21.5 in the row above becomes -21, and only past the half
        // does -21.51 become -22. Unsigned, 65536 - 2151 = 63385 gives 633.85, so 634.
        QTest::newRow("-2151") << QVariant(-2151) << 634 << -22;
        // As a signed 16-bit number 65535 is -1, and -0.01 rounds to 0.
        QTest::newRow("ushort 65535") << QVariant::fromValue<quint16>(65535) << 655 << 0;
        QTest::newRow("short -32768") << QVariant::fromValue<qint16>(-32768) << 328 << -328;
        QTest::newRow("text") << QVariant(QStringLiteral("1250")) << 13 << 13;
        QTest::newRow("not a number") << QVariant(QStringLiteral("warm")) << 0 << 0;
        QTest::newRow("invalid") << QVariant() << 0 << 0;
    }
    void rounding()
    {
        QFETCH(QVariant, value);
        QFETCH(int, unsigned16);
        QFETCH(int, signed16);
        QCOMPARE(roundHundredthsU16(value), unsigned16);
        QCOMPARE(roundHundredthsS16(value), signed16);
    }

    void helpers()
    {
        QCOMPARE(lerp(2, 6, 0.25f), 3.0f);
        // The factor is not clamped: 1.5 runs past the end, 2 + 4 * 1.5 = 8.
        QCOMPARE(lerp(2, 6, 1.5f), 8.0f);
        const QDate day(2024, 3, 5);
        // Colons are not allowed in Windows file names, so they become underscores, in the zone
        // offset too.
        QCOMPARE(fileStamp(QDateTime(day, QTime(7, 8, 9), Qt::UTC)), QString("2024-03-05T07_08_09Z"));
        QCOMPARE(fileStamp(QDateTime(day, QTime(7, 8, 9), Qt::OffsetFromUTC, 3 * 3600)),
                 QString("2024-03-05T07_08_09+03_00"));
        QVERIFY(!fileStamp(QDateTime::currentDateTime()).contains(':'));
    }

    void chartHistory()
    {
        QTemporaryDir folder;
        setSaveFileChooser(&fakeChooser);
        const QDateTime first = QDateTime::currentDateTime();

        // Cancelled: nothing written.
        s_chosenPath.clear();
        QVERIFY(!saveChartHistory("a\tb", first, first));
        // The chooser was asked even though nothing got saved, so its arguments can be checked
        // here.
        QCOMPARE(s_askedFilter, QString("Text cvs file (*.txt)"));
        QVERIFY(s_askedName.startsWith("ChartHistory(") && s_askedName.endsWith(").txt"));
        QVERIFY(!s_askedName.contains(':'));

        // Written as UTF-8 up to the first zero character, over an older file.
        s_chosenPath = folder.filePath("history.txt");
        QFile old(s_chosenPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new text, so a file that was not truncated would show leftover x's at
        // its end.
        old.write(QByteArray(100, 'x'));
        old.close();
        QVERIFY(saveChartHistory(QStringLiteral("t\u00b0C;21.5") + QChar(0) + "tail", first, first));
        QFile file(s_chosenPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Eight characters but nine bytes, as the degree sign takes two in UTF-8.
        QCOMPARE(file.readAll(), QStringLiteral("t\u00b0C;21.5").toUtf8());

        // A file that cannot be written is reported.
        s_chosenPath = folder.filePath("missing/history.txt");
        TestSupport::MessageCapture capture;
        QVERIFY(!saveChartHistory("data", first, first));
        QCOMPARE(capture.countContaining(QtWarningMsg, "Chart history not saved"), 1);
        setSaveFileChooser(nullptr);
    }

    // The picking ray over the triangle (0,0,0) (4,0,0) (0,4,0) in z = 0.
    void rays_data()
    {
        QTest::addColumn<QVector3D>("from");
        QTest::addColumn<QVector3D>("to");
        QTest::addColumn<bool>("hit");
        QTest::addColumn<float>("t");
        // t is the fraction of the way between the two points: z falls from 2 to -2 and meets the
        // plane halfway, at 0.5.
        QTest::newRow("straight through") << QVector3D(1, 1, 2) << QVector3D(1, 1, -2) << true << 0.5f;
        // The border belongs to the triangle. z goes from 1 to -3, so t = 1 / 4.
        QTest::newRow("on an edge") << QVector3D(2, 0, 1) << QVector3D(2, 0, -3) << true << 0.25f;
        // Inside, x + y is at most 4; here it is 6.
        QTest::newRow("beside it") << QVector3D(3, 3, 1) << QVector3D(3, 3, -1) << false << 0.0f;
        // The line would meet the plane at t = 4 / 3, past its end point.
        QTest::newRow("stops short") << QVector3D(1, 1, 4) << QVector3D(1, 1, 1) << false << 0.0f;
        // The plane lies behind the start, at t = -0.5.
        QTest::newRow("points away") << QVector3D(1, 1, 1) << QVector3D(1, 1, 3) << false << 0.0f;
        QTest::newRow("parallel above") << QVector3D(0, 0, 1) << QVector3D(4, 4, 1) << false << 0.0f;
        // In the plane, across the triangle: still parallel, never a hit.
        QTest::newRow("parallel in the plane") << QVector3D(-1, 1, 0) << QVector3D(5, 1, 0) << false << 0.0f;
    }
    void rays()
    {
        QFETCH(QVector3D, from);
        QFETCH(QVector3D, to);
        QFETCH(bool, hit);
        QFETCH(float, t);
        const QVector3D a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
        const Ray ray(from, to);
        QCOMPARE(ray.origin(), from);
        // The direction keeps its full length; that is what lets t read as a fraction of the
        // segment.
        QCOMPARE(ray.direction(), to - from);
        QCOMPARE(ray.hits(a, b, c), hit);
        const Ray::Hit found = ray.segmentHit(to, a, b, c);
        QCOMPARE(found.found, hit);
        // A miss has no meaningful t; the 0 in those rows only fills the column.
        if (hit)
            QCOMPARE(found.t, t);
    }

    void unprojection()
    {
        // The identity maps the viewport's centre at depth 0.5 to the origin.
        const QRectF viewport(10, 20, 200, 100);
        QCOMPARE(unproject(110, 70, 0.5f, QMatrix4x4(), viewport), QVector3D(0, 0, 0));
        // The corner with the largest x and y at depth 1 maps to +1 on all three axes, so y is not
        // flipped.
        QCOMPARE(unproject(210, 120, 1.0f, QMatrix4x4(), viewport), QVector3D(1, 1, 1));
        QMatrix4x4 scale;
        scale.scale(2);
        // The opposite corner is -1 on each axis, and undoing the scale of 2 halves it.
        QCOMPARE(unproject(10, 20, 0.0f, scale, viewport), QVector3D(-0.5f, -0.5f, -0.5f));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestFerloUI)
#include "tst_ferloui.moc"
