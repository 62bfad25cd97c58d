#pragma once

#include "mqtt/tlspolicy.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QEventLoop;
class QMqttReply;
class QMqttSocket;
class QNetworkReply;

// One network request sent and waited for inside the call: a local event loop
// runs on the calling thread until the reply has finished. The thread's other
// events are delivered meanwhile, so callers must tolerate re-entry.
//
// TLS peers are always verified (TlsPolicy): against the system's certificate
// authorities plus what the settings add per host (a CA file, a pinned
// SHA-256 fingerprint, or an explicit, logged "insecure"). Without a policy
// argument the policy of the settings file is taken (requestTlsPolicy).
//
// Nothing of a request's URL user information, headers or body is logged;
// error texts returned or logged have URL user information removed.
namespace Quor::Ferlo::Bam {

// Transfer time-out of an HTTP request, time-out of an MQTT request and the
// pause after a failed download attempt, in milliseconds.
constexpr int httpTransferTimeoutMs = 5000;
constexpr int mqttRequestTimeoutMs = 2000;
constexpr int downloadRetryPauseMs = 71;

// Error codes of the downloads besides the network's own (0 is success).
enum DownloadError : int {
    DownloadAborted = -1,       // the published loop was exited from outside ("loop aborted by exit")
    DownloadFileNotWritten = -2, // the data arrived but the file could not be written
    DownloadPinRefused = -3,    // the server's certificate did not match its host's pinned fingerprint
};

// The TLS policy of the settings file "pavik.conf" (group "Tls", see
// TlsPolicy::fromSettings).
Synchronizer::TlsPolicy requestTlsPolicy();

// Credentials that answer the server's first authentication challenge of a
// request (Basic or NTLM; a "DOMAIN\user" name is passed as given). A second
// challenge within the same request is not answered: the request fails with
// AuthenticationRequiredError instead of trying again.
struct HttpCredentials
{
    QString user;
    QString password;
};

// What a blocking HTTP request saw of the reply besides its body.
struct HttpReplyInfo
{
    int status = 0;  // the HTTP status code, 0 when none arrived
    QUrl redirect;   // the target of a 3xx (never followed), without user information
    bool timedOut = false; // the whole request outlasted its deadline
};

// Sends a GET (body null) or a POST of body with the content type and its
// length (an empty, non-null body is a POST of length 0), with the raw headers
// given. The result is the reply body, or the UTF-8 text of the error; the
// error code (QNetworkReply::NetworkError, 0 for success) goes to *error when
// error is not null. With credentials the server's challenge is answered
// once (keep them out of the URL). A reply longer than maxReplyBytes (when
// positive) is aborted and fails with ProtocolFailure. A request still
// running after deadlineMs (when positive) in all is aborted and fails with
// TimeoutError, however steadily its bytes come. Redirects are not followed.
std::unique_ptr<QByteArray> blockingHttpRequest(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                                const QHash<QByteArray, QByteArray> *headers, int *error,
                                                const Synchronizer::TlsPolicy *policy = nullptr,
                                                const HttpCredentials *credentials = nullptr,
                                                qint64 maxReplyBytes = 0, int deadlineMs = 0,
                                                HttpReplyInfo *info = nullptr);

// Fetches a document in up to attempts attempts (at least one), pausing
// downloadRetryPauseMs after each failed one and logging it. With data the
// bytes go there and filePath is not used; otherwise they replace the file at
// filePath (written completely or not at all). While waiting, the address of
// the loop is kept in *loopHolder (when given): exit(-1) on it ends the call
// with "loop aborted by exit". The caller clears the holder after the call.
// Result: null on success, else the error text; *error (when given) receives
// 0, the network error code, or a DownloadError.
std::unique_ptr<QString> downloadOverHttp(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                          const QString &filePath, QEventLoop **loopHolder, unsigned int attempts,
                                          QByteArray *data, int *error = nullptr,
                                          const Synchronizer::TlsPolicy *policy = nullptr);

// The same through a one-shot broker request bound to socket (which takes the
// broker URL when it is not connected): the first message on one of the topic
// filters. The error codes are QMqttReply::MqttError values.
std::unique_ptr<QString> downloadOverMqtt(const QUrl &url, QMqttSocket *socket, const QStringList &topics,
                                          const QString &filePath, QEventLoop **loopHolder, unsigned int attempts,
                                          QByteArray *data, int *error = nullptr,
                                          const Synchronizer::TlsPolicy *policy = nullptr);

// The information line of a failed attempt: the local time (ISO 8601 with
// milliseconds), the reply's error text and ", err number:" with its code.
void logReplyFailure(const QNetworkReply *reply);
void logReplyFailure(const QMqttReply *reply);

// text with the user information (name, password) of every URL in it removed.
QString withoutUserInfo(const QString &text);

} // namespace Quor::Ferlo::Bam
