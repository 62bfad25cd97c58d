// The chart view against a Qt Charts line series, one run on the display
// the environment gives (Xvfb with llvmpipe in scripts/bench.sh): 1,000,000
// points in one window; the time from handing the points over to the first
// finished frame, and the median frame while the window slides.
#include "app/processsetup.h"
#include "engine/charts/chartview.h"
#include "logic/entities/history/chartassistant.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine::Charts;

namespace {

constexpr int pointCount = 1000000;
constexpr int slideFrames = 30;
const QDate day(2024, 5, 14);
// Integer division: 86.4 becomes 86 ms, so the million points end about 400 seconds before
// midnight.
const qint64 stepMs = 86400000LL / pointCount;

// A slow wave of 5 and a fast one of 1 around 20 stay within 14 to 26, inside the baseline's fixed
// axis of 10 to 30. The fast wave repeats every 44 points or so, many times within one of the 800
// pixel columns, which hold about 1,250 points each.
double valueAt(int i)
{
    return 20 + 5 * std::sin(i / 20000.0) + std::sin(i / 7.0);
}

// Runs change, then waits until the window has shown a frame; milliseconds.
double frameAfter(QQuickWindow &window, const std::function<void()> &change)
{
    // The queued connection matters: frameSwapped may come from the render thread, and a quit()
    // that arrived before exec() would be lost. Queued, it waits for the loop to run.
    QEventLoop loop;
    const auto done = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit,
                                       Qt::QueuedConnection);
    // Ends the wait after two minutes without a frame; the caller then gets roughly 120,000 ms,
    // not an error value. With the loop as context, the timer cannot fire into a later call.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    change();
    // Asks for a redraw even when the change itself requested none, since otherwise no frame might
    // follow.
    window.update();
    loop.exec();
    QObject::disconnect(done);
    return timer.nsecsElapsed() / 1e6;
}

// Takes the upper of the two middle values for an even count: of 30 frames, the 16th smallest. No
// values give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QSharedPointer<Bam::TimeBlocks> blocks()
{
    auto result = QSharedPointer<Bam::TimeBlocks>::create();
    result->timeBlocks.reserve(pointCount);
    const QDateTime start(day, QTime(0, 0));
    for (int i = 0; i < pointCount; ++i) {
        auto *block = new Bam::TimeBlock;
        // The product is 64-bit, and the last point lies at 999,999 * 86 = 85,999,914 ms, still
        // within the day.
        block->time = start.addMSecs(i * stepMs);
        block->data = new Bam::TimeBlockData;
        block->data->len = 1;
        block->data->num = 1;
        block->data->avg = new QValueShell<qreal>(valueAt(i));
        result->timeBlocks.append(QSharedDataPointer<Bam::TimeBlock>(block));
    }
    return result;
}

// Milliseconds; both stay 0 when the baseline's chart cannot be built.
struct Result
{
    double first = 0;
    double slide = 0;
};

Result ours(const QSharedPointer<Bam::TimeBlocks> &data)
{
    QQuickWindow window;
    window.resize(800, 400);
    QObject owner;
    auto *view = new ChartView(window.contentItem());
    view->setSize(QSizeF(800, 400));
    view->setGraphType(0);
    view->setLineColor(Qt::gray);
    view->setInterval(day, day);
    auto *assistant = new Logic::Entities::ChartAssistantTmpl<Logic::Entities::DoubleDS>(&owner, nullptr, -1, 0, QString());
    assistant->setChartSource(new Logic::Entities::DoubleDS(assistant, {Logic::Entities::ChartDSrcReader::DOUBLE, 1, QString()}));
    view->setAssistants({assistant});
    view->show(0, Channel::AVERAGE, Qt::red);
    window.show();
    // An empty frame first, so that showing the window and setting up the scene are not charged to
    // the points.
    frameAfter(window, [] {});
    Graph *graph = view->graphs().front();
    Result r;
    r.first = frameAfter(window, [&] {
        graph->setBlocks(data.data(), stepMs, Channel::AVERAGE);
        view->updateGeometry();
    });
    std::vector<double> frames;
    // Read once before sliding, so each position is start plus k minutes and no error adds up. The
    // baseline slides by the same 60 seconds per frame.
    const QDateTime start = view->fvd();
    for (int k = 1; k <= slideFrames; ++k)
        frames.push_back(frameAfter(window, [&] { view->setFirstVisible(start.addSecs(60 * k)); }));
    r.slide = median(frames);
    // Deleted while the window and the owner still exist; both go when the function returns.
    delete view;
    return r;
}

Result qtCharts()
{
    QQuickWindow window;
    window.resize(800, 400);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Axis and points count in seconds from midnight, so the range of 86400 shows one day, like
    // the interval set on our view.
    component.setData("import QtQuick 2.15\nimport QtCharts 2.3\n"
                      "ChartView { width: 800; height: 400; legend.visible: false\n"
                      "  ValueAxis { id: ax; objectName: 'axisX'; min: 0; max: 86400 }\n"
                      "  ValueAxis { id: ay; min: 10; max: 30 }\n"
                      "  LineSeries { objectName: 'series'; axisX: ax; axisY: ay; color: 'red' } }",
                      QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return {};
    }
    // Sets the visual parent only; the object from create() still belongs to this function, hence
    // the delete at the end.
    root->setParentItem(window.contentItem());
    auto *series = qobject_cast<QtCharts::QXYSeries *>(root->findChild<QObject *>("series"));
    auto *axis = qobject_cast<QtCharts::QValueAxis *>(root->findChild<QObject *>("axisX"));
    if (!series || !axis)
        return {};
    window.show();
    frameAfter(window, [] {});
    // Filled before the clock starts, as the blocks for our view are; the timed step only hands
    // the points over.
    QVector<QPointF> points;
    points.reserve(pointCount);
    for (int i = 0; i < pointCount; ++i)
        points.append(QPointF(i * stepMs / 1000.0, valueAt(i)));
    Result r;
    r.first = frameAfter(window, [&] { series->replace(points); });
    std::vector<double> frames;
    for (int k = 1; k <= slideFrames; ++k)
        frames.push_back(frameAfter(window, [&] { axis->setRange(60.0 * k, 86400 + 60.0 * k); }));
    r.slide = median(frames);
    delete root;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    Quor::Ferlo::setUpProcess(); // as the program starts
    // Qt Charts draws through widgets' graphics scene.
    QApplication app(argc, argv);
    Engine::Charts::registerChartViewTypes();
    // Built once outside both measurements. The two charts run one after the other, each in a
    // window that is gone before the next opens.
    const auto data = blocks();
    const Result a = ours(data);
    const Result b = qtCharts();
    std::printf("chart first frame, 1,000,000 points: ours %.1f ms, Qt Charts %.1f ms\n", a.first, b.first);
    std::printf("chart sliding frame, 1,000,000 points (median of %d): ours %.2f ms, Qt Charts %.2f ms\n", slideFrames,
                a.slide, b.slide);
    return 0;
}
