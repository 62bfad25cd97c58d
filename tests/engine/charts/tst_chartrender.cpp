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

const QDate day(2024, 5, 14);

QSharedPointer<Bam::TimeBlocks> hourly(const QVector<double> &values)
{
    QJsonArray array;
    for (int i = 0; i < values.size(); ++i) {
        const QJsonObject data{{"len", 1}, {"num", 1}, {"avg", values[i]}};
        array.append(QJsonObject{{"time", QDateTime(day, QTime(0, 0)).addSecs(3600 * i).toString(Qt::ISODateWithMs)},
                                 {"data", data}});
    }
    auto blocks = QSharedPointer<Bam::TimeBlocks>::create();
    blocks->fill(QJsonObject{{"timeBlocks", array}});
    return blocks;
}

// One view of the window, a day of scripted hourly values of one type.
ChartView *addView(QQuickItem *parent, QObject *owner, const QRectF &rect, ChartDSrcReader::Type type,
                   int graphType, const QColor &colour, const QVector<double> &values)
{
    auto *view = new ChartView(parent);
    view->setPosition(rect.topLeft());
    view->setSize(rect.size());
    view->setGraphType(graphType);
    view->setLineColor(Qt::transparent);
    view->setInterval(day, day);
    auto *assistant = new ChartAssistantTmpl<DoubleDS>(owner, nullptr, -1, 0, QString());
    assistant->setChartSource(new DoubleDS(assistant, {type, 1, QString()}));
    view->setAssistants({assistant});
    view->show(0, Channel::AVERAGE, colour);
    view->graphs().front()->setBlocks(hourly(values).data(), 3600000, Channel::AVERAGE);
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

private:
    QObject owner;
    QQuickWindow window;
    ChartView *line = nullptr;
    ChartView *steps = nullptr;
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestChartRender)
#include "tst_chartrender.moc"
