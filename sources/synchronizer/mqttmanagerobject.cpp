/*
 * Delivers topic messages to local readers through a tree with one node per topic level. dispatch
 * walks the tree by way of route; a message whose path is missing is parked, and a later subscribe
 * arms the timer that runs processExtraData to route it again. The tree and the parked messages
 * are shared state under the recursive mutex, which the retry locks itself and other callers must
 * already hold.
 */
#include "synchronizer/mqttmanagerobject.h"

#include "synchronizer/itopicreader.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

namespace Quor::Ferlo::Synchronizer {

MQTTManagerObject::MQTTManagerObject(QObject *parent)
    : QObject(parent)
    , m_root(new TopicNode)
{
    // Each arming gives one retry; messages still without a path then wait for the next arming.
    m_timer.setSingleShot(true);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &MQTTManagerObject::processExtraData);
}

MQTTManagerObject::~MQTTManagerObject()
{
    // Members are destroyed in reverse order of declaration, so the tree and the parked messages
    // go before the timer. Cutting it off first leaves no timeout that could reach them.
    m_timer.stop();
    m_timer.disconnect();
}

void MQTTManagerObject::subscribe(const QString &topic, ITopicReader *reader)
{
    TopicNode *node = m_root.data();
    const QStringList levels = topic.split(QLatin1Char('/'));
    for (const QString &level : levels) {
        auto child = node->children.constFind(level);
        if (child != node->children.constEnd()) {
            node->reader = nullptr;
            node = child->data();
        } else {
            QSharedPointer<TopicNode> created(new TopicNode);
            node->children.insert(level, created);
            node = created.data();
        }
    }
    node->reader = reader;
    if (!m_pendingData.isEmpty())
        armRetry();
}

void MQTTManagerObject::unsubscribe(const QString &topic)
{
    TopicNode *node = m_root.data();
    const QStringList levels = topic.split(QLatin1Char('/'));
    for (const QString &level : levels) {
        auto child = node->children.constFind(level);
        if (child == node->children.constEnd())
            return;
        node = child->data();
    }
    // The node itself stays, so later messages for this topic find their path and are dropped
    // rather than parked, unless a reader on a prefix takes them.
    node->reader = nullptr;
}

MQTTManagerObject::Route MQTTManagerObject::route(const QString &topic, const QByteArray &payload)
{
    const TopicNode *node = m_root.data();
    const QStringList levels = topic.split(QLatin1Char('/'));
    for (const QString &level : levels) {
        auto child = node->children.constFind(level);
        if (child == node->children.constEnd())
            return Route::Missing;
        node = child->data();
        // Testing after each step down makes the shortest prefix win: a reader on "a/b" gets
        // "a/b/c" with its full topic, even when "c" has no node.
        if (node->reader) {
            node->reader->readTopic(topic, payload, 0);
            return Route::Delivered;
        }
    }
    return Route::NoReader;
}

void MQTTManagerObject::dispatch(const QString &topic, const QByteArray &payload)
{
    if (route(topic, payload) == Route::Missing)
        if (m_pendingData.park(topic, payload, m_maxParkedPerKey, m_maxParkedTotal))
            armRetry(); // to report the drop
}

void MQTTManagerObject::setProjectId(int id)
{
    if (m_projectId != id)
        m_projectId = id;
}

void MQTTManagerObject::setParkingLimits(int perKey, int total)
{
    m_maxParkedPerKey = qMax(1, perKey);
    m_maxParkedTotal = qMax(1, total);
}

void MQTTManagerObject::armRetry()
{
    armFromAnyThread(m_timer);
}

void MQTTManagerObject::processExtraData()
{
    // Readers run inside this lock; since the mutex is recursive, one that locks it again on this
    // thread does not deadlock.
    QMutexLocker locker(&m_mutex);
    if (const int dropped = m_pendingData.takeDropped()) {
        qWarning().noquote() << QStringLiteral("parked topic messages dropped: %1 (at most %2 per topic, %3 in all)")
                                    .arg(dropped)
                                    .arg(m_maxParkedPerKey)
                                    .arg(m_maxParkedTotal);
    }
    // A message whose every level exists without a reader is dropped, as
    // dispatch drops it, so that it cannot stall the retries.
    m_pendingData.retry([this](const QString &topic, const QByteArray &payload) {
        return route(topic, payload) != Route::Missing;
    });
}

} // namespace Quor::Ferlo::Synchronizer
