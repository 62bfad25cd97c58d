/*
 * Writes the parts of Exchange requests as XML: each record's intrude() appends its elements to
 * the builder it is given and returns that builder, so records nest by inserting one another. An
 * intrude() closes what it opens, which leaves the builder at the depth where it found it. Records
 * with nothing valid to say mostly write nothing, so optional parts can be inserted without a
 * check. Element names often come from enum keys, and times pass through ewsDateTime().
 */
#include "ews/ewsrecords.h"

#include "app/enumhelpers.h"
#include "ews/ewsenvelope.h"

namespace Quor::Ferlo::EWS {

// Writes the clock time without a positive offset: "2024-03-05T10:00:00.000+03:00" becomes
// "2024-03-05T10:00:00.000". Without a plus sign indexOf gives -1 and left(-1) returns the whole
// text, so the "Z" of a UTC time stays. An invalid time gives a null string.
QString ewsDateTime(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    const QString text = time.toString(Qt::ISODateWithMs);
    return text.left(text.indexOf(QLatin1Char('+')));
}

namespace {

// The enum's key is the element's name, so Condition::IsLessThan becomes "t:IsLessThan"; renaming
// a key changes the request.
template<typename E>
QString typesName(E value)
{
    return QStringLiteral("t:") + enumValueToKey(value);
}

template<typename E>
QString messagesName(E value)
{
    return QStringLiteral("m:") + enumValueToKey(value);
}

// The wrapper of a non-empty list: the enclosing element and every member.
template<typename T>
XML::Builder &writeCollection(XML::Builder &builder, const QString &name, const XML::IntruderList<T> &list)
{
    // No empty wrapper is written: an empty list leaves the element out altogether.
    if (list.isEmpty())
        return builder;
    return builder.begin(name).insert(list).end();
}

// "t:SetItemField" of one calendar time; nothing for an invalid time.
void setTimeField(XML::Builder &builder, const QString &field, const QString &element, const QDateTime &time)
{
    if (!time.isValid())
        return;
    // beginText leaves its element open, so the three ends close the time, the calendar item and
    // the field in that order.
    builder.begin(QStringLiteral("t:SetItemField"))
        .insert(FieldIntruder(field))
        .begin(QStringLiteral("t:CalendarItem"))
        .beginText(element, ewsDateTime(time))
        .end()
        .end()
        .end();
}

} // namespace

XML::Builder &FieldIntruder::intrude(XML::Builder &builder) const
{
    // A null URI, not merely an empty one, selects the extended property, which is named by its
    // set, id and type instead.
    if (fieldUri.isNull()) {
        return builder.begin(QStringLiteral("t:ExtendedFieldURI"))
            .setAttributes({{QStringLiteral("DistinguishedPropertySetId"), propertySetId},
                            {QStringLiteral("PropertyId"), propertyId},
                            {QStringLiteral("PropertyType"), propertyType}})
            .end();
    }
    return builder.begin(QStringLiteral("t:FieldURI")).setAttributes({{QStringLiteral("FieldURI"), fieldUri}}).end();
}

XML::Builder &ValueIntruder::intrude(XML::Builder &builder) const
{
    return builder.begin(QStringLiteral("t:FieldURIOrConstant"))
        .begin(QStringLiteral("t:Constant"))
        .setAttributes({{QStringLiteral("Value"), value}})
        .end()
        .end();
}

XML::Builder &Comparison::intrude(XML::Builder &builder) const
{
    // The order matters: the field comes first as the left side, then the constant it is compared
    // with.
    return builder.begin(typesName(condition)).insert(field).insert(value).end();
}

XML::Builder &BoolBrakets::intrude(XML::Builder &builder) const
{
    return writeCollection(builder, typesName(logical), comparisons);
}

XML::Builder &BodyIntruder::intrude(XML::Builder &builder) const
{
    if (!isValid())
        return builder;
    // The attributes go to the element beginText has just opened, which is why they come before
    // end(). The text is always declared as HTML.
    return builder.beginText(newContent ? QStringLiteral("t:NewBodyContent") : QStringLiteral("t:Body"), text)
        .setAttributes({{QStringLiteral("BodyType"), QStringLiteral("HTML")}})
        .end();
}

XML::Builder &Recipient::intrude(XML::Builder &builder) const
{
    if (!isValid())
        return builder;
    builder.begin(QStringLiteral("t:Mailbox")).beginText(QStringLiteral("t:EmailAddress"), address).end();
    // Null and empty differ here: null leaves the routing type out, empty writes "SMTP", and
    // anything else is written as given.
    if (!routingType.isNull())
        builder.beginText(QStringLiteral("t:RoutingType"), routingType.isEmpty() ? QStringLiteral("SMTP") : routingType)
            .end();
    return builder.end();
}

XML::Builder &Attendee::intrude(XML::Builder &builder) const
{
    // The null routing type makes the mailbox carry its address alone.
    return builder.begin(QStringLiteral("t:Attendee")).insert(Recipient(address, QString())).end();
}

bool FolderId::isDistinguished() const
{
    bool known = false;
    const DefFolderId::Enum value = tryEnumKeyToValue<DefFolderId::Enum>(id, &known);
    // The lookup also takes scoped keys; only the plain key is a folder name.
    return known && enumValueToKey(value) == id;
}

XML::Builder &FolderId::intrude(XML::Builder &builder) const
{
    // An id that is not a known folder name writes nothing.
    if (!isDistinguished())
        return builder;
    // Left open for the mailbox, which goes inside the element and says whose folder is meant;
    // without one the id stands alone.
    builder.begin(QStringLiteral("t:DistinguishedFolderId")).setAttributes({{QStringLiteral("Id"), id}});
    if (!mailbox.isEmpty())
        builder.insert(Recipient(mailbox, QString()));
    return builder.end();
}

XML::Builder &CreateItemIntruder::intrude(XML::Builder &builder) const
{
    // The answer to an existing item, named by its id and change key; the element says which kind
    // of answer it is. The reference is closed before the body, which becomes its sibling.
    return builder.begin(typesName(element))
        .begin(QStringLiteral("t:ReferenceItemId"))
        .setAttributes({{QStringLiteral("Id"), itemId}, {QStringLiteral("ChangeKey"), changeKey}})
        .end()
        .insert(BodyIntruder(body, false))
        .end();
}

// Each time is a change of its own, so an invalid start or end leaves that field of the item
// untouched.
XML::Builder &BoundSetter::intrude(XML::Builder &builder) const
{
    setTimeField(builder, QStringLiteral("calendar:Start"), QStringLiteral("t:Start"), start);
    setTimeField(builder, QStringLiteral("calendar:End"), QStringLiteral("t:End"), end);
    return builder;
}

XML::Builder &BoundChecker::intrude(XML::Builder &builder) const
{
    // Items that start before the window ends and end after it starts.
    if (end.isValid())
        builder.insert(Comparison(Condition::IsLessThan, FieldIntruder(QStringLiteral("calendar:Start")),
                                  ValueIntruder(ewsDateTime(end))));
    // For a window from 09:00 to 10:00 an item from 08:30 to 09:30 passes both tests, while one
    // that ends at 09:00 sharp fails this one. An invalid bound drops its test and leaves that
    // side open.
    if (start.isValid())
        builder.insert(Comparison(Condition::IsGreaterThan, FieldIntruder(QStringLiteral("calendar:End")),
                                  ValueIntruder(ewsDateTime(start))));
    return builder;
}

// The time zone is set in every case, even when both times are invalid and BoundSetter adds
// nothing.
XML::Builder &BoundUpdater::intrude(XML::Builder &builder) const
{
    return builder.begin(QStringLiteral("t:ItemChange"))
        .begin(QStringLiteral("t:ItemId"))
        .setAttributes({{QStringLiteral("Id"), itemId}, {QStringLiteral("ChangeKey"), changeKey}})
        .end()
        .begin(QStringLiteral("t:Updates"))
        .insert(BoundSetter(start, end))
        .begin(QStringLiteral("t:SetItemField"))
        .insert(FieldIntruder(QStringLiteral("calendar:MeetingTimeZone")))
        .begin(QStringLiteral("t:CalendarItem"))
        .insert(MeetingTimeZone(MeetingTimeZone::Meeting, timeZoneIndex))
        .end()
        .end()
        .end()
        .end();
}

XML::Builder &RecipientsCollection::intrude(XML::Builder &builder) const
{
    return writeCollection(builder, QStringLiteral("m:Recipients"), recipients);
}

XML::Builder &AttendeesCollection::intrude(XML::Builder &builder) const
{
    // Only these three elements hold attendee lists; for another value nothing is written, even if
    // the list has members.
    switch (element) {
    case CalendarItemElement::RequiredAttendees:
    case CalendarItemElement::OptionalAttendees:
    case CalendarItemElement::Resources:
        return writeCollection(builder, typesName(element), attendees);
    default:
        return builder;
    }
}

XML::Builder &FolderIdsCollection::intrude(XML::Builder &builder) const
{
    return writeCollection(builder, messagesName(type), folderIds);
}

XML::Builder &CreateItemIntrudersCollection::intrude(XML::Builder &builder) const
{
    return writeCollection(builder, QStringLiteral("m:Items"), items);
}

XML::Builder &BoundUpdatersCollection::intrude(XML::Builder &builder) const
{
    return writeCollection(builder, QStringLiteral("m:ItemChanges"), updaters);
}

} // namespace Quor::Ferlo::EWS
