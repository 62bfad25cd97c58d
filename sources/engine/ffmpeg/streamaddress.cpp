#include "engine/ffmpeg/streamaddress.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace Quor::Ferlo::Engine::FFmpeg {

const char streamProtocolWhitelist[] = "rtsp,rtsps,rtp,srtp,tcp,udp,tls";

namespace {

// FFmpeg takes the protocol from the text before the first ':'; text
// without such a prefix is a file name to it.
QString schemeOf(const QString &url)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(url);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

bool isAllowedStreamAddress(const QString &url, QString *reason)
{
    const QString scheme = schemeOf(url);
    static const QStringList allowed = QString::fromLatin1(streamProtocolWhitelist).split(QLatin1Char(','));
    if (!scheme.isEmpty() && allowed.contains(scheme))
        return true;
    if (reason) {
        *reason = scheme.isEmpty()
            ? QStringLiteral("the address names no protocol")
            : QStringLiteral("the protocol \"%1\" is not allowed").arg(scheme.left(32));
    }
    return false;
}

QString loggableStreamAddress(const QString &url)
{
    const QUrl parsed(url);
    const QString scheme = schemeOf(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return scheme.isEmpty() ? QStringLiteral("(no protocol)") : scheme + QStringLiteral(":…");
    QString text = parsed.scheme() + QStringLiteral("://") + parsed.host(QUrl::FullyEncoded);
    if (parsed.port() >= 0)
        text += QLatin1Char(':') + QString::number(parsed.port());
    return text;
}

QString withoutCredentials(const QString &text)
{
    // Greedy up to the last '@' of the word: passwords often hold an
    // unescaped '@' or '/'.
    static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)\\S*@"));
    static const QRegularExpression query(QStringLiteral("\\?\\S*"));
    QString result = text;
    result.replace(userInfo, QStringLiteral("\\1"));
    result.replace(query, QStringLiteral("?…"));
    return result;
}

} // namespace Quor::Ferlo::Engine::FFmpeg
