#pragma once

#include <QHash>
#include <QList>
#include <QPair>

#include <utility>

class QTimer;

namespace Quor::Ferlo::Synchronizer {

// Starts the retry timer of a parking queue's owner from any thread (queued
// to the timer's own thread); a running timer is left as it is.
void armFromAnyThread(QTimer &timer);

// Entries that wait for a receiver, in arrival order, each under a key.
// Bounded: a key holds at most perKey entries and the queue at most total;
// beyond that the key's oldest entry, then the queue's oldest, is dropped and
// counted.
template<typename Key, typename Entry>
class ParkingQueue
{
public:
    int size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Forgets the entries; the drop count stays.
    void clear()
    {
        m_entries.clear();
        m_counts.clear();
    }
    // The entries dropped since the last call.
    int takeDropped() { return std::exchange(m_dropped, 0); }

    // True when parking it dropped an older entry.
    bool park(const Key &key, const Entry &entry, int perKey, int total)
    {
        const int droppedBefore = m_dropped;
        int &count = m_counts[key];
        if (count >= perKey) {
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->first == key) {
                    m_entries.erase(it);
                    --count;
                    ++m_dropped;
                    break;
                }
            }
        }
        m_entries.append(qMakePair(key, entry));
        ++count;
        while (m_entries.size() > total) {
            const Key oldKey = m_entries.takeFirst().first;
            if (--m_counts[oldKey] <= 0)
                m_counts.remove(oldKey);
            ++m_dropped;
        }
        return m_dropped != droppedBefore;
    }

    // Offers every entry to deliver(key, entry), which says whether it took
    // it. The entries are taken out first: deliver may park again, and what
    // it parks stays behind the older entries that were not taken.
    template<typename Deliver>
    void retry(Deliver &&deliver)
    {
        const QList<QPair<Key, Entry>> parked = std::move(m_entries);
        m_entries.clear();
        m_counts.clear();
        QList<QPair<Key, Entry>> staying;
        QHash<Key, int> stayingCounts;
        for (const auto &entry : parked) {
            if (!deliver(entry.first, entry.second)) {
                staying.append(entry);
                ++stayingCounts[entry.first];
            }
        }
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            stayingCounts[it.key()] += it.value();
        staying.append(m_entries);
        m_entries = std::move(staying);
        m_counts = std::move(stayingCounts);
    }

private:
    QList<QPair<Key, Entry>> m_entries;
    QHash<Key, int> m_counts;
    int m_dropped = 0;
};

} // namespace Quor::Ferlo::Synchronizer
