#pragma once

#include <QMutex>
#include <QString>
#include <QVector>

namespace TestSupport {

struct CapturedMessage
{
    QtMsgType type;
    QString text;
    QString category;
};

// Captures every Qt message while alive (on any thread) and restores the
// previous handler afterwards. Messages are also echoed to stderr unless quiet.
class MessageCapture
{
public:
    explicit MessageCapture(bool quiet = true);
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QVector<CapturedMessage> messages() const;
    QStringList texts(QtMsgType type) const;
    // Number of messages of this type whose text equals text exactly.
    int count(QtMsgType type, const QString &text) const;
    int count(QtMsgType type) const;
    bool contains(QtMsgType type, const QString &text) const { return count(type, text) > 0; }
    // Messages whose text contains the fragment.
    int countContaining(QtMsgType type, const QString &fragment) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);

    mutable QMutex m_mutex;
    QVector<CapturedMessage> m_messages;
    QtMessageHandler m_previous = nullptr;
    MessageCapture *m_outer = nullptr;
    bool m_quiet;
};

// The text a message is shown with when a plain QString is streamed into a
// logger: between double quotes, with quotes and backslashes escaped.
QString quoted(const QString &text);

} // namespace TestSupport
