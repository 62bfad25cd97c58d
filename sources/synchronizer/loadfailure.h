#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace Quor::Ferlo::Synchronizer {

class TlsPolicy;

// Why a project could not be had, as the user and the log are told. The
// subject names what failed: a file path, an archive member, a server's
// address, a host or a setting. Travels from where the load failed (the
// archive reader, the gateway service, a client) to the UI session, inside
// the session's error reply as "cause" and "subject". SectionUnreadable
// fails nothing: the load goes on without that section and names it when
// it ends.
class LoadFailure
{
    Q_GADGET

public:
    enum Cause : int {
        None = 0,
        FileNotFound,       // subject: the path
        FileUnreadable,     // subject: the path
        NotAnArchive,       // the bytes are no project archive
        TooLarge,           // subject: the limit in bytes
        SectionDamaged,     // subject: the member, e.g. "engineries.json"
        WrongPassword,      // subject: the server or broker
        NoAnswer,           // subject: the server's address
        CertificateRefused, // subject: the host
        PinMismatch,        // subject: the host
        CloudBaseInvalid,   // subject: the setting, e.g. "Cloud/ProductionBase"
        NoProject,          // the server answered without the project; subject: the server
        SectionUnreadable,  // subject: the member, detail: the parser's reason; read as empty
    };
    Q_ENUM(Cause)

    LoadFailure() = default;
    LoadFailure(Cause cause, const QString &subject = QString(), const QString &detail = QString())
        : cause(cause)
        , subject(subject)
        , detail(detail)
    {
    }

    bool isNone() const { return cause == None; }
    bool operator==(const LoadFailure &other) const
    {
        return cause == other.cause && subject == other.subject && detail == other.detail;
    }

    // The line for the log, in English: "file not found: /data/x.kpz".
    QString describe() const;
    // The language-pack key of the user's text ("%1" is the subject, "%2"
    // the detail); null for None.
    const char *languageKey() const;
    // text (the log's line or the user's) with the subject and detail in place.
    QString filled(const QString &text) const;

    // Into and out of an error reply; a reply without a known "cause" reads
    // as None. The detail stays behind: no failure a reply carries has one.
    void writeTo(QJsonObject &reply) const;
    static LoadFailure readFrom(const QJsonObject &reply);

    // A failed HTTP download (a QNetworkReply::NetworkError) from host. A
    // refused handshake is a pin mismatch where policy pins the host.
    static LoadFailure ofHttpError(int code, const QString &host, const TlsPolicy &policy);
    // A failed broker request (a QMqttReply::MqttError) to host.
    static LoadFailure ofMqttError(int code, const QString &host, const TlsPolicy &policy);

    Cause cause = None;
    QString subject;
    QString detail;
};

} // namespace Quor::Ferlo::Synchronizer

Q_DECLARE_METATYPE(Quor::Ferlo::Synchronizer::LoadFailure)
