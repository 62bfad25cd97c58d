#pragma once

#include "ews/ewsrequests.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMultiMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>

namespace Quor::Ferlo::Logic::Entities {

// Fields of an Exchange mailbox object; the key names are the JSON keys.
class MailBoxColumn
{
    Q_GADGET
public:
    enum Enum { Name = 0, EmailAddress = 1, RoutingType = 2, MailboxType = 3 };
    Q_ENUM(Enum)
};

// Fields of an Exchange contact object; the key names are the JSON keys.
class ContactColumn
{
    Q_GADGET
public:
    enum Enum { ContactSource = 0, DirectoryId = 1 };
    Q_ENUM(Enum)
};

// The value of column (a key of E) in object, as text; invalid when the
// column or the key is missing.
template<typename E>
QVariant columnValue(const QJsonObject &object, int column)
{
    const char *key = QMetaEnum::fromType<typename E::Enum>().valueToKey(column);
    if (!key)
        return {};
    const auto found = object.constFind(QLatin1String(key));
    return found == object.constEnd() ? QVariant() : QVariant(found->toVariant().toString());
}

// A person of the Exchange directory; also the identity of the account in use.
struct ExchangeIdentity
{
    QString name;
    QString email;
    QString image;     // base64
    QString imageType; // content type of image
};

// The receiving side of a bookable resource.
class IEventsHandler
{
public:
    virtual ~IEventsHandler() = default;
    // dropEvents: forget the events held (the account changed).
    virtual void setPrivateProcessing(bool usePrivateProcessing, bool dropEvents) = 0;
    virtual void updateEvents(bool ok, const QJsonObject &ownEvents, const QJsonObject &roomEvents,
                              const QSet<QString> &members) = 0;
};

// The resolution of a mailbox alias through the owning Exchange manager.
class INameSolver
{
public:
    virtual ~INameSolver() = default;
    virtual QString alias() const = 0;
    virtual void resolve() = 0;
    virtual void clear() = 0;
    virtual int count() const = 0;
    // column: a MailBoxColumn value.
    virtual QVariant mailboxData(int row, int column) const = 0;
    // column: a ContactColumn value.
    virtual QVariant contactData(int row, int column) const = 0;
};

// The members of the project's distribution group.
class IDistributionGroup
{
public:
    virtual ~IDistributionGroup() = default;
    virtual QString distributionGroup() const = 0;
    virtual void getDgroupMembers() = 0;
    virtual void clearMembers() = 0;
    virtual int memberCount() const = 0;
    // column: a MailBoxColumn value.
    virtual QVariant memberData(int row, int column) const = 0;
};

// The calendar side of an Exchange manager: polling, the account, the
// Exchange operations and the handlers of the bookable resources. The
// operations returning QJsonObject write a QNetworkReply::NetworkError code
// (0 = success) to *error only when they send something: callers preset -1.
// An impersonation that is a null string stands for the manager's own.
class IEventsScheduler
{
public:
    virtual void start() { running = true; }
    virtual void stop() { running = false; }

    virtual QPair<QString, QString> resourceMailbox(const QUuid &resource) const = 0;
    virtual QSharedPointer<INameSolver> nameSolver(const QUuid &resource) const = 0;
    virtual QJsonArray getAliasEntries(const QString &alias) = 0;
    virtual quint32 pollRate() const = 0;
    virtual QString login() const = 0;
    virtual QString domain() const = 0;
    virtual quint8 daysToPasswordExpirationWarning() const = 0;
    virtual QTimeZone timeZone() const = 0;
    virtual QByteArray timeZoneWindowsId() const = 0;

    virtual QJsonObject findPeople(const QString &query, int *error) = 0;
    virtual QJsonObject getCalendarFolders(const QSet<QString> &mailboxes, const QString &impersonation,
                                           int *error) = 0;
    virtual QJsonObject findItemsByUid(const QJsonArray &parentFolderIds, const QSet<QString> &uids,
                                       const QString &impersonation, int *error) = 0;
    virtual QJsonObject findItemsInPeriod(const QJsonArray &parentFolderIds, const QDateTime &start,
                                          const QDateTime &end, const QSet<QString> &locations, int *error) = 0;
    virtual QJsonObject getItems(const QJsonArray &itemIds, bool withAttendees, int *error) = 0;
    virtual QJsonObject getItemAttendees(const QJsonArray &itemIds, int *error) = 0;
    virtual QJsonObject getUserPhoto(const QString &email, int *error) = 0;
    virtual QJsonObject createMeeting(const EWS::MeetingLocation &location, bool saveInRoomCalendar,
                                      const QDateTime &start, const QDateTime &end, const QString &subject,
                                      const QString &body, const QStringList &requiredAttendees,
                                      const QStringList &optionalAttendees, bool roomAsResource, int *error) = 0;
    virtual QJsonObject updateItemPeriods(const QJsonArray &itemIds, const QList<EWS::Period> &periods,
                                          const QString &impersonation, int *error) = 0;
    virtual QJsonObject acceptItems(const QJsonArray &itemIds, bool saveOnly, const QString &impersonation,
                                    int *error) = 0;
    virtual QJsonObject cancelCalendarItems(const QJsonArray &itemIds, bool saveOnly, const QString &impersonation,
                                            int *error) = 0;
    virtual QJsonObject deleteItems(const QJsonArray &itemIds, bool hardDelete, const QString &impersonation,
                                    int *error) = 0;

    // Nothing for a null object or one that is no IEventsHandler. A second
    // registration adds a second entry; all go when the object is destroyed.
    void registerHandler(const QUuid &resource, QObject *object);
    // The resource's handlers, the most recently registered first.
    void notifyHandlers(const QUuid &resource, bool ok, const QJsonObject &ownEvents, const QJsonObject &roomEvents,
                        const QSet<QString> &members);
    QSet<QUuid> handlerResources() const;

    bool running = false;
    bool usePrivateProcessing = false;
    ExchangeIdentity account{QString(), QStringLiteral("----------------"), QString(), QString()};
    QMultiMap<QUuid, IEventsHandler *> handlers;

protected:
    ~IEventsScheduler() = default;
    // Every distinct handler once; dropEvents as setPrivateProcessing takes it.
    void tellHandlers(bool dropEvents);
    // The scheduler's owner calls it on destruction: handlers destroyed later
    // must not reach back into it.
    void releaseHandlers();

private:
    QList<QMetaObject::Connection> m_handlerLinks;
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::IEventsHandler, "IEventsHandler")
Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::INameSolver, "INameSolver")
Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::IDistributionGroup, "IDistributionGroup")
Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::IEventsScheduler, "IEventsScheduler")
