/*
 * Carries out the calendar operations by passing them to the EWS functions, adding the manager's
 * service, time zone and impersonation where the request takes them. The calls are synchronous:
 * the answer is returned as JSON and the outcome written to the caller's error code, where 0 means
 * success. Most methods touch no member once the request returns, so they need no guard. Those
 * that store results, getDgroupMembers and fillAccountData, hold a QPointer to the object and test
 * it before writing.
 */
#include "logic/entities/ews/ewshostobject.h"

#include "app/utilities.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>

namespace Quor::Ferlo::Logic::Entities {

namespace {

Q_LOGGING_CATEGORY(lcEwsHost, "pavik.ews.host")

QString hostErrorName(int error)
{
    return networkErrorName(QNetworkReply::NetworkError(error));
}

QJsonArray hostItems(const QJsonObject &answer)
{
    // Turns an answer without an "Items" array into an empty one, so callers need not check the
    // shape first.
    return answer.value(QLatin1String("Items")).toArray();
}

// Meetings are written in the culture the room displays were made for.
const QString hostMeetingCulture = QStringLiteral("ru-RU");

} // namespace

// Every operation passes a copy of the service: a request may re-enter the
// event loop, and the manager may be gone when it returns.

EwsHostObject::EwsHostObject(const Bam::Manager *manager, QVector<QSharedPointer<ProviderShell>> &providers,
                             Synchronizer::IKiroManager *sender, System::CoreOptions *settings)
    : EwsBaseObject(manager, providers, sender, settings)
{
}

QString EwsHostObject::givenOrOwn(const QString &impersonation) const
{
    // Null and empty differ here: QString(), as the calendar poller passes for folders, selects
    // the manager's own mailbox, while a non-null empty string is handed on unchanged.
    return impersonation.isNull() ? impersonatedMailbox() : impersonation;
}

QJsonArray EwsHostObject::getAliasEntries(const QString &alias)
{
    qCInfo(lcEwsHost) << " begin [getAliasEntries](" << alias << ")";
    const EWS::Service service = this->service();
    int error = -1;
    // Only locals are used from here on, so it does not matter if the manager is destroyed during
    // the request. A failure gives an empty array, which a resource sees as an alias with no
    // entries.
    const QJsonObject answer = EWS::resolveNames(service, alias, &error);
    if (error == 0) {
        qCInfo(lcEwsHost) << " end [getAliasEntries] success";
        return hostItems(answer);
    }
    qCInfo(lcEwsHost) << " end [getAliasEntries]" << hostErrorName(error) << "recipientsObject failed";
    return {};
}

void EwsHostObject::getDgroupMembers()
{
    const QString group = distributionGroup();
    // Without a configured group no request is sent and the member list stays as it was.
    if (group.isEmpty())
        return;
    qCInfo(lcEwsHost) << " begin [getDgroupMembers]";
    const EWS::Service service = this->service();
    QPointer<EwsHostObject> self(this);
    int error = -1;
    // Both markers are filled in one arg call, so a percent sign in the group name is not taken
    // for a marker.
    const QJsonObject answer = EWS::expandDL(service, QStringLiteral("%1@%2").arg(group, domain()), &error);
    if (!self)
        return;
    // Assigned on failure too: an answer without items empties the list instead of keeping the
    // earlier members.
    members = hostItems(answer);
    if (error == 0)
        qCInfo(lcEwsHost) << " end [getDgroupMembers] success";
    else
        qCInfo(lcEwsHost) << " end [getDgroupMembers]" << hostErrorName(error) << "distributionMembersObject failed";
}

void EwsHostObject::fillAccountData(bool reset)
{
    // A refresh queued before stop must not re-arm the timer.
    if (!running)
        return;
    qCInfo(lcEwsHost) << " begin [fillAccountData]";
    // On a reset the old identity goes before the first request, so it cannot be taken for the new
    // one while the answer is awaited.
    if (reset) {
        account.name.clear();
        account.image.clear();
        account.imageType.clear();
    }
    const EWS::Service service = this->service();
    // Copied once, so all requests of this refresh speak of the same account even if the settings
    // change while one is in flight.
    const QString email = account.email;
    const QString impersonation = impersonatedMailbox();
    QPointer<EwsHostObject> self(this);

    int error = -1;
    const QJsonArray people = hostItems(EWS::findPeople(service, email, impersonation, &error));
    // The order matters: running is a member and may be read only while the object exists. Leaving
    // here also skips the re-arming at the end, as it should for a stopped manager.
    if (!self || !running)
        return;
    // The name is taken only from an unambiguous match. When the search succeeds with no person or
    // several, neither branch runs and the stored identity stays as it is.
    if (error == 0 && people.size() == 1) {
        account.name = people.at(0)[QLatin1String("EmailAddress")][QLatin1String("Name")].toString();
        error = -1;
        const QJsonArray photo = hostItems(EWS::getUserPhoto(service, email, impersonation, &error));
        if (!self || !running)
            return;
        // A photo answer holds exactly two entries, the image and then its type; with anything
        // else both are cleared, so an image is never paired with a stale type.
        const bool found = error == 0 && photo.size() == 2;
        account.image = found ? photo.at(0).toString() : QString();
        account.imageType = found ? photo.at(1).toString() : QString();
    } else if (error != 0) {
        account.name.clear();
        account.image.clear();
        account.imageType.clear();
        qCInfo(lcEwsHost) << " error [fillAccountData]" << hostErrorName(error) << "foundPeopleObject failed";
    }

    const quint8 days = daysToPasswordExpirationWarning();
    // Zero days turns the expiration check off and saves the request.
    if (days != 0) {
        error = -1;
        const QJsonArray expiry = hostItems(EWS::checkAccount(service, email, &error));
        if (!self || !running)
            return;
        if (error == 0 && !expiry.isEmpty()) {
            const QDateTime now = QDateTime::currentDateTime();
            const QDateTime expiration =
                QDateTime::fromString(expiry.at(0).toString(), Qt::ISODateWithMs).toLocalTime();
            // With 5 days and now at 09:00 on the 10th, an expiration at 09:00 on the 15th raises
            // the alert and one at 09:01 does not. A date already past raises it too, and text
            // that does not parse is ignored.
            if (expiration.isValid() && expiration <= now.addDays(days))
                raisePasswordExpirationAlert(expiration, now);
        } else if (error != 0) {
            qCInfo(lcEwsHost) << " error [fillAccountData]" << hostErrorName(error) << "expirationObject failed";
        }
    }
    qCInfo(lcEwsHost) << " end [fillAccountData]";
    // Reached after failed requests as well, so a failure does not end the refreshing.
    armAccountRefresh();
}

QJsonObject EwsHostObject::findPeople(const QString &query, int *error)
{
    // The temporary copy of the service lives until the full expression ends, which covers the
    // whole request.
    return EWS::findPeople(EWS::Service(service()), query, impersonatedMailbox(), error);
}

QJsonObject EwsHostObject::getCalendarFolders(const QSet<QString> &mailboxes, const QString &impersonation,
                                              int *error)
{
    // A null impersonation falls back to the manager's own mailbox, so the poller reads room
    // calendars under that identity.
    return EWS::getCalendarFolders(EWS::Service(service()), mailboxes, givenOrOwn(impersonation), error);
}

QJsonObject EwsHostObject::findItemsByUid(const QJsonArray &parentFolderIds, const QSet<QString> &uids,
                                          const QString &impersonation, int *error)
{
    return EWS::findItemsByUid(EWS::Service(service()), parentFolderIds, uids, givenOrOwn(impersonation), error);
}

QJsonObject EwsHostObject::findItemsInPeriod(const QJsonArray &parentFolderIds, const QDateTime &start,
                                             const QDateTime &end, const QSet<QString> &locations, int *error)
{
    // The argument order changes here: the locations go before the start and end.
    return EWS::findItemsInPeriod(EWS::Service(service()), parentFolderIds, locations, start, end, timeZoneIndex(),
                                  impersonatedMailbox(), error);
}

QJsonObject EwsHostObject::getItems(const QJsonArray &itemIds, bool withAttendees, int *error)
{
    // There is no impersonation parameter, so items found under another identity are still read
    // under the manager's own.
    return EWS::getItems(EWS::Service(service()), itemIds, impersonatedMailbox(), withAttendees, error);
}

QJsonObject EwsHostObject::getItemAttendees(const QJsonArray &itemIds, int *error)
{
    return EWS::getItemAttendees(EWS::Service(service()), itemIds, impersonatedMailbox(), error);
}

QJsonObject EwsHostObject::getUserPhoto(const QString &email, int *error)
{
    return EWS::getUserPhoto(EWS::Service(service()), email, impersonatedMailbox(), error);
}

QJsonObject EwsHostObject::createMeeting(const EWS::MeetingLocation &location, bool saveInRoomCalendar,
                                         const QDateTime &start, const QDateTime &end, const QString &subject,
                                         const QString &body, const QStringList &requiredAttendees,
                                         const QStringList &optionalAttendees, bool roomAsResource, int *error)
{
    // The location moves behind the attendees, and the culture is fixed, whatever the locale of
    // the application.
    return EWS::createMeeting(EWS::Service(service()), start, end, subject, body, requiredAttendees,
                              optionalAttendees, location, saveInRoomCalendar, roomAsResource, hostMeetingCulture,
                              timeZoneIndex(), impersonatedMailbox(), error);
}

QJsonObject EwsHostObject::updateItemPeriods(const QJsonArray &itemIds, const QList<EWS::Period> &periods,
                                             const QString &impersonation, int *error)
{
    // The periods go along with the ids unchecked; matching the two lists is up to the caller.
    return EWS::updateItemPeriods(EWS::Service(service()), itemIds, periods, timeZoneIndex(),
                                  givenOrOwn(impersonation), error);
}

QJsonObject EwsHostObject::acceptItems(const QJsonArray &itemIds, bool saveOnly, const QString &impersonation,
                                       int *error)
{
    return EWS::acceptItems(EWS::Service(service()), itemIds, saveOnly, timeZoneIndex(), givenOrOwn(impersonation),
                            error);
}

QJsonObject EwsHostObject::cancelCalendarItems(const QJsonArray &itemIds, bool saveOnly,
                                               const QString &impersonation, int *error)
{
    return EWS::cancelCalendarItems(EWS::Service(service()), itemIds, saveOnly, timeZoneIndex(),
                                    givenOrOwn(impersonation), error);
}

QJsonObject EwsHostObject::deleteItems(const QJsonArray &itemIds, bool hardDelete, const QString &impersonation,
                                       int *error)
{
    // Like the other changes to existing items, this runs under the caller's impersonation when
    // one is given.
    return EWS::deleteItems(EWS::Service(service()), itemIds, hardDelete, timeZoneIndex(),
                            givenOrOwn(impersonation), error);
}

} // namespace Quor::Ferlo::Logic::Entities
