/*
 * Runs Exchange operations as blocking calls: a public operation gives call() a function that
 * makes its envelope, transfer() posts it, and read() turns the answer's bytes into {"Items":
 * [...]}. Before sending, transfer() checks in turn the credentials, the hold on a host that
 * lately failed to resolve and, for a host still remembered as unresolved, the resolver itself.
 * That memory is one process-wide Memo behind a mutex, updated by the outcome of each finished
 * transfer. Lookups run on a single worker thread and report back through the application's event
 * loop, which a waiting call keeps turning with a local loop.
 */
#include "ews/ewsoperations.h"

#include "bam/requests/blockingrequests.h"
#include "ews/ewsanswer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QHostInfo>
#include <QMutex>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#ifdef Q_OS_UNIX
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace Quor::Ferlo::EWS {

const QString servicePath = QStringLiteral("/EWS/Exchange.asmx");

namespace UnresolvedHosts {

namespace {
// A lookup under way, on the thread of the calls (the application's): the
// calls that wait for it and, once in time, its answer.
struct Lookup
{
    int waitMs = 0;
    QDeadlineTimer deadline; // waitMs from its start
    std::optional<QHostInfo::HostInfoError> found;
    // Weak pointers, since each loop lives on the stack of a waiting call and may be gone when the
    // answer comes.
    QList<QPointer<QEventLoop>> waiting;
    // Kept per lookup, so that several calls waiting for the same silent lookup log one warning
    // between them.
    bool silenceLogged = false;
};

// What the functions of UnresolvedHosts and the lookups share. The mutex covers the maps and the
// settings, not the contents of a Lookup: those belong to the application's thread, so no call
// holds the lock while it waits.
struct Memo
{
    QMutex mutex;
    // By lower-case name. An entry stays after its deadline has passed: the deadline says whether
    // the name is held, the entry's presence that its last call found it unresolved.
    QHash<QString, QDeadlineTimer> until;
    int holdMs = defaultHoldMs;
    int lookupWaitMs = defaultLookupWaitMs;
    Resolver resolver;
    QHash<QString, std::shared_ptr<Lookup>> lookups; // by lower-case name
};

Memo &memo()
{
    static Memo instance;
    return instance;
}
} // namespace

// True while calls to the host must fail at once. With a hold of 5000 ms, a name remembered at 0 s
// is held at 3 s; at 6 s it is no longer held but still remembered, which sends the next call to
// stillUnresolved().
bool held(const QString &host)
{
    Memo &m = memo();
    const QMutexLocker lock(&m.mutex);
    const auto it = m.until.find(host.toLower());
    return it != m.until.end() && !it->hasExpired();
}

bool remembered(const QString &host)
{
    Memo &m = memo();
    const QMutexLocker lock(&m.mutex);
    return m.until.contains(host.toLower());
}

// Starts the hold, or renews it when the name has one. With a hold time of zero or less nothing is
// stored, so neither held() nor remembered() becomes true through this call and later calls go
// straight to the network.
void remember(const QString &host)
{
    Memo &m = memo();
    const QMutexLocker lock(&m.mutex);
    if (m.holdMs > 0 && !host.isEmpty())
        m.until.insert(host.toLower(), QDeadlineTimer(m.holdMs));
}

void forget(const QString &host)
{
    Memo &m = memo();
    const QMutexLocker lock(&m.mutex);
    m.until.remove(host.toLower());
}

// Applies to holds started from now on; a deadline already stored keeps its length.
void setHoldMs(int ms)
{
    Memo &m = memo();
    const QMutexLocker lock(&m.mutex);
    m.holdMs = ms;
}

// A lookup copies the wait when it starts, so one under way keeps its old deadline.
void setLookupWaitMs(int ms)
{
    Memo &m = memo();
    const QMutexLocker lock(&m.mutex);
    m.lookupWaitMs = ms;
}

void setResolver(const Resolver &resolver)
{
    Memo &m = memo();
    const QMutexLocker lock(&m.mutex);
    m.resolver = resolver;
}

// A lookup under way goes on running in its thread, but the next call for its name starts a new
// one beside it. The identity test in lookUp() then keeps the old answer from removing the new
// entry.
void clear()
{
    Memo &m = memo();
    const QMutexLocker lock(&m.mutex);
    m.until.clear();
    m.lookups.clear();
}

} // namespace UnresolvedHosts

namespace {

// The shape of a real answer, so that callers can read "Items" without looking at the error code
// first.
QJsonObject emptyAnswer()
{
    return QJsonObject{{QStringLiteral("Items"), QJsonArray()}};
}

// A caller that does not want the code may pass null.
void setError(int *error, int code)
{
    if (error)
        *error = code;
}

// How an answer whose every response message is an error counts.
enum class ErrorAnswers {
    Fail, // empty "Items" and ProtocolFailure
    Keep, // what the reader made of it (empty "Items"), code 0: "unknown" is an answer here
};

// The thread that asks the resolver whether a remembered name resolves yet.
// It stays for the run: QHostInfo's own threads expire after 30 s, just
// before the next poll, so each poll would start a thread and end one.
QThreadPool &lookupThreads()
{
    // Left to the end of the process: a lookup may hang in the resolver.
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        // Lookups of different names queue behind one another here, while their deadlines already
        // count from the moment they were queued.
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

// The resolver's answer for an ASCII host name, sorted as QHostInfo sorts
// it. Asked directly: QHostInfo::fromName would create QHostInfo's manager on
// this thread when nothing has made it yet.
QHostInfo::HostInfoError resolverError(const QByteArray &host)
{
#ifdef Q_OS_UNIX
    addrinfo hints{};
    // Either address family will do: the question is whether the name resolves, not to what.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int result = getaddrinfo(host.constData(), nullptr, &hints, &found);
    if (found)
        freeaddrinfo(found);
    // Only a definite "no such name" becomes HostNotFound. Other failures, such as a temporary one
    // (EAI_AGAIN), become UnknownError, which stillUnresolved() does not take as unresolved, so
    // the real call goes out and finds out for itself.
    switch (result) {
    case 0:
        return QHostInfo::NoError;
    case EAI_NONAME:
    case EAI_FAIL:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return QHostInfo::HostNotFound;
    default:
        return QHostInfo::UnknownError;
    }
#else
    // The name comes from QUrl::toAce and is plain ASCII, so Latin-1 loses nothing.
    return QHostInfo::fromName(QString::fromLatin1(host)).error();
#endif
}

// The lookup of a name under way, or a new one: one per name at a time.
// Its answer comes back by a queued call; one that comes after its deadline
// is dropped, and the next call asks again.
std::shared_ptr<UnresolvedHosts::Lookup> lookUp(const QString &host)
{
    UnresolvedHosts::Memo &m = UnresolvedHosts::memo();
    const QString key = host.toLower();
    const QMutexLocker lock(&m.mutex);
    // A lookup whose deadline has passed but whose resolver still hangs is also found here. Its
    // caller then fails without waiting, and no second lookup of the name is queued.
    if (const std::shared_ptr<UnresolvedHosts::Lookup> pending = m.lookups.value(key))
        return pending;
    const auto lookup = std::make_shared<UnresolvedHosts::Lookup>();
    lookup->waitMs = m.lookupWaitMs;
    lookup->deadline = QDeadlineTimer(lookup->waitMs);
    m.lookups.insert(key, lookup);
    // Copied under the lock, so the worker never touches the Memo and a later setResolver() does
    // not affect this lookup.
    const UnresolvedHosts::Resolver resolver = m.resolver ? m.resolver : UnresolvedHosts::Resolver(resolverError);
    // The captured shared pointer keeps the Lookup alive even when the calls that waited have
    // given up or clear() has emptied the map.
    lookupThreads().start([lookup, key, resolver, ace = QUrl::toAce(host)]() {
        const QHostInfo::HostInfoError error = resolver(ace);
        // The worker may outlast the application object at exit; with nobody left to tell, the
        // answer is discarded.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        // Queued to the application's thread, where the calls wait, so "found" and "waiting" need
        // no lock of their own. The local loop of a waiting call delivers this as well.
        QMetaObject::invokeMethod(
            app,
            [lookup, key, error]() {
                UnresolvedHosts::Memo &m = UnresolvedHosts::memo();
                {
                    // The entry goes before the deadline is checked, so that a late answer also
                    // makes room for a fresh lookup. It is erased only if it is still this
                    // lookup's own: after clear() the same name may have a newer one. The lock
                    // ends with this block, before the loops are woken.
                    const QMutexLocker lock(&m.mutex);
                    const auto it = m.lookups.constFind(key);
                    if (it != m.lookups.cend() && it.value() == lookup)
                        m.lookups.erase(it);
                }
                if (lookup->deadline.hasExpired())
                    return;
                // Set before the loops quit, because each woken call reads it as soon as its
                // exec() returns.
                lookup->found = error;
                for (const QPointer<QEventLoop> &loop : qAsConst(lookup->waiting)) {
                    if (loop)
                        loop->quit();
                }
            },
            Qt::QueuedConnection);
    });
    return lookup;
}

// Whether a name that did not resolve at its last call still does not, as
// the resolver alone answers. Only where the client itself resolves (no
// proxy). The wait ends with the lookup's deadline, or with the call's
// time limit when that comes first; a name the resolver has said nothing
// about by then counts as unresolved: a call through a network manager
// would only hang in the same resolver.
bool stillUnresolved(const QUrl &url, int timeoutMs)
{
    // A name without a failure on record goes straight to the call, so a host that works never
    // pays for an extra lookup.
    if (!UnresolvedHosts::remembered(url.host()))
        return false;
    // With a proxy in the way the proxy may resolve the name, and what the local resolver says
    // would prove nothing.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (!std::all_of(proxies.cbegin(), proxies.cend(),
                     [](const QNetworkProxy &proxy) { return proxy.type() == QNetworkProxy::NoProxy; }))
        return false;
    // May be a lookup that another call started; this one then shares its answer and its deadline.
    const std::shared_ptr<UnresolvedHosts::Lookup> lookup = lookUp(url.host());
    if (!lookup->found && !lookup->deadline.hasExpired()) {
        QEventLoop loop;
        lookup->waiting.append(&loop);
        QTimer deadline;
        deadline.setSingleShot(true);
        // A coarse timer may fire some percent early, and the expiry test below would then still
        // be false and the warning missed.
        deadline.setTimerType(Qt::PreciseTimer); // not before the lookup's deadline
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        // With a 6000 ms lookup and a 120000 ms call limit the first call waits up to 6000 ms, and
        // one that joins 4 s later up to 2000 ms. A call limit of 1000 ms ends the wait after 1000
        // ms, with the lookup still running for others.
        deadline.start(int(std::min<qint64>(lookup->deadline.remainingTime(), timeoutMs)));
        loop.exec();
        // The loop is about to leave the stack, so it is taken off the list the answer walks
        // through.
        lookup->waiting.removeAll(&loop);
    }
    // Both NoError and UnknownError let the call go out; only a definite HostNotFound stops it.
    if (lookup->found)
        return *lookup->found == QHostInfo::HostNotFound;
    // Not logged when the call's own limit ended the wait first: the resolver still has time left
    // then.
    if (lookup->deadline.hasExpired() && !lookup->silenceLogged) {
        lookup->silenceLogged = true;
        qWarning().noquote() << QStringLiteral("Exchange: the resolver said nothing of %1 in %2 ms; calls to it fail "
                                               "until it answers")
                                    .arg(url.host())
                                    .arg(lookup->waitMs);
    }
    return true;
}

// Posts the request; true when the transfer succeeded, with the answer's bytes.
// The envelope is made only for a call that goes out: a poll of a host that
// does not resolve builds no request.
bool transfer(const char *operation, const Service &service, const std::function<SoapEnvelope()> &envelope,
              int *error, QByteArray *answer)
{
    QUrl url = service.endpoint;
    url.setUserInfo(QString()); // credentials never travel in the URL
    const Bam::HttpCredentials credentials{service.user, service.password};
    const bool withCredentials = !service.user.isEmpty() || !service.password.isEmpty();
    // Not even to this machine: a local proxy or another user's program may listen there.
    if (service.credentialsWithheld || (withCredentials && url.scheme() != QLatin1String("https"))) {
        qWarning().noquote() << QStringLiteral("Exchange %1: credentials withheld from %2: %3")
                                    .arg(QLatin1String(operation), url.authority(),
                                         service.credentialsWithheld ? QStringLiteral("not trusted")
                                                                     : QStringLiteral("not https"));
        setError(error, QNetworkReply::ContentAccessDenied);
        return false;
    }
    // Tested before the resolver is asked, so the calls of one poll that follow a failed one cost
    // neither a lookup nor a request.
    if (UnresolvedHosts::held(url.host())) {
        setError(error, QNetworkReply::HostNotFoundError);
        return false;
    }
    const int timeoutMs = service.callTimeoutMs > 0 ? service.callTimeoutMs : defaultCallTimeoutMs;
    // May run a local event loop, so other operations can run nested before this one goes on.
    // Remembering the name again renews the hold: the first call of a poll asks the resolver, and
    // those within the next holdMs fail at once.
    if (stillUnresolved(url, timeoutMs)) {
        UnresolvedHosts::remember(url.host());
        setError(error, QNetworkReply::HostNotFoundError);
        return false;
    }
    int code = -1;
    Bam::HttpReplyInfo info;
    // The one place where the envelope is made. Null pointers stand for no own TLS policy and for
    // no credentials.
    const std::unique_ptr<QByteArray> reply =
        Bam::blockingHttpRequest(url, serialise(envelope()), contentType, nullptr, &code,
                                 service.tlsPolicy ? &*service.tlsPolicy : nullptr,
                                 withCredentials ? &credentials : nullptr, maxAnswerBytes, timeoutMs, &info);
    // A transfer broken off by the client (an answer too long to take, a
    // call past its time) says why.
    if ((code == QNetworkReply::ProtocolFailure || info.timedOut) && reply)
        qWarning().noquote() << QStringLiteral("Exchange %1: %2").arg(QLatin1String(operation), QString::fromUtf8(*reply));
    // A redirect arrives as a successful transfer, so a status such as 302 with code 0 has to be
    // turned into a failure here, or its body would be read as an answer. The target is logged
    // without its query.
    if (code == 0 && info.status >= 300 && info.status < 400) {
        qWarning().noquote() << QStringLiteral("Exchange %1: the server redirects (HTTP %2) to %3; not followed")
                                    .arg(QLatin1String(operation))
                                    .arg(info.status)
                                    .arg(info.redirect.isEmpty() ? QStringLiteral("nowhere")
                                                                 : info.redirect.toString(QUrl::RemoveQuery));
        code = QNetworkReply::ProtocolFailure;
    }
    // Any other outcome, a timeout or a refused login included, ends the memory of the name, since
    // the failure was no longer about resolving it. This runs before the code is judged, so failed
    // transfers count too.
    if (code == QNetworkReply::HostNotFoundError)
        UnresolvedHosts::remember(url.host());
    else
        UnresolvedHosts::forget(url.host());
    setError(error, code);
    if (code != 0)
        return false;
    *answer = reply ? *reply : QByteArray();
    return true;
}

// Runs after a transfer with code 0 and touches *error only to turn that success into
// ProtocolFailure; otherwise the 0 stays.
QJsonObject read(const char *operation, const QByteArray &answer, int *error, ErrorAnswers errorAnswers)
{
    QString failure;
    QList<ResponseStatus> statuses;
    const QJsonObject result = readAnswer(answer, &failure, &statuses);
    if (!failure.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Exchange %1: unreadable answer: %2").arg(QLatin1String(operation), failure);
        setError(error, QNetworkReply::ProtocolFailure);
        return emptyAnswer();
    }
    // Without response messages, as for an empty body, there is no error to judge by.
    if (statuses.isEmpty())
        return result;
    QStringList codes;
    // The first message that is not an error settles it: Error, Success, Error returns the result
    // at the second message, with code 0, and the failed ones go unreported. Only when all are
    // errors does the loop end with every code collected.
    for (const ResponseStatus &status : statuses) {
        if (status.responseClass != ResponseClass::Error)
            return result;
        codes << status.responseCode;
    }
    if (errorAnswers == ErrorAnswers::Keep)
        return result;
    qWarning().noquote() << QStringLiteral("Exchange %1: the server refused: %2")
                                .arg(QLatin1String(operation), codes.join(QStringLiteral(", ")));
    setError(error, QNetworkReply::ProtocolFailure);
    return emptyAnswer();
}

// Calls the envelope function before it returns, if at all, which is why the operations below can
// let their lambdas capture arguments by reference.
QJsonObject call(const char *operation, const Service &service, const std::function<SoapEnvelope()> &envelope,
                 int *error, ErrorAnswers errorAnswers = ErrorAnswers::Fail)
{
    QByteArray answer;
    if (!transfer(operation, service, envelope, error, &answer))
        return emptyAnswer();
    return read(operation, answer, error, errorAnswers);
}

// With saveOnly the response is saved and not sent; otherwise it is sent and a copy kept.
MessageDisposition::Enum disposition(bool saveOnly)
{
    return saveOnly ? MessageDisposition::SaveOnly : MessageDisposition::SendAndSaveCopy;
}

} // namespace

QUrl serviceUrl(const QString &host)
{
    QUrl url(servicePath, QUrl::TolerantMode);
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(host.trimmed(), QUrl::TolerantMode);
    url.setUserInfo(QString());
    return url;
}

// Uses the password expiration query as a probe. As error messages are kept, code 0 means that the
// server gave a readable answer, not that it knows a date for the mailbox.
QJsonObject checkAccount(const Service &service, const QString &mailbox, int *error)
{
    return call("checkAccount", service,
                [&] { return getPasswordExpirationDateRequest(mailbox); },
                error, ErrorAnswers::Keep);
}

// An entry that matches nobody comes back as an error message, so it is kept as an empty result
// with code 0 and not reported as a failure.
QJsonObject resolveNames(const Service &service, const QString &entry, int *error)
{
    return call("resolveNames", service,
                [&] { return resolveNamesRequest(entry, true, BaseShapeContent::IdOnly); },
                error,
                ErrorAnswers::Keep);
}

QJsonObject expandDL(const Service &service, const QString &address, int *error)
{
    return call("expandDL", service, [&] { return expandDLRequest(address); }, error);
}

QJsonObject findItemsByUid(const Service &service, const QJsonArray &parentFolderIds, const QSet<QString> &uids,
                           const QString &impersonation, int *error)
{
    if (parentFolderIds.isEmpty())
        return emptyAnswer();
    return call("findItemsByUid", service,
                [&] { return findItemByUidRequest(parentFolderIds, uids, impersonation); },
                error);
}

QJsonObject findItemsInPeriod(const Service &service, const QJsonArray &parentFolderIds,
                              const QSet<QString> &locations, const QDateTime &start, const QDateTime &end,
                              quint16 timeZoneIndex, const QString &impersonation, int *error)
{
    if (parentFolderIds.isEmpty())
        return emptyAnswer();
    return call("findItemsInPeriod", service,
                [&] {
                    return findItemInPeriodRequest(parentFolderIds, start, end, locations, timeZoneIndex,
                                                   impersonation);
                },
                error);
}

QJsonObject getItems(const Service &service, const QJsonArray &itemIds, const QString &impersonation,
                     bool withAttendees, int *error)
{
    if (itemIds.isEmpty())
        return emptyAnswer();
    // Collected locally, so *error is written once, with the outcome of both requests. If the
    // first gives 0 and the second 399, the caller sees 399 and empty "Items".
    int code = -1;
    QJsonObject first = call("getItems", service, [&] { return getItemRequest(itemIds, false, impersonation); }, &code);
    if (code == 0) {
        // The request and the merge must use the same selection, as it decides which fields the
        // second answer brings.
        const int selection = withAttendees ? 2 : 0;
        const QJsonObject second =
            call("getItems", service,
                 [&] { return getItemAttendeesRequest(itemIds, selection, impersonation); },
                 &code);
        if (code == 0)
            mergeItemFields(first, second.value(QStringLiteral("Items")).toArray(), selection);
    }
    setError(error, code);
    return code == 0 ? first : emptyAnswer();
}

QJsonObject getItemAttendees(const Service &service, const QJsonArray &itemIds, const QString &impersonation,
                             int *error)
{
    if (itemIds.isEmpty())
        return emptyAnswer();
    return call("getItemAttendees", service, [&] { return getItemAttendeesRequest(itemIds, 1, impersonation); }, error);
}

QJsonObject getUserPhoto(const Service &service, const QString &email, const QString &impersonation, int *error)
{
    return call("getUserPhoto", service,
                [&] { return getUserPhotoRequest(email, SizeRequested::HR48x48, impersonation); },
                error);
}

// Sends invitations to all attendees and saves a copy; there is no way here to create the meeting
// silently.
QJsonObject createMeeting(const Service &service, const QDateTime &start, const QDateTime &end,
                          const QString &subject, const QString &body, const QStringList &requiredAttendees,
                          const QStringList &optionalAttendees, const MeetingLocation &location,
                          bool saveInRoomCalendar, bool roomAsResource, const QString &culture,
                          quint16 timeZoneIndex, const QString &impersonation, int *error)
{
    return call("createMeeting", service,
                [&] {
                    return createMeetingRequest(location, start, end, subject, body, requiredAttendees,
                                                optionalAttendees, SendInvitationsMode::SendToAllAndSaveCopy,
                                                saveInRoomCalendar, roomAsResource, culture, timeZoneIndex,
                                                impersonation);
                },
                error);
}

// AlwaysOverwrite lets the new times win even if an item has changed since its change key was
// read, and the attendees are told of the change.
QJsonObject updateItemPeriods(const Service &service, const QJsonArray &itemIds, const QList<Period> &periods,
                              quint16 timeZoneIndex, const QString &impersonation, int *error)
{
    if (itemIds.isEmpty())
        return emptyAnswer();
    return call("updateItemPeriods", service,
                [&] {
                    return updateItemPeriodsRequest(itemIds, periods, MessageDisposition::SendAndSaveCopy,
                                                    ConflictResolutionMode::AlwaysOverwrite,
                                                    SendInvitationsOrCancellationsMode::SendToAllAndSaveCopy,
                                                    timeZoneIndex, impersonation);
                },
                error);
}

QJsonObject acceptItems(const Service &service, const QJsonArray &itemIds, bool saveOnly, quint16 timeZoneIndex,
                        const QString &impersonation, int *error)
{
    if (itemIds.isEmpty())
        return emptyAnswer();
    return call("acceptItems", service,
                [&] {
                    return acceptItemRequest(itemIds, disposition(saveOnly), QString(), timeZoneIndex, impersonation);
                },
                error);
}

QJsonObject declineItems(const Service &service, const QJsonArray &itemIds, bool saveOnly, quint16 timeZoneIndex,
                         const QString &impersonation, int *error)
{
    if (itemIds.isEmpty())
        return emptyAnswer();
    return call("declineItems", service,
                [&] {
                    return declineItemRequest(itemIds, disposition(saveOnly), QString(), timeZoneIndex, impersonation);
                },
                error);
}

QJsonObject cancelCalendarItems(const Service &service, const QJsonArray &itemIds, bool saveOnly,
                                quint16 timeZoneIndex, const QString &impersonation, int *error)
{
    if (itemIds.isEmpty())
        return emptyAnswer();
    return call("cancelCalendarItems", service,
                [&] {
                    return cancelCalendarItemRequest(itemIds, disposition(saveOnly), QString(), timeZoneIndex,
                                                     impersonation);
                },
                error);
}

// Attendees get no cancellation from this; cancelCalendarItems() is the operation that can send
// one. Without hardDelete the items move to the deleted items folder.
QJsonObject deleteItems(const Service &service, const QJsonArray &itemIds, bool hardDelete, quint16 timeZoneIndex,
                        const QString &impersonation, int *error)
{
    if (itemIds.isEmpty())
        return emptyAnswer();
    return call("deleteItems", service,
                [&] {
                    return deleteItemRequest(itemIds, SendCancellationsMode::SendToNone,
                                             hardDelete ? DeleteType::HardDelete : DeleteType::MoveToDeletedItems,
                                             timeZoneIndex, impersonation);
                },
                error);
}

QJsonObject findPeople(const Service &service, const QString &query, const QString &impersonation, int *error)
{
    return call("findPeople", service,
                [&] { return findPeopleRequest({DefFolderId::directory}, query, impersonation); },
                error);
}

// Asks for the calendar folder of each given mailbox. Unlike the operations on id lists, it sends
// its request even for an empty set.
QJsonObject getCalendarFolders(const Service &service, const QSet<QString> &mailboxes, const QString &impersonation,
                               int *error)
{
    return call("getCalendarFolders", service,
                [&] {
                    return getFolderRequest({DefFolderId::calendar}, mailboxes, false, false, impersonation);
                },
                error);
}

} // namespace Quor::Ferlo::EWS
