#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

class QNetworkReply;
class QNetworkRequest;
class QSettings;
class QSslSocket;

namespace Quor::Ferlo::Synchronizer {

// How TLS peers are checked, shared by every TLS client of the program.
//
// A peer is verified (QSslSocket::VerifyPeer, host name included) against the
// system's certificate authorities plus an optional extra CA file. Per host a
// trusted CA file or a pinned SHA-256 certificate fingerprint can be added,
// so site servers with certificates of their own still work. A host may be
// marked insecure explicitly: its certificate is then not checked at all, and
// every connection that relies on it logs a warning. Nothing is insecure by
// default.
class TlsPolicy
{
public:
    struct HostRule
    {
        QString caFile;             // extra trusted CA certificates (PEM) for this host
        QByteArray sha256Fingerprint; // pinned leaf certificate, raw or hexadecimal (colons allowed)
        bool insecure = false;      // no check at all (logged on every use)
    };

    TlsPolicy() = default;

    // Set (true) on a reply that watch() aborted because the peer's
    // certificate failed its host's pin: the reply's error says only "canceled".
    static constexpr const char *pinRefusedProperty = "pavikPinRefused";

    // Extra CA file (PEM) trusted for every host, on top of the system's.
    QString caFile() const { return m_caFile; }
    void setCaFile(const QString &path) { m_caFile = path; }

    void setHostRule(const QString &host, const HostRule &rule);
    HostRule hostRule(const QString &host) const;
    void removeHostRule(const QString &host);

    // The configuration for a connection to host, built on base (protocol,
    // ciphers, client certificate): CA certificates and peer verification are
    // always the policy's, whatever base says.
    QSslConfiguration configuration(const QString &host,
                                    const QSslConfiguration &base = QSslConfiguration::defaultConfiguration()) const;

    // Whether the handshake of host may go on despite errors: for an insecure
    // host (logs a warning) or when the peer's certificate matches the pin.
    bool acceptErrors(const QString &host, const QList<QSslError> &errors, const QSslCertificate &peer) const;
    // Whether an established encrypted session satisfies the pin (true without a pin).
    bool acceptPeer(const QString &host, const QSslCertificate &peer) const;

    // Installs the configuration on the socket and decides on the handshake
    // errors of host through the socket's sslErrors signal. Call before
    // connectToHostEncrypted; once encrypted, the owner checks acceptPeer
    // before it sends anything (a pin must match a valid chain too).
    void apply(QSslSocket *socket, const QString &host) const;

    // The same for an HTTP(S) request of QNetworkAccessManager: set() puts the
    // configuration of the URL's host on the request (a warning each time an
    // insecure host is asked for over https); watch() decides on the reply's
    // handshake errors and aborts the reply when an established session
    // fails the pin, before any data is taken from it.
    void set(QNetworkRequest *request) const;
    void watch(QNetworkReply *reply) const;

    // The policy kept in the settings, in the group "Tls":
    //   Tls/caFile                      extra CA file (PEM) trusted for every host
    //   Tls/Hosts/<host>/caFile         extra CA file (PEM) trusted for this host
    //   Tls/Hosts/<host>/sha256         pinned SHA-256 fingerprint of the host's certificate
    //   Tls/Hosts/<host>/insecure       true: the host's certificate is not checked (default false)
    // The settings' current group is left as it was.
    static TlsPolicy fromSettings(QSettings &settings);

    // Lower-case hexadecimal SHA-256 of a certificate in DER form.
    static QByteArray fingerprint(const QSslCertificate &certificate);

private:
    QString m_caFile;
    QHash<QString, HostRule> m_hosts;
};

} // namespace Quor::Ferlo::Synchronizer
