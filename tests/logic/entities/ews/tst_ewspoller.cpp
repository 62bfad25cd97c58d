// The calendar poller over a scheduler of the test's own: what one poll asks
// for, how resources are matched to rooms and what their handlers get.
#include "ewstesting.h"

#include "app/utilities.h"
#include "logic/entities/ews/ewseventsdumper.h"
#include "support/messagecapture.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTest>

#include <functional>

using namespace EwsTesting;

namespace {

// A resolved (or unresolvable) mailbox.
class FakeSolver : public INameSolver
{
public:
    // The entries argument is how many matches resolve() will report: 1 for a mailbox found, 0 for
    // a name nobody has, 2 for an ambiguous one. Until resolve() runs, count() stays 0 whatever is
    // passed here.
    FakeSolver(const QString &directoryId, const QString &name, const QString &address, int entries = 1)
        : directoryId(directoryId), name(name), address(address), entries(entries)
    {
    }
    QString alias() const override { return name; }
    void resolve() override
    {
        // Counted apart from the outcome, so a test can tell a resolution that was kept from one
        // that was asked for again.
        ++resolves;
        // With entries at 0 this leaves count() at 0, so a fruitless resolution looks the same as
        // one that was never tried.
        resolved = entries;
    }
    void clear() override { resolved = 0; }
    int count() const override { return resolved; }
    QVariant mailboxData(int row, int column) const override
    {
        // Rows exist up to the resolved count and carry the same data: after resolving two
        // entries, rows 0 and 1 are equal and row 2 gives an invalid QVariant.
        if (row < 0 || row >= resolved)
            return {};
        return column == MailBoxColumn::Name ? QVariant(name)
               : column == MailBoxColumn::EmailAddress ? QVariant(address) : QVariant();
    }
    QVariant contactData(int row, int column) const override
    {
        return row >= 0 && row < resolved && column == ContactColumn::DirectoryId ? QVariant(directoryId) : QVariant();
    }
    QString directoryId, name, address;
    int entries;
    int resolved = 0;
    int resolves = 0;
};

// Calendars by mailbox ("" the own one): folders are named after the
// mailbox, items are kept whole and found by their "Id".
class FakeScheduler : public QObject, public IEventsScheduler, public IDistributionGroup
{
public:
    struct Search
    {
        QJsonArray folders;
        QDateTime start, end;
        QSet<QString> locations;
    };

    ~FakeScheduler() override { releaseHandlers(); }

    // A resource that addRoom() did not enter gets a null pointer, the default of QMap::value().
    QSharedPointer<INameSolver> nameSolver(const QUuid &resource) const override { return solvers.value(resource); }
    QPair<QString, QString> resourceMailbox(const QUuid &) const override { return {}; }
    QJsonArray getAliasEntries(const QString &) override { return {}; }
    quint32 pollRate() const override { return rate; }
    QString login() const override { return {}; }
    QString domain() const override { return {}; }
    quint8 daysToPasswordExpirationWarning() const override { return 0; }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }
    QByteArray timeZoneWindowsId() const override { return {}; }

    QString distributionGroup() const override { return group; }
    // Counts the request and nothing more. The single member is there from the moment group is
    // named, so a poll needs no wait for an expansion to finish.
    void getDgroupMembers() override { ++expansions; }
    void clearMembers() override {}
    // An empty group name means no group and therefore no members; a named one has exactly one,
    // whose address memberData() gives for any row.
    int memberCount() const override { return group.isEmpty() ? 0 : 1; }
    QVariant memberData(int, int column) const override
    {
        return column == MailBoxColumn::EmailAddress ? QVariant("ann@example.test") : QVariant();
    }

    QJsonObject getCalendarFolders(const QSet<QString> &mailboxes, const QString &impersonation,
                                   int *error) override
    {
        ++calls;
        impersonations.append(impersonation);
        // One mailbox per request is assumed: of a larger set an arbitrary one would be taken, as
        // QSet has no order. An empty set stands for the own calendar, whose key is the empty
        // string.
        const QString mailbox = mailboxes.isEmpty() ? QString() : *mailboxes.begin();
        *error = failing.contains(mailbox) ? int(QNetworkReply::RemoteHostClosedError) : 0;
        // The mailbox is carried inside the folder id so that findItemsInPeriod() can recover it.
        // The folder is returned even when the error is set, which lets a search follow a failed
        // folder request.
        return answer(QJsonArray{QJsonObject{{"Id", "folder:" + mailbox}}});
    }
    QJsonObject findItemsInPeriod(const QJsonArray &folders, const QDateTime &start, const QDateTime &end,
                                  const QSet<QString> &locations, int *error) override
    {
        ++calls;
        // Recorded before the hook runs, so a search that stops the poll is still counted. The
        // period is kept for the tests to compare but does not filter the items.
        searches.append({folders, start, end, locations});
        const QString mailbox = folders.at(0)["Id"].toString().mid(7);
        QJsonArray ids;
        for (const QJsonValue &item : calendars.value(mailbox)) {
            // An empty set means no restriction. Otherwise the match is exact, case and trailing
            // spaces included: with "Blue Room" asked for, "Blue room" and "Blue Room " are left
            // out.
            if (locations.isEmpty() || ignoreLocations || locations.contains(item["Location"].toString()))
                ids.append(QJsonObject{{"Id", item["Id"]}});
        }
        *error = 0;
        // Last: the hook may destroy this object, as a closed project would.
        const std::function<void()> hook = onSearch;
        // The local copy keeps the callable alive if the hook deletes the scheduler and onSearch
        // with it. What follows may use only locals and the static answer(); touching a member
        // here would read freed memory.
        if (hook)
            hook();
        return answer(ids);
    }
    QJsonObject getItems(const QJsonArray &ids, bool, int *error) override
    {
        // An empty id list sends nothing.
        if (ids.isEmpty())
            return answer({});
        // The early return above leaves both this count and the caller's error code untouched, so
        // after an empty search the caller still holds the code of the request before.
        // failedRoomRequestAndMembers() depends on that.
        ++calls;
        QJsonArray items;
        for (const QJsonValue &id : ids) {
            // Ids are looked up across all the calendars, not just the one searched, so a test
            // must give its items distinct ids: a shared id would bring back both items.
            for (const QJsonArray &calendar : qAsConst(calendars)) {
                for (const QJsonValue &item : calendar) {
                    if (item["Id"] == id["Id"])
                        items.append(item);
                }
            }
        }
        *error = 0;
        return answer(items);
    }
    QJsonObject findPeople(const QString &, int *) override { return {}; }
    QJsonObject findItemsByUid(const QJsonArray &, const QSet<QString> &, const QString &, int *) override
    {
        return {};
    }
    QJsonObject getItemAttendees(const QJsonArray &, int *) override { return {}; }
    QJsonObject getUserPhoto(const QString &, int *) override { return {}; }
    QJsonObject createMeeting(const EWS::MeetingLocation &, bool, const QDateTime &, const QDateTime &,
                              const QString &, const QString &, const QStringList &, const QStringList &, bool,
                              int *) override
    {
        return {};
    }
    QJsonObject updateItemPeriods(const QJsonArray &, const QList<EWS::Period> &, const QString &, int *) override
    {
        return {};
    }
    QJsonObject acceptItems(const QJsonArray &, bool, const QString &, int *) override { return {}; }
    QJsonObject cancelCalendarItems(const QJsonArray &, bool, const QString &, int *) override { return {}; }
    QJsonObject deleteItems(const QJsonArray &, bool, const QString &, int *) override { return {}; }

    // The shape shared by folders, searches and items. Called with {}, it gives an object whose
    // "Items" is an empty array, which differs from an empty object when the two are compared.
    static QJsonObject answer(const QJsonArray &items) { return QJsonObject{{"Items", items}}; }
    static QJsonObject item(const QString &id, const QString &location)
    {
        return QJsonObject{{"Id", id}, {"Location", location}};
    }

    QMap<QUuid, QSharedPointer<INameSolver>> solvers;
    QMap<QString, QJsonArray> calendars;
    QSet<QString> failing;
    QString group;
    bool ignoreLocations = false;
    quint32 rate = 30000;
    // Folder requests, searches and item requests with at least one id all add up here; group
    // expansions are counted separately.
    int calls = 0;
    int expansions = 0;
    QStringList impersonations;
    QVector<Search> searches;
    // Runs inside a search, after it was recorded and its result collected. Tests use it to change
    // or destroy the scheduler while the poller is waiting for the answer.
    std::function<void()> onSearch;
};

// What a handler was told, in full.
class KeepingHandler : public QObject, public IEventsHandler
{
public:
    struct Update
    {
        bool ok;
        QJsonObject own, room;
        QSet<QString> members;
    };
    void setPrivateProcessing(bool, bool) override {}
    void updateEvents(bool ok, const QJsonObject &own, const QJsonObject &room, const QSet<QString> &members) override
    {
        updates.append({ok, own, room, members});
    }
    QVector<Update> updates;
};

// Builds the one form of directory id the poller accepts: the upper-case word, no braces and no
// spaces. The case of the digits is left as given; directoryIdForms() covers the variations.
QString guidId(const char *uuid)
{
    return QStringLiteral("<GUID=%1>").arg(QLatin1String(uuid));
}

// Keeps the order of the items. An answer without "Items" gives an empty list, so a check for
// emptiness does not tell a missing array from an empty one.
QStringList idsOf(const QJsonObject &answer)
{
    QStringList ids;
    for (const QJsonValue &item : answer["Items"].toArray())
        ids << item["Id"].toString();
    return ids;
}

} // namespace

class TestEwsPoller : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeScheduler> m_scheduler;
    // Goes away together with the scheduler it was created on, so it is not deleted here and must
    // not be used once m_scheduler has been reset.
    EwsEventsDumper *m_poller = nullptr;

    // A resource with a handler of its own and the mailbox it resolves to.
    QUuid addRoom(KeepingHandler *handler, const QString &directoryId, const QString &name, const QString &address,
                  int entries = 1)
    {
        // Resource ids are random, so their order differs from run to run and no expectation may
        // rest on it. Where order matters, tests choose the directory ids instead.
        const QUuid id = QUuid::createUuid();
        m_scheduler->solvers.insert(id, QSharedPointer<FakeSolver>::create(directoryId, name, address, entries));
        m_scheduler->registerHandler(id, handler);
        return id;
    }

    void poll()
    {
        // Must come before fillData(), because a poller whose scheduler is not running does not
        // poll. The direct call also makes the poll synchronous: results can be checked as soon as
        // this returns, without an event loop.
        m_scheduler->running = true;
        m_poller->fillData();
    }

private slots:
    void init()
    {
        // Qt Test calls init() before each test function and each data row, so counters, calendars
        // and solvers start out fresh.
        m_scheduler = std::make_unique<FakeScheduler>();
        m_poller = new EwsEventsDumper(m_scheduler.get());
        // A fixed time with seconds and milliseconds in it, so that cutting the start down to the
        // minute shows: 10:17:42.500 has to become 10:17.
        m_poller->setClock([]() { return QDateTime(QDate(2026, 3, 2), QTime(10, 17, 42, 500)); });
    }
    // Also fine after a test that destroyed the scheduler itself, as resetting an empty pointer
    // does nothing.
    void cleanup() { m_scheduler.reset(); }

    void windowIsTheNextTwelveHoursFromTheMinute()
    {
        KeepingHandler handler;
        addRoom(&handler, guidId("0d6f8f2a-1c1e-4a55-9d3b-7e0c2b4e1a01"), "Blue Room", "blue@example.test");
        poll();
        // One search for the own calendar and one for the room, in that order; the indexed checks
        // below rely on it.
        QCOMPARE(m_scheduler->searches.size(), 2);
        for (const auto &search : qAsConst(m_scheduler->searches)) {
            QCOMPARE(search.start, QDateTime(QDate(2026, 3, 2), QTime(10, 17)));
            QCOMPARE(search.end, QDateTime(QDate(2026, 3, 2), QTime(22, 17)));
        }
        // The own calendar is asked with the room names; the room with none.
        QCOMPARE(m_scheduler->searches[0].folders, (QJsonArray{QJsonObject{{"Id", "folder:"}}}));
        QCOMPARE(m_scheduler->searches[0].locations, QSet<QString>{"Blue Room"});
        QCOMPARE(m_scheduler->searches[1].folders, (QJsonArray{QJsonObject{{"Id", "folder:blue@example.test"}}}));
        QVERIFY(m_scheduler->searches[1].locations.isEmpty());
        // Null: the manager's own impersonation.
        for (const QString &impersonation : qAsConst(m_scheduler->impersonations))
            QVERIFY(impersonation.isNull());
    }

    void pollPeriod_data()
    {
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<int>("period");
        // The rate is held within limits: 5000 is raised to 10000, 90000 is lowered to 60000, and
        // 30000 lies between them and is used as it is.
        QTest::newRow("5000") << 5000u << 10000;
        QTest::newRow("30000") << 30000u << 30000;
        QTest::newRow("90000") << 90000u << 60000;
    }
    void pollPeriod()
    {
        QFETCH(quint32, rate);
        QFETCH(int, period);
        // Set ahead of the poll, since the poll is what arms the next one with this rate.
        m_scheduler->rate = rate;
        poll();
        QVERIFY(m_poller->pollArmed());
        QCOMPARE(m_poller->pollInterval(), period);
        // The next poll waits for the period's beat, which the keep-alive shares.
        const int wait = m_poller->pollWait();
        // The shared beat can fall early or late, so half a period either way is allowed: for
        // 30000 the wait may be 15000 to 45000. The message shows the actual wait on failure.
        QVERIFY2(wait >= period / 2 && wait <= period * 3 / 2, qPrintable(QString::number(wait)));
    }

    void directoryIdForms_data()
    {
        QTest::addColumn<QString>("directoryId");
        QTest::addColumn<bool>("served");
        QTest::newRow("guid") << guidId("0d6f8f2a-1c1e-4a55-9d3b-7e0c2b4e1a01") << true;
        QTest::newRow("upper case") << guidId("0D6F8F2A-1C1E-4A55-9D3B-7E0C2B4E1A01") << true;
        // QUuid itself would parse the text with braces, so this row fails if the id is merely
        // handed to its parser without checking the form.
        QTest::newRow("braces") << "<GUID={0d6f8f2a-1c1e-4a55-9d3b-7e0c2b4e1a01}>" << false;
        QTest::newRow("spaces") << "<GUID= 0d6f8f2a-1c1e-4a55-9d3b-7e0c2b4e1a01>" << false;
        QTest::newRow("bare") << "0d6f8f2a-1c1e-4a55-9d3b-7e0c2b4e1a01" << false;
        QTest::newRow("lower word") << "<guid=0d6f8f2a-1c1e-4a55-9d3b-7e0c2b4e1a01>" << false;
        // The frame is right but the content is no uuid, so matching the brackets and the word
        // alone is not enough.
        QTest::newRow("not a uuid") << "<GUID=------------------------------------>" << false;
    }
    void directoryIdForms()
    {
        QFETCH(QString, directoryId);
        QFETCH(bool, served);
        KeepingHandler handler;
        const QUuid id = addRoom(&handler, directoryId, "Blue Room", "blue@example.test");
        m_scheduler->calendars.insert("blue@example.test", {FakeScheduler::item("m1", "Blue Room")});
        poll();
        // The handler is told exactly once in either case; a resource that cannot be matched gets
        // a negative update rather than silence.
        QCOMPARE(handler.updates.size(), 1);
        QCOMPARE(handler.updates[0].ok, served);
        QCOMPARE(idsOf(handler.updates[0].room), served ? QStringList{"m1"} : QStringList());
        QCOMPARE(m_poller->resourceMailbox(id),
                 served ? qMakePair(QString("Blue Room"), QString("blue@example.test")) : qMakePair(QString(), QString()));
    }

    // Two resources whose mailboxes share a name: one room, the address of
    // the first directory id met; own items go by exact location.
    void roomsSharingANameAndOwnItems()
    {
        KeepingHandler first, second;
        addRoom(&first, guidId("00000000-0000-0000-0000-000000000001"), "Blue Room", "blue@example.test");
        addRoom(&second, guidId("00000000-0000-0000-0000-000000000002"), "Blue Room", "blue2@example.test");
        m_scheduler->calendars.insert("blue@example.test", {FakeScheduler::item("r1", "Blue Room")});
        m_scheduler->calendars.insert("blue2@example.test", {FakeScheduler::item("r2", "Blue Room")});
        m_scheduler->calendars.insert("", {FakeScheduler::item("o1", "Blue Room"), FakeScheduler::item("o2", "Blue room"),
                                           FakeScheduler::item("o3", "Blue Room ")});
        // The own search is restricted by the server: the fake keeps exact names only.
        poll();
        QCOMPARE(m_scheduler->searches.size(), 2);
        for (KeepingHandler *handler : {&first, &second}) {
            QCOMPARE(handler->updates.size(), 1);
            QVERIFY(handler->updates[0].ok);
            QCOMPARE(idsOf(handler->updates[0].room), QStringList{"r1"});
            QCOMPARE(idsOf(handler->updates[0].own), QStringList{"o1"});
        }
    }

    // An own item that a search lets through but whose location is no
    // room's name reaches nobody.
    void ownItemOfNoRoom()
    {
        KeepingHandler handler;
        addRoom(&handler, guidId("00000000-0000-0000-0000-000000000001"), "Blue Room", "blue@example.test");
        m_scheduler->calendars.insert("", {FakeScheduler::item("o1", "Green Room")});
        // As if the server ignored the restriction.
        m_scheduler->ignoreLocations = true;
        poll();
        // The update itself still arrives, with the stray item left out, so an empty own list here
        // is not the result of a poll that never finished.
        QCOMPARE(handler.updates.size(), 1);
        QVERIFY(idsOf(handler.updates[0].own).isEmpty());
    }

    void unresolvedResourcesEveryPoll_data()
    {
        QTest::addColumn<int>("entries");
        QTest::newRow("none") << 0;
        QTest::newRow("two") << 2;
    }
    void unresolvedResourcesEveryPoll()
    {
        QFETCH(int, entries);
        KeepingHandler handler;
        const QUuid id = addRoom(&handler, guidId("00000000-0000-0000-0000-000000000001"), "Blue Room",
                                 "blue@example.test", entries);
        // A group with a member is set up on purpose: the empty member set expected below then
        // shows that unresolved resources are not given the members.
        m_scheduler->group = "team";
        poll();
        poll();
        QCOMPARE(handler.updates.size(), 2);
        for (const auto &update : qAsConst(handler.updates)) {
            QVERIFY(!update.ok);
            QCOMPARE(update.own, FakeScheduler::answer({}));
            QCOMPARE(update.room, FakeScheduler::answer({}));
            QVERIFY(update.members.isEmpty());
        }
        // No room: no calendar request; a resolution of two is kept and not asked again.
        QCOMPARE(m_scheduler->calls, 0);
        auto *solver = static_cast<FakeSolver *>(m_scheduler->solvers.value(id).data());
        // With no entries count() is still 0 at the second poll, so the name is asked again,
        // making 2. With two entries the count is no longer 0 and the first answer stands, making
        // 1.
        QCOMPARE(solver->resolves, entries == 0 ? 2 : 1);
    }

    void failedRoomRequestAndMembers()
    {
        KeepingHandler handler;
        addRoom(&handler, guidId("00000000-0000-0000-0000-000000000001"), "Blue Room", "blue@example.test");
        m_scheduler->failing.insert("blue@example.test");
        m_scheduler->group = "team";
        // Has to exist before the poll, as the messages checked below are written during it.
        TestSupport::MessageCapture capture;
        poll();
        QCOMPARE(handler.updates.size(), 1);
        // The search after the failed folder request succeeded, but no item
        // request went out: the code stays the search's.
        QVERIFY(handler.updates[0].ok);
        QCOMPARE(handler.updates[0].members, QSet<QString>{"ann@example.test"});
        QCOMPARE(capture.count(QtInfoMsg, QString(" error [fillEvents] \"%1\" foldersFindObject failed")
                                              .arg(networkErrorName(QNetworkReply::RemoteHostClosedError))),
                 1);
        QCOMPARE(capture.count(QtInfoMsg, " begin [fillEvents]( \"blue@example.test\" )"), 1);
        QCOMPARE(capture.count(QtInfoMsg, " end [fillData]"), 1);
    }

    void noHandlersOnlyExpandsTheGroup()
    {
        m_scheduler->group = "team";
        poll();
        QCOMPARE(m_scheduler->expansions, 1);
        QCOMPARE(m_scheduler->calls, 0);
        // A poll with nobody to serve still arms the next one.
        QVERIFY(m_poller->pollArmed());
    }

    // A queued poll after stop, or a stop during a request, ends polling.
    void stopEndsPolling()
    {
        // Called without poll(), so running was never set. The short wait lets the event loop
        // deliver the queued poll, and the zero expansions show that it did no work.
        m_poller->startFilling();
        QTest::qWait(10);
        QCOMPARE(m_scheduler->expansions, 0);
        QVERIFY(!m_poller->pollArmed());

        KeepingHandler handler;
        addRoom(&handler, guidId("00000000-0000-0000-0000-000000000001"), "Blue Room", "blue@example.test");
        // Stops the scheduler inside the own search, the first of the two. The room is then not
        // searched, no handler is updated and no further poll is armed.
        m_scheduler->onSearch = [this]() { m_scheduler->running = false; };
        poll();
        QCOMPARE(m_scheduler->searches.size(), 1);
        QVERIFY(handler.updates.isEmpty());
        QVERIFY(!m_poller->pollArmed());
    }

    // The manager goes while a request is in flight.
    void schedulerGoneDuringRequest()
    {
        KeepingHandler handler;
        addRoom(&handler, guidId("00000000-0000-0000-0000-000000000001"), "Blue Room", "blue@example.test");
        // The raw m_poller would dangle once the scheduler is gone; QPointer turns null when the
        // object is destroyed, which is what the test checks.
        QPointer<EwsEventsDumper> poller(m_poller);
        // Destroys the scheduler from within its own findItemsInPeriod(), so fillData() comes back
        // from the request to a poller that no longer exists and has to return without touching
        // its members.
        m_scheduler->onSearch = [this]() { m_scheduler.reset(); };
        poll();
        QVERIFY(!poller);
        QVERIFY(handler.updates.isEmpty());
    }
};

// Lets a runner create the tests without seeing the class. The object has no parent, so it belongs
// to the caller.
QObject *createPollerTests()
{
    return new TestEwsPoller;
}

#include "tst_ewspoller.moc"
