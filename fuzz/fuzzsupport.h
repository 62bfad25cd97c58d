#pragma once

// What every fuzz target needs around Qt: silence and a JSON parse whose
// known leaks are not counted against the code under test.
#include <QByteArray>
#include <QJsonDocument>
#include <QtGlobal>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_WITH_LSAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define FUZZ_WITH_LSAN 1
#endif
#ifdef FUZZ_WITH_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace FuzzSupport {

// Drops every Qt message: the readers report each bad input, and the noise
// would hide the fuzzer's own output.
inline void silenceQtMessages()
{
    static const bool installed = (qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}), true);
    Q_UNUSED(installed);
}

// Qt 5.15's parser leaks what it built when it meets a syntax error (or a
// repeated key); that is Qt's leak, so parsing runs while this is alive.
struct QtLeaksNotCounted
{
#ifdef FUZZ_WITH_LSAN
    __lsan::ScopedDisabler disabler;
#endif
};

inline QJsonDocument parseJson(const QByteArray &bytes)
{
    QtLeaksNotCounted parsing;
    return QJsonDocument::fromJson(bytes);
}

} // namespace FuzzSupport
