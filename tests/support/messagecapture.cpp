/*
 * Routes Qt's global message handler into the innermost living MessageCapture, which stores each
 * message under its mutex for the query methods. Captures can be nested, and the outer one
 * receives nothing until the inner one is gone. They must be destroyed in the reverse order of
 * their creation, since each puts back the handler and the capture it found.
 */
#include "support/messagecapture.h"

#include <QDebug>

#include <atomic>
#include <cstdio>

namespace TestSupport {

namespace {
std::atomic<MessageCapture *> current{nullptr};
}

MessageCapture::MessageCapture(bool quiet)
    : m_quiet(quiet)
{
    // Set before the handler is installed, so that the first message already finds its capture.
    m_outer = current.exchange(this);
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    current.store(m_outer);
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    MessageCapture *self = current.load();
    if (!self)
        return;
    {
        QMutexLocker lock(&self->m_mutex);
        // The category is copied into a string, as the context is valid only during this call.
        self->m_messages.append({type, text, QString::fromLatin1(context.category ? context.category : "")});
    }
    if (!self->m_quiet)
        std::fprintf(stderr, "[captured %d] %s\n", int(type), qPrintable(text));
}

QVector<CapturedMessage> MessageCapture::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QStringList MessageCapture::texts(QtMsgType type) const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const auto &m : m_messages)
        if (m.type == type)
            out << m.text;
    return out;
}

int MessageCapture::count(QtMsgType type, const QString &text) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const auto &m : m_messages)
        n += (m.type == type && m.text == text);
    return n;
}

int MessageCapture::count(QtMsgType type) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const auto &m : m_messages)
        n += (m.type == type);
    return n;
}

int MessageCapture::countContaining(QtMsgType type, const QString &fragment) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const auto &m : m_messages)
        n += (m.type == type && m.text.contains(fragment));
    return n;
}

void MessageCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
}

QString quoted(const QString &text)
{
    QString out;
    // The temporary QDebug ends with this statement, so its text is complete in out before the
    // check below.
    QDebug(&out) << text;
    // QDebug appends a space after the last item.
    if (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

} // namespace TestSupport
