// The chart view without drawing: window alignment, custom ranges, pinch and
// drag gestures, slides, the y layout and its mapping, selections, the
// graphs' points, visible ranges and probes, the axes' ticks and the vertex
// counts of the scene-graph nodes. Locale C, fixed dates in local time.
#include "engine/charts/chartexport.h"
#include "engine/charts/chartnodes.h"
#include "engine/charts/chartview.h"
#include "engine/ferloui.h"
#include "logic/entities/history/chartassistant.h"

#include <QJsonArray>
#include <QPointer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quor::Ferlo::Engine;
using namespace Quor::Ferlo::Engine::Charts;
using namespace Quor::Ferlo::Logic::Entities;
namespace Bam = Quor::Ferlo::Bam;

namespace {

// Tests lean on the weekday: day.addDays(-1) is Monday 13 May, the start of the week window that
// holds this date.
const QDate day(2024, 5, 14); // a Tuesday

// The hour must be 0 to 23, since QTime(24, 0) is invalid; the midnight that ends a day is written
// as at(0, 0, day.addDays(1)).
QDateTime at(int hour, int minute = 0, const QDate &date = day)
{
    return QDateTime(date, QTime(hour, minute));
}

// A view of 400 x 200 pixels with assistants of the test's data types; the
// assistants have no entity, so their requests go nowhere.
struct Rig
{
    // The expected numbers in the tests rest on this size: over a four-hour window one hour is 100
    // pixels wide, and y runs over 200 rows.
    Rig() { view.setSize(QSizeF(400, 200)); }

    // The data type travels in the list given to DoubleDS, so BOOL and PERCENT graphs run through
    // the same source class as DOUBLE ones.
    ChartAssistant *assistant(ChartDSrcReader::Type type)
    {
        auto *chart = new ChartAssistantTmpl<DoubleDS>(&owner, nullptr, -1, 0, QString());
        chart->setChartSource(new DoubleDS(chart, {type, 2, QString()}));
        return chart;
    }
    // Shows one graph per type (AVERAGE channel) and returns them.
    std::vector<Graph *> graphs(const QVector<ChartDSrcReader::Type> &types)
    {
        ChartView::Assistants list;
        for (auto type : types)
            list.push_back(assistant(type));
        // The list has to be set before show(), which picks an assistant by its index in it.
        // Setting a list again drops the graphs built so far, so pointers from an earlier call of
        // this helper must not be used afterwards.
        view.setAssistants(list);
        for (int i = 0; i < types.size(); ++i)
            view.show(i, Channel::AVERAGE, Qt::red);
        return view.graphs();
    }
    // The window [from, from + interval), without animation.
    void window(Interval::Enum interval, const QDateTime &from)
    {
        // Following is switched off first, so that points set later do not pull the window towards
        // the newest one. selectX() sets its window without this helper because it needs the
        // following left on.
        view.setAlignEnd(false);
        view.setInterval(interval);
        view.setFirstVisible(from);
    }

    // Members are destroyed in reverse order, so the view goes first, while the owner handed to
    // the assistants still exists. Swapping the two declarations would turn that round.
    QObject owner;
    ChartView view;
};

// Blocks of one "len" unit; a NaN average is a block without a value.
QSharedPointer<Bam::TimeBlocks> blocks(const QVector<QPair<QDateTime, double>> &list,
                                       const QDateTime &tail = QDateTime(), double last = qQNaN())
{
    QJsonArray array;
    for (const auto &entry : list) {
        // A block without a value is made by leaving out the "avg" key and setting "num" to 0, not
        // by storing a NaN.
        QJsonObject data{{"len", 1}, {"num", std::isnan(entry.second) ? 0 : 1}};
        if (!std::isnan(entry.second))
            data.insert("avg", entry.second);
        // Milliseconds are kept in the text because thinnedGeometry() places its points 2,160 ms
        // apart; a format of whole seconds would shift them.
        array.append(QJsonObject{{"time", entry.first.toString(Qt::ISODateWithMs)}, {"data", data}});
    }
    QJsonObject object{{"timeBlocks", array}};
    // An invalid tail time, the default, leaves the tail block out, so the last entry of the list
    // is then the newest value.
    if (tail.isValid()) {
        QJsonObject t{{"time", tail.toString(Qt::ISODateWithMs)}};
        if (!std::isnan(last))
            t.insert("last", last);
        object.insert("tailBlock", t);
    }
    // Where a test passes data() of the returned temporary, the blocks live until the end of that
    // statement. vertexCounts() holds on to the pointer because it edits the blocks before handing
    // them over.
    auto result = QSharedPointer<Bam::TimeBlocks>::create();
    result->fill(object);
    return result;
}

// Points through blocks one hour long, with the view relaid out.
void setValues(ChartView &view, Graph *graph, const QVector<QPair<QDateTime, double>> &list)
{
    // The block length is fixed at one hour, so lists with other spacing call setBlocks()
    // themselves. With two graphs, one call of this helper after the other graph's setBlocks()
    // lays out both.
    graph->setBlocks(blocks(list).data(), 3600000, Channel::AVERAGE);
    view.updateGeometry();
}

// A valid point reads "10:00=5" and an invalid one "10:15=5?", so one string comparison covers the
// order, times, values and validity. Values print with up to six significant digits, and dates are
// not shown.
QString pointsText(const Graph &graph)
{
    QStringList out;
    for (const GraphPoint &p : graph.points())
        out << QStringLiteral("%1=%2%3").arg(p.dt.toString("hh:mm")).arg(p.value).arg(p.valid ? "" : "?");
    return out.join(' ');
}

// Empty labels still count, as bare commas: eleven ticks without text give ten commas.
QString labels(const Axis &axis)
{
    QStringList out;
    for (const AxisPoint &p : axis.pointsRef())
        out << p.label;
    return out.join(',');
}

// One decimal is enough to tell ticks apart and keeps rounding in the last digits of a position
// out of the comparison.
QString positions(const Axis &axis)
{
    QStringList out;
    for (const AxisPoint &p : axis.pointsRef())
        out << QString::number(p.pos, 'f', 1);
    return out.join(',');
}

// The index of a point serves as its id, so begin and update events must list the fingers in the
// same order. Both the last and the current position get the moved place, which leaves the
// distance to the start position as the only sign of movement.
QTouchEvent touch(QEvent::Type type, const QVector<QPointF> &start, const QVector<QPointF> &last,
                  Qt::TouchPointState state)
{
    // The device is created once and shared by all events, so the events of a sequence name the
    // same device.
    static QTouchDevice *device = QTest::createTouchDevice();
    QList<QTouchEvent::TouchPoint> points;
    for (int i = 0; i < start.size(); ++i) {
        QTouchEvent::TouchPoint p(i);
        p.setState(state);
        p.setStartPos(start[i]);
        p.setLastPos(last[i]);
        p.setPos(last[i]);
        points << p;
    }
    return QTouchEvent(type, device, Qt::NoModifier, state, points);
}

} // namespace

// The slots share no members: each test sets up the objects it needs and can run alone. What
// outlives a slot is the default locale and, unless it is reset, the file chooser that rawExport()
// installs. A slot with a _data twin runs once for each row of that twin.
class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    // The axis tests compare English month names and decimal points, which would differ under the
    // locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // A new view shows the four-hour block of now.
    void newViewHourBlock()
    {
        ChartView view;
        QCOMPARE(view.interval(), Interval::Hour);
        // The start is read once and the checks below work on that copy; at 14:37, for example, it
        // has to be 12:00 and the end 16:00.
        const QDateTime fvd = view.fvd();
        QCOMPARE(fvd.time().hour() % 4, 0);
        QCOMPARE(fvd.time().minute(), 0);
        QCOMPARE(fvd.date(), QDate::currentDate());
        QCOMPARE(fvd.secsTo(view.lvd()), qint64(14400));
        // A view follows the newest point from the start, so a test that wants a fixed window has
        // to switch this off, as Rig::window() does.
        QVERIFY(view.alignEnd());
    }

    void alignment_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // Integer division rounds down to the block start: 11 / 4 * 4 is 8 and 23 / 4 * 4 is 20.
        // The hours chosen lie on both sides of the block borders, and the block from 20:00 ends
        // at the next midnight.
        for (int h : {0, 3, 4, 11, 12, 20, 23})
            QTest::addRow("hour %d", h) << int(Interval::Hour) << at(h, 59) << at(h / 4 * 4) << at(h / 4 * 4).addSecs(14400);
        QTest::newRow("day") << int(Interval::Day) << at(13, 5) << at(0) << at(0, 0, day.addDays(1));
        // Weeks run from Monday to Monday, so Sunday 19 May belongs to the week begun on the 13th,
        // and the Monday itself starts its own week.
        QTest::newRow("sunday's week") << int(Interval::Week) << at(9, 0, QDate(2024, 5, 19)) << at(0, 0, QDate(2024, 5, 13))
                                       << at(0, 0, QDate(2024, 5, 20));
        QTest::newRow("monday's week") << int(Interval::Week) << at(0, 0, QDate(2024, 5, 13)) << at(0, 0, QDate(2024, 5, 13))
                                       << at(0, 0, QDate(2024, 5, 20));
        // The last day of a leap February checks that the end is the first of the next month and
        // not a fixed number of days away.
        QTest::newRow("month") << int(Interval::Month) << at(9, 0, QDate(2024, 2, 29)) << at(0, 0, QDate(2024, 2, 1))
                               << at(0, 0, QDate(2024, 3, 1));
        QTest::newRow("year") << int(Interval::Year) << at(9) << at(0, 0, QDate(2024, 1, 1)) << at(0, 0, QDate(2025, 1, 1));
    }
    void alignment()
    {
        QFETCH(int, interval);
        QFETCH(QDateTime, time);
        Rig rig;
        rig.view.setInterval(interval);
        // The aligned start comes back as a value and is then set by hand, so the start and the
        // end that follows from it are checked apart from each other.
        const QDateTime start = rig.view.alignToInterval(time);
        QTEST(start, "start");
        rig.view.setFirstVisible(start);
        QTEST(rig.view.lvd(), "end");
    }

    // Undefined: no window, no ticks, nothing to ask for.
    void undefinedInterval()
    {
        Rig rig;
        rig.view.setInterval(Interval::Undefined);
        QVERIFY(!rig.view.fvd().isValid());
        QVERIFY(!rig.view.lvd().isValid());
        QCOMPARE(rig.view.spanSecs(), 0.0);
        XAxisBottom bottom;
        // The axis gets a width, so the missing ticks come from the undefined interval and not
        // from an axis of size zero.
        bottom.setWidth(400);
        bottom.recompute(Interval::Undefined, &rig.view);
        QVERIFY(bottom.pointsRef().empty());
    }

    void customRange()
    {
        Rig rig;
        QSignalSpy intervals(&rig.view, &ChartView::intervalChanged);
        rig.view.setInterval(QDate(2024, 3, 1), QDate(2024, 3, 10));
        QCOMPARE(rig.view.interval(), Interval::Custom);
        QCOMPARE(rig.view.fvd(), at(0, 0, QDate(2024, 3, 1)));
        // Both end days count: 1 to 10 March are ten days, and the window ends at the midnight
        // after the last one, the start of 11 March.
        QCOMPARE(rig.view.customDays(), 10);
        QCOMPARE(rig.view.lvd(), at(0, 0, QDate(2024, 3, 11)));
        QVERIFY(!rig.view.alignEnd());
        // Setting two dates changes the start, the length and the kind of interval, yet listeners
        // hear of it once.
        QCOMPARE(intervals.size(), 1);
        QCOMPARE(intervals.first().first().toBool(), false);
    }

    // One zoom per touch sequence; the limits hold.
    void pinch_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("apart");
        QTest::addColumn<int>("to");
        // The steps run hour, day, week, month, year. Spreading the fingers goes one step shorter
        // and stops at hour; closing them goes one step longer and stops at year. A custom range
        // has no place in that order, and closing the fingers on it leads to year.
        QTest::newRow("apart at hour") << int(Interval::Hour) << true << int(Interval::Hour);
        QTest::newRow("apart at day") << int(Interval::Day) << true << int(Interval::Hour);
        QTest::newRow("together at year") << int(Interval::Year) << false << int(Interval::Year);
        QTest::newRow("together at custom") << int(Interval::Custom) << false << int(Interval::Year);
        QTest::newRow("together at week") << int(Interval::Week) << false << int(Interval::Month);
    }
    void pinch()
    {
        QFETCH(int, from);
        QFETCH(bool, apart);
        QObject owner;
        Chart chart;
        chart.setSize(QSizeF(400, 200));
        chart.setUseGestures(true);
        // A custom range needs its dates, so it is set through the overload that takes two of them
        // instead of by the interval alone.
        if (from == Interval::Custom)
            chart.setInterval(QDate(2024, 3, 1), QDate(2024, 3, 10));
        else
            chart.setInterval(from);
        const QVector<QPointF> start{{150, 50}, {250, 50}};
        // The fingers start 100 pixels apart and end 200 or 20 apart, far enough either way to
        // count as a pinch.
        const QVector<QPointF> moved = apart ? QVector<QPointF>{{100, 50}, {300, 50}} : QVector<QPointF>{{190, 50}, {210, 50}};
        auto begin = touch(QEvent::TouchBegin, start, start, Qt::TouchPointPressed);
        // sendEvent() delivers the event before it returns, so the interval can be read straight
        // after the update without an event loop.
        QCoreApplication::sendEvent(&chart, &begin);
        auto update = touch(QEvent::TouchUpdate, start, moved, Qt::TouchPointMoved);
        QCoreApplication::sendEvent(&chart, &update);
        QTEST(int(chart.interval()), "to");
        // The same sequence zooms no further.
        const int after = chart.interval();
        // No new TouchBegin is sent, so this update belongs to the sequence that has already
        // zoomed. At day, for instance, the first update gives hour and this one has to leave it
        // there.
        auto again = touch(QEvent::TouchUpdate, start, moved, Qt::TouchPointMoved);
        QCoreApplication::sendEvent(&chart, &again);
        QCOMPARE(int(chart.interval()), after);
    }

    // A drag of exactly two cells does not slide; one pixel more slides
    // once, and the rest of the drag does nothing more.
    void dragSlidesOnce()
    {
        FerloUI ui;
        // The last whole pixel within two cells.
        const int threshold = int(ui.size(2.0f));
        Rig rig;
        Graph *graph = rig.graphs({ChartDSrcReader::DOUBLE}).front();
        rig.window(Interval::Hour, at(4));
        // A point on the day before gives the backward slide somewhere to go; slidePastNewest()
        // shows that sliding where there is no data moves nothing.
        setValues(rig.view, graph, {{at(0, 0, day.addDays(-1)), 1}, {at(3), 2}, {at(7), 3}});
        // The helper sends any mouse event, moves and the release included, straight to the view
        // with the left button set; only x changes.
        const auto press = [&](QEvent::Type type, int x) {
            QMouseEvent event(type, QPointF(x, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&rig.view, &event);
        };
        press(QEvent::MouseButtonPress, 10);
        press(QEvent::MouseMove, 10 + threshold);
        // The limit itself does not count as passed: the comparison is strict, which the next
        // move, one pixel further, shows from the other side.
        QVERIFY(!rig.view.isAnimating());
        press(QEvent::MouseMove, 10 + threshold + 1);
        QVERIFY(rig.view.isAnimating());
        // The window arrives only when the slide's animation has ended, so the start is read after
        // the wait. Dragging to the right goes back in time, from 04:00 to 00:00.
        QTRY_VERIFY(!rig.view.isAnimating());
        QCOMPARE(rig.view.fvd(), at(0));
        // The button is still down and the pointer is now three thresholds from the press, but
        // this press has used up its one slide.
        press(QEvent::MouseMove, 10 + 3 * threshold);
        QVERIFY(!rig.view.isAnimating());
        press(QEvent::MouseButtonRelease, 10 + 3 * threshold);
        QCOMPARE(rig.view.fvd(), at(0));
        QVERIFY(!rig.view.alignEnd());
    }

    // Past the newest point the window stays and follows new data.
    void slidePastNewest()
    {
        Rig rig;
        Graph *graph = rig.graphs({ChartDSrcReader::DOUBLE}).front();
        // The window is 00:00 to 04:00 and the newest point, at 03:00, lies inside it, so there is
        // nothing later to slide to.
        rig.window(Interval::Hour, at(0));
        setValues(rig.view, graph, {{at(0, 0, day.addDays(-1)), 1}, {at(3), 2}});
        QSignalSpy align(&rig.view, &ChartView::alignEndChanged);
        // True slides towards later times. With no later data the call switches the following on
        // and leaves the window where it is.
        rig.view.slideGraph(true);
        QVERIFY(rig.view.alignEnd());
        QCOMPARE(align.size(), 1);
        // Following the newest point keeps the window that holds it.
        QTRY_VERIFY(!rig.view.isAnimating());
        QCOMPARE(rig.view.fvd(), at(0));
        // Backward there is data: the window moves and stops following.
        rig.view.slideGraph(false);
        QVERIFY(!rig.view.alignEnd());
        // One window back from 00:00 is 20:00 on the day before. The comparison is retried because
        // the slide is animated.
        QTRY_COMPARE(rig.view.fvd(), at(20, 0, day.addDays(-1)));
    }

    // Following the newest point when the window shown already holds it
    // (the window start on its boundary, the point anywhere after it)
    // moves nothing: no animation starts and the writers hear of no move.
    void followingShownWindowStaysStill_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("newest");
        QTest::newRow("hour") << int(Interval::Hour) << at(4) << at(6, 30);
        QTest::newRow("day") << int(Interval::Day) << at(0) << at(7, 13);
        QTest::newRow("week") << int(Interval::Week) << at(0, 0, day.addDays(-1)) << at(7, 13);
        QTest::newRow("month") << int(Interval::Month) << at(0, 0, QDate(2024, 5, 1)) << at(7, 13);
        QTest::newRow("year") << int(Interval::Year) << at(0, 0, QDate(2024, 1, 1)) << at(7, 13);
    }
    void followingShownWindowStaysStill()
    {
        QFETCH(int, interval);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, newest);
        Rig rig;
        Graph *graph = rig.graphs({ChartDSrcReader::DOUBLE}).front();
        rig.window(Interval::Enum(interval), start);
        // The first point lies a minute into the window and the newest further on in it, so
        // aligning to the newest gives the start already set: 06:30 falls into the block from
        // 04:00, and 14 May into the week from the 13th.
        setValues(rig.view, graph, {{start.addSecs(60), 1}, {newest, 2}});
        // The spy is created after the points are set, so signals from the layout before it are
        // not counted.
        QSignalSpy moved(&rig.view, &ChartView::graphMoved);
        rig.view.setAlignEnd(true);
        QVERIFY(!rig.view.isAnimating());
        QCOMPARE(rig.view.fvd(), start);
        QCOMPARE(moved.size(), 0);
    }

    void yLayout_data()
    {
        QTest::addColumn<bool>("bottomFixed");
        QTest::addColumn<bool>("fullSize");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<double>("probe");
        QTest::addColumn<double>("y");
        const int D = ChartDSrcReader::DOUBLE;
        // The rows with a full scale show the mapping y = 199 - 200 * (v - low) / (high - low):
        // the low end gives 199, the high end -1 and the middle 99.
        QTest::newRow("bottom fixed, small positive") << true << false << D << QVector<double>{0.05, 0.09} << 0.07 << 99.0;
        QTest::newRow("bottom fixed, small negative") << true << false << D << QVector<double>{-0.05, -0.09} << -0.07 << 199.0;
        QTest::newRow("bottom fixed, larger") << true << false << D << QVector<double>{0, 10} << 10.0 << 9.0;
        QTest::newRow("constant") << false << false << D << QVector<double>{21.5, 21.5} << 21.5 << 99.0;
        // Without full size a margin of 5 % stays free below the lowest value: 10 pixels of 200
        // lift it from 199 to 189. The row before last of the fixed-bottom kind has the same
        // margin at the top, where 10 lands on 9 and not on -1.
        QTest::newRow("automatic low end") << false << false << D << QVector<double>{10, 20} << 10.0 << 189.0;
        QTest::newRow("full size lowest") << false << true << D << QVector<double>{10, 20} << 10.0 << 199.0;
        QTest::newRow("full size highest") << false << true << D << QVector<double>{10, 20} << 20.0 << -1.0;
        // BOOL and PERCENT span 0 to 100 over the whole height although neither flag is set, so
        // 100 gives -1, 0 gives 199 and 50 gives 99.
        QTest::newRow("bool true") << false << false << int(ChartDSrcReader::BOOL) << QVector<double>{0, 100} << 100.0 << -1.0;
        QTest::newRow("bool false") << false << false << int(ChartDSrcReader::BOOL) << QVector<double>{0, 100} << 0.0 << 199.0;
        QTest::newRow("percent 50") << false << false << int(ChartDSrcReader::PERCENT) << QVector<double>{0, 100} << 50.0 << 99.0;
    }
    void yLayout()
    {
        QFETCH(bool, bottomFixed);
        QFETCH(bool, fullSize);
        QFETCH(int, type);
        QFETCH(QVector<double>, values);
        Rig rig;
        rig.view.setBottomFixed(bottomFixed);
        rig.view.setYFullSize(fullSize);
        rig.view.setGraphType(1);
        Graph *graph = rig.graphs({ChartDSrcReader::Type(type)}).front();
        rig.window(Interval::Hour, at(8));
        // The last point lies past the window's end at 12:00 and repeats the second value, so the
        // curve covers the whole window without widening the value range.
        setValues(rig.view, graph, {{at(8), values[0]}, {at(9), values[1]}, {at(13), values[1]}});
        QFETCH(double, probe);
        // The type is passed along with the value because the y scale depends on it.
        QTEST(rig.view.yForValue(probe, ChartDSrcReader::Type(type)), "y");
    }

    // selectX clamps; while the view follows the newest point the first
    // call only ends the following.
    void selectX()
    {
        Rig rig;
        Graph *graph = rig.graphs({ChartDSrcReader::DOUBLE}).front();
        rig.view.setInterval(Interval::Hour);
        // Rig::window() is not used here: it would end the following, and the first selectX()
        // below would then select at once.
        rig.view.setFirstVisible(at(8));
        setValues(rig.view, graph, {{at(8), 1}, {at(9), 2}});
        QVERIFY(rig.view.alignEnd());
        rig.view.selectX(1.7);
        // The argument is not used by this first call. 0.25 is the place of the newest point:
        // 09:00 is one hour into the four from 08:00.
        QCOMPARE(rig.view.selection().x, 0.25);
        QVERIFY(!rig.view.alignEnd());
        rig.view.selectX(1.7);
        // With the following ended, the same argument now selects, cut to the range 0 to 1.
        QCOMPARE(rig.view.selection().x, 1.0);
        rig.view.selectX(-3);
        QCOMPARE(rig.view.selection().x, 0.0);
    }

    // One graph leaves the view's value alone; with two the view takes the
    // last graph's point before the probe, not interpolated.
    void viewSelection()
    {
        Rig rig;
        rig.view.setGraphType(0);
        auto graphs = rig.graphs({ChartDSrcReader::DOUBLE});
        rig.window(Interval::Hour, at(8));
        setValues(rig.view, graphs[0], {{at(8), 10}, {at(10), 30}, {at(12), 50}});
        rig.view.selectX(0.375); // 09:30
        QCOMPARE(rig.view.selection().val, 0.0);
        QVERIFY(!rig.view.selection().valid);
        // 09:30 is three quarters of the way from 08:00 to 10:00, so the line gives 10 + 0.75 * 20
        // = 25.
        QCOMPARE(graphs[0]->selection().val, 25.0);

        ChartAssistant *second = rig.assistant(ChartDSrcReader::DOUBLE);
        ChartView::Assistants list = rig.view.assistants();
        // A new list releases the old graphs: build both again.
        list.push_back(second);
        // The first assistant is in the old and the new list, yet its graph goes too. Graph
        // pointers taken earlier, such as those in graphs, are not to be used after this call.
        rig.view.setAssistants(list);
        QVERIFY(rig.view.graphs().empty());
    }
    void viewSelectionTwoGraphs()
    {
        Rig rig;
        rig.view.setGraphType(0);
        auto graphs = rig.graphs({ChartDSrcReader::DOUBLE, ChartDSrcReader::DOUBLE});
        rig.window(Interval::Hour, at(8));
        graphs[0]->setBlocks(blocks({{at(8), 1}, {at(12), 2}}).data(), 3600000, Channel::AVERAGE);
        setValues(rig.view, graphs[1], {{at(8), 10}, {at(10), 30}, {at(12), 50}});
        rig.view.selectX(0.375);
        // The view reports the 08:00 point as it stands, 10, while the graph's own selection
        // interpolates to 25. The two differ on purpose, so code must pick the one it means.
        QCOMPARE(rig.view.selection().val, 10.0);
        QVERIFY(rig.view.selection().valid);
        QCOMPARE(graphs[1]->selection().val, 25.0);
    }

    // show/hide outside the list change nothing; release drops the graphs
    // and stops the assistants.
    void showHideRelease()
    {
        Rig rig;
        auto graphs = rig.graphs({ChartDSrcReader::DOUBLE});
        ChartAssistant *assistant = rig.view.assistants().front();
        QVERIFY(assistant->show());
        QSignalSpy changed(&rig.view, &ChartView::graphsChanged);
        // The expected warning has to be announced before the call that prints it. QtTest also
        // fails the test if the message does not come, so this checks the text as well.
        QTest::ignoreMessage(QtWarningMsg, "Chart show: no assistant at 3 (1 given)");
        rig.view.show(3, 0, Qt::blue);
        QTest::ignoreMessage(QtWarningMsg, "Chart hide: no assistant at -1 (1 given)");
        rig.view.hide(-1, 0);
        // This channel is already shown. Showing it again with another colour adds no graph and no
        // second view on the source, as the two checks below confirm.
        rig.view.show(0, Channel::AVERAGE, Qt::blue);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(assistant->chartDS()->viewCount(), 1);

        // A QPointer turns null when its object is destroyed, which lets the last check see the
        // deletion without touching freed memory.
        QPointer<ChartAssistant> guard = assistant;
        rig.view.release();
        QVERIFY(rig.view.graphs().empty());
        QCOMPARE(changed.size(), 1);
        // The raw pointer may still be used here because release() only schedules the deletion.
        QVERIFY(!assistant->show());
        QCOMPARE(assistant->chartDS()->viewCount(), 0);
        // Deferred deletions wait for the event loop, which does not run inside this slot, so they
        // are carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    // A chart shown before its view is laid out (a bar's page on
    // completion) asks for its history once the view has a width, and the
    // answer to that request is drawn.
    void shownBeforeLayout()
    {
        struct Requests : ChartAssistantTmpl<DoubleDS>
        {
            using ChartAssistantTmpl::ChartAssistantTmpl;
            // Keeps the request as JSON instead of sending it, so the test can count the requests
            // and read their fields.
            void requestChart(const Bam::ChartRequest &request) override { sent.append(request.save()); }
            QVector<QJsonObject> sent;
        };
        QObject owner;
        ChartView view;
        auto *assistant = new Requests(&owner, nullptr, -1, 0, QString());
        assistant->setChartSource(new DoubleDS(assistant, {ChartDSrcReader::DOUBLE, 1, QString()}));
        view.setAssistants({assistant});
        view.show(0, Channel::AVERAGE, Qt::red);
        // With a width of zero the request is held back; it goes out from setSize() below.
        QVERIFY(assistant->sent.isEmpty());
        view.setSize(QSizeF(700, 200));
        QCOMPARE(assistant->sent.size(), 1);
        QCOMPARE(assistant->sent.first().value("count").toInt(), 400);
        QVERIFY(assistant->sent.first().value("isOpen").toBool());
        view.setWidth(800);
        // Growing the view after its first request does not ask again.
        QCOMPARE(assistant->sent.size(), 1);

        const QDateTime now = QDateTime::currentDateTime();
        const QJsonObject answer{
            {"timeBlocks", QJsonArray{QJsonObject{{"time", now.addSecs(-3600).toString(Qt::ISODateWithMs)},
                                                  {"data", QJsonObject{{"len", 1}, {"num", 1}, {"avg", 21.5}}}}}},
            {"tailBlock", QJsonObject{{"time", now.toString(Qt::ISODateWithMs)}, {"last", 22.0}}}};
        // The answer is given to the source directly, in place of a reply from outside, and has to
        // reach the graph of the view that asked.
        assistant->chartDS()->updateHistory(answer, now, QUuid());
        QCOMPARE(pointsText(*view.graphs().front()),
                 now.addSecs(-3600).toString("hh:mm") + "=21.5 " + now.toString("hh:mm") + "=22");
    }

    // An assistant deleted by its owner takes its graphs along.
    void assistantDeletedElsewhere()
    {
        Rig rig;
        rig.graphs({ChartDSrcReader::DOUBLE, ChartDSrcReader::PERCENT});
        // Deleting the assistant directly, without release() or hide(), checks that the view
        // notices it by itself.
        delete rig.view.assistants().front();
        QCOMPARE(rig.view.graphs().size(), size_t(1));
        QCOMPARE(rig.view.graphs().front()->dataType(), ChartDSrcReader::PERCENT);
        // The list keeps its two places: index 0 is now empty, and index 1 still names the percent
        // assistant. Indexes held by callers therefore do not shift.
        QTest::ignoreMessage(QtWarningMsg, "Chart show: no assistant at 0 (2 given)");
        rig.view.show(0, 0, Qt::red);
    }

    void graphPoints()
    {
        Rig rig;
        Graph *graph = rig.graphs({ChartDSrcReader::DOUBLE}).front();
        graph->setBlocks(blocks({{at(10), 5}, {at(10, 15), qQNaN()}, {at(10, 30), 7}}).data(), 900000, Channel::AVERAGE);
        // An empty block ends the curve with two points at its start: the value before it is held
        // up to 10:15, then an invalid point with the same value opens the gap.
        QCOMPARE(pointsText(*graph), QStringLiteral("10:00=5 10:15=5 10:15=5? 10:30=7"));
        graph->setBlocks(blocks({{at(9), qQNaN()}, {at(9, 30), qQNaN()}, {at(10), 3.3}}, at(11), 4).data(), 1800000,
                         Channel::AVERAGE);
        // Empty blocks at the beginning have no earlier value, so they take the first one that
        // follows, 3.3, marked invalid. The tail block adds the last point at 11:00.
        QCOMPARE(pointsText(*graph), QStringLiteral("09:00=3.3? 09:30=3.3? 10:00=3.3 11:00=4"));
        // Null blocks are allowed and clear the points.
        graph->setBlocks(nullptr, 0, Channel::AVERAGE);
        QVERIFY(graph->points().empty());
    }

    // The writer's own blocks draw the same points as their records.
    void graphPointsFromWriter()
    {
        Rig rig;
        Graph *graph = rig.graphs({ChartDSrcReader::DOUBLE}).front();
        ChartDSrcReader *reader = rig.view.assistants().front()->chartDS();
        // The writer belongs to one pair of reader and view; it exists here because Rig::graphs()
        // has already shown the graph.
        ChartDSrcWriter *writer = reader->writerOf(&rig.view);
        QVERIFY(writer);
        const auto entry = [](const QDateTime &time, double avg) {
            QJsonObject data{{"len", 2}, {"num", 1}};
            if (!std::isnan(avg))
                data.insert("avg", avg);
            return QJsonObject{{"time", time.toString(Qt::ISODateWithMs)}, {"data", data}};
        };
        reader->updateHistory(QJsonObject{{"timeBlocks", QJsonArray{entry(at(9), 1), entry(at(10), 2), entry(at(11), qQNaN()),
                                                                    entry(at(12), 4)}},
                                          {"tailBlock", QJsonObject{{"time", at(13).toString(Qt::ISODateWithMs)}, {"last", 5}}}},
                              at(13), QUuid());
        // The tail is kept apart from the blocks, so four entries and a tail count as four.
        QCOMPARE(writer->blocks().size(), 4);
        for (const int channel : {int(Channel::AVERAGE), int(Channel::UPPER)}) {
            graph->setData(writer, channel);
            const QString fromWriter = pointsText(*graph);
            // The writer supplies the block length too, so both ways of building the points start
            // from the same data. A change to one of them has to be made in the other.
            graph->setBlocks(writer->timeBlocks().data(), writer->blockMs(), channel);
            QCOMPARE(fromWriter, pointsText(*graph));
        }
        graph->setData(writer, Channel::AVERAGE);
        // The empty block at 11:00 gives one invalid point, which shows that the equal strings
        // above did not simply lack the gap.
        QCOMPARE(pointsText(*graph).count('?'), 1);
    }

    void visibleRange_data()
    {
        QTest::addColumn<QDateTime>("fvd");
        QTest::addColumn<QDateTime>("lvd");
        QTest::addColumn<unsigned>("first");
        QTest::addColumn<unsigned>("last");
        // Points at 08, 09, 10, 11 and 12 o'clock.
        QTest::newRow("at points") << at(9) << at(11) << 1u << 3u;
        QTest::newRow("between points") << at(9, 30) << at(10, 30) << 1u << 3u;
        // A window that misses all points still gets the nearest two, so first and last always
        // differ here and name a segment.
        QTest::newRow("before all") << at(6) << at(7) << 0u << 1u;
        QTest::newRow("after all") << at(13) << at(14) << 3u << 4u;
    }
    void visibleRange()
    {
        QFETCH(QDateTime, fvd);
        QFETCH(QDateTime, lvd);
        Rig rig;
        Graph *graph = rig.graphs({ChartDSrcReader::DOUBLE}).front();
        graph->setBlocks(blocks({{at(8), 1}, {at(9), 2}, {at(10), 3}, {at(11), 4}, {at(12), 5}}).data(), 3600000,
                         Channel::AVERAGE);
        graph->updateVisibleRange(fvd, lvd);
        QTEST(graph->first(), "first");
        QTEST(graph->last(), "last");
        QVERIFY(graph->hasVisibleSegment());
    }

    void rangeOfTypes()
    {
        Rig rig;
        rig.view.setGraphType(0);
        auto graphs = rig.graphs({ChartDSrcReader::BOOL, ChartDSrcReader::DOUBLE});
        for (Graph *graph : graphs)
            graph->setBlocks(blocks({{at(8), 0}, {at(10), 40}, {at(12), 0}}).data(), 3600000, Channel::AVERAGE);
        graphs[0]->updateVisibleRange(at(9), at(11));
        // A BOOL graph reports 0 to 100 whatever its points hold; the highest value here is 40.
        QCOMPARE(graphs[0]->min(), 0.0);
        QCOMPARE(graphs[0]->max(), 100.0);
        // Line mode: the window's ends interpolated.
        graphs[1]->updateVisibleRange(at(9), at(11));
        // At 09:00 and 11:00 the line is half way between 0 and 40, hence a minimum of 20; the
        // peak at 10:00 gives the maximum. The zeros at 08:00 and 12:00 are drawn towards but do
        // not count.
        QCOMPARE(graphs[1]->min(), 20.0);
        QCOMPARE(graphs[1]->max(), 40.0);
        // A window after the last point: its value.
        graphs[1]->updateVisibleRange(at(13), at(14));
        QCOMPARE(graphs[1]->min(), 0.0);
        QCOMPARE(graphs[1]->max(), 0.0);
        // Two points at the same time would mean a division by zero, so the value of the first one
        // is returned.
        QCOMPARE(Graph::interpolate({at(8), 3, true}, {at(8), 9, true}, at(8)), 3.0);
    }

    void probe_data()
    {
        QTest::addColumn<int>("graphType");
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<double>("val");
        // A step graph at the exact time of a point still gives the value before it, 1, and
        // changes to 3 only after that time. A line gives the point's own value, and at 10:30 the
        // mean of 3 and 5.
        QTest::newRow("step at a point") << 1 << at(10) << 1.0;
        QTest::newRow("line at a point") << 0 << at(10) << 3.0;
        QTest::newRow("step between") << 1 << at(10, 30) << 3.0;
        QTest::newRow("line between") << 0 << at(10, 30) << 4.0;
    }
    void probe()
    {
        QFETCH(int, graphType);
        QFETCH(QDateTime, t);
        Rig rig;
        rig.view.setGraphType(graphType);
        Graph *graph = rig.graphs({ChartDSrcReader::DOUBLE}).front();
        graph->setBlocks(blocks({{at(8), 1}, {at(10), 3}, {at(11), 5}}).data(), 3600000, Channel::AVERAGE);
        // selectAt() works on the visible range, so this has to run first. The range reaches past
        // the last point at 11:00.
        graph->updateVisibleRange(at(8), at(12));
        QSignalSpy changed(graph, &Graph::selectionChanged);
        graph->selectAt(t);
        QTEST(graph->selection().val, "val");
        QVERIFY(graph->selection().valid);
        QVERIFY(graph->selection().active);
        QCOMPARE(graph->selection().dt, t);
        // Outside: not valid, the rest kept, still signalled.
        const Selection before = graph->selection();
        // Listeners are told of the failed probe as well, so they can hide a marker; the old value
        // and place stay readable.
        graph->selectAt(at(13));
        QVERIFY(!graph->selection().valid);
        QCOMPARE(graph->selection().val, before.val);
        QCOMPARE(graph->selection().y, before.y);
        QCOMPARE(graph->selection().dt, before.dt);
        QCOMPARE(changed.size(), 2);
    }

    void timeAxes_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDateTime>("fvd");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<QString>("bottomPos");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("topPos");
        // Four hours over 400 pixels put the ticks 100 pixels apart, and the tick that closes the
        // window is included. The date stands over the middle.
        QTest::newRow("hour") << int(Interval::Hour) << at(8) << "08:00,09:00,10:00,11:00,12:00"
                              << "0.0,100.0,200.0,300.0,400.0" << "14 May" << "200.0";
        QTest::newRow("day") << int(Interval::Day) << at(0) << "00:00,06:00,12:00,18:00,00:00"
                             << "0.0,100.0,200.0,300.0,400.0" << "14 May,15 May" << "200.0,400.0";
        // Seven days need eight ticks, the last being the Monday after. Rows with empty position
        // columns check the labels alone.
        QTest::newRow("week") << int(Interval::Week) << at(0, 0, QDate(2024, 5, 27)) << "27,28,29,30,31,1,2,3"
                              << "" << "May,June" << "";
        // Month ticks lie four days apart, so the one after the 25th is 1 March in 2023 and 29
        // February in the leap year 2024.
        QTest::newRow("february 2023") << int(Interval::Month) << at(0, 0, QDate(2023, 2, 1)) << "1,5,9,13,17,21,25,1"
                                       << "" << "February,March" << "";
        QTest::newRow("february 2024") << int(Interval::Month) << at(0, 0, QDate(2024, 2, 1)) << "1,5,9,13,17,21,25,29"
                                       << "" << "February,March" << "";
        QTest::newRow("year") << int(Interval::Year) << at(0, 0, QDate(2024, 1, 1)) << "January,April,July,October,January"
                              << "" << "2024,2025" << "";
    }
    void timeAxes()
    {
        QFETCH(int, interval);
        QFETCH(QDateTime, fvd);
        QFETCH(QString, bottomPos);
        QFETCH(QString, topPos);
        Rig rig;
        rig.window(Interval::Enum(interval), fvd);
        XAxisBottom bottom;
        XAxisTop top;
        // The positions are computed from the width, so it is set before recompute().
        bottom.setWidth(400);
        top.setWidth(400);
        bottom.recompute(Interval::Enum(interval), &rig.view);
        top.recompute(Interval::Enum(interval), &rig.view);
        QTEST(labels(bottom), "bottom");
        QTEST(labels(top), "top");
        if (!bottomPos.isEmpty())
            QCOMPARE(positions(bottom), bottomPos);
        if (!topPos.isEmpty())
            QCOMPARE(positions(top), topPos);
    }

    void customCaptions()
    {
        Rig rig;
        rig.view.setInterval(QDate(2024, 3, 1), QDate(2024, 3, 10));
        XAxisBottom bottom;
        XAxisTop top;
        bottom.setWidth(400);
        top.setWidth(400);
        bottom.recompute(Interval::Custom, &rig.view);
        top.recompute(Interval::Custom, &rig.view);
        QVERIFY(bottom.pointsRef().empty());
        // The second caption is the window's end, the midnight after the last chosen day, and so
        // reads 11 and not 10 March.
        QCOMPARE(labels(top), QStringLiteral("1 Mar 2024,11 Mar 2024"));
        QCOMPARE(positions(top), QStringLiteral("0.0,400.0"));
    }

    void valueAxes()
    {
        Rig rig;
        auto graphs = rig.graphs({ChartDSrcReader::DOUBLE});
        rig.window(Interval::Hour, at(8));
        YAxisLeft left;
        YTemperatureAxis temperature;
        YPercentAxis percent;
        // Axes attached to the view are recomputed by its layout, so setValues() is enough for
        // these two. The temperature axis is not attached and needs its own recompute() below.
        rig.view.setLeftAxis(&left);
        rig.view.setRightAxis(&percent);
        setValues(rig.view, graphs[0], {{at(8), 0}, {at(9), 37}, {at(13), 37}});
        // The round steps come first, then the lowest and the highest value as two extra ticks, so
        // the list is not sorted by value. Zero appears once, as the low end.
        QCOMPARE(labels(left), QStringLiteral("5.0,10.0,15.0,20.0,25.0,30.0,35.0,0.0,37.0"));
        // Without a percent graph the ticks lose their text but stay in place, eleven of them,
        // starting at the bottom edge.
        QCOMPARE(labels(percent), QStringLiteral(",,,,,,,,,,"));
        QCOMPARE(percent.pointsRef().size(), size_t(11));
        QCOMPARE(percent.pointsRef().front().pos, 200.0);

        setValues(rig.view, graphs[0], {{at(8), 20}, {at(9), 25}, {at(13), 25}});
        temperature.recompute(Interval::Hour, &rig.view);
        QCOMPARE(labels(temperature),
                 QStringLiteral("20.00,20.50,21.00,21.50,22.00,22.50,23.00,23.50,24.00,24.50,25.00"));

        // Around twenty million a step of one does not move in single precision.
        setValues(rig.view, graphs[0], {{at(8), 20000000}, {at(9), 20000003}, {at(13), 20000003}});
        // Above 2^24 neighbouring floats are two apart, so adding one to twenty million in single
        // precision gives the same number and a loop over ticks would not end. MaxTicks bounds the
        // steps, and the two extra places are for the lowest and highest value.
        QVERIFY(left.pointsRef().size() > 2);
        QVERIFY(left.pointsRef().size() <= size_t(YAxisLeft::MaxTicks) + 2);
        QCOMPARE(left.pointsRef().front().label, QStringLiteral("20000000.50"));
    }

    // A layout that moves no tick (a new value inside the range) tells the
    // labels nothing; one that moves them does.
    void axesTellOnlyChanges()
    {
        Rig rig;
        auto graphs = rig.graphs({ChartDSrcReader::DOUBLE});
        rig.window(Interval::Hour, at(8));
        YAxisLeft left;
        XAxisBottom bottom;
        rig.view.setLeftAxis(&left);
        rig.view.setBottomAxis(&bottom);
        setValues(rig.view, graphs[0], {{at(8), 0}, {at(9), 37}, {at(13), 37}});
        QSignalSpy leftChanged(&left, &Axis::pointsChanged);
        QSignalSpy bottomChanged(&bottom, &Axis::pointsChanged);
        // The added point of 20 lies within 0 to 37, so the ticks come out as before.
        setValues(rig.view, graphs[0], {{at(8), 0}, {at(9), 20}, {at(10), 37}, {at(13), 37}});
        QCOMPARE(leftChanged.size(), 0);
        QCOMPARE(bottomChanged.size(), 0);
        // The top rises to 40, which moves the value ticks. The window is the same, so the time
        // axis stays silent.
        setValues(rig.view, graphs[0], {{at(8), 0}, {at(9), 40}, {at(13), 40}});
        QCOMPARE(leftChanged.size(), 1);
        QCOMPARE(bottomChanged.size(), 0);
    }

    void percentLabelsWithPercentShown()
    {
        Rig rig;
        rig.graphs({ChartDSrcReader::PERCENT});
        YPercentAxis percent;
        // The labels depend on a percent graph being shown and not on its data: no points have
        // been set here.
        percent.recompute(Interval::Hour, &rig.view);
        QCOMPARE(labels(percent), QStringLiteral("0,10,20,30,40,50,60,70,80,90,100"));
    }

    void vertexCounts_data()
    {
        QTest::addColumn<int>("graphType");
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("fill");
        // One segment of a line is two vertices, a step needs four for its level and its rise. The
        // fill is two triangles per segment, six vertices, in both modes.
        QTest::newRow("line") << 0 << QVector<double>{1, 2} << 2 << 6;
        QTest::newRow("steps") << 1 << QVector<double>{1, 2} << 4 << 6;
        // The middle point has no reference value: no segment at all.
        QTest::newRow("valid, invalid, valid") << 0 << QVector<double>{1, qQNaN(), 2} << 0 << 0;
    }
    void vertexCounts()
    {
        QFETCH(int, graphType);
        QFETCH(QVector<double>, values);
        Rig rig;
        rig.view.setGraphType(graphType);
        Graph *graph = rig.graphs({ChartDSrcReader::DOUBLE}).front();
        rig.window(Interval::Hour, at(8));
        // The reference curve, set on blocks that all have values.
        QVector<QPair<QDateTime, double>> list;
        for (int i = 0; i < values.size(); ++i)
            list.append({at(9 + i), 1});
        auto data = blocks(list);
        for (int i = 0; i < values.size(); ++i) {
            // The averages are all 1, so the values under test reach the curve only through the
            // baseline. A NaN leaves it unset.
            if (!std::isnan(values[i]))
                data->timeBlocks[i]->data->baseline = new Quor::Ferlo::QValueShell<qreal>(values[i]);
        }
        graph->setBlocks(data.data(), 3600000, Channel::UPPER);
        // The block without a baseline still gives a point, an invalid one, so the empty geometry
        // in the last row is not caused by missing points.
        QCOMPARE(int(graph->points().size()), values.size());
        rig.view.updateGeometry();
        GraphSGNode node;
        // A node on the stack is filled directly, so the geometry can be counted without a window
        // or a renderer.
        graph->updateNode(&node);
        QTEST(node.lineGeometry()->vertexCount(), "line");
        QTEST(node.fillGeometry()->vertexCount(), "fill");
    }

    // A day of 100 points per pixel column draws a few vertices per column
    // that keep every one-point spike and the value range; an hour of the
    // same points (four per column) draws every point.
    void thinnedGeometry()
    {
        Rig rig;
        rig.view.setGraphType(0);
        Graph *graph = rig.graphs({ChartDSrcReader::DOUBLE}).front();
        rig.window(Interval::Day, at(0));
        const int n = 40000;
        // 40,000 points in a day lie 2,160 ms apart, and 400 columns get 100 points each.
        const qint64 stepMs = 86400000 / n;
        QVector<QPair<QDateTime, double>> list;
        QVector<int> spikes;
        for (int i = 0; i < n; ++i) {
            double v = 20 + std::sin(i / 3.0);
            if (i % 3989 == 7) {
                // The spikes leave the wave of 19 to 21 far behind: odd indexes go up by 30 and
                // even ones down, for example 7 up and 3996 down. Losing one would show in the
                // list of spikes even if the overall range still matched.
                v += i % 2 ? 30 : -30;
                spikes << i;
            }
            list.append({at(0).addMSecs(stepMs * i), v});
        }
        graph->setBlocks(blocks(list).data(), stepMs, Channel::AVERAGE);
        rig.view.updateGeometry();
        const auto lineOf = [&](bool everyPoint) {
            // The flag is set on each call, so the result does not depend on an earlier call or on
            // the order in which a comparison evaluates its two sides.
            rig.view.setDrawsEveryPoint(everyPoint);
            GraphSGNode node;
            graph->updateNode(&node);
            const QSGGeometry::Point2D *v = node.lineGeometry()->vertexDataAsPoint2D();
            QVector<QPointF> out;
            for (int i = 0; i < node.lineGeometry()->vertexCount(); ++i)
                out << QPointF(v[i].x, v[i].y);
            return out;
        };
        const QVector<QPointF> every = lineOf(true);
        const QVector<QPointF> thinned = lineOf(false);
        // n points make n - 1 segments of two vertices each, 79,998 here.
        QCOMPARE(every.size(), 2 * (n - 1));
        // The limit allows ten segments per column: 2 * 10 * 400 is 8,000 vertices, about a tenth
        // of the full curve.
        QVERIFY2(thinned.size() <= 2 * 10 * 400, qPrintable(QString::number(thinned.size())));
        const auto range = [](const QVector<QPointF> &points) {
            const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                         [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
            return qMakePair(low->y(), high->y());
        };
        QCOMPARE(range(thinned), range(every));
        // In the full curve point i is the first vertex of segment i and so stands at index 2 * i.
        // The thinned curve has to contain that very vertex, which means thinning picks points and
        // does not average them.
        for (const int i : spikes)
            QVERIFY2(thinned.contains(every[2 * i]), qPrintable(QString::number(i)));

        // The same points are kept and only the window changes, so the choice between thinning and
        // drawing all of them has to follow the window.
        rig.window(Interval::Hour, at(8));
        QCOMPARE(lineOf(false), lineOf(true));
    }

    // A third graph rebuilds all graph nodes; a colour change keeps them.
    void nodesRebuiltOnCount()
    {
        ChartSGNode root;
        root.setGraphCount(2);
        // The flag serves as a mark: a node built anew does not carry it, so its presence tells
        // whether a node was kept.
        for (int i = 0; i < 2; ++i)
            root.graphNode(i)->setFlag(QSGNode::UsePreprocess);
        root.setGraphCount(2);
        QVERIFY(root.graphNode(0)->flags() & QSGNode::UsePreprocess);
        root.setGraphCount(3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!(root.graphNode(i)->flags() & QSGNode::UsePreprocess));

        root.updateFrame(QRectF(0, 0, 400, 200), nullptr, nullptr, Qt::gray);
        // Null tick lists are allowed and give an empty grid.
        QCOMPARE(root.gridGeometry()->vertexCount(), 0);
        std::vector<AxisPoint> ticks(3);
        root.updateFrame(QRectF(0, 0, 400, 200), &ticks, &ticks, Qt::gray);
        // Each tick is a line of two vertices: three ticks on each of two axes make twelve.
        QCOMPARE(root.gridGeometry()->vertexCount(), 12);
        root.setClipRect(QRect(QPoint(0, -1), QPoint(199, 200)));
        // A QRect built from two corners includes both: columns 0 to 199 are 200 wide and rows -1
        // to 200 are 202 high. The conversion has to keep these sizes and not subtract the
        // corners.
        QCOMPARE(root.clipRect(), QRectF(0, -1, 200, 202));
    }

    // The raw export saves a non-empty answer where the user chose and
    // reports an empty one.
    void rawExport()
    {
        // The variable is static so that the chooser can read it without capturing anything.
        static QString target;
        QTemporaryDir dir;
        target = dir.filePath("history.csv");
        setSaveFileChooser([](QDir *, const QString &, const QString &) { return target; });
        Rig rig;
        ChartAssistant *assistant = rig.assistant(ChartDSrcReader::DOUBLE);
        assistant->setRawSource(new RawDBDataSource(assistant));
        ChartExport exporter;
        QSignalSpy empty(&exporter, &ChartExport::empty);
        QSignalSpy finished(&exporter, &ChartExport::finished);
        exporter.request(assistant, at(8), at(12));
        QVERIFY(exporter.waiting());
        // Called by hand, this plays the part of the arriving answer. It ends the wait, so the
        // next export needs a new request.
        assistant->getMailData(QString());
        QCOMPARE(empty.size(), 1);
        QVERIFY(!exporter.waiting());

        exporter.request(assistant, at(8), at(12));
        // The degree sign is outside ASCII, so reading the file back as UTF-8 below also checks
        // the encoding it was written in.
        assistant->getMailData(QStringLiteral("time;value\n08:00;\u00b0C 21\n"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("time;value\n08:00;\u00b0C 21\n"));
        // An answer after the export finished is not saved again.
        assistant->getMailData(QStringLiteral("late"));
        QCOMPARE(finished.size(), 1);
        // The chooser is global and its path points into a directory that is removed at the end of
        // this slot, so it is reset here.
        setSaveFileChooser(nullptr);
    }
};

#include "support/testmain.h"
// The moc file is included after this line because a Q_OBJECT class defined in a source file needs
// its generated code in the same unit.
PAVIK_TEST_MAIN(TestCharts)
#include "tst_charts.moc"
