/*
 * Holds the data for EWS request elements as small value objects and leaves the writing to each
 * one's intrude, which Builder::insert calls. The constructors only copy their arguments into
 * public fields, so temporaries may be passed and a record stays usable after its sources are
 * gone. Simple records nest in larger ones directly or through an XML::IntruderList, which inserts
 * its items in list order. Where isValid exists it is not virtual and Builder::insert does not ask
 * it, so a caller that wants to skip an empty record has to test it first.
 */
#pragma once

#include "ews/ewsenums.h"
#include "ews/xmlbuilder.h"

#include <QDateTime>

// The element records the request bodies are assembled from. Each writes one
// piece of XML at the builder's position, or nothing when its data is empty.
namespace Quor::Ferlo::EWS {

// ISO 8601 with milliseconds, cut at the first '+': a positive offset is lost,
// Z and a negative offset stay (the servers read it so). Invalid gives null.
QString ewsDateTime(const QDateTime &time);

// Names a field in one of two ways, chosen by the constructor: one argument fills fieldUri and
// leaves the three property strings null, three arguments do the reverse. No flag records the
// choice, so it shows only in which strings are set.
class FieldIntruder : public XML::Intruder
{
public:
    explicit FieldIntruder(const QString &fieldUri) : fieldUri(fieldUri) {}
    FieldIntruder(const QString &propertySetId, const QString &propertyId, const QString &propertyType)
        : propertySetId(propertySetId), propertyId(propertyId), propertyType(propertyType)
    {
    }
    XML::Builder &intrude(XML::Builder &builder) const override;

    QString fieldUri;
    QString propertySetId;
    QString propertyId;
    QString propertyType;
};

class ValueIntruder : public XML::Intruder
{
public:
    // Explicit, so a bare QString is not taken for a value: Comparison(condition, field, text)
    // compiles only with ValueIntruder(text).
    explicit ValueIntruder(const QString &value) : value(value) {}
    XML::Builder &intrude(XML::Builder &builder) const override;

    QString value;
};

class Comparison : public XML::Intruder
{
public:
    Comparison(Condition::Enum condition, const FieldIntruder &field, const ValueIntruder &value)
        : condition(condition), field(field), value(value)
    {
    }
    XML::Builder &intrude(XML::Builder &builder) const override;

    Condition::Enum condition;
    // Held by value under their concrete types, so copying a comparison into a list copies the
    // whole test and slices nothing.
    FieldIntruder field;
    ValueIntruder value;
};

class BoolBrakets : public XML::Intruder
{
public:
    // A plain QList<Comparison> can be passed too, since IntruderList converts from it implicitly.
    BoolBrakets(Logical::Enum logical, const XML::IntruderList<Comparison> &comparisons)
        : logical(logical), comparisons(comparisons)
    {
    }
    bool isValid() const { return !comparisons.isEmpty(); }
    XML::Builder &intrude(XML::Builder &builder) const override;

    Logical::Enum logical;
    XML::IntruderList<Comparison> comparisons;
};

class BodyIntruder : public XML::Intruder
{
public:
    BodyIntruder(const QString &text, bool newContent) : newContent(newContent), text(text) {}
    // A null and an empty text both fail, a single blank passes, and newContent has no say.
    bool isValid() const { return !text.isEmpty(); }
    XML::Builder &intrude(XML::Builder &builder) const override;

    bool newContent;
    QString text;
};

class Recipient : public XML::Intruder
{
public:
    // A null routing type writes none; an empty one writes "SMTP".
    Recipient(const QString &address, const QString &routingType) : address(address), routingType(routingType) {}
    // The routing type is not tested: an address with a null routing type is valid, a routing type
    // without an address is not.
    bool isValid() const { return !address.isEmpty(); }
    XML::Builder &intrude(XML::Builder &builder) const override;

    QString address;
    QString routingType;
};

// Has no isValid of its own, so a list holding one attendee with an empty address still makes
// AttendeesCollection valid.
class Attendee : public XML::Intruder
{
public:
    explicit Attendee(const QString &address) : address(address) {}
    XML::Builder &intrude(XML::Builder &builder) const override;

    QString address;
};

class FolderId : public XML::Intruder
{
public:
    // Not explicit, so a braced pair {id, mailbox} converts to a FolderId when a list is filled.
    FolderId(const QString &id, const QString &mailbox) : id(id), mailbox(mailbox) {}
    // Only the distinguished folder keys are written; the test is case-sensitive.
    bool isDistinguished() const;
    XML::Builder &intrude(XML::Builder &builder) const override;

    QString id;
    QString mailbox;
};

class CreateItemIntruder : public XML::Intruder
{
public:
    // itemId and changeKey are neighbours of the same type: swapping them compiles, so keep the
    // order Id, then ChangeKey.
    CreateItemIntruder(CreateItemElement::Enum element, const QString &itemId, const QString &changeKey,
                       const QString &body)
        : element(element), itemId(itemId), changeKey(changeKey), body(body)
    {
    }
    XML::Builder &intrude(XML::Builder &builder) const override;

    CreateItemElement::Enum element;
    QString itemId;
    QString changeKey;
    QString body;
};

class BoundSetter : public XML::Intruder
{
public:
    // Neither validity nor order of the two times is checked here. An invalid time becomes a null
    // string in ewsDateTime.
    BoundSetter(const QDateTime &start, const QDateTime &end) : start(start), end(end) {}
    XML::Builder &intrude(XML::Builder &builder) const override;

    QDateTime start;
    QDateTime end;
};

// The tests selecting items that overlap start..end, without an enclosing element.
class BoundChecker : public XML::Intruder
{
public:
    BoundChecker(const QDateTime &start, const QDateTime &end) : start(start), end(end) {}
    XML::Builder &intrude(XML::Builder &builder) const override;

    QDateTime start;
    QDateTime end;
};

// Ties the new bounds to the id of the item they belong to, so one list can move several items to
// different periods. An invalid start and end stand for an id that came without a period.
class BoundUpdater : public XML::Intruder
{
public:
    BoundUpdater(const QString &itemId, const QString &changeKey, const QDateTime &start, const QDateTime &end,
                 quint16 timeZoneIndex)
        : itemId(itemId), changeKey(changeKey), start(start), end(end), timeZoneIndex(timeZoneIndex)
    {
    }
    XML::Builder &intrude(XML::Builder &builder) const override;

    QString itemId;
    QString changeKey;
    QDateTime start;
    QDateTime end;
    // Unsigned 16 bits: a -1 passed to the constructor would arrive as 65535.
    quint16 timeZoneIndex;
};

class RecipientsCollection : public XML::Intruder
{
public:
    explicit RecipientsCollection(const XML::IntruderList<Recipient> &recipients) : recipients(recipients) {}
    // Counts entries, not usable ones: a list whose single Recipient has an empty address is valid
    // here although that Recipient is not.
    bool isValid() const { return !recipients.isEmpty(); }
    XML::Builder &intrude(XML::Builder &builder) const override;

    XML::IntruderList<Recipient> recipients;
};

class AttendeesCollection : public XML::Intruder
{
public:
    AttendeesCollection(CalendarItemElement::Enum element, const XML::IntruderList<Attendee> &attendees)
        : element(element), attendees(attendees)
    {
    }
    // Only the list is tested: an element other than the three attendee
    // lists still writes nothing.
    bool isValid() const { return !attendees.isEmpty(); }
    XML::Builder &intrude(XML::Builder &builder) const override;

    CalendarItemElement::Enum element;
    XML::IntruderList<Attendee> attendees;
};

class FolderIdsCollection : public XML::Intruder
{
public:
    FolderIdsCollection(FolderIdsType::Enum type, const XML::IntruderList<FolderId> &folderIds)
        : type(type), folderIds(folderIds)
    {
    }
    bool isValid() const { return !folderIds.isEmpty(); }
    XML::Builder &intrude(XML::Builder &builder) const override;

    FolderIdsType::Enum type;
    XML::IntruderList<FolderId> folderIds;
};

// Each item carries its own element value, so one collection can mix different kinds.
class CreateItemIntrudersCollection : public XML::Intruder
{
public:
    explicit CreateItemIntrudersCollection(const XML::IntruderList<CreateItemIntruder> &items) : items(items) {}
    bool isValid() const { return !items.isEmpty(); }
    XML::Builder &intrude(XML::Builder &builder) const override;

    XML::IntruderList<CreateItemIntruder> items;
};

class BoundUpdatersCollection : public XML::Intruder
{
public:
    explicit BoundUpdatersCollection(const XML::IntruderList<BoundUpdater> &updaters) : updaters(updaters) {}
    bool isValid() const { return !updaters.isEmpty(); }
    XML::Builder &intrude(XML::Builder &builder) const override;

    XML::IntruderList<BoundUpdater> updaters;
};

} // namespace Quor::Ferlo::EWS
