/*
 * Checks that recorded Exchange answers come out of readAnswer as the expected JSON, and that
 * mergeItemFields copies fields onto the right items. Most tests are tables: a _data slot names an
 * XML fixture or builds a damaged body, and the slot of the same name reads it and compares the
 * result. The reader has several outputs, which are checked apart: the "Items" array, the error
 * text, the status of each response message and the critical log line for names it does not know.
 * Broken bodies are cut or edited from finditem.xml, so a change to that fixture can move what
 * those rows test.
 */
#include "app/readreports.h"
#include "ews/ewsanswer.h"
#include "ewstesting.h"
#include "support/messagecapture.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::EWS;
using EwsTesting::fixture;

namespace {

// Stops the whole run on malformed JSON, because an empty array returned in its place could pass
// as the expectation of a row with no items. Valid JSON whose root is an object also gives an
// empty array, so the literals must be arrays.
QJsonArray parseArray(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad expectation: %s", qPrintable(error.errorString()));
    return document.array();
}

// Shared by the two prefix rows and the flood test. The values pin the typing: the subject "true"
// stays a string while IsMeeting becomes a boolean, and an IsMeeting of "no" is kept as text. An
// empty ParentChangeKey keeps its key.
const char *findItemItems = R"([
    {"Id": "AAMkItem1=", "ChangeKey": "DwAAABYA", "ParentId": "AAMkFolder=", "ParentChangeKey": "",
     "Subject": "true", "Start": "2026-03-02T06:30:00Z", "End": "2026-03-02T07:30:00Z",
     "IsMeeting": true, "IsCancelled": false, "LegacyFreeBusyStatus": "Busy"},
    {"Id": "AAMkItem2=", "ChangeKey": "DwAAABYB", "Subject": "Stand-up & review", "Location": "Hall A",
     "IsMeeting": "no", "Organizer": {"Mailbox": {"Name": "Ann", "RoutingType": "SMTP"}}}
])";

// Gives the report text the reader must log word for word: unknownKey("Fault", "SOAPElement") is
// "unknown key Fault of Quor::Ferlo::EWS::SOAPElement".
QString unknownKey(const QString &key, const char *enumeration)
{
    return QStringLiteral("unknown key %1 of Quor::Ferlo::EWS::%2").arg(key, QLatin1String(enumeration));
}

} // namespace

// Qt Test runs the private slots and pairs each with the slot of the same name plus _data, so both
// halves must be renamed together.
class TestEwsAnswer : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        // The reports column lists single reports in reading order; answers() joins them into the
        // one line that is logged.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QJsonArray>("items");
        QTest::addColumn<QStringList>("reports");

        QTest::newRow("find items under the root folder") << "finditem.xml" << parseArray(findItemItems) << QStringList();
        // Expects the same array as the row before, so elements have to be matched by namespace
        // and not by the text of their prefix.
        QTest::newRow("other prefixes, same namespaces")
            << "finditem-prefixes.xml" << parseArray(findItemItems) << QStringList();
        // The unknown child costs only itself: Bob's entry keeps its other fields. An attendee
        // list without entries must still appear, as an empty array.
        QTest::newRow("attendees, an unknown attendee child skipped")
            << "getitem-attendees.xml" << parseArray(R"([{
                "Id": "AAMkItem1=", "ChangeKey": "DwAAABYA", "IsCancelled": true,
                "RequiredAttendees": [
                    {"Mailbox": {"Name": "Ann", "EmailAddress": "ann@example.test", "RoutingType": "SMTP",
                                 "MailboxType": "Mailbox"}, "ResponseType": "Accept"},
                    {"Mailbox": {"Name": "Bob", "EmailAddress": "bob@example.test", "RoutingType": "SMTP",
                                 "MailboxType": "Mailbox"}, "ResponseType": "Tentative",
                     "LastResponseTime": "2026-03-01T12:00:00Z"}],
                "OptionalAttendees": [],
                "Resources": [{"Mailbox": {"EmailAddress": "hall-a@example.test", "Id": "AAMkRoom="}}]}])")
            << QStringList{unknownKey("ProposedStart", "AttendeeDataElement")};
        // Each report names the enumeration that lacks the key, which tells at what level of the
        // document the name was met.
        QTest::newRow("undeclared names are reported and skipped")
            << "getitem-undeclared.xml" << parseArray(R"([{"Id": "AAMkItem2=", "ChangeKey": "DwAAABYB"}])")
            << QStringList{unknownKey("GetItemNewResponseMessage", "ResponseMessageElement"),
                           unknownKey("Untold", "CalendarItemElement")};
        // Neither an item nor a report is expected: the message is passed over in silence, unlike
        // an undeclared name.
        QTest::newRow("a message is not a calendar item") << "getitem-message.xml" << QJsonArray() << QStringList();
        QTest::newRow("three rooms") << "getrooms.xml" << parseArray(R"([
                {"Name": "Hall A", "EmailAddress": "hall-a@example.test", "RoutingType": "SMTP", "MailboxType": "Mailbox"},
                {"Name": "Hall B", "EmailAddress": "hall-b@example.test"},
                {"Name": "Studio", "EmailAddress": "studio@example.test"}])")
                                     << QStringList();
        // "Items" need not hold objects. Here it is two strings whose order carries the meaning.
        QTest::newRow("photo data then type")
            << "getuserphoto.xml" << QJsonArray{"/9j/4AAQSkZJRgABAQ==", "image/jpeg"} << QStringList();
        // A fault is still a readable envelope, so answers() expects an empty error text with it.
        // The report comes twice, the same two per unknown SOAP element that the flood test
        // counts.
        QTest::newRow("soap fault")
            << "fault.xml" << QJsonArray()
            << QStringList{unknownKey("Fault", "SOAPElement"), unknownKey("Fault", "SOAPElement")};
        // Booleans again depend on the field: the DisplayName "true" stays text, while the rights
        // become real booleans.
        QTest::newRow("folder with effective rights") << "getfolder.xml" << parseArray(R"([{
                "Id": "AAMkCal=", "ChangeKey": "AgAAABYA", "ParentId": "AAMkRoot=", "ParentChangeKey": "AQAAAA==",
                "FolderClass": "IPF.Appointment", "DisplayName": "true",
                "EffectiveRights": {"CreateAssociated": false, "CreateContents": true, "Delete": true, "Read": true,
                                    "ViewPrivateItems": false}}])")
                                                      << QStringList();
        QTest::newRow("resolution") << "resolvenames.xml" << parseArray(R"([{
                "Mailbox": {"Name": "Ann Lee", "EmailAddress": "ann@example.test", "RoutingType": "SMTP",
                            "MailboxType": "Mailbox"},
                "Contact": {"DisplayName": "Ann Lee", "GivenName": "Ann", "Surname": "Lee",
                            "ContactSource": "ActiveDirectory"}}])")
                                    << QStringList();
        QTest::newRow("people in the default namespace") << "findpeople.xml" << parseArray(R"([{
                "Id": "AAUQAAA=", "PersonaType": "Person", "DisplayName": "Ann Lee", "Title": "Engineer",
                "EmailAddress": {"Name": "Ann Lee", "EmailAddress": "ann@example.test", "RoutingType": "SMTP"}}])")
                                                         << QStringList();
    }

    void answers()
    {
        QFETCH(QString, file);
        QFETCH(QJsonArray, items);
        QFETCH(QStringList, reports);
        // Has to exist before readAnswer runs, or the critical line would be missed.
        TestSupport::MessageCapture capture;
        // Starts with text in it so that the later comparison proves a good answer clears the
        // error and does not merely leave it alone.
        QString error = "stale";
        const QJsonObject answer = readAnswer(fixture("answers/" + file), &error);
        // "Items" must be the only key, and it must be there even when nothing was found.
        QCOMPARE(answer.keys(), QStringList{"Items"});
        QCOMPARE(answer.value("Items").toArray(), items);
        QCOMPARE(error, QString());
        // What the reader did not know, in one line per answer.
        const QStringList expected = reports.isEmpty() ? QStringList()
                                                       : QStringList{"Exchange answer: " + reports.join("; ")};
        // The full list of critical messages is compared, so a second line or an unexpected one
        // fails the row too.
        QCOMPARE(capture.texts(QtCriticalMsg), expected);
    }

    void responseStatuses_data()
    {
        // A status is written as element, class as a number, and code. In these rows 0 goes with
        // NoError, 1 with the warning and 2 with the error.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("statuses"); // "element class code"

        // Statuses keep the order of the messages, so a caller can tell which request item failed.
        QTest::newRow("error then success")
            << "getitem-error.xml"
            << QStringList{"GetItemResponseMessage 2 ErrorItemNotFound", "GetItemResponseMessage 0 NoError"};
        QTest::newRow("warning") << "getfolder.xml" << QStringList{"GetFolderResponseMessage 1 ErrorAccessDenied"};
        QTest::newRow("response that is its own message") << "getrooms.xml" << QStringList{"GetRoomsResponse 0 NoError"};
        QTest::newRow("fault has none") << "fault.xml" << QStringList();
    }

    void responseStatuses()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, statuses);
        ReadReports::Collector collector;
        // One default status is put in beforehand: the reader has to replace the list, not append
        // to it. The fault row shows this best, as its list must end up empty.
        QList<ResponseStatus> read = {ResponseStatus()};
        readAnswer(fixture("answers/" + file), nullptr, &read);
        QStringList texts;
        for (const ResponseStatus &status : read)
            texts << QStringLiteral("%1 %2 %3").arg(status.element).arg(int(status.responseClass)).arg(status.responseCode);
        QCOMPARE(texts, statuses);
    }

    void errorAnswerKeepsItsData()
    {
        // This is the fixture of the "error then success" row: the failed message must not take
        // the item of the successful one with it.
        const QJsonObject answer = readAnswer(fixture("answers/getitem-error.xml"));
        QCOMPARE(answer.value("Items").toArray(),
                 parseArray(R"([{"Id": "AAMkItem2=", "ChangeKey": "DwAAABYB"}])"));
    }

    void brokenAnswers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("reported");

        const QByteArray full = fixture("answers/finditem.xml");
        // The search restarts one byte after the first match and so finds the second item. Its
        // start tag is 16 bytes long, so a cut at +40 falls 24 bytes into the content, after a
        // first item that was complete.
        const int secondItem = full.indexOf("<t:CalendarItem>", full.indexOf("<t:CalendarItem>") + 1);
        QTest::newRow("cut inside a calendar item") << full.left(secondItem + 40) << true;
        // If the fixture no longer held this exact text, replace would change nothing and the row
        // would fail, since it expects an error.
        QTest::newRow("a child inside a text field")
            << QByteArray(full).replace("<t:Subject>true</t:Subject>", "<t:Subject>a<t:b/></t:Subject>") << true;
        QTest::newRow("mismatched end inside an item")
            << QByteArray(full).replace("</t:Location>", "</t:Place>") << true;
        // Only an empty body is an answer with nothing in it; anything else
        // that is not a whole envelope is unreadable, with the reason.
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("white space") << QByteArray(" \r\n") << false;
        QTest::newRow("not xml") << QByteArray("HTTP/1.1 401 Unauthorized") << true;
        QTest::newRow("html page") << QByteArray("<html><body>Sign in</body></html>") << true;
        QTest::newRow("html with doctype")
            << QByteArray("<!DOCTYPE html>\n<html><head><meta charset=utf-8></head><body>Sign in</body></html>") << true;
        // The length is given because the literal contains zero bytes, at which a plain C string
        // would end.
        QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << true;
        // Adding 3 keeps "<s:", so the cut lies inside the start tag of the body.
        QTest::newRow("envelope cut before the body") << full.left(full.indexOf("<s:Body") + 3) << true;
        QTest::newRow("other xml, no envelope") << QByteArray("<?xml version=\"1.0\"?><status>ok</status>") << true;
    }

    void brokenAnswers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, reported);
        ReadReports::Collector collector;
        QString error;
        QList<ResponseStatus> statuses;
        const QJsonObject answer = readAnswer(bytes, &error, &statuses);
        // Nothing read before the damage is handed out, not even the whole first item of the cut
        // row. Callers get all of an answer or none of it.
        QCOMPARE(answer, QJsonObject({{"Items", QJsonArray()}}));
        QCOMPARE(!error.isEmpty(), reported);
        if (reported)
            QVERIFY(statuses.isEmpty()); // what a broken answer said is dropped with it
    }

    // A hostile answer full of elements the reader does not know logs one
    // line with the first few and a count, not two lines per element.
    void unknownElementsLogOneLine()
    {
        QByteArray flood = fixture("answers/finditem.xml");
        const QByteArray unknown = "<s:Nope/>";
        // The elements go in just before the body, so the reader must get past 20000 of them and
        // still find both items.
        flood.insert(flood.indexOf("<s:Body"), unknown.repeated(20000));
        TestSupport::MessageCapture capture;
        QString error;
        const QJsonObject answer = readAnswer(flood, &error);
        QCOMPARE(error, QString());
        QCOMPARE(answer.value("Items").toArray(), parseArray(findItemItems));
        const QStringList lines = capture.texts(QtCriticalMsg);
        QCOMPARE(lines.size(), 1);
        // A single arg call fills all three places. Two reports for each of the 20000 elements
        // make the 40000.
        QCOMPARE(lines.first(), QStringLiteral("Exchange answer: %1; %1; %1 (40000 reports in all)")
                                    .arg(unknownKey("Nope", "SOAPElement")));
    }

    void mergeItemFields_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("changeKey");
        QTest::addColumn<QJsonArray>("items");

        // Mode 0 copies IsCancelled, 1 the attendee lists and 2 both. Id "A" occurs twice in the
        // target, and both entries must be filled in.
        QTest::newRow("cancelled flag") << 0 << "k" << parseArray(R"([
                {"Id": "A", "ChangeKey": "k", "Subject": "s", "IsCancelled": true},
                {"Id": "B", "ChangeKey": "k", "Subject": "t"},
                {"Id": "A", "ChangeKey": "k", "Subject": "u", "IsCancelled": true}])");
        // The source has only RequiredAttendees; the two lists it lacks arrive as null.
        // IsCancelled stays as it was in the target: false in the first item, absent in the third.
        QTest::newRow("attendee lists") << 1 << "k" << parseArray(R"([
                {"Id": "A", "ChangeKey": "k", "Subject": "s", "IsCancelled": false,
                 "RequiredAttendees": [{"ResponseType": "Accept"}], "OptionalAttendees": null, "Resources": null},
                {"Id": "B", "ChangeKey": "k", "Subject": "t"},
                {"Id": "A", "ChangeKey": "k", "Subject": "u",
                 "RequiredAttendees": [{"ResponseType": "Accept"}], "OptionalAttendees": null, "Resources": null}])");
        QTest::newRow("both") << 2 << "k" << parseArray(R"([
                {"Id": "A", "ChangeKey": "k", "Subject": "s", "IsCancelled": true,
                 "RequiredAttendees": [{"ResponseType": "Accept"}], "OptionalAttendees": null, "Resources": null},
                {"Id": "B", "ChangeKey": "k", "Subject": "t"},
                {"Id": "A", "ChangeKey": "k", "Subject": "u", "IsCancelled": true,
                 "RequiredAttendees": [{"ResponseType": "Accept"}], "OptionalAttendees": null, "Resources": null}])");
        // Id alone is not enough for a match: with change key "old" against "k" the target must
        // come out unchanged.
        QTest::newRow("other change key") << 0 << "old" << parseArray(R"([
                {"Id": "A", "ChangeKey": "k", "Subject": "s", "IsCancelled": false},
                {"Id": "B", "ChangeKey": "k", "Subject": "t"},
                {"Id": "A", "ChangeKey": "k", "Subject": "u"}])");
    }

    void mergeItemFields()
    {
        QFETCH(int, mode);
        QFETCH(QString, changeKey);
        QFETCH(QJsonArray, items);
        QJsonObject target{{"Items", parseArray(R"([
                {"Id": "A", "ChangeKey": "k", "Subject": "s", "IsCancelled": false},
                {"Id": "B", "ChangeKey": "k", "Subject": "t"},
                {"Id": "A", "ChangeKey": "k", "Subject": "u"}])")}};
        // No source entry exists for "B", which therefore has to stay untouched in each row.
        const QJsonArray source = {QJsonObject{{"Id", "A"}, {"ChangeKey", changeKey}, {"IsCancelled", true},
                                               {"RequiredAttendees", parseArray(R"([{"ResponseType": "Accept"}])")}}};
        EWS::mergeItemFields(target, source, mode);
        QCOMPARE(target.value("Items").toArray(), items);
    }
};

QObject *createAnswerTests()
{
    // Created without a parent, so the caller owns the object. The class is defined in this source
    // file, and this function is how a runner gets at it.
    return new TestEwsAnswer;
}

#include "tst_ewsanswer.moc"
