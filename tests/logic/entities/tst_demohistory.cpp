// Demo history answers: candles and journal ranges computed from a series or
// a journal, and their delivery from pool threads by the owning couple.
#include "loopbacktesting.h"

#include "app/monotonicclock.h"
#include "bam/history/chartdata.h"
#include "bam/history/cvsstring.h"
#include "bam/history/timeblocks.h"
#include "logic/entities/historycouple.h"
#include "logic/entities/loopback/historylbkresource.h"
#include "zenkot/atomdata.h"

#include <QJsonArray>
#include <QThreadPool>
#include <QtTest>

using namespace LoopbackTesting;
using namespace Quor::Ferlo::Logic::Entities::HistorySamples;

namespace {

const QDateTime origin = QDateTime(QDate(2024, 3, 4), QTime(12, 0), Qt::UTC).toLocalTime();

// A series of (ms after origin, value) pairs; a negative value is invalid.
Series seriesOf(const QVector<QPair<qint64, qint64>> &points)
{
    Series series;
    for (const auto &point : points)
        series.append(makeSample(origin.addMSecs(point.first), quint32(qMax<qint64>(point.second, 0)),
                                 point.second >= 0));
    return series;
}

QJsonObject chartRequest(qint64 spanMs, int count, bool open, const QDateTime &start = origin)
{
    return {{"algorithm", "candles"},
            {"startTime", start.toString(Qt::ISODateWithMs)},
            {"endTime", start.addMSecs(spanMs).toString(Qt::ISODateWithMs)},
            {"count", count},
            {"isOpen", open}};
}

QString field(const QJsonObject &data, const char *key)
{
    return data.contains(key) ? QString::number(data.value(key).toDouble()) : QStringLiteral("-");
}

// Each block as "start:len:num:frst:last:min:avg:max", start in ms after origin.
QStringList blocksOf(const QJsonObject &answer)
{
    QStringList rows;
    for (const QJsonValue &block : answer["data"]["timeBlocks"].toArray()) {
        const QJsonObject data = block["data"].toObject();
        const qint64 start = origin.msecsTo(QDateTime::fromString(block["time"].toString(), Qt::ISODateWithMs));
        rows << QStringList{QString::number(start), field(data, "len"), field(data, "num"), field(data, "frst"),
                            field(data, "last"), field(data, "min"), field(data, "avg"), field(data, "max")}
                    .join(':');
    }
    return rows;
}

QJsonObject answerOver(const Series &series, const QJsonObject &request, const QDateTime &now = origin)
{
    return HistoryAnswers::chartAnswer(request, now, [&series](const QDateTime &from, const QDateTime &to) {
        return HistoryAnswers::window(series, from, to);
    });
}

QSharedDataPointer<Bam::JournalRecord> journalRecord(qint64 ms, int id)
{
    QSharedDataPointer<Bam::JournalRecord> record(new Bam::JournalRecord);
    record->time = origin.addMSecs(ms);
    auto *data = new Bam::JournalEquipmentRecordData;
    data->id = id;
    data->unit = QStringLiteral("On");
    record->setData(data);
    return record;
}

QVector<int> idsOf(const QJsonObject &answer)
{
    QVector<int> ids;
    for (const QJsonValue &record : answer["journalRecords"].toArray())
        ids << record["data"]["id"].toInt();
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::HistorySamples::Series)

class TestDemoHistory : public QObject
{
    Q_OBJECT

    MonotonicClock m_clock;
    RecordingManager m_session;

private slots:
    void initTestCase()
    {
        MonotonicClock::setInstance(&m_clock);
        RecordingCache::setFolder(fixture("recordings"));
        RecordingCache::reset();
    }
    void cleanupTestCase()
    {
        QThreadPool::globalInstance()->waitForDone();
        RecordingCache::setFolder(QStringLiteral(":/JSONs/"));
        RecordingCache::reset();
        MonotonicClock::setInstance(nullptr);
    }
    void init() { m_session.clear(); }

    void candles_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<qint64>("span");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("1000 ms in 3 buckets of 333, 333 and 334")
            << seriesOf({{-100, 5}, {0, 10}, {400, 20}, {800, 30}}) << 1000LL << 3
            << QStringList{"0:1:1:5:10:5:10:10", "333:1:1:10:20:10:17:20", "666:1:1:20:30:20:26:30"};
        QTest::newRow("a sample at a bucket end belongs to it")
            << seriesOf({{-10, 1}, {500, 3}, {700, 5}}) << 1000LL << 2
            << QStringList{"0:1:1:1:3:1:1:3", "500:1:1:3:5:3:4:5"};
        QTest::newRow("the trailing empty run stops before the last bucket")
            << seriesOf({{-10, 7}, {100, 9}}) << 1000LL << 4 << QStringList{"0:1:1:7:9:7:8:9", "250:2:0:9:9:9:9:9"};
        QTest::newRow("an empty run up to the bucket of the next sample")
            << seriesOf({{-10, 2}, {800, 4}}) << 1000LL << 4 << QStringList{"0:3:0:2:2:2:2:2", "750:1:1:2:4:2:3:4"};
        QTest::newRow("without an earlier sample the first candle has no statistics")
            << seriesOf({{100, 5}, {600, 6}}) << 1000LL << 2 << QStringList{"0:1:1:-:5:-:-:-", "500:1:1:5:6:5:5:6"};
        QTest::newRow("an invalid sample clears the statistics")
            << seriesOf({{-5, 10}, {200, -1}, {400, 12}}) << 1000LL << 1 << QStringList{"0:1:2:10:12:-:-:-"};
        QTest::newRow("a window before the first sample") << seriesOf({{2000, 1}, {3000, 2}}) << 1000LL << 4
                                                          << QStringList{};
        QTest::newRow("only an earlier sample: every bucket but the last")
            << seriesOf({{-10, 3}}) << 1000LL << 4 << QStringList{"0:3:0:3:3:3:3:3"};
    }
    void candles()
    {
        QFETCH(Series, series);
        QFETCH(qint64, span);
        QFETCH(int, count);
        QFETCH(QStringList, blocks);
        const QJsonObject answer = answerOver(series, chartRequest(span, count, false));
        QCOMPARE(answer.value("algorithm").toString(), QString("candles"));
        QCOMPARE(answer.value("encoding").toString(), QString("json"));
        QCOMPARE(blocksOf(answer), blocks);
        QVERIFY(!answer["data"].toObject().contains("tailBlock"));
    }

    void anOpenWindowEndsNowWithATail()
    {
        const QUuid key = QUuid::createUuid();
        QJsonObject request = chartRequest(1000, 2, true);
        request.insert("key", key.toString());
        const Series series = seriesOf({{3990, 4}, {4100, 6}, {4700, 8}});
        const QJsonObject answer = answerOver(series, request, origin.addMSecs(5000));
        QCOMPARE(QUuid(answer.value("key").toString()), key);
        QCOMPARE(blocksOf(answer), QStringList({"4000:1:1:4:6:4:5:6", "4500:1:1:6:8:6:7:8"}));
        const QJsonObject tail = answer["data"]["tailBlock"].toObject();
        QCOMPARE(QDateTime::fromString(tail["time"].toString(), Qt::ISODateWithMs), origin.addMSecs(5000));
        QCOMPARE(tail["last"].toInt(), 8);
        // No sample in the window: no tail.
        QVERIFY(!answerOver(seriesOf({{10, 1}}), request, origin.addMSecs(5000))["data"].toObject().contains(
            "tailBlock"));
    }

    void malformedRequestsAreAnsweredEmpty_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QJsonObject request = chartRequest(1000, 3, false);
        QTest::newRow("count 0") << QJsonObject(chartRequest(1000, 0, false));
        QTest::newRow("a 2 ms window of 3") << QJsonObject(chartRequest(2, 3, false));
        QTest::newRow("end before start") << QJsonObject(chartRequest(-1000, 3, false));
        QJsonObject other = request;
        other.insert("algorithm", "integral");
        QTest::newRow("integral") << other;
        other.remove("algorithm");
        QTest::newRow("no algorithm") << other;
        QJsonObject backwards = chartRequest(-1000, 3, false);
        backwards.insert("algorithm", "raw");
        QTest::newRow("raw, end before start") << backwards;
        QJsonObject closed = request;
        closed.remove("isOpen");
        QTest::newRow("no isOpen") << closed;
        QJsonObject uncounted = request;
        uncounted.remove("count");
        QTest::newRow("no count") << uncounted;
    }
    void malformedRequestsAreAnsweredEmpty()
    {
        QFETCH(QJsonObject, request);
        int reads = 0;
        const QJsonObject answer = HistoryAnswers::chartAnswer(request, origin, [&reads](const QDateTime &, const QDateTime &) {
            ++reads;
            return HistoryAnswers::Window();
        });
        QCOMPARE(answer, QJsonObject());
        QCOMPARE(reads, 0);
    }

    // Raw history (the chart's export): the samples of the period as CSV
    // text, whatever "count" and "isOpen" say, with the request's key.
    void rawAnswersCarryTheSamplesAsText()
    {
        const QUuid key = QUuid::createUuid();
        const QJsonObject request{{"algorithm", "raw"},
                                  {"startTime", origin.toString(Qt::ISODateWithMs)},
                                  {"endTime", origin.addMSecs(1000).toString(Qt::ISODateWithMs)},
                                  {"key", key.toString()}};
        const Series series = seriesOf({{-100, 5}, {0, 10}, {400, -1}, {1000, 30}, {1001, 40}});
        const QJsonObject answer = answerOver(series, request);
        QCOMPARE(answer.value("algorithm").toString(), QString("raw"));
        QCOMPARE(answer.value("encoding").toString(), QString("cvs"));
        QCOMPARE(QUuid(answer.value("key").toString()), key);
        Bam::CVSString text;
        text.fill(answer.value("data"));
        const auto at = [](qint64 ms) { return origin.addMSecs(ms).toString(Qt::ISODateWithMs); };
        QCOMPARE(text.text, QStringLiteral("time;value\n%1;10\n%2;\n%3;30\n").arg(at(0), at(400), at(1000)));
        // An empty period still answers, with the header alone.
        Bam::CVSString empty;
        empty.fill(answerOver(seriesOf({{5000, 1}}), request).value("data"));
        QCOMPARE(empty.text, QStringLiteral("time;value\n"));
    }

    // Records written back at start enter in time order and are not
    // published; a live one is, with its unit, tag, kind and sender.
    void journalEntriesKeepTimeOrder()
    {
        HistoryCouple history(78, "History", &m_session);
        const QDateTime now = QDateTime::currentDateTime();
        DemoJournalEntry live;
        live.engineryId = 243;
        live.classId = Zenkot::ClassId::Indicator_Alarms;
        live.tag = QStringLiteral("overload");
        live.eventType = 2;
        live.value = QJsonObject{{"status", "Alarmed"}};
        live.sender = HistoryLbkResource::historyOperator();
        history.resource()->addEntry(live);
        QCOMPARE(m_session.sent.size(), 1);
        DemoJournalEntry past;
        past.engineryId = 243;
        past.classId = Zenkot::ClassId::Indicator_Metrics;
        past.tag = QStringLiteral("power");
        past.eventType = 1;
        past.value = 42;
        past.time = now.addSecs(-3600);
        history.resource()->addEntry(past);
        past.time = now.addSecs(-7200);
        history.resource()->addEntry(past);
        QCOMPARE(m_session.sent.size(), 1);

        QStringList rows;
        for (const auto &record : history.resource()->records()) {
            const auto *data = static_cast<const Bam::JournalEquipmentRecordData *>(record->data());
            rows << QStringLiteral("%1 %2 %3 %4").arg(data->type).arg(data->unit).arg(data->engineryID->value).arg(
                        data->sender ? data->sender->save().value("data").toObject().value("displayName").toString()
                                     : QStringLiteral("-"));
        }
        QCOMPARE(rows, (QStringList{"1 Metrics/power 243 -", "1 Metrics/power 243 -",
                                    "2 Alarms/overload 243 operator"}));
        const auto records = history.resource()->records();
        QVERIFY(records.at(0)->time < records.at(1)->time && records.at(1)->time < records.at(2)->time);
    }

    void theWindowIsFoundByBisection()
    {
        Series series;
        series.reserve(1000000);
        const qint64 start = origin.toMSecsSinceEpoch();
        for (qint64 i = 0; i < 1000000; ++i)
            series.append(makeSample(QDateTime::fromMSecsSinceEpoch(start + i * 1000, Qt::UTC), quint32(i)));
        qint64 visits = 0;
        const HistoryAnswers::Window window =
            HistoryAnswers::window(series, origin.addSecs(500000), origin.addSecs(500009), &visits);
        QCOMPARE(window.samples.size(), 10);
        QCOMPARE(window.samples.first().value, 500000u);
        QVERIFY(window.hadPrevious);
        QCOMPARE(window.previous.value, 499999u);
        QVERIFY2(visits <= 45, qPrintable(QString::number(visits)));
    }

    void journalRangesIncludeTheirBounds()
    {
        const JournalRecords records{journalRecord(0, 1), journalRecord(100, 2), journalRecord(200, 3),
                                     journalRecord(300, 4)};
        auto range = [&records](const QJsonObject &json) {
            Bam::JournalRequest request;
            request.fill(json);
            return idsOf(HistoryAnswers::journalAnswer(request, HistoryAnswers::journalRange(request, records)));
        };
        const auto time = [](qint64 ms) { return origin.addMSecs(ms).toString(Qt::ISODateWithMs); };
        QCOMPARE(range({}), QVector<int>({1, 2, 3, 4}));
        QCOMPARE(range({{"startTime", time(100)}, {"endTime", time(200)}}), QVector<int>({2, 3}));
        QCOMPARE(range({{"startTime", time(150)}}), QVector<int>({3, 4}));
        QCOMPARE(range({{"endTime", time(99)}}), QVector<int>({1}));
        QCOMPARE(range({{"startTime", "not a time"}, {"endTime", time(0)}, {"limit", 1}}), QVector<int>({1}));
        QCOMPARE(range({{"startTime", time(400)}}), QVector<int>());
    }

    // Paging clients get what they ask for, so their pages end.
    void journalPagesFollowLimitOffsetAndLast_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QVector<int>>("ids");
        QTest::newRow("no limit") << QJsonObject() << QVector<int>({1, 2, 3, 4});
        QTest::newRow("first page") << QJsonObject{{"limit", 3}} << QVector<int>({1, 2, 3});
        QTest::newRow("next page") << QJsonObject{{"limit", 3}, {"offset", 3}} << QVector<int>({4});
        QTest::newRow("past the end") << QJsonObject{{"limit", 3}, {"offset", 9}} << QVector<int>();
        QTest::newRow("latest") << QJsonObject{{"limit", 2}, {"last", true}} << QVector<int>({3, 4});
        QTest::newRow("latest, more than held") << QJsonObject{{"limit", 9}, {"last", true}} << QVector<int>({1, 2, 3, 4});
    }
    void journalPagesFollowLimitOffsetAndLast()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QVector<int>, ids);
        const JournalRecords records{journalRecord(0, 1), journalRecord(100, 2), journalRecord(200, 3),
                                     journalRecord(300, 4)};
        Bam::JournalRequest parsed;
        parsed.fill(request);
        QCOMPARE(idsOf(HistoryAnswers::journalAnswer(parsed, HistoryAnswers::journalPage(parsed, records))), ids);
    }

    // The couple answers through its session: the acknowledgement 10 ms and
    // the state item 40 ms ahead, both with the request's id.
    void chartAnswersAreDeliveredByTheCouple()
    {
        TestTmpSensorCouple couple(record<Bam::Enginery>(entityJson(33, "TemperatureSensor")).data(), {}, &m_session);
        const QUuid request = QUuid::createUuid();
        QJsonObject json = chartRequest(24 * 3600 * 1000LL, 24, true, m_clock.now().addDays(-1));
        emit couple.chart.feedback(request, json);
        QTRY_COMPARE_WITH_TIMEOUT(m_session.sent.size(), 1, 10000);
        QCOMPARE(m_session.acked.size(), 1);
        const auto &ack = m_session.acked.first();
        const auto &item = m_session.sent.first();
        QCOMPARE(ack->requestId(), request);
        QCOMPARE(item->requestId(), request);
        QCOMPARE(ack->address()->classId, int(Zenkot::ClassId::TemperatureSensor_Chart));
        QCOMPARE(item->address()->classId, int(Zenkot::ClassId::TemperatureSensor_Chart));
        const qint64 gap = ack->timestamp.msecsTo(item->timestamp);
        // 30 ms apart; the upper bound leaves room for a loaded machine.
        QVERIFY2(gap >= 29 && gap < 500, qPrintable(QString::number(gap)));
        const QJsonObject answer = item->dataAs<Zenkot::AtomData<QJsonObject>>()->value;
        // The fixture recording spans two days ending at the clock's start: a
        // candle per hour and the tail at now.
        QCOMPARE(answer["data"]["timeBlocks"].toArray().size(), 24);
        QVERIFY(answer["data"].toObject().contains("tailBlock"));

        // Framed: one variable with the answer's text.
        TestTmpSensorCouple framed(record<Bam::Enginery>(entityJson(34, "TemperatureSensor")).data(), {},
                                   &m_session, false);
        Synchronizer::Value text;
        text.setString(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
        framed.ProcessVariable(TestTmpSensorCouple::chartIndex, true, text, QDateTime(), false);
        QTRY_COMPARE_WITH_TIMEOUT(m_session.posted.size(), 1, 10000);
        const Synchronizer::Variable &variable = m_session.posted.first().variables.first();
        QCOMPARE(variable.key(), Synchronizer::VariableManager::makeKey(34, TestTmpSensorCouple::chartIndex));
        const QJsonValue framedAnswer(System::jsonObjectFromString(variable.value().toString()));
        QCOMPARE(framedAnswer["data"]["timeBlocks"].toArray().size(), 24);
        QVERIFY(framedAnswer["data"].toObject().contains("tailBlock"));
        QCOMPARE(m_session.sent.size(), 1);
    }

    // A value stamped before an answer read the clock but stored after it
    // read the series (its producer held up in between) enters just after
    // the answered period: no answered period gains a value later, and the
    // next answer holds it. A value stamped later keeps its stamp.
    void aValueLateForAnAnswerEntersAfterIt()
    {
        TestTmpSensorCouple couple(record<Bam::Enginery>(entityJson(36, "TemperatureSensor")).data(), {}, &m_session);
        const QDateTime stamped = m_clock.now();
        QTest::qWait(5);
        emit couple.chart.feedback(QUuid::createUuid(), chartRequest(3600000, 6, true, m_clock.now().addSecs(-3600)));
        QTRY_COMPARE_WITH_TIMEOUT(m_session.sent.size(), 1, 10000);
        Bam::TimeBlocks answer;
        answer.fill(m_session.sent.first()->dataAs<Zenkot::AtomData<QJsonObject>>()->value["data"].toObject());
        QVERIFY(answer.tailBlock);
        const QDateTime end = answer.tailBlock->time;
        QVERIFY2(stamped < end, qPrintable(end.toString(Qt::ISODateWithMs)));

        couple.resource->pushValue(makeSample(stamped, 29000));
        const Sample late = couple.resource->series().last();
        QCOMPARE(late.value, 29000u);
        QCOMPARE(late.timestamp(), end.addMSecs(1));
        QCOMPARE(couple.resource->current().timestamp(), late.timestamp());
        const QDateTime later = end.addMSecs(2);
        couple.resource->pushValue(makeSample(later, 29050));
        QCOMPARE(couple.resource->series().last().timestamp(), later);

        QTest::qWait(5);
        m_session.clear();
        emit couple.chart.feedback(QUuid::createUuid(), chartRequest(3600000, 6, true, m_clock.now().addSecs(-3600)));
        QTRY_COMPARE_WITH_TIMEOUT(m_session.sent.size(), 1, 10000);
        Bam::TimeBlocks next;
        next.fill(m_session.sent.first()->dataAs<Zenkot::AtomData<QJsonObject>>()->value["data"].toObject());
        QVERIFY(next.tailBlock && next.tailBlock->last);
        QCOMPARE(next.tailBlock->last->value, 29050.0);
    }

    // A couple gone before its answer: nothing is delivered and the job
    // keeps nothing alive.
    void answersOfAGoneCoupleAreDropped()
    {
        QWeakPointer<SeriesStore> store;
        {
            TestTmpSensorCouple couple(record<Bam::Enginery>(entityJson(35, "TemperatureSensor")).data(), {},
                                       &m_session);
            store = couple.resource->store();
            for (int i = 0; i < 20; ++i)
                couple.resource->answerRequest(QUuid::createUuid(), chartRequest(3600000, 6, true, m_clock.now()));
        }
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        QVERIFY(store.isNull());
        QVERIFY(m_session.sent.isEmpty());
        QVERIFY(m_session.acked.isEmpty());
    }

    void aJournalRequestWithoutBoundsReturnsEveryRecord()
    {
        HistoryCouple history(77, "History", &m_session);
        for (int i = 0; i < 3; ++i)
            history.resource()->addRecord(10 + i, Zenkot::ClassId::DimmingLight_On, QJsonObject{{"value", true}});
        m_session.clear();
        const QUuid request = QUuid::createUuid();
        const QUuid key = QUuid::createUuid();
        auto *item = new Zenkot::SynItem(&request, qint64(0));
        item->action = Zenkot::Action::run;
        item->setAddress(new Zenkot::Address(77, Zenkot::ClassId::History_Journal));
        item->setData(new Zenkot::AtomData<QJsonObject>(QJsonObject{{"key", key.toString()}}));
        const QExplicitlySharedDataPointer<Zenkot::SynItem> holder(item);
        // Routed as the gateway service routes it.
        Zenkot::JIItemReader *reader = m_session.variableManager()->reader({77, Zenkot::ClassId::History_Journal});
        QCOMPARE(reader, history.journalUnit());
        reader->readSynItem(*item);
        QTRY_COMPARE_WITH_TIMEOUT(m_session.sent.size(), 1, 10000);
        QCOMPARE(m_session.acked.size(), 1);
        QCOMPARE(m_session.acked.first()->requestId(), request);
        const QJsonObject answer = m_session.sent.first()->dataAs<Zenkot::AtomData<QJsonObject>>()->value;
        QCOMPARE(QUuid(answer.value("key").toString()), key);
        QCOMPARE(idsOf(answer), QVector<int>({0, 1, 2}));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestDemoHistory)
#include "tst_demohistory.moc"
