/*
 * Builds the outer SOAP document and the optional parts that are slotted into it, and translates
 * time-zone indexes to Windows names and Qt zones. makeEnvelope() opens the root, writes the
 * header and closes with an empty body, whose handle it returns with the document so that the
 * caller can fill it before serialise(). The header extras and the meeting zone are written by
 * intrude() methods, which add nothing when their isValid() fails and otherwise close what they
 * open. Time-zone validity rests throughout on whether an index is in the one shared table.
 */
#include "ews/ewsenvelope.h"

#include "app/enumhelpers.h"

namespace Quor::Ferlo::EWS {

// A const at namespace scope is normally private to its source file; the extern declarations in
// the included header give these constants external linkage.
const QString soapNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString typesNamespace = QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/types");
const QString messagesNamespace = QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/messages");
// Holds only the inside of the declaration, because the DOM adds the opening and closing marks of
// a processing instruction itself.
const QString xmlDeclaration = QStringLiteral("version=\"1.0\" encoding=\"utf-8\"");
const QByteArray contentType = QByteArrayLiteral("text/xml");

// The indexes have gaps, so an index must be checked by lookup and not by range: 4 and 10 are
// present, 5 to 9 are not. 0 is a real entry and can't serve as "none". The map is filled during
// start-up, so initialisers of globals in other source files must not depend on it.
const QMap<quint16, QByteArray> windowsTimeZones = {
    {0, "Dateline Standard Time"},
    {1, "Samoa Standard Time"},
    {2, "Hawaiian Standard Time"},
    {3, "Alaskan Standard Time"},
    {4, "Pacific Standard Time"},
    {10, "Mountain Standard Time"},
    {13, "Mexico Standard Time 2"},
    {15, "U.S. Mountain Standard Time"},
    {20, "Central Standard Time"},
    {25, "Canada Central Standard Time"},
    {30, "Mexico Standard Time"},
    {33, "Central America Standard Time"},
    {35, "Eastern Standard Time"},
    {40, "U.S. Eastern Standard Time"},
    {45, "S.A. Pacific Standard Time"},
    {50, "Atlantic Standard Time"},
    {55, "S.A. Western Standard Time"},
    {56, "Pacific S.A. Standard Time"},
    {60, "Newfoundland and Labrador Standard Time"},
    {65, "E. South America Standard Time"},
    {70, "S.A. Eastern Standard Time"},
    {73, "Greenland Standard Time"},
    {75, "Mid-Atlantic Standard Time"},
    {80, "Azores Standard Time"},
    {83, "Cape Verde Standard Time"},
    {85, "GMT Standard Time"},
    {90, "Greenwich Standard Time"},
    {95, "Central Europe Standard Time"},
    {100, "Central European Standard Time"},
    {105, "Romance Standard Time"},
    {110, "W. Europe Standard Time"},
    {113, "W. Central Africa Standard Time"},
    {115, "E. Europe Standard Time"},
    {120, "Egypt Standard Time"},
    {125, "FLE Standard Time"},
    {130, "GTB Standard Time"},
    {135, "Israel Standard Time"},
    {140, "South Africa Standard Time"},
    {145, "Russian Standard Time"},
    {150, "Arab Standard Time"},
    {155, "E. Africa Standard Time"},
    {158, "Arabic Standard Time"},
    {160, "Iran Standard Time"},
    {165, "Arabian Standard Time"},
    {170, "Caucasus Standard Time"},
    {175, "Transitional Islamic State of Afghanistan Standard Time"},
    {180, "Ekaterinburg Standard Time"},
    {185, "West Asia Standard Time"},
    {190, "India Standard Time"},
    {193, "Nepal Standard Time"},
    {195, "Central Asia Standard Time"},
    {200, "Sri Lanka Standard Time"},
    {201, "N. Central Asia Standard Time"},
    {203, "Myanmar Standard Time"},
    {205, "S.E. Asia Standard Time"},
    {207, "North Asia Standard Time"},
    {210, "China Standard Time"},
    {215, "Singapore Standard Time"},
    {220, "Taipei Standard Time"},
    {225, "W. Australia Standard Time"},
    {227, "North Asia East Standard Time"},
    {230, "Korea Standard Time"},
    {235, "Tokyo Standard Time"},
    {240, "Yakutsk Standard Time"},
    {245, "A.U.S. Central Standard Time"},
    {250, "Cen. Australia Standard Time"},
    {255, "A.U.S. Eastern Standard Time"},
    {260, "E. Australia Standard Time"},
    {265, "Tasmania Standard Time"},
    {270, "Vladivostok Standard Time"},
    {275, "West Pacific Standard Time"},
    {280, "Central Pacific Standard Time"},
    {285, "Fiji Islands Standard Time"},
    {290, "New Zealand Standard Time"},
    {300, "Tonga Standard Time"},
};

// An unknown index gives an empty array and leaves the table unchanged: 110 gives "W. Europe
// Standard Time", 111 gives nothing.
QByteArray windowsTimeZoneId(quint16 index)
{
    return windowsTimeZones.value(index);
}

namespace {

// An empty id would give the system's own zone, not an invalid one.
QTimeZone zoneOf(const QByteArray &ianaId)
{
    return ianaId.isEmpty() ? QTimeZone() : QTimeZone(ianaId);
}

} // namespace

// Goes from index to Windows name to Qt's default IANA id. The result is invalid in two cases, an
// index outside the table and a name for which Qt has no mapping, so callers should check
// isValid() on it.
QTimeZone timeZone(quint16 index)
{
    const auto found = windowsTimeZones.constFind(index);
    if (found == windowsTimeZones.constEnd())
        return QTimeZone();
    return zoneOf(QTimeZone::windowsIdToDefaultIanaId(*found));
}

// Narrows the choice to one country: index 110 with the Netherlands gives Europe/Amsterdam rather
// than the general default. If Qt has no zone for that pair the result is invalid; there is no
// fallback to the overload without a country.
QTimeZone timeZone(quint16 index, QLocale::Country country)
{
    const auto found = windowsTimeZones.constFind(index);
    if (found == windowsTimeZones.constEnd())
        return QTimeZone();
    return zoneOf(QTimeZone::windowsIdToDefaultIanaId(*found, country));
}

namespace {

QString soapName(SOAPElement::Enum element)
{
    return QStringLiteral("s:") + enumValueToKey(element);
}

QString headerName(HeaderOutElement::Enum element)
{
    return QStringLiteral("t:") + enumValueToKey(element);
}

// Declaration and envelope; the builder is left inside "s:Envelope".
void beginEnvelope(SoapEnvelope &envelope, XML::Builder &builder)
{
    // This has to be appended before the root element, since XML allows a declaration only at the
    // very start.
    envelope.document.appendChild(envelope.document.createProcessingInstruction(QStringLiteral("xml"), xmlDeclaration));
    // Names are written throughout as plain strings with their prefix included, so the three
    // prefixes are bound here on the root, where they hold for the whole document.
    builder.begin(soapName(SOAPElement::Envelope))
        .setAttributes({{QStringLiteral("xmlns:s"), soapNamespace},
                        {QStringLiteral("xmlns:t"), typesNamespace},
                        {QStringLiteral("xmlns:m"), messagesNamespace}});
}

// Must come after the header, because SOAP wants the header before the body. The body handle is
// taken while "s:Body" is still the open element; the first end() then closes the body and the
// second the envelope.
void finishEnvelope(SoapEnvelope &envelope, XML::Builder &builder)
{
    builder.begin(soapName(SOAPElement::Body)).currentElement(envelope.body).end().end();
}

} // namespace

// Both extras are inserted while "s:Header" is open, after the version element. An invalid time
// zone or impersonation writes nothing, so callers can pass one unconditionally instead of
// choosing between variants.
SoapEnvelope makeEnvelope(ServerVersion::Enum version, const XML::Intruder &timeZone,
                          const XML::Intruder &impersonation)
{
    SoapEnvelope envelope;
    QDomElement cursor;
    // The builder receives the addresses of the document and the cursor, so both are declared
    // before it and outlive it.
    XML::Builder builder(&envelope.document, &cursor);
    beginEnvelope(envelope, builder);
    builder.begin(soapName(SOAPElement::Header))
        .begin(headerName(HeaderOutElement::RequestServerVersion))
        .setAttributes({{QStringLiteral("Version"), enumValueToKey(version)}})
        .end()
        .insert(timeZone)
        .insert(impersonation)
        .end();
    finishEnvelope(envelope, builder);
    // QDom objects are handles to shared nodes, so the body still refers to the element inside the
    // returned document.
    return envelope;
}

// Leaves out "s:Header" altogether, and with it the server version; SOAP treats the header as
// optional.
SoapEnvelope makeBareEnvelope()
{
    SoapEnvelope envelope;
    QDomElement cursor;
    XML::Builder builder(&envelope.document, &cursor);
    beginEnvelope(envelope, builder);
    finishEnvelope(envelope, builder);
    return envelope;
}

QByteArray serialise(const SoapEnvelope &envelope)
{
    return envelope.document.toByteArray(1);
}

// Checks the table rather than comparing with noTimeZone, so 65535 and a gap such as 5 both count
// as unset.
bool TimeZoneContext::isValid() const
{
    return windowsTimeZones.contains(timeZoneIndex);
}

// Two begin() calls are matched by two end() calls, which leaves the builder at the level where it
// was found and lets the caller's chain go on inside the header.
XML::Builder &TimeZoneContext::intrude(XML::Builder &builder) const
{
    if (!isValid())
        return builder;
    return builder.begin(headerName(HeaderOutElement::TimeZoneContext))
        .begin(QStringLiteral("t:TimeZoneDefinition"))
        .setAttributes({{QStringLiteral("Id"), QString::fromLatin1(windowsTimeZoneId(timeZoneIndex))}})
        .end()
        .end();
}

// beginText() opens an element as begin() does, so three end() calls are needed here. Without an
// address nothing is written, and the request runs as the signed-in account.
XML::Builder &ExchangeImpersonation::intrude(XML::Builder &builder) const
{
    if (!isValid())
        return builder;
    return builder.begin(headerName(HeaderOutElement::ExchangeImpersonation))
        .begin(QStringLiteral("t:ConnectingSID"))
        .beginText(QStringLiteral("t:") + enumValueToKey(ConnectingIdType::PrimarySmtpAddress), smtpAddress)
        .end()
        .end()
        .end();
}

bool MeetingTimeZone::isValid() const
{
    return windowsTimeZones.contains(timeZoneIndex);
}

// The validity check covers only the index; the mode is sorted out by the switch, which has a
// branch for any integer.
XML::Builder &MeetingTimeZone::intrude(XML::Builder &builder) const
{
    if (!isValid())
        return builder;
    const QString name = QString::fromLatin1(windowsTimeZoneId(timeZoneIndex));
    const XML::AttributeList id = {{QStringLiteral("Id"), name}};
    switch (mode) {
    case Start:
        return builder.begin(QStringLiteral("t:StartTimeZone")).setAttributes(id).end();
    case End:
        return builder.begin(QStringLiteral("t:EndTimeZone")).setAttributes(id).end();
    // Writes two sibling elements with the same zone: the first is closed before the second
    // begins.
    case StartAndEnd:
        return builder.begin(QStringLiteral("t:StartTimeZone")).setAttributes(id).end()
            .begin(QStringLiteral("t:EndTimeZone")).setAttributes(id).end();
    // Takes Meeting (0) and also any number outside the enumeration. This form names the zone in
    // TimeZoneName, where the start and end forms use Id.
    default:
        return builder.begin(QStringLiteral("t:MeetingTimeZone"))
            .setAttributes({{QStringLiteral("TimeZoneName"), name}})
            .end();
    }
}

} // namespace Quor::Ferlo::EWS
