/*
 * Turns a failed load into a cause with a subject, and that into log text, a language key or JSON
 * fields. The HTTP and MQTT mappers pick the cause from an error code, with the host as subject;
 * the log text and the key are looked up in one table. Cause and subject can travel through a JSON
 * object, and reading them back accepts just the causes that table knows.
 */
#include "synchronizer/loadfailure.h"

#include "mqtt/qmqttreply.h"
#include "mqtt/tlspolicy.h"
#include "bam/requests/blockingrequests.h"

#include <QMetaEnum>
#include <QNetworkReply>

namespace Quor::Ferlo::Synchronizer {

namespace {

struct CauseText
{
    LoadFailure::Cause cause;
    const char *log;
    const char *key;
};

// One row per cause: the log's English and the language key.
const CauseText causeTexts[] = {
    {LoadFailure::FileNotFound, "file not found: %1", "loadFailureFileNotFound"},
    {LoadFailure::FileUnreadable, "file cannot be read: %1", "loadFailureFileUnreadable"},
    {LoadFailure::NotAnArchive, "not a project archive", "loadFailureNotAnArchive"},
    {LoadFailure::TooLarge, "the archive is larger than the limit of %1 bytes", "loadFailureTooLarge"},
    {LoadFailure::SectionDamaged, "section %1 is damaged", "loadFailureSectionDamaged"},
    {LoadFailure::WrongPassword, "wrong password for %1", "loadFailureWrongPassword"},
    {LoadFailure::NoAnswer, "no answer from the server %1", "loadFailureNoAnswer"},
    {LoadFailure::CertificateRefused, "the TLS certificate of %1 was refused", "loadFailureCertificateRefused"},
    {LoadFailure::PinMismatch, "the TLS certificate of %1 does not match its pinned fingerprint",
     "loadFailurePinMismatch"},
    {LoadFailure::CloudBaseInvalid, "the setting %1 is not an https address ending in /storage/",
     "loadFailureCloudBaseInvalid"},
    {LoadFailure::NoProject, "the server %1 has no such project", "loadFailureNoProject"},
    {LoadFailure::SectionUnreadable, "section %1 could not be read: %2", "loadFailureSectionUnreadable"},
};

// A cause without a row gives null: describe then returns an empty string, languageKey null, and
// readFrom no failure. A new cause therefore needs a row to be shown or read back.
const CauseText *textOf(LoadFailure::Cause cause)
{
    for (const CauseText &row : causeTexts) {
        if (row.cause == cause)
            return &row;
    }
    return nullptr;
}

// The error code does not say why the handshake failed, so the host's rule decides: a configured
// fingerprint makes it PinMismatch, none CertificateRefused.
LoadFailure handshakeFailure(const QString &host, const TlsPolicy &policy)
{
    const bool pinned = !policy.hostRule(host).sha256Fingerprint.isEmpty();
    return LoadFailure(pinned ? LoadFailure::PinMismatch : LoadFailure::CertificateRefused, host);
}

} // namespace

QString LoadFailure::describe() const
{
    const CauseText *row = textOf(cause);
    if (!row)
        return QString();
    return filled(QString::fromLatin1(row->log));
}

QString LoadFailure::filled(const QString &text) const
{
    // Both at once: a subject that holds "%2" stays as it is.
    if (text.contains(QLatin1String("%2")))
        return text.arg(subject, detail);
    // Text without a marker, such as "not a project archive", skips arg, which would warn about a
    // missing argument.
    return text.contains(QLatin1String("%1")) ? text.arg(subject) : text;
}

const char *LoadFailure::languageKey() const
{
    const CauseText *row = textOf(cause);
    return row ? row->key : nullptr;
}

void LoadFailure::writeTo(QJsonObject &reply) const
{
    if (isNone())
        return;
    // The cause travels as its enumerator's name, so renumbering the enum keeps replies readable,
    // while renaming an enumerator does not. The detail is not written.
    reply.insert(QStringLiteral("cause"), QLatin1String(QMetaEnum::fromType<Cause>().valueToKey(cause)));
    reply.insert(QStringLiteral("subject"), subject);
}

LoadFailure LoadFailure::readFrom(const QJsonObject &reply)
{
    bool ok = false;
    const QByteArray key = reply.value(QLatin1String("cause")).toString().toLatin1();
    // ok stays false for an empty key and is set false for an unknown name, so both end as no
    // failure.
    const int value = key.isEmpty() ? 0 : QMetaEnum::fromType<Cause>().keyToValue(key.constData(), &ok);
    if (!ok || !textOf(Cause(value)))
        return LoadFailure();
    return LoadFailure(Cause(value), reply.value(QLatin1String("subject")).toString());
}

LoadFailure LoadFailure::ofHttpError(int code, const QString &host, const TlsPolicy &policy)
{
    switch (code) {
    case QNetworkReply::NoError:
        return LoadFailure();
    case QNetworkReply::SslHandshakeFailedError:
        return handshakeFailure(host, policy);
    case Bam::DownloadPinRefused:
        // The policy aborted an established session whose certificate failed the pin.
        return LoadFailure(PinMismatch, host);
    case QNetworkReply::AuthenticationRequiredError:
        return LoadFailure(WrongPassword, host);
    // AuthenticationRequiredError (204) lies inside the first range below, 201 to 300, so it needs
    // its own case above. ContentNotFoundError (203) gives NoProject, while ConnectionRefusedError
    // (1) is in neither range and gives NoAnswer.
    default:
        // Content errors (4xx, 5xx) are answers: the server is there.
        if (code >= QNetworkReply::ContentAccessDenied && code < QNetworkReply::ProtocolUnknownError)
            return LoadFailure(NoProject, host);
        if (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError)
            return LoadFailure(NoProject, host);
        return LoadFailure(NoAnswer, host);
    }
}

LoadFailure LoadFailure::ofMqttError(int code, const QString &host, const TlsPolicy &policy)
{
    switch (code) {
    case QMqttReply::NoError:
        return LoadFailure();
    case QMqttReply::SslHandshakeFailedError:
        return handshakeFailure(host, policy);
    case QMqttReply::NotAuthorizedError:
        return LoadFailure(WrongPassword, host);
    // No MQTT code maps to NoProject; whatever is not a handshake or authorization error counts as
    // no answer.
    default:
        return LoadFailure(NoAnswer, host);
    }
}

} // namespace Quor::Ferlo::Synchronizer
