#pragma once

#include "ews/ewsrequests.h"
#include "mqtt/tlspolicy.h"

#include <QHostInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The Exchange operations: each builds its request, posts it to the
// account's endpoint, waits for the answer in a local event loop and returns
// it as {"Items": [...]}, with the transfer's network error code
// (QNetworkReply::NetworkError, 0 for success) in *error.
//
// The caller's thread keeps delivering its events while a call waits, so a
// further operation may run nested inside it; the calls share no state.
// Callers preset *error (to -1): an operation whose first id list is empty
// sends nothing, returns empty "Items" and leaves *error as it was.
//
// A failed transfer returns empty "Items" and its code. An answer the reader
// cannot parse (anything but an empty body or a SOAP envelope), one whose
// every response message is an error, a redirect (never followed) and a
// reply larger than maxAnswerBytes return empty "Items" with ProtocolFailure
// (399); a call that outlasts its service's callTimeoutMs returns
// TimeoutError; each is logged with the operation's name. Nothing is thrown; no URL, credential or
// document is logged.
namespace Quor::Ferlo::EWS {

// The path of the service on an Exchange host.
extern const QString servicePath;
// The largest answer read; a longer one fails as ProtocolFailure.
constexpr qint64 maxAnswerBytes = 32 * 1024 * 1024;
// The longest a call may take in all (setting "Exchange/CallTimeout", in
// milliseconds); a longer one fails with TimeoutError.
constexpr int defaultCallTimeoutMs = 2 * 60 * 1000;

// Where and as whom the operations talk: the endpoint carries no user
// information (user and password answer the server's challenge instead);
// without a TLS policy the one of the settings file applies. Credentials go
// over https only: a call to a plain http endpoint with them, or with
// credentials withheld from its endpoint, fails with ContentAccessDenied and
// sends nothing.
struct Service
{
    QUrl endpoint;
    QString user;
    QString password;
    std::optional<Synchronizer::TlsPolicy> tlsPolicy;
    int callTimeoutMs = defaultCallTimeoutMs; // not positive: the default
    bool credentialsWithheld = false; // the endpoint may not have them
};

// A host name that just failed to resolve fails again at once, without
// asking the resolver, for holdMs (HostNotFoundError, nothing sent): the
// managers of a site poll together, and each poll of a server whose name
// does not resolve would otherwise look it up once per call. The hold is
// shorter than the shortest poll period, so the next poll asks afresh:
// of the resolver alone while the name stays unresolved (a lookup costs far
// less than a network manager with its thread), with a call once it resolves.
//
// One lookup per name is under way at a time; the calls that come meanwhile
// wait for it, each at most until lookupWaitMs after it began, whatever
// its own time limit. A name the resolver says nothing about by then fails
// like one it does not know, and so do further calls at once while that
// lookup hangs: calls do not pile up behind a resolver that hangs. An
// answer that comes later is dropped; the next call asks again.
namespace UnresolvedHosts {
constexpr int defaultHoldMs = 5000;
// Longer than one try of the system's resolver (5 s), so that a first name
// server that is down and a second that answers still count.
constexpr int defaultLookupWaitMs = 6000;
bool held(const QString &host);
bool remembered(const QString &host); // held or not, until it resolves
void remember(const QString &host);
void forget(const QString &host);
void setHoldMs(int ms);
void setLookupWaitMs(int ms);
// What the lookups ask, on their own thread: for an ASCII host name, the
// resolver's answer. An empty function restores the system's resolver.
using Resolver = std::function<QHostInfo::HostInfoError(const QByteArray &host)>;
void setResolver(const Resolver &resolver);
// Forgets every name, and the lookups under way (their answers are dropped).
void clear();
} // namespace UnresolvedHosts

// "https://host/EWS/Exchange.asmx" for an account's host, which may carry a
// port ("name:port", "[::1]:port"); user information in it is dropped.
QUrl serviceUrl(const QString &host);

QJsonObject checkAccount(const Service &service, const QString &mailbox, int *error);
QJsonObject resolveNames(const Service &service, const QString &entry, int *error);
QJsonObject expandDL(const Service &service, const QString &address, int *error);
QJsonObject findItemsByUid(const Service &service, const QJsonArray &parentFolderIds, const QSet<QString> &uids,
                           const QString &impersonation, int *error);
QJsonObject findItemsInPeriod(const Service &service, const QJsonArray &parentFolderIds,
                              const QSet<QString> &locations, const QDateTime &start, const QDateTime &end,
                              quint16 timeZoneIndex, const QString &impersonation, int *error);
// The items' fields in two requests: the second adds "IsCancelled" and, with
// attendees, the three attendee lists. When it fails the first answer is dropped.
QJsonObject getItems(const Service &service, const QJsonArray &itemIds, const QString &impersonation,
                     bool withAttendees, int *error);
QJsonObject getItemAttendees(const Service &service, const QJsonArray &itemIds, const QString &impersonation,
                             int *error);
QJsonObject getUserPhoto(const Service &service, const QString &email, const QString &impersonation, int *error);
QJsonObject createMeeting(const Service &service, const QDateTime &start, const QDateTime &end,
                          const QString &subject, const QString &body, const QStringList &requiredAttendees,
                          const QStringList &optionalAttendees, const MeetingLocation &location,
                          bool saveInRoomCalendar, bool roomAsResource, const QString &culture,
                          quint16 timeZoneIndex, const QString &impersonation, int *error);
// periods: one per item id, in the same order.
QJsonObject updateItemPeriods(const Service &service, const QJsonArray &itemIds, const QList<Period> &periods,
                              quint16 timeZoneIndex, const QString &impersonation, int *error);
QJsonObject acceptItems(const Service &service, const QJsonArray &itemIds, bool saveOnly, quint16 timeZoneIndex,
                        const QString &impersonation, int *error);
QJsonObject declineItems(const Service &service, const QJsonArray &itemIds, bool saveOnly, quint16 timeZoneIndex,
                         const QString &impersonation, int *error);
QJsonObject cancelCalendarItems(const Service &service, const QJsonArray &itemIds, bool saveOnly,
                                quint16 timeZoneIndex, const QString &impersonation, int *error);
// Success shows only as code 0: the answer lists nothing.
QJsonObject deleteItems(const Service &service, const QJsonArray &itemIds, bool hardDelete, quint16 timeZoneIndex,
                        const QString &impersonation, int *error);
QJsonObject findPeople(const Service &service, const QString &query, const QString &impersonation, int *error);
QJsonObject getCalendarFolders(const Service &service, const QSet<QString> &mailboxes, const QString &impersonation,
                               int *error);

} // namespace Quor::Ferlo::EWS
