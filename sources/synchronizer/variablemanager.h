#pragma once

#include "synchronizer/parkingqueue.h"
#include "synchronizer/variable.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <QSet>
#include <QHash>
#include <QTimer>

#include <map>

namespace Quor::Ferlo::Zenkot {
class AckItem;
class JIItemReader;
class SynItem;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Synchronizer {

class IVariableProcessor;

// Routes received items and acknowledgements to the function unit registered
// under (entity id, class id) and received variables to the processor
// registered under their variable key. Data for a key nobody registered yet
// is parked and delivered by a flush 500 ms after a registration (the flush
// runs only then, or to report drops: a quiet manager does not wake).
//
// Invariants:
// - At most one reader per item key and one processor per variable key; the
//   first registration stays until removed. Readers and processors are not
//   owned.
// - Per item key and tag at most the last acknowledgement and the last item
//   are parked; a parked acknowledgement is delivered before the parked item.
// - Parked data is bounded: at most maxParkedPerKey() tags per item key and
//   variables per variable key, and maxParkedTotal() parked tag entries and
//   parked variables in all; beyond that the oldest is dropped and the drops
//   are reported as one warning per flush.
// - Parked variables are delivered in arrival order.
//
// Threads: one recursive mutex guards everything. The flush and the reset
// operations take it themselves; callers of the receive and registration
// operations hold it (mutex()). Deliveries run with it held, so a reader may
// call back into the manager.
class VariableManager : public QObject
{
    Q_OBJECT

public:
    using ItemKey = QPair<int, int>;

    static constexpr int defaultMaxParkedPerKey = 64;
    static constexpr int defaultMaxParkedTotal = 10000;

    explicit VariableManager(QObject *parent = nullptr);
    ~VariableManager() override;

    QRecursiveMutex *mutex() { return &m_mutex; }

    // Registers reader unless the key is held already; true when reader is
    // the key's reader now.
    bool insertReader(const ItemKey &key, Zenkot::JIItemReader *reader);
    void removeReader(const ItemKey &key);
    void insertProcessor(quint32 key, IVariableProcessor *processor);
    void removeProcessor(quint32 key);
    // What is registered under a key; null when nothing is.
    Zenkot::JIItemReader *reader(const ItemKey &key) const { return m_readers.value(key, nullptr); }
    IVariableProcessor *processor(quint32 key) const { return m_processors.value(key, nullptr); }

    // Items and acknowledgements without an address are ignored.
    void receiveSynItem(const Zenkot::SynItem &item);
    void receiveAckItem(const Zenkot::AckItem &ack);
    void receiveVariable(const Variable &variable);

    // Marks every registered variable key so that its next variable is initial.
    void resetInitial();
    // Resets every registered reader (in key order) and forgets the initial marks.
    void resetReaders();
    // Forgets every registration and everything parked.
    void clear();

    int maxParkedPerKey() const { return m_maxParkedPerKey; }
    int maxParkedTotal() const { return m_maxParkedTotal; }
    // Values below 1 are taken as 1.
    void setParkingLimits(int perKey, int total);

    // What is parked now: tag entries of items, and variables.
    int parkedItemCount() const;
    int parkedVariableCount() const;

    // (entityId << 8) + index in 32-bit unsigned arithmetic: the top 8 bits
    // of the entity id are lost and the index is added, not or-ed.
    static quint32 makeKey(int entityId, int index) { return (quint32(entityId) << 8) + quint32(index); }
    static int keyEntityId(quint32 key) { return int(key >> 8); }
    static int keyIndex(quint32 key) { return int(key & 0xFF); }

public slots:
    // The flush of parked data, 500 ms after it was armed.
    void processExtraMaps();

public:
    bool flushArmed() const { return m_timer.isActive(); }

private:
    struct Parked
    {
        QExplicitlySharedDataPointer<Zenkot::AckItem> ack;
        QExplicitlySharedDataPointer<Zenkot::SynItem> item;
        quint64 age = 0;
    };
    using TagMap = QMap<QString, Parked>;

    // Delivers the parked pair of tag under key (if any) and drops the key's
    // whole entry; called before a live delivery.
    void flushBeforeLive(const ItemKey &key, const QString &tag, Zenkot::JIItemReader *reader);
    // The reader registered under key, after flushBeforeLive; null when none.
    Zenkot::JIItemReader *liveReader(const ItemKey &key, const QString &tag);
    void deliverParked(Zenkot::JIItemReader *reader, const Parked &parked);
    Parked &parkSlot(const ItemKey &key, const QString &tag);
    // Removes and returns what is parked under key, with its ages.
    TagMap takeParked(const ItemKey &key);
    void deliverVariable(IVariableProcessor *processor, const Variable &variable);
    void reportDrops();
    // Starts the flush unless it is pending (from any thread).
    void armFlush();

    QRecursiveMutex m_mutex;
    QTimer m_timer;
    QMap<ItemKey, Zenkot::JIItemReader *> m_readers;
    QMap<ItemKey, TagMap> m_pendingItems;
    QSet<quint32> m_initialKeys;
    QMap<quint32, IVariableProcessor *> m_processors;
    ParkingQueue<quint32, Variable> m_pendingVariables;

    // Parking bookkeeping: the age of every parked tag entry, oldest first.
    std::map<quint64, QPair<ItemKey, QString>> m_itemAges;
    quint64 m_nextAge = 0;
    int m_maxParkedPerKey = defaultMaxParkedPerKey;
    int m_maxParkedTotal = defaultMaxParkedTotal;
    int m_droppedItems = 0;
};

} // namespace Quor::Ferlo::Synchronizer
