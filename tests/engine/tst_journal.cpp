// The event journal: assistants and their storage against a recording
// session, the journal writer's queries, paging and merge, the grid's rows
// over a fixture archive, the period limiter and the history model; then
// the embedded demo project end to end, the journal answered by its
// history couple.
#include "../logic/entities/demosession.h"
#include "../logic/entities/entitytesting.h"

#include "bam/projectindex.h"
#include "engine/gridvaluesresolver.h"
#include "engine/history/historygrid.h"
#include "engine/history/historygridperiodlimiter.h"
#include "engine/history/historymodel.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/history/journalassistant.h"
#include "logic/entities/history/journaldatasource.h"
#include "logic/entities/history/journalsettings.h"
#include "logic/entities/historyobject.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/lighting/lightingobject.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"
#include "zenkot/atomdata.h"
#include "zenkot/units/storedvalue.h"

#include "support/tempenvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace EntityTesting;
using Quor::Ferlo::Engine::HistoryGrid;
using Quor::Ferlo::Engine::HistoryGridPeriodLimiter;
using Quor::Ferlo::Engine::HistoryGridRow;
using Quor::Ferlo::Engine::HistoryModel;
using Quor::Ferlo::Engine::HistoryRowContext;
using Quor::Ferlo::System::UnexpectedRowView;

namespace {

constexpr int longWait = 20000;
const QDateTime origin = QDateTime(QDate(2024, 3, 4), QTime(12, 0), Qt::UTC).toLocalTime();

// A period model whose questions the test answers.
class FakeJournalModel : public QObject, public IJournalModel
{
    Q_OBJECT
public:
    QDateTime from() const override { return periodFrom; }
    QDateTime to() const override { return periodTo; }
    bool isActive() const override { return active; }

    QDateTime periodFrom = origin;
    QDateTime periodTo = origin.addSecs(3600);
    bool active = false;

signals:
    void intervalChanged();
};

// Hands out ids 1, 2, ... and keeps what was started and stopped.
class FakeWaitTimer : public IJournalWaitTimer
{
public:
    int start(QObject *, int ms) override
    {
        started.append(ms);
        return ++lastId;
    }
    void stop(QObject *, int id) override { stopped.append(id); }
    QVector<int> started;
    QVector<int> stopped;
    int lastId = 0;
};

QJsonObject recordJson(qint64 msAfterOrigin, qint64 id, const QJsonObject &extra = {})
{
    QJsonObject data{{"id", id}, {"type", -1}, {"engineryID", 303}, {"unit", "On"}, {"data", QJsonObject{{"value", true}}},
                     {"invalid", false}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data.insert(it.key(), it.value());
    return {{"time", origin.addMSecs(msAfterOrigin).toString(Qt::ISODateWithMs)}, {"type", "Equipment"}, {"data", data}};
}

QJsonArray page(const QVector<QPair<qint64, qint64>> &timesAndIds)
{
    QJsonArray array;
    for (const auto &entry : timesAndIds)
        array.append(recordJson(entry.first, entry.second));
    return array;
}

// Each held record as "ms:id", the id as stored (not normalised).
QStringList held(const JournalDSrcWriter &writer)
{
    QStringList out;
    for (const JournalRecordHandle &record : *writer.records()) {
        const auto *data = dynamic_cast<const Bam::JournalEquipmentRecordData *>(record->data());
        out << QStringLiteral("%1:%2").arg(origin.msecsTo(record->time)).arg(data ? QString::number(data->id) : "-");
    }
    return out;
}

QString changes(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out << QStringLiteral("%1%2+%3").arg(call.at(0).toBool() ? "ins" : "del").arg(call.at(1).toInt()).arg(call.at(2).toInt());
    return out.join(' ');
}

QList<int> countDowns(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).toInt();
    return out;
}

// The request of the i-th item the session was given.
QJsonObject requestOf(const RecordingManager &session, int i)
{
    const auto *data = session.sent.at(i)->dataAs<Zenkot::AtomData<QJsonObject>>();
    return data ? data->value : QJsonObject();
}

JournalSettings settings(int pageLimit, bool keys)
{
    JournalSettings s;
    s.pageQueryLimit = pageLimit;
    s.useInternalChartKey = keys;
    return s;
}

// A history entity with its journal store on a recording session; its
// journal assistant under the empty tag and one model's writer.
struct JournalRig
{
    explicit JournalRig(bool active = false)
    {
        JournalAssistantStorage::install();
        history.reset(new HistoryObject(77, QStringLiteral("History"), &session));
        assistant = history->assistant(nullptr);
        model.active = active;
        writer = assistant->journalDS()->addModel(&model);
    }
    ~JournalRig() { HistoryObject::setJournalStoreCreator(nullptr); }

    JournalAssistantStorage *storage() const { return dynamic_cast<JournalAssistantStorage *>(history->journalStore()); }

    RecordingManager session;
    QScopedPointer<HistoryObject> history;
    JournalAssistant *assistant = nullptr;
    FakeJournalModel model;
    JournalDSrcWriter *writer = nullptr;
};

// An answer item of the journal unit with the given tag.
Zenkot::SynItem answerItem(const QJsonObject &payload, const QString &tag = QString())
{
    Zenkot::SynItem item(nullptr, QDateTime::currentDateTime());
    auto *address = new Zenkot::Address(77, Zenkot::ClassId::History_Journal);
    address->tag = tag;
    item.setAddress(address);
    item.action = Zenkot::Action::state;
    item.setData(new Zenkot::AtomData<QJsonObject>(payload));
    return item;
}

bool runKpzTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(KPZ_TOOL), arguments);
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A row as "name|unit|value|location|hidden|subginery|entity", or "null".
QString describe(const HistoryGridRow *row)
{
    if (!row)
        return QStringLiteral("null");
    return QStringList{row->entityName, row->unit, row->value, row->location, row->isHidden ? "hidden" : "",
                       row->isSubginery ? "sub" : "", QString::number(row->entityId)}
        .join('|');
}

} // namespace

Q_DECLARE_METATYPE(UnexpectedRowView::Enum)

class TestJournal : public QObject
{
    Q_OBJECT

    QScopedPointer<TestSupport::TempEnvironment> m_env;
    QTemporaryDir m_dir;
    QSharedDataPointer<Bam::Root> m_root;
    QSharedPointer<Bam::ProjectIndex> m_index;
    FakeWaitTimer *m_timer = nullptr;

private slots:
    void initTestCase()
    {
        m_env.reset(new TestSupport::TempEnvironment);
        const QString archive = m_dir.filePath("journal.kpz");
        QVERIFY(runKpzTool({"pack", QStringLiteral(FIXTURE_DIR "/journal"), archive}));
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QEventLoop loop;
        const Synchronizer::FirmwarePartFlags parts = Synchronizer::FirmwarePartFlags(Synchronizer::FirmwareParts::Equipment)
                                                      | Synchronizer::FirmwareParts::Hardware
                                                      | Synchronizer::FirmwareParts::Other;
        Synchronizer::KpzDataLoader loader(&loop, &bytes, parts, false);
        QVERIFY(loader.readArchive());
        m_root = loader.root();
        m_index = QSharedPointer<Bam::ProjectIndex>::create(m_root, QString());
    }

    void init()
    {
        m_timer = new FakeWaitTimer;
        JournalDSrcWriter::setWaitTimer(m_timer);
        JournalSettings::setProvider([] { return settings(100, false); });
    }

    void cleanup()
    {
        JournalDSrcWriter::setWaitTimer(nullptr);
        delete m_timer;
        m_timer = nullptr;
        JournalSettings::setProvider(nullptr);
        HistoryRowContext::setProvider(nullptr);
        HistoryGridPeriodLimiter::setClock(nullptr);
    }

    void cleanupTestCase()
    {
        Synchronizer::QZlxService::setGatewayModelFactory(nullptr);
        Synchronizer::KpzDataLoader::setAfterLoadHook(nullptr);
        m_env.reset();
    }

    // Requests are run items of the journal unit without a tag, each with its
    // own request id; one requester keeps one assistant and its models.
    void assistantsAndStorage()
    {
        JournalRig rig;
        JournalAssistantStorage *storage = rig.storage();
        QVERIFY(storage);
        QCOMPARE(rig.assistant->parent(), storage);

        QObject page;
        JournalAssistant *tagged = storage->assistant(&page, rig.history.data(), QStringLiteral("wing"));
        QVERIFY(tagged);
        FakeJournalModel model;
        QVERIFY(tagged->journalDS()->addModel(&model));
        QCOMPARE(storage->assistant(&page, rig.history.data(), QStringLiteral("wing")), tagged);
        QVERIFY(!tagged->journalDS()->addModel(&model)); // still registered
        QVERIFY(!storage->assistant(storage, rig.history.data(), QString()));

        Bam::JournalRequest request;
        request.limit = new QValueShell<quint32>(5);
        tagged->requestJournal(request);
        tagged->requestJournal(request);
        QCOMPARE(rig.session.sent.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const Zenkot::SynItem &item = *rig.session.sent.at(i);
            QCOMPARE(int(item.action), int(Zenkot::Action::run));
            QCOMPARE(item.address()->classId, int(Zenkot::ClassId::History_Journal));
            QVERIFY(item.address()->tag.isEmpty());
            QCOMPARE(requestOf(rig.session, i), QJsonObject({{"limit", 5}}));
        }
        QVERIFY(rig.session.sent.at(0)->requestId() != rig.session.sent.at(1)->requestId());
        QVERIFY(tagged->journalDS()->removeModel(&model));
    }

    void assistantDiesWithRequester()
    {
        JournalRig rig;
        auto *page = new QObject;
        QPointer<JournalAssistant> assistant = rig.storage()->assistant(page, rig.history.data(), QStringLiteral("t"));
        QVERIFY(assistant);
        QCOMPARE(rig.storage()->find(QStringLiteral("t")), assistant.data());
        delete page;
        QVERIFY(!assistant);
        QVERIFY(!rig.storage()->find(QStringLiteral("t")));
    }

    // Answers on the empty tag reach the journal; other tags, non-object
    // payloads and non-object live records are dropped.
    void answersAndLiveRecords()
    {
        JournalRig rig;
        rig.model.intervalChanged();
        QSignalSpy changed(rig.writer, &JournalDSrcWriter::recordsChanged);
        JournalAssistantStorage *storage = rig.storage();

        storage->readSynItem(answerItem({{"journalRecords", page({{0, 1}})}}, QStringLiteral("other")));
        QCOMPARE(held(*rig.writer), QStringList());
        Zenkot::SynItem arrayItem = answerItem({});
        arrayItem.setData(new Zenkot::AtomData<QJsonArray>(page({{0, 1}})));
        storage->readSynItem(arrayItem);
        QCOMPARE(held(*rig.writer), QStringList());
        storage->readSynItem(answerItem({{"journalRecords", page({{0, 1}, {10, 2}})}}));
        QCOMPARE(held(*rig.writer), QStringList({"0:1", "10:2"}));

        StoredValue<QString> text;
        text.value = QStringLiteral("not a record");
        storage->updateCurrent(text, QDateTime::currentDateTime(), QString());
        QCOMPARE(held(*rig.writer).size(), 2);
        StoredValue<QJsonObject> live;
        live.value = recordJson(20, ~qint64(3));
        storage->updateCurrent(live, QDateTime::currentDateTime(), QString());
        QCOMPARE(held(*rig.writer), QStringList({"0:1", "10:2", "20:-4"}));
        QCOMPARE(changes(changed), QStringLiteral("ins0+2 ins2+1"));
    }

    // The first request of a query, by mode; settings below 1 take defaults.
    void writerRequests_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("pageLimit");
        QTest::addColumn<QJsonObject>("expected");
        const QJsonObject period{{"startTime", origin.toString(Qt::ISODateWithMs)},
                                 {"endTime", origin.addSecs(3600).toString(Qt::ISODateWithMs)},
                                 {"timeDirection", "ASC"}, // enumerations travel as keys
                                 {"limit", 100}};
        QTest::newRow("active period") << true << 100 << period;
        QTest::newRow("zero page limit") << true << 0 << period;
        QTest::newRow("latest") << false << 100 << QJsonObject{{"timeDirection", "ASC"}, {"limit", 1000}, {"last", true}};
    }

    void writerRequests()
    {
        QFETCH(bool, active);
        QFETCH(int, pageLimit);
        QFETCH(QJsonObject, expected);
        JournalSettings::setProvider([pageLimit] { return settings(pageLimit, false); });
        JournalRig rig(active);
        QSignalSpy countDown(rig.writer, &JournalDSrcWriter::countDownChanged);
        rig.model.intervalChanged();
        QCOMPARE(rig.session.sent.size(), 1);
        QJsonObject sent = requestOf(rig.session, 0);
        // Times travel in the wire format; compare them as times.
        for (const char *key : {"startTime", "endTime"})
            if (sent.contains(key))
                sent.insert(key, QDateTime::fromString(sent.value(key).toString(), Qt::ISODateWithMs)
                                     .toLocalTime()
                                     .toString(Qt::ISODateWithMs));
        QCOMPARE(QJsonDocument(sent).toJson(QJsonDocument::Compact), QJsonDocument(expected).toJson(QJsonDocument::Compact));
        QCOMPARE(countDowns(countDown), QList<int>{2147483647});
        QCOMPARE(m_timer->started, QVector<int>{30000});
    }

    // Full pages ask for the next one at the held count; a short one ends
    // the period; an empty one changes nothing.
    void writerPaging()
    {
        JournalSettings::setProvider([] { return settings(2, false); });
        JournalRig rig(true);
        QSignalSpy countDown(rig.writer, &JournalDSrcWriter::countDownChanged);
        rig.model.intervalChanged();
        rig.writer->updateHistory(page({{0, 1}, {10, 2}}));
        QCOMPARE(rig.session.sent.size(), 2);
        QCOMPARE(requestOf(rig.session, 1).value("offset").toInt(), 2);
        QCOMPARE(requestOf(rig.session, 1).value("limit").toInt(), 2);
        rig.writer->updateHistory(page({{20, 3}}));
        QCOMPARE(rig.session.sent.size(), 2);
        QCOMPARE(countDowns(countDown), QList<int>({2147483647, 2147483645, 0}));
        QCOMPARE(m_timer->stopped, QVector<int>({1, 2}));

        QSignalSpy changed(rig.writer, &JournalDSrcWriter::recordsChanged);
        countDown.clear();
        rig.model.intervalChanged();
        rig.writer->updateHistory(QJsonArray());
        QCOMPARE(changes(changed), QStringLiteral("del-1+0"));
        QCOMPARE(countDowns(countDown), QList<int>({2147483647, 0}));
        QVERIFY(!rig.writer->isWaiting());
    }

    // A timeout shows as the lowest count-down; a late page still merges and
    // pages on.
    void writerTimeout()
    {
        JournalSettings::setProvider([] { return settings(2, false); });
        JournalRig rig(true);
        QSignalSpy countDown(rig.writer, &JournalDSrcWriter::countDownChanged);
        QSignalSpy changed(rig.writer, &JournalDSrcWriter::recordsChanged);
        rig.model.intervalChanged();
        QTimerEvent other(99);
        QCoreApplication::sendEvent(rig.writer, &other);
        QTimerEvent timeout(1);
        QCoreApplication::sendEvent(rig.writer, &timeout);
        QCOMPARE(countDowns(countDown), QList<int>({2147483647, -2147483647 - 1}));
        QVERIFY(!rig.writer->isWaiting());
        rig.writer->updateHistory(page({{0, 1}, {10, 2}}));
        QCOMPARE(changes(changed), QStringLiteral("del-1+0 ins0+2"));
        QCOMPARE(rig.session.sent.size(), 2);
        QCOMPARE(countDown.last().at(0).toInt(), 2147483645);
    }

    // Live records join the latest records and are ignored while paging.
    void writerLiveRecords()
    {
        JournalRig latest(false);
        latest.model.intervalChanged();
        latest.writer->updateHistory(page({{0, 1}}));
        QSignalSpy changed(latest.writer, &JournalDSrcWriter::recordsChanged);
        latest.writer->updateCurrent(recordJson(50, ~qint64(2)));
        QCOMPARE(changes(changed), QStringLiteral("ins1+1"));

        JournalRig paging(true);
        paging.model.intervalChanged();
        QSignalSpy ignored(paging.writer, &JournalDSrcWriter::recordsChanged);
        paging.writer->updateCurrent(recordJson(50, 2));
        QCOMPARE(ignored.count(), 0);
    }

    // A new interval while waiting stops the old timer and starts over.
    void writerIntervalWhileWaiting()
    {
        JournalRig rig(true);
        rig.model.intervalChanged();
        rig.writer->updateHistory(page({{0, 1}}));
        rig.model.intervalChanged();
        QSignalSpy changed(rig.writer, &JournalDSrcWriter::recordsChanged);
        rig.model.intervalChanged();
        QVERIFY(m_timer->stopped.contains(2));
        QCOMPARE(changes(changed), QStringLiteral("del-1+0"));
        QCOMPARE(rig.writer->records()->size(), 0);
        QCOMPARE(rig.session.sent.size(), 3);
        QVERIFY(rig.writer->isWaiting());
    }

    // Merging: a page replaces its window one for one, keeps what it does
    // not contain, and keeps a held non-negative id against its complement.
    void merge_data()
    {
        QTest::addColumn<QJsonArray>("first");
        QTest::addColumn<QJsonArray>("second");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("changes");
        QTest::newRow("identical page") << page({{0, 1}, {10, 2}, {20, 3}}) << page({{0, 1}, {10, 2}, {20, 3}})
                                        << QStringList{"0:1", "10:2", "20:3"} << "del0+3 ins0+3";
        QTest::newRow("complemented id") << page({{0, 1}, {10, 2}}) << page({{10, ~qint64(2)}})
                                         << QStringList{"0:1", "10:2"} << "del1+1 ins1+1";
        QTest::newRow("outside the window") << page({{0, 1}, {30, 4}}) << page({{10, 2}, {20, 3}})
                                            << QStringList{"0:1", "10:2", "20:3", "30:4"} << "ins1+2";
        QTest::newRow("held inside the window") << page({{10, 2}}) << page({{0, 1}, {20, 3}})
                                                << QStringList{"0:1", "10:2", "20:3"} << "del0+1 ins0+3";
        QTest::newRow("same time other id") << page({{10, 2}}) << page({{10, 5}})
                                            << QStringList{"10:5", "10:2"} << "del0+1 ins0+2";
        QTest::newRow("later page appends") << page({{0, 1}}) << page({{10, 2}})
                                            << QStringList{"0:1", "10:2"} << "ins1+1";
    }

    void merge()
    {
        QFETCH(QJsonArray, first);
        QFETCH(QJsonArray, second);
        QFETCH(QStringList, expected);
        QFETCH(QString, changes);
        JournalRig rig(false);
        rig.model.intervalChanged();
        rig.writer->updateHistory(first);
        QSignalSpy changed(rig.writer, &JournalDSrcWriter::recordsChanged);
        rig.writer->updateHistory(second);
        QCOMPARE(held(*rig.writer), expected);
        QCOMPARE(::changes(changed), changes);
    }

    // A record without payload matches nothing, so a page holding it twice
    // keeps both.
    void mergeWithoutPayload()
    {
        JournalRig rig(false);
        rig.model.intervalChanged();
        QJsonObject bare = recordJson(10, 1);
        bare.insert("data", QStringLiteral("not an object"));
        rig.writer->updateHistory(QJsonArray{bare});
        rig.writer->updateHistory(QJsonArray{bare});
        QCOMPARE(held(*rig.writer), QStringList({"10:-", "10:-"}));
    }

    // With keys, each query has its own: a page of the previous one reaches
    // no writer; a null key reaches every writer.
    void keyedAnswers()
    {
        JournalSettings::setProvider([] { return settings(100, true); });
        JournalRig rig(false);
        rig.model.intervalChanged();
        const QUuid firstKey = rig.writer->key();
        QCOMPARE(QUuid(requestOf(rig.session, 0).value("key").toString()), firstKey);
        rig.model.intervalChanged();
        QVERIFY(rig.writer->key() != firstKey);
        JournalDSrcReader *reader = rig.assistant->journalDS();
        emit reader->proxy()->updateHistory(page({{0, 1}}), QDateTime(), firstKey);
        QCOMPARE(held(*rig.writer), QStringList());
        emit reader->proxy()->updateHistory(page({{0, 1}}), QDateTime(), rig.writer->key());
        QCOMPARE(held(*rig.writer), QStringList({"0:1"}));

        FakeJournalModel second;
        JournalDSrcWriter *other = reader->addModel(&second);
        second.intervalChanged();
        emit reader->proxy()->updateHistory(page({{10, 2}}), QDateTime(), QUuid());
        QCOMPARE(held(*rig.writer), QStringList({"0:1", "10:2"}));
        QCOMPARE(held(*other), QStringList({"10:2"}));
        QVERIFY(reader->removeModel(&second));
        QVERIFY(!reader->removeModel(&second));
    }

    // Rows resolved against the fixture project, by settings and policy.
    void gridRows_data()
    {
        QTest::addColumn<bool>("ignoreLoggable");
        QTest::addColumn<UnexpectedRowView::Enum>("policy");
        QTest::addColumn<bool>("tokenLocation");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("expected");
        const auto D = UnexpectedRowView::Drop;
        const auto H = UnexpectedRowView::Hide;
        const auto S = UnexpectedRowView::Show;
        auto light = [](const QJsonValue &value) {
            return QJsonObject{{"engineryID", 303}, {"unit", "On"}, {"data", QJsonObject{{"value", value}}}};
        };
        auto metric = [](const char *name, const QJsonValue &value) {
            return QJsonObject{{"engineryID", 300}, {"unit", QStringLiteral("Metrics/%1").arg(name)},
                               {"data", QJsonObject{{"value", value}}}};
        };
        QTest::newRow("light dropped by default") << false << D << true << light(true) << "null";
        QTest::newRow("light with ignore-loggable") << true << D << true << light(true) << "Lamp|On|true|Room A|||303";
        QTest::newRow("loggable metric") << false << D << true << metric("power", 3.14159265)
                                         << "Meter|Power|3.14159|Room A|||300";
        QTest::newRow("six digits") << false << D << true << metric("power", 1234567)
                                    << "Meter|Power|1.23457e+06|Room A|||300";
        QTest::newRow("object value") << false << D << true << metric("power", QJsonObject{{"a", 1}})
                                      << "Meter|Power|{\"a\":1}|Room A|||300";
        QTest::newRow("metric not loggable") << false << D << true << metric("volts", 230) << "null";
        QTest::newRow("metric not loggable, hidden") << false << H << true << metric("volts", 230)
                                                     << "Meter|Voltage|230|Room A|hidden||300";
        QTest::newRow("unknown metric shown") << false << S << true << metric("amps", 1)
                                              << "Meter|Metrics/amps|1|Room A|||300";
        QTest::newRow("editor form") << false << D << true
                                     << QJsonObject{{"engineryID", 301}, {"unit", "Forms/memo"},
                                                    {"data", QJsonObject{{"value", "hi"}}}}
                                     << "Notes|Memo|hi|Room A|||301";
        QTest::newRow("button on") << false << D << true
                                   << QJsonObject{{"engineryID", 302}, {"unit", "On"}, {"data", QJsonObject{{"value", true}}}}
                                   << "Bell|Ring|true|Room A|||302";
        QTest::newRow("button off") << false << D << true
                                    << QJsonObject{{"engineryID", 302}, {"unit", "On"}, {"data", QJsonObject{{"value", false}}}}
                                    << "Bell|Quiet|false|Room A|||302";
        QTest::newRow("button, no bool") << false << D << true
                                         << QJsonObject{{"engineryID", 302}, {"unit", "On"}, {"data", QJsonObject{{"value", 1}}}}
                                         << "null";
        QTest::newRow("unknown enginery shown") << false << S << true
                                                << QJsonObject{{"engineryID", 999}, {"unit", "On"}, {"data", QJsonObject()}}
                                                << "EID:999|On|||||999";
        QTest::newRow("unknown enginery dropped") << true << D << true
                                                  << QJsonObject{{"engineryID", 999}, {"unit", "On"}, {"data", QJsonObject()}}
                                                  << "null";
        QTest::newRow("subginery") << true << D << true
                                   << QJsonObject{{"locationID", 3}, {"subgineryType", "Lighting"}, {"unit", "On"},
                                                  {"data", QJsonObject{{"value", true}}}}
                                   << "Room lights|On|true|Room A||sub|400";
        QTest::newRow("subginery by id") << true << D << false
                                         << QJsonObject{{"locationID", 400}, {"unit", "On"}, {"data", QJsonObject()}}
                                         << "Room lights|On||Room A||sub|400";
        QTest::newRow("subginery not loggable") << false << D << true
                                                << QJsonObject{{"locationID", 3}, {"subgineryType", "Lighting"},
                                                               {"unit", "On"}, {"data", QJsonObject()}}
                                                << "null";
        QTest::newRow("no subginery at location") << false << S << true
                                                  << QJsonObject{{"locationID", 3}, {"subgineryType", "Climate"},
                                                                 {"unit", "On"}, {"data", QJsonObject()}}
                                                  << "LID:3|On||||sub|-1";
        QTest::newRow("token location without type") << true << S << true
                                                     << QJsonObject{{"locationID", 3}, {"unit", "On"}, {"data", QJsonObject()}}
                                                     << "null";
        QTest::newRow("unknown subginery shown") << false << S << false
                                                 << QJsonObject{{"locationID", 998}, {"unit", "On"}, {"data", QJsonObject()}}
                                                 << "SID:998|On||||sub|998";
        QTest::newRow("no entity shown") << false << S << true << QJsonObject{{"unit", "On"}, {"data", QJsonObject()}}
                                         << "|On|||||-1";
        QTest::newRow("no entity dropped") << true << D << true << QJsonObject{{"unit", "On"}, {"data", QJsonObject()}}
                                           << "null";
        QTest::newRow("unexpected event type") << true << D << true
                                               << QJsonObject{{"type", 7}, {"engineryID", 303}, {"unit", "On"},
                                                              {"data", QJsonObject()}}
                                               << "null";
    }

    void gridRows()
    {
        QFETCH(bool, ignoreLoggable);
        QFETCH(UnexpectedRowView::Enum, policy);
        QFETCH(bool, tokenLocation);
        QFETCH(QJsonObject, payload);
        QFETCH(QString, expected);
        HistoryRowContext context;
        context.root = m_root;
        context.index = m_index;
        context.ignoreLoggable = ignoreLoggable;
        context.unexpectedRowView = policy;
        context.useTokenLocationID = tokenLocation;
        QJsonObject data{{"id", 1}, {"type", -1}, {"invalid", false}};
        for (auto it = payload.begin(); it != payload.end(); ++it)
            data.insert(it.key(), it.value());
        Bam::JournalRecord record;
        record.fill(QJsonObject{{"time", origin.toString(Qt::ISODateWithMs)}, {"type", "Equipment"}, {"data", data}});
        QScopedPointer<HistoryGridRow> row(HistoryGrid::makeRow(record, context));
        QCOMPARE(describe(row.data()), expected);
        if (row)
            QCOMPARE(row->timestamp, origin);
    }

    // Alarm values read through the alert texts; the sender's name shows.
    void gridAlarmAndSender()
    {
        HistoryRowContext context;
        context.root = m_root;
        context.index = m_index;
        const QJsonObject sender{{"type", "User"}, {"data", QJsonObject{{"displayName", "Anna"}, {"id", 5}}}};
        Bam::JournalRecord record;
        record.fill(recordJson(0, 4, {{"engineryID", 300}, {"unit", "Alarms/overload"},
                                     {"data", QJsonObject{{"value", "Alarm"}}}, {"sender", sender}}));
        QScopedPointer<HistoryGridRow> row(HistoryGrid::makeRow(record, context));
        QVERIFY(row);
        QString alarmText = QStringLiteral("Alarm");
        Engine::GridValuesResolver::alertValueText(QJsonValue("Alarm"), alarmText);
        QCOMPARE(row->unit, QStringLiteral("Overload"));
        QCOMPARE(row->value, alarmText);
        QCOMPARE(row->displayName, QStringLiteral("Anna"));
        QCOMPARE(row->id, qint64(4));
    }

    // The grid follows its writer: a dropped record keeps a null entry, an
    // invalid one an empty value, and a reset is one reset.
    void gridFollowsWriter()
    {
        HistoryRowContext context;
        context.root = m_root;
        context.index = m_index;
        HistoryRowContext::setProvider([context] { return context; });
        JournalRig rig(false);
        HistoryGrid grid(nullptr, rig.assistant);
        connect(rig.writer, &JournalDSrcWriter::recordsChanged, &grid,
                [&](bool inserted, int first, int count) { grid.update(inserted ? rig.writer : nullptr, first, count); });
        QCOMPARE(grid.columnCount(), 12);
        QVERIFY(!grid.roleNames().contains(HistoryGrid::InvalidRole));
        rig.model.intervalChanged();
        rig.writer->updateHistory(QJsonArray{
            recordJson(0, 1, {{"engineryID", 300}, {"unit", "Metrics/power"}, {"data", QJsonObject{{"value", 2}}},
                              {"invalid", true}}),
            recordJson(10, 2), // a light: dropped
            recordJson(20, 3, {{"engineryID", 302}, {"data", QJsonObject{{"value", true}}}})});
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.data(grid.index(0), HistoryGrid::ValueRole).toString(), QString());
        QCOMPARE(grid.data(grid.index(0), HistoryGrid::InvalidRole).toBool(), true);
        QVERIFY(!grid.data(grid.index(1), HistoryGrid::EntityNameRole).isValid());
        QVERIFY(!grid.rowAt(1));
        QCOMPARE(grid.data(grid.index(2), HistoryGrid::UnitRole).toString(), QStringLiteral("Ring"));
        QCOMPARE(grid.data(grid.index(2), HistoryGrid::EngineryTypeRole).toInt(), -1);
        QVERIFY(!grid.data(grid.index(3), HistoryGrid::UnitRole).isValid());

        // A record inside the held window goes in at its place.
        rig.writer->updateCurrent(recordJson(15, ~qint64(9), {{"engineryID", 302}, {"data", QJsonObject{{"value", false}}}}));
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(grid.data(grid.index(2), HistoryGrid::UnitRole).toString(), QStringLiteral("Quiet"));
        QCOMPARE(grid.data(grid.index(3), HistoryGrid::UnitRole).toString(), QStringLiteral("Ring"));

        QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&grid, &QAbstractItemModel::rowsRemoved);
        grid.update(nullptr, -1, 0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(grid.rowCount(), 0);
    }

    // The period: only applied changes announce a new interval.
    void limiter()
    {
        HistoryGridPeriodLimiter::setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(12, 0, 0, 250)); });
        HistoryGridPeriodLimiter limiter;
        QSignalSpy interval(&limiter, &HistoryGridPeriodLimiter::intervalChanged);
        QSignalSpy from(&limiter, &HistoryGridPeriodLimiter::fromChanged);
        QSignalSpy to(&limiter, &HistoryGridPeriodLimiter::toChanged);
        QSignalSpy range(&limiter, &HistoryGridPeriodLimiter::rangeChanged);
        QCOMPARE(limiter.from(), QDateTime(QDate(2024, 5, 6), QTime(11, 0, 0, 0)));
        QCOMPARE(limiter.to(), QDateTime(QDate(2024, 5, 6), QTime(12, 0, 1, 0)));
        limiter.apply();
        limiter.setIsActive(true);
        limiter.setIsActive(false);
        limiter.apply();
        QCOMPARE(interval.count(), 0);

        limiter.setFrom(limiter.from().addSecs(-60));
        limiter.apply();
        limiter.apply();
        QCOMPARE(interval.count(), 1);

        from.clear();
        range.clear();
        limiter.setRange(QDateTimeRange(limiter.from(), limiter.to()));
        QCOMPARE(range.count(), 0);
        limiter.setRange(QDateTimeRange(limiter.from(), limiter.to().addSecs(60)));
        QCOMPARE(from.count(), 0);
        QCOMPARE(to.count(), 1);
        QCOMPARE(range.count(), 1);

        // Undone before apply: nothing to announce.
        limiter.setRange(QDateTimeRange(limiter.from(), limiter.to().addSecs(-60)));
        limiter.apply();
        QCOMPARE(interval.count(), 1);
        limiter.setFrom(QDateTime());
        limiter.resetRange();
        QCOMPARE(limiter.from(), QDateTime(QDate(2024, 5, 6), QTime(11, 0, 0, 0)));
        limiter.apply();
        QCOMPARE(interval.count(), 2); // from differs from the applied one
    }

    // The model binds one assistant to one grid and one writer.
    void historyModel()
    {
        JournalAssistant assistant(nullptr, nullptr, nullptr, Zenkot::ClassId::History_Journal);
        JournalAssistant other(nullptr, nullptr, nullptr, Zenkot::ClassId::History_Journal);
        HistoryModel model;
        QSignalSpy gridChanged(&model, &HistoryModel::gridChanged);
        QSignalSpy progress(&model, &HistoryModel::progressChanged);
        model.add(&assistant);
        model.add(&assistant);
        QCOMPARE(gridChanged.count(), 1);
        QVERIFY(model.grid());
        QCOMPARE(model.findChildren<HistoryGrid *>().size(), 1);
        QCOMPARE(model.findChildren<JournalDSrcWriter *>().size(), 1);
        QVERIFY(!assistant.journalDS()->addModel(&model)); // registered
        QCOMPARE(model.progress(), 2147483647);
        QCOMPARE(model.grid()->rowCount(), 0);

        model.remove(&other);
        QCOMPARE(gridChanged.count(), 2);
        QVERIFY(model.grid());
        QVERIFY(model.writer());

        progress.clear();
        model.onProgress(5);
        model.onProgress(5);
        QCOMPARE(progress.count(), 2);

        // Another assistant replaces the binding and the grid.
        model.add(&other);
        QCOMPARE(model.findChildren<HistoryGrid *>().size(), 1);
        QCOMPARE(model.grid()->assistant(), &other);
        QVERIFY(assistant.journalDS()->addModel(&model)); // no longer registered
        QVERIFY(assistant.journalDS()->removeModel(&model));

        // The period limiter's apply starts a new query.
        QSignalSpy interval(&model, &HistoryModel::intervalChanged);
        model.grid()->periodLimiter()->setIsActive(true);
        model.grid()->periodLimiter()->apply();
        QCOMPARE(interval.count(), 1);
        QVERIFY(model.isActive());
        QCOMPARE(model.writer()->isPaging(), true);

        model.remove(&other);
        QVERIFY(!model.grid());
        QVERIFY(!model.writer());
        QVERIFY(other.journalDS()->addModel(&model));
        QVERIFY(other.journalDS()->removeModel(&model));
    }

    // The demo project: a lamp switched through its object shows in the
    // journal; a period query pages through the recording.
    void demoJournal()
    {
        JournalDSrcWriter::setWaitTimer(nullptr);
        JournalSettings::setProvider([] { return settings(2, true); });
        JournalAssistantStorage::install();
        LbkEntities::install();
        EntityOptions::setProvider([] {
            EntityOptions options;
            options.projectSrc = EntityOptions::Demo;
            options.useJSONPacketsInDemo = true;
            return options;
        });
        Synchronizer::SessionOptions::setProvider([] { return Synchronizer::SessionOptions(); });
        {
            Synchronizer::LKiroSession session;
            DemoSession::ClientModel demo(session);
            session.kpzStart(Synchronizer::ProjectType::embedded, DemoSession::pathParams(QStringLiteral(":/Project1")),
                             QString());
            QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && demo.entities, longWait);
            const QSharedPointer<Bam::ProjectIndex> index = QSharedPointer<Bam::ProjectIndex>::create(*demo.root);
            HistoryRowContext context;
            context.root = demo.root;
            context.index = QSharedPointer<Bam::ProjectIndex>::create(demo.root, QString());
            context.ignoreLoggable = true;
            HistoryRowContext::setProvider([context] { return context; });

            const QSharedPointer<HistoryObject> history = demo.entities->history();
            QVERIFY(history);
            {
                QMutexLocker lock(history->variableMutex());
                history->subscribe();
            }
            JournalAssistant *assistant = history->assistant(nullptr);
            QVERIFY(assistant);
            HistoryModel model;
            model.add(assistant);
            QTRY_COMPARE_WITH_TIMEOUT(model.progress(), 0, longWait);

            constexpr int ceilingLight = 202;
            auto *light = dynamic_cast<ILightingObject *>(demo.object(ceilingLight));
            QVERIFY(light);
            QTRY_VERIFY_WITH_TIMEOUT(demo.object(ceilingLight)->isValid(), longWait);
            const int before = model.grid()->rowCount();
            for (int i = 0; i < 3; ++i) {
                const bool was = light->isOn();
                light->switchOn(true);
                QTRY_VERIFY_WITH_TIMEOUT(light->isOn() != was, longWait);
            }
            QTRY_VERIFY_WITH_TIMEOUT(model.grid()->rowCount() >= before + 3, longWait);
            const HistoryGridRow *row = model.grid()->rowAt(model.grid()->rowCount() - 1);
            QVERIFY(row);
            const Bam::Enginery *record = demo.root->engineries.at(index->engineryIndex(ceilingLight)).constData();
            QCOMPARE(row->entityName, record->displayName());
            QCOMPARE(row->entityId, ceilingLight);
            QVERIFY(!row->location.isEmpty());
            QCOMPARE(row->unit, QStringLiteral("On"));
            QCOMPARE(row->value, light->isOn() ? QStringLiteral("true") : QStringLiteral("false"));
            QCOMPARE(model.progress(), 0);

            // The last hour, two records a page: the page after n records is
            // awaited with 2147483647 - n.
            QList<int> values;
            connect(&model, &HistoryModel::progressChanged, &model, [&] { values << model.progress(); });
            HistoryGridPeriodLimiter *period = model.grid()->periodLimiter();
            period->resetRange();
            period->setIsActive(true);
            period->apply();
            QTRY_COMPARE_WITH_TIMEOUT(model.progress(), 0, longWait);
            QVERIFY(model.writer()->records()->size() >= 3);
            QVERIFY(model.grid()->rowCount() >= 3);
            QCOMPARE(values.first(), 2147483647);
            QVERIFY2(values.contains(2147483647 - 2), qPrintable(QString::number(values.size())));
            model.remove(assistant);
            {
                QMutexLocker lock(history->variableMutex());
                history->unsubscribe();
            }
            demo.entities.clear();
        }
        EntityOptions::setProvider(nullptr);
        Synchronizer::SessionOptions::setProvider(nullptr);
    }
};

QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
