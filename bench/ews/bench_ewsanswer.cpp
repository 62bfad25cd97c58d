// One GetItem answer of 10,000 calendar items: the answer reader against a
// plain QXmlStreamReader pass that only counts start elements, the two in
// alternation, pair by pair (../common/pairedruns.h); prints each pair and
// the medians.
//
//   bench_ews_answer [--pairs N]
#include "../common/pairedruns.h"
#include "ews/ewsanswer.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

// Builds a synthetic GetItem answer in memory, then times the answer reader and a bare token pass
// over those same bytes. The text is made once, before any measuring, and both timed passes only
// read it, so building it costs neither side anything. The reader's item count is checked first: a
// reader that lost items would look fast, so the run then ends with exit code 1 and no
// measurement.
QByteArray largeAnswer(int count)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
                      " <s:Header><h:ServerVersionInfo xmlns:h=\"http://schemas.microsoft.com/exchange/services/2006/types\""
                      " MajorVersion=\"15\" MinorVersion=\"1\"/></s:Header>\n <s:Body>\n"
                      "  <m:GetItemResponse xmlns:m=\"http://schemas.microsoft.com/exchange/services/2006/messages\""
                      " xmlns:t=\"http://schemas.microsoft.com/exchange/services/2006/types\">\n   <m:ResponseMessages>\n";
    // Each item travels in its own response message, so count is the number of messages as well as
    // of items. Only the item id, change key, subject and UID vary with i; for i = 7 the subject
    // is "Meeting number 7".
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "    <m:GetItemResponseMessage ResponseClass=\"Success\">\n"
                "     <m:ResponseCode>NoError</m:ResponseCode>\n     <m:Items>\n      <t:CalendarItem>\n"
                "       <t:ItemId Id=\"AAMkADk0ZjE2Y2Q1LWQ4ZWYtNDVmNy05MjFmLTA5NjEyNzI4OGI3NgBGAAAAAAAT" + n +
                "=\" ChangeKey=\"DwAAABYAAAA" + n + "\"/>\n"
                "       <t:ItemClass>IPM.Appointment</t:ItemClass>\n"
                "       <t:Subject>Meeting number " + n + "</t:Subject>\n"
                "       <t:Sensitivity>Normal</t:Sensitivity>\n"
                "       <t:Culture>ru-RU</t:Culture>\n"
                "       <t:UID>040000008200E00074C5B7101A82E00800000000" + n + "</t:UID>\n"
                "       <t:Start>2026-03-02T06:30:00Z</t:Start>\n"
                "       <t:End>2026-03-02T07:30:00Z</t:End>\n"
                "       <t:LegacyFreeBusyStatus>Busy</t:LegacyFreeBusyStatus>\n"
                "       <t:Location>Hall A</t:Location>\n"
                "       <t:IsMeeting>true</t:IsMeeting>\n"
                "       <t:MyResponseType>Organizer</t:MyResponseType>\n"
                "       <t:Organizer><t:Mailbox><t:Name>Ann Lee</t:Name><t:EmailAddress>ann@example.test</t:EmailAddress>"
                "<t:RoutingType>SMTP</t:RoutingType><t:MailboxType>Mailbox</t:MailboxType></t:Mailbox></t:Organizer>\n"
                "      </t:CalendarItem>\n     </m:Items>\n    </m:GetItemResponseMessage>\n";
    }
    text += "   </m:ResponseMessages>\n  </m:GetItemResponse>\n </s:Body>\n</s:Envelope>\n";
    return text;
}

int countStartElements(const QByteArray &bytes)
{
    // A parse error also makes atEnd() true, so malformed text ends the loop with a partial count
    // instead of looping forever.
    QXmlStreamReader reader(bytes);
    int count = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++count;
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each response message logs its class at debug level; the log is not what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int count = 10000;
    const QByteArray bytes = largeAnswer(count);

    // A missing "Items" key yields an empty array and so a size of 0, which the check below turns
    // into a failure.
    const int items = Quor::Ferlo::EWS::readAnswer(bytes).value(QLatin1String("Items")).toArray().size();
    // Each item brings 22 start elements, from its response message down to MailboxType, and the
    // wrapping adds 6, so 10,000 items give 220,006. Self-closed elements count too.
    const int elements = countStartElements(bytes);
    if (items != count) {
        std::fprintf(stderr, "read %d items of %d\n", items, count);
        return 1;
    }
    std::printf("ews answer of %d calendar items (%d elements, %d bytes)\n", count, elements, int(bytes.size()));
    // Kept, so that neither pass is optimised away.
    volatile int sink = 0;
    // The reader goes in first and the plain pass second; swapping them would swap the meaning of
    // the printed figures.
    const auto pairs = PairedRuns::measure(
        [&] { sink = Quor::Ferlo::EWS::readAnswer(bytes).value(QLatin1String("Items")).toArray().size(); },
        [&] { sink = countStartElements(bytes); }, PairedRuns::pairsArgument(argc, argv, 15));
    PairedRuns::print("ews-answer", pairs);
    return 0;
}
