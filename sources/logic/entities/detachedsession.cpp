#include "logic/entities/detachedsession.h"

#include "zenkot/bundleitem.h"

#include <QExplicitlySharedDataPointer>

namespace Quor::Ferlo::Logic::Entities {

DetachedSession *DetachedSession::instance()
{
    // Left alive at exit: a QML object may be destroyed after static
    // destructors have run.
    static DetachedSession *const session = new DetachedSession;
    return session;
}

void DetachedSession::handshake(int)
{
}

void DetachedSession::sendVariables(const QVector<Synchronizer::Variable> &, bool, bool)
{
}

void DetachedSession::upload(const QByteArray &, const QString &)
{
}

// Taken over and let go: an item nobody else holds goes at once.
void DetachedSession::send(const QVector<Zenkot::SynItem *> &items)
{
    for (Zenkot::SynItem *item : items)
        QExplicitlySharedDataPointer<Zenkot::SynItem> drop(item);
}

void DetachedSession::sendAck(const QVector<Zenkot::AckItem *> &acks)
{
    for (Zenkot::AckItem *ack : acks)
        QExplicitlySharedDataPointer<Zenkot::AckItem> drop(ack);
}

} // namespace Quor::Ferlo::Logic::Entities
