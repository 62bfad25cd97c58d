// The chart view drawn on the Xvfb display (llvmpipe) under the render loop
// the environment names: a line of doubles and steps of percents over
// scripted blocks, grabbed and probed for the line colour, the fading fill
// and the reveal clip.
#include "engine/charts/chartview.h"
#include "logic/entities/history/chartassistant.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QtTest>

using namespace Quor::Ferlo::Engine::Charts;
using namespace Quor::Ferlo::Logic::Entities;
namespace Bam = Quor::Ferlo::Bam;

namespace {

const QDate renderDay(2024, 5, 14);

// Blocks stepMs apart from midnight; a NaN is a block without a value. A
// valid tail time adds the newest value there.
QSharedPointer<Bam::TimeBlocks> series(const QVector<double> &values, qint64 stepMs = 3600000,
                                       const QDateTime &tail = QDateTime(), double last = 0)
{
    QJsonArray array;
    for (int i = 0; i < values.size(); ++i) {
        QJsonObject data{{"len", 1}, {"num", 1}};
        if (!std::isnan(values[i]))
            data.insert("avg", values[i]);
        array.append(QJsonObject{{"time", QDateTime(renderDay, QTime(0, 0)).addMSecs(stepMs * i).toString(Qt::ISODateWithMs)},
                                 {"data", data}});
    }
    QJsonObject object{{"timeBlocks", array}};
    if (tail.isValid())
        object.insert("tailBlock", QJsonObject{{"time", tail.toString(Qt::ISODateWithMs)}, {"last", last}});
    auto blocks = QSharedPointer<Bam::TimeBlocks>::create();
    blocks->fill(object);
    return blocks;
}

// One view of the window, a day of scripted hourly values of one type.
ChartView *addView(QQuickItem *parent, QObject *owner, const QRectF &rect, ChartDSrcReader::Type type,
                   int graphType, const QColor &colour, const QVector<double> &values, qint64 stepMs = 3600000)
{
    auto *view = new ChartView(parent);
    view->setPosition(rect.topLeft());
    view->setSize(rect.size());
    view->setGraphType(graphType);
    view->setLineColor(Qt::transparent);
    view->setInterval(renderDay, renderDay);
    auto *assistant = new ChartAssistantTmpl<DoubleDS>(owner, nullptr, -1, 0, QString());
    assistant->setChartSource(new DoubleDS(assistant, {type, 1, QString()}));
    view->setAssistants({assistant});
    view->show(0, Channel::AVERAGE, colour);
    view->graphs().front()->setBlocks(series(values, stepMs).data(), stepMs, Channel::AVERAGE);
    view->updateGeometry();
    return view;
}

} // namespace

class TestChartRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        window.setColor(Qt::white);
        window.resize(820, 420);
        QVector<double> wave;
        for (int i = 0; i <= 24; ++i)
            wave << 20 + 5 * std::sin(i / 4.0);
        line = addView(window.contentItem(), &owner, QRectF(10, 10, 400, 400), ChartDSrcReader::DOUBLE, 0,
                       QColor(0, 0, 255), wave);
        steps = addView(window.contentItem(), &owner, QRectF(410, 10, 400, 400), ChartDSrcReader::PERCENT, 1,
                        QColor(255, 0, 0), QVector<double>(25, 100));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void cleanupTestCase()
    {
        delete line;
        delete steps;
    }

    void linesAndFill()
    {
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT((image = window.grabWindow()).pixelColor(610, 210).green() < 250, 10000);
        image.save(QDir(QCoreApplication::applicationDirPath()).filePath("chart_render.png"));

        // The blue line crosses the middle column of the line view.
        bool found = false;
        for (int y = 10; y < 410 && !found; ++y)
            found = image.pixelColor(210, y) == QColor(0, 0, 255);
        QVERIFY2(found, "no pixel of the line colour");

        // The percent fill at mid-height: alpha 128 fades to about 0.126
        // there, which lets 0.874 of the white background through.
        const QColor fill = image.pixelColor(610, 210);
        QCOMPARE(fill.red(), 255);
        const double alpha = 1.0 - fill.greenF();
        QVERIFY2(std::abs(alpha - 0.126) < 0.015, qPrintable(QString::number(alpha)));
        QCOMPARE(fill.green(), fill.blue());
        // Stronger towards the top, nothing at the bottom edge.
        QVERIFY(image.pixelColor(610, 50).green() < fill.green());
        QVERIFY(image.pixelColor(610, 408).green() > 250);
    }

    // Half way through the reveal nothing is drawn right of the middle.
    void revealClip()
    {
        steps->setRevealClock([] { return qint64(250); });
        steps->startExpand();
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT((image = window.grabWindow()).pixelColor(710, 210) == QColor(Qt::white), 10000);
        QVERIFY(image.pixelColor(510, 210).green() < 240);
        QCOMPARE(image.pixelColor(608, 210), image.pixelColor(510, 210));
        QCOMPARE(image.pixelColor(612, 210), QColor(Qt::white));
        steps->setRevealClock([] { return qint64(500); });
        steps->Update();
        QTRY_VERIFY_WITH_TIMEOUT(window.grabWindow().pixelColor(710, 210) != QColor(Qt::white), 10000);
    }

    // Many points per pixel column, with one-point peaks and dips and a gap:
    // the thinned curve reaches the same rows in every column as every point
    // drawn (a wide line's end row may move by one), and the fill and the
    // background are the same away from the line.
    void thinnedColumnsDrawAlike_data()
    {
        QTest::addColumn<int>("graphType");
        QTest::newRow("line") << 0;
        QTest::newRow("steps") << 1;
    }
    void thinnedColumnsDrawAlike()
    {
        QFETCH(int, graphType);
        // 37 points per column of the 400 pixels; every 1,001st point is a
        // peak or a dip, a gap of 300 points in the middle.
        QVector<double> values;
        for (int i = 0; i < 14800; ++i) {
            double v = 20 + 5 * std::sin(i / 900.0) + 0.3 * std::sin(i / 3.0);
            if (i % 1001 == 500)
                v += (i / 1001) % 2 ? 6 : -6;
            values << (i >= 7000 && i < 7300 ? qQNaN() : v);
        }
        const qint64 stepMs = 86400000 / values.size();
        QQuickWindow pair;
        pair.setColor(Qt::white);
        pair.resize(820, 420);
        QObject owners;
        ChartView *every = addView(pair.contentItem(), &owners, QRectF(10, 10, 400, 400), ChartDSrcReader::DOUBLE,
                                   graphType, QColor(0, 0, 255), values, stepMs);
        every->setDrawsEveryPoint(true);
        ChartView *thinned = addView(pair.contentItem(), &owners, QRectF(410, 10, 400, 400), ChartDSrcReader::DOUBLE,
                                     graphType, QColor(0, 0, 255), values, stepMs);
        pair.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pair));
        QImage image;
        const auto drawn = [](const QImage &image, int x) {
            for (int y = 10; y < 410; ++y) {
                if (image.pixelColor(x, y) == QColor(0, 0, 255))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(image = pair.grabWindow(), 210) && drawn(image, 610), 10000);
        const QImage left = image.copy(10, 10, 400, 400);
        const QImage right = image.copy(410, 10, 400, 400);
        const QRgb blue = qRgb(0, 0, 255);
        const auto isLine = [](const QImage &image, int x, int y) {
            return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) == qRgb(0, 0, 255);
        };
        int lines = 0;
        QStringList faults;
        for (int x = 0; x < 400; ++x) {
            int top[2] = {-1, -1};
            int bottom[2] = {-1, -1};
            for (int y = 0; y < 400; ++y) {
                for (int side = 0; side < 2; ++side) {
                    if ((side ? right : left).pixel(x, y) != blue)
                        continue;
                    if (top[side] < 0)
                        top[side] = y;
                    bottom[side] = y;
                }
                lines += left.pixel(x, y) == blue;
                bool nearLine = false;
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy)
                        nearLine = nearLine || isLine(left, x + dx, y + dy) || isLine(right, x + dx, y + dy);
                }
                if (left.pixel(x, y) != right.pixel(x, y) && !nearLine)
                    faults << QStringLiteral("(%1,%2) %3/%4").arg(x).arg(y).arg(left.pixelColor(x, y).name(),
                                                                              right.pixelColor(x, y).name());
            }
            if ((top[0] < 0) != (top[1] < 0) || std::abs(top[0] - top[1]) > 1 || std::abs(bottom[0] - bottom[1]) > 1)
                faults << QStringLiteral("column %1: rows %2-%3/%4-%5").arg(x).arg(top[0]).arg(bottom[0]).arg(top[1]).arg(bottom[1]);
        }
        if (!faults.isEmpty())
            image.save(QDir(QCoreApplication::applicationDirPath()).filePath("chart_thinned.png"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(' ')));
        // The line is there at all: more than one pixel per column.
        QVERIFY2(lines > 400, qPrintable(QString::number(lines)));
        delete every;
        delete thinned;
    }

    // Steps over half a day ending in a point that is invalid or below
    // every earlier value: no curve pixel falls under the lowest drawn
    // value to the view's bottom edge (the lowest value sits 5 % above it),
    // and the newest valid value is drawn inside the view.
    void newestStepStaysInView_data()
    {
        QTest::addColumn<double>("newest");
        QTest::newRow("invalid") << qQNaN();
        QTest::newRow("lowest") << 14.0;
    }
    void newestStepStaysInView()
    {
        QFETCH(double, newest);
        QVector<double> values;
        for (int i = 0; i < 12; ++i)
            values << 20 + 3 * std::sin(i / 2.0);
        values << newest;
        QQuickWindow steps;
        steps.setColor(Qt::white);
        steps.resize(420, 420);
        QObject owners;
        ChartView *view = addView(steps.contentItem(), &owners, QRectF(10, 10, 400, 400), ChartDSrcReader::DOUBLE, 1,
                                  QColor(0, 0, 255), values);
        steps.show();
        QVERIFY(QTest::qWaitForWindowExposed(&steps));
        const auto isLine = [](const QImage &image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 255); };
        QImage image;
        const auto drawn = [&isLine](const QImage &image) {
            for (int y = 10; y < 410; ++y) {
                if (isLine(image, 110, y))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(image = steps.grabWindow()), 10000);
        int lowest = -1;
        int newestColumn = -1;
        for (int x = 10; x < 410; ++x) {
            for (int y = 10; y < 410; ++y) {
                if (!isLine(image, x, y))
                    continue;
                lowest = std::max(lowest, y);
                newestColumn = std::max(newestColumn, x);
            }
        }
        if (lowest >= 400)
            image.save(QDir(QCoreApplication::applicationDirPath()).filePath("chart_newest_step.png"));
        QVERIFY2(lowest < 400, qPrintable(QStringLiteral("curve down to row %1").arg(lowest)));
        // The newest valid value holds to, or starts at, 12:00: the middle column.
        QVERIFY2(std::abs(newestColumn - 210) <= 3, qPrintable(QString::number(newestColumn)));
        if (!std::isnan(newest)) {
            const int newestRow = 10 + int(view->yForValue(newest, Graph::Type::DOUBLE));
            QVERIFY2(std::abs(lowest - newestRow) <= 2, qPrintable(QStringLiteral("%1/%2").arg(lowest).arg(newestRow)));
        }
        delete view;
    }

    // A day of steps whose newest value arrives every second: a value that
    // moves no pixel (a second later, 400 pixels for the day) draws no
    // frame; one that moves the step does.
    void valueMovingNoPixelDrawsNoFrame()
    {
        QQuickWindow steps;
        steps.setColor(Qt::white);
        steps.resize(420, 420);
        QObject owners;
        const QVector<double> values{20, 22, 21, 23, 22, 20, 21, 22};
        ChartView *view = addView(steps.contentItem(), &owners, QRectF(10, 10, 400, 400), ChartDSrcReader::DOUBLE, 1,
                                  QColor(0, 0, 255), values);
        Graph *graph = view->graphs().front();
        const QDateTime newest = QDateTime(renderDay, QTime(8, 30));
        const auto arrive = [&](const QDateTime &time, double value) {
            graph->setBlocks(series(values, 3600000, time, value).data(), 3600000, Channel::AVERAGE);
            view->updateGeometry();
        };
        arrive(newest, 21);
        steps.show();
        QVERIFY(QTest::qWaitForWindowExposed(&steps));
        const auto blueAt = [](const QImage &image, int x) {
            for (int y = 10; y < 410; ++y) {
                if (image.pixel(x, y) == qRgb(0, 0, 255))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(blueAt(steps.grabWindow(), 100), 10000);
        const QImage before = steps.grabWindow();

        QSignalSpy swapped(&steps, &QQuickWindow::frameSwapped);
        QSignalSpy synced(&steps, &QQuickWindow::afterSynchronizing);
        for (int second = 1; second <= 3; ++second) {
            synced.clear();
            arrive(newest.addSecs(second), 21);
            // The paint step ran and found nothing to draw.
            QVERIFY(synced.wait(10000));
        }
        QTest::qWait(300);
        QCOMPARE(swapped.size(), 0);
        QCOMPARE(steps.grabWindow(), before);

        // A value two degrees up moves the newest step.
        arrive(newest.addSecs(4), 23);
        QVERIFY(swapped.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(steps.grabWindow() != before, 10000);
        delete view;
    }

private:
    QObject owner;
    QQuickWindow window;
    ChartView *line = nullptr;
    ChartView *steps = nullptr;
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestChartRender)
#include "tst_chartrender.moc"
