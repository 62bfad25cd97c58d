/*
 * Keeps the handlers of the bookable resources in a multimap and passes calendar results and mode
 * changes on to them. Registration hands a handler the current mode, stores it and ties its entry
 * to the life of its object; releaseHandlers cuts those ties when the scheduler itself goes.
 */
#include "logic/entities/ieventsscheduler.h"

#include <algorithm>

namespace Quor::Ferlo::Logic::Entities {

void IEventsScheduler::registerHandler(const QUuid &resource, QObject *object)
{
    auto *handler = dynamic_cast<IEventsHandler *>(object);
    if (!handler)
        return;
    // Told before it is stored, so a handler in the map already has the current mode; false lets
    // it keep the events it holds.
    handler->setPrivateProcessing(usePrivateProcessing, false);
    handlers.insert(resource, handler);
    // Direct: the entries must be gone before anything polls again.
    m_handlerLinks << QObject::connect(
        object, &QObject::destroyed, [this, resource, handler]() { handlers.remove(resource, handler); });
}

void IEventsScheduler::notifyHandlers(const QUuid &resource, bool ok, const QJsonObject &ownEvents,
                                      const QJsonObject &roomEvents, const QSet<QString> &members)
{
    // A copy: a handler may unregister (or register) while it is told.
    const QList<IEventsHandler *> told = handlers.values(resource);
    for (IEventsHandler *handler : told)
        handler->updateEvents(ok, ownEvents, roomEvents, members);
}

QSet<QUuid> IEventsScheduler::handlerResources() const
{
    const QList<QUuid> keys = handlers.uniqueKeys();
    return QSet<QUuid>(keys.begin(), keys.end());
}

void IEventsScheduler::tellHandlers(bool dropEvents)
{
    QList<IEventsHandler *> distinct = handlers.values();
    std::sort(distinct.begin(), distinct.end());
    // std::unique drops only neighbouring equals, hence the sort: a handler registered for two
    // resources is told once.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (IEventsHandler *handler : distinct)
        handler->setPrivateProcessing(usePrivateProcessing, dropEvents);
}

void IEventsScheduler::releaseHandlers()
{
    for (const QMetaObject::Connection &link : qAsConst(m_handlerLinks))
        QObject::disconnect(link);
    m_handlerLinks.clear();
    handlers.clear();
}

} // namespace Quor::Ferlo::Logic::Entities
