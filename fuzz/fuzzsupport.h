#pragma once

// What every fuzz target needs around Qt: silence, an application object, a
// JSON parse whose known leaks are not counted against the code under test,
// and a reader that takes an input apart field by field.
#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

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

// Timers, sockets and queued calls want an application object; one lives for
// the whole run, with Qt's messages dropped.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        silenceQtMessages();
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(app);
}

// Takes an input apart from the front. Past the end every field reads as
// zero and every byte string as empty, so a short input is still a whole
// (if plain) script and the harness needs no length checks of its own.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_at >= m_size; }
    size_t remaining() const { return m_size - m_at; }

    quint8 byte() { return atEnd() ? 0 : m_data[m_at++]; }
    quint16 word()
    {
        const quint16 high = byte();
        return quint16(high << 8 | byte());
    }
    bool flag() { return byte() & 1; }

    // Up to length bytes; fewer at the end.
    QByteArray bytes(size_t length)
    {
        const size_t taken = length < remaining() ? length : remaining();
        const QByteArray out(reinterpret_cast<const char *>(m_data + m_at), int(taken));
        m_at += taken;
        return out;
    }
    // A byte string whose length is the next byte.
    QByteArray shortBytes() { return bytes(byte()); }
    // Everything up to the separator (which is consumed) or the end.
    QByteArray until(const QByteArray &separator)
    {
        const QByteArray left = QByteArray::fromRawData(reinterpret_cast<const char *>(m_data + m_at), int(remaining()));
        const int end = left.indexOf(separator);
        if (end < 0)
            return bytes(remaining());
        const QByteArray out = bytes(size_t(end));
        m_at += size_t(separator.size());
        return out;
    }
    QByteArray rest() { return bytes(remaining()); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace FuzzSupport
