#pragma once

#include "ews/ewsrequests.h"

#include "app/enumhelpers.h"

// The frame every request builder shares.
namespace Quor::Ferlo::EWS::detail {

// Envelope of the version and header blocks, with a builder whose cursor is
// the body, inside the opened request element.
class RequestWriter
{
public:
    RequestWriter(ServerVersion::Enum version, quint16 timeZoneIndex, const QString &impersonation,
                  BodyOutElement::Enum request, const XML::AttributeList &attributes = {})
        : m_envelope(makeEnvelope(version, TimeZoneContext(timeZoneIndex), ExchangeImpersonation(impersonation))),
          m_cursor(m_envelope.body), m_builder(&m_envelope.document, &m_cursor)
    {
        m_builder.begin(QStringLiteral("m:") + enumValueToKey(request)).setAttributes(attributes);
    }

    XML::Builder &builder() { return m_builder; }

    SoapEnvelope finish()
    {
        m_builder.end();
        return m_envelope;
    }

private:
    SoapEnvelope m_envelope;
    QDomElement m_cursor;
    XML::Builder m_builder;
};

template<typename E>
QString key(E value)
{
    return enumValueToKey(value);
}

// "m:ItemShape" / "m:FolderShape" / "m:PersonaShape" with IdOnly and the extra fields.
void writeShape(XML::Builder &builder, ShapeType::Enum shape, const QStringList &fields);
// The paging view: from the start, no limit.
void writePagingView(XML::Builder &builder);
// name holding one empty child per id entry (written also for no entries).
void writeIds(XML::Builder &builder, const QString &name, const QString &child, const QJsonArray &ids);

} // namespace Quor::Ferlo::EWS::detail
