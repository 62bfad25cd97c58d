// Chart history: the writer's requests, attribution and live tail against a
// fake view and a pinned clock; the reader's views; the assistant's
// transports and storage against a recording session; the value kinds.
#include "charttesting.h"
#include "entitytesting.h"

#include "app/monotonicclock.h"
#include "bam/history/cvsstring.h"
#include "logic/entities/history/chartassistant.h"
#include "zenkot/atomdata.h"
#include "zenkot/itemfactories.h"
#include "support/messagecapture.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace EntityTesting;
using namespace ChartTesting;

namespace {

const QDate today(2024, 5, 14);

QDateTime chartAt(int hour, int minute = 0, int second = 0, const QDate &date = today)
{
    return QDateTime(date, QTime(hour, minute, second));
}

QString stamp(const QDateTime &time)
{
    return time.toString(Qt::ISODateWithMs);
}

// Installs options for the test's lifetime.
struct OptionsScope
{
    explicit OptionsScope(const EntityOptions &options)
    {
        EntityOptions::setProvider([options] { return options; });
    }
    // Clears the provider instead of putting back the one init() installed, so a test that uses a
    // scope has to keep it to its end.
    ~OptionsScope() { EntityOptions::setProvider(nullptr); }
};

EntityOptions itemOptions(bool chartKey = true)
{
    EntityOptions options;
    options.useInternalChartKey = chartKey;
    return options;
}

// A lamp that can be charted: its assistants read doubles and post on variable 9.
class ChartedLight : public TestLight, public IChartAssistantMgr
{
public:
    static constexpr int chartClass = 1010010;

    using TestLight::TestLight;
    ChartAssistant *assistant(QObject *requester) override { return storage.assistant(requester, this, tag); }
    ChartAssistant *createAssistant(QObject *parent) override
    {
        // The index and the tag are handed over here, so a test that sets them must do so before
        // it first asks for the assistant.
        auto *chart = new ChartAssistantTmpl<DoubleDS>(parent, this, variableIndex, chartClass, tag);
        chart->setChartSource(new DoubleDS(chart, {ChartDSrcReader::DOUBLE, 2, QString()}));
        chart->setRawSource(new RawDBDataSource(chart));
        chart->bind(nullptr);
        return chart;
    }

    ChartAssistantStorage storage;
    // With -1 there is no variable to post on, and requests go out as items even where the project
    // would use the framed form.
    int variableIndex = -1;
    // Null by default, which is not the same as empty: a null tag is left out of a saved address,
    // an empty one is written.
    QString tag;
};

// The id 0x12A is 298; it comes back in the addresses of the requests and, times 256 plus the
// index, in the key of the variable.
QExplicitlySharedDataPointer<Bam::Enginery> lightRecord()
{
    return record<Bam::Enginery>(entityJson(0x12A, "SwitchingLight", "Lamp"));
}

// The requests the session received, as JSON.
QJsonObject requestOf(const RecordingManager &manager, int i)
{
    // A payload of another kind gives an empty object, so the comparison that follows fails with a
    // readable message instead of reading a wrong type.
    const auto *payload = dynamic_cast<const Zenkot::AtomData<QJsonObject> *>(manager.sent.at(i)->data());
    return payload ? payload->value : QJsonObject();
}

QJsonObject block(const QDateTime &time, double avg)
{
    return {{"time", stamp(time)}, {"data", QJsonObject{{"len", 1}, {"num", 1}, {"avg", avg}}}};
}

QJsonObject answer(const QVector<QJsonObject> &blocks, const QJsonObject &tail = {})
{
    QJsonArray list;
    for (const QJsonObject &b : blocks)
        list.append(b);
    QJsonObject object{{"timeBlocks", list}};
    if (!tail.isEmpty())
        object.insert("tailBlock", tail);
    return object;
}

// One text per stored block, such as "09:05:00=2". A block without data or average shows its time
// alone, which is how writerMerge tells it from a block with value 0.
QStringList times(const ChartDSrcWriter &writer)
{
    QStringList list;
    for (const auto &b : writer.timeBlocks()->timeBlocks) {
        QString text = b->time.toLocalTime().toString("HH:mm:ss");
        if (b->data && b->data->avg)
            text += QStringLiteral("=%1").arg(b->data->avg->value);
        list << text;
    }
    return list;
}

ChartValue live(const QDateTime &time, double value, bool valid = true)
{
    ChartValue v;
    v.setStamp(time, valid, false);
    v.value = value;
    return v;
}

// One lamp, its default assistant over doubles, and a 700 px view of four hours.
struct Rig
{
    // The manager is declared before the light that takes its address. The clock is pinned and
    // installed before the assistant and the writer are made, so neither can see the real time. By
    // default the view spans 08:00 to 12:00 with now at 10:30, so its right edge lies in the
    // future.
    explicit Rig(const QDateTime &now = chartAt(10, 30), const QDateTime &first = chartAt(8))
        : light(lightRecord().data(), {}, &manager), view(first, 14400, 700)
    {
        clock.pin(now);
        MonotonicClock::setInstance(&clock);
        chart = light.assistant(&requester);
        // From here on reader and writer belong to the default DoubleDS; a test that sets another
        // chart source must use that source's own writer.
        reader = chart->chartDS();
        writer = reader->addView(&view);
    }
    // Runs before the members are destroyed, so the global pointer is gone before the clock it
    // points to.
    ~Rig() { MonotonicClock::setInstance(nullptr); }

    QJsonObject lastRequest() const { return requestOf(manager, manager.sent.size() - 1); }

    MonotonicClock clock;
    RecordingManager manager;
    ChartedLight light;
    QObject requester;
    FakeView view;
    ChartAssistant *chart = nullptr;
    ChartDSrcReader *reader = nullptr;
    ChartDSrcWriter *writer = nullptr;
};

using Period = QPair<QDateTime, QDateTime>;

} // namespace

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so a provider cleared or replaced by one
    // test does not reach the next.
    void init() { EntityOptions::setProvider([] { return itemOptions(); }); }
    void cleanup() { EntityOptions::setProvider(nullptr); }

    // 700 px over 4 h: the sizes of the requests and the live start; a
    // slide one span back is covered, two spans back asks for the 16 h before
    // the covered period.
    void writerSizesRequests()
    {
        Rig rig;
        rig.writer->startLive();
        // 4 h in blocks of 144 s make 100 blocks, 7 px each. The 400 blocks asked for are then 400
        // * 144 s = 16 h, which gives 18:30 on the day before as the start.
        QCOMPARE(rig.writer->blockMs(), qint64(144000));
        QCOMPARE(rig.manager.sent.size(), 1);
        QCOMPARE(rig.manager.sent.first()->action, Zenkot::Action::run);
        QCOMPARE(rig.manager.sent.first()->address()->classId, ChartedLight::chartClass);
        const QJsonObject first = rig.lastRequest();
        QCOMPARE(first.value("algorithm").toString(), QStringLiteral("candles"));
        QCOMPARE(first.value("startTime").toString(), stamp(chartAt(18, 30, 0, today.addDays(-1))));
        QCOMPARE(first.value("endTime").toString(), stamp(chartAt(10, 30)));
        QCOMPARE(first.value("count").toInt(), 400);
        QCOMPARE(first.value("isOpen").toBool(), true);
        QCOMPARE(QUuid(first.value("key").toString()), rig.writer->key());

        // The first answer starts the tick of one pixel.
        QVERIFY(!rig.writer->isTicking());
        rig.reader->updateHistory(answer({block(chartAt(9), 5)}), chartAt(10, 30), QUuid());
        // 14 400 000 ms over 700 px is 20 571.4, cut to whole milliseconds.
        QCOMPARE(rig.writer->tickInterval(), 20571);
        QVERIFY(rig.writer->isTicking());

        // 04:00 to 08:00 lies inside the covered 18:30 to 10:30. The event loop is turned before
        // the count is checked, so a request made by a queued reaction would show.
        rig.view.moveTo(chartAt(4));
        QCoreApplication::processEvents();
        QCOMPARE(rig.manager.sent.size(), 1);

        // 00:00 to 04:00 is still covered too, yet a request goes out: the writer loads ahead of
        // the view. It asks up to 18:30, where the covered period starts, so nothing is fetched
        // twice.
        rig.view.moveTo(chartAt(0));
        QCoreApplication::processEvents();
        QCOMPARE(rig.manager.sent.size(), 2);
        const QJsonObject back = rig.lastRequest();
        QCOMPARE(back.value("startTime").toString(), stamp(chartAt(2, 30, 0, today.addDays(-1))));
        QCOMPARE(back.value("endTime").toString(), stamp(chartAt(18, 30, 0, today.addDays(-1))));
        QCOMPARE(back.value("count").toInt(), 400);
        QCOMPARE(back.value("isOpen").toBool(), false);
        // The covered period grows when the request is sent, not when it is answered. The two
        // stretches meet at 18:30 and are kept as one; awaiting is 1 because the first request has
        // been answered and this one has not.
        const auto covered = rig.writer->pending().last().covered;
        QCOMPARE(covered.size(), 1);
        QCOMPARE(covered.first(), Period(chartAt(2, 30, 0, today.addDays(-1)), chartAt(10, 30)));
        QCOMPARE(rig.writer->pending().last().awaiting, 1);
    }

    // A view whose window is not open asks around it, closed; a view of no
    // width or no span asks nothing and never folds its buffer.
    void writerDegenerateViews()
    {
        Rig closed;
        // This value's time becomes the end of the request, although the view reaches to 12:00 and
        // the clock stands at 10:30. The start, 20:00, is 12 h before the view's left edge.
        closed.reader->updateCurrent({7.0, true}, chartAt(9, 15), false);
        closed.writer->intervalChanged(false);
        QCOMPARE(closed.manager.sent.size(), 1);
        const QJsonObject request = closed.lastRequest();
        QCOMPARE(request.value("startTime").toString(), stamp(chartAt(20, 0, 0, today.addDays(-1))));
        QCOMPARE(request.value("endTime").toString(), stamp(chartAt(9, 15)));
        QCOMPARE(request.value("isOpen").toBool(), false);

        Rig empty;
        empty.view.span = 0;
        empty.writer->startLive();
        QCOMPARE(empty.writer->blockMs(), qint64(0));
        QVERIFY(empty.manager.sent.isEmpty());
        QCOMPARE(empty.writer->pending().first().awaiting, 1);
        for (int s = 0; s < 3; ++s)
            empty.writer->updateCurrent(live(chartAt(10, 30, s), s));
        // By now 90 minutes have passed since the values, more than enough to fold at a usual
        // block length. A length of 0 gives no block to fold into, so the three stay in the
        // buffer.
        empty.clock.pin(chartAt(12));
        empty.writer->tickChart();
        QVERIFY(empty.writer->timeBlocks()->timeBlocks.isEmpty());
        QCOMPARE(empty.writer->local().size(), 3);
    }

    void subtractRanges_data()
    {
        QTest::addColumn<Period>("range");
        QTest::addColumn<QVector<Period>>("covered");
        QTest::addColumn<QVector<Period>>("gaps");
        // Each row takes covered periods out of 02:00 to 10:00 and lists what is left in time
        // order.
        const Period range(chartAt(2), chartAt(10));
        QTest::newRow("touching") << range << QVector<Period>{{chartAt(0), chartAt(2)}, {chartAt(10), chartAt(12)}}
                                  << QVector<Period>{range};
        QTest::newRow("inner") << range << QVector<Period>{{chartAt(4), chartAt(6)}}
                               << QVector<Period>{{chartAt(2), chartAt(4)}, {chartAt(6), chartAt(10)}};
        QTest::newRow("overlapping") << range << QVector<Period>{{chartAt(1), chartAt(3)}, {chartAt(9), chartAt(11)}}
                                     << QVector<Period>{{chartAt(3), chartAt(9)}};
        QTest::newRow("whole") << range << QVector<Period>{{chartAt(1), chartAt(11)}} << QVector<Period>{};
        // The covers meet at 05:00 and must not leave an empty gap there; 02:00 to 07:00 goes and
        // one gap remains.
        QTest::newRow("same start") << range << QVector<Period>{{chartAt(2), chartAt(5)}, {chartAt(5), chartAt(7)}}
                                    << QVector<Period>{{chartAt(7), chartAt(10)}};
    }

    void subtractRanges()
    {
        QFETCH(Period, range);
        QFETCH(QVector<Period>, covered);
        QFETCH(QVector<Period>, gaps);
        // Spelled out in full because the test's own slot of the same name would hide the
        // function.
        QCOMPARE(Quor::Ferlo::Logic::Entities::subtractRanges(range, covered), gaps);
    }

    // Answers are counted against the oldest restart first.
    void writerAttribution()
    {
        // Two restarts in a row: the first's answer is dropped.
        Rig rig;
        // startLive() and intervalChanged(true) leave two answers due. A null key addresses the
        // writers without naming one, so the writer goes by order: the first answer is counted off
        // against the old period, the second is merged.
        rig.writer->startLive();
        rig.writer->intervalChanged(true);
        rig.reader->updateHistory(answer({block(chartAt(9), 1)}), chartAt(10, 30), QUuid());
        QVERIFY(rig.writer->timeBlocks()->timeBlocks.isEmpty());
        rig.reader->updateHistory(answer({block(chartAt(9, 5), 2)}), chartAt(10, 30), QUuid());
        QCOMPARE(times(*rig.writer), QStringList{"09:05:00=2"});

        // Answered, then two restarts: the next two answers both merge.
        Rig three;
        // The first request is answered before the restarts, so no answer to it is still due and
        // none may be dropped on its account. The 09:00 block does not survive the restarts.
        three.writer->startLive();
        three.reader->updateHistory(answer({block(chartAt(9), 1)}), chartAt(10, 30), QUuid());
        three.writer->intervalChanged(true);
        three.writer->intervalChanged(true);
        three.reader->updateHistory(answer({block(chartAt(9, 10), 2)}), chartAt(10, 30), QUuid());
        QCOMPARE(times(*three.writer), QStringList{"09:10:00=2"});
        three.reader->updateHistory(answer({block(chartAt(9, 20), 3)}), chartAt(10, 30), QUuid());
        QCOMPARE(times(*three.writer), (QStringList{"09:10:00=2", "09:20:00=3"}));
        QCOMPARE(three.writer->pending().size(), 1);

        // After halt nothing is pending: answers and moves are ignored.
        three.writer->halt();
        three.reader->updateHistory(answer({block(chartAt(9, 30), 4)}), chartAt(10, 30), QUuid());
        three.view.moveTo(chartAt(0));
        QCoreApplication::processEvents();
        // Halting keeps the blocks already merged; it ends requests and ticks.
        QCOMPARE(times(*three.writer).size(), 2);
        QVERIFY(!three.writer->isTicking());
    }

    // Merge keeps time order, an equal time replaces, a block without data
    // stays as it came; values are converted once.
    void writerMerge()
    {
        Rig rig;
        // LevelDS turns hundredths into percent, so 1000 reads 10. It replaces the rig's source,
        // which is why the test adds the view again and works with this reader and writer and not
        // with rig.reader and rig.writer.
        auto *level = new LevelDS(rig.chart, {ChartDSrcReader::PERCENT, 0, "%"});
        rig.chart->setChartSource(level);
        auto *writer = level->addView(&rig.view);
        writer->startLive();
        level->updateHistory(answer({block(chartAt(9), 1000), block(chartAt(9, 20), 2000)}), chartAt(10, 30), QUuid());
        // 4000 at 09:20 replaces the 20 stored there by 40. The 10 at 09:00 came with the first
        // answer; converting the whole store again on a merge would turn it into 0.1.
        level->updateHistory(answer({block(chartAt(8, 50), 500), block(chartAt(9, 10), 3000), block(chartAt(9, 20), 4000),
                                     QJsonObject{{"time", stamp(chartAt(9, 25))}}, block(chartAt(9, 40), 100)}),
                             chartAt(10, 30), QUuid());
        QCOMPARE(times(*writer),
                 (QStringList{"08:50:00=5", "09:00:00=10", "09:10:00=30", "09:20:00=40", "09:25:00", "09:40:00=1"}));
        // Index 4 is 09:25. Its data has to stay null: an object with empty fields would print the
        // same in times().
        QVERIFY(!writer->timeBlocks()->timeBlocks.at(4)->data);
    }

    // The store merges by block: an answer after, before or among the
    // blocks there are, an equal time replaced; a field only the answer
    // brings reads as absent on the other blocks.
    void blockStoreMerge_data()
    {
        // Numbers are minutes. A block of the store has its minute as average and no minimum; one
        // from the answer has 100 plus its minute as both. So "10=10" is an untouched block and
        // "10=110/110" one that came with the answer.
        QTest::addColumn<QVector<int>>("own");
        QTest::addColumn<QVector<int>>("answer");
        QTest::addColumn<QString>("merged");
        QTest::newRow("into empty") << QVector<int>{} << QVector<int>{5} << "5=105/105";
        QTest::newRow("after") << QVector<int>{0, 10} << QVector<int>{20, 30} << "0=0 10=10 20=120/120 30=130/130";
        QTest::newRow("before") << QVector<int>{20, 30} << QVector<int>{0, 10} << "0=100/100 10=110/110 20=20 30=30";
        QTest::newRow("on the last") << QVector<int>{0, 10} << QVector<int>{10, 20} << "0=0 10=110/110 20=120/120";
        QTest::newRow("among") << QVector<int>{0, 10, 20, 30} << QVector<int>{10, 15, 30}
                               << "0=0 10=110/110 15=115/115 20=20 30=130/130";
    }
    void blockStoreMerge()
    {
        QFETCH(QVector<int>, own);
        QFETCH(QVector<int>, answer);
        const qint64 minute = 60000;
        ChartBlocks blocks;
        for (int m : own) {
            ChartBlocks::Block block;
            block.time = m * minute;
            block.set(ChartBlocks::Avg, m);
            blocks.append(block);
        }
        ChartBlocks given;
        for (int m : answer) {
            ChartBlocks::Block block;
            block.time = m * minute;
            block.set(ChartBlocks::Avg, 100 + m);
            block.set(ChartBlocks::Min, 100 + m);
            given.append(block);
        }
        blocks.merge(given);
        QStringList text;
        for (int i = 0; i < blocks.size(); ++i) {
            QString entry = QStringLiteral("%1=%2").arg(blocks.time(i) / minute).arg(blocks.value(i, ChartBlocks::Avg));
            if (blocks.has(i, ChartBlocks::Min))
                entry += QStringLiteral("/%1").arg(blocks.value(i, ChartBlocks::Min));
            text << entry;
        }
        QTEST(text.join(' '), "merged");
        // A field is stored as a column that is either as long as the store or empty. The minimum
        // came with the answer's blocks and is padded for the rest; no block set the maximum, so
        // its column stays empty.
        QCOMPARE(blocks.values(ChartBlocks::Min).size(), blocks.size());
        QVERIFY(blocks.values(ChartBlocks::Max).isEmpty());
    }

    // A null entry (which once crashed the merge) and a block without a
    // time are reported and left out; the rest of the answer merges.
    void writerMalformedBlocks()
    {
        Rig rig;
        rig.writer->startLive();
        // Both bad entries are reported in one message, first the null one, then the missing time.
        // QTest also fails the test if the message does not come.
        QTest::ignoreMessage(QtCriticalMsg, "Chart answer: time block is null; not exists");
        QJsonObject broken = answer({block(chartAt(9), 1), QJsonObject{{"data", QJsonObject{{"len", 1}, {"num", 0}}}},
                                     block(chartAt(9, 10), 2)});
        // toArray() gives a copy, so the changed list has to be put back. The order becomes good,
        // null, no time, good: the merge has to get past both bad entries to reach 09:10.
        QJsonArray list = broken.value("timeBlocks").toArray();
        list.insert(1, QJsonValue::Null);
        broken.insert("timeBlocks", list);
        rig.reader->updateHistory(broken, chartAt(10, 30), QUuid());
        QCOMPARE(times(*rig.writer), (QStringList{"09:00:00=1", "09:10:00=2"}));
    }

    // An answer of bad entries from outside logs one line with the first
    // few and a count, however many there are.
    void writerBadAnswerLogsOneLine()
    {
        Rig rig;
        rig.writer->startLive();
        QJsonArray list;
        list.append(block(chartAt(9), 1));
        for (int i = 0; i < 20000; ++i)
            list.append(i % 2 ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonObject{{"data", QJsonObject{{"avg", "x"}}}}));
        // Starts after startLive(), so what it counts comes from the answer. Warnings are counted
        // together with critical messages to catch a line per entry at either level.
        TestSupport::MessageCapture capture;
        rig.reader->updateHistory(QJsonObject{{"timeBlocks", list}}, chartAt(10, 30), QUuid());
        QCOMPARE(times(*rig.writer), QStringList{"09:00:00=1"});
        QCOMPARE(capture.count(QtWarningMsg) + capture.count(QtCriticalMsg), 1);
        const QStringList lines = capture.texts(QtCriticalMsg);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("Chart answer: "), qPrintable(lines.first()));
        QVERIFY2(lines.first().endsWith(" reports in all)"), qPrintable(lines.first()));
    }

    // Blocks out of time order are stored in order, one per time (the last
    // given), and the same answer merged again changes nothing.
    void writerUnorderedAnswer()
    {
        Rig rig;
        rig.writer->startLive();
        // 09:00 is given twice, 1 and then 4; the later entry is kept even though the list is not
        // sorted.
        const QJsonObject unordered =
            answer({block(chartAt(9, 20), 3), block(chartAt(9), 1), block(chartAt(9, 10), 2), block(chartAt(9), 4),
                    block(chartAt(8, 50), 5)});
        const QStringList expected{"08:50:00=5", "09:00:00=4", "09:10:00=2", "09:20:00=3"};
        rig.reader->updateHistory(unordered, chartAt(10, 30), QUuid());
        QCOMPARE(times(*rig.writer), expected);
        rig.writer->intervalChanged(true);
        rig.reader->updateHistory(unordered, chartAt(10, 31), QUuid());
        QCOMPARE(times(*rig.writer), expected);
    }

    // A tail moves the clock offset, hi, the last cut and the first covered period.
    void writerTailAnswer()
    {
        Rig rig;
        rig.writer->startLive();
        // 5 s ahead of the pinned clock, which is the offset of 5000 ms. The end of the period
        // moves from 10:30:00 to 10:30:05 and its start by the same 5 s, so it stays 16 h long.
        const QDateTime server = chartAt(10, 30, 5);
        rig.reader->updateHistory(answer({block(chartAt(10), 4)}, {{"time", stamp(server)}, {"last", 6.5}}), server,
                                  QUuid());
        QCOMPARE(rig.writer->clockOffset(), qint64(5000));
        QCOMPARE(rig.writer->lastCut(), server);
        const auto &rec = rig.writer->pending().first();
        QCOMPARE(rec.hi, server);
        QCOMPARE(rec.covered.first(), Period(chartAt(18, 30, 5, today.addDays(-1)), server));
        QCOMPARE(rig.writer->timeBlocks()->tailBlock->last->value, 6.5);
        // The tail also seeds the live buffer with its time and last value, so folding has a value
        // to begin from.
        QCOMPARE(rig.writer->local().first().timestamp(), server);
        QCOMPARE(rig.writer->local().last().value, 6.5);

        // An answer without a tail leaves them.
        rig.writer->intervalChanged(true);
        // Its time is 30 minutes past the clock; taken as server time without a tail, it would
        // make the offset 1 800 000 ms.
        rig.reader->updateHistory(answer({block(chartAt(10), 4)}), chartAt(11), QUuid());
        QCOMPARE(rig.writer->clockOffset(), qint64(5000));
        QCOMPARE(rig.writer->lastCut(), server);
    }

    // Live values fold into blocks only from two entries on, at most two
    // blocks per fold, each with the last value; late values are ignored.
    void writerLiveValues()
    {
        Rig rig;
        rig.writer->startLive();
        const QDateTime f = chartAt(10, 30);
        rig.reader->updateCurrent({1.0, true}, f, false);
        QCOMPARE(rig.writer->local().size(), 1);
        rig.clock.pin(f.addSecs(3600));
        rig.writer->tickChart();
        QVERIFY(rig.writer->timeBlocks()->timeBlocks.isEmpty());
        // The tail is cut 10 s behind the clock: 3600 - 3590. It moves on and repeats the last
        // value even when no block can be folded.
        QCOMPARE(rig.writer->timeBlocks()->tailBlock->time, f.addSecs(3590));
        QCOMPARE(rig.writer->timeBlocks()->tailBlock->last->value, 1.0);

        // Later than the cut, so taken; the cut is past f + 2 blocks.
        Rig two;
        two.writer->startLive();
        two.reader->updateCurrent({1.0, true}, f, false);
        two.reader->updateCurrent({2.0, true}, f.addSecs(60), false);
        QCOMPARE(two.writer->local().size(), 2);
        // The cut falls 10 s before the clock, at f + 360 s. With blocks of 144 s that is 2.5
        // blocks, so two are complete, ending at f + 144 s (10:32:24) and f + 288 s (10:34:48),
        // the times they are stored under.
        two.clock.pin(f.addSecs(360 + 10));
        QSignalSpy changed(two.writer, &ChartDSrcWriter::timeBlocksChanged);
        two.writer->tickChart();
        QCOMPARE(changed.size(), 1);
        // Both values fall into the first block, which keeps the later one, 2. The second block
        // has no value of its own and carries 2 on.
        QCOMPARE(times(*two.writer), (QStringList{"10:32:24=2", "10:34:48=2"}));
        // Folded values leave the buffer except the last, which the next fold starts from.
        QCOMPARE(two.writer->local().size(), 1);
        QCOMPARE(two.writer->local().last().value, 2.0);

        // Earlier than the last cut: ignored.
        two.reader->updateCurrent({9.0, true}, f.addSecs(300), false);
        // f + 300 s lies before the cut at f + 360 s, though after the last whole block: it is the
        // cut that decides.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(two.writer->local().last().value, 2.0);

        // A reset restarts every writer not live and keeps the value out of the buffers.
        FakeView other(chartAt(8), 14400, 350);
        auto *second = two.reader->addView(&other);
        second->startLive();
        two.manager.clear();
        // An invalid value marked as a reset. Unlike startLive(), the restart asks for a closed
        // period and stops the tick, and 2.0 stays the last buffered value.
        two.reader->updateCurrent({0.0, false}, f.addSecs(400), true);
        QCOMPARE(two.manager.sent.size(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(requestOf(two.manager, i).value("isOpen").toBool(), false);
        QCOMPARE(two.writer->pending().size(), 1);
        QCOMPARE(two.writer->local().last().value, 2.0);
        QVERIFY(!two.writer->isTicking());
    }

    // Views come and go; answers reach the writers their key names.
    void readerViews()
    {
        Rig rig;
        QVERIFY(!rig.reader->addView(&rig.view));
        QVERIFY(!rig.reader->addView(nullptr));
        FakeView unknown(chartAt(8), 14400, 700);
        QVERIFY(!rig.reader->removeView(&unknown));

        auto *viewB = new FakeView(chartAt(8), 14400, 700);
        auto *writerB = rig.reader->addView(viewB);
        rig.writer->startLive();
        writerB->startLive();
        // The null key reaches both writers, the random one neither, and writerB's key writerB
        // alone; hence the counts 1 and 2 below.
        rig.reader->updateHistory(answer({block(chartAt(9), 1)}), chartAt(10, 30), QUuid());
        QCOMPARE(times(*rig.writer).size(), 1);
        QCOMPARE(times(*writerB).size(), 1);
        rig.reader->updateHistory(answer({block(chartAt(9, 10), 1)}), chartAt(10, 30), QUuid::createUuid());
        rig.reader->updateHistory(answer({block(chartAt(9, 20), 1)}), chartAt(10, 30), writerB->key());
        QCOMPARE(times(*rig.writer).size(), 1);
        QCOMPARE(times(*writerB).size(), 2);

        // A view deleted without removeView is forgotten with its writer.
        delete viewB;
        QCOMPARE(rig.reader->viewCount(), 1);
        rig.reader->updateHistory(answer({block(chartAt(9, 30), 1)}), chartAt(10, 30), QUuid());
        QCOMPARE(times(*rig.writer).size(), 2);

        // The writer is deleted through the event queue, so it has to be watched by a guarded
        // pointer and its deferred delete run by hand before the check.
        QPointer<ChartDSrcWriter> removed = rig.writer;
        QVERIFY(rig.reader->removeView(&rig.view));
        QCOMPARE(rig.reader->viewCount(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!removed);
    }

    // The session pauses the writers' ticks only when it goes or comes back.
    void readerSessionAndBaselines()
    {
        Rig rig;
        QSignalSpy pause(rig.reader, &ChartDSrcReader::setPause);
        // Ready and Active both count as present: Inactive pauses, Ready resumes, and the step to
        // Active sends nothing. That makes two signals for three changes.
        rig.reader->onSessionStateChanged(Synchronizer::PendingSession::Inactive);
        rig.reader->onSessionStateChanged(Synchronizer::PendingSession::Ready);
        rig.reader->onSessionStateChanged(Synchronizer::PendingSession::Active);
        QCOMPARE(pause.size(), 2);
        QCOMPARE(pause.at(0).first().toBool(), true);
        QCOMPARE(pause.at(1).first().toBool(), false);
        QCOMPARE(rig.reader->sessionState(), 1);

        QTest::ignoreMessage(QtCriticalMsg, "cannot cast to IChartView *");
        QCOMPARE(rig.reader->getBaselineType(nullptr), -1);
        // An object that is no chart view fails like a null one; a chart view the reader does not
        // know is told apart by its own message.
        QObject plain;
        QTest::ignoreMessage(QtCriticalMsg, "cannot cast to IChartView *");
        QCOMPARE(rig.reader->getBaselineType(&plain), -1);
        FakeView unknown(chartAt(8), 14400, 700);
        QTest::ignoreMessage(QtCriticalMsg, "Enexpected key");
        QCOMPARE(rig.reader->getBaselineType(&unknown), -1);
        QTest::ignoreMessage(QtCriticalMsg, "Enexpected key");
        rig.reader->setBaselineType(&unknown, 1);
        rig.reader->setBaselineType(&rig.view, 1);
        QCOMPARE(rig.reader->getBaselineType(&rig.view), 1);
    }

    // Items or the framed variable, as the settings and the owner say.
    void assistantTransport_data()
    {
        QTest::addColumn<int>("projectSrc");
        QTest::addColumn<bool>("useJson");
        QTest::addColumn<bool>("useTolvex");
        QTest::addColumn<bool>("interfaceV5");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("items");
        // In the demo rows useJson or interfaceV5 selects items and useTolvex has no say. In the
        // MQTT rows useTolvex selects them and useJson has no say. Nesk posts framed unless there
        // is no variable, the index being -1.
        const int demo = EntityOptions::Demo;
        const int mqtt = EntityOptions::MQTT;
        const int nesk = EntityOptions::Nesk;
        QTest::newRow("demo json") << demo << true << false << false << 9 << QString() << true;
        QTest::newRow("demo framed") << demo << false << true << false << 9 << QString() << false;
        QTest::newRow("demo framed, v5") << demo << false << false << true << 9 << QString() << true;
        QTest::newRow("mqtt tolvex") << mqtt << false << true << false << 9 << QString() << true;
        QTest::newRow("mqtt framed") << mqtt << true << false << false << 9 << QString() << false;
        QTest::newRow("nesk framed") << nesk << true << false << false << 9 << QString() << false;
        QTest::newRow("no variable") << nesk << false << false << false << -1 << QString() << true;
        QTest::newRow("tagged") << demo << true << false << false << -1 << QString("metric2") << true;
        QTest::newRow("empty tag") << demo << true << false << false << -1 << QString("") << true;
    }

    void assistantTransport()
    {
        QFETCH(int, projectSrc);
        QFETCH(bool, useJson);
        QFETCH(bool, useTolvex);
        QFETCH(bool, interfaceV5);
        QFETCH(int, index);
        QFETCH(QString, tag);
        QFETCH(bool, items);
        EntityOptions options;
        options.projectSrc = projectSrc;
        options.useJSONPacketsInDemo = useJson;
        options.useTolvexProto = useTolvex;
        options.interfaceV5 = interfaceV5;
        OptionsScope scope(options);

        RecordingManager manager;
        ChartedLight light(lightRecord().data(), {}, &manager);
        light.variableIndex = index;
        light.tag = tag;
        QObject requester;
        ChartAssistant *chart = light.assistant(&requester);
        Bam::ChartRequest request;
        request.startTime = chartAt(8);
        request.endTime = chartAt(12);
        request.count = new QValueShell<quint32>(5);
        chart->requestChart(request);
        const QJsonObject json = request.save();

        if (items) {
            QCOMPARE(manager.sent.size(), 1);
            QVERIFY(manager.posted.isEmpty());
            const auto &item = manager.sent.first();
            QCOMPARE(item->action, Zenkot::Action::run);
            QVERIFY(item->query);
            QCOMPARE(item->address()->id, 0x12A);
            QCOMPARE(item->address()->classId, ChartedLight::chartClass);
            QCOMPARE(item->address()->tag, tag);
            // contains() and not the value: an absent tag and an empty one read the same as
            // strings.
            QCOMPARE(item->save().value("address").toObject().contains("tag"), !tag.isNull());
            QCOMPARE(requestOf(manager, 0), json);
        } else {
            QVERIFY(manager.sent.isEmpty());
            QCOMPARE(manager.posted.size(), 1);
            const Synchronizer::Variable &variable = manager.posted.first().variables.first();
            // 298 * 256 + 9 = 76297: the id in the upper bits and the index in the low byte.
            QCOMPARE(variable.key(), quint32(0x12A * 256 + index));
            QVERIFY(variable.isQuery());
            QVERIFY(!manager.posted.first().request);
            QCOMPARE(variable.value().toString(),
                     QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
        }
    }

    // One assistant per requester and tag, dying with its requester; answers
    // reach the assistant of their tag only.
    void assistantStorage()
    {
        RecordingManager manager;
        ChartedLight light(lightRecord().data(), {}, &manager);
        auto *first = new QObject;
        QPointer<ChartAssistant> kept = light.assistant(first);
        QVERIFY(kept);
        QCOMPARE(kept->parent(), first);
        QCOMPARE(light.assistant(first), kept.data());
        QVERIFY(!light.storage.assistant(&light.storage, &light, QString()));

        QObject second;
        // A second requester with the same tag does not share: the kept assistant is deleted at
        // once and a new one takes its place.
        ChartAssistant *replaced = light.assistant(&second);
        QVERIFY(!kept);
        QCOMPARE(light.storage.find(QString()), replaced);
        // The first requester no longer owns anything, so its end must not remove the entry that
        // replaced it. The look-up with "" also shows that the storage takes a null and an empty
        // tag as the same.
        delete first;
        QCOMPARE(light.storage.find(""), replaced);

        ChartAssistant *orphan = light.storage.assistant(nullptr, &light, "metric");
        QCOMPARE(orphan->parent(), &light.storage);
        auto *third = new QObject;
        QVERIFY(light.storage.assistant(third, &light, "gone"));
        delete third;
        QVERIFY(!light.storage.find("gone"));
        QCOMPARE(light.storage.find("metric"), orphan);

        QSignalSpy show(replaced, &ChartAssistant::showChanged);
        // The second start() changes nothing and is silent, so there are two signals for three
        // calls.
        replaced->start();
        replaced->start();
        replaced->stop();
        QCOMPARE(show.size(), 2);
        replaced->setInfo("Power");
        QCOMPARE(replaced->name(), QStringLiteral("Power"));
        QVERIFY(replaced->type().isEmpty() && replaced->param().isEmpty());

        // Live values: numbers only, for a kept tag only.
        QSignalSpy current(replaced->chartDS()->proxy(), &System::JsonChartProxy::updateCurrent);
        light.storage.updateCurrent(QVariant(42), true, chartAt(9), false, QString());
        light.storage.updateCurrent(QVariant("many"), true, chartAt(9), false, QString());
        // A JSON string is refused even if it reads as a number.
        light.storage.updateCurrent(QJsonValue("7"), true, chartAt(9), false, QString());
        light.storage.updateCurrent(QVariant(1), true, chartAt(9), false, "nobody");
        QCOMPARE(current.size(), 1);
        QCOMPARE(replaced->chartDS()->current().value, 42.0);

        // Answer items: a JSON object under a kept tag.
        FakeView view(chartAt(8), 14400, 700);
        auto *writer = replaced->chartDS()->addView(&view);
        writer->startLive();
        const auto deliver = [&](const QString &tag, Zenkot::SynDataBase *payload) {
            auto *address = new Zenkot::Address(0x12A, ChartedLight::chartClass);
            address->tag = tag;
            QExplicitlySharedDataPointer<Zenkot::SynItem> item(
                Zenkot::detail::makeItem(Zenkot::Action::state, address, payload));
            light.storage.readSynItem(*item);
        };
        // The envelope names the algorithm and the encoding; the blocks sit under data. The tests
        // that call updateHistory() themselves pass the inner object.
        const QJsonObject candles{{"algorithm", "candles"}, {"encoding", "json"}, {"data", answer({block(chartAt(9), 3)})}};
        deliver("elsewhere", new Zenkot::AtomData<QJsonObject>(candles));
        deliver(QString(), new Zenkot::AtomData<int>(5));
        QVERIFY(writer->timeBlocks()->timeBlocks.isEmpty());
        deliver(QString(), new Zenkot::AtomData<QJsonObject>(candles));
        QCOMPARE(times(*writer), QStringList{"09:00:00=3"});
    }

    // Raw export: the CSV of the answer with the period last asked for, in
    // answer order; no key when the setting is off.
    void assistantRawExport()
    {
        OptionsScope scope(itemOptions(false));
        RecordingManager manager;
        ChartedLight light(lightRecord().data(), {}, &manager);
        QObject requester;
        ChartAssistant *chart = light.assistant(&requester);
        QSignalSpy ready(chart, &ChartAssistant::mailDataReady);
        QSignalSpy waiting(chart, &ChartAssistant::mailInRequest);
        // Two requests are left open at once, so the answers show that each is delivered in turn
        // and that the period reported is that of the second.
        chart->requestMailData(chartAt(8), chartAt(9));
        chart->requestMailData(chartAt(10), chartAt(11));
        QCOMPARE(manager.sent.size(), 2);
        const QJsonObject request = requestOf(manager, 1);
        QCOMPARE(request.value("algorithm").toString(), QStringLiteral("raw"));
        QVERIFY(!request.contains("key") && !request.contains("count") && !request.contains("isOpen"));

        const auto rawAnswer = [](const QString &text) {
            Bam::CVSString csv;
            csv.text = text;
            return QJsonObject{{"algorithm", "raw"}, {"encoding", "cvs"}, {"data", csv.save()}};
        };
        // The third answer's data cannot be decoded. It still gives a ready signal, with empty
        // text, so the one waiting for it is not left hanging.
        for (const QJsonObject &raw : {rawAnswer("time;value\n08:00;1\n"), rawAnswer("time;value\n10:00;2\n"),
                                       QJsonObject{{"algorithm", "raw"}, {"encoding", "cvs"}, {"data", "!!"}}}) {
            QExplicitlySharedDataPointer<Zenkot::SynItem> item(Zenkot::detail::makeItem(
                Zenkot::Action::state, new Zenkot::Address(0x12A, ChartedLight::chartClass),
                new Zenkot::AtomData<QJsonObject>(raw)));
            light.storage.readSynItem(*item);
        }
        QCOMPARE(ready.size(), 3);
        QCOMPARE(waiting.size(), 3);
        QCOMPARE(ready.at(0).at(0).toString(), QStringLiteral("time;value\n08:00;1\n"));
        QCOMPARE(ready.at(1).at(0).toString(), QStringLiteral("time;value\n10:00;2\n"));
        QCOMPARE(ready.at(2).at(0).toString(), QString());
        QCOMPARE(ready.at(1).at(1).toDateTime(), chartAt(10));
        QCOMPARE(ready.at(1).at(2).toDateTime(), chartAt(11));
    }

    void valueKinds_data()
    {
        // kind is an index into the table in valueKinds(), so rows and table have to keep the same
        // order: 0 boolean, 1 temperature, 2 level, 3 identity.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("raw");
        QTest::addColumn<double>("shown");
        // 50 is the limit: less gives 0, and 50 or more gives 100. NaN is not less than 50 and so
        // gives 100.
        QTest::newRow("bool 49.9") << 0 << 49.9 << 0.0;
        QTest::newRow("bool 50") << 0 << 50.0 << 100.0;
        QTest::newRow("bool NaN") << 0 << std::numeric_limits<double>::quiet_NaN() << 100.0;
        // Hundredths of a kelvin: 273.15 K is 0 °C, 293.15 K is 20 °C.
        QTest::newRow("temperature 27315") << 1 << 27315.0 << 0.0;
        QTest::newRow("temperature 29315") << 1 << 29315.0 << 20.0;
        QTest::newRow("temperature 0") << 1 << 0.0 << -273.15;
        QTest::newRow("level 5000") << 2 << 5000.0 << 50.0;
        QTest::newRow("double") << 3 << -12.25 << -12.25;
    }

    void valueKinds()
    {
        QFETCH(int, kind);
        QFETCH(double, raw);
        QFETCH(double, shown);
        const ChartKind *kinds[] = {&ChartKinds::boolean, &ChartKinds::temperature, &ChartKinds::level,
                                    &ChartKinds::identity};
        // An absolute tolerance, because QCOMPARE's is relative and would reject a rounding error
        // of 1e-14 against an expected 0.
        QVERIFY(qAbs(kinds[kind]->convert(raw) - shown) < 1e-9);
        QVERIFY(!kinds[kind]->baseline);
    }

    void powerBaseline_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("baseline");
        // Type 0 follows the value: the reference of 200 while there is consumption, 0 while there
        // is none. Type 1 gives the reference even at 0.
        QTest::newRow("off, follows") << 0.0 << 0 << 0.0;
        QTest::newRow("off, constant") << 0.0 << 1 << 200.0;
        QTest::newRow("on, follows") << 12.5 << 0 << 200.0;
    }

    void powerBaseline()
    {
        QFETCH(double, value);
        QFETCH(int, type);
        QFETCH(double, baseline);
        QCOMPARE(ChartKinds::power.baseline(value, 200.0, type), baseline);
    }

    // The energy over the view's window: entries clipped to it, the last one
    // counts nothing; a new baseline type recomputes with the present reference.
    void powerEconomy()
    {
        Rig rig(chartAt(14), chartAt(10));
        double installed = 200;
        // The source gets the address of installed, so a later change is seen at the next
        // recompute; the variable has to outlive the source's use of it.
        auto *power = new PowerDS(rig.chart, {ChartDSrcReader::DOUBLE, 1, "Wt"}, &installed);
        rig.chart->setChartSource(power);
        auto *writer = power->addView(&rig.view);
        writer->startLive();
        QSignalSpy economy(rig.chart, &ChartAssistant::economy);
        power->updateHistory(answer({}, {{"time", stamp(chartAt(14))}, {"last", 50}}), chartAt(14), QUuid());
        QVERIFY(economy.isEmpty());

        // The window is 10:00 to 14:00. 1000 ends at 10:00, where the window starts, and adds
        // nothing; 100 for 2 h and 50 for 2 h give 300. The baseline of 200 over 4 h gives 800.
        // The tail at 14:00 lies on the window's end and has no length.
        power->updateHistory(answer({block(chartAt(8), 1000), block(chartAt(10), 100), block(chartAt(12), 50)},
                                    {{"time", stamp(chartAt(14))}, {"last", 50}}),
                             chartAt(14), QUuid());
        QCOMPARE(economy.size(), 1);
        QCOMPARE(economy.last().at(0).toDouble(), 300.0);
        QCOMPARE(economy.last().at(1).toDouble(), 800.0);

        // Changing the number sends nothing by itself; setBaselineType() recomputes, and 100 over
        // 4 h gives 400. The stored tail gets the new baseline as well.
        installed = 100;
        power->setBaselineType(&rig.view, 1);
        QCOMPARE(economy.size(), 2);
        QCOMPARE(economy.last().at(1).toDouble(), 400.0);
        QCOMPARE(writer->timeBlocks()->tailBlock->baseline->value, 100.0);
    }

    // A value holds from its own time to the next entry's, and the sum is in value-seconds, not
    // hours: 36000 + 144000 = 180000 here. The entry at 15:00 lies past the end, so 20 is cut off
    // at 14:00.
    void stepIntegralClips()
    {
        QMap<QDateTime, Bam::OptionalField<qreal>> series;
        series.insert(chartAt(9), Bam::OptionalField<qreal>(new QValueShell<qreal>(10)));
        // An entry without a value still ends the one before it: without this entry 10 would run
        // on to 12:00 and add 36000 more.
        series.insert(chartAt(11), Bam::OptionalField<qreal>());
        series.insert(chartAt(12), Bam::OptionalField<qreal>(new QValueShell<qreal>(20)));
        series.insert(chartAt(15), Bam::OptionalField<qreal>(new QValueShell<qreal>(99)));
        // 9-10 outside; 10-11 at 10; 11-12 nothing; 12-14 at 20.
        QCOMPARE(stepIntegral(series, chartAt(10), chartAt(14)), 3600.0 * 10 + 7200.0 * 20);
        QCOMPARE(stepIntegral({}, chartAt(10), chartAt(14)), 0.0);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestCharts)
#include "tst_charts.moc"
