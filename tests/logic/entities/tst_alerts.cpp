// Alerts on a real boolean channel, the accept command of a message, and the
// history entity's registrations, topics and journal store.
#include "modeltesting.h"

#include "bam/projectindex.h"
#include "logic/entities/alarmsmap.h"

#include "logic/entities/historyobject.h"
#include "zenkot/enumdata.h"

#include "support/messagecapture.h"

#include <QtTest>

using namespace ModelTesting;
using TestSupport::MessageCapture;

namespace {

// One recorded controller call. RecordingController fills it by position, so the field order must
// stay as it is. A short list such as {"delete", id} leaves the rest at their defaults: isAlarmed
// false, the text null and both dates invalid.
struct Call
{
    QString op;
    QString id;
    bool isAlarmed = false;
    QString text;
    // Kept apart from eventDate because the tests tell them apart: a channel alert leaves date
    // invalid and puts the time of the edge into eventDate.
    QDateTime date;
    QDateTime eventDate;
};

// Stands in for the alert bar and appends each call to one list, so the tests can check order as
// well as content. The node argument is dropped, so an entry does not tell which alert made it.
class RecordingController : public Logic::IAlertController
{
public:
    void addRawMessage(IAlertNode *, const QString &id, bool isAlarmed, const QString &text, const QDateTime &date,
                       const QDateTime &eventDate) override
    {
        calls.append({"raw", id, isAlarmed, text, date, eventDate});
    }
    void addKeyMessage(IAlertNode *, const QString &id, bool isAlarmed, const QString &text, const QDateTime &date,
                       const QDateTime &eventDate) override
    {
        calls.append({"key", id, isAlarmed, text, date, eventDate});
    }
    void messageAccepted(IAlertNode *, const QString &id) override { calls.append({"accepted", id}); }
    void deleteMessage(IAlertNode *, const QString &id) override { calls.append({"delete", id}); }
    // Recorded like the other calls; it does not empty the list of calls.
    void clear() override { calls.append({"clear"}); }

    // Reduces the calls to their names in order of arrival, so that one comparison checks the
    // whole sequence, for example {"key", "delete"} for a raise followed by a clear.
    QStringList ops() const
    {
        QStringList out;
        for (const Call &call : calls)
            out << call.op;
        return out;
    }

    QVector<Call> calls;
};

// A fixed day with only the second varying, so at(2) is 10:00:02 and times compare in the order of
// their arguments. The second has to stay within 0 to 59, since QTime is invalid beyond that.
QDateTime at(int second)
{
    return QDateTime(QDate(2026, 3, 1), QTime(10, 0, second));
}

// Applies a state item to the unit as the routing would.
void apply(Zenkot::JIItemReader &unit, int id, bool on, const QDateTime &time, bool invalid = false)
{
    Zenkot::SynItem item(nullptr, time);
    item.action = Zenkot::Action::state;
    // The class id is taken from the unit itself, so the address fits whichever channel the caller
    // passes.
    item.setAddress(new Zenkot::Address(id, unit.classId()));
    item.setData(new Zenkot::AtomData<bool>(on));
    // The value is set even when the item is flagged invalid, which lets a test show that a true
    // value is ignored because of the flag alone.
    if (invalid)
        item.flags |= Zenkot::ActionMode::invalid;
    // Hands the item straight to the unit, past the variable manager, so no registration or lock
    // is involved here.
    unit.readSynItem(item);
}

// A journal store that records what the history entity passes to it. It is a QObject child of its
// owner and is deleted with it, so a pointer to it must not be used once the history object is
// gone.
class FakeStore : public QObject, public IJournalStore
{
public:
    explicit FakeStore(HistoryObject *owner) : QObject(owner) {}

    void readSynItem(const Zenkot::SynItem &) override { ++items; }
    void readAckItem(const Zenkot::AckItem &) override {}
    JournalAssistant *assistant(QObject *requester, IJournalAssistantMgr *, const QString &tag) override
    {
        // The list is shared with updateCurrent, so requests for assistants and new entries mix in
        // it. A test that wants the tag of the newest entry has to read the last element.
        tags << tag;
        // Stands for an assistant: one per requester.
        return reinterpret_cast<JournalAssistant *>(requester);
    }
    JournalAssistant *createAssistant(QObject *, HistoryObject *) override { return nullptr; }
    // Appends to currents and times together, so the same index in both belongs to one call. That
    // does not hold for tags, which assistant also fills.
    void updateCurrent(const IStoredValue &value, const QDateTime &time, const QString &tag) override
    {
        currents << value.toVariant();
        times << time;
        tags << tag;
    }

    int items = 0;
    QVariantList currents;
    QVector<QDateTime> times;
    QStringList tags;
};

// An alert state item for one named alarm of an indicator.
Zenkot::SynItem *alertItem(int id, const QString &name, const QJsonObject &state, const QDateTime &time,
                           const QString &sender = QString())
{
    // The caller owns the returned item; the tests below hold it in a QScopedPointer.
    auto *item = new Zenkot::SynItem(nullptr, time);
    item->action = Zenkot::Action::state;
    item->setAddress(new Zenkot::Address(id, Zenkot::ClassId::Indicator_Alarms));
    // The tag carries the alarm's name, which is how several alarms of one indicator share a
    // single id and class id.
    item->mutableAddress()->tag = name;
    auto *data = new Zenkot::AlertStateData;
    // The state sits under the "value" key, so status("Normal") arrives as {"value": {"status":
    // "Normal"}}.
    data->fill(QJsonObject{{"value", state}});
    item->setData(data);
    // Tests for null and not for empty: the default argument attaches no sender, while "" would
    // attach a user with an empty name.
    if (!sender.isNull()) {
        auto *who = new Auth::Sender;
        who->fill(QJsonObject{{"type", "User"}, {"data", QJsonObject{{"displayName", sender}, {"id", 3}}}});
        item->setSender(who);
    }
    return item;
}

// Builds the state part of an alert. status("Alarmed", {{"count", 2}}) gives {"status": "Alarmed",
// "alarm": {"count": 2}}, while an empty alarm leaves the key out altogether, which the map shows
// as an alarm count of -1.
QJsonObject status(const QString &key, const QJsonObject &alarm = {})
{
    QJsonObject state{{"status", key}};
    if (!alarm.isEmpty())
        state.insert("alarm", alarm);
    return state;
}

} // namespace

// The test functions share one manager, which init and cleanup bring back to a known state around
// each function and each data row. Entities are built on that manager, so the commands they send
// can be read from manager.sent.
class TestAlerts : public QObject
{
    Q_OBJECT

    RecordingManager manager;

    // Builds a light from a sensor record, with no providers and on the shared manager. The tests
    // address their items with the same id they pass here.
    QSharedPointer<TestLight> sensor(int id)
    {
        const auto rec = record<Bam::Enginery>(entityJson(id, "Indicator", "Sensor"));
        return QSharedPointer<TestLight>(new TestLight(rec.data(), {}, &manager));
    }

private slots:
    void init()
    {
        manager.clear();
        // A new object for each test, so the subscribed and unsubscribed lists start empty and the
        // project id set by one test does not reach the next.
        manager.topics.reset(new RecordingTopics);
    }

    // Qt Test runs this after a failed test too, so readers left registered by an early return do
    // not leak into the next one.
    void cleanup()
    {
        QMutexLocker lock(manager.variableManager()->mutex());
        manager.variableManager()->clear();
    }

    // Only changes count: the first false reports nothing, the true at second 2 raises, the repeat
    // at 3 is silent and the false at 4 deletes.
    void edgesOfTheChannel()
    {
        const auto owner = sensor(1);
        RecordingController controller;
        // With both flags true the alert is enabled from the start and deletes its message on
        // clearing. The next test passes false for both.
        auto *alert = new ZenkotAlert(&owner->on, "SwitchingLight_On", "barEventsDirty", true, true, owner.data());
        alert->setHandler(&controller);
        QCOMPARE(alert->entity(), owner.data());
        apply(owner->on, 1, false, at(1));
        apply(owner->on, 1, true, at(2));
        apply(owner->on, 1, true, at(3));
        apply(owner->on, 1, false, at(4));
        QCOMPARE(controller.ops(), (QStringList{"key", "delete"}));
        const Call raised = controller.calls.first();
        QCOMPARE(raised.id, QStringLiteral("SwitchingLight_On"));
        QVERIFY(raised.isAlarmed);
        QCOMPARE(raised.text, QStringLiteral("barEventsDirty"));
        QVERIFY(!raised.date.isValid());
        // The event time is that of the item that made the edge, not of the repeat at second 3.
        QCOMPARE(raised.eventDate, at(2));

        // An invalid value changes nothing, whatever it holds.
        apply(owner->on, 1, true, at(5), true);
        // The alert was cleared at second 4, so had the flagged true been taken it would be active
        // again and a third call recorded.
        QVERIFY(!alert->isActive());
        QCOMPARE(controller.calls.size(), 2);
    }

    void enablingReportsAtOnce()
    {
        const auto owner = sensor(2);
        RecordingController controller;
        auto *alert = new ZenkotAlert(&owner->on, "SwitchingLight_On", "barEventsIntruderSensor", false, false,
                                      owner.data());
        alert->setHandler(&controller);
        // The value turns true while the alert is disabled. Nothing is reported, but the channel
        // keeps the value for the enabling below.
        apply(owner->on, 2, true, at(1));
        QVERIFY(controller.calls.isEmpty());
        alert->setEnabled(at(9), "SwitchingLight_On", "barEventsIntruderSensor", true);
        QCOMPARE(controller.ops(), QStringList{"key"});
        // The event carries the time of enabling, second 9, and not second 1 when the channel
        // turned true.
        QCOMPARE(controller.calls.first().eventDate, at(9));
        // Disabling deletes nothing; a clear without deleteOnClear neither.
        alert->setEnabled(at(10), "SwitchingLight_On", "barEventsIntruderSensor", false);
        apply(owner->on, 2, false, at(11));
        QCOMPARE(controller.calls.size(), 1);
    }

    void withoutHandlerNothingIsShown()
    {
        const auto owner = sensor(3);
        auto *alert = new ZenkotAlert(&owner->on, "SwitchingLight_On", "t", true, true, owner.data());
        apply(owner->on, 3, true, at(1));
        // The active state follows the channel even with no handler to report to.
        QVERIFY(alert->isActive());
        // A channel whose value is no boolean leaves the alert unconnected.
        Zenkot::FRLFUnit<QJsonObject, 1> json;
        auto *unconnected = new ZenkotAlert(&json, "x", "t", true, true, owner.data());
        QVERIFY(!unconnected->isActive());
    }

    void reportDates()
    {
        const auto owner = sensor(4);
        RecordingController controller;
        Alert alert(owner.data());
        alert.setHandler(&controller);
        // Taken before the report, as it is the lower bound for the time filled in below.
        const QDateTime before = QDateTime::currentDateTime();
        // An invalid event date is replaced by the current time, while the invalid date in the
        // next call is passed on unchanged.
        alert.report("id", false, "text", at(1), QDateTime());
        alert.reportRaw("id", true, "raw", QDateTime(), at(2));
        QCOMPARE(controller.calls.at(0).date, at(1));
        QVERIFY(controller.calls.at(0).eventDate >= before);
        QCOMPARE(controller.calls.at(1).op, QStringLiteral("raw"));
        QVERIFY(!controller.calls.at(1).date.isValid());
        QCOMPARE(controller.calls.at(1).eventDate, at(2));
        alert.deleteMessage("id");
        QCOMPARE(controller.calls.last().op, QStringLiteral("delete"));
    }

    // The id must be a known class key and a tag with exactly one slash between them. The other
    // rows each break one part of that.
    void acceptingSendsTheCommand_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("sent");
        QTest::newRow("unit and tag") << "Indicator_Alarms/Fire" << true;
        QTest::newRow("two slashes") << "Indicator_Alarms/Fire/x" << false;
        QTest::newRow("no slash") << "Indicator_Alarms" << false;
        QTest::newRow("no class key") << "Nothing_Here/Fire" << false;
    }

    void acceptingSendsTheCommand()
    {
        QFETCH(QString, id);
        QFETCH(bool, sent);
        const auto owner = sensor(5);
        RecordingController controller;
        Alert alert(owner.data());
        alert.setHandler(&controller);
        alert.setNavigated(id);
        QVERIFY(alert.isNavigated(id));
        alert.accept(id);
        // The controller is told in every row, even when the id cannot be turned into a command.
        QCOMPARE(controller.ops(), QStringList{"accepted"});
        QCOMPARE(manager.sent.size(), sent ? 1 : 0);
        // The checks below read the first sent item, which does not exist in the rows that send
        // nothing.
        if (!sent)
            return;
        const auto &item = manager.sent.first();
        QCOMPARE(item->action, Zenkot::Action::set);
        // The address is put together from two sources: the id 5 comes from the entity, the class
        // and the tag from the two halves of "Indicator_Alarms/Fire".
        QCOMPARE(item->address()->id, 5);
        QCOMPARE(item->address()->classId, int(Zenkot::ClassId::Indicator_Alarms));
        QCOMPARE(item->address()->tag, QStringLiteral("Fire"));
        QVERIFY(item->address()->withPath);
        const auto *command = item->dataAs<Zenkot::EnumData<Zenkot::AlertCommand::Enum>>();
        QVERIFY(command);
        QCOMPARE(int(command->value), 2);

        // Without an entity nothing is sent.
        manager.clear();
        Alert orphan(nullptr);
        // This alert has no handler either, so the call has to cope with both missing.
        orphan.acceptMessage(id);
        QVERIFY(manager.sent.isEmpty());
    }

    void alarmsMapRows()
    {
        ProjectJson project;
        // Three cases of a title: given, missing and empty. They decide what unit() returns for
        // each row further down.
        const QJsonArray params{QJsonObject{{"name", "Fire"}, {"title", "Fire alarm"}}, QJsonObject{{"name", "Leak"}},
                                QJsonObject{{"name", "Smoke"}, {"title", ""}}};
        project.engineries = {enginery(1, "Indicator", {{"attributes", QJsonObject{{"alarms", params}}}}),
                              enginery(2, "Indicator")};
        project.locations = {QJsonObject{{"id", 1}, {"key", QUuid::createUuid().toString()}, {"name", "Hall"},
                                         {"navigations", QJsonArray{1}},
                                         {"models", QJsonArray{QJsonObject{
                                                        {"id", 9}, {"controls", QJsonArray{QJsonObject{{"engineryID", 1}}}}}}}}};
        QSharedDataPointer<Bam::Root> root = project.root();
        const Bam::ProjectIndex index(root, QString());
        const auto indicator = QSharedPointer<TestIndicator>::create("IndicatorObject", root->engineries.at(0).constData(),
                                                                     ProviderList(), &manager);
        RecordingController controller;
        AlarmsMapObject map(7, "AlarmsMap", &manager);
        // Connected before the indicator is added, so that the signal of each new row is counted.
        QSignalSpy added(&map, &AlarmsMapObject::rowsChanged);
        map.addIndicator(indicator, *root, index, &controller);
        QCOMPARE(added.count(), 3);
        QCOMPARE(map.rows().size(), 3);
        // rowIndex must be the inverse of the position in rows(), since cellsChanged names a row
        // by its index.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(map.rowIndex(map.rows().at(i)), i);
        const AlarmsMapRow *fire = map.rows().at(0);
        QCOMPARE(fire->unit(), QStringLiteral("Fire alarm"));
        QCOMPARE(fire->messageId(), QStringLiteral("Indicator_Alarms/Fire"));
        QCOMPARE(fire->locationName(), QStringLiteral("Hall"));
        QCOMPARE(fire->locationIds(), QVector<int>{1});
        QCOMPARE(fire->engineryName(), QStringLiteral("E1"));
        // The values of a row whose unit has had no state yet: type and alarm count are -1 and the
        // status is Empty.
        QCOMPARE(fire->type(), -1);
        QCOMPARE(fire->status(), int(AlarmsMapStatus::Empty));
        QCOMPARE(fire->alarmCount(), qint64(-1));
        QCOMPARE(fire->entity(), indicator.data());
        // With no title key the row falls back to its message id.
        QCOMPARE(map.rows().at(1)->unit(), QStringLiteral("Indicator_Alarms/Leak"));
        QCOMPARE(map.rows().at(2)->unit(), QString()); // an empty title is still a title

        // Another kind, or an indicator the index does not know, adds nothing.
        map.addIndicator(QSharedPointer<TestLight>::create(root->engineries.at(1).constData(), ProviderList(), &manager),
                         *root, index, &controller);
        const auto unknown = QSharedPointer<TestIndicator>::create("IndicatorObject", project.root()->engineries.at(0).constData(),
                                                                   ProviderList(), &manager);
        // A project with no engineries set, so its index cannot find the indicator.
        ProjectJson other;
        QSharedDataPointer<Bam::Root> otherRoot = other.root();
        map.addIndicator(unknown, *otherRoot, Bam::ProjectIndex(otherRoot, QString()), &controller);
        QCOMPARE(map.rows().size(), 3);
        // Adding rows alone does not reach the alert bar, because no alarm has a state yet.
        QVERIFY(controller.calls.isEmpty());
    }

    void alarmsMapFollowsTheStates()
    {
        ProjectJson project;
        const QJsonArray params{QJsonObject{{"name", "Fire"}}, QJsonObject{{"name", "Leak"}}};
        project.engineries = {enginery(1, "Indicator", {{"attributes", QJsonObject{{"alarms", params}}}})};
        QSharedDataPointer<Bam::Root> root = project.root();
        const Bam::ProjectIndex index(root, QString());
        const auto indicator = QSharedPointer<TestIndicator>::create("IndicatorObject", root->engineries.at(0).constData(),
                                                                     ProviderList(), &manager);
        RecordingController controller;
        // Held by pointer so that the map can be destroyed before the indicator at the end of the
        // test.
        auto map = QSharedPointer<AlarmsMapObject>::create(7, "AlarmsMap", &manager);
        map->addIndicator(indicator, *root, index, &controller);
        QSignalSpy cells(map.data(), &AlarmsMapObject::cellsChanged);
        // Delivers one state through the variable manager with its mutex held, so the indicator
        // has to be registered there to get it. The lock is declared after the item and so is
        // released before the item is freed.
        const auto feed = [&](const QString &name, const QJsonObject &state, int second, const QString &sender = {}) {
            QScopedPointer<Zenkot::SynItem> item(alertItem(1, name, state, at(second), sender));
            QMutexLocker lock(manager.variableManager()->mutex());
            manager.variableManager()->receiveSynItem(*item);
        };
        // Takes the oldest recorded signal out of the spy, so each step starts from an empty one;
        // there must be a signal to take. The set has no fixed order, hence the sorting.
        const auto columns = [&]() {
            const QList<QVariant> last = cells.takeFirst();
            QList<int> list = last.at(1).value<QSet<int>>().values();
            std::sort(list.begin(), list.end());
            return list;
        };
        // The alarm part stays the same throughout: no time, no user sender.
        const QJsonObject alarm{{"timestamp", ""}, {"count", 2}};
        MessageCapture quiet;

        feed("Leak", status("Alarmed", alarm), 1);
        QCOMPARE(cells.count(), 1);
        // "Leak" is the second alarm in the parameters and so has row index 1.
        QCOMPARE(cells.first().at(0).toInt(), 1);
        QCOMPARE(columns(), (QList<int>{4, 7, 10}));
        QCOMPARE(map->rows().at(1)->status(), int(AlarmsMapStatus::Alarmed));
        QCOMPARE(map->rows().at(1)->alarmCount(), qint64(2));
        QCOMPARE(controller.ops(), QStringList{"raw"});
        QVERIFY(controller.calls.last().isAlarmed);
        QVERIFY(!controller.calls.last().date.isValid());
        // The empty timestamp gives an invalid date, so the time of the item serves as the event
        // date.
        QCOMPARE(controller.calls.last().eventDate, at(1));
        QCOMPARE(controller.calls.last().id, QStringLiteral("Indicator_Alarms/Leak"));

        feed("Leak", status("Unaccepted", alarm), 2);
        QCOMPARE(columns(), (QList<int>{4, 7, 10}));
        QCOMPARE(map->rows().at(1)->status(), int(AlarmsMapStatus::Unaccepted));
        // Alarmed and Unaccepted both go to the bar as raw messages and differ only in isAlarmed.
        // Accepted and Normal delete the message.
        QCOMPARE(controller.ops().last(), QStringLiteral("raw"));
        QVERIFY(!controller.calls.last().isAlarmed);

        feed("Leak", status("Accepted", alarm), 3, "Ann");
        // Columns 8 and 9 join in because accepting fills the accept time, taken from the item,
        // and the acceptor, taken from its sender.
        QCOMPARE(columns(), (QList<int>{4, 7, 8, 9, 10}));
        QCOMPARE(map->rows().at(1)->acceptTime(), at(3));
        QCOMPARE(map->rows().at(1)->acceptor(), QStringLiteral("Ann"));
        QCOMPARE(controller.ops().last(), QStringLiteral("delete"));

        feed("Leak", status("Normal"), 4);
        // The same five columns change again, as going back to Normal empties the accept time and
        // the acceptor.
        QCOMPARE(columns(), (QList<int>{4, 7, 8, 9, 10}));
        QCOMPARE(map->rows().at(1)->status(), int(AlarmsMapStatus::Normal));
        QCOMPARE(map->rows().at(1)->alarmCount(), qint64(-1));
        QVERIFY(map->rows().at(1)->acceptor().isNull());
        QCOMPARE(controller.ops().last(), QStringLiteral("delete"));

        // The same state again: no cells, the bar call again.
        const int calls = controller.calls.size();
        feed("Leak", status("Normal"), 4);
        QCOMPARE(cells.count(), 0);
        // One more call and not none: the bar is told of each state received, while the cells are
        // compared with what they held.
        QCOMPARE(controller.calls.size(), calls + 1);

        // An alarm with a time and a user sender fills columns 5 and 6.
        feed("Fire", status("Alarmed", {{"timestamp", at(9).toString(Qt::ISODateWithMs)}, {"count", 1},
                                        {"sender", QJsonObject{{"type", "User"}, {"data", QJsonObject{{"displayName", "Bob"}, {"id", 4}}}}}}),
             10);
        QCOMPARE(cells.first().at(0).toInt(), 0);
        QCOMPARE(columns(), (QList<int>{4, 5, 6, 7, 10}));
        QCOMPARE(map->rows().at(0)->alarmSender(), QStringLiteral("Bob"));
        // The alarm time comes from the timestamp inside the alarm, second 9, not from the item
        // that arrived at second 10.
        QCOMPARE(map->rows().at(0)->alarmTime(), at(9));

        // An invalid alert shows as such; the bar still follows the status.
        QScopedPointer<Zenkot::SynItem> invalid(alertItem(1, "Fire", status("Alarmed"), at(11)));
        invalid->flags |= Zenkot::ActionMode::invalid;
        {
            QMutexLocker lock(manager.variableManager()->mutex());
            manager.variableManager()->receiveSynItem(*invalid);
        }
        QCOMPARE(map->rows().at(0)->status(), int(AlarmsMapStatus::Invalid));
        QCOMPARE(controller.ops().last(), QStringLiteral("raw"));

        // A name without a row changes nothing.
        cells.clear();
        // The spy was emptied just before, so signals from the invalid item do not count against
        // this one.
        feed("Other", status("Alarmed"), 12);
        QCOMPARE(cells.count(), 0);

        // Accepting from the grid: the row's own message.
        manager.clear();
        // The null id is not used: the row sends its own message id, as the recorded call shows.
        map->rows().at(1)->acceptMessage(QString());
        QCOMPARE(controller.calls.last().op, QStringLiteral("accepted"));
        QCOMPARE(controller.calls.last().id, QStringLiteral("Indicator_Alarms/Leak"));
        QCOMPARE(manager.sent.size(), 1);
        QCOMPARE(manager.sent.first()->address()->tag, QStringLiteral("Leak"));

        // The map gone, the unit goes on alone.
        map.reset();
        // Nothing is compared here. The indicator still receives the state, and the step passes if
        // delivery does not reach into the destroyed map.
        feed("Leak", status("Alarmed", alarm), 13);
    }

    void alarmsMapStartsFromTheUnitsState()
    {
        ProjectJson project;
        project.engineries = {enginery(1, "Indicator",
                                       {{"attributes", QJsonObject{{"alarms", QJsonArray{QJsonObject{{"name", "Fire"}}}}}}})};
        QSharedDataPointer<Bam::Root> root = project.root();
        const Bam::ProjectIndex index(root, QString());
        const auto indicator = QSharedPointer<TestIndicator>::create("IndicatorObject", root->engineries.at(0).constData(),
                                                                     ProviderList(), &manager);
        {
            MessageCapture quiet;
            // Delivered before the map exists, so the row can only learn of it from the state the
            // unit has kept.
            QScopedPointer<Zenkot::SynItem> item(alertItem(1, "Fire", status("Unaccepted", {{"timestamp", ""}, {"count", 5}}), at(1)));
            QMutexLocker lock(manager.variableManager()->mutex());
            manager.variableManager()->receiveSynItem(*item);
        }
        RecordingController controller;
        AlarmsMapObject map(7, "AlarmsMap", &manager);
        map.addIndicator(indicator, *root, index, &controller);
        QCOMPARE(map.rows().first()->status(), int(AlarmsMapStatus::Unaccepted));
        QCOMPARE(map.rows().first()->alarmCount(), qint64(5));
        // The controller is new, so this one call comes from addIndicator passing on the state it
        // found.
        QCOMPARE(controller.ops(), QStringList{"raw"});
        QVERIFY(!controller.calls.first().isAlarmed);
        // The event keeps the time of the original item, not the time at which the indicator was
        // added.
        QCOMPARE(controller.calls.first().eventDate, at(1));
    }

    void historyRegistersOnce()
    {
        // The static cast holds because init has just put a RecordingTopics there.
        auto topics = manager.topics.staticCast<RecordingTopics>();
        topics->setProjectId(7);
        HistoryObject history(7, "History", &manager);
        QCOMPARE(history.entityType(), Bam::EntityType::History);
        QCOMPARE(history.name(), QStringLiteral("History"));
        QCOMPARE(history.stateTopics(7, {"History"}), QStringList{"Tolvex/State/7/History/#"});
        // Readers are registered under the pair of entity id and class id.
        const QPair<int, int> current(7, Zenkot::ClassId::History_Current);
        QVERIFY(!manager.variableManager()->reader(current));
        // subscribe and unsubscribe return the number of users. Reader and topic are registered on
        // the step from 0 to 1 and removed on the step from 1 to 0; the steps between 1 and 2
        // change only the count.
        QCOMPARE(history.subscribe(), 1);
        QCOMPARE(history.subscribe(), 2);
        QCOMPARE(manager.variableManager()->reader(current), static_cast<Zenkot::JIItemReader *>(history.current()));
        QCOMPARE(topics->subscribed, QStringList{"Tolvex/State/7/History/#"});
        QCOMPARE(history.unsubscribe(), 1);
        QVERIFY(manager.variableManager()->reader(current));
        QVERIFY(topics->unsubscribed.isEmpty());
        QCOMPARE(history.unsubscribe(), 0);
        QVERIFY(!manager.variableManager()->reader(current));
        QCOMPARE(topics->unsubscribed, QStringList{"Tolvex/State/7/History/#"});
    }

    void historyWithoutJournalStore()
    {
        // Created before the history object, so that warnings from its constructor would be
        // captured as well.
        MessageCapture capture;
        HistoryObject history(7, "History", &manager);
        QVERIFY(!history.journalStore());
        QVERIFY(!history.assistant(this));
        QVERIFY(!history.assistant(this));
        // Two failed requests give a single warning.
        QCOMPARE(capture.count(QtWarningMsg, "journal store not available"), 1);
        history.subscribe();
        QVERIFY(!manager.variableManager()->reader({7, Zenkot::ClassId::History_Journal}));
    }

    void historyWithJournalStore()
    {
        FakeStore *made = nullptr;
        // The creator is shared by all history objects and holds a reference to the local variable
        // made. It runs while the history object is constructed, so made is set by the next
        // statement.
        HistoryObject::setJournalStoreCreator([&](HistoryObject *owner) { return made = new FakeStore(owner); });
        {
            HistoryObject history(9, "History", &manager);
            // Reset as soon as it has served, so that a failing check below cannot leave a creator
            // behind that refers to a local variable of this function.
            HistoryObject::setJournalStoreCreator(nullptr);
            QVERIFY(made);
            QCOMPARE(history.journalStore(), static_cast<IJournalStore *>(made));
            QCOMPARE(made->classId(), int(Zenkot::ClassId::History_Journal));
            QCOMPARE(history.assistant(this), history.assistant(this));
            // Not undone by the test, so the checks after the block show that the destructor
            // removes both registrations.
            history.subscribe();
            QCOMPARE(manager.variableManager()->reader({9, Zenkot::ClassId::History_Journal}),
                     static_cast<Zenkot::JIItemReader *>(made));

            // The newest entry goes to the store under the null tag.
            Zenkot::SynItem item(nullptr, at(3));
            item.action = Zenkot::Action::state;
            item.setAddress(new Zenkot::Address(9, Zenkot::ClassId::History_Current));
            // Sent to the current entry's class, not the journal's, so it reaches the store only
            // if the history object passes it on.
            item.setData(new Zenkot::AtomData<QJsonObject>(QJsonObject{{"unit", "On"}}));
            {
                QMutexLocker lock(manager.variableManager()->mutex());
                manager.variableManager()->receiveSynItem(item);
            }
            QCOMPARE(made->currents.size(), 1);
            QCOMPARE(made->currents.first().toJsonObject(), (QJsonObject{{"unit", "On"}}));
            QCOMPARE(made->times.first(), at(3));
            // The last tag is read because the two assistant requests above have already added
            // theirs.
            QVERIFY(made->tags.last().isNull());
        }
        // Destroyed with its users: nothing stays registered.
        QVERIFY(!manager.variableManager()->reader({9, Zenkot::ClassId::History_Journal}));
        // From here on made points to a deleted object, so only the manager is asked.
        QVERIFY(!manager.variableManager()->reader({9, Zenkot::ClassId::History_Current}));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAlerts)
#include "tst_alerts.moc"
