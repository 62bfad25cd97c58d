#pragma once

#include <QString>

namespace Quor::Ferlo::Engine::FFmpeg {

// The only protocols FFmpeg may use for a camera address, nested opens
// included: the RTSP family and what it runs on.
extern const char streamProtocolWhitelist[];

// Whether the address names one of the whitelisted protocols. When not,
// reason (if given) says why, without the address's credentials.
bool isAllowedStreamAddress(const QString &url, QString *reason = nullptr);

// The address as it may be shown in the log: scheme, host and port only.
QString loggableStreamAddress(const QString &url);

// Free text (an FFmpeg message) with user names, passwords and query strings
// of any URL in it removed.
QString withoutCredentials(const QString &text);

} // namespace Quor::Ferlo::Engine::FFmpeg
