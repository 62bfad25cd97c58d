/*
 * Turns the raw XML of a server answer into one flat JSON array under "Items", streaming through
 * the document once without building a tree. The outer loop follows the SOAP envelope and hands
 * each payload element to a reader, which descends by namespace and enum lookup. The readers share
 * one stream position, so each must stop at the end tag of the element it was given. Statuses go
 * to a separate list, tied to the open response message by an index. Any XML error is thrown
 * through all the readers and caught at the entry point, which then returns empty items. A
 * separate merge step later copies selected fields from a second answer into the first.
 */
#include "ews/ewsanswer.h"

#include "app/enumhelpers.h"
#include "app/readreports.h"
#include "ews/ewsenvelope.h"

#include <QDebug>
#include <QXmlStreamReader>

namespace Quor::Ferlo::EWS {

namespace {

// Serves both as the key of the JSON result and as the name of the XML element matched inside
// "RootFolder", so changing its text changes what is parsed too.
const QString itemsKey = QStringLiteral("Items");

// Raised inside the element readers on malformed XML; caught in readAnswer.
struct ReadFailure
{
    QString text;
};

// One instance reads one answer, since the stream cannot be rewound. A reader method is entered
// with the stream on a start tag and leaves it on the matching end tag. Stopping earlier would
// show its children to the caller as siblings, and reading further would swallow the next sibling.
class AnswerReader
{
public:
    AnswerReader(const QByteArray &answer, QList<ResponseStatus> *statuses) : m_xml(answer), m_statuses(statuses) {}

    QJsonArray read();

private:
    // Maps the local name of the current element to a value of E; a negative value means the name
    // is not declared there. It looks at the current token, so it has to be called before anything
    // moves the stream on.
    template<typename E>
    E lookup() const
    {
        return enumKeyToValue<E>(m_xml.name().toString());
    }

    // The stream reader does not throw by itself: after an error its reading calls just stop, much
    // as they do at an end tag. This turns such a stop into a ReadFailure, so that half an element
    // is not taken for a whole one.
    void check() const
    {
        if (m_xml.hasError())
            throw ReadFailure{m_xml.errorString()};
    }

    // Reads every child of the current element that is in the namespace and
    // skips the others; ends on the current element's end.
    template<typename Reader>
    void readChildren(const QString &ns, Reader reader)
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.namespaceUri() == ns)
                reader();
            else
                m_xml.skipCurrentElement();
        }
        // The loop ends in the same way on the closing tag and on an XML error, and only this call
        // tells the two apart.
        check();
    }

    // Takes plain text only. A child element inside the text is an error for readElementText in
    // its default mode, and so ends the reading of the whole answer.
    QString readText()
    {
        const QString text = m_xml.readElementText();
        check();
        return text;
    }

    // Only the fields that are booleans in the schema become JSON booleans;
    // any other text (a subject "true") stays a string.
    void storeText(QJsonObject &target) { target.insert(m_xml.name().toString(), readText()); }
    // Converts only the exact lower-case words: "true" becomes the boolean true, while "1" or
    // "True" stays a string, so callers may meet either JSON type under such a key.
    void storeFlag(QJsonObject &target)
    {
        const QString name = m_xml.name().toString();
        const QString text = readText();
        if (text == QLatin1String("true"))
            target.insert(name, true);
        else if (text == QLatin1String("false"))
            target.insert(name, false);
        else
            target.insert(name, text);
    }

    // The ids sit in attributes and the element has no content of interest. A null changeKey means
    // the change key is not stored; an attribute missing from the XML is stored as an empty
    // string.
    void storeIdAttributes(QJsonObject &target, const QString &idKey, const QString &changeKey)
    {
        // The attributes belong to the start tag and are gone once the stream moves, so they are
        // taken before the element is skipped.
        const QXmlStreamAttributes attributes = m_xml.attributes();
        target.insert(idKey, attributes.value(QLatin1String("Id")).toString());
        if (!changeKey.isNull())
            target.insert(changeKey, attributes.value(QLatin1String("ChangeKey")).toString());
        m_xml.skipCurrentElement();
        check();
    }

    void skip()
    {
        m_xml.skipCurrentElement();
        check();
    }

    // Nests an object under the name of the current element. The object is inserted even if
    // nothing in it was recognised, and a repeated element replaces the earlier one, as JSON keys
    // are unique.
    template<typename Reader>
    void readObjectInto(QJsonObject &target, Reader reader)
    {
        // The name is kept before the nested reader runs, because that reader moves the stream
        // through other elements.
        const QString name = m_xml.name().toString();
        QJsonObject object;
        (this->*reader)(object);
        target.insert(name, object);
    }

    void recordStatus();
    void readHeaderElement();
    void readBodyElement();
    void readResponseMessage();
    void readMessageData();
    void readItems();
    void readCalendarItem(QJsonObject &item);
    void readAttendeeList(QJsonObject &item);
    void readAttendee(QJsonObject &attendee);
    void readEmailAddress(QJsonObject &address);
    void readResolution(QJsonObject &resolution);
    void readContact(QJsonObject &contact);
    void readFolder(QJsonObject &folder);
    void readEffectiveRights(QJsonObject &rights);
    void readPersona(QJsonObject &persona);

    // Appends an object read from the current element.
    void appendObject(void (AnswerReader::*reader)(QJsonObject &))
    {
        QJsonObject object;
        (this->*reader)(object);
        m_items.append(object);
    }

    QXmlStreamReader m_xml;
    QList<ResponseStatus> *m_statuses;
    QJsonArray m_items;
    // An index and not a pointer, since appending to the list may move its entries. It is -1 while
    // no status is open.
    int m_openStatus = -1; // the status a "ResponseCode" belongs to
};

// Walks the tokens at envelope level. Payload elements are consumed whole by the readers called
// from here, so the end tags seen by this loop belong to elements it entered itself.
QJsonArray AnswerReader::read()
{
    bool inEnvelope = false;
    bool inHeader = false;
    bool inBody = false;
    bool sawEnvelope = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        // Covers cut-off input as well as bad syntax. It also catches errors met while skipping an
        // element below, as the stream stays invalid after an error.
        if (token == QXmlStreamReader::Invalid)
            throw ReadFailure{m_xml.errorString()};
        if (token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::StartElement) {
            // The namespace decides first and the position second: types are accepted only inside
            // the header and messages only inside the body. An element in the wrong place is
            // skipped with its whole content.
            const QStringRef ns = m_xml.namespaceUri();
            if (ns == soapNamespace) {
                // Any other element (a fault) is entered: its children are in no namespace.
                switch (lookup<SOAPElement::Enum>()) {
                case SOAPElement::Envelope: inEnvelope = sawEnvelope = true; break;
                case SOAPElement::Header: inHeader = true; break;
                case SOAPElement::Body: inBody = true; break;
                default: break;
                }
            } else if (ns == typesNamespace && inEnvelope && inHeader) {
                readHeaderElement();
            } else if (ns == messagesNamespace && inEnvelope && inBody) {
                readBodyElement();
            } else {
                m_xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement && m_xml.namespaceUri() == soapNamespace) {
            // Leaving an element clears its flag, so a payload element placed after the closing
            // body tag is no longer read as an answer.
            switch (lookup<SOAPElement::Enum>()) {
            case SOAPElement::Envelope: inEnvelope = false; break;
            case SOAPElement::Header: inHeader = false; break;
            case SOAPElement::Body: inBody = false; break;
            default: break;
            }
        }
    }
    // An HTML page or other XML is no answer, even when it reads whole.
    if (!sawEnvelope)
        throw ReadFailure{QStringLiteral("no SOAP envelope")};
    return m_items;
}

// Opens a status for the current element if it carries a "ResponseClass"; otherwise no status is
// open afterwards. A later "ResponseCode" is written to the entry opened here, so this must run
// before the children are read.
void AnswerReader::recordStatus()
{
    const QStringRef responseClass = m_xml.attributes().value(QLatin1String("ResponseClass"));
    m_openStatus = -1;
    if (responseClass.isNull())
        return;
    const QString name = m_xml.name().toString();
    qDebug().noquote() << name + QLatin1Char(':') + responseClass;
    if (!m_statuses)
        return;
    ResponseStatus status;
    status.element = name;
    status.responseClass = enumKeyToValue<ResponseClass::Enum>(responseClass.toString());
    // The size before the append is the index of the new entry: with two statuses present, the new
    // one gets index 2.
    m_openStatus = m_statuses->size();
    m_statuses->append(status);
}

// No header field is kept in the result. The value of the lookup is dropped, and the call serves
// only to check the name against the known ones.
void AnswerReader::readHeaderElement()
{
    lookup<HeaderInElement::Enum>();
    skip();
}

// Handles two layouts. The first group wraps its data in "ResponseMessages", with a status for
// each message inside; the second is its own message and holds the data directly. A new operation
// has to be put in the group that matches its nesting, or its data is skipped.
void AnswerReader::readBodyElement()
{
    switch (lookup<BodyInElement::Enum>()) {
    case BodyInElement::GetMailTipsResponse:
    case BodyInElement::ResolveNamesResponse:
    case BodyInElement::GetItemResponse:
    case BodyInElement::FindItemResponse:
    case BodyInElement::CreateItemResponse:
    case BodyInElement::UpdateItemResponse:
    case BodyInElement::DeleteItemResponse:
    case BodyInElement::GetFolderResponse:
    case BodyInElement::ExpandDLResponse:
        recordStatus();
        readChildren(messagesNamespace, [this] {
            if (m_xml.name() == QLatin1String("ResponseMessages"))
                readChildren(messagesNamespace, [this] { readResponseMessage(); });
            else
                skip();
        });
        break;
    case BodyInElement::GetPasswordExpirationDateResponse:
    case BodyInElement::GetRoomListsResponse:
    case BodyInElement::GetRoomsResponse:
    case BodyInElement::FindPeopleResponse:
    case BodyInElement::GetPersonaResponseMessage:
    case BodyInElement::GetUserPhotoResponse:
        recordStatus();
        readChildren(messagesNamespace, [this] { readMessageData(); });
        break;
    default:
        skip();
        break;
    }
    // Closes the status so that a code in a following body element cannot be written to this one.
    m_openStatus = -1;
}

void AnswerReader::readResponseMessage()
{
    // Accepts a whole run of enum values, from the first to the last message type, so the order of
    // that enum matters: a value declared between the two is accepted without a change here. An
    // unknown name is negative and falls below the range.
    const ResponseMessageElement::Enum element = lookup<ResponseMessageElement::Enum>();
    if (element < ResponseMessageElement::MailTipsResponseMessageType
        || element > ResponseMessageElement::ExpandDLResponseMessage) {
        skip();
        return;
    }
    recordStatus();
    readChildren(messagesNamespace, [this] { readMessageData(); });
    m_openStatus = -1;
}

// Dispatches on the data element of a message. Whatever the operation, the results land in the
// same array, so the caller has to know from its request what kind of entries to expect. A message
// that reports an error may add a status and no item, so positions in the two lists need not
// agree.
void AnswerReader::readMessageData()
{
    switch (lookup<ResponseMessageDataElement::Enum>()) {
    case ResponseMessageDataElement::ResponseCode:
        // Without an open status there is no entry to write to, and the element still has to be
        // consumed.
        if (m_openStatus >= 0)
            (*m_statuses)[m_openStatus].responseCode = readText();
        else
            skip();
        break;
    case ResponseMessageDataElement::ResolutionSet:
        readChildren(typesNamespace, [this] {
            if (lookup<ResolutionSetElement::Enum>() == ResolutionSetElement::Resolution)
                appendObject(&AnswerReader::readResolution);
            else
                skip();
        });
        break;
    case ResponseMessageDataElement::Items:
        readItems();
        break;
    // A search puts its "Items" one level deeper, inside the folder element, while a direct fetch
    // has them in the message itself. Both end in readItems.
    case ResponseMessageDataElement::RootFolder:
        readChildren(typesNamespace, [this] {
            if (m_xml.name() == itemsKey)
                readItems();
            else
                skip();
        });
        break;
    case ResponseMessageDataElement::Folders:
        readChildren(typesNamespace, [this] {
            // Every declared kind of folder is read in the same way, and the kind itself is not
            // stored in the object.
            if (lookup<FolderElement::Enum>() >= 0)
                appendObject(&AnswerReader::readFolder);
            else
                skip();
        });
        break;
    case ResponseMessageDataElement::RoomLists:
        readChildren(typesNamespace, [this] {
            if (lookup<RoomListsElement::Enum>() == RoomListsElement::Address)
                appendObject(&AnswerReader::readEmailAddress);
            else
                skip();
        });
        break;
    case ResponseMessageDataElement::Rooms:
        readChildren(typesNamespace, [this] {
            if (lookup<RoomsElement::Enum>() != RoomsElement::Room) {
                skip();
                return;
            }
            // The room's mailbox is the content of its "Id".
            QJsonObject room;
            // The fields go straight into the room object and not under an "Id" key, which gives a
            // room the same flat shape as a room list entry. A room without an "Id" is still
            // appended, as an empty object.
            readChildren(typesNamespace, [this, &room] {
                if (lookup<RoomElement::Enum>() == RoomElement::Id)
                    readEmailAddress(room);
                else
                    skip();
            });
            m_items.append(room);
        });
        break;
    case ResponseMessageDataElement::DLExpansion:
        readChildren(typesNamespace, [this] {
            if (lookup<DLExpansionElement::Enum>() == DLExpansionElement::Mailbox)
                appendObject(&AnswerReader::readEmailAddress);
            else
                skip();
        });
        break;
    case ResponseMessageDataElement::People:
        readChildren(typesNamespace, [this] {
            if (lookup<PeopleElement::Enum>() == PeopleElement::Persona)
                appendObject(&AnswerReader::readPersona);
            else
                skip();
        });
        break;
    case ResponseMessageDataElement::Persona:
        appendObject(&AnswerReader::readPersona);
        break;
    case ResponseMessageDataElement::PictureData:
    case ResponseMessageDataElement::ContentType:
    case ResponseMessageDataElement::PasswordExpirationDate:
        // These are bare strings with no key, so only their order in the document tells a photo's
        // data from its content type.
        m_items.append(readText());
        break;
    default:
        skip();
        break;
    }
}

// Only calendar items are kept. Other kinds are skipped whole, so the result may hold fewer
// entries than the server sent.
void AnswerReader::readItems()
{
    readChildren(typesNamespace, [this] {
        if (lookup<ItemElement::Enum>() == ItemElement::CalendarItem)
            appendObject(&AnswerReader::readCalendarItem);
        else
            skip();
    });
}

// Builds a flat object whose keys are mostly the element names. "Id" and "ChangeKey" are the pair
// that mergeItemFields matches on, so renaming them here would stop the merge from finding items.
void AnswerReader::readCalendarItem(QJsonObject &item)
{
    readChildren(typesNamespace, [this, &item] {
        switch (lookup<CalendarItemElement::Enum>()) {
        case CalendarItemElement::ItemId:
            storeIdAttributes(item, QStringLiteral("Id"), QStringLiteral("ChangeKey"));
            break;
        case CalendarItemElement::ParentFolderId:
            // Stored under keys of their own, as "Id" and "ChangeKey" would overwrite those of the
            // item itself.
            storeIdAttributes(item, QStringLiteral("ParentId"), QStringLiteral("ParentChangeKey"));
            break;
        case CalendarItemElement::ItemClass:
        case CalendarItemElement::Subject:
        case CalendarItemElement::Sensitivity:
        case CalendarItemElement::Culture:
        case CalendarItemElement::UID:
        case CalendarItemElement::Start:
        case CalendarItemElement::End:
        case CalendarItemElement::OriginalStart:
        case CalendarItemElement::LegacyFreeBusyStatus:
        case CalendarItemElement::Location:
        case CalendarItemElement::MyResponseType:
        case CalendarItemElement::Duration:
            storeText(item);
            break;
        case CalendarItemElement::IsMeeting:
        case CalendarItemElement::IsCancelled:
            storeFlag(item);
            break;
        case CalendarItemElement::Organizer:
            // The organizer has the shape of an attendee, so the address lies one level down, in
            // "Organizer", then "Mailbox", then "EmailAddress".
            readObjectInto(item, &AnswerReader::readAttendee);
            break;
        case CalendarItemElement::RequiredAttendees:
        case CalendarItemElement::OptionalAttendees:
        case CalendarItemElement::Resources:
            readAttendeeList(item);
            break;
        case CalendarItemElement::EffectiveRights:
            readObjectInto(item, &AnswerReader::readEffectiveRights);
            break;
        default:
            skip();
            break;
        }
    });
}

// Stores the list under the name of its element. A list that is present but empty gives an empty
// array, while an absent one leaves no key at all; mergeItemFields turns the latter into null.
void AnswerReader::readAttendeeList(QJsonObject &item)
{
    const QString name = m_xml.name().toString();
    QJsonArray attendees;
    readChildren(typesNamespace, [this, &attendees] {
        if (lookup<AttendeeElement::Enum>() == AttendeeElement::Attendee) {
            QJsonObject attendee;
            readAttendee(attendee);
            attendees.append(attendee);
        } else {
            skip();
        }
    });
    item.insert(name, attendees);
}

void AnswerReader::readAttendee(QJsonObject &attendee)
{
    readChildren(typesNamespace, [this, &attendee] {
        switch (lookup<AttendeeDataElement::Enum>()) {
        case AttendeeDataElement::Mailbox:
            readObjectInto(attendee, &AnswerReader::readEmailAddress);
            break;
        case AttendeeDataElement::ResponseType:
        case AttendeeDataElement::LastResponseTime:
            storeText(attendee);
            break;
        default:
            skip();
            break;
        }
    });
}

// Shared by mailboxes, room lists, rooms and personas, so a change of keys here shows in all of
// them.
void AnswerReader::readEmailAddress(QJsonObject &address)
{
    readChildren(typesNamespace, [this, &address] {
        switch (lookup<EmailAddressElement::Enum>()) {
        case EmailAddressElement::Name:
        case EmailAddressElement::EmailAddress:
        case EmailAddressElement::RoutingType:
        case EmailAddressElement::MailboxType:
            storeText(address);
            break;
        case EmailAddressElement::ItemId:
            // The null third argument leaves the change key out, so this object holds "Id" alone.
            storeIdAttributes(address, QStringLiteral("Id"), QString());
            break;
        default:
            skip();
            break;
        }
    });
}

// Keeps the mailbox and the contact as two nested objects, so a name in one cannot overwrite a
// name in the other.
void AnswerReader::readResolution(QJsonObject &resolution)
{
    readChildren(typesNamespace, [this, &resolution] {
        switch (lookup<ResolutionElement::Enum>()) {
        case ResolutionElement::Mailbox:
            readObjectInto(resolution, &AnswerReader::readEmailAddress);
            break;
        case ResolutionElement::Contact:
            readObjectInto(resolution, &AnswerReader::readContact);
            break;
        default:
            skip();
            break;
        }
    });
}

void AnswerReader::readContact(QJsonObject &contact)
{
    readChildren(typesNamespace, [this, &contact] {
        switch (lookup<ContactElement::Enum>()) {
        case ContactElement::DisplayName:
        case ContactElement::GivenName:
        case ContactElement::Initials:
        case ContactElement::CompanyName:
        case ContactElement::ContactSource:
        case ContactElement::Surname:
        case ContactElement::Alias:
        case ContactElement::Notes:
        case ContactElement::UserSMIMECertificate:
        case ContactElement::MSExchangeCertificate:
        case ContactElement::DirectoryId:
            storeText(contact);
            break;
        default:
            skip();
            break;
        }
    });
}

void AnswerReader::readFolder(QJsonObject &folder)
{
    readChildren(typesNamespace, [this, &folder] {
        switch (lookup<FolderDataElement::Enum>()) {
        case FolderDataElement::FolderId:
            storeIdAttributes(folder, QStringLiteral("Id"), QStringLiteral("ChangeKey"));
            break;
        case FolderDataElement::ParentFolderId:
            storeIdAttributes(folder, QStringLiteral("ParentId"), QStringLiteral("ParentChangeKey"));
            break;
        case FolderDataElement::FolderClass:
        case FolderDataElement::DisplayName:
            storeText(folder);
            break;
        case FolderDataElement::EffectiveRights:
            readObjectInto(folder, &AnswerReader::readEffectiveRights);
            break;
        default:
            skip();
            break;
        }
    });
}

// Takes any declared right as a flag under its own name; a right the server leaves out has no key,
// which is not the same as false.
void AnswerReader::readEffectiveRights(QJsonObject &rights)
{
    readChildren(typesNamespace, [this, &rights] {
        if (lookup<EffectiveRightsElement::Enum>() >= 0)
            storeFlag(rights);
        else
            skip();
    });
}

void AnswerReader::readPersona(QJsonObject &persona)
{
    readChildren(typesNamespace, [this, &persona] {
        switch (lookup<PersonaElement::Enum>()) {
        case PersonaElement::PersonaId:
            storeIdAttributes(persona, QStringLiteral("Id"), QString());
            break;
        case PersonaElement::PersonaType:
        case PersonaElement::DisplayName:
        case PersonaElement::Title:
        case PersonaElement::Department:
            storeText(persona);
            break;
        case PersonaElement::EmailAddress:
            // An object here, although the same element name inside a mailbox is plain text.
            readObjectInto(persona, &AnswerReader::readEmailAddress);
            break;
        default:
            skip();
            break;
        }
    });
}

} // namespace

QJsonObject readAnswer(const QByteArray &answer, QString *error, QList<ResponseStatus> *statuses)
{
    if (answer.trimmed().isEmpty()) {
        if (error)
            error->clear();
        if (statuses)
            statuses->clear();
        return QJsonObject{{itemsKey, QJsonArray()}};
    }
    // Statuses are gathered in a local list and handed over only after a complete read, so the
    // caller does not see those of a broken answer.
    QList<ResponseStatus> read;
    AnswerReader reader(answer, &read);
    QJsonArray items;
    // Unknown elements and keys are told in one line per answer: a hostile
    // answer may hold millions of them.
    const ReadReports::Collector reports;
    // The summary is logged on both paths, because a broken answer may also have held unknown
    // names before it failed.
    try {
        items = reader.read();
        reports.logSummary(QStringLiteral("Exchange answer"));
    } catch (const ReadFailure &failure) {
        reports.logSummary(QStringLiteral("Exchange answer"));
        // What was read of a broken answer is dropped, with its statuses.
        if (error)
            *error = failure.text;
        if (statuses)
            statuses->clear();
        return QJsonObject{{itemsKey, QJsonArray()}};
    }
    if (error)
        error->clear();
    if (statuses)
        *statuses = read;
    return QJsonObject{{itemsKey, items}};
}

// Compares each source entry with every target item, so the cost grows with the product of both
// sizes. Target items that share an id pair are all updated, and of several source entries with
// the same pair the last one wins. Target items without a match stay as they are.
void mergeItemFields(QJsonObject &target, const QJsonArray &source, int mode)
{
    static const QStringList cancelled = {QStringLiteral("IsCancelled")};
    static const QStringList attendees = {QStringLiteral("RequiredAttendees"), QStringLiteral("OptionalAttendees"),
                                          QStringLiteral("Resources")};
    static const QStringList both = cancelled + attendees;
    const QStringList &fields = mode == 0 ? cancelled : mode == 1 ? attendees : both;

    // This is a copy, as is each item taken from it, so changes reach the target only through the
    // replace and the final insert. A target without "Items" gets an empty array.
    QJsonArray items = target.value(itemsKey).toArray();
    for (const QJsonValue &entry : source) {
        const QJsonObject from = entry.toObject();
        const QString id = from.value(QLatin1String("Id")).toString();
        const QString changeKey = from.value(QLatin1String("ChangeKey")).toString();
        for (int i = 0; i < items.size(); ++i) {
            QJsonObject item = items.at(i).toObject();
            // Both parts must agree: the same "Id" with another "ChangeKey" is a different state
            // of the item and is left alone.
            if (item.value(QLatin1String("Id")).toString() != id
                || item.value(QLatin1String("ChangeKey")).toString() != changeKey)
                continue;
            for (const QString &field : fields) {
                const QJsonValue value = from.value(field);
                // Inserting an undefined value would remove the key instead of setting it. With
                // mode 1 and a source that has only "RequiredAttendees", the item gets that list,
                // and its other two lists become null even if they had values before.
                item.insert(field, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
            }
            items.replace(i, item);
        }
    }
    target.insert(itemsKey, items);
}

} // namespace Quor::Ferlo::EWS
