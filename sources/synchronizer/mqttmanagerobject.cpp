#include "synchronizer/mqttmanagerobject.h"

#include "synchronizer/itopicreader.h"

#include <QDebug>
#include <QMutexLocker>

namespace Quor::Ferlo::Synchronizer {

MQTTManagerObject::MQTTManagerObject(QObject *parent)
    : QObject(parent)
    , m_root(new TopicNode)
{
    connect(&m_timer, &QTimer::timeout, this, &MQTTManagerObject::processExtraData);
    m_timer.start(500);
}

MQTTManagerObject::~MQTTManagerObject()
{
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
        if (node->reader) {
            node->reader->readTopic(topic, payload, 0);
            return Route::Delivered;
        }
    }
    return Route::NoReader;
}

void MQTTManagerObject::park(const QString &topic, const QByteArray &payload)
{
    int &count = m_parkedPerTopic[topic];
    if (count >= m_maxParkedPerKey) {
        for (auto it = m_pendingData.begin(); it != m_pendingData.end(); ++it) {
            if (it->first == topic) {
                m_pendingData.erase(it);
                --count;
                ++m_dropped;
                break;
            }
        }
    }
    m_pendingData.append(qMakePair(topic, payload));
    ++count;
    while (m_pendingData.size() > m_maxParkedTotal) {
        const QString oldTopic = m_pendingData.takeFirst().first;
        if (--m_parkedPerTopic[oldTopic] <= 0)
            m_parkedPerTopic.remove(oldTopic);
        ++m_dropped;
    }
}

void MQTTManagerObject::dispatch(const QString &topic, const QByteArray &payload)
{
    if (route(topic, payload) == Route::Missing)
        park(topic, payload);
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

void MQTTManagerObject::processExtraData()
{
    QMutexLocker locker(&m_mutex);
    if (m_dropped > 0) {
        qWarning().noquote() << QStringLiteral("parked topic messages dropped: %1 (at most %2 per topic, %3 in all)")
                                    .arg(m_dropped)
                                    .arg(m_maxParkedPerKey)
                                    .arg(m_maxParkedTotal);
        m_dropped = 0;
    }
    if (m_pendingData.isEmpty())
        return;
    // Taken out first: a reader may dispatch again and park more messages,
    // which then stay behind the older ones.
    const QList<QPair<QString, QByteArray>> parked = std::move(m_pendingData);
    m_pendingData.clear();
    m_parkedPerTopic.clear();
    QList<QPair<QString, QByteArray>> staying;
    QHash<QString, int> stayingCounts;
    for (const auto &message : parked) {
        // A message whose every level exists without a reader is dropped, as
        // dispatch drops it, so that it cannot stall the retries.
        if (route(message.first, message.second) == Route::Missing) {
            staying.append(message);
            ++stayingCounts[message.first];
        }
    }
    for (auto it = m_parkedPerTopic.cbegin(); it != m_parkedPerTopic.cend(); ++it)
        stayingCounts[it.key()] += it.value();
    staying.append(m_pendingData);
    m_pendingData = std::move(staying);
    m_parkedPerTopic = std::move(stayingCounts);
}

} // namespace Quor::Ferlo::Synchronizer
