#pragma once

#include "app/genericsurface.h"
#include "zenkot/atomdata.h"
#include "zenkot/units/frlfunitbase.h"
#include "zenkot/units/storedrecords.h"

#include <QList>
#include <QMap>
#include <QSet>

namespace Quor::Ferlo::Zenkot {

// A unit that collects entries arriving one key at a time (the key comes
// from the address tag) into one list in key order. The list's quality is
// the union over the keys: one invalid key makes it invalid, one
// inconsistent key inconsistent, one key whose latest item was preliminary
// keeps it held. Keys are never removed; a reset empties only the published
// list, so the next item republishes every known entry.
template<typename K, typename E, int C>
class FRLKeyedFUnit : public FRLStoredFUnit<QList<E>, C>
{
public:
    const QMap<K, E> &values() const { return m_values; }
    const QSet<K> &inconsistentKeys() const { return m_inconsistentKeys; }
    const QSet<K> &preliminaryKeys() const { return m_preliminaryKeys; }
    const QSet<K> &invalidKeys() const { return m_invalidKeys; }
    // The tag of the last item taken (also when its payload held nothing to keep).
    const QString &lastTag() const { return m_lastTag; }

protected:
    void setLastTag(const QString &tag) { m_lastTag = tag; }

    // Everything after the key and the entry are known: the sender under the
    // tag, the key's flags, the entry, then the list with its quality.
    void merge(const K &key, const QString &tag, const E &entry, const QUuid &request, const QDateTime &time,
               const Auth::Sender *sender, ActionModes flags)
    {
        if (sender)
            this->channel()->setSenderValue(tag, sender->saveWithTimestamp(time));
        else
            this->channel()->removeSenderValue(tag);
        mark(m_inconsistentKeys, key, flags.testFlag(ActionMode::inconsistent));
        mark(m_preliminaryKeys, key, flags.testFlag(ActionMode::preliminary));
        mark(m_invalidKeys, key, flags.testFlag(ActionMode::invalid));
        m_values.insert(key, entry);
        this->channel()->store(request, time, m_values.values(), !m_inconsistentKeys.isEmpty(),
                               !m_preliminaryKeys.isEmpty(), !m_invalidKeys.isEmpty());
    }

private:
    static void mark(QSet<K> &set, const K &key, bool on)
    {
        if (on)
            set.insert(key);
        else
            set.remove(key);
    }

    QMap<K, E> m_values;
    QSet<K> m_inconsistentKeys;
    QSet<K> m_preliminaryKeys;
    QSet<K> m_invalidKeys;
    QString m_lastTag;
};

// The key of a keyed unit from an address tag.
inline bool toKey(const QString &tag, QString &key)
{
    key = tag;
    return true;
}

// A tag of at most one UTF-8 byte; an empty tag is the key 0.
inline bool toKey(const QString &tag, char &key)
{
    const QByteArray bytes = tag.toUtf8();
    if (bytes.size() > 1)
        return false;
    key = bytes.isEmpty() ? char(0) : bytes.at(0);
    return true;
}

// The entry of a keyed unit from the payload's value.
inline NamedValue makeKeyedEntry(const QString &key, const QJsonValue &value, bool invalid, const QDateTime &time)
{
    NamedValue entry;
    entry.name = key;
    entry.value = value;
    entry.invalid = invalid;
    entry.timestamp = time;
    return entry;
}

// Only what the surface has is taken (its signature is not copied); the
// flags stay shared with the payload.
inline GenericSurface makeKeyedEntry(char key, const QGenericSurface &surface, bool invalid, const QDateTime &time)
{
    GenericSurface entry;
    entry.signature = key;
    if (surface.hasFillColor())
        entry.fillColor = *surface.fillColor();
    if (surface.hasEdgeColor())
        entry.edgeColor = *surface.edgeColor();
    if (surface.hasUseLight())
        entry.useLight = surface.useLight();
    if (surface.hasWriteToDepth())
        entry.writeToDepth = surface.writeToDepth();
    entry.invalid = invalid;
    entry.timestamp = time;
    return entry;
}

// Values of type V (AtomData<V>) keyed by K and kept as entries E.
template<typename V, typename K, typename E, int C>
class FRLKeyedValFUnit : public FRLKeyedFUnit<K, E, C>
{
protected:
    void apply(const SynDataBase *payload, const QString &tag, const QUuid &request, const QDateTime &time,
               const Auth::Sender *sender, ActionModes flags) override
    {
        K key;
        // A tag that is no key is ignored without a message.
        if (!toKey(tag, key))
            return;
        this->setLastTag(tag);
        const AtomData<V> *data = this->template payloadAs<AtomData<V>>(payload);
        if (!data)
            return;
        const E entry = makeKeyedEntry(key, data->value, flags.testFlag(ActionMode::invalid), time);
        this->merge(key, tag, entry, request, time, sender, flags);
    }
};

} // namespace Quor::Ferlo::Zenkot
