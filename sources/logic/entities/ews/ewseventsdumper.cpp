/*
 * Polls calendars in rounds on behalf of the manager that is its QObject parent. A round collects
 * the group members, finds the one mailbox behind each resource, groups the resources by mailbox
 * name, then searches the own calendar once and each room's calendar once and passes the results
 * to the handlers. Requests may run a nested event loop, so after them the round checks that the
 * manager still exists and runs before touching it or a member. A round that reaches its end arms
 * the single-shot timer for the next; one cut short does not.
 */
#include "logic/entities/ews/ewseventsdumper.h"

#include "app/beat.h"
#include "app/utilities.h"
#include "logic/entities/ieventsscheduler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMultiMap>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSharedPointer>

namespace Quor::Ferlo::Logic::Entities {

namespace {

Q_LOGGING_CATEGORY(lcEwsPoller, "pavik.ews.poller")

// The window read on each poll.
constexpr int pollerWindowSeconds = 12 * 3600;

QJsonObject pollerNoItems()
{
    return QJsonObject{{QStringLiteral("Items"), QJsonArray()}};
}

// A missing or non-array "Items" gives an empty array, so the answer of a failed request flows on
// as "nothing found".
QJsonArray pollerItems(const QJsonObject &answer)
{
    return answer.value(QLatin1String("Items")).toArray();
}

void pollerFailure(int error, const char *step)
{
    qCInfo(lcEwsPoller) << " error [fillEvents]" << networkErrorName(QNetworkReply::NetworkError(error)) << step;
}

// The directory id of a room mailbox as the directory writes it.
QUuid pollerDirectoryGuid(const QString &directoryId)
{
    // The whole string must match. Anything else, or 36 characters not grouped as a UUID, gives a
    // null id, and fillData skips such a resource.
    static const QRegularExpression pattern(QStringLiteral("^<GUID=([0-9a-fA-F-]{36})>$"));
    const QRegularExpressionMatch match = pattern.match(directoryId);
    return match.hasMatch() ? QUuid(match.captured(1)) : QUuid();
}

// What one poll works on; a poll ends early (false) when the manager went
// away or was stopped while a request was in flight.
class PollRun
{
public:
    PollRun(IEventsScheduler *scheduler, QPointer<EwsEventsDumper> guard)
        : scheduler(scheduler), guard(std::move(guard))
    {
    }

    // The guard is tested first: the poller is a child of the manager and dies with it, so a
    // cleared guard means the scheduler pointer must not be followed.
    bool alive() const { return guard && scheduler->running; }

    // Searches one calendar (the own one when mailboxes is empty) in the
    // window and reads the items found; *error as the last request left it.
    QJsonObject calendarItems(const QSet<QString> &mailboxes, const QSet<QString> &locations, int *error)
    {
        *error = -1;
        const QJsonObject folders = scheduler->getCalendarFolders(mailboxes, QString(), error);
        if (!alive())
            return {};
        if (*error != 0)
            pollerFailure(*error, "foldersFindObject failed");
        *error = -1;
        // The code is set to -1 beforehand so that a call which leaves it alone counts as failed,
        // not as a success left over from the previous step.
        const QJsonObject found = scheduler->findItemsInPeriod(pollerItems(folders), start, end, locations, error);
        if (!alive())
            return {};
        if (*error != 0)
            pollerFailure(*error, "eventsFindObject failed");
        // Not reset: an empty id list sends nothing and keeps the search's code.
        QJsonObject items = scheduler->getItems(pollerItems(found), false, error);
        if (!alive())
            return {};
        if (*error != 0)
            pollerFailure(*error, "eventsDumpObject failed");
        // Callers can rely on an "Items" array being there, even after a failure.
        if (!items.value(QLatin1String("Items")).isArray())
            items.insert(QStringLiteral("Items"), QJsonArray());
        return items;
    }

    IEventsScheduler *scheduler;
    QPointer<EwsEventsDumper> guard;
    QDateTime start;
    QDateTime end;
};

} // namespace

EwsEventsDumper::EwsEventsDumper(QObject *parent)
    : QObject(parent), m_pollTimer(this), m_clock([]() { return QDateTime::currentDateTime(); })
{
    // Single-shot, so the wait is counted from the end of a round and a slow round cannot pile up
    // timeouts.
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &EwsEventsDumper::fillData);
}

EwsEventsDumper::~EwsEventsDumper()
{
    m_pollTimer.disconnect(this);
}

void EwsEventsDumper::startFilling()
{
    // Queued, so the caller returns before the first request is sent; a call still pending when
    // the poller is destroyed is dropped by Qt.
    QMetaObject::invokeMethod(this, &EwsEventsDumper::fillData, Qt::QueuedConnection);
}

void EwsEventsDumper::stopFilling()
{
    // Ends only the wait. A round already queued or in flight stops by itself once it sees the
    // manager's running flag cleared.
    m_pollTimer.stop();
}

QPair<QString, QString> EwsEventsDumper::resourceMailbox(const QUuid &resource) const
{
    return m_roomMailboxes.value(resource, qMakePair(QString(), QString()));
}

int EwsEventsDumper::pollPeriod(quint32 pollRate)
{
    // Clamping comes before the cast, so a large unsigned rate cannot overflow int: 4000 gives
    // 10000, 25000 stays 25000, 90000 gives 60000.
    if (pollRate <= 9999)
        return 10000;
    if (pollRate > 60000)
        return 60000;
    return int(pollRate);
}

void EwsEventsDumper::fillData()
{
    auto *scheduler = dynamic_cast<IEventsScheduler *>(parent());
    // A poll queued before stop, or one nested in a poll's request, does
    // nothing: the running poll re-arms the timer.
    if (!scheduler || !scheduler->running || m_polling)
        return;
    PollRun run(scheduler, this);
    m_polling = true;
    qCInfo(lcEwsPoller) << " begin [fillData]";

    QSet<QString> members;
    if (auto *group = dynamic_cast<IDistributionGroup *>(scheduler)) {
        group->getDgroupMembers();
        if (!run.alive()) {
            // m_polling is a member, so it may be written only while the poller exists. Leaving it
            // set would block every later round.
            if (run.guard)
                m_polling = false;
            return;
        }
        for (int row = 0; row < group->memberCount(); ++row)
            members.insert(group->memberData(row, MailBoxColumn::EmailAddress).toString());
    }

    // The room mailbox of each resource, by its directory id.
    QMap<QUuid, QPair<QString, QString>> mailboxes;
    QMap<QUuid, QList<QUuid>> resourcesByGuid;
    const QSet<QUuid> resources = scheduler->handlerResources();
    for (const QUuid &resource : resources) {
        const QSharedPointer<INameSolver> solver = scheduler->nameSolver(resource);
        if (!solver)
            continue;
        int n = solver->count();
        // A solver that already has entries is not asked again, so an alias costs a request only
        // until it resolves.
        if (n <= 0) {
            solver->resolve();
            if (!run.alive()) {
                if (run.guard)
                    m_polling = false;
                return;
            }
            n = solver->count();
        }
        // No entry, or several for an ambiguous alias, leaves the resource without a room; it gets
        // the failure notice at the end of the round.
        if (n != 1)
            continue;
        const QUuid guid = pollerDirectoryGuid(solver->contactData(0, ContactColumn::DirectoryId).toString());
        if (guid.isNull())
            continue;
        resourcesByGuid[guid].append(resource);
        mailboxes.insert(resource, qMakePair(solver->mailboxData(0, MailBoxColumn::Name).toString(),
                                             solver->mailboxData(0, MailBoxColumn::EmailAddress).toString()));
    }
    // Replaced as a whole, so a resource that no longer matches drops out and resourceMailbox
    // answers null strings for it.
    m_roomMailboxes = mailboxes;

    // Resources whose mailboxes share a name share one room; the first
    // address met for a name serves it.
    QMap<QString, QList<QUuid>> resourcesByName;
    QMap<QString, QString> addresses;
    for (const QList<QUuid> &ids : qAsConst(resourcesByGuid)) {
        for (const QUuid &id : ids) {
            const QPair<QString, QString> mailbox = mailboxes.value(id);
            if (!resourcesByName[mailbox.first].contains(id))
                resourcesByName[mailbox.first].append(id);
            if (!addresses.contains(mailbox.first))
                addresses.insert(mailbox.first, mailbox.second);
        }
    }

    bool finished = true;
    if (!resourcesByName.isEmpty()) {
        const QDateTime now = m_clock().toTimeZone(scheduler->timeZone());
        // Seconds are cut off: at 14:37:52 the window runs from 14:37:00 to 02:37:00 the next day,
        // in the manager's time zone.
        run.start = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), now.timeZone());
        run.end = run.start.addSecs(pollerWindowSeconds);
        const QList<QString> names = resourcesByName.keys();
        const QSet<QString> rooms(names.cbegin(), names.cend());

        qCInfo(lcEwsPoller) << " begin [fillEvents]( own calendar )";
        int error = -1;
        const QJsonObject own = run.calendarItems({}, rooms, &error);
        finished = run.alive();
        QMap<QString, QJsonArray> ownByLocation;
        if (finished) {
            qCInfo(lcEwsPoller) << " end [fillEvents]";
            // Own meetings are tied to a room by exact text: the Location must equal the mailbox
            // name, or the item reaches no handler.
            for (const QJsonValue &item : pollerItems(own))
                ownByLocation[item.toObject().value(QLatin1String("Location")).toString()].append(item);
        }

        for (auto it = resourcesByName.cbegin(); finished && it != resourcesByName.cend(); ++it) {
            const QString address = addresses.value(it.key());
            qCInfo(lcEwsPoller) << " begin [fillEvents](" << address << ")";
            const QJsonObject roomEvents = run.calendarItems({address}, {}, &error);
            if (!(finished = run.alive()))
                break;
            qCInfo(lcEwsPoller) << " end [fillEvents]";
            const QJsonObject ownEvents{{QStringLiteral("Items"), ownByLocation.value(it.key())}};
            for (const QUuid &id : it.value()) {
                // The success flag speaks of this room's calendar only, because calendarItems
                // resets the code on each call; a failed search of the own calendar is just logged
                // and yields no own events.
                scheduler->notifyHandlers(id, error == 0, ownEvents, roomEvents, members);
                // A handler may stop or delete the manager, hence the check after each one.
                if (!(finished = run.alive()))
                    break;
            }
        }
    }

    // Resources without a room hear of it on every poll.
    if (finished) {
        // Read afresh, since handlers may have come or gone during the requests.
        const QSet<QUuid> current = scheduler->handlerResources();
        for (const QUuid &id : current) {
            if (mailboxes.contains(id))
                continue;
            scheduler->notifyHandlers(id, false, pollerNoItems(), pollerNoItems(), {});
            if (!(finished = run.alive()))
                break;
        }
    }
    if (!run.guard)
        return;
    m_polling = false;
    if (!finished)
        return;
    qCInfo(lcEwsPoller) << " end [fillData]";
    // On the beat of the period: the broker's keep-alive wakes the loop then too.
    m_period = pollPeriod(scheduler->pollRate());
    // m_period keeps the nominal period, while the timer gets the wait until the next beat.
    m_pollTimer.start(msToBeat(m_period));
    emit polled();
}

} // namespace Quor::Ferlo::Logic::Entities
