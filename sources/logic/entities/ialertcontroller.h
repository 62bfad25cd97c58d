#pragma once

#include <QDateTime>
#include <QString>

namespace Quor::Ferlo::Logic {

namespace Entities {
class IAlertNode;
}

// The receiver of alert messages behind one QML bar (events or alarms): adds
// and removes messages, starts and stops the alarm sound. Every operation
// names the node that raised the message first. Not owned by the nodes.
class IAlertController
{
public:
    // text is shown as it is.
    virtual void addRawMessage(Entities::IAlertNode *node, const QString &id, bool isAlarmed, const QString &text,
                               const QDateTime &date, const QDateTime &eventDate) = 0;
    // text is a language-pack key.
    virtual void addKeyMessage(Entities::IAlertNode *node, const QString &id, bool isAlarmed, const QString &text,
                               const QDateTime &date, const QDateTime &eventDate) = 0;
    virtual void messageAccepted(Entities::IAlertNode *node, const QString &id) = 0;
    virtual void deleteMessage(Entities::IAlertNode *node, const QString &id) = 0;
    virtual void clear() = 0;

protected:
    ~IAlertController() = default;
};

} // namespace Quor::Ferlo::Logic
