#pragma once

#include "logic/entities/ews/ewsbaseobject.h"

namespace Quor::Ferlo::Logic::Entities {

// The Exchange manager of demo projects: rooms, calendar folders and a few
// meetings made in memory from the mailbox aliases, answering the calendar
// operations without a network.
class EwsDemoObject : public EwsBaseObject
{
    Q_OBJECT

public:
    // Completes the addresses made from plain-name aliases.
    static const QString mailDomain;

    EwsDemoObject(const Bam::Manager *manager, QVector<QSharedPointer<ProviderShell>> &providers,
                  Synchronizer::IKiroManager *sender, System::CoreOptions *settings = nullptr);

    QJsonArray getAliasEntries(const QString &alias) override;
    void getDgroupMembers() override;
    QJsonObject findPeople(const QString &query, int *error) override;
    QJsonObject getCalendarFolders(const QSet<QString> &mailboxes, const QString &impersonation,
                                   int *error) override;
    QJsonObject findItemsByUid(const QJsonArray &parentFolderIds, const QSet<QString> &uids,
                               const QString &impersonation, int *error) override;
    QJsonObject findItemsInPeriod(const QJsonArray &parentFolderIds, const QDateTime &start, const QDateTime &end,
                                  const QSet<QString> &locations, int *error) override;
    QJsonObject getItems(const QJsonArray &itemIds, bool withAttendees, int *error) override;
    QJsonObject getItemAttendees(const QJsonArray &itemIds, int *error) override;
    QJsonObject getUserPhoto(const QString &email, int *error) override;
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

    // (display name, e-mail address) of an alias; empty when it fits
    // neither an address nor a plain name.
    static QPair<QString, QString> mailboxOfAlias(const QString &alias);

public slots:
    void fillAccountData(bool reset = false) override;

protected:
    bool talksToServer() const override { return false; }

private:
    struct Room
    {
        QString name;
        QUuid id;
    };
    QJsonObject directoryEntry(const QString &email) const;
    // Removes the matching items; answers the requested ids of those removed.
    QJsonArray removeItems(const QJsonArray &itemIds);

    QMap<QString, Room> m_directory;
    QMap<QString, QJsonObject> m_folders;
    QJsonObject m_store;
};

} // namespace Quor::Ferlo::Logic::Entities
