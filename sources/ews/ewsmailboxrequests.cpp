/*
 * Builds the request documents for mailbox, folder, people, room and mail-tip queries; it sends
 * nothing and keeps no state between calls. Each function creates a RequestWriter with the server
 * version, time zone, impersonation and operation element, adds the operation's children through
 * builder(), and returns what finish() gives. The children must be written in the order the
 * Exchange schema lays down, so the sequence of builder calls matters. Elements of the operation
 * itself take the "m:" prefix and the shared types nested in them take "t:".
 */
#include "ews/ewsrequests_p.h"

namespace Quor::Ferlo::EWS {

using detail::key;
using detail::RequestWriter;

namespace {

// Used by the requests whose signature offers no impersonation, in place of a caller's address.
const QString noImpersonation;

} // namespace

SoapEnvelope getPasswordExpirationDateRequest(const QString &mailbox)
{
    RequestWriter writer(ServerVersion::Exchange2010_SP1, noTimeZone, noImpersonation,
                         BodyOutElement::GetPasswordExpirationDate);
    writer.builder().beginText(QStringLiteral("m:MailboxSmtpAddress"), mailbox).end();
    return writer.finish();
}

// The two options are attributes of the operation element, so they go to the writer's constructor
// and not through the builder. The flag is spelled in lower case, as XML Schema booleans require.
// The shape is sent even when full contact data is not asked for.
SoapEnvelope resolveNamesRequest(const QString &entry, bool returnFullContactData,
                                 BaseShapeContent::Enum contactDataShape)
{
    RequestWriter writer(ServerVersion::Exchange2010_SP2, noTimeZone, noImpersonation, BodyOutElement::ResolveNames,
                         {{QStringLiteral("ReturnFullContactData"),
                           returnFullContactData ? QStringLiteral("true") : QStringLiteral("false")},
                          {QStringLiteral("ContactDataShape"), key(contactDataShape)}});
    writer.builder().beginText(QStringLiteral("m:UnresolvedEntry"), entry).end();
    return writer.finish();
}

SoapEnvelope expandDLRequest(const QString &address)
{
    RequestWriter writer(ServerVersion::Exchange2013_SP1, noTimeZone, noImpersonation, BodyOutElement::ExpandDL);
    // The first end() closes the address and the second the mailbox, leaving the operation element
    // open for finish().
    writer.builder().begin(QStringLiteral("m:Mailbox")).beginText(QStringLiteral("t:EmailAddress"), address).end().end();
    return writer.finish();
}

// The size travels as its key text, so HR48x48 is sent as "HR48x48".
SoapEnvelope getUserPhotoRequest(const QString &email, SizeRequested::Enum size, const QString &impersonation)
{
    RequestWriter writer(ServerVersion::Exchange2013, noTimeZone, impersonation, BodyOutElement::GetUserPhoto);
    writer.builder()
        .beginText(QStringLiteral("m:Email"), email)
        .end()
        .beginText(QStringLiteral("m:SizeRequested"), key(size))
        .end();
    return writer.finish();
}

SoapEnvelope findPeopleRequest(const QSet<DefFolderId::Enum> &folders, const QString &query,
                               const QString &impersonation)
{
    RequestWriter writer(ServerVersion::Exchange2013, noTimeZone, impersonation, BodyOutElement::FindPeople);
    XML::Builder &builder = writer.builder();
    // The fields listed here are requested by name; code that needs another persona property from
    // the answer has to add it to this list.
    detail::writeShape(builder, ShapeType::PersonaShape,
                       {QStringLiteral("persona:PersonaType"), QStringLiteral("persona:DisplayName"),
                        QStringLiteral("persona:Title"), QStringLiteral("persona:EmailAddress")});
    detail::writePagingView(builder);
    XML::IntruderList<FolderId> ids;
    // Each folder becomes one id with no mailbox given. A QSet has no defined order, so the order
    // of the ids may vary between runs.
    for (DefFolderId::Enum folder : folders)
        ids.items.append(FolderId(key(folder), QString()));
    builder.insert(FolderIdsCollection(FolderIdsType::ParentFolderIds, ids))
        .beginText(QStringLiteral("m:QueryString"), query)
        .end();
    return writer.finish();
}

// Pairs each folder with each mailbox: two folders and three mailboxes give six ids. Without
// mailboxes each folder is written once with no owner named, giving two, and without folders the
// id list is empty.
SoapEnvelope getFolderRequest(const QSet<DefFolderId::Enum> &folders, const QSet<QString> &mailboxes,
                              bool withPermissionSet, bool withEffectiveRights, const QString &impersonation)
{
    XML::IntruderList<FolderId> ids;
    for (DefFolderId::Enum folder : folders) {
        if (mailboxes.isEmpty())
            ids.items.append(FolderId(key(folder), QString()));
        // Does nothing for an empty set, so this loop and the branch above never both add an id
        // for the same folder.
        for (const QString &mailbox : mailboxes)
            ids.items.append(FolderId(key(folder), mailbox));
    }
    // Class and display name are requested in every case; each flag adds one more field, up to
    // four.
    QStringList fields = {QStringLiteral("folder:FolderClass"), QStringLiteral("folder:DisplayName")};
    if (withPermissionSet)
        fields.append(QStringLiteral("folder:PermissionSet"));
    if (withEffectiveRights)
        fields.append(QStringLiteral("folder:EffectiveRights"));

    RequestWriter writer(ServerVersion::Exchange2007_SP1, noTimeZone, impersonation, BodyOutElement::GetFolder);
    detail::writeShape(writer.builder(), ShapeType::FolderShape, fields);
    writer.builder().insert(FolderIdsCollection(FolderIdsType::FolderIds, ids));
    return writer.finish();
}

// Takes identifiers issued by the server, hence "t:FolderId", where getFolderRequest() starts from
// well-known folder names. Only the parent's id is asked for as an extra field.
SoapEnvelope getParentFolderRequest(const QJsonArray &folderIds, const QString &impersonation)
{
    RequestWriter writer(ServerVersion::Exchange2007_SP1, noTimeZone, impersonation, BodyOutElement::GetFolder);
    detail::writeShape(writer.builder(), ShapeType::FolderShape, {QStringLiteral("folder:ParentFolderId")});
    detail::writeIds(writer.builder(), QStringLiteral("m:FolderIds"), QStringLiteral("t:FolderId"), folderIds);
    return writer.finish();
}

SoapEnvelope getPersonaRequest(const QString &personaId, const QString &impersonation)
{
    RequestWriter writer(ServerVersion::Exchange2013, noTimeZone, impersonation, BodyOutElement::GetPersona);
    // The identifier goes into the Id attribute and the element itself has no text.
    writer.builder().begin(QStringLiteral("m:PersonaId")).setAttributes({{QStringLiteral("Id"), personaId}}).end();
    return writer.finish();
}

SoapEnvelope getRoomListsRequest()
{
    // The operation has no children, so a temporary writer is enough: it lives until the end of
    // the return statement, by which time the result has been taken.
    return RequestWriter(ServerVersion::Exchange2010_SP1, noTimeZone, noImpersonation, BodyOutElement::GetRoomLists)
        .finish();
}

// The argument is the e-mail address of a room list, the kind of value a GetRoomLists answer
// supplies.
SoapEnvelope getRoomsRequest(const QString &roomList)
{
    RequestWriter writer(ServerVersion::Exchange2010_SP1, noTimeZone, noImpersonation, BodyOutElement::GetRooms);
    writer.builder().begin(QStringLiteral("m:RoomList")).beginText(QStringLiteral("t:EmailAddress"), roomList).end().end();
    return writer.finish();
}

// In each pair the first value is the address and the second the routing type; swapping them still
// compiles, as sendingAs shows by using both as text.
SoapEnvelope getMailTipsRequest(const RecipientPair &sendingAs, const QList<RecipientPair> &recipients)
{
    XML::IntruderList<Recipient> list;
    for (const RecipientPair &recipient : recipients)
        list.items.append(Recipient(recipient.first, recipient.second));

    RequestWriter writer(ServerVersion::Exchange2007_SP1, noTimeZone, noImpersonation, BodyOutElement::GetMailTips);
    // The third end() closes "m:SendingAs", so the recipients become its sibling and not its
    // child. Only the InvalidRecipient tip is requested, so the answer can't be relied on for
    // other tips.
    writer.builder()
        .begin(QStringLiteral("m:SendingAs"))
        .beginText(QStringLiteral("t:EmailAddress"), sendingAs.first)
        .end()
        .beginText(QStringLiteral("t:RoutingType"), sendingAs.second)
        .end()
        .end()
        .insert(RecipientsCollection(list))
        .beginText(QStringLiteral("m:MailTipsRequested"), QStringLiteral("InvalidRecipient"))
        .end();
    return writer.finish();
}

} // namespace Quor::Ferlo::EWS
