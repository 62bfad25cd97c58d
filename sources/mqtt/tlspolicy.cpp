/*
 * Turns per-host rules into SSL configurations and into decisions about handshakes. Both paths,
 * apply() for sockets and set() with watch() for network requests, build on configuration() and
 * leave errors to acceptErrors(). A pin needs two checks: acceptErrors() covers handshakes that
 * report errors, and acceptPeer() covers those that report none. watch() makes the second check
 * itself, whereas a socket's owner has to make it after apply(). The signal handlers work on
 * copies of the policy, so changing it later does not affect connections already set up.
 */
#include "mqtt/tlspolicy.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslSocket>

namespace Quor::Ferlo::Synchronizer {

namespace {

// Rules are stored and looked up under this key, so " Broker.Local " and "broker.local" share one
// rule.
QString hostKey(const QString &host)
{
    return host.trimmed().toLower();
}

void warnInsecure(const QString &host)
{
    qWarning().noquote() << "TLS: certificate of" << host << "is not checked (insecure host setting)";
}

QList<QSslCertificate> certificatesOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    // An unreadable file is not fatal: the connection goes on with the remaining authorities, and
    // a peer that needed this file then fails verification.
    if (certificates.isEmpty())
        qWarning().noquote() << "TLS: no CA certificate read from" << path;
    return certificates;
}

// A pin as lower-case hexadecimal, whether given raw or as hex with colons.
QByteArray normalisedPin(const QByteArray &pin)
{
    QByteArray text = pin.trimmed();
    // The length tells the two forms apart: a SHA-256 digest is 32 bytes raw, but 64 characters as
    // hexadecimal and 95 with colons between the bytes. "AB:CD:..." becomes "abcd...", the form
    // fingerprint() returns.
    if (text.size() == 32) // raw digest
        return text.toHex();
    text.replace(':', QByteArray());
    return text.toLower();
}

// Whether peer is the certificate the rule pins (false without a pin).
bool matchesPin(const TlsPolicy::HostRule &rule, const QSslCertificate &peer)
{
    // A null certificate, as when the peer sent none, must not count as a match.
    return !rule.sha256Fingerprint.isEmpty() && !peer.isNull()
        && TlsPolicy::fingerprint(peer) == normalisedPin(rule.sha256Fingerprint);
}

} // namespace

void TlsPolicy::setHostRule(const QString &host, const HostRule &rule)
{
    // Replaces the host's whole rule; to change one field, fetch the rule with hostRule(), edit it
    // and set it again.
    m_hosts.insert(hostKey(host), rule);
}

TlsPolicy::HostRule TlsPolicy::hostRule(const QString &host) const
{
    // A host without a rule gets a default HostRule: no extra CA file, no pin, and verification
    // on.
    return m_hosts.value(hostKey(host));
}

void TlsPolicy::removeHostRule(const QString &host)
{
    m_hosts.remove(hostKey(host));
}

QSslConfiguration TlsPolicy::configuration(const QString &host, const QSslConfiguration &base) const
{
    QSslConfiguration configuration = base;
    const HostRule rule = hostRule(host);
    // The system store is read once: each read parses every certificate
    // file of the system (about 0.1 s of CPU), and this runs per request.
    static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    QList<QSslCertificate> authorities = system;
    // The CA files are read anew on each call, unlike the system store, so a replaced file counts
    // from the next connection. Appending detaches the list from the static one, which stays as it
    // was.
    authorities += certificatesOf(m_caFile);
    authorities += certificatesOf(rule.caFile);
    configuration.setCaCertificates(authorities);
    configuration.setPeerVerifyMode(rule.insecure ? QSslSocket::VerifyNone : QSslSocket::VerifyPeer);
    return configuration;
}

QByteArray TlsPolicy::fingerprint(const QSslCertificate &certificate)
{
    return certificate.digest(QCryptographicHash::Sha256).toHex();
}

bool TlsPolicy::acceptErrors(const QString &host, const QList<QSslError> &errors, const QSslCertificate &peer) const
{
    const HostRule rule = hostRule(host);
    if (rule.insecure)
        return true; // warned about when the connection was set up
    // A matching pin accepts the whole error list, so a self-signed or expired certificate passes
    // if it is the pinned one.
    if (matchesPin(rule, peer))
        return true;
    // With a pin the chain's errors are expected; what failed is the pin.
    if (!rule.sha256Fingerprint.isEmpty()) {
        qWarning().noquote() << "TLS: certificate of" << host << "does not match the pinned fingerprint";
        return false;
    }
    for (const QSslError &error : errors)
        qWarning().noquote() << "TLS:" << host << error.errorString();
    return false;
}

bool TlsPolicy::acceptPeer(const QString &host, const QSslCertificate &peer) const
{
    // A valid chain raises no sslErrors, so a certificate from a known authority that differs from
    // the pinned one is noticed here and not in acceptErrors().
    const HostRule rule = hostRule(host);
    if (rule.insecure || rule.sha256Fingerprint.isEmpty())
        return true;
    if (matchesPin(rule, peer))
        return true;
    qWarning().noquote() << "TLS: certificate of" << host << "does not match the pinned fingerprint";
    return false;
}

void TlsPolicy::apply(QSslSocket *socket, const QString &host) const
{
    if (hostRule(host).insecure)
        warnInsecure(host);
    socket->setSslConfiguration(configuration(host, socket->sslConfiguration()));
    // Certificate names are checked against this host even if the socket connects by another name
    // or an IP address.
    socket->setPeerVerifyName(host);
    // The checks of one policy per socket: an earlier policy's go with its
    // context object, and connections of the socket's owner stay.
    static const QString contextName = QStringLiteral("pavik-tls-policy");
    // On the first call there is no such child, and deleting null does nothing.
    delete socket->findChild<QObject *>(contextName, Qt::FindDirectChildrenOnly);
    auto *context = new QObject(socket);
    context->setObjectName(contextName);
    const TlsPolicy policy = *this;
    // ignoreSslErrors() has to be called while the signal is being delivered, so this connection
    // must stay direct; a queued one would come after the handshake had failed.
    QObject::connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), context,
                     [socket, policy, host](const QList<QSslError> &errors) {
                         if (policy.acceptErrors(host, errors, socket->peerCertificate()))
                             socket->ignoreSslErrors();
                     });
}

void TlsPolicy::set(QNetworkRequest *request) const
{
    const QUrl url = request->url();
    const QString host = url.host(QUrl::FullyDecoded);
    // The scheme matters for the warning alone; the configuration below is set on plain http
    // requests too.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && hostRule(host).insecure)
        warnInsecure(host);
    request->setSslConfiguration(configuration(host, request->sslConfiguration()));
}

void TlsPolicy::watch(QNetworkReply *reply) const
{
    const QString host = reply->url().host(QUrl::FullyDecoded);
    const TlsPolicy policy = *this;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, policy, host](const QList<QSslError> &errors) {
        if (policy.acceptErrors(host, errors, reply->sslConfiguration().peerCertificate()))
            reply->ignoreSslErrors();
    });
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [reply, policy, host]() {
        if (!policy.acceptPeer(host, reply->sslConfiguration().peerCertificate())) {
            // Set before abort(), which emits finished() before it returns: slots of that signal
            // can then tell a refused pin from an ordinary cancellation.
            reply->setProperty(pinRefusedProperty, true);
            reply->abort();
        }
    });
}

TlsPolicy TlsPolicy::fromSettings(QSettings &settings)
{
    TlsPolicy policy;
    settings.beginGroup(QStringLiteral("Tls"));
    policy.setCaFile(settings.value(QStringLiteral("caFile")).toString());
    settings.beginGroup(QStringLiteral("Hosts"));
    const QStringList hosts = settings.childGroups();
    // The beginGroup() and endGroup() calls must stay paired, or the next host would be looked up
    // inside the previous one's group.
    for (const QString &host : hosts) {
        settings.beginGroup(host);
        HostRule rule;
        rule.caFile = settings.value(QStringLiteral("caFile")).toString();
        rule.sha256Fingerprint = settings.value(QStringLiteral("sha256")).toString().toLatin1();
        // INI text "true"/"1"; anything else keeps the host checked.
        const QString insecure = settings.value(QStringLiteral("insecure")).toString().trimmed();
        rule.insecure = insecure.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || insecure == QLatin1String("1");
        settings.endGroup();
        policy.setHostRule(host, rule);
    }
    settings.endGroup();
    settings.endGroup();
    return policy;
}

} // namespace Quor::Ferlo::Synchronizer
