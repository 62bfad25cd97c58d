/*
 * Declares the network-backed counterpart of the in-memory demo manager: both override the same
 * operations of the common base, so callers such as the calendar poller work with either.
 * Operations return their answer directly and report through the error pointer. A request may run
 * the event loop, so callers must expect the manager to be stopped or gone when a call returns.
 */
#pragma once

#include "logic/entities/ews/ewsbaseobject.h"

namespace Quor::Ferlo::Logic::Entities {

// The Exchange manager that talks to the real server: each operation is one
// Exchange request with the manager's service, time zone and impersonation.
// It also keeps the account's identity and warns of its password expiring.
class EwsHostObject : public EwsBaseObject
{
    Q_OBJECT

public:
    EwsHostObject(const Bam::Manager *manager, QVector<QSharedPointer<ProviderShell>> &providers,
                  Synchronizer::IKiroManager *sender, System::CoreOptions *settings = nullptr);

    // Has no error parameter: a failed lookup and an alias without entries both come back as an
    // empty array.
    QJsonArray getAliasEntries(const QString &alias) override;
    // Leaves its result in the inherited member list, so callers read that after the call.
    void getDgroupMembers() override;
    QJsonObject findPeople(const QString &query, int *error) override;
    // Here and in the other operations with an impersonation parameter, a null string means the
    // manager's own mailbox.
    QJsonObject getCalendarFolders(const QSet<QString> &mailboxes, const QString &impersonation,
                                   int *error) override;
    QJsonObject findItemsByUid(const QJsonArray &parentFolderIds, const QSet<QString> &uids,
                               const QString &impersonation, int *error) override;
    QJsonObject findItemsInPeriod(const QJsonArray &parentFolderIds, const QDateTime &start, const QDateTime &end,
                                  const QSet<QString> &locations, int *error) override;
    QJsonObject getItems(const QJsonArray &itemIds, bool withAttendees, int *error) override;
    QJsonObject getItemAttendees(const QJsonArray &itemIds, int *error) override;
    QJsonObject getUserPhoto(const QString &email, int *error) override;
    // Always created under the manager's own impersonation.
    QJsonObject createMeeting(const EWS::MeetingLocation &location, bool saveInRoomCalendar,
                              const QDateTime &start, const QDateTime &end, const QString &subject,
                              const QString &body, const QStringList &requiredAttendees,
                              const QStringList &optionalAttendees, bool roomAsResource, int *error) override;
    QJsonObject updateItemPeriods(const QJsonArray &itemIds, const QList<EWS::Period> &periods,
                                  const QString &impersonation, int *error) override;
    QJsonObject acceptItems(const QJsonArray &itemIds, bool saveOnly, const QString &impersonation,
                            int *error) override;
    QJsonObject cancelCalendarItems(const QJsonArray &itemIds, bool saveOnly, const QString &impersonation,
                                    int *error) override;
    QJsonObject deleteItems(const QJsonArray &itemIds, bool hardDelete, const QString &impersonation,
                            int *error) override;

public slots:
    // With reset, the stored name and image are cleared before the server is asked. Does nothing
    // while the manager is not running.
    void fillAccountData(bool reset = false) override;

private:
    // The caller's impersonation, or the manager's own for a null string.
    QString givenOrOwn(const QString &impersonation) const;
};

} // namespace Quor::Ferlo::Logic::Entities
