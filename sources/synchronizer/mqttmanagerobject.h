#pragma once

#include "synchronizer/parkingqueue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace Quor::Ferlo::Synchronizer {

class ITopicReader;

// One level of the topic tree.
struct TopicNode
{
    ITopicReader *reader = nullptr; // not owned
    QMap<QString, QSharedPointer<TopicNode>> children;
};

// Routes named topic messages relayed by the peer to local readers registered
// on a tree of topic levels, and declares how subscriptions reach the peer.
//
// Invariants:
// - Topics split at '/' with empty levels kept; '+' and '#' are ordinary
//   level names. Nodes are created by subscribe and never removed.
// - A message goes to the first reader met on the way down from the root (the
//   root's own reader is never consulted), so a reader on a prefix receives
//   everything below it.
// - A message whose path does not exist yet is parked and retried 500 ms
//   after the next subscription (only then can its path appear, so a quiet
//   manager does not wake); one whose path exists without a reader is dropped. Parked
//   messages are bounded (maxParkedPerKey() per topic, maxParkedTotal() in
//   all); beyond that the oldest is dropped and the drops are reported as one
//   warning per retry.
//
// Threads: the recursive mutex guards the tree and the parked messages; the
// retry takes it itself, callers of subscribe, unsubscribe and dispatch hold
// it (mutex()). Readers are called with it held.
class MQTTManagerObject : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultMaxParkedPerKey = 64;
    static constexpr int defaultMaxParkedTotal = 10000;

    explicit MQTTManagerObject(QObject *parent = nullptr);
    ~MQTTManagerObject() override;

    QRecursiveMutex *mutex() { return &m_mutex; }

    // Creates the missing levels; passing through an existing level clears
    // that level's reader. The last level's reader becomes reader.
    void subscribe(const QString &topic, ITopicReader *reader);
    // Clears the reader of the topic's node; a path not in the tree is ignored.
    void unsubscribe(const QString &topic);
    void dispatch(const QString &topic, const QByteArray &payload);

    // Asks the peer to subscribe or unsubscribe the topics.
    virtual void subscribeRemote(const QStringList &topics) = 0;
    virtual void unsubscribeRemote(const QStringList &topics) = 0;

    int projectId() const { return m_projectId; }
    void setProjectId(int id);

    int maxParkedPerKey() const { return m_maxParkedPerKey; }
    int maxParkedTotal() const { return m_maxParkedTotal; }
    // Values below 1 are taken as 1.
    void setParkingLimits(int perKey, int total);
    int parkedCount() const { return m_pendingData.size(); }

public slots:
    // The retry of parked messages, 500 ms after it was armed.
    void processExtraData();

public:
    bool retryArmed() const { return m_timer.isActive(); }

private:
    enum class Route { Delivered, Missing, NoReader };
    Route route(const QString &topic, const QByteArray &payload);
    // Starts the retry unless it is pending (from any thread).
    void armRetry();

    QRecursiveMutex m_mutex;
    QTimer m_timer;
    ParkingQueue<QString, QByteArray> m_pendingData;
    int m_projectId = -1;
    QSharedPointer<TopicNode> m_root;

    int m_maxParkedPerKey = defaultMaxParkedPerKey;
    int m_maxParkedTotal = defaultMaxParkedTotal;
};

} // namespace Quor::Ferlo::Synchronizer
