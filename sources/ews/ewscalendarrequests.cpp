/*
 * Builds the SOAP requests that find, read, create, change, answer and delete calendar items. Each
 * request opens a writer with the server version, time zone, impersonation and operation, fills
 * the body through the writer's builder, and returns the finished envelope. Items are named by
 * JSON objects holding "Id" and "ChangeKey", the form in which the answer reader returns them, so
 * found items can be passed straight on. The server checks the body against a schema with a fixed
 * order of elements, so the order of the builder calls matters. Each element opened with begin or
 * beginText needs its own end.
 */
#include "ews/ewsrequests_p.h"

#include <QJsonObject>

namespace Quor::Ferlo::EWS {

using detail::key;
using detail::RequestWriter;

namespace detail {

// Says which properties the server returns. The base is ids only, so a property not listed in
// fields is missing from the answer. For the one field "item:Subject" the shape holds "IdOnly" and
// one "t:FieldURI" element.
void writeShape(XML::Builder &builder, ShapeType::Enum shape, const QStringList &fields)
{
    QList<XML::AttributeList> uris;
    // One attribute list per field, each becoming an element of its own below.
    for (const QString &field : fields)
        uris.append({{QStringLiteral("FieldURI"), field}});
    builder.begin(QStringLiteral("m:") + key(shape))
        .beginText(QStringLiteral("t:BaseShape"), key(BaseShapeContent::IdOnly))
        .end();
    // Left out when there are no fields, as the schema does not accept an empty list of additional
    // properties.
    if (!fields.isEmpty())
        builder.begin(QStringLiteral("t:AdditionalProperties")).elements(QStringLiteral("t:FieldURI"), uris).end();
    builder.end();
}

// Starts at the first match and sets no maximum count, which leaves the length of the page to the
// server.
void writePagingView(XML::Builder &builder)
{
    builder.begin(QStringLiteral("m:IndexedPageItemView"))
        .setAttributes({{QStringLiteral("Offset"), QStringLiteral("0")}, {QStringLiteral("BasePoint"), QStringLiteral("Beginning")}})
        .end();
}

// Serves item ids and folder ids alike, since both carry the same two attributes; only the wrapper
// and child names differ.
void writeIds(XML::Builder &builder, const QString &name, const QString &child, const QJsonArray &ids)
{
    builder.begin(name).elements(child, itemIdAttributes(ids)).end();
}

} // namespace detail

// Gives one list per entry, in the same order. Other members are ignored, so complete items may be
// passed. An entry that is not an object, or lacks a member, is not dropped but yields empty
// strings.
QList<XML::AttributeList> itemIdAttributes(const QJsonArray &itemIds)
{
    QList<XML::AttributeList> lists;
    lists.reserve(itemIds.size());
    for (const QJsonValue &entry : itemIds) {
        const QJsonObject id = entry.toObject();
        lists.append({{QStringLiteral("Id"), id.value(QLatin1String("Id")).toString()},
                      {QStringLiteral("ChangeKey"), id.value(QLatin1String("ChangeKey")).toString()}});
    }
    return lists;
}

namespace {

// Sent with every request built here, so raising it affects them all.
const ServerVersion::Enum calendarVersion = ServerVersion::Exchange2007_SP1;

QString itemIdOf(const QJsonValue &entry, const char *member)
{
    return entry.toObject().value(QLatin1String(member)).toString();
}

// Keeps the order and the number of the addresses: duplicates and empty strings are passed on as
// they are.
XML::IntruderList<Attendee> attendeesOf(const QStringList &addresses)
{
    XML::IntruderList<Attendee> list;
    for (const QString &address : addresses)
        list.items.append(Attendee(address));
    return list;
}

// Common end of all the requests that read items by id; they differ only in their fields. No time
// zone is sent with them. The shape comes before the ids, as the schema demands.
SoapEnvelope getItemWithFields(const QJsonArray &itemIds, const QStringList &fields, const QString &impersonation)
{
    RequestWriter writer(calendarVersion, noTimeZone, impersonation, BodyOutElement::GetItem);
    detail::writeShape(writer.builder(), ShapeType::ItemShape, fields);
    detail::writeIds(writer.builder(), QStringLiteral("m:ItemIds"), QStringLiteral("t:ItemId"), itemIds);
    return writer.finish();
}

// Accept, decline and cancel: one response item per id under "m:Items".
SoapEnvelope respondRequest(CreateItemElement::Enum element, const QJsonArray &itemIds,
                            MessageDisposition::Enum messageDisposition, const QString &body, quint16 timeZoneIndex,
                            const QString &impersonation)
{
    // The protocol has no operation of its own for these answers: they are sent as newly created
    // items that refer to the original meeting. The disposition says whether the answer is saved,
    // sent or both.
    RequestWriter writer(calendarVersion, timeZoneIndex, impersonation, BodyOutElement::CreateItem,
                         {{QStringLiteral("MessageDisposition"), key(messageDisposition)}});
    XML::IntruderList<CreateItemIntruder> items;
    // Every item gets the same body text, and its id pair names the meeting it answers.
    for (const QJsonValue &entry : itemIds)
        items.items.append(CreateItemIntruder(element, itemIdOf(entry, "Id"), itemIdOf(entry, "ChangeKey"), body));
    writer.builder().insert(CreateItemIntrudersCollection(items));
    return writer.finish();
}

// The UID as the server's binary global object id: hexadecimal text to Base64.
QString globalObjectId(const QString &uid)
{
    // Either case of the hexadecimal digits gives the same bytes, and characters that are not
    // hexadecimal are skipped without an error. For example "040000" is the bytes 4, 0, 0 and
    // becomes "BAAA".
    return QString::fromLatin1(QByteArray::fromHex(uid.toLatin1()).toBase64());
}

} // namespace

// Searches the given folders, but not their subfolders, for meetings with any of the UIDs. The
// answer holds ids only, so other properties need a getItemRequest with the items found.
SoapEnvelope findItemByUidRequest(const QJsonArray &parentFolderIds, const QSet<QString> &uids,
                                  const QString &impersonation)
{
    RequestWriter writer(calendarVersion, noTimeZone, impersonation, BodyOutElement::FindItem,
                         {{QStringLiteral("Traversal"), QStringLiteral("Shallow")}});
    XML::Builder &builder = writer.builder();
    detail::writeShape(builder, ShapeType::ItemShape, {});
    detail::writePagingView(builder);
    XML::IntruderList<Comparison> comparisons;
    // A comparison for each UID, joined by "Or" below. The property is declared as "Binary", so
    // its value has to be given in Base64 and not as the hexadecimal text. The set has no fixed
    // order, so equal calls may list the comparisons differently.
    for (const QString &uid : uids)
        comparisons.items.append(Comparison(Condition::IsEqualTo,
                                            FieldIntruder(QStringLiteral("Meeting"), QStringLiteral("3"), QStringLiteral("Binary")),
                                            ValueIntruder(globalObjectId(uid))));
    builder.begin(QStringLiteral("m:Restriction")).insert(BoolBrakets(Logical::Or, comparisons)).end();
    detail::writeIds(builder, QStringLiteral("m:ParentFolderIds"), QStringLiteral("t:FolderId"), parentFolderIds);
    return writer.finish();
}

// Finds items that satisfy the period and also have one of the locations. As in the search by UID,
// subfolders are left out and only ids come back.
SoapEnvelope findItemInPeriodRequest(const QJsonArray &parentFolderIds, const QDateTime &start, const QDateTime &end,
                                     const QSet<QString> &locations, quint16 timeZoneIndex,
                                     const QString &impersonation)
{
    RequestWriter writer(calendarVersion, timeZoneIndex, impersonation, BodyOutElement::FindItem,
                         {{QStringLiteral("Traversal"), QStringLiteral("Shallow")}});
    XML::Builder &builder = writer.builder();
    detail::writeShape(builder, ShapeType::ItemShape, {});
    detail::writePagingView(builder);
    XML::IntruderList<Comparison> comparisons;
    // The location must equal the given text; a part of it is not enough.
    for (const QString &location : locations)
        comparisons.items.append(Comparison(Condition::IsEqualTo, FieldIntruder(QStringLiteral("calendar:Location")),
                                            ValueIntruder(location)));
    // For the locations A and B the condition reads: period and (A or B). The locations need their
    // own "Or" group, as placing them directly in the "And" would ask for both at once. The two
    // closing calls end the "And" and then the restriction.
    builder.begin(QStringLiteral("m:Restriction"))
        .begin(QStringLiteral("t:") + key(Logical::And))
        .insert(BoundChecker(start, end))
        .insert(BoolBrakets(Logical::Or, comparisons))
        .end()
        .end();
    detail::writeIds(builder, QStringLiteral("m:ParentFolderIds"), QStringLiteral("t:FolderId"), parentFolderIds);
    return writer.finish();
}

// Asks for the main properties of the items. The cancelled flag and the attendee lists are not
// among them; they come from getItemAttendeesRequest and are joined in with mergeItemFields.
SoapEnvelope getItemRequest(const QJsonArray &itemIds, bool withEffectiveRights, const QString &impersonation)
{
    QStringList fields = {QStringLiteral("item:ItemClass"),          QStringLiteral("item:Subject"),
                          QStringLiteral("item:Sensitivity"),        QStringLiteral("item:Culture"),
                          QStringLiteral("calendar:UID"),            QStringLiteral("calendar:Start"),
                          QStringLiteral("calendar:End"),            QStringLiteral("calendar:OriginalStart"),
                          QStringLiteral("calendar:LegacyFreeBusyStatus"), QStringLiteral("calendar:Location"),
                          QStringLiteral("calendar:IsMeeting"),      QStringLiteral("calendar:MyResponseType"),
                          QStringLiteral("calendar:Organizer")};
    // Asked for only on demand; without it the items in the answer have no "EffectiveRights" key.
    if (withEffectiveRights)
        fields.append(QStringLiteral("item:EffectiveRights"));
    return getItemWithFields(itemIds, fields, impersonation);
}

// The selection uses the same numbers as the mode of mergeItemFields: 0 for the cancelled flag, 1
// for the attendee lists, any other value for both. The same number should go to both, since
// merging a field that was not asked for sets it to null.
SoapEnvelope getItemAttendeesRequest(const QJsonArray &itemIds, int selection, const QString &impersonation)
{
    const QString cancelled = QStringLiteral("calendar:IsCancelled");
    const QStringList attendees = {QStringLiteral("calendar:RequiredAttendees"),
                                   QStringLiteral("calendar:OptionalAttendees"), QStringLiteral("calendar:Resources")};
    QStringList fields;
    if (selection == 0)
        fields = QStringList{cancelled};
    else if (selection == 1)
        fields = attendees;
    else
        fields = QStringList{cancelled} + attendees;
    return getItemWithFields(itemIds, fields, impersonation);
}

// Here 0 asks for the start, 1 for the end and any other value for both. The order of the two
// fields does not matter to the reader, which stores them by name.
SoapEnvelope getItemBoundsRequest(const QJsonArray &itemIds, int bounds, const QString &impersonation)
{
    const QString start = QStringLiteral("calendar:Start");
    const QString end = QStringLiteral("calendar:End");
    const QStringList fields = bounds == 0 ? QStringList{start} : bounds == 1 ? QStringList{end} : QStringList{end, start};
    return getItemWithFields(itemIds, fields, impersonation);
}

// The folder is returned in the item as "ParentId" and "ParentChangeKey".
SoapEnvelope getItemParentFolderRequest(const QJsonArray &itemIds, const QString &impersonation)
{
    return getItemWithFields(itemIds, {QStringLiteral("item:ParentFolderId")}, impersonation);
}

// The location is a pair: first the text shown in the meeting, second the room's address. The
// address decides whose calendar takes the meeting and whether the room is invited.
SoapEnvelope createMeetingRequest(const MeetingLocation &location, const QDateTime &start, const QDateTime &end,
                                  const QString &subject, const QString &body, const QStringList &requiredAttendees,
                                  const QStringList &optionalAttendees, SendInvitationsMode::Enum sendInvitations,
                                  bool saveInRoomCalendar, bool roomAsResource, const QString &culture,
                                  quint16 timeZoneIndex, const QString &impersonation)
{
    const QString &room = location.second;
    QStringList resources;
    QString mailbox;
    // With a room, saving in its calendar sets only the mailbox, and asking for a resource as well
    // sets both. Not saving there makes the room a resource and leaves the mailbox empty. Without
    // a room address both stay empty, whatever the two flags say.
    if (!room.isEmpty()) {
        // Saved in the room's own calendar, the room needs no invitation
        // unless asked to be booked as a resource too.
        if (!saveInRoomCalendar || roomAsResource)
            resources.append(room);
        if (saveInRoomCalendar)
            mailbox = room;
    }

    RequestWriter writer(calendarVersion, timeZoneIndex, impersonation, BodyOutElement::CreateItem,
                         {{QStringLiteral("SendMeetingInvitations"), key(sendInvitations)}});
    XML::Builder &builder = writer.builder();
    // The folder has to precede the items, and the properties of the meeting follow the order of
    // the schema, so a new property must be added at its place in that order and not simply at the
    // end. The last two closing calls end the calendar item and then "m:Items".
    builder.begin(QStringLiteral("m:SavedItemFolderId"))
        .insert(FolderId(key(DefFolderId::calendar), mailbox))
        .end()
        .begin(QStringLiteral("m:Items"))
        .begin(QStringLiteral("t:") + key(CreateItemElement::CalendarItem))
        .beginText(QStringLiteral("t:Subject"), subject)
        .end()
        .insert(BodyIntruder(body, false))
        .beginText(QStringLiteral("t:Culture"), culture)
        .end()
        // No validity test here: an invalid time is written as empty text.
        .beginText(QStringLiteral("t:Start"), ewsDateTime(start))
        .end()
        .beginText(QStringLiteral("t:End"), ewsDateTime(end))
        .end()
        .beginText(QStringLiteral("t:Location"), location.first)
        .end()
        .insert(AttendeesCollection(CalendarItemElement::RequiredAttendees, attendeesOf(requiredAttendees)))
        .insert(AttendeesCollection(CalendarItemElement::OptionalAttendees, attendeesOf(optionalAttendees)))
        .insert(AttendeesCollection(CalendarItemElement::Resources, attendeesOf(resources)))
        .insert(MeetingTimeZone(MeetingTimeZone::Meeting, timeZoneIndex))
        .end()
        .end();
    return writer.finish();
}

// Moves each item to the period at the same position in the list. The three modes apply to the
// request as a whole, so items that need different modes need separate requests.
SoapEnvelope updateItemPeriodsRequest(const QJsonArray &itemIds, const QList<Period> &periods,
                                      MessageDisposition::Enum messageDisposition,
                                      ConflictResolutionMode::Enum conflictResolution,
                                      SendInvitationsOrCancellationsMode::Enum sendInvitationsOrCancellations,
                                      quint16 timeZoneIndex, const QString &impersonation)
{
    RequestWriter writer(calendarVersion, timeZoneIndex, impersonation, BodyOutElement::UpdateItem,
                         {{QStringLiteral("ConflictResolution"), key(conflictResolution)},
                          {QStringLiteral("SendMeetingInvitationsOrCancellations"), key(sendInvitationsOrCancellations)},
                          {QStringLiteral("MessageDisposition"), key(messageDisposition)}});
    XML::IntruderList<BoundUpdater> updaters;
    for (int i = 0; i < itemIds.size(); ++i) {
        // A list of periods that is too short does not fail: with three ids and two periods the
        // third item gets a default-constructed period. Surplus periods are ignored.
        const Period period = periods.value(i);
        // The time zone goes into each update as well as into the writer, both from the same
        // index, so that they agree.
        updaters.items.append(BoundUpdater(itemIdOf(itemIds.at(i), "Id"), itemIdOf(itemIds.at(i), "ChangeKey"),
                                           period.first, period.second, timeZoneIndex));
    }
    writer.builder().insert(BoundUpdatersCollection(updaters));
    return writer.finish();
}

// Accepting, declining and cancelling differ only in the element name passed to respondRequest.
SoapEnvelope acceptItemRequest(const QJsonArray &itemIds, MessageDisposition::Enum messageDisposition,
                               const QString &body, quint16 timeZoneIndex, const QString &impersonation)
{
    return respondRequest(CreateItemElement::AcceptItem, itemIds, messageDisposition, body, timeZoneIndex,
                          impersonation);
}

SoapEnvelope declineItemRequest(const QJsonArray &itemIds, MessageDisposition::Enum messageDisposition,
                                const QString &body, quint16 timeZoneIndex, const QString &impersonation)
{
    return respondRequest(CreateItemElement::DeclineItem, itemIds, messageDisposition, body, timeZoneIndex,
                          impersonation);
}

// Meant for the organizer, who calls the meeting off for everyone, whereas declining is the answer
// of a single attendee.
SoapEnvelope cancelCalendarItemRequest(const QJsonArray &itemIds, MessageDisposition::Enum messageDisposition,
                                       const QString &body, quint16 timeZoneIndex, const QString &impersonation)
{
    return respondRequest(CreateItemElement::CancelCalendarItem, itemIds, messageDisposition, body, timeZoneIndex,
                          impersonation);
}

// The delete type applies to all the ids, as does the choice of sending cancellations. The ids are
// written without a shape, since no properties are returned.
SoapEnvelope deleteItemRequest(const QJsonArray &itemIds, SendCancellationsMode::Enum sendCancellations,
                               DeleteType::Enum deleteType, quint16 timeZoneIndex, const QString &impersonation)
{
    RequestWriter writer(calendarVersion, timeZoneIndex, impersonation, BodyOutElement::DeleteItem,
                         {{QStringLiteral("SendMeetingCancellations"), key(sendCancellations)},
                          {QStringLiteral("DeleteType"), key(deleteType)}});
    detail::writeIds(writer.builder(), QStringLiteral("m:ItemIds"), QStringLiteral("t:ItemId"), itemIds);
    return writer.finish();
}

} // namespace Quor::Ferlo::EWS
