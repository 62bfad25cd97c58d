#pragma once

#include "ews/ewsenvelope.h"
#include "ews/ewsrecords.h"

#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QSet>

// One free function per request: each returns a complete envelope with its
// request element written under "s:Body". Item and folder id lists are JSON
// arrays of {"Id", "ChangeKey"} objects as the answers deliver them.
namespace Quor::Ferlo::EWS {

// First the location text shown in the meeting, second the room's mailbox (may be empty).
using MeetingLocation = QPair<QString, QString>;
using Period = QPair<QDateTime, QDateTime>;
// (address, routing type)
using RecipientPair = QPair<QString, QString>;

// ("Id", id), ("ChangeKey", key) per entry; missing or non-string members give empty values.
QList<XML::AttributeList> itemIdAttributes(const QJsonArray &itemIds);

// Calendar items.
SoapEnvelope findItemByUidRequest(const QJsonArray &parentFolderIds, const QSet<QString> &uids,
                                  const QString &impersonation);
SoapEnvelope findItemInPeriodRequest(const QJsonArray &parentFolderIds, const QDateTime &start, const QDateTime &end,
                                     const QSet<QString> &locations, quint16 timeZoneIndex,
                                     const QString &impersonation);
SoapEnvelope getItemRequest(const QJsonArray &itemIds, bool withEffectiveRights, const QString &impersonation);
// selection 0: cancelled flag; 1: attendee lists; other: both.
SoapEnvelope getItemAttendeesRequest(const QJsonArray &itemIds, int selection, const QString &impersonation);
// bounds 0: start; 1: end; other: both.
SoapEnvelope getItemBoundsRequest(const QJsonArray &itemIds, int bounds, const QString &impersonation);
SoapEnvelope getItemParentFolderRequest(const QJsonArray &itemIds, const QString &impersonation);
SoapEnvelope createMeetingRequest(const MeetingLocation &location, const QDateTime &start, const QDateTime &end,
                                  const QString &subject, const QString &body, const QStringList &requiredAttendees,
                                  const QStringList &optionalAttendees, SendInvitationsMode::Enum sendInvitations,
                                  bool saveInRoomCalendar, bool roomAsResource, const QString &culture,
                                  quint16 timeZoneIndex, const QString &impersonation);
// A period missing for an id is written as an invalid pair (no start, no end).
SoapEnvelope updateItemPeriodsRequest(const QJsonArray &itemIds, const QList<Period> &periods,
                                      MessageDisposition::Enum messageDisposition,
                                      ConflictResolutionMode::Enum conflictResolution,
                                      SendInvitationsOrCancellationsMode::Enum sendInvitationsOrCancellations,
                                      quint16 timeZoneIndex, const QString &impersonation);
SoapEnvelope acceptItemRequest(const QJsonArray &itemIds, MessageDisposition::Enum messageDisposition,
                               const QString &body, quint16 timeZoneIndex, const QString &impersonation);
SoapEnvelope declineItemRequest(const QJsonArray &itemIds, MessageDisposition::Enum messageDisposition,
                                const QString &body, quint16 timeZoneIndex, const QString &impersonation);
SoapEnvelope cancelCalendarItemRequest(const QJsonArray &itemIds, MessageDisposition::Enum messageDisposition,
                                       const QString &body, quint16 timeZoneIndex, const QString &impersonation);
SoapEnvelope deleteItemRequest(const QJsonArray &itemIds, SendCancellationsMode::Enum sendCancellations,
                               DeleteType::Enum deleteType, quint16 timeZoneIndex, const QString &impersonation);

// Mailboxes, people and folders.
SoapEnvelope getPasswordExpirationDateRequest(const QString &mailbox);
SoapEnvelope resolveNamesRequest(const QString &entry, bool returnFullContactData,
                                 BaseShapeContent::Enum contactDataShape);
SoapEnvelope expandDLRequest(const QString &address);
SoapEnvelope getUserPhotoRequest(const QString &email, SizeRequested::Enum size, const QString &impersonation);
SoapEnvelope findPeopleRequest(const QSet<DefFolderId::Enum> &folders, const QString &query,
                               const QString &impersonation);
SoapEnvelope getFolderRequest(const QSet<DefFolderId::Enum> &folders, const QSet<QString> &mailboxes,
                              bool withPermissionSet, bool withEffectiveRights, const QString &impersonation);
SoapEnvelope getParentFolderRequest(const QJsonArray &folderIds, const QString &impersonation);
SoapEnvelope getPersonaRequest(const QString &personaId, const QString &impersonation);
SoapEnvelope getRoomListsRequest();
SoapEnvelope getRoomsRequest(const QString &roomList);
SoapEnvelope getMailTipsRequest(const RecipientPair &sendingAs, const QList<RecipientPair> &recipients);

} // namespace Quor::Ferlo::EWS
