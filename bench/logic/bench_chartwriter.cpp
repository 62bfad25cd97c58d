// A chart writer's data path: 1,000,000 samples arriving as candle answers
// (1,000 answers of 1,000 blocks, in time order, as JSON objects) merged
// into one writer, then 100,000 live values, then one full read of the
// blocks; measured next to writing and reading the same samples as raw
// binary in the same run (QDataStream: a candle's time, length, sample
// count and value, as the writer keeps them; a live value's time and
// value). Target: at most twice the raw binary path. Reported, not asserted.
//
//   bench_chartwriter [answers]
#include "app/processsetup.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/history/ichartview.h"
#include "synchronizer/ikiromanager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Logic::Entities;

namespace {

// A smaller run ("bench_chartwriter 50") suits callgrind; its instruction
// counts are steadier than times on a busy machine.
int answers = 1000;
constexpr int perAnswer = 1000;
constexpr int liveValues = 100000;

class View : public QObject, public IChartView
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IChartView)
public:
    QDateTime fvd() const override { return start; }
    QDateTime lvd() const override { return start.addSecs(14400); }
    double spanSecs() const override { return 14400; }
    double viewWidth() const override { return 700; }
    void showCurrentPeriod() override {}
    QDateTime start;
signals:
    void graphMoved(bool, bool);
    void intervalChanged(bool);
};

QVector<QJsonObject> makeAnswers(const QDateTime &origin)
{
    QVector<QJsonObject> list;
    list.reserve(answers);
    for (int a = 0; a < answers; ++a) {
        QJsonArray blocks;
        for (int b = 0; b < perAnswer; ++b) {
            const int i = a * perAnswer + b;
            blocks.append(QJsonObject{{"time", origin.addSecs(i).toString(Qt::ISODateWithMs)},
                                      {"data", QJsonObject{{"len", 1}, {"num", 1}, {"avg", double(i % 500)}}}});
        }
        // As an answer arrives: parsed from its bytes, one compact object.
        const QByteArray text = QJsonDocument(QJsonObject{{"timeBlocks", blocks}}).toJson(QJsonDocument::Compact);
        list.append(QJsonDocument::fromJson(text).object());
    }
    return list;
}

// Kept out of main so a profile shows each path on its own.
Q_NEVER_INLINE double ours(const QVector<QJsonObject> &list, const QDateTime &origin, double *sum)
{
    QObject requester;
    auto *chart = new ChartAssistantTmpl<DoubleDS>(&requester, nullptr, -1, 0, QString());
    auto *reader = new DoubleDS(chart, {ChartDSrcReader::DOUBLE, 2, QString()});
    chart->setChartSource(reader);
    View view;
    view.start = origin;
    ChartDSrcWriter *writer = reader->addView(&view);
    writer->startLive();

    // Live values arrive stamped; making the stamps is not the writer's work.
    const QDateTime live = origin.addSecs(answers * perAnswer);
    QVector<QDateTime> stamps;
    stamps.reserve(liveValues);
    for (int i = 0; i < liveValues; ++i)
        stamps.append(live.addMSecs(i * 100));

    QElapsedTimer timer;
    timer.start();
    for (const QJsonObject &answer : list)
        reader->updateHistory(answer, origin, QUuid());
    for (int i = 0; i < liveValues; ++i)
        reader->updateCurrent({double(i % 300), true}, stamps.at(i), false);
    double total = 0;
    const ChartBlocks &blocks = writer->blocks();
    const ChartSpan<quint8> flags = blocks.flags();
    const ChartSpan<double> values = blocks.values(ChartBlocks::Avg);
    for (int i = 0; i < values.size(); ++i) {
        if (flags[i] & ChartBlocks::bit(ChartBlocks::Avg))
            total += values[i];
    }
    *sum = total;
    return timer.nsecsElapsed() / 1e6;
}

Q_NEVER_INLINE double baseline(const QDateTime &origin, double *sum)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        const qint64 start = origin.toMSecsSinceEpoch();
        for (int i = 0; i < answers * perAnswer; ++i)
            out << qint64(start + i * 1000) << qint32(1) << qint32(1) << double(i % 500);
        for (int i = 0; i < liveValues; ++i)
            out << qint64(start + qint64(answers) * perAnswer * 1000 + i * 100) << double(i % 300);
    }
    QDataStream in(bytes);
    double total = 0;
    for (int i = 0; i < answers * perAnswer; ++i) {
        qint64 time = 0;
        qint32 len = 0;
        qint32 num = 0;
        double value = 0;
        in >> time >> len >> num >> value;
        total += value;
    }
    while (!in.atEnd()) {
        qint64 time = 0;
        double value = 0;
        in >> time >> value;
        total += value;
    }
    *sum = total;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    Quor::Ferlo::setUpProcess(); // as the program starts
    QCoreApplication app(argc, argv);
    if (argc > 1)
        answers = qMax(1, QByteArray(argv[1]).toInt());
    const QDateTime origin(QDate(2024, 1, 1), QTime(0, 0));
    const QVector<QJsonObject> list = makeAnswers(origin);
    double oursSum = 0;
    double rawSum = 0;
    const double raw = baseline(origin, &rawSum);
    const double writer = ours(list, origin, &oursSum);
    std::printf("chart writer merge: %.1f ms ours, %.1f ms raw binary, ratio %.2f (sums %.0f %.0f)\n", writer, raw,
                writer / raw, oursSum, rawSum);
    return 0;
}

#include "bench_chartwriter.moc"
