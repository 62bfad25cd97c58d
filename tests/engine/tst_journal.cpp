// The event journal: assistants and their storage against a recording
// session, the journal writer's queries, paging and merge, the grid's rows
// over a fixture archive, the period limiter and the history model; then
// the embedded demo project end to end, the journal answered by its
// history couple.
#include "../logic/entities/demosession.h"
#include "../logic/entities/entitytesting.h"
#include "../logic/entities/modeltesting.h"

#include "bam/projectindex.h"
#include "engine/gridvaluesresolver.h"
#include "engine/history/alarmsmapgridsfmodel.h"
#include "engine/history/alarmsmapmodel.h"
#include "engine/history/csvexporter.h"
#include "engine/langpack.h"
#include "engine/history/datetimerangefilter.h"
#include "engine/history/historyfiltersvaluesprovider.h"
#include "engine/history/historygridsfmodel.h"
#include "engine/history/historygrid.h"
#include "engine/history/historygridperiodlimiter.h"
#include "engine/history/historymodel.h"
#include "logic/entities/alarmsmap.h"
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
#include "zenkot/alarm.h"
#include "zenkot/atomdata.h"
#include "zenkot/enumdata.h"
#include "zenkot/units/storedvalue.h"

#include "support/messagecapture.h"
#include "engine/demoids.h"
#include "support/tempenvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace EntityTesting;
using Quor::Ferlo::Engine::AlarmsMapGrid;
using Quor::Ferlo::Engine::AlarmsMapGridSFModel;
using Quor::Ferlo::Engine::AlarmsMapModel;
using Quor::Ferlo::Engine::CSVExporter;
using Quor::Ferlo::Engine::Langpack;
using Quor::Ferlo::Engine::DateTimeRangeFilter;
using Quor::Ferlo::Engine::GridValuesResolver;
using Quor::Ferlo::Engine::HistoryFiltersValuesProvider;
using Quor::Ferlo::Engine::HistoryGrid;
using Quor::Ferlo::Engine::HistoryGridSFModel;
using Quor::Ferlo::Engine::HistoryGridPeriodLimiter;
using Quor::Ferlo::Engine::HistoryGridRow;
using Quor::Ferlo::Engine::HistoryModel;
using Quor::Ferlo::Engine::HistoryRowContext;
using Quor::Ferlo::System::UnexpectedRowView;

namespace {

// An upper bound in milliseconds for the QTRY_ waits of the demo test, not a fixed delay: those
// macros return as soon as their condition holds, so a large value costs time only when a test is
// about to fail.
constexpr int longWait = 20000;
// The fixed zero point for the record times of the tests. It is turned into local time because Qt
// writes a local QDateTime as ISO text without an offset, and such text reads back as local time;
// the milliseconds between this value and a parsed record then come out exact in whatever zone the
// test runs.
const QDateTime origin = QDateTime(QDate(2024, 3, 4), QTime(12, 0), Qt::UTC).toLocalTime();

// A period model whose questions the test answers.
class FakeJournalModel : public QObject, public IJournalModel
{
    Q_OBJECT
public:
    QDateTime from() const override { return periodFrom; }
    QDateTime to() const override { return periodTo; }
    bool isActive() const override { return active; }

    // One hour from the zero point; writerRequests expects exactly these two ends as startTime and
    // endTime.
    QDateTime periodFrom = origin;
    QDateTime periodTo = origin.addSecs(3600);
    // Selects the kind of query: false asks for the latest records, true for the period above,
    // page by page.
    bool active = false;

signals:
    // A test emits this by hand to start a query. Building a JournalRig sends nothing by itself,
    // so a test that wants a request, or wants a page merged as an answer, emits it first.
    void intervalChanged();
};

// Hands out ids 1, 2, ... and keeps what was started and stopped.
class FakeWaitTimer : public IJournalWaitTimer
{
public:
    // No real timer runs here. The interval is only noted, and a timeout happens just when a test
    // sends the writer a QTimerEvent with the id returned here, which keeps the timeout tests free
    // of real waiting.
    int start(QObject *, int ms) override
    {
        started.append(ms);
        // Counted up before it is returned, so the first wait has id 1 and the second id 2; the
        // tests name these numbers directly in their timer events and stop lists.
        return ++lastId;
    }
    void stop(QObject *, int id) override { stopped.append(id); }
    QVector<int> started;
    QVector<int> stopped;
    int lastId = 0;
};

// Builds one journal record as the wire carries it, a switching command of enginery 303 unless
// told otherwise. The extra members go into the inner "data" object, not beside "time" and "type".
QJsonObject recordJson(qint64 msAfterOrigin, qint64 id, const QJsonObject &extra = {})
{
    QJsonObject data{{"id", id}, {"type", -1}, {"engineryID", 303}, {"unit", "On"}, {"data", QJsonObject{{"value", true}}},
                     {"invalid", false}};
    // Inserting an existing key replaces its value, so a caller can override a default such as
    // "unit" as well as add a member such as "sender".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data.insert(it.key(), it.value());
    return {{"time", origin.addMSecs(msAfterOrigin).toString(Qt::ISODateWithMs)}, {"type", "Equipment"}, {"data", data}};
}

// Takes pairs of milliseconds after the origin and record id and keeps their order. The pair {10,
// 2} becomes a record 10 ms after the origin with id 2.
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
        // The cast gives null for a record whose payload was not an object. Such a record is shown
        // with "-" in place of its id, which is what mergeWithoutPayload looks for.
        const auto *data = dynamic_cast<const Bam::JournalEquipmentRecordData *>(record->data());
        out << QStringLiteral("%1:%2").arg(origin.msecsTo(record->time)).arg(data ? QString::number(data->id) : "-");
    }
    return out;
}

// Writes the recordsChanged calls as one line, so that a test checks kind, position, count and
// order together. Two records inserted at the front read "ins0+2"; the reset at the start of a
// query is a removal at -1 of 0 records and reads "del-1+0".
QString changes(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out << QStringLiteral("%1%2+%3").arg(call.at(0).toBool() ? "ins" : "del").arg(call.at(1).toInt()).arg(call.at(2).toInt());
    return out.join(' ');
}

// The values of countDownChanged in the order they were sent. 2147483647 is an open query with
// nothing held yet, smaller positive values are that number less the records held, and 0 is a
// finished query.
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
    // An item that carries something other than a JSON object gives an empty object here, so the
    // comparison in the test fails instead of the pointer being followed. The index itself must
    // lie within the sent items.
    const auto *data = session.sent.at(i)->dataAs<Zenkot::AtomData<QJsonObject>>();
    return data ? data->value : QJsonObject();
}

JournalSettings settings(int pageLimit, bool keys)
{
    // The fields not set here keep their defaults. The limit passed in is for period pages: a
    // query for the latest records asks for 1000 even when this is 100.
    JournalSettings s;
    s.pageQueryLimit = pageLimit;
    s.useInternalChartKey = keys;
    return s;
}

// A history entity with its journal store on a recording session; its
// journal assistant under the empty tag and one model's writer.
struct JournalRig
{
    // The store creator is installed before the history entity is made, and the assistant is then
    // asked for without a requester, which makes the storage its parent. The model gets its mode
    // before it is registered, and addModel returns the writer that will serve it.
    explicit JournalRig(bool active = false)
    {
        JournalAssistantStorage::install();
        history.reset(new HistoryObject(77, QStringLiteral("History"), &session));
        assistant = history->assistant(nullptr);
        model.active = active;
        writer = assistant->journalDS()->addModel(&model);
    }
    // The creator is a static hook that would outlive the rig, so it is taken back here. The body
    // of a destructor runs before the members go, so the hook is already cleared while the history
    // entity is being destroyed.
    ~JournalRig() { HistoryObject::setJournalStoreCreator(nullptr); }

    // The store is reached through its interface, so the cast gives null if another kind is
    // installed. assistantsAndStorage checks for that; the other tests use the result directly.
    JournalAssistantStorage *storage() const { return dynamic_cast<JournalAssistantStorage *>(history->journalStore()); }

    // Declared first and therefore destroyed last: the history entity is given a pointer to this
    // session and must not outlive it.
    RecordingManager session;
    QScopedPointer<HistoryObject> history;
    JournalAssistant *assistant = nullptr;
    FakeJournalModel model;
    JournalDSrcWriter *writer = nullptr;
};

// An answer item of the journal unit with the given tag.
Zenkot::SynItem answerItem(const QJsonObject &payload, const QString &tag = QString())
{
    // Id 77 is the id JournalRig gives its history entity. The tag is set apart from the payload
    // so that a test can send the same records under a tag the journal does not read.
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
    // False covers a tool that did not start, crashed, returned a non-zero code or took longer
    // than a minute. After a timeout the QProcess destructor kills the tool, so no process is left
    // behind.
    QProcess tool;
    tool.start(QStringLiteral(KPZ_TOOL), arguments);
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A row as "name|unit|value|location|hidden|subginery|entity", or "null".
QString describe(const HistoryGridRow *row)
{
    // A null row is how makeRow reports a dropped record. It gets its own word so that a table can
    // expect a drop as plainly as it expects a row.
    if (!row)
        return QStringLiteral("null");
    // Empty parts keep their separators, so the text has six bars whatever the row holds. A
    // visible enginery row reads "Lamp|On|true|Room A|||303", where the run of three bars is the
    // empty hidden and subginery marks.
    return QStringList{row->entityName, row->unit, row->value, row->location, row->isHidden ? "hidden" : "",
                       row->isSubginery ? "sub" : "", QString::number(row->entityId)}
        .join('|');
}


// Loads an archive packed from a fixture folder.
bool loadFixture(const QString &folder, const QString &archive, QSharedDataPointer<Bam::Root> &root,
                 QSharedPointer<Bam::ProjectIndex> &index)
{
    // The folder is packed anew on each call, so an edit of the fixture's plain files takes effect
    // without an archive having to be rebuilt by hand.
    if (!runKpzTool({"pack", folder, archive}))
        return false;
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The loader is given the address of these bytes, so they must live as long as it does. Being
    // declared earlier in the same scope, they are destroyed after it.
    const QByteArray bytes = file.readAll();
    QEventLoop loop;
    const Synchronizer::FirmwarePartFlags parts = Synchronizer::FirmwarePartFlags(Synchronizer::FirmwareParts::Equipment)
                                                  | Synchronizer::FirmwareParts::Hardware
                                                  | Synchronizer::FirmwareParts::Other;
    Synchronizer::KpzDataLoader loader(&loop, &bytes, parts, false);
    if (!loader.readArchive())
        return false;
    // The two results are written only once the archive has been read; after a failure the
    // caller's pointers are as they were. The index is built from this very root, and the two have
    // to be used together.
    root = loader.root();
    index = QSharedPointer<Bam::ProjectIndex>::create(root, QString());
    return true;
}

// A grid row as the journal page sees it.
struct RowFixture
{
    qint64 id;
    int eventType;
    qint64 msAfterOrigin;
    std::vector<int> locations;
    QString name;
    int engineryType;
    // This member and the next have defaults, so a row of an ordinary enginery may leave them out
    // of its braces.
    bool subginery = false;
    int subgineryType = Bam::SubgineryType::Lighting;
};

// A grid holding rows made from fixtures, in the given order.
void fillGrid(HistoryGrid &grid, const QVector<RowFixture> &fixtures)
{
    // Only the fields that the proxy filters and sorts by are filled; the others keep the defaults
    // of HistoryGridRow. The grid receives the rows as raw pointers, and nothing here frees them.
    QVector<HistoryGridRow *> rows;
    for (const RowFixture &fixture : fixtures) {
        auto *row = new HistoryGridRow;
        row->id = fixture.id;
        row->eventType = fixture.eventType;
        row->timestamp = origin.addMSecs(fixture.msAfterOrigin);
        row->locations = fixture.locations;
        row->entityName = fixture.name;
        row->engineryType = fixture.engineryType;
        row->isSubginery = fixture.subginery;
        row->subgineryType = fixture.subgineryType;
        rows.append(row);
    }
    // Inserting at rowCount() appends, so a grid that already holds rows keeps them in front.
    grid.addRows(grid.rowCount(), rows);
}

// The ids of a proxy's rows, in its order.
QString ids(const QAbstractItemModel &model)
{
    // Reads through the model it is given, so for a proxy the result shows both which rows passed
    // the filter and how they were sorted.
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(HistoryGrid::IdRole).toString();
    return out.join(' ');
}

QVariantList variants(std::initializer_list<QVariant> values)
{
    // Lets a table write mixed literals such as {"Bell", "Meter"} or {E::Button, 900}; each
    // element turns into a QVariant on the way in.
    return QVariantList(values);
}


// The journal page's fixture rows, the subginery row first.
QVector<RowFixture> journalRows()
{
    using E = Bam::EngineryType;
    using S = Bam::SubgineryType;
    // Id order, time order and insertion order all differ, so a wrong sort cannot pass by chance.
    // The times 0, 10, 30, 20 and 40 ms give "4 2 3 1 5" newest first, while the rows go in as 5 1
    // 2 3 4. The subginery row carries -1 as its enginery type.
    return {{5, 1, 0, {3}, "Room lights", -1, true, S::Lighting},
            {1, -1, 10, {3, 7}, "Lamp", E::SwitchingLight, false, S::Lighting},
            {2, -2, 30, {5}, "Bell", E::Button, false, S::Generics},
            {3, 1, 20, {7}, "Meter", E::Indicator, false, S::Generics},
            {4, 2, 40, {3}, "Meter", E::Indicator, false, S::Generics}};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives a text with its path instead of nothing. Two missing files
    // therefore do not compare equal, and the failure message says which one was not found.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable: ") + path.toUtf8();
}


// Seconds after a fixed local moment. feedAlert stamps alarms with it, and the proxy test takes
// from it a range that lies after every alarm.
QDateTime at(int second)
{
    return QDateTime(QDate(2026, 3, 1), QTime(10, 0)).addSecs(second);
}

// An alert state of one named alarm of an indicator, received by the session.
void feedAlert(Synchronizer::IKiroManager &session, int id, const QString &name, const QString &status, int alarmSecond,
               qint64 count = 1, bool invalid = false)
{
    QJsonObject state{{"status", status}};
    // A negative second leaves out the "alarm" object, as for an alert in its normal state that
    // has no alarm to tell of. The item itself still needs a time and then takes at(0).
    if (alarmSecond >= 0)
        state.insert("alarm", QJsonObject{{"timestamp", at(alarmSecond).toString(Qt::ISODateWithMs)}, {"count", count}});
    Zenkot::SynItem item(nullptr, at(alarmSecond < 0 ? 0 : alarmSecond));
    item.action = Zenkot::Action::state;
    item.setAddress(new Zenkot::Address(id, Zenkot::ClassId::Indicator_Alarms));
    item.mutableAddress()->tag = name;
    auto *data = new Zenkot::AlertStateData;
    data->fill(QJsonObject{{"value", state}});
    item.setData(data);
    // Invalidity is a flag on the item and not a status in the payload: an alert can say "Alarmed"
    // and still be shown as invalid, as A1 is.
    if (invalid)
        item.flags |= Zenkot::ActionMode::invalid;
    // The variable manager's mutex is taken before the item is delivered and held until the
    // function returns.
    QMutexLocker lock(session.variableManager()->mutex());
    session.variableManager()->receiveSynItem(item);
}

// An alarms map over three indicators in one hall: the first with an alarm
// of every status (A0 Alarmed ... A5 Normal, A2 never reported), the other
// two of custom types 12 ("Zulu") and 3 ("Alpha") with one alarm each; the
// third is added by addLast().
struct AlarmsRig
{
    // The parameter hides the member of the same name, so the body writes this->session; the bare
    // name may be null there. Without a session of its own the rig falls back to its recording
    // manager, which is declared earlier and so already built at this point.
    explicit AlarmsRig(Synchronizer::IKiroManager *session = nullptr) : session(session ? session : &manager)
    {
        manager.topics.reset(new RecordingTopics);
        using ModelTesting::enginery;
        QJsonArray params;
        for (int i = 0; i < 6; ++i)
            params.append(QJsonObject{{"name", QStringLiteral("A%1").arg(i)}, {"title", QStringLiteral("A%1").arg(i)}});
        // An indicator with a single alarm whose name and title are the same, so the unit text of
        // its row tells the tests which indicator the row came from.
        const auto single = [](const char *name) {
            return QJsonObject{{"alarms", QJsonArray{QJsonObject{{"name", name}, {"title", name}}}}};
        };
        project.engineries = {enginery(1, "Indicator", {{"attributes", QJsonObject{{"alarms", params}}}}),
                              enginery(2, "Indicator", {{"name", "Zulu"}, {"attributes", single("T12")}}),
                              enginery(3, "Indicator", {{"name", "Alpha"}, {"attributes", single("T3")}})};
        // The ids 12 and 3 are picked so that number order and text order disagree: 3 comes before
        // 12 as a number, but "12" comes before "3" as text, and the proxy sorts them as text.
        project.customTypes = {
            QJsonObject{{"id", 12}, {"key", QUuid::createUuid().toString()}, {"alias", "Twelve"}, {"equipments", QJsonArray{2}}},
            QJsonObject{{"id", 3}, {"key", QUuid::createUuid().toString()}, {"alias", "Three"}, {"equipments", QJsonArray{3}}}};
        // All three indicators are placed as controls on one model of one location. Their rows
        // thus share the location "Hall", and sorting has to go on to the next criterion to tell
        // them apart.
        project.locations = {QJsonObject{
            {"id", 1}, {"key", QUuid::createUuid().toString()}, {"name", "Hall"}, {"navigations", QJsonArray{1}},
            {"models", QJsonArray{QJsonObject{{"id", 9},
                                              {"controls", QJsonArray{QJsonObject{{"engineryID", 1}}, QJsonObject{{"engineryID", 2}},
                                                                      QJsonObject{{"engineryID", 3}}}}}}}}};
        // The JSON lists are turned into the project here, so they must be complete by now; the
        // index and the indicators below are built from the result.
        root = project.root();
        index.reset(new Bam::ProjectIndex(root, QString()));
        for (int i = 0; i < 3; ++i)
            indicators.append(QSharedPointer<ModelTesting::TestIndicator>::create(
                "IndicatorObject", root->engineries.at(i).constData(), ProviderList(), this->session));
        // Keeps the messages logged while the alerts are fed and the map is filled out of the test
        // output; it lasts until the constructor ends.
        TestSupport::MessageCapture quiet;
        // The alarm seconds are 1 for A0, 2 for A1, 4 for A3, 6 for A4, 5 for T12 and 3 for T3.
        // They differ so that a sort by time has one right answer. A2 gets no state at all, and A5
        // gets one without a time.
        feedAlert(*this->session, 1, "A0", "Alarmed", 1);
        feedAlert(*this->session, 1, "A1", "Alarmed", 2, 1, true);
        feedAlert(*this->session, 1, "A3", "Accepted", 4);
        feedAlert(*this->session, 1, "A4", "Unaccepted", 6, 2);
        feedAlert(*this->session, 1, "A5", "Normal", -1);
        feedAlert(*this->session, 2, "T12", "Alarmed", 5);
        feedAlert(*this->session, 3, "T3", "Alarmed", 3);
        map.reset(new AlarmsMapObject(7, "AlarmsMap", this->session));
        // The rows follow the order of these calls: the first indicator fills rows 0 to 5 and the
        // second row 6, seven in all before addLast() appends row 7.
        map->addIndicator(indicators.at(0), *root, *index, nullptr);
        map->addIndicator(indicators.at(1), *root, *index, nullptr);
    }

    void addLast() { map->addIndicator(indicators.at(2), *root, *index, nullptr); }

    // The order of these members is the order of their dependence. Destruction runs backwards, so
    // the map goes before the indicators, those before the index and the root whose records they
    // were built from, and the manager goes last.
    RecordingManager manager;
    Synchronizer::IKiroManager *session;
    ModelTesting::ProjectJson project;
    QSharedDataPointer<Bam::Root> root;
    QScopedPointer<Bam::ProjectIndex> index;
    QVector<QSharedPointer<ModelTesting::TestIndicator>> indicators;
    QScopedPointer<AlarmsMapObject> map;
};

} // namespace

// Lets QTest carry the enumeration in a data column and QFETCH read it back. The macro has to
// stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(UnexpectedRowView::Enum)

class TestJournal : public QObject
{
    Q_OBJECT

    QScopedPointer<TestSupport::TempEnvironment> m_env;
    // Holds the packed fixture archives and the exported CSV files; QTemporaryDir removes the
    // folder with the test object.
    QTemporaryDir m_dir;
    QSharedDataPointer<Bam::Root> m_root;
    QSharedPointer<Bam::ProjectIndex> m_index;
    // Lights, kinds without journal rows, a button and indicators, and a custom type.
    QSharedDataPointer<Bam::Root> m_filtersRoot;
    QSharedPointer<Bam::ProjectIndex> m_filtersIndex;
    // Owned by this class: init() makes a new one for each run and cleanup() deletes it, so the
    // ids in every test start at 1 again.
    FakeWaitTimer *m_timer = nullptr;

    // Makes the filters project the one that code without a context parameter sees. The lambda
    // holds a copy of the context, whose shared pointers keep the project alive until the provider
    // is replaced or cleared.
    void useFiltersProject(bool ignoreLoggable, bool defaultType)
    {
        HistoryRowContext context;
        context.root = m_filtersRoot;
        context.index = m_filtersIndex;
        context.ignoreLoggable = ignoreLoggable;
        context.enableEngineryDefaultType = defaultType;
        HistoryRowContext::setProvider([context] { return context; });
    }

private slots:
    void initTestCase()
    {
        m_env.reset(new TestSupport::TempEnvironment);
        // QSignalSpy can only store arguments of registered types, and these two are the
        // parameters of layoutChanged, which the sort and alarms map tests watch.
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
        QVERIFY(loadFixture(QStringLiteral(FIXTURE_DIR "/journal"), m_dir.filePath("journal.kpz"), m_root, m_index));
        QVERIFY(loadFixture(QStringLiteral(FIXTURE_DIR "/journalfilters"), m_dir.filePath("filters.kpz"), m_filtersRoot,
                            m_filtersIndex));
    }

    // QtTest runs this before each test function and each data row, so these are the starting
    // values everywhere: pages of 100 records and no query keys. A test that needs other settings
    // replaces the provider before it builds its rig.
    void init()
    {
        m_timer = new FakeWaitTimer;
        JournalDSrcWriter::setWaitTimer(m_timer);
        JournalSettings::setProvider([] { return settings(100, false); });
    }

    void cleanup()
    {
        // The writer's static pointer is cleared before the timer it refers to is deleted; the
        // other order would leave it dangling for a moment. The remaining hooks are static as
        // well, and QtTest calls this after a failed test too, so the next one starts from the
        // defaults.
        JournalDSrcWriter::setWaitTimer(nullptr);
        delete m_timer;
        m_timer = nullptr;
        JournalSettings::setProvider(nullptr);
        HistoryRowContext::setProvider(nullptr);
        HistoryGridPeriodLimiter::setClock(nullptr);
        CSVExporter::setChooser(nullptr);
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
        // The rig asked without a requester, and then the storage itself serves as the parent.
        QCOMPARE(rig.assistant->parent(), storage);

        QObject page;
        // A requester other than the storage, with a tag of its own. Asking again with the same
        // pair must give back this same assistant with its model still registered, and the refused
        // second addModel below proves it.
        JournalAssistant *tagged = storage->assistant(&page, rig.history.data(), QStringLiteral("wing"));
        QVERIFY(tagged);
        FakeJournalModel model;
        QVERIFY(tagged->journalDS()->addModel(&model));
        QCOMPARE(storage->assistant(&page, rig.history.data(), QStringLiteral("wing")), tagged);
        QVERIFY(!tagged->journalDS()->addModel(&model)); // still registered
        // The storage cannot be a requester itself: the answer is null and no assistant is made.
        QVERIFY(!storage->assistant(storage, rig.history.data(), QString()));

        Bam::JournalRequest request;
        // The request's members are optional and only the limit is filled, so the JSON sent must
        // hold that one key and no empty companions.
        request.limit = new QValueShell<quint32>(5);
        tagged->requestJournal(request);
        tagged->requestJournal(request);
        QCOMPARE(rig.session.sent.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const Zenkot::SynItem &item = *rig.session.sent.at(i);
            QCOMPARE(int(item.action), int(Zenkot::Action::run));
            QCOMPARE(item.address()->classId, int(Zenkot::ClassId::History_Journal));
            // The assistant was made under "wing", yet the request goes out untagged: the tag
            // tells assistants apart in the storage and is not passed on with the question.
            QVERIFY(item.address()->tag.isEmpty());
            QCOMPARE(requestOf(rig.session, i), QJsonObject({{"limit", 5}}));
        }
        // The same request object was sent twice, so the differing ids have to come from the
        // sending and not from the caller.
        QVERIFY(rig.session.sent.at(0)->requestId() != rig.session.sent.at(1)->requestId());
        QVERIFY(tagged->journalDS()->removeModel(&model));
    }

    void assistantDiesWithRequester()
    {
        JournalRig rig;
        auto *page = new QObject;
        // A QPointer becomes null when its object is destroyed, which makes the assistant's death
        // visible without touching freed memory. The storage must also forget the tag, or find()
        // would hand out a dangling pointer.
        QPointer<JournalAssistant> assistant = rig.storage()->assistant(page, rig.history.data(), QStringLiteral("t"));
        QVERIFY(assistant);
        QCOMPARE(rig.storage()->find(QStringLiteral("t")), assistant.data());
        delete page;
        QVERIFY(!assistant);
        QVERIFY(!rig.storage()->find(QStringLiteral("t")));
    }

    // Answers on the empty tag reach the journal; other tags, non-object
    // payloads, non-object live records and the channel's reset are dropped.
    void answersAndLiveRecords()
    {
        JournalRig rig;
        // Starts a latest-records query. The spy is created after it, so the reset that opens the
        // query is not among the changes counted at the end.
        rig.model.intervalChanged();
        QSignalSpy changed(rig.writer, &JournalDSrcWriter::recordsChanged);
        JournalAssistantStorage *storage = rig.storage();

        // The very payload that is accepted further down, apart from one record, but under another
        // tag; the tag alone keeps it out.
        storage->readSynItem(answerItem({{"journalRecords", page({{0, 1}})}}, QStringLiteral("other")));
        QCOMPARE(held(*rig.writer), QStringList());
        // Here the tag is right and the payload is a bare array where an object with
        // "journalRecords" is expected.
        Zenkot::SynItem arrayItem = answerItem({});
        arrayItem.setData(new Zenkot::AtomData<QJsonArray>(page({{0, 1}})));
        storage->readSynItem(arrayItem);
        QCOMPARE(held(*rig.writer), QStringList());
        storage->readSynItem(answerItem({{"journalRecords", page({{0, 1}, {10, 2}})}}));
        QCOMPARE(held(*rig.writer), QStringList({"0:1", "10:2"}));

        // A live value of the wrong type, stamped like a real one, so that its type and not a
        // missing stamp is the reason it is dropped.
        StoredValue<QString> text;
        text.setStamp(QDateTime::currentDateTime(), true, false);
        text.value = QStringLiteral("not a record");
        storage->updateCurrent(text, QDateTime::currentDateTime(), QString());
        QCOMPARE(held(*rig.writer).size(), 2);
        // The channel's reset (its transfer stopped) is no record, and no
        // report of a record's missing members either.
        StoredValue<QJsonObject> reset;
        {
            TestSupport::MessageCapture capture;
            storage->updateCurrent(reset, QDateTime::currentDateTime(), QString());
            QCOMPARE(capture.count(QtCriticalMsg), 0);
        }
        QCOMPARE(held(*rig.writer).size(), 2);
        StoredValue<QJsonObject> live;
        live.setStamp(QDateTime::currentDateTime(), true, false);
        // ~3 is -4, and the list below shows "20:-4": a live record keeps the complemented id it
        // came with.
        live.value = recordJson(20, ~qint64(3));
        storage->updateCurrent(live, QDateTime::currentDateTime(), QString());
        QCOMPARE(held(*rig.writer), QStringList({"0:1", "10:2", "20:-4"}));
        // Two entries for five deliveries and the reset: the accepted page at 0 and the live
        // record at 2. Whatever was dropped announced nothing.
        QCOMPARE(changes(changed), QStringLiteral("ins0+2 ins2+1"));
    }

    // The first request of a query, by mode; settings below 1 take defaults.
    void writerRequests_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("pageLimit");
        QTest::addColumn<QJsonObject>("expected");
        // The full form of a period request. The row with a page limit of 0 expects the same
        // object, which shows that 100 stands in for a limit below 1.
        const QJsonObject period{{"startTime", origin.toString(Qt::ISODateWithMs)},
                                 {"endTime", origin.addSecs(3600).toString(Qt::ISODateWithMs)},
                                 {"timeDirection", "ASC"}, // enumerations travel as keys
                                 {"limit", 100}};
        QTest::newRow("active period") << true << 100 << period;
        QTest::newRow("zero page limit") << true << 0 << period;
        // Without an active period the request has no times. It asks for the last 1000 records,
        // and the page limit of 100 has no part in it.
        QTest::newRow("latest") << false << 100 << QJsonObject{{"timeDirection", "ASC"}, {"limit", 1000}, {"last", true}};
    }

    void writerRequests()
    {
        QFETCH(bool, active);
        QFETCH(int, pageLimit);
        QFETCH(QJsonObject, expected);
        // Replaces the settings from init() before the rig exists, so the writer works with the
        // limit of this row from the start. The value is captured by copy because the provider
        // outlasts this line.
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
        // QJsonObject keeps its keys sorted, so equal objects give equal text, and a mismatch
        // prints both requests in full.
        QCOMPARE(QJsonDocument(sent).toJson(QJsonDocument::Compact), QJsonDocument(expected).toJson(QJsonDocument::Compact));
        // Nothing is held when the first request leaves, so the count-down stands at its highest
        // value. The wait for the answer is set to 30 seconds.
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
        // Two records fill a page of two, so there may be more: the writer asks again at once,
        // with the number of held records as the offset.
        rig.writer->updateHistory(page({{0, 1}, {10, 2}}));
        QCOMPARE(rig.session.sent.size(), 2);
        QCOMPARE(requestOf(rig.session, 1).value("offset").toInt(), 2);
        QCOMPARE(requestOf(rig.session, 1).value("limit").toInt(), 2);
        // One record is less than the limit of two. That is the sign of the last page, so no third
        // request follows.
        rig.writer->updateHistory(page({{20, 3}}));
        QCOMPARE(rig.session.sent.size(), 2);
        // The middle value is 2147483647 less the two records held after the first page; the 0
        // reports the end of the period.
        QCOMPARE(countDowns(countDown), QList<int>({2147483647, 2147483645, 0}));
        // Each page stopped the wait that belonged to its own request, the first timer 1 and the
        // second timer 2.
        QCOMPARE(m_timer->stopped, QVector<int>({1, 2}));

        QSignalSpy changed(rig.writer, &JournalDSrcWriter::recordsChanged);
        countDown.clear();
        rig.model.intervalChanged();
        rig.writer->updateHistory(QJsonArray());
        // The one change is the reset made by the new interval. The empty page adds none of its
        // own and only brings the count-down to 0.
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
        // A timer event with an id the writer did not start. It must leave the wait alone, and the
        // count-down list below has no entry for it.
        QTimerEvent other(99);
        QCoreApplication::sendEvent(rig.writer, &other);
        // Id 1 is what the fake timer handed out for the first request, so the writer takes this
        // event for its own timeout.
        QTimerEvent timeout(1);
        QCoreApplication::sendEvent(rig.writer, &timeout);
        // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
        // its negation could not be written directly as one.
        QCOMPARE(countDowns(countDown), QList<int>({2147483647, -2147483647 - 1}));
        QVERIFY(!rig.writer->isWaiting());
        // The answer comes after the writer has given up waiting. It is a full page, so the query
        // resumes with a second request and the count-down returns to the value for two held
        // records.
        rig.writer->updateHistory(page({{0, 1}, {10, 2}}));
        QCOMPARE(changes(changed), QStringLiteral("del-1+0 ins0+2"));
        QCOMPARE(rig.session.sent.size(), 2);
        QCOMPARE(countDown.last().at(0).toInt(), 2147483645);
    }

    // Live records join the latest records and are ignored while paging.
    void writerLiveRecords()
    {
        // Not active, so this writer holds the latest records, and a live one extends its list:
        // the record at 50 ms goes in behind the one at 0 ms, which reads as "ins1+1".
        JournalRig latest(false);
        latest.model.intervalChanged();
        latest.writer->updateHistory(page({{0, 1}}));
        QSignalSpy changed(latest.writer, &JournalDSrcWriter::recordsChanged);
        latest.writer->updateCurrent(recordJson(50, ~qint64(2)));
        QCOMPARE(changes(changed), QStringLiteral("ins1+1"));

        JournalRig paging(true);
        paging.model.intervalChanged();
        QSignalSpy ignored(paging.writer, &JournalDSrcWriter::recordsChanged);
        // The same kind of record for a writer in the middle of a period query. A live record
        // would shift the count of held records, which serves as the offset of the next page.
        paging.writer->updateCurrent(recordJson(50, 2));
        QCOMPARE(ignored.count(), 0);
    }

    // A new interval while waiting stops the old timer and starts over.
    void writerIntervalWhileWaiting()
    {
        JournalRig rig(true);
        rig.model.intervalChanged();
        // One record is less than the page limit of 100, so this query ends and its wait, timer 1,
        // is over. The next interval then starts timer 2, and that one is still running when the
        // third interval arrives.
        rig.writer->updateHistory(page({{0, 1}}));
        rig.model.intervalChanged();
        QSignalSpy changed(rig.writer, &JournalDSrcWriter::recordsChanged);
        rig.model.intervalChanged();
        QVERIFY(m_timer->stopped.contains(2));
        QCOMPARE(changes(changed), QStringLiteral("del-1+0"));
        QCOMPARE(rig.writer->records()->size(), 0);
        // One request for each of the three intervals; the short page asked for nothing more.
        QCOMPARE(rig.session.sent.size(), 3);
        QVERIFY(rig.writer->isWaiting());
    }

    // Merging: a page replaces its window one for one, keeps what it does
    // not contain, and keeps a held non-negative id against its complement.
    void merge_data()
    {
        // A page covers the stretch from its first to its last time. The held records in that
        // stretch are taken out and put back merged with the page, so the changes column shows one
        // removal and one insertion even where the outcome is the same list.
        QTest::addColumn<QJsonArray>("first");
        QTest::addColumn<QJsonArray>("second");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("changes");
        QTest::newRow("identical page") << page({{0, 1}, {10, 2}, {20, 3}}) << page({{0, 1}, {10, 2}, {20, 3}})
                                        << QStringList{"0:1", "10:2", "20:3"} << "del0+3 ins0+3";
        // ~2 is -3, and both stand for the same record. The stored id remains 2, but the entry is
        // still exchanged, as "del1+1 ins1+1" shows; the record at 0 ms lies before the page and
        // is not touched.
        QTest::newRow("complemented id") << page({{0, 1}, {10, 2}}) << page({{10, ~qint64(2)}})
                                         << QStringList{"0:1", "10:2"} << "del1+1 ins1+1";
        // The page runs from 10 to 20 ms and the held records lie at 0 and 30, so nothing falls
        // inside: no removal, just two records inserted between them.
        QTest::newRow("outside the window") << page({{0, 1}, {30, 4}}) << page({{10, 2}, {20, 3}})
                                            << QStringList{"0:1", "10:2", "20:3", "30:4"} << "ins1+2";
        // The held record at 10 ms lies within the page's 0 to 20 but is missing from the page. It
        // is removed and comes back as the middle one of three, because a gap in a page does not
        // delete a record.
        QTest::newRow("held inside the window") << page({{10, 2}}) << page({{0, 1}, {20, 3}})
                                                << QStringList{"0:1", "10:2", "20:3"} << "del0+1 ins0+3";
        // Equal times do not make two records the same; the ids 2 and 5 differ. Both stay, with
        // the record of the page in front of the held one.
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
        // Created after the first page, so only the changes made by the second are compared.
        QSignalSpy changed(rig.writer, &JournalDSrcWriter::recordsChanged);
        rig.writer->updateHistory(second);
        QCOMPARE(held(*rig.writer), expected);
        // The fetched variable hides the helper function of the same name, hence the leading
        // colons.
        QCOMPARE(::changes(changed), changes);
    }

    // A record without payload matches nothing, so a page holding it twice
    // keeps both.
    void mergeWithoutPayload()
    {
        JournalRig rig(false);
        rig.model.intervalChanged();
        QJsonObject bare = recordJson(10, 1);
        // Replaces the whole inner object by a text, so the record has a time but no payload and
        // no id to be matched by.
        bare.insert("data", QStringLiteral("not an object"));
        rig.writer->updateHistory(QJsonArray{bare});
        // The same record arrives in a second page of its own. With a payload it would replace the
        // held one, as in the "identical page" row of merge_data; without one it is added beside
        // it.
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
        // Copied now because the next interval gives the writer a new key.
        const QUuid firstKey = rig.writer->key();
        QCOMPARE(QUuid(requestOf(rig.session, 0).value("key").toString()), firstKey);
        rig.model.intervalChanged();
        QVERIFY(rig.writer->key() != firstKey);
        JournalDSrcReader *reader = rig.assistant->journalDS();
        // The answer is sent straight through the reader's signal, past the storage, so that the
        // test can choose the key that comes with it. The old key belongs to an abandoned query,
        // whose records must not mix with those of the new one.
        emit reader->proxy()->updateHistory(page({{0, 1}}), QDateTime(), firstKey);
        QCOMPARE(held(*rig.writer), QStringList());
        emit reader->proxy()->updateHistory(page({{0, 1}}), QDateTime(), rig.writer->key());
        QCOMPARE(held(*rig.writer), QStringList({"0:1"}));

        FakeJournalModel second;
        JournalDSrcWriter *other = reader->addModel(&second);
        second.intervalChanged();
        // The null key addresses both writers. Each merges the page into its own list: the first
        // already held the record at 0 ms, while the second starts with this one.
        emit reader->proxy()->updateHistory(page({{10, 2}}), QDateTime(), QUuid());
        QCOMPARE(held(*rig.writer), QStringList({"0:1", "10:2"}));
        QCOMPARE(held(*other), QStringList({"10:2"}));
        // The model is a local that dies before the rig, so it is taken out here. The second
        // attempt returns false because nothing is registered any more.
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
        // Enginery 303 of the fixture, the "Lamp". Its records become rows only when the loggable
        // marks are ignored.
        auto light = [](const QJsonValue &value) {
            return QJsonObject{{"engineryID", 303}, {"unit", "On"}, {"data", QJsonObject{{"value", value}}}};
        };
        auto metric = [](const char *name, const QJsonValue &value) {
            return QJsonObject{{"engineryID", 300}, {"unit", QStringLiteral("Metrics/%1").arg(name)},
                               {"data", QJsonObject{{"value", value}}}};
        };
        QTest::newRow("light dropped by default") << false << D << true << light(true) << "null";
        QTest::newRow("light with ignore-loggable") << true << D << true << light(true) << "Lamp|On|true|Room A|||303";
        // Numbers are shown with six significant digits: 3.14159265 becomes 3.14159, and in the
        // next row 1234567 becomes 1.23457e+06. The unit "Metrics/power" is replaced by the title
        // "Power".
        QTest::newRow("loggable metric") << false << D << true << metric("power", 3.14159265)
                                         << "Meter|Power|3.14159|Room A|||300";
        QTest::newRow("six digits") << false << D << true << metric("power", 1234567)
                                    << "Meter|Power|1.23457e+06|Room A|||300";
        QTest::newRow("object value") << false << D << true << metric("power", QJsonObject{{"a", 1}})
                                      << "Meter|Power|{\"a\":1}|Room A|||300";
        // A metric the project knows but does not mark as loggable. What becomes it is up to the
        // policy: Drop gives no row here, while Hide in the next case gives the complete row with
        // its hidden mark.
        QTest::newRow("metric not loggable") << false << D << true << metric("volts", 230) << "null";
        QTest::newRow("metric not loggable, hidden") << false << H << true << metric("volts", 230)
                                                     << "Meter|Voltage|230|Room A|hidden||300";
        // The project has no metric "amps", so there is no title to show and the raw unit path
        // stays in the row.
        QTest::newRow("unknown metric shown") << false << S << true << metric("amps", 1)
                                              << "Meter|Metrics/amps|1|Room A|||300";
        QTest::newRow("editor form") << false << D << true
                                     << QJsonObject{{"engineryID", 301}, {"unit", "Forms/memo"},
                                                    {"data", QJsonObject{{"value", "hi"}}}}
                                     << "Notes|Memo|hi|Room A|||301";
        // A button has a text for each state. True shows "Ring" and false shows "Quiet", with the
        // value itself still in its own column.
        QTest::newRow("button on") << false << D << true
                                   << QJsonObject{{"engineryID", 302}, {"unit", "On"}, {"data", QJsonObject{{"value", true}}}}
                                   << "Bell|Ring|true|Room A|||302";
        QTest::newRow("button off") << false << D << true
                                    << QJsonObject{{"engineryID", 302}, {"unit", "On"}, {"data", QJsonObject{{"value", false}}}}
                                    << "Bell|Quiet|false|Room A|||302";
        // The number 1 is not taken for true: without a real bool neither text applies, and the
        // record is dropped.
        QTest::newRow("button, no bool") << false << D << true
                                         << QJsonObject{{"engineryID", 302}, {"unit", "On"}, {"data", QJsonObject{{"value", 1}}}}
                                         << "null";
        // With Show, a record of an entity the project lacks gets a name made from its id,
        // "EID:999", and no location.
        QTest::newRow("unknown enginery shown") << false << S << true
                                                << QJsonObject{{"engineryID", 999}, {"unit", "On"}, {"data", QJsonObject()}}
                                                << "EID:999|On|||||999";
        // Ignoring the loggable marks does not help an entity that is missing from the project;
        // the Drop policy still applies to it.
        QTest::newRow("unknown enginery dropped") << true << D << true
                                                  << QJsonObject{{"engineryID", 999}, {"unit", "On"}, {"data", QJsonObject()}}
                                                  << "null";
        // With token locations on, locationID names a room and the type picks the subginery in it.
        // Room 3 and "Lighting" lead to subginery 400, which is the entity id of the row.
        QTest::newRow("subginery") << true << D << true
                                   << QJsonObject{{"locationID", 3}, {"subgineryType", "Lighting"}, {"unit", "On"},
                                                  {"data", QJsonObject{{"value", true}}}}
                                   << "Room lights|On|true|Room A||sub|400";
        // With token locations off, the same member holds the id of the subginery itself, so 400
        // finds it directly and no type is needed.
        QTest::newRow("subginery by id") << true << D << false
                                         << QJsonObject{{"locationID", 400}, {"unit", "On"}, {"data", QJsonObject()}}
                                         << "Room lights|On||Room A||sub|400";
        QTest::newRow("subginery not loggable") << false << D << true
                                                << QJsonObject{{"locationID", 3}, {"subgineryType", "Lighting"},
                                                               {"unit", "On"}, {"data", QJsonObject()}}
                                                << "null";
        // Room 3 has no subginery of this type. The row falls back to "LID:3", built from the
        // room, and has -1 for its entity since none was found.
        QTest::newRow("no subginery at location") << false << S << true
                                                  << QJsonObject{{"locationID", 3}, {"subgineryType", "Climate"},
                                                                 {"unit", "On"}, {"data", QJsonObject()}}
                                                  << "LID:3|On||||sub|-1";
        // A room without a type cannot be turned into a subginery. This is dropped even under
        // Show, unlike the failed lookup in the case before.
        QTest::newRow("token location without type") << true << S << true
                                                     << QJsonObject{{"locationID", 3}, {"unit", "On"}, {"data", QJsonObject()}}
                                                     << "null";
        QTest::newRow("unknown subginery shown") << false << S << false
                                                 << QJsonObject{{"locationID", 998}, {"unit", "On"}, {"data", QJsonObject()}}
                                                 << "SID:998|On||||sub|998";
        // Neither an enginery nor a location is given: the name stays empty and the entity id is
        // -1.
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
        // The members common to the cases. The payload is laid over them, so a case can replace
        // the event type, as the one with type 7 does.
        QJsonObject data{{"id", 1}, {"type", -1}, {"invalid", false}};
        for (auto it = payload.begin(); it != payload.end(); ++it)
            data.insert(it.key(), it.value());
        Bam::JournalRecord record;
        record.fill(QJsonObject{{"time", origin.toString(Qt::ISODateWithMs)}, {"type", "Equipment"}, {"data", data}});
        // The caller owns the row that makeRow returns, and null stands for a dropped record. The
        // scoped pointer frees the row even when a comparison below ends the test early.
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
        // The expected text comes from the same resolver the grid should use, so the test does not
        // depend on the wording. The variable starts as the raw value and is overwritten by the
        // call.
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
        // The grid builds its rows from the provided context and is not handed one, so this must
        // be in place before the first records arrive.
        HistoryRowContext::setProvider([context] { return context; });
        JournalRig rig(false);
        HistoryGrid grid(nullptr, rig.assistant);
        // Connected before the first interval, so the grid sees the whole history of changes. A
        // null writer tells update() that rows go away; otherwise it reads the new records from
        // the writer.
        connect(rig.writer, &JournalDSrcWriter::recordsChanged, &grid,
                [&](bool inserted, int first, int count) { grid.update(inserted ? rig.writer : nullptr, first, count); });
        QCOMPARE(grid.columnCount(), 12);
        // The invalid mark has no role name. It can still be read by its number through data(), as
        // is done below.
        QVERIFY(!grid.roleNames().contains(HistoryGrid::InvalidRole));
        rig.model.intervalChanged();
        rig.writer->updateHistory(QJsonArray{
            recordJson(0, 1, {{"engineryID", 300}, {"unit", "Metrics/power"}, {"data", QJsonObject{{"value", 2}}},
                              {"invalid", true}}),
            recordJson(10, 2), // a light: dropped
            recordJson(20, 3, {{"engineryID", 302}, {"data", QJsonObject{{"value", true}}}})});
        // Three rows for three records although the light in the middle is dropped. Its null entry
        // keeps grid rows and writer records in step, and the positions in later changes rely on
        // that.
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.data(grid.index(0), HistoryGrid::ValueRole).toString(), QString());
        QCOMPARE(grid.data(grid.index(0), HistoryGrid::InvalidRole).toBool(), true);
        QVERIFY(!grid.data(grid.index(1), HistoryGrid::EntityNameRole).isValid());
        QVERIFY(!grid.rowAt(1));
        QCOMPARE(grid.data(grid.index(2), HistoryGrid::UnitRole).toString(), QStringLiteral("Ring"));
        QCOMPARE(grid.data(grid.index(2), HistoryGrid::EngineryTypeRole).toInt(), -1);
        // One past the last row: the index is invalid, and so is the value.
        QVERIFY(!grid.data(grid.index(3), HistoryGrid::UnitRole).isValid());

        // A record inside the held window goes in at its place.
        rig.writer->updateCurrent(recordJson(15, ~qint64(9), {{"engineryID", 302}, {"data", QJsonObject{{"value", false}}}}));
        // The record at 15 ms belongs between those at 10 and 20, so it becomes row 2 and "Ring"
        // moves to row 3. The dropped record at row 1 still counts for the position.
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(grid.data(grid.index(2), HistoryGrid::UnitRole).toString(), QStringLiteral("Quiet"));
        QCOMPARE(grid.data(grid.index(3), HistoryGrid::UnitRole).toString(), QStringLiteral("Ring"));

        QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&grid, &QAbstractItemModel::rowsRemoved);
        // The same arguments the writer sends when a query starts, position -1 and count 0. They
        // mean everything goes, so views get one model reset and no row removals.
        grid.update(nullptr, -1, 0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(grid.rowCount(), 0);
    }

    // The period: only applied changes announce a new interval.
    void limiter()
    {
        // A quarter of a second past the full second makes the rounding visible: the end goes up
        // to 12:00:01.000, so that the running second is included, and the start drops its
        // milliseconds to 11:00:00.000.
        HistoryGridPeriodLimiter::setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(12, 0, 0, 250)); });
        HistoryGridPeriodLimiter limiter;
        QSignalSpy interval(&limiter, &HistoryGridPeriodLimiter::intervalChanged);
        QSignalSpy from(&limiter, &HistoryGridPeriodLimiter::fromChanged);
        QSignalSpy to(&limiter, &HistoryGridPeriodLimiter::toChanged);
        QSignalSpy range(&limiter, &HistoryGridPeriodLimiter::rangeChanged);
        QCOMPARE(limiter.from(), QDateTime(QDate(2024, 5, 6), QTime(11, 0, 0, 0)));
        QCOMPARE(limiter.to(), QDateTime(QDate(2024, 5, 6), QTime(12, 0, 1, 0)));
        limiter.apply();
        // Switched on and off again before apply(). At that moment the period equals the applied
        // one, so there is nothing to announce.
        limiter.setIsActive(true);
        limiter.setIsActive(false);
        limiter.apply();
        QCOMPARE(interval.count(), 0);

        limiter.setFrom(limiter.from().addSecs(-60));
        limiter.apply();
        // The second call finds the new start already applied and stays silent, which leaves the
        // count at 1.
        limiter.apply();
        QCOMPARE(interval.count(), 1);

        from.clear();
        range.clear();
        limiter.setRange(QDateTimeRange(limiter.from(), limiter.to()));
        QCOMPARE(range.count(), 0);
        // Only the end moves. The signal of the start stays quiet, and the range as a whole is
        // announced once.
        limiter.setRange(QDateTimeRange(limiter.from(), limiter.to().addSecs(60)));
        QCOMPARE(from.count(), 0);
        QCOMPARE(to.count(), 1);
        QCOMPARE(range.count(), 1);

        // Undone before apply: nothing to announce.
        limiter.setRange(QDateTimeRange(limiter.from(), limiter.to().addSecs(-60)));
        limiter.apply();
        QCOMPARE(interval.count(), 1);
        // resetRange() has to recover from an invalid start by taking both ends from the clock
        // again. The start is then 11:00:00, while the applied one is a minute earlier from the
        // change above, so apply() has something new to report.
        limiter.setFrom(QDateTime());
        limiter.resetRange();
        QCOMPARE(limiter.from(), QDateTime(QDate(2024, 5, 6), QTime(11, 0, 0, 0)));
        limiter.apply();
        QCOMPARE(interval.count(), 2); // from differs from the applied one
    }

    // The model binds one assistant to one grid and one writer.
    void historyModel()
    {
        // Assistants made directly, without storage or session; that is enough to test which one
        // the model is bound to. Declared before the model, they outlive it.
        JournalAssistant assistant(nullptr, nullptr, nullptr, Zenkot::ClassId::History_Journal);
        JournalAssistant other(nullptr, nullptr, nullptr, Zenkot::ClassId::History_Journal);
        HistoryModel model;
        QSignalSpy gridChanged(&model, &HistoryModel::gridChanged);
        QSignalSpy progress(&model, &HistoryModel::progressChanged);
        model.add(&assistant);
        // Adding the bound assistant again changes nothing: one signal, one grid and one writer.
        model.add(&assistant);
        QCOMPARE(gridChanged.count(), 1);
        QVERIFY(model.grid());
        QCOMPARE(model.findChildren<HistoryGrid *>().size(), 1);
        QCOMPARE(model.findChildren<JournalDSrcWriter *>().size(), 1);
        // add() has already registered the model with this assistant's reader, so a second
        // registration gives null.
        QVERIFY(!assistant.journalDS()->addModel(&model)); // registered
        QCOMPARE(model.progress(), 2147483647);
        QCOMPARE(model.grid()->rowCount(), 0);

        // Removing an assistant that is not bound still sends gridChanged, but grid and writer
        // stay.
        model.remove(&other);
        QCOMPARE(gridChanged.count(), 2);
        QVERIFY(model.grid());
        QVERIFY(model.writer());

        progress.clear();
        model.onProgress(5);
        // Progress is passed on as it comes, equal values included, so a listener must not read
        // the signal as proof of a change.
        model.onProgress(5);
        QCOMPARE(progress.count(), 2);

        // Another assistant replaces the binding and the grid.
        model.add(&other);
        QCOMPARE(model.findChildren<HistoryGrid *>().size(), 1);
        QCOMPARE(model.grid()->assistant(), &other);
        // Registering succeeds now, which shows that the switch to the other assistant took the
        // model out of this one. The next line undoes the registration so that it does not linger.
        QVERIFY(assistant.journalDS()->addModel(&model)); // no longer registered
        QVERIFY(assistant.journalDS()->removeModel(&model));

        // The period limiter's apply starts a new query.
        QSignalSpy interval(&model, &HistoryModel::intervalChanged);
        // The limiter belongs to the grid, and apply() reaches the writer by way of the model's
        // intervalChanged. With the period active the writer then pages instead of asking for the
        // latest records.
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

    // The filter bar's choices over the fixture project, by settings and
    // the location restriction.
    void filterValues_data()
    {
        using E = Bam::EngineryType;
        using S = Bam::SubgineryType;
        QTest::addColumn<bool>("ignoreLoggable");
        QTest::addColumn<bool>("defaultType");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<QVariantList>("selection");
        QTest::addColumn<QVariantList>("engineries");
        QTest::addColumn<QVariantList>("names");
        QTest::addColumn<QVariantList>("engineryTypes");
        QTest::addColumn<QVariantList>("subgineryTypes");
        const QVariantList none;
        // Room 3 holds lights that are not loggable, so there are no engineries and no names to
        // offer. The custom type 900 is still listed, and the default-type setting of the next row
        // adds the built-in type beside it.
        QTest::newRow("lights only") << false << false << true << variants({3}) << none << none << variants({900})
                                     << variants({S::Lighting});
        QTest::newRow("lights only, default type") << false << true << true << variants({3}) << none << none
                                                   << variants({E::SwitchingLight, 900}) << variants({S::Lighting});
        QTest::newRow("loggable only") << false << false << false << none << variants({505, 506}) << variants({"Bell", "Meter"})
                                       << variants({900}) << variants({S::Lighting, S::Generics});
        // Lamp A sits on two models of one room and in another room: listed once.
        QTest::newRow("everything") << true << true << false << none << variants({501, 502, 505, 506, 508})
                                    << variants({"Bell", "Lamp A", "Lamp B", "Meter", "Quiet meter"})
                                    << variants({E::SwitchingLight, E::Button, E::Indicator, 900})
                                    << variants({S::Lighting, S::Generics});
        // A restriction with an empty selection offers nothing at all. An empty list does not mean
        // every location here.
        QTest::newRow("restricted, nothing selected") << true << true << true << none << none << none << none << none;
    }

    void filterValues()
    {
        QFETCH(bool, ignoreLoggable);
        QFETCH(bool, defaultType);
        QFETCH(bool, restricted);
        QFETCH(QVariantList, selection);
        // The project is provided before the provider object is made, since its lists are computed
        // from that context.
        useFiltersProject(ignoreLoggable, defaultType);
        HistoryFiltersValuesProvider provider;
        provider.setSelectedLocations(selection);
        provider.setLocationRestrictionEnabled(restricted);
        // The offered locations depend neither on the settings nor on the selection, so this one
        // list holds for each data row.
        QCOMPARE(provider.locations(), variants({1}));
        QTEST(provider.engineries(), "engineries");
        QTEST(provider.entityNames(), "names");
        QTEST(provider.engineryTypes(), "engineryTypes");
        QTEST(provider.subgineryTypes(), "subgineryTypes");
    }

    // Only a change of the restriction or the selection recomputes, and only
    // a changed list is announced.
    void filterValuesRecompute()
    {
        useFiltersProject(false, false);
        HistoryFiltersValuesProvider provider;
        QSignalSpy names(&provider, &HistoryFiltersValuesProvider::entityNamesChanged);
        QSignalSpy locations(&provider, &HistoryFiltersValuesProvider::locationsChanged);
        provider.setSelectedLocations(variants({5, 3}));
        // The base for the comparisons below. Relative counts leave open how many computations the
        // construction and the first selection took.
        const int computed = provider.computations();
        QCOMPARE(names.count(), 0);
        provider.setSelectedLocations(variants({5, 3}));
        // The restriction is already off, so this and the repeated selection above must not
        // compute anything.
        provider.setLocationRestrictionEnabled(false);
        QCOMPARE(provider.computations(), computed);
        provider.setLocationRestrictionEnabled(true);
        QCOMPARE(provider.computations(), computed + 1);
        QCOMPARE(names.count(), 0); // both loggable engineries are in room 5
        // Room 3 has no loggable engineries, so the names become empty, and that is the one real
        // change of the list. The locations are the same as before and stay silent.
        provider.setSelectedLocations(variants({3}));
        QCOMPARE(names.count(), 1);
        QCOMPARE(locations.count(), 0);
        QVERIFY(provider.entityNames().isEmpty());
    }

    // Rows filtered by kind, locations, names and types; newest first.
    void journalProxyFilters_data()
    {
        QTest::addColumn<int>("eventType");
        QTest::addColumn<QVariantList>("locations");
        QTest::addColumn<QVariantList>("names");
        QTest::addColumn<QVariantList>("engineryTypes");
        QTest::addColumn<QVariantList>("subgineryTypes");
        QTest::addColumn<QString>("expected");
        const QVariantList none;
        // The kinds come from the event type of the row: negative ones are commands, 1 is an event
        // and 2 an alarm.
        QTest::newRow("all, newest first") << int(HistoryGridSFModel::ALL) << none << none << none << none << "4 2 3 1 5";
        QTest::newRow("commands") << int(HistoryGridSFModel::COMMANDS) << none << none << none << none << "2 1";
        QTest::newRow("events") << int(HistoryGridSFModel::EVENTS) << none << none << none << none << "3 5";
        QTest::newRow("alarms") << int(HistoryGridSFModel::ALARMS) << none << none << none << none << "4";
        // One shared location is enough: row 1 is in rooms 3 and 7 and passes the filter for 7
        // together with row 3.
        QTest::newRow("one of two locations") << 0 << variants({7}) << none << none << none << "3 1";
        // Different filters must all agree. Rows 4 and 2 have both a fitting room and a fitting
        // name; row 3 is a "Meter" too but lies in room 7, and row 1 is in room 3 under another
        // name.
        QTest::newRow("locations and names") << 0 << variants({3, 5}) << variants({"Meter", "Bell"}) << none << none
                                             << "4 2";
        // The stored enginery type, also for the subginery row.
        QTest::newRow("enginery types") << 0 << none << none << variants({-1, 68}) << none << "4 3 5";
        QTest::newRow("subginery types") << 0 << none << none << none << variants({Bam::SubgineryType::Generics}) << "4 2 3";
        QTest::newRow("commands of a room") << -1 << variants({5}) << none << none << none << "2";
    }

    void journalProxyFilters()
    {
        QFETCH(int, eventType);
        QFETCH(QVariantList, locations);
        QFETCH(QVariantList, names);
        QFETCH(QVariantList, engineryTypes);
        QFETCH(QVariantList, subgineryTypes);
        // The grid needs no assistant here, since its rows are put in by hand.
        HistoryGrid grid(nullptr, nullptr);
        fillGrid(grid, journalRows());
        HistoryGridSFModel model;
        model.setSourceModel(&grid);
        model.setFilterEventType(eventType);
        model.setFilterLocationList(locations);
        model.setFilterEntityNameList(names);
        model.setFilterEngineryTypeList(engineryTypes);
        model.setFilterSubgineryTypeList(subgineryTypes);
        QTEST(ids(model), "expected");
    }

    // Removing values, sorting by role name, the painting questions.
    void journalProxySort()
    {
        HistoryGrid grid(nullptr, nullptr);
        fillGrid(grid, journalRows());
        // Source row 1 is the record with id 1 and source row 2 the one with id 2, as the
        // subginery row with id 5 comes first. The painting questions at the end ask for them by
        // proxy row.
        grid.rowAt(1)->isHidden = true;
        grid.rowAt(2)->invalid = true;
        HistoryGridSFModel model;
        model.setSourceModel(&grid);

        model.setFilterLocations({3, 7});
        QSignalSpy locations(&model, &HistoryGridSFModel::filterLocationsChanged);
        QSignalSpy names(&model, &HistoryGridSFModel::filterEntityNamesChanged);
        // Room 5 is not in the filter, the name list is empty and the locations set next are those
        // already in force. None of the three may send a signal.
        model.removeFilterLocation(5);
        model.removeFilterEntityNames("Lamp");
        model.setFilterLocations({3, 7});
        QCOMPARE(locations.count(), 0);
        QCOMPARE(names.count(), 0);
        model.removeFilterLocation(3);
        QCOMPARE(locations.count(), 1);
        QCOMPARE(ids(model), QStringLiteral("3 1"));
        // With the last location gone the filter is open again and every row returns, instead of
        // none.
        model.removeFilterLocation(7);
        QCOMPARE(ids(model), QStringLiteral("4 2 3 1 5"));

        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        // An unknown role name leaves role 0, for which the rows have nothing to compare, so the
        // ascending sort shows them in the order they were inserted.
        model.setSortRoleName("NOSUCHROLE");
        QCOMPARE(model.sortRole(), 0);
        model.sort(0, Qt::AscendingOrder);
        QVERIFY(layout.count() >= 1);
        QCOMPARE(ids(model), QStringLiteral("5 1 2 3 4"));
        // Subginery rows after the enginery rows of the same number.
        model.setSortRoleName("ENGINERYTYPE");
        model.sort(6, Qt::AscendingOrder);
        QCOMPARE(ids(model), QStringLiteral("1 2 3 4 5"));
        model.setSortRoleName("ID");
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(ids(model), QStringLiteral("5 4 3 2 1"));
        model.setSortRoleName("ENTITYNAME");
        model.sort(6, Qt::AscendingOrder);
        QCOMPARE(model.index(0, 0).data(HistoryGrid::EntityNameRole).toString(), QStringLiteral("Bell"));

        model.setSortRoleName("ID");
        model.sort(0);
        QCOMPARE(ids(model), QStringLiteral("1 2 3 4 5"));
        // The rows are now sorted by id, so proxy row 0 is source row 1 and proxy row 4 is source
        // row 0. The answers are right only if the question is mapped to the source first.
        QCOMPARE(model.isHidden(0), true);
        QCOMPARE(model.isInvalid(1), true);
        QCOMPARE(model.isSubginery(4), true);
        QCOMPARE(model.isSubginery(0), false);
        // A row beyond the end is answered with false, so a view may ask while its rows are
        // changing.
        QCOMPARE(model.isHidden(99), false);
    }

    // The date filter: open until a range is set, inclusive ends, open
    // sides, no signal for the same range.
    void dateFilter()
    {
        DateTimeRangeFilter filter;
        QSignalSpy state(&filter, &DateTimeRangeFilter::stateChanged);
        QVERIFY(filter.accepted(origin));
        // Before a range is set even an invalid time passes; as soon as one is set, it is refused.
        QVERIFY(filter.accepted(QDateTime()));
        filter.setSelectedDateRange(QDateTimeRange());
        QCOMPARE(state.count(), 0);

        const QDateTime from = origin, to = origin.addSecs(60);
        // The ends are given the wrong way round and stored in order, which is why the same range
        // in normal order counts as no change further down.
        filter.setSelectedDateRange(QDateTimeRange(to, from)); // put in order
        QCOMPARE(state.count(), 1);
        QCOMPARE(filter.selectedDateRange().from(), from);
        QVERIFY(!filter.accepted(QDateTime()));
        QVERIFY(filter.accepted(from));
        QVERIFY(filter.accepted(to));
        QVERIFY(!filter.accepted(from.addMSecs(-1)));
        QVERIFY(!filter.accepted(to.addMSecs(1)));
        filter.setSelectedDateRange(QDateTimeRange(from, to));
        QCOMPARE(state.count(), 1);

        // An invalid end leaves that side open: a time five years later passes, while one a
        // millisecond before the start does not.
        filter.setSelectedDateRange(QDateTimeRange(from, QDateTime()));
        QCOMPARE(state.count(), 2);
        QVERIFY(filter.accepted(to.addYears(5)));
        QVERIFY(!filter.accepted(from.addMSecs(-1)));

        filter.setEnabled(true);
        // The repeated call is no change, so the two calls together add one signal.
        filter.setEnabled(true);
        QCOMPARE(state.count(), 3);
        // The filter in force or not, the answer is the same.
        filter.setEnabled(false);
        QVERIFY(filter.accepted(to.addYears(5)));
    }

    void gridTexts_data()
    {
        QTest::addColumn<int>("eventType");
        QTest::addColumn<QString>("text");
        QTest::newRow("command") << -1 << "Команда";
        QTest::newRow("command by hand") << -2 << "Команда";
        QTest::newRow("event") << 1 << "Событие";
        QTest::newRow("alarm") << 2 << "Авария";
        QTest::newRow("zero") << 0 << "Unknown";
        QTest::newRow("three") << 3 << "Unknown";
        QTest::newRow("minus three") << -3 << "Unknown";
    }

    void gridTexts()
    {
        QFETCH(int, eventType);
        QTEST(GridValuesResolver::eventTypeToString(eventType), "text");
        useFiltersProject(false, false);
        // The project names its custom type 900 "Lamps"; the built-in type on the next line has no
        // custom name and gives an empty text.
        QCOMPARE(GridValuesResolver::customTypeToString(900), QStringLiteral("Lamps"));
        QCOMPARE(GridValuesResolver::customTypeToString(Bam::EngineryType::LightingArea), QString());
        // A context without a project: the lookup has to answer with an empty text and must not
        // follow the missing root.
        HistoryRowContext::setProvider([] { return HistoryRowContext(); });
        QCOMPARE(GridValuesResolver::customTypeToString(900), QString());
    }

    // The export of the filtered, sorted rows, byte for byte; read back by
    // Python's csv module.
    void csvExport()
    {
        useFiltersProject(false, false);
        HistoryGrid grid(nullptr, nullptr);
        // Names the fields in one place, so that the three rows below stay readable. The grid
        // takes the rows as pointers.
        const auto row = [](qint64 id, int type, const QDateTime &time, const QString &unit, const QString &value,
                            const QString &location, const QString &name, int engineryType, const QString &who) {
            auto *made = new HistoryGridRow;
            made->id = id;
            made->eventType = type;
            made->timestamp = time;
            made->unit = unit;
            made->value = value;
            made->location = location;
            made->entityName = name;
            made->engineryType = engineryType;
            made->displayName = who;
            return made;
        };
        const QDate day(2025, 3, 3);
        // Each row has its awkward spots: a type without a name and a value starting with "=",
        // Cyrillic text with odd milliseconds, and quotes with commas. The times are out of order,
        // so the export must follow the proxy, which puts 7 first, then 8, then 9.
        grid.addRows(0, {row(9, 3, QDateTime(day, QTime(13, 0)), "X", "=1+1", "", "Odd", 999, "Op"),
                         row(7, -2, QDateTime(day, QTime(14, 5, 9, 7)), "On", "true", "Room A", "Lamp A", 900,
                             QStringLiteral("Анна")),
                         row(8, 1, QDateTime(day, QTime(14, 0)), "Say \"hi\", now", "1,5", "Room B", "Area",
                             Bam::EngineryType::LightingArea, "")});
        HistoryGridSFModel model;
        model.setSourceModel(&grid);
        CSVExporter exporter;
        QStringList chosen;
        // Stands in for the save dialog: it notes that it was asked and answers at once with a
        // file name, so doExport() finishes before it returns.
        CSVExporter::setChooser([&](CSVExporter *asked) {
            chosen << "asked";
            asked->saveToFile(m_dir.filePath("journal.CSV"));
        });
        QSignalSpy exported(&exporter, &CSVExporter::exported);
        exporter.doExport(&model);
        QCOMPARE(chosen, QStringList{"asked"});
        QCOMPARE(exported.count(), 1);
        // The suffix check is case-sensitive, so ".CSV" does not count and ".csv" is added behind
        // it.
        const QString path = m_dir.filePath("journal.CSV.csv");
        QCOMPARE(exported.first().at(0).toString(), path);
        QCOMPARE(readAll(path), readAll(QStringLiteral(FIXTURE_DIR "/csv/rows.csv")));

        // One cell per field as a reader of the format sees it.
        QProcess python;
        // The file is decoded as cp1251, and newline='' leaves the line breaks to the csv reader.
        // Row 0 is the header and row 1 the record with id 7, so rows[2] is the one with id 8,
        // whose unit and value hold the quotes and commas.
        python.start("python3", {"-c", "import csv,sys\n"
                                       "rows=list(csv.reader(open(sys.argv[1],encoding='cp1251',newline='')))\n"
                                       "print(len(rows), set(len(r) for r in rows), rows[2][3], rows[2][4], sep='|')",
                                 path});
        QVERIFY(python.waitForFinished(30000));
        // Four lines are the header and three records, and the set {9} says that each of them
        // splits into nine cells.
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QStringLiteral("4|{9}|Say \"hi\", now|1,5"));

        // No alarm rows: the header only.
        model.setFilterEventType(HistoryGridSFModel::ALARMS);
        exporter.saveToFile(m_dir.filePath("empty.csv"));
        QCOMPARE(readAll(m_dir.filePath("empty.csv")), readAll(QStringLiteral(FIXTURE_DIR "/csv/empty.csv")));

        // A file that cannot be opened is reported, not written.
        TestSupport::MessageCapture messages;
        QSignalSpy failed(&exporter, &CSVExporter::failed);
        // The folder does not exist, so opening fails. The failure signal carries the final path
        // with its suffix, the count of successful exports stays at the two from before, and one
        // warning is logged.
        exporter.saveToFile(m_dir.filePath("no/such/folder/journal"));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), m_dir.filePath("no/such/folder/journal.csv"));
        QVERIFY(!exporter.lastError().isEmpty());
        QCOMPARE(messages.countContaining(QtWarningMsg, "could not be written"), 1);
        QCOMPARE(exported.count(), 2);
    }

    // The save dialog opens in the documents folder; without one in the
    // home folder, as the project-file dialog does, never in the working
    // folder the program was started from.
    void csvDialogFolder_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::newRow("no documents folder") << false;
        QTest::newRow("documents folder") << true;
    }
    void csvDialogFolder()
    {
        QFETCH(bool, documents);
        const QString home = QDir::homePath();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The folder is about to be deleted with its contents. This check makes sure that it lies
        // inside the temporary environment and is not the real documents folder of whoever runs
        // the test.
        QVERIFY2(folder.startsWith(m_env->root()), qPrintable(folder));
        // If the working folder were the home folder, a dialog opened in the wrong one could not
        // be told from a right one.
        QVERIFY(QDir::currentPath() != home);
        QVERIFY(QDir(folder).removeRecursively());
        if (documents)
            QVERIFY(QDir().mkpath(folder));
        // Runs on every way out, including a failed check, so a folder made for one row is not
        // there for the next test.
        auto tidy = qScopeGuard([folder] { QDir(folder).removeRecursively(); });

        HistoryGridSFModel model;
        CSVExporter exporter;
        // No chooser is set, so this opens the real dialog. The call returns while the dialog is
        // still showing, and the test then looks for it among the top-level widgets.
        exporter.doExport(&model);
        QFileDialog *dialog = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *found = qobject_cast<QFileDialog *>(widget);
            if (found && found->isVisible())
                dialog = found;
        }
        QVERIFY2(dialog, "no save dialog opened");
        // Closes the dialog even when a comparison below fails. Guards run in reverse order, so
        // this happens before the documents folder is removed.
        auto close = qScopeGuard([dialog] { dialog->reject(); });
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->directory().absolutePath(), documents ? QDir(folder).absolutePath() : QDir(home).absolutePath());
    }

    void csvPathsAndCells_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "journal" << "journal.csv";
        QTest::newRow("suffix kept") << "journal.csv" << "journal.csv";
        QTest::newRow("suffix case-sensitive") << "journal.CSV" << "journal.CSV.csv";
    }

    void csvPathsAndCells()
    {
        QFETCH(QString, chosen);
        QTEST(CSVExporter::exportPath(chosen), "written");
        // A comma, a quote or a line break forces quotes around a cell. The second argument asks
        // for quotes in any case, which is how the empty text below becomes a pair of quotes.
        QCOMPARE(CSVExporter::cell("a,b", false), QStringLiteral("\"a,b\""));
        QCOMPARE(CSVExporter::cell("line\nbreak", false), QStringLiteral("\"line\nbreak\""));
        QCOMPARE(CSVExporter::cell("12", false), QStringLiteral("12"));
        QCOMPARE(CSVExporter::cell("", true), QStringLiteral("\"\""));

        // A role without a value is one blank, so every line keeps nine cells.
        QStandardItemModel sparse(1, 1);
        // Only the id is set; the other eight roles have no value and show how gaps are written.
        sparse.setData(sparse.index(0, 0), 5, HistoryGrid::IdRole);
        QString text;
        QTextStream stream(&text);
        CSVExporter::writeRows(&sparse, stream);
        stream.flush();
        QCOMPARE(text.section('\n', 1, 1), QStringLiteral("5, , , , , , , , "));
    }

    // The alarms map's grid over a map with a row of every status: texts,
    // roles, growth and changed cells; the model's grid follows init and exit.
    void alarmsMapGrid()
    {
        AlarmsRig rig;
        AlarmsMapModel model;
        QSignalSpy gridChanged(&model, &AlarmsMapModel::gridChanged);
        model.init(rig.map.data());
        // Repeating init with the same map must keep the grid, or views would lose their model for
        // nothing.
        model.init(rig.map.data());
        QCOMPARE(gridChanged.count(), 1);
        AlarmsMapGrid *grid = model.grid();
        QVERIFY(grid);
        // Six alarms of the first indicator and one of the second; the third indicator is held
        // back to test growth.
        QCOMPARE(grid->rowCount(), 7);
        QCOMPARE(grid->columnCount(), 11);
        const auto cell = [&](int row, int role) { return grid->data(grid->index(row, 0), role); };
        QCOMPARE(cell(0, AlarmsMapGrid::UnitRole).toString(), QStringLiteral("A0"));
        QCOMPARE(cell(0, AlarmsMapGrid::LocationRole).toString(), QStringLiteral("Hall"));
        QCOMPARE(cell(0, AlarmsMapGrid::AcceptStatusRole).toString(), Langpack::textOf("acceptStatusNotAccepted"));
        // A1 was fed as "Alarmed" with the invalid flag, and the flag wins over the status. A2 in
        // the next row never received a state and reads as empty.
        QCOMPARE(cell(1, AlarmsMapGrid::AlarmStatusRole).toString(), Langpack::textOf("generalValueStatusInvalid"));
        QCOMPARE(cell(2, AlarmsMapGrid::AlarmStatusRole).toString(), Langpack::textOf("generalValueStatusEmpty"));
        QCOMPARE(cell(3, AlarmsMapGrid::AlarmStatusRole).toString(), Langpack::textOf("enumAlertStatusAlarmed"));
        QCOMPARE(cell(3, AlarmsMapGrid::AcceptStatusRole).toString(), Langpack::textOf("acceptStatusAccepted"));
        // A4 was fed with a count of 2 and shows 3 behind the text. For a count of 0, as checked
        // below, the text stands without a number.
        QCOMPARE(cell(4, AlarmsMapGrid::AcceptStatusRole).toString(), Langpack::textOf("acceptStatusMissed") + ": 3");
        QCOMPARE(cell(5, AlarmsMapGrid::AlarmStatusRole).toString(), Langpack::textOf("enumAlertStatusNormal"));
        QCOMPARE(cell(5, AlarmsMapGrid::AcceptStatusRole).toString(), QString());
        QCOMPARE(cell(6, AlarmsMapGrid::EngineryTypeRole).toInt(), 12);
        QCOMPARE(cell(4, 266).toInt(), int(AlarmsMapStatus::Unaccepted));
        // A role the grid does not know gives an invalid value, and so does a row past the end.
        QVERIFY(!cell(4, 300).isValid());
        QVERIFY(!cell(7, AlarmsMapGrid::UnitRole).isValid());
        QCOMPARE(AlarmsMapGrid::acceptStatusText(AlarmsMapStatus::Unaccepted, 0), Langpack::textOf("acceptStatusMissed"));
        QCOMPARE(AlarmsMapGrid::alarmStatusText(9), QString());

        // Changed cells: one single-cell change each, then one layout change.
        QSignalSpy data(grid, &QAbstractItemModel::dataChanged);
        QSignalSpy layout(grid, &QAbstractItemModel::layoutChanged);
        emit rig.map->cellsChanged(1, {4, 7});
        QCOMPARE(data.count(), 2);
        // Collected in a set because the order of the two signals does not matter; that each
        // covers one cell is checked on the way.
        QSet<QPair<int, int>> cells;
        for (const QList<QVariant> &call : data) {
            const QModelIndex from = call.at(0).toModelIndex(), to = call.at(1).toModelIndex();
            QCOMPARE(from, to);
            cells.insert({from.row(), from.column()});
        }
        QCOMPARE(cells, (QSet<QPair<int, int>>{{1, 4}, {1, 7}}));
        QCOMPARE(layout.count(), 1);
        // Without columns there is no cell to announce, but the layout change is still sent.
        emit rig.map->cellsChanged(1, {});
        QCOMPARE(data.count(), 2);
        QCOMPARE(layout.count(), 2);

        // Rows the map appends later are announced; nothing else is.
        QSignalSpy inserted(grid, &QAbstractItemModel::rowsInserted);
        // The map had seven rows, so the new one is row 7, given as both first and last of the
        // inserted rows.
        rig.addLast();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 7);
        QCOMPARE(inserted.first().at(2).toInt(), 7);
        // The map has not grown since, so a repeated notice must not insert the row a second time.
        grid->rowsChanged();
        QCOMPARE(inserted.count(), 1);

        // Another object: the grid stays; init with it replaces the grid.
        AlarmsMapObject other(8, "AlarmsMap", &rig.manager);
        // Leaving an object that is not the current one keeps the grid, yet gridChanged is sent
        // all the same.
        model.exit(&other);
        QCOMPARE(model.grid(), grid);
        QCOMPARE(gridChanged.count(), 2);
        // Watches the old grid: init with another map must destroy it, not merely replace the
        // pointer.
        QPointer<AlarmsMapGrid> previous = grid;
        model.init(&other);
        QVERIFY(!previous);
        QCOMPARE(model.grid()->rowCount(), 0);
        QCOMPARE(model.findChildren<AlarmsMapGrid *>().size(), 1);
        model.exit(&other);
        QVERIFY(!model.grid());
    }

    // The alarms map's proxy: statuses shown, orders with their tie-breaks.
    void alarmsMapProxy()
    {
        AlarmsRig rig;
        rig.addLast();
        AlarmsMapModel model;
        model.init(rig.map.data());
        AlarmsMapGridSFModel proxy;
        proxy.setSourceModel(model.grid());
        // The unit names of the visible rows in proxy order; they are unique in this rig and so
        // identify the rows.
        const auto units = [&]() {
            QStringList out;
            for (int row = 0; row < proxy.rowCount(); ++row)
                out << proxy.index(row, 0).data(AlarmsMapGrid::UnitRole).toString();
            return out.join(' ');
        };
        // Alarmed first, by location, type as text (12 before 3), name.
        QCOMPARE(units(), QStringLiteral("A0 T12 T3 A3"));
        QCOMPARE(proxy.status(0), int(AlarmsMapStatus::Alarmed));
        QCOMPARE(proxy.status(3), int(AlarmsMapStatus::Accepted));
        QCOMPARE(proxy.status(99), 0);

        QSignalSpy statuses(&proxy, &AlarmsMapGridSFModel::filterStatusesChanged);
        proxy.invertFilter(AlarmsMapStatus::Normal);
        QCOMPARE(units(), QStringLiteral("A0 T12 T3 A3 A5"));
        proxy.invertFilter(AlarmsMapStatus::Normal);
        QCOMPARE(units(), QStringLiteral("A0 T12 T3 A3"));
        QCOMPARE(statuses.count(), 2);
        // The statuses already in force, so no signal is added to the two from the inversions.
        proxy.setFilterStatuses({AlarmsMapStatus::Alarmed, AlarmsMapStatus::Accepted});
        QCOMPARE(statuses.count(), 2);
        // An empty set of statuses hides every row, while an empty location list in the journal
        // proxy lets them all through.
        proxy.setFilterStatuses({});
        QCOMPARE(proxy.rowCount(), 0);

        proxy.setFilterStatuses({AlarmsMapStatus::Alarmed, AlarmsMapStatus::Invalid, AlarmsMapStatus::Empty,
                                 AlarmsMapStatus::Unaccepted});
        QCOMPARE(units(), QStringLiteral("A0 T12 T3 A1 A2 A4"));
        proxy.setSortRoleName("ALARMTIMESTAMP");
        proxy.sort(5, Qt::DescendingOrder);
        // By falling alarm time the seconds are 6, 5, 3, 2 and 1; A2 has no time and comes last.
        QCOMPARE(units(), QStringLiteral("A4 T12 T3 A1 A0 A2"));
        proxy.setSortRoleName("ENTITYNAME");
        proxy.sort(2, Qt::AscendingOrder);
        QCOMPARE(units().left(2), QStringLiteral("T3")); // "Alpha"
        proxy.setSortRoleName("STATUS"); // no rule: the map's order
        proxy.sort(10, Qt::AscendingOrder);
        // The order in which the map holds its rows, less A3 and A5, which the filter leaves out.
        QCOMPARE(units(), QStringLiteral("A0 A1 A2 A4 T12 T3"));

        // The date filter does not narrow the rows.
        proxy.filterDateTime()->setSelectedDateRange(QDateTimeRange(at(100), at(101)));
        proxy.filterDateTime()->setEnabled(true);
        QCOMPARE(proxy.rowCount(), 6);
        proxy.removeDateTime();
        QVERIFY(!proxy.filterDateTime()->isEnabled());
    }

    // Accepting a row sends the accept command of that alarm; beyond the
    // last row nothing goes; below Editor the session refuses it.
    void alarmsMapAccept()
    {
        {
            AlarmsRig rig;
            AlarmsMapModel model;
            model.init(rig.map.data());
            AlarmsMapGridSFModel proxy;
            proxy.setSourceModel(model.grid());
            // Forgets what building the rig sent, so that the counts below cover the accept
            // commands alone.
            rig.manager.clear();
            // The row count is the first row past the end; together with -1 it tests both borders.
            proxy.accept(proxy.rowCount());
            proxy.accept(-1);
            QCOMPARE(rig.manager.sent.size(), 0);
            // Proxy row 0 is A0. The command must carry the id and alarm name of that row, not of
            // whatever stands at row 0 in another order.
            proxy.accept(0);
            QCOMPARE(rig.manager.sent.size(), 1);
            const Zenkot::SynItem &item = *rig.manager.sent.first();
            QCOMPARE(item.action, Zenkot::Action::set);
            QCOMPARE(item.address()->id, 1);
            QCOMPARE(item.address()->tag, QStringLiteral("A0"));
            const auto *command = item.dataAs<Zenkot::EnumData<Zenkot::AlertCommand::Enum>>();
            QVERIFY(command);
            QCOMPARE(command->value, Zenkot::AlertCommand::Accept);
        }
        // The same steps under two rights, now on a real session instead of the recording one,
        // because the refusal comes from the session.
        for (const auto right : {Auth::AccessRights::Editor, Auth::AccessRights::Reviewer}) {
            Synchronizer::LKiroSession session;
            Synchronizer::IKiroManager::AccessMap rights{{{0, 1}, right}};
            session.setAccessRights(std::move(rights));
            AlarmsRig rig(&session);
            AlarmsMapModel model;
            model.init(rig.map.data());
            AlarmsMapGridSFModel proxy;
            proxy.setSourceModel(model.grid());
            TestSupport::MessageCapture messages;
            proxy.accept(0);
            // Editor is enough and gives no warning; Reviewer lies below it and gives exactly one,
            // which names the entity.
            QCOMPARE(messages.countContaining(QtWarningMsg, "command refused: entity 1"),
                     right == Auth::AccessRights::Editor ? 0 : 1);
        }
    }

    // The demo project: a lamp switched through its object shows in the
    // journal; a period query pages through the recording.
    void demoJournal()
    {
        // Drops the fake timer from init(), since the waits in this test have to be real ones.
        JournalDSrcWriter::setWaitTimer(nullptr);
        // Pages of two make the short recording take several requests, and the keys are on, so
        // late answers to an earlier query are told apart.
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
            // The session being ready is not enough: the client model must also have built its
            // entities, which the next lines use.
            QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && demo.entities, longWait);
            const QSharedPointer<Bam::ProjectIndex> index = QSharedPointer<Bam::ProjectIndex>::create(*demo.root);
            HistoryRowContext context;
            context.root = demo.root;
            context.index = QSharedPointer<Bam::ProjectIndex>::create(demo.root, QString());
            // Lets the lamp's switching appear in the grid whether or not the project marks it as
            // loggable.
            context.ignoreLoggable = true;
            HistoryRowContext::setProvider([context] { return context; });

            const QSharedPointer<HistoryObject> history = demo.entities->history();
            QVERIFY(history);
            {
                // The scope ends right after the subscription, so the mutex is free again before
                // the event loop runs in the waits below; deliveries that need it could otherwise
                // not proceed.
                QMutexLocker lock(history->variableMutex());
                history->subscribe();
            }
            JournalAssistant *assistant = history->assistant(nullptr);
            QVERIFY(assistant);
            HistoryModel model;
            model.add(assistant);
            // Waits for the first query to finish, so that the rows counted below are a steady
            // base and later growth comes from the switching.
            QTRY_COMPARE_WITH_TIMEOUT(model.progress(), 0, longWait);

            auto *light = dynamic_cast<ILightingObject *>(demo.object(Demo::ceilingLight));
            QVERIFY(light);
            QTRY_VERIFY_WITH_TIMEOUT(demo.object(Demo::ceilingLight)->isValid(), longWait);
            const int before = model.grid()->rowCount();
            for (int i = 0; i < 3; ++i) {
                const bool was = light->isOn();
                light->switchOn(true);
                // The state is expected to flip with each command, so the wait is for a change
                // from the previous state and not for a certain value. It also keeps the next
                // command from going out before this one has taken effect.
                QTRY_VERIFY_WITH_TIMEOUT(light->isOn() != was, longWait);
            }
            QTRY_VERIFY_WITH_TIMEOUT(model.grid()->rowCount() >= before + 3, longWait);
            // The grid holds the oldest record first, so the last row is the latest switch, and
            // its value must agree with the lamp's present state.
            const HistoryGridRow *row = model.grid()->rowAt(model.grid()->rowCount() - 1);
            QVERIFY(row);
            const Bam::Enginery *record =
                demo.root->engineries.at(index->engineryIndex(Demo::ceilingLight)).constData();
            QCOMPARE(row->entityName, record->displayName());
            QCOMPARE(row->entityId, Demo::ceilingLight);
            QVERIFY(!row->location.isEmpty());
            QCOMPARE(row->unit, QStringLiteral("On"));
            QCOMPARE(row->value, light->isOn() ? QStringLiteral("true") : QStringLiteral("false"));
            QCOMPARE(model.progress(), 0);

            // The last hour, two records a page: the page after n records is
            // awaited with 2147483647 - n.
            QList<int> values;
            // Keeps every value on the way, since the steps between the pages have passed by the
            // time the wait below ends. The model is the context object, so the connection ends
            // with it.
            connect(&model, &HistoryModel::progressChanged, &model, [&] { values << model.progress(); });
            HistoryGridPeriodLimiter *period = model.grid()->periodLimiter();
            period->resetRange();
            period->setIsActive(true);
            period->apply();
            // Progress was 0 before apply() as well. The wait is meaningful because starting a
            // query sets the count-down to its highest value at once, which the first collected
            // value confirms afterwards.
            QTRY_COMPARE_WITH_TIMEOUT(model.progress(), 0, longWait);
            QVERIFY(model.writer()->records()->size() >= 3);
            QVERIFY(model.grid()->rowCount() >= 3);
            QCOMPARE(values.first(), 2147483647);
            // Proof of real paging: after the first full page of two the next one is awaited with
            // 2147483645. On failure the message tells how many values were seen.
            QVERIFY2(values.contains(2147483647 - 2), qPrintable(QString::number(values.size())));
            // Taken down in the reverse order of the set-up: first the model leaves the assistant,
            // then the history is unsubscribed under its mutex, and then the entities go while the
            // session still exists.
            model.remove(assistant);
            {
                QMutexLocker lock(history->variableMutex());
                history->unsubscribe();
            }
            demo.entities.clear();
        }
        // These two providers are not among those cleanup() clears, so they are reset here.
        EntityOptions::setProvider(nullptr);
        Synchronizer::SessionOptions::setProvider(nullptr);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestJournal)
#include "tst_journal.moc"
