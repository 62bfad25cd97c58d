/*
 * Checks the XML produced for EWS requests, from single fragments up to whole SOAP documents. The
 * builder tests move a cursor through a QDomDocument by hand, while the table-driven ones write
 * one fragment per row into an empty document and compare its canonical text. The envelope tests
 * look at header order and the empty body that requests are built on. The golden rows serialise
 * complete requests and compare them with stored files named after the row. Dates, ids and zones
 * are fixed values, so the expected text does not depend on when the tests run.
 */
#include "ews/ewsrequests.h"
#include "ewstesting.h"

#include <QJsonObject>
#include <QSharedPointer>
#include <QTimeZone>
#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::EWS;
using EwsTesting::canonical;

using IntruderPtr = QSharedPointer<XML::Intruder>;
// QTest stores row values by meta type, so addColumn and QFETCH can carry the pointer only once it
// is declared here. A pointer is used because the rows hold different classes behind one base.
Q_DECLARE_METATYPE(IntruderPtr)

namespace {

// An intruder written into an empty document, in canonical form.
QString written(const XML::Intruder &intruder)
{
    // The builder is given pointers to the document and the cursor, so both are declared first and
    // outlive it. A null cursor makes the intruder write at the top level, where it may leave
    // several siblings or nothing; an empty result is a valid outcome.
    QDomDocument document;
    QDomElement cursor;
    XML::Builder builder(&document, &cursor);
    builder.insert(intruder);
    return canonical(document);
}

// Builds a T from the forwarded arguments and gives it to a shared pointer to the base class, so
// table rows can be copied freely and the object is deleted with the last copy. A braced list
// cannot be deduced through Args, so callers spell out the argument types.
template<typename T, typename... Args>
IntruderPtr make(Args &&...args)
{
    return IntruderPtr(new T(std::forward<Args>(args)...));
}

// A time on one fixed day at a fixed offset, in seconds east of UTC: 3 * 3600 is +03:00 and -5 *
// 3600 is -05:00. No named zone is involved, so daylight saving rules cannot shift the expected
// text.
QDateTime at(int hour, int minute, int offsetSeconds)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), Qt::OffsetFromUTC, offsetSeconds);
}

// Same day as at(), but with the UTC time spec. The expected texts rely on that spec, which is
// written as a trailing Z and not as a numeric offset.
QDateTime utcAt(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), Qt::UTC);
}

QJsonObject itemId(const QString &id, const QString &changeKey)
{
    return QJsonObject{{"Id", id}, {"ChangeKey", changeKey}};
}

// The header element of an envelope, in canonical form.
QString headerOf(const SoapEnvelope &envelope)
{
    // The lookup matches the tag as it is written, prefix included, so a different prefix for the
    // SOAP namespace would make the header count as absent.
    return canonical(envelope.document.documentElement().firstChildElement("s:Header"));
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and its partner then runs once per row. A failed check returns from the current slot only, and
// no state is kept in the object between tests.
class TestEwsRequests : public QObject
{
    Q_OBJECT

private slots:
    // begin() moves the cursor into the new element and end() moves it back to the parent. After
    // the first top-level element is closed the cursor is null again, so the next begin() adds a
    // second element beside it and not inside it.
    void builderWritesSiblingsAtTopLevel()
    {
        QDomDocument document;
        QDomElement cursor;
        XML::Builder builder(&document, &cursor);
        builder.begin("a").end().begin("b").end();
        QVERIFY(cursor.isNull());
        QCOMPARE(canonical(document), QString("<a/><b/>"));
    }

    // beginText() leaves its element open, so children can still be added after the text and the
    // caller must close it with its own end().
    void builderKeepsTextElementOpen()
    {
        QDomDocument document;
        QDomElement cursor;
        XML::Builder builder(&document, &cursor);
        builder.beginText("x", QString());
        QCOMPARE(cursor.tagName(), QString("x"));
        // Even a null string creates a text node.
        QVERIFY(cursor.firstChild().isText());
        builder.begin("y").end().end();
        QVERIFY(cursor.isNull());
        QCOMPARE(canonical(document), QString("<x><y/></x>"));
    }

    // The element the cursor starts on is a floor: surplus end() calls leave the cursor there and
    // do not climb to the document.
    void builderIgnoresUnbalancedEnd()
    {
        QDomDocument document;
        QDomElement root = document.createElement("root");
        document.appendChild(root);
        QDomElement cursor = root;
        XML::Builder builder(&document, &cursor);
        builder.end().end();
        // QDomElement equality means the same node, not equal content, so this proves that the
        // cursor has not moved.
        QCOMPARE(cursor, root);
        // Built over an element, the builder writes under it and returns to it.
        builder.begin("child").end().end();
        // begin() goes to child, the first end() returns to root, and the second has nothing left
        // to close.
        QCOMPARE(cursor, root);
        QCOMPARE(canonical(document), QString("<root><child/></root>"));
    }

    // Covers both list writers with empty and filled lists. An empty list adds nothing, while an
    // empty entry inside a list still gets its own element.
    void builderListsWriteOneElementPerEntry()
    {
        QDomDocument document;
        QDomElement cursor;
        XML::Builder builder(&document, &cursor);
        builder.begin("r").elements("e", {}).textElements("t", {}).end();
        QCOMPARE(canonical(document), QString("<r/>"));

        QDomDocument filled;
        QDomElement at;
        XML::Builder second(&filled, &at);
        // The first entry sets b to 2, then a to 1 and 3, and comes out with sorted attributes as
        // a=3, b=2. The second has no attributes and gives a bare e. The null string gives a t
        // with an empty text node, which canonical form shows as an open and close pair.
        second.begin("r")
            .elements("e", {{{"b", "2"}, {"a", "1"}, {"a", "3"}}, {}})
            .textElements("t", {"x", QString()})
            .end();
        // A name set twice keeps the last value.
        QCOMPARE(canonical(filled), QString("<r><e a=\"3\" b=\"2\"/><e/><t>x</t><t></t></r>"));
    }

    // Inserting a list or a single intruder must leave the cursor where it was, otherwise whatever
    // is written next would nest inside the last entry.
    void intruderListWritesSiblingsAndKeepsCursor()
    {
        QDomDocument document;
        QDomElement cursor;
        XML::Builder builder(&document, &cursor);
        builder.begin("r");
        // QDom elements are handles to shared nodes, so this copy also sees the children added
        // later.
        const QDomElement before = cursor;
        XML::IntruderList<Recipient> list({Recipient("a", QString()), Recipient("b", "EX"), Recipient("c", "")});
        builder.insert(list);
        QCOMPARE(cursor, before);
        builder.insert(BoundUpdater("id", "ck", utcAt(9, 0), utcAt(10, 0), 145));
        QCOMPARE(cursor, before);
        // This search covers all descendants, so it counts mailboxes at any depth; the direct
        // child count below shows that no wrapper was written around them.
        const QDomNodeList mailboxes = before.elementsByTagName("t:Mailbox");
        QCOMPARE(mailboxes.size(), 3);
        // The address comes first in a mailbox, so the first child holds c and not the routing
        // type.
        QCOMPARE(mailboxes.at(2).firstChildElement().text(), QString("c"));
        QCOMPARE(before.childNodes().size(), 4); // three mailboxes and the item change, side by side
    }

    // Each row pairs an intruder with its expected canonical text, in which attributes are sorted
    // by name. An empty expected text means that the intruder must write nothing at all. Many rows
    // depend on the difference between QString(), which is null, and QString(""), which is empty
    // but not null.
    void records_data()
    {
        QTest::addColumn<IntruderPtr>("intruder");
        QTest::addColumn<QString>("xml");

        // Empty but non-null strings are still written, as empty attributes.
        QTest::newRow("extended field of empty strings")
            << make<FieldIntruder>(QString(""), QString(""), QString(""))
            << "<t:ExtendedFieldURI DistinguishedPropertySetId=\"\" PropertyId=\"\" PropertyType=\"\"/>";
        QTest::newRow("empty field uri") << make<FieldIntruder>(QString("")) << "<t:FieldURI FieldURI=\"\"/>";
        // The constant holds a quote and a less-than sign, and both must be escaped inside the
        // attribute value.
        QTest::newRow("comparison")
            << make<Comparison>(Condition::IsGreaterThan, FieldIntruder("calendar:End"), ValueIntruder("v\"<"))
            << "<t:IsGreaterThan><t:FieldURI FieldURI=\"calendar:End\"/>"
               "<t:FieldURIOrConstant><t:Constant Value=\"v&quot;&lt;\"/></t:FieldURIOrConstant></t:IsGreaterThan>";

        // The next three rows fix the routing type rule: null leaves the element out, empty is
        // written as SMTP, and other text such as EX is kept.
        QTest::newRow("recipient without routing type")
            << make<Recipient>(QString("a"), QString())
            << "<t:Mailbox><t:EmailAddress>a</t:EmailAddress></t:Mailbox>";
        QTest::newRow("recipient with empty routing type")
            << make<Recipient>(QString("a"), QString(""))
            << "<t:Mailbox><t:EmailAddress>a</t:EmailAddress><t:RoutingType>SMTP</t:RoutingType></t:Mailbox>";
        QTest::newRow("recipient routed EX")
            << make<Recipient>(QString("a"), QString("EX"))
            << "<t:Mailbox><t:EmailAddress>a</t:EmailAddress><t:RoutingType>EX</t:RoutingType></t:Mailbox>";
        // Without an address the whole mailbox is dropped, whatever the routing type. An attendee
        // still writes its own element around the missing mailbox.
        QTest::newRow("recipient without address") << make<Recipient>(QString(""), QString("")) << "";
        QTest::newRow("attendee without address") << make<Attendee>(QString()) << "<t:Attendee/>";

        // Only the plain lower-case folder name is written as a distinguished id. A different
        // case, a real folder id or a scoped enum key gives nothing, even when a mailbox is
        // supplied.
        QTest::newRow("folder id in capitals") << make<FolderId>(QString("Calendar"), QString("a@x")) << "";
        QTest::newRow("real folder id") << make<FolderId>(QString("AAMkADQ="), QString()) << "";
        QTest::newRow("scoped folder key") << make<FolderId>(QString("DefFolderId::calendar"), QString()) << "";
        // An empty mailbox leaves the folder element without a child.
        QTest::newRow("calendar without mailbox")
            << make<FolderId>(QString("calendar"), QString("")) << "<t:DistinguishedFolderId Id=\"calendar\"/>";
        QTest::newRow("contacts of a mailbox")
            << make<FolderId>(QString("contacts"), QString("a@x"))
            << "<t:DistinguishedFolderId Id=\"contacts\"><t:Mailbox><t:EmailAddress>a@x</t:EmailAddress>"
               "</t:Mailbox></t:DistinguishedFolderId>";

        // The flag selects the new-content element. HTML markup is carried as escaped text, not as
        // child elements.
        QTest::newRow("body as new content")
            << make<BodyIntruder>(QString("<p>&</p>"), true)
            << "<t:NewBodyContent BodyType=\"HTML\">&lt;p&gt;&amp;&lt;/p&gt;</t:NewBodyContent>";
        QTest::newRow("empty body") << make<BodyIntruder>(QString(""), false) << "";
        // The two null strings are treated differently: a missing change key is still written as
        // an empty attribute, a missing body leaves no element.
        QTest::newRow("response item without body")
            << make<CreateItemIntruder>(CreateItemElement::TentativelyAcceptItem, QString("i"), QString(), QString())
            << "<t:TentativelyAcceptItem><t:ReferenceItemId ChangeKey=\"\" Id=\"i\"/></t:TentativelyAcceptItem>";

        // Wraps a time text in the update expected for the start field, so the rows below differ
        // only in how the time is written.
        const auto startField = [](const QString &text) {
            return "<t:SetItemField><t:FieldURI FieldURI=\"calendar:Start\"/><t:CalendarItem><t:Start>" + text
                + "</t:Start></t:CalendarItem></t:SetItemField>";
        };
        // The clock time is kept and only the offset is dropped: 09:30 at +03:00 stays 09:30 and
        // is not turned into 06:30 UTC. The null end adds no second field.
        QTest::newRow("start at +03:00 loses its offset")
            << make<BoundSetter>(at(9, 30, 3 * 3600), QDateTime()) << startField("2026-03-02T09:30:00.000");
        QTest::newRow("start in UTC keeps Z")
            << make<BoundSetter>(utcAt(9, 30), QDateTime()) << startField("2026-03-02T09:30:00.000Z");
        QTest::newRow("start at -05:00 keeps its offset")
            << make<BoundSetter>(at(9, 30, -5 * 3600), QDateTime()) << startField("2026-03-02T09:30:00.000-05:00");
        QTest::newRow("setter of end only")
            << make<BoundSetter>(QDateTime(), utcAt(10, 0))
            << "<t:SetItemField><t:FieldURI FieldURI=\"calendar:End\"/><t:CalendarItem><t:End>"
               "2026-03-02T10:00:00.000Z</t:End></t:CalendarItem></t:SetItemField>";
        QTest::newRow("setter without times") << make<BoundSetter>(QDateTime(), QDateTime()) << "";

        // Together the two conditions select items that overlap the window. For 09:00 to 10:00 an
        // item from 08:30 to 09:30 matches, since it starts before 10:00 and ends after 09:00. One
        // from 08:00 to 09:00 does not, because the comparison is strict.
        const QString lessThan = "<t:IsLessThan><t:FieldURI FieldURI=\"calendar:Start\"/><t:FieldURIOrConstant>"
                                 "<t:Constant Value=\"2026-03-02T10:00:00.000Z\"/></t:FieldURIOrConstant></t:IsLessThan>";
        const QString greaterThan = "<t:IsGreaterThan><t:FieldURI FieldURI=\"calendar:End\"/><t:FieldURIOrConstant>"
                                    "<t:Constant Value=\"2026-03-02T09:00:00.000Z\"/></t:FieldURIOrConstant></t:IsGreaterThan>";
        QTest::newRow("checker of a window") << make<BoundChecker>(utcAt(9, 0), utcAt(10, 0)) << lessThan + greaterThan;
        // The end of the window limits the item's start and the start limits the item's end, so a
        // missing bound removes the condition on the opposite field.
        QTest::newRow("checker of an end only") << make<BoundChecker>(QDateTime(), utcAt(10, 0)) << lessThan;
        QTest::newRow("checker of a start only") << make<BoundChecker>(utcAt(9, 0), QDateTime()) << greaterThan;
        QTest::newRow("checker without times") << make<BoundChecker>(QDateTime(), QDateTime()) << "";

        // Null times add no updates, but the time zone field is still written, with an empty
        // calendar item because 5 is not a key in the table.
        QTest::newRow("updater with a zone outside the table")
            << make<BoundUpdater>(QString("i"), QString("k"), QDateTime(), QDateTime(), quint16(5))
            << "<t:ItemChange><t:ItemId ChangeKey=\"k\" Id=\"i\"/><t:Updates><t:SetItemField>"
               "<t:FieldURI FieldURI=\"calendar:MeetingTimeZone\"/><t:CalendarItem/></t:SetItemField></t:Updates></t:ItemChange>";

        // One list serves both rows, so only the element kind decides the result: a kind that
        // cannot hold attendees writes nothing, even with a filled list.
        const XML::IntruderList<Attendee> two({Attendee("a"), Attendee("b")});
        QTest::newRow("attendees of a non-list element")
            << make<AttendeesCollection>(CalendarItemElement::Subject, two) << "";
        QTest::newRow("optional attendees")
            << make<AttendeesCollection>(CalendarItemElement::OptionalAttendees, two)
            << "<t:OptionalAttendees><t:Attendee><t:Mailbox><t:EmailAddress>a</t:EmailAddress></t:Mailbox></t:Attendee>"
               "<t:Attendee><t:Mailbox><t:EmailAddress>b</t:EmailAddress></t:Mailbox></t:Attendee></t:OptionalAttendees>";

        // Empty lists write no enclosing element.
        QTest::newRow("empty brackets") << make<BoolBrakets>(Logical::Or, XML::IntruderList<Comparison>()) << "";
        QTest::newRow("empty recipients") << make<RecipientsCollection>(XML::IntruderList<Recipient>()) << "";
        QTest::newRow("empty attendees")
            << make<AttendeesCollection>(CalendarItemElement::Resources, XML::IntruderList<Attendee>()) << "";
        QTest::newRow("empty folder ids")
            << make<FolderIdsCollection>(FolderIdsType::ParentFolderIds, XML::IntruderList<FolderId>()) << "";
        QTest::newRow("empty response items")
            << make<CreateItemIntrudersCollection>(XML::IntruderList<CreateItemIntruder>()) << "";
        QTest::newRow("empty updaters") << make<BoundUpdatersCollection>(XML::IntruderList<BoundUpdater>()) << "";
    }

    // Every row starts from a new document, so nothing written by one intruder can affect the
    // next.
    void records()
    {
        QFETCH(IntruderPtr, intruder);
        QFETCH(QString, xml);
        QCOMPARE(written(*intruder), xml);
    }

    // Version and zone travel as plain int columns, which need no meta type declaration; the test
    // casts them back to the types that makeEnvelope takes.
    void envelopeHeader_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("impersonation");
        QTest::addColumn<QString>("header");

        // 65535 stands for no zone and the null string for no impersonation, so neither element
        // appears in the header.
        QTest::newRow("version only")
            << int(ServerVersion::Exchange2007_SP1) << 65535 << QString()
            << "<s:Header><t:RequestServerVersion Version=\"Exchange2007_SP1\"/></s:Header>";
        // Element order is part of the comparison: version, then zone, then impersonation.
        QTest::newRow("zone before impersonation")
            << int(ServerVersion::Exchange2013) << 145 << QString("room@x")
            << "<s:Header><t:RequestServerVersion Version=\"Exchange2013\"/>"
               "<t:TimeZoneContext><t:TimeZoneDefinition Id=\"Russian Standard Time\"/></t:TimeZoneContext>"
               "<t:ExchangeImpersonation><t:ConnectingSID><t:PrimarySmtpAddress>room@x</t:PrimarySmtpAddress>"
               "</t:ConnectingSID></t:ExchangeImpersonation></s:Header>";
        // 5 lies inside the range of the table's keys but is not one of them. The lookup is exact
        // and does not fall back to a neighbouring zone.
        QTest::newRow("zone between table entries")
            << int(ServerVersion::Exchange2010_SP1) << 5 << QString()
            << "<s:Header><t:RequestServerVersion Version=\"Exchange2010_SP1\"/></s:Header>";
    }

    void envelopeHeader()
    {
        QFETCH(int, version);
        QFETCH(int, zone);
        QFETCH(QString, impersonation);
        QFETCH(QString, header);
        const SoapEnvelope envelope = makeEnvelope(ServerVersion::Enum(version), TimeZoneContext(quint16(zone)),
                                                   ExchangeImpersonation(impersonation));
        QCOMPARE(headerOf(envelope), header);

        const QDomElement root = envelope.document.documentElement();
        QCOMPARE(root.tagName(), QString("s:Envelope"));
        // The returned body must be the node inside the returned document and not a detached copy,
        // since content added through it has to appear when the document is serialised.
        QCOMPARE(root.lastChild().toElement(), envelope.body);
        QCOMPARE(envelope.body.tagName(), QString("s:Body"));
        QVERIFY(!envelope.body.hasChildNodes());
        // QDom holds the XML declaration as a processing instruction, so this checks that the
        // document begins with one.
        QVERIFY(envelope.document.firstChild().isProcessingInstruction());
    }

    // The bare form has no header element at all, not an empty one. Comparing from the document
    // element leaves the XML declaration out, and the namespace attributes appear in sorted order:
    // m, s, t.
    void bareEnvelopeHasNoHeader()
    {
        const SoapEnvelope envelope = makeBareEnvelope();
        QCOMPARE(canonical(envelope.document.documentElement()),
                 QString("<s:Envelope xmlns:m=\"%1\" xmlns:s=\"%2\" xmlns:t=\"%3\"><s:Body/></s:Envelope>")
                     .arg(messagesNamespace, soapNamespace, typesNamespace));
    }

    // Mode 0 writes the meeting zone, 1 the start zone, 2 the end zone, and 3 both start and end
    // in that order. Mode 0 names the zone in TimeZoneName, the others in Id. A zone without a
    // table entry writes nothing.
    void meetingTimeZones_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("xml");
        QTest::newRow("meeting") << 0 << 85 << "<t:MeetingTimeZone TimeZoneName=\"GMT Standard Time\"/>";
        QTest::newRow("start") << 1 << 85 << "<t:StartTimeZone Id=\"GMT Standard Time\"/>";
        QTest::newRow("end") << 2 << 85 << "<t:EndTimeZone Id=\"GMT Standard Time\"/>";
        QTest::newRow("start and end")
            << 3 << 300 << "<t:StartTimeZone Id=\"Tonga Standard Time\"/><t:EndTimeZone Id=\"Tonga Standard Time\"/>";
        QTest::newRow("outside the table") << 3 << 5 << "";
        QTest::newRow("none") << 0 << 65535 << "";
    }

    void meetingTimeZones()
    {
        QFETCH(int, mode);
        QFETCH(int, zone);
        QFETCH(QString, xml);
        QCOMPARE(written(MeetingTimeZone(mode, quint16(zone))), xml);
    }

    // The size and the outer keys guard against entries being lost or added unnoticed, so a
    // deliberate change to the table has to change these numbers too.
    void timeZoneTable()
    {
        QCOMPARE(windowsTimeZones.size(), 75);
        QCOMPARE(windowsTimeZones.firstKey(), quint16(0));
        QCOMPARE(windowsTimeZones.lastKey(), quint16(300));
        QCOMPARE(windowsTimeZoneId(145), QByteArray("Russian Standard Time"));
        // Unknown keys give an empty id, both inside the key range and beyond its last key, 300.
        QVERIFY(windowsTimeZoneId(5).isEmpty());
        QVERIFY(windowsTimeZoneId(65535).isEmpty());

        QVERIFY(!timeZone(175).isValid());
        QVERIFY(!timeZone(5).isValid());
        QVERIFY(timeZone(85).isValid());
        // The expected id is taken from Qt's own Windows-to-IANA mapping and not written out, so
        // the test follows the mapping data of the Qt in use. The second call checks that the
        // country is passed on to the lookup.
        QCOMPARE(timeZone(85).id(), QTimeZone::windowsIdToDefaultIanaId("GMT Standard Time"));
        QCOMPARE(timeZone(85, QLocale::Ireland).id(),
                 QTimeZone::windowsIdToDefaultIanaId("GMT Standard Time", QLocale::Ireland));
    }

    // Milliseconds are always written with three digits, so 7 ms becomes .007. Local time, like
    // +03:00, gets no offset, and an invalid date gives a null string.
    void dateTimeText()
    {
        QCOMPARE(ewsDateTime(at(9, 30, 3 * 3600)), QString("2026-03-02T09:30:00.000"));
        QCOMPARE(ewsDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 5, 7), Qt::LocalTime)),
                 QString("2026-03-02T09:30:05.007"));
        QVERIFY(ewsDateTime(QDateTime()).isNull());
    }

    // Each array entry yields one attribute list, so positions still match the input. An Id that
    // is a number and an entry that is not an object both end up as empty texts and are not
    // skipped.
    void itemIdAttributesTolerateBadEntries()
    {
        const QJsonArray ids = {itemId("a", "b"), QJsonObject{{"Id", 5}}, QString("x")};
        const QList<XML::AttributeList> expected = {{{"Id", "a"}, {"ChangeKey", "b"}},
                                                    {{"Id", ""}, {"ChangeKey", ""}},
                                                    {{"Id", ""}, {"ChangeKey", ""}}};
        QCOMPARE(itemIdAttributes(ids), expected);
    }

    // A row's name is also the name of its golden file, so renaming a row means renaming the file.
    // The requests are built and serialised here, while the table is filled; golden() only
    // compares the bytes.
    void golden_data()
    {
        QTest::addColumn<QByteArray>("document");

        const QJsonArray calendar = {itemId("AAMkFolder=", "AQAAABYA")};
        const QJsonArray two = {itemId("AAMkItem1=", "DwAAABYA"), itemId("AAMkItem2=", "DwAAABYB")};
        const QJsonArray noChangeKey = {QJsonObject{{"Id", "AAMkItem1="}}};
        const QDateTime start = at(9, 30, 3 * 3600);
        const QDateTime end = at(10, 30, 3 * 3600);

        QTest::newRow("findItemByUid")
            << serialise(findItemByUidRequest(calendar, {"040000008200E00074C5B7101A82E008"}, "room1@example.test"));
        // The same request with no uids at all, which fixes the form of an empty list.
        QTest::newRow("findItemByUid-empty") << serialise(findItemByUidRequest(calendar, {}, QString()));
        QTest::newRow("findItemInPeriod-nolocation")
            << serialise(findItemInPeriodRequest(calendar, utcAt(6, 0), utcAt(18, 0), {}, 145, "room1@example.test"));
        // The opposite of the row above: no folder ids, no start and no zone, but one location.
        QTest::newRow("findItemInPeriod")
            << serialise(findItemInPeriodRequest({}, QDateTime(), utcAt(18, 0), {"Hall A"}, 65535, QString()));
        // The id object lacks its ChangeKey entry.
        QTest::newRow("getItem-nochangekey") << serialise(getItemRequest(noChangeKey, true, QString()));
        QTest::newRow("getItemAttendees-0") << serialise(getItemAttendeesRequest(two, 0, "room1@example.test"));
        QTest::newRow("getItemAttendees-2") << serialise(getItemAttendeesRequest(two, 2, QString()));
        QTest::newRow("getItemBounds-2") << serialise(getItemBoundsRequest(two, 2, QString()));
        QTest::newRow("getItemParentFolder") << serialise(getItemParentFolderRequest(two, QString()));
        // The subject contains a closing tag, an element and an ampersand. If it were not escaped,
        // the structure of the document would change and not just its text.
        QTest::newRow("createMeeting-roomcalendar")
            << serialise(createMeetingRequest({"Hall A", "hall-a@example.test"}, start, end,
                                              "Plan </t:Subject><t:X/> & review", "<p>Agenda</p>",
                                              {"ann@example.test", "bob@example.test"}, {"cy@example.test"},
                                              SendInvitationsMode::SendToAllAndSaveCopy, true, false, "ru-RU", 145,
                                              "owner@example.test"));
        // Complements the row above with a null end, a null body, no attendees, the two flags
        // swapped and a zone key outside the table.
        QTest::newRow("createMeeting-roominvited")
            << serialise(createMeetingRequest({"Hall A", "hall-a@example.test"}, utcAt(9, 0), QDateTime(), "Stand-up",
                                              QString(), {}, {}, SendInvitationsMode::SendToNone, false, true, "en-US",
                                              5, QString()));
        // Two item ids are paired with a single period, which fixes the output when the lists
        // differ in length.
        QTest::newRow("updateItemPeriods-shortperiods")
            << serialise(updateItemPeriodsRequest(two, {{start, end}}, MessageDisposition::SaveOnly,
                                                  ConflictResolutionMode::AlwaysOverwrite,
                                                  SendInvitationsOrCancellationsMode::SendToChangedAndSaveCopy, 145,
                                                  QString()));
        QTest::newRow("acceptItem")
            << serialise(acceptItemRequest(calendar, MessageDisposition::SendAndSaveCopy, "Fine", 65535, QString()));
        QTest::newRow("declineItem")
            << serialise(declineItemRequest(calendar, MessageDisposition::SendOnly, QString(), 85, "room1@example.test"));
        QTest::newRow("cancelCalendarItem-two")
            << serialise(cancelCalendarItemRequest(two, MessageDisposition::SendAndSaveCopy, "Room closed", 145, QString()));
        // No ids are passed, so the row shows the request around an empty list.
        QTest::newRow("deleteItem-empty")
            << serialise(deleteItemRequest({}, SendCancellationsMode::SendToNone, DeleteType::MoveToDeletedItems, 65535,
                                           QString()));
        QTest::newRow("getPasswordExpirationDate") << serialise(getPasswordExpirationDateRequest("user@example.test"));
        QTest::newRow("resolveNames")
            << serialise(resolveNamesRequest("Ann <ann>", false, BaseShapeContent::IdOnly));
        QTest::newRow("expandDL") << serialise(expandDLRequest("team@example.test"));
        QTest::newRow("getUserPhoto")
            << serialise(getUserPhotoRequest("ann@example.test", SizeRequested::HR96X96, "room1@example.test"));
        QTest::newRow("findPeople-nofolders") << serialise(findPeopleRequest({}, QString(), QString()));
        QTest::newRow("findPeople") << serialise(findPeopleRequest({DefFolderId::directory}, "ann", QString()));
        // One folder combined with two mailboxes and both flags set; the next row has no mailbox
        // and both flags off.
        QTest::newRow("getFolder-twomailboxes-bothflags")
            << serialise(getFolderRequest({DefFolderId::calendar}, {"a@example.test", "b@example.test"}, true, true,
                                          QString()));
        QTest::newRow("getFolder-nomailbox")
            << serialise(getFolderRequest({DefFolderId::calendar}, {}, false, false, "room1@example.test"));
        QTest::newRow("getParentFolder") << serialise(getParentFolderRequest(calendar, QString()));
        QTest::newRow("getPersona") << serialise(getPersonaRequest("AAUQAAA=", QString()));
        QTest::newRow("getRoomLists") << serialise(getRoomListsRequest());
        QTest::newRow("getRooms") << serialise(getRoomsRequest("rooms@example.test"));
        // The two entries differ in having an empty and a null second string, the cases that the
        // recipient rows above keep apart.
        QTest::newRow("getMailTips")
            << serialise(getMailTipsRequest({"me@example.test", "SMTP"},
                                            {{"ann@example.test", ""}, {"bob@example.test", QString()}}));
    }

    // Each request compared byte for byte with its golden file. With
    // PAVIK_UPDATE_GOLDEN set the files are written instead (review the diff).
    void golden()
    {
        QFETCH(QByteArray, document);
        const QString path = EwsTesting::fixturePath(QStringLiteral("golden/%1.xml").arg(QTest::currentDataTag()));
        // Only the presence of the variable counts, so even an empty value switches to writing.
        // Each row then returns before any comparison, so such a run passes whatever the requests
        // contain.
        if (qEnvironmentVariableIsSet("PAVIK_UPDATE_GOLDEN")) {
            QFile file(path);
            // WriteOnly replaces the old content but does not create directories, so the golden
            // directory must already exist.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(document);
            return;
        }
        QFile file(path);
        // The path is the failure message, so a new row without a golden file reports which file
        // is absent.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        // Both sides are decoded so that a failure prints readable text. The file is opened
        // without text mode, so line endings count as well: a golden file converted to CRLF would
        // no longer match.
        QCOMPARE(QString::fromUtf8(document), QString::fromUtf8(file.readAll()));
    }
};

// The class is defined in this source file, so a test runner elsewhere gets it through this
// function as a plain QObject. The object has no parent, so the caller must delete it.
QObject *createRequestTests()
{
    return new TestEwsRequests;
}

#include "tst_ewsrequests.moc"
