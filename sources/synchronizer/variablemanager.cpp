/*
 * Hands received items, acknowledgements and variables to whoever is registered for their key and
 * holds back the rest until a single-shot timer fires. Items go through liveReader(), which first
 * hands over what was parked for the same key and tag; without a reader they go into parkSlot().
 * m_pendingItems holds the parked data and m_itemAges the same entries by age, so a change to one
 * needs the matching change to the other. Registration arms the timer when something is parked,
 * and processExtraMaps() then retries the parked variables first and the parked items after them.
 */
#include "synchronizer/variablemanager.h"

#include "synchronizer/ivariableprocessor.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/jiitemreader.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

namespace Quor::Ferlo::Synchronizer {

VariableManager::VariableManager(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &VariableManager::processExtraMaps);
}

VariableManager::~VariableManager()
{
    m_timer.stop();
    m_timer.disconnect();
}

bool VariableManager::insertReader(const ItemKey &key, Zenkot::JIItemReader *reader)
{
    // One descent of the tree: a site registers some 300,000 readers.
    const auto place = m_readers.lowerBound(key);
    if (place != m_readers.end() && place.key() == key)
        return place.value() == reader;
    m_readers.insert(place, key, reader);
    if (!m_itemAges.empty())
        armFlush();
    return true;
}

void VariableManager::removeReader(const ItemKey &key)
{
    m_readers.remove(key);
}

void VariableManager::insertProcessor(quint32 key, IVariableProcessor *processor)
{
    if (m_processors.contains(key))
        return;
    // The mark makes the first variable after registration arrive with initial set; a repeated
    // registration returns above and does not set it again.
    m_initialKeys.insert(key);
    m_processors.insert(key, processor);
    if (!m_pendingVariables.isEmpty())
        armFlush();
}

void VariableManager::removeProcessor(quint32 key)
{
    if (!m_processors.contains(key))
        return;
    m_processors.remove(key);
    if (!m_initialKeys.isEmpty())
        m_initialKeys.remove(key);
}

void VariableManager::setParkingLimits(int perKey, int total)
{
    // The floor of 1 matters to parkSlot(): with 0 per key it would search an empty map for the
    // oldest tag, and with 0 in all it would trim away the slot it is about to return. Lowering a
    // limit trims nothing here; parkSlot() looks at the limits when it next runs.
    m_maxParkedPerKey = qMax(1, perKey);
    m_maxParkedTotal = qMax(1, total);
}

int VariableManager::parkedItemCount() const
{
    return int(m_itemAges.size());
}

int VariableManager::parkedVariableCount() const
{
    return m_pendingVariables.size();
}

void VariableManager::deliverParked(Zenkot::JIItemReader *reader, const Parked &parked)
{
    if (parked.ack)
        reader->readAckItem(*parked.ack);
    if (parked.item)
        reader->readSynItem(*parked.item);
}

VariableManager::TagMap VariableManager::takeParked(const ItemKey &key)
{
    const auto entry = m_pendingItems.find(key);
    if (entry == m_pendingItems.end())
        return {};
    const TagMap tags = *entry;
    m_pendingItems.erase(entry);
    // Each parked tag has one entry in m_itemAges; left behind, it would still count against the
    // total limit.
    for (const Parked &parked : tags)
        m_itemAges.erase(parked.age);
    return tags;
}

Zenkot::JIItemReader *VariableManager::liveReader(const ItemKey &key, const QString &tag)
{
    Zenkot::JIItemReader *reader = m_readers.value(key);
    if (reader && !m_pendingItems.isEmpty())
        flushBeforeLive(key, tag, reader);
    return reader;
}

void VariableManager::flushBeforeLive(const ItemKey &key, const QString &tag, Zenkot::JIItemReader *reader)
{
    // Taken out first: the reader may call back into the manager.
    const TagMap tags = takeParked(key);
    const auto parked = tags.constFind(tag);
    if (parked != tags.constEnd())
        deliverParked(reader, *parked);
}

// Returns the slot for key and tag with a fresh age, so a tag parked again counts as the newest.
// With a limit of 2 per key, a (age 0) and b (age 1) are parked; a again becomes age 2, and a new
// tag c then pushes out b. The reference is to be used at once, before the parked maps change
// again.
VariableManager::Parked &VariableManager::parkSlot(const ItemKey &key, const QString &tag)
{
    TagMap &tags = m_pendingItems[key];
    auto slot = tags.find(tag);
    if (slot != tags.end()) {
        m_itemAges.erase(slot->age);
    } else {
        if (tags.size() >= m_maxParkedPerKey) {
            // TagMap is ordered by tag, so finding the lowest age takes a scan.
            auto oldest = tags.begin();
            for (auto it = tags.begin(); it != tags.end(); ++it) {
                if (it->age < oldest->age)
                    oldest = it;
            }
            m_itemAges.erase(oldest->age);
            tags.erase(oldest);
            ++m_droppedItems;
            armFlush();
        }
        slot = tags.insert(tag, Parked());
    }
    slot->age = m_nextAge++;
    m_itemAges.emplace(slot->age, qMakePair(key, tag));

    while (int(m_itemAges.size()) > m_maxParkedTotal) {
        // Ages only grow and the map sorts by them, so its first entry is the oldest across all
        // keys. Key and tag are copied before the erase destroys them.
        const auto oldest = m_itemAges.begin();
        const ItemKey oldKey = oldest->second.first;
        const QString oldTag = oldest->second.second;
        m_itemAges.erase(oldest);
        auto oldEntry = m_pendingItems.find(oldKey);
        if (oldEntry != m_pendingItems.end()) {
            oldEntry->remove(oldTag);
            // An empty TagMap must not stay, since m_pendingItems.isEmpty() is read as nothing
            // parked.
            if (oldEntry->isEmpty())
                m_pendingItems.erase(oldEntry);
        }
        ++m_droppedItems;
        armFlush();
    }
    // The slot itself is the newest, so it survived the trimming; look it up
    // again since the trimming may have rebuilt the key's map.
    return m_pendingItems[key][tag];
}

void VariableManager::receiveSynItem(const Zenkot::SynItem &item)
{
    const Zenkot::Address *address = item.address();
    if (!address)
        return;
    const ItemKey key(address->id, address->classId);
    if (Zenkot::JIItemReader *reader = liveReader(key, address->tag)) {
        reader->readSynItem(item);
        return;
    }
    // An acknowledgement followed by one item leaves both parked; a second item leaves only
    // itself.
    Parked &slot = parkSlot(key, address->tag);
    // A newer item replaces the older one together with any acknowledgement
    // parked before it.
    if (slot.item)
        slot.ack.reset();
    slot.item = QExplicitlySharedDataPointer<Zenkot::SynItem>(new Zenkot::SynItem(item));
}

void VariableManager::receiveAckItem(const Zenkot::AckItem &ack)
{
    const Zenkot::Address *address = ack.address();
    if (!address)
        return;
    const ItemKey key(address->id, address->classId);
    if (Zenkot::JIItemReader *reader = liveReader(key, address->tag)) {
        reader->readAckItem(ack);
        return;
    }
    // An item parked first and an acknowledgement after it are both kept, and deliverParked()
    // hands over the acknowledgement first.
    Parked &slot = parkSlot(key, address->tag);
    // A newer acknowledgement replaces the older one together with any item
    // parked after it.
    if (slot.ack)
        slot.item.reset();
    slot.ack = QExplicitlySharedDataPointer<Zenkot::AckItem>(new Zenkot::AckItem(ack));
}

void VariableManager::deliverVariable(IVariableProcessor *processor, const Variable &variable)
{
    // remove() is true only when the mark was there, so one mark gives one initial delivery. It is
    // gone before process() runs, so a variable received for the same key from inside process() is
    // not initial.
    const bool initial = m_initialKeys.remove(variable.key());
    processor->process(variable, initial);
}

void VariableManager::receiveVariable(const Variable &variable)
{
    if (IVariableProcessor *processor = m_processors.value(variable.key())) {
        deliverVariable(processor, variable);
        return;
    }
    if (m_pendingVariables.park(variable.key(), variable, m_maxParkedPerKey, m_maxParkedTotal))
        armFlush();
}

void VariableManager::reportDrops()
{
    if (m_droppedItems > 0) {
        qWarning().noquote() << QStringLiteral("parked items dropped: %1 (at most %2 per key, %3 in all)")
                                    .arg(m_droppedItems)
                                    .arg(m_maxParkedPerKey)
                                    .arg(m_maxParkedTotal);
        m_droppedItems = 0;
    }
    if (const int dropped = m_pendingVariables.takeDropped()) {
        qWarning().noquote() << QStringLiteral("parked variables dropped: %1 (at most %2 per key, %3 in all)")
                                    .arg(dropped)
                                    .arg(m_maxParkedPerKey)
                                    .arg(m_maxParkedTotal);
    }
}

void VariableManager::armFlush()
{
    armFromAnyThread(m_timer);
}

void VariableManager::processExtraMaps()
{
    QMutexLocker locker(&m_mutex);
    reportDrops();

    if (!m_pendingVariables.isEmpty()) {
        m_pendingVariables.retry([this](quint32 key, const Variable &variable) {
            IVariableProcessor *processor = m_processors.value(key);
            if (processor)
                deliverVariable(processor, variable);
            // False tells the queue that nobody took the variable.
            return processor != nullptr;
        });
    }

    if (!m_pendingItems.isEmpty()) {
        // takeParked() erases from m_pendingItems, which would invalidate the iterator, so the
        // keys are collected first.
        QList<ItemKey> ready;
        for (auto it = m_pendingItems.cbegin(); it != m_pendingItems.cend(); ++it) {
            if (m_readers.contains(it.key()))
                ready.append(it.key());
        }
        for (const ItemKey &key : ready) {
            const TagMap tags = takeParked(key);
            for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
                // A reader may remove itself from inside a delivery; what it
                // did not get yet waits for the next registration.
                if (Zenkot::JIItemReader *reader = m_readers.value(key)) {
                    deliverParked(reader, *it);
                    continue;
                }
                // A delivery may have parked newer data under this key and tag; a slot already
                // filled keeps it, and the older pair is let go.
                Parked &slot = parkSlot(key, it.key());
                if (!slot.ack && !slot.item) {
                    slot.ack = it->ack;
                    slot.item = it->item;
                }
            }
        }
    }
}

void VariableManager::resetInitial()
{
    QMutexLocker locker(&m_mutex);
    for (auto it = m_processors.cbegin(); it != m_processors.cend(); ++it)
        m_initialKeys.insert(it.key());
}

void VariableManager::resetReaders()
{
    QMutexLocker locker(&m_mutex);
    // values() copies the pointers, so a reset that registers or removes readers does not disturb
    // the loop.
    const QList<Zenkot::JIItemReader *> snapshot = m_readers.values();
    for (Zenkot::JIItemReader *reader : snapshot)
        reader->reset();
    // From here on variables are delivered without initial until resetInitial() or a new
    // registration sets marks.
    m_initialKeys.clear();
}

void VariableManager::clear()
{
    QMutexLocker locker(&m_mutex);
    m_initialKeys.clear();
    m_processors.clear();
    m_pendingVariables.clear();
    m_readers.clear();
    // Emptied together with m_itemAges to keep the two in step. The drop count and an armed timer
    // stay, so a pending flush still reports earlier drops of items.
    m_pendingItems.clear();
    m_itemAges.clear();
}

} // namespace Quor::Ferlo::Synchronizer
