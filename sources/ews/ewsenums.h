/*
 * Defines the closed sets of names that requests are built from and answers are matched against,
 * each set as an enumeration inside a class of its own without data members. The wrapper keeps
 * equal keys apart: Contact is 3 in ItemElement but 1 in ResolutionElement, so numbers must not be
 * carried from one class to another. Q_GADGET and Q_ENUM register the keys with Qt's meta-object
 * system, which lets a value be turned into its text at run time with no separate string table.
 * Qt's moc has to process the header for that lookup to exist.
 */
#pragma once

#include <QObject>

// The client's vocabulary: every key text is used verbatim as an element's
// local name or an attribute value on the wire, so keys must not be renamed.
// Values count from 0 in declaration order unless given. The fixed
// underlying type lets an undeclared key's -1 stand in every enumeration.
namespace Quor::Ferlo::EWS {

// soapName() puts "s:" before these keys, so they belong to the SOAP envelope namespace and not to
// the Exchange ones.
class SOAPElement
{
    Q_GADGET
public:
    enum Enum : int { Envelope, Header, Body };
    Q_ENUM(Enum)
};

// The order here does not set the order on the wire; makeEnvelope() does that by the sequence of
// its builder calls. headerName() adds the "t:" prefix.
class HeaderOutElement
{
    Q_GADGET
public:
    enum Enum : int { RequestServerVersion, TimeZoneContext, ExchangeImpersonation };
    Q_ENUM(Enum)
};

class HeaderInElement
{
    Q_GADGET
public:
    enum Enum : int { Fault, ServerVersionInfo };
    Q_ENUM(Enum)
};

// The keys rise from older to newer, so comparing two values compares server versions, and a new
// key belongs at its place in that sequence. makeEnvelope() writes the key as the Version
// attribute, for example Exchange2010_SP2 (3) as "Exchange2010_SP2".
class ServerVersion
{
    Q_GADGET
public:
    enum Enum : int { Exchange2007_SP1, Exchange2010, Exchange2010_SP1, Exchange2010_SP2, Exchange2013, Exchange2013_SP1 };
    Q_ENUM(Enum)
};

// The key becomes the child element that says how the impersonated account is identified.
// ExchangeImpersonation::intrude() writes the PrimarySmtpAddress form.
class ConnectingIdType
{
    Q_GADGET
public:
    enum Enum : int { PrincipalName, SID, PrimarySmtpAddress };
    Q_ENUM(Enum)
};

class BodyOutElement
{
    Q_GADGET
public:
    enum Enum : int { GetMailTips, GetPasswordExpirationDate, ResolveNames, GetItem, FindItem, CreateItem, UpdateItem, DeleteItem, GetFolder, GetRoomLists, GetRooms, ExpandDL, FindPeople, GetPersona, GetUserPhoto };
    Q_ENUM(Enum)
};

// Fault takes 0, so an answer's value is one above that of its operation in BodyOutElement:
// GetItem is 3 there and GetItemResponse is 4 here. Keep both lists in step when adding an
// operation. The answer's name can't be formed by adding "Response", since GetPersona is answered
// by GetPersonaResponseMessage.
class BodyInElement
{
    Q_GADGET
public:
    enum Enum : int { Fault, GetMailTipsResponse, GetPasswordExpirationDateResponse, ResolveNamesResponse, GetItemResponse, FindItemResponse, CreateItemResponse, UpdateItemResponse, DeleteItemResponse, GetFolderResponse, GetRoomListsResponse, GetRoomsResponse, ExpandDLResponse, FindPeopleResponse, GetPersonaResponseMessage, GetUserPhotoResponse };
    Q_ENUM(Enum)
};

// This list is shorter than BodyOutElement and does not line up with it by number.
// GetPasswordExpirationDate, GetRoomLists, GetRooms, FindPeople, GetPersona and GetUserPhoto have
// no entry, and the mail tips key ends in "MessageType" where the others end in "ResponseMessage".
class ResponseMessageElement
{
    Q_GADGET
public:
    enum Enum : int { MailTipsResponseMessageType, ResolveNamesResponseMessage, GetItemResponseMessage, FindItemResponseMessage, CreateItemResponseMessage, UpdateItemResponseMessage, DeleteItemResponseMessage, GetFolderResponseMessage, ExpandDLResponseMessage };
    Q_ENUM(Enum)
};

class ResponseMessageDataElement
{
    Q_GADGET
public:
    enum Enum : int { MessageText, ResponseCode, DescriptiveLinkKey, MessageXml, ResolutionSet, MailTips, Items, ConflictResults, RootFolder, Folders, RoomLists, Rooms, DLExpansion, People, Persona, PictureData, HasChanged, ContentType, PasswordExpirationDate, TotalNumberOfPeopleInView, FirstMatchingRowIndex, FirstLoadedRowIndex };
    Q_ENUM(Enum)
};

// Success is 0 and the values grow with severity, so a test for a value above Success covers both
// Warning and Error.
class ResponseClass
{
    Q_GADGET
public:
    enum Enum : int { Success, Warning, Error };
    Q_ENUM(Enum)
};

class ResolutionSetElement
{
    Q_GADGET
public:
    enum Enum : int { Resolution };
    Q_ENUM(Enum)
};

class ResolutionElement
{
    Q_GADGET
public:
    enum Enum : int { Mailbox, Contact };
    Q_ENUM(Enum)
};

class ItemElement
{
    Q_GADGET
public:
    enum Enum : int { Item, Message, CalendarItem, Contact, DistributionList, MeetingMessage, MeetingRequest, MeetingResponse, MeetingCancellation, Task, PostItem };
    Q_ENUM(Enum)
};

// Some of these elements hold text from another enumeration: LegacyFreeBusyStatus carries a
// FreeBusyStatus key and MyResponseType a ResponseType key.
class CalendarItemElement
{
    Q_GADGET
public:
    enum Enum : int { MimeContent, ItemId, ParentFolderId, ItemClass, Subject, Sensitivity, Culture, UID, DateTimeReceived, Size, HasAttachments, Start, End, OriginalStart, LegacyFreeBusyStatus, Location, IsMeeting, IsCancelled, CalendarItemType, MyResponseType, Organizer, Duration, RequiredAttendees, OptionalAttendees, Resources, AllowNewTimeProposal, EffectiveRights };
    Q_ENUM(Enum)
};

class AttendeeElement
{
    Q_GADGET
public:
    enum Enum : int { Attendee };
    Q_ENUM(Enum)
};

// Inside this class the name ResponseType means the enumerator, which hides the class ResponseType
// of the same namespace; qualify the class name if it is ever needed here.
class AttendeeDataElement
{
    Q_GADGET
public:
    enum Enum : int { Mailbox, ResponseType, LastResponseTime };
    Q_ENUM(Enum)
};

class EmailAddressElement
{
    Q_GADGET
public:
    enum Enum : int { Name, EmailAddress, RoutingType, MailboxType, ItemId };
    Q_ENUM(Enum)
};

class ContactElement
{
    Q_GADGET
public:
    enum Enum : int { DisplayName, GivenName, Initials, CompanyName, EmailAddresses, PhysicalAddresses, PhoneNumbers, AssistantName, ContactSource, Department, JobTitle, OfficeLocation, Surname, Alias, Notes, UserSMIMECertificate, MSExchangeCertificate, DirectoryId };
    Q_ENUM(Enum)
};

class FolderElement
{
    Q_GADGET
public:
    enum Enum : int { Folder, ContactsFolder, TasksFolder, CalendarFolder, SearchFolder };
    Q_ENUM(Enum)
};

class FolderDataElement
{
    Q_GADGET
public:
    enum Enum : int { FolderId, ParentFolderId, FolderClass, DisplayName, TotalCount, ChildFolderCount, ExtendedProperty, ManagedFolderInformation, UnreadCount, PermissionSet, EffectiveRights, SharingEffectiveRights, SearchParameters };
    Q_ENUM(Enum)
};

// The values are single bits so that rights can be combined in one integer: Modify and Read
// together are 16 + 32 = 48. Such a sum has no key of its own, so it must be tested bit by bit and
// not looked up as a name. None is 0 and can't be found with a bit test. A new right needs the
// next free power of two, 128.
class EffectiveRightsElement
{
    Q_GADGET
public:
    enum Enum : int { None = 0, CreateAssociated = 1, CreateContents = 2, CreateHierarchy = 4, Delete = 8, Modify = 16, Read = 32, ViewPrivateItems = 64 };
    Q_ENUM(Enum)
};

class FolderIdDataElement
{
    Q_GADGET
public:
    enum Enum : int { Mailbox };
    Q_ENUM(Enum)
};

// FolderId carries an identifier issued by the server, while DistinguishedFolderId carries a
// well-known name such as those in DefFolderId.
class FolderIdsElement
{
    Q_GADGET
public:
    enum Enum : int { FolderId, DistinguishedFolderId };
    Q_ENUM(Enum)
};

// Selects the wrapper around a list of folder ids: getFolderRequest() passes FolderIds and
// findPeopleRequest() passes ParentFolderIds.
class FolderIdsType
{
    Q_GADGET
public:
    enum Enum : quint8 { FolderIds, ParentFolderIds };
    Q_ENUM(Enum)
};

// The keys are in lower case because their text is itself the folder name that the request
// functions hand to FolderId.
class DefFolderId
{
    Q_GADGET
public:
    enum Enum : int { calendar, contacts, mycontacts, directory, imcontactlist };
    Q_ENUM(Enum)
};

class RoomListsElement
{
    Q_GADGET
public:
    enum Enum : int { Address };
    Q_ENUM(Enum)
};

class RoomsElement
{
    Q_GADGET
public:
    enum Enum : int { Room };
    Q_ENUM(Enum)
};

class RoomElement
{
    Q_GADGET
public:
    enum Enum : int { Id };
    Q_ENUM(Enum)
};

class DLExpansionElement
{
    Q_GADGET
public:
    enum Enum : int { Mailbox };
    Q_ENUM(Enum)
};

class PeopleElement
{
    Q_GADGET
public:
    enum Enum : int { Persona };
    Q_ENUM(Enum)
};

// Singular and plural keys are different elements, as with EmailAddress and EmailAddresses or
// Title and Titles, so they can't stand in for each other.
class PersonaElement
{
    Q_GADGET
public:
    enum Enum : int { PersonaId, PersonaType, CreationTime, DisplayName, DisplayNameFirstLast, DisplayNameLastFirst, FileAs, FileAsId, GivenName, Surname, Title, Department, CompanyName, EmailAddress, EmailAddresses, WorkCity, RelevanceScore, Attributions, DisplayNames, GivenNames, Surnames, BusinessPhoneNumbers, BusinessPhoneNumbers2, MobilePhones, Emails1, BusinessHomePages, OfficeLocations, BusinessAddresses, Titles, Departments, CompanyNames };
    Q_ENUM(Enum)
};

class PersonaType
{
    Q_GADGET
public:
    enum Enum : int { Room, Person, DistributionList };
    Q_ENUM(Enum)
};

// The capitals matter to the compiler as well as on the wire, since "not", "and" and "or" are
// reserved words in C++.
class Logical
{
    Q_GADGET
public:
    enum Enum : int { Not, And, Or };
    Q_ENUM(Enum)
};

class Condition
{
    Q_GADGET
public:
    enum Enum : int { IsEqualTo, IsLessThan, IsGreaterThan };
    Q_ENUM(Enum)
};

class BaseShapeContent
{
    Q_GADGET
public:
    enum Enum : int { IdOnly, Default, AllProperties };
    Q_ENUM(Enum)
};

class ShapeType
{
    Q_GADGET
public:
    enum Enum : int { ItemShape, FolderShape, PersonaShape };
    Q_ENUM(Enum)
};

// HardDelete is 0, so a value-initialised variable asks for permanent removal; set the mode
// explicitly.
class DeleteType
{
    Q_GADGET
public:
    enum Enum : int { HardDelete, SoftDelete, MoveToDeletedItems };
    Q_ENUM(Enum)
};

class MessageDisposition
{
    Q_GADGET
public:
    enum Enum : int { SaveOnly, SendAndSaveCopy, SendOnly };
    Q_ENUM(Enum)
};

class SendInvitationsMode
{
    Q_GADGET
public:
    enum Enum : int { SendToNone, SendOnlyToAll, SendToAllAndSaveCopy };
    Q_ENUM(Enum)
};

class SendCancellationsMode
{
    Q_GADGET
public:
    enum Enum : int { SendToNone, SendOnlyToAll, SendToAllAndSaveCopy };
    Q_ENUM(Enum)
};

// The numbers differ from those of the two modes above: SendToAllAndSaveCopy is 3 here and 2
// there. Convert between them by key, not by cast.
class SendInvitationsOrCancellationsMode
{
    Q_GADGET
public:
    enum Enum : int { SendToNone, SendOnlyToAll, SendOnlyToChanged, SendToAllAndSaveCopy, SendToChangedAndSaveCopy };
    Q_ENUM(Enum)
};

class ConflictResolutionMode
{
    Q_GADGET
public:
    enum Enum : int { AutoResolve, SendAndSaveCopy, AlwaysOverwrite };
    Q_ENUM(Enum)
};

// CalendarItem makes a new item, while the other keys answer or cancel an existing meeting.
// CalendarItem is 0 here but 2 in ItemElement.
class CreateItemElement
{
    Q_GADGET
public:
    enum Enum : int { CalendarItem, AcceptItem, TentativelyAcceptItem, DeclineItem, CancelCalendarItem };
    Q_ENUM(Enum)
};

class ResponseType
{
    Q_GADGET
public:
    enum Enum : int { Unknown, Organizer, Tentative, Accept, Decline, NoResponseReceived };
    Q_ENUM(Enum)
};

class FreeBusyStatus
{
    Q_GADGET
public:
    enum Enum : int { Free, Tentative, Busy, OOF, WorkingElsewhere, NoData };
    Q_ENUM(Enum)
};

class SizeRequested
{
    Q_GADGET
public:
    enum Enum : int { HR48x48, HR64x64, HR96X96, HR120X120, HR240X240, HR360X360, HR432X432, HR504X504, HR648X648 };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::EWS
