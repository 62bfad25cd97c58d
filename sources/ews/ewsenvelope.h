#pragma once

#include "ews/ewsenums.h"
#include "ews/xmlbuilder.h"

#include <QByteArray>
#include <QLocale>
#include <QMap>
#include <QTimeZone>

// The SOAP frame of every request: declaration, envelope with the three
// prefixes, header (server version, optional time-zone context and
// impersonation) and an empty body for the request element.
namespace Quor::Ferlo::EWS {

extern const QString soapNamespace;
extern const QString typesNamespace;
extern const QString messagesNamespace;
extern const QString xmlDeclaration;
extern const QByteArray contentType;

// Windows time-zone index values and their names; 65535 means none.
extern const QMap<quint16, QByteArray> windowsTimeZones;
constexpr quint16 noTimeZone = 65535;

QByteArray windowsTimeZoneId(quint16 index);
QTimeZone timeZone(quint16 index);
QTimeZone timeZone(quint16 index, QLocale::Country country);

struct SoapEnvelope
{
    QDomDocument document;
    QDomElement body; // "s:Body" inside document
};

SoapEnvelope makeEnvelope(ServerVersion::Enum version, const XML::Intruder &timeZone,
                          const XML::Intruder &impersonation);
SoapEnvelope makeBareEnvelope();

// The request text as it is posted: UTF-8, one space of indentation.
QByteArray serialise(const SoapEnvelope &envelope);

class TimeZoneContext : public XML::Intruder
{
public:
    explicit TimeZoneContext(quint16 index) : timeZoneIndex(index) {}
    bool isValid() const;
    XML::Builder &intrude(XML::Builder &builder) const override;

    quint16 timeZoneIndex;
};

class ExchangeImpersonation : public XML::Intruder
{
public:
    explicit ExchangeImpersonation(const QString &address) : smtpAddress(address) {}
    bool isValid() const { return !smtpAddress.isEmpty(); }
    XML::Builder &intrude(XML::Builder &builder) const override;

    QString smtpAddress;
};

class MeetingTimeZone : public XML::Intruder
{
public:
    // 0 meeting zone, 1 start zone, 2 end zone, 3 start and end zones.
    enum Mode { Meeting = 0, Start = 1, End = 2, StartAndEnd = 3 };

    MeetingTimeZone(int mode, quint16 index) : mode(mode), timeZoneIndex(index) {}
    bool isValid() const;
    XML::Builder &intrude(XML::Builder &builder) const override;

    int mode;
    quint16 timeZoneIndex;
};

} // namespace Quor::Ferlo::EWS
