#pragma once

#include "zenkot/units/qmutable.h"
#include "zenkot/units/storedvalue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <utility>

namespace Quor::Ferlo {

// The QObject through which one stored value reaches the rest of the client.
// It writes the value with its quality, holds a preliminary value until a
// final one confirms it or the hold interval runs out (then the value from
// before the first preliminary write returns), counts the acknowledged
// requests that wait for their final value, and keeps the sender object.
//
// Invariants: the hold timer id is -1 when idle, 0 after a failed start and
// positive while holding; the hold interval is within 100..10000 ms; the
// stored value's request-pending flag is set exactly while the pending set
// is not empty, except between a reset (which clears the flag and keeps the
// set) and the next accepted acknowledgement.
// Within one operation, updated comes before permanent, permanent before changed.
// The followers run at each permanent before its connected slots.
class IStoredChannel : public QMutable
{
    Q_OBJECT

public:
    // What the unit's owner does at each permanent: its own bookkeeping
    // (validity, its change signal), called before the signal's slots.
    using Follower = std::function<void(IStoredChannel &channel, bool permanent, const QDateTime &time)>;

    // value must outlive the channel (it is a member of the same unit).
    explicit IStoredChannel(IStoredValue *value);
    ~IStoredChannel() override;

    // Adds a follower after those added before. For the owner of the unit,
    // which outlives it: a follower costs no signal connection, which on a
    // large site weighs more than the unit itself.
    void follow(Follower follower);

    IStoredValue *storedValue() const { return m_storedValue; }

    // Clamped to 100..10000 ms; applies to the next hold.
    void setPermanentTimeout(int ms);
    int permanentTimeout() const { return m_holdInterval; }

    void setSender(const QJsonObject &sender);
    void setSenderValue(const QString &key, const QJsonValue &value);
    void removeSenderValue(const QString &key);
    QJsonObject sender() const { return m_sender; }

    // A typed write: stamp, value, then hold (preliminary) or release. T must
    // be the type of the channel's stored value.
    template<typename T>
    void store(const QUuid &request, const QDateTime &time, T value, bool inconsistent, bool preliminary, bool invalid)
    {
        auto *typed = static_cast<StoredValue<T> *>(m_storedValue);
        Q_ASSERT(dynamic_cast<StoredValue<T> *>(m_storedValue));
        if (preliminary)
            typed->pushHistory();
        typed->setStamp(time, !invalid, inconsistent);
        typed->value = std::move(value);
        if (preliminary)
            hold(time);
        else
            releaseRequest(request, time);
    }

    // After a preliminary write: refresh, (re)start the hold timer, permanent(false).
    void hold(const QDateTime &time);
    // End the hold on history entry index (0 falls back, -1 keeps the value).
    void settle(const QDateTime &time, int index);
    // A final value arrived: settle on the current value, forget request.
    void releaseRequest(const QUuid &request, const QDateTime &time);
    // A null error: request accepted and pending; otherwise rejected.
    void registerAck(const QUuid &request, const QDateTime &time, const QByteArray &error);
    // Empty the stored value; the hold timer and pending ids are left alone.
    void resetValue(const QDateTime &time);

    bool isRequestPending(const QUuid &request) const { return m_pending.contains(request); }
    int pendingCount() const { return m_pending.size(); }
    bool isHolding() const { return m_holdTimer > 0; }

    virtual void initProps() {}
    virtual void updateProps() {}

signals:
    void permanent(bool permanent, const QDateTime &time);
    void senderChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // The followers, then the signal.
    void announcePermanent(bool permanent, const QDateTime &time);

    Follower m_follower;
    QSet<QUuid> m_pending;
    int m_holdTimer = -1;
    IStoredValue *m_storedValue;
    int m_holdInterval = 100;
    QJsonObject m_sender;
};

// A channel whose value and state QML binds to. Writing value hands it to
// the owner's setter; the cache changes only when a write reaches the value.
class IStoredChannelProp : public IStoredChannel
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "IStoredChannelProp")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY updated)
    Q_PROPERTY(Quor::Ferlo::StoreType::Enum state READ state NOTIFY updated)
    Q_PROPERTY(QJsonObject sender READ sender NOTIFY senderChanged)

public:
    using Setter = std::function<void(const QVariant &)>;

    explicit IStoredChannelProp(IStoredValue *value);
    ~IStoredChannelProp() override;

    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    StoreType::Enum state() const { return m_state; }
    void setSetter(Setter setter) { m_setter = std::move(setter); }

    void initProps() override;
    // Emits updated once when any cached property changed.
    void updateProps() override;

signals:
    void updated();

protected:
    // Refreshes every cached property; true when any of them changed.
    virtual bool refreshProps();
    bool updateValueProp();
    bool updateStateProp();

private:
    Setter m_setter;
    QVariant m_value;
    StoreType::Enum m_state = StoreType::IsEmpty;
};

// Adds isInconsistent for the few channels whose controller reports it.
class IStoredChannelPropInc : public IStoredChannelProp
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "IStoredChannelPropInc")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(bool isInconsistent READ isInconsistent NOTIFY updated)

public:
    explicit IStoredChannelPropInc(IStoredValue *value);

    bool isInconsistent() const { return m_inconsistent; }

    void initProps() override;

protected:
    bool refreshProps() override;
    bool updateInconsistentProp();

private:
    bool m_inconsistent = false;
};

// A channel that carries its own stored value (the bus unit holds three).
template<typename T>
class StoredChannel : public IStoredChannel
{
public:
    StoredChannel() : IStoredChannel(&m_value) {}
    ~StoredChannel() override = default;

    StoredValue<T> &stored() { return m_value; }
    const StoredValue<T> &stored() const { return m_value; }

private:
    StoredValue<T> m_value;
};

// The channel class a unit of channel type C derives from.
template<int C>
struct StoredChannelBaseOf;
template<>
struct StoredChannelBaseOf<StoredChannelPlain>
{
    using Type = IStoredChannel;
};
template<>
struct StoredChannelBaseOf<StoredChannelProp>
{
    using Type = IStoredChannelProp;
};
template<>
struct StoredChannelBaseOf<StoredChannelPropInc>
{
    using Type = IStoredChannelPropInc;
};

} // namespace Quor::Ferlo
