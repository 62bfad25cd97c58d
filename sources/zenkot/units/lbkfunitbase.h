#pragma once

#include "zenkot/bundleitem.h"
#include "zenkot/units/jiitemreader.h"
#include "zenkot/units/jipacketwriter.h"
#include "zenkot/units/qmutable.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <QVector>

#include <functional>

// Lets qobject_cast find the reader part of a gateway-side unit.
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIItemReader, "JIItemReader")

namespace Quor::Ferlo::Zenkot {

// Where a gateway-side unit's state items go instead of the request's own
// address: the (id, class id, tag) of another function unit.
struct LbkTarget
{
    qint32 id = 0;
    qint32 classId = 0;
    QString tag;

    friend bool operator==(const LbkTarget &a, const LbkTarget &b)
    {
        return a.id == b.id && a.classId == b.classId && a.tag == b.tag;
    }
};

using LbkActionSet = QSet<Action::Enum>;

// The device side of one function in process: holds the current value and
// answers every request addressed to it through its packet writer, as the
// device would, with an acknowledgement and (reply mode 0) state items that
// carry the value. The families (LbkFUnit<T> and the others) only supply the
// value, how a set item is read into it and how a payload is built from it.
//
// Replies are stamped in the future (acknowledgement delay, state delay); the
// writer, the gateway service, holds them until they are due.
//
// Reply modes: 0 acknowledgement then state items; 1 acknowledgement then
// feedback (the owner produces the device's reaction); 2 feedback only.
//
// Invariants: without a writer every item is ignored and nothing changes;
// a refused action (in the filter, or not a request) changes nothing and
// sends nothing. The writer is never owned. Lives on the thread of the
// gateway-side model; no locks.
class LbkFUnitBase : public QMutable, public JIItemReader
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIItemReader)

public:
    explicit LbkFUnitBase(QObject *parent = nullptr);
    ~LbkFUnitBase() override;

    // A new payload (count 0) holding the current value.
    virtual SynDataBase *data() const = 0;
    // Takes the value out of a set item's payload.
    virtual void set(const SynItem &item) = 0;
    // The reaction to a reset item. Kept apart from JIItemReader::reset,
    // which the routing calls on every reader when a connection ends and
    // which must not touch a simulated device's value.
    virtual void resetValue() = 0;

    void readSynItem(const SynItem &item) override;
    void readAckItem(const AckItem &item) override;

    JIPacketWriter *writer() const { return m_writer; }
    void setWriter(JIPacketWriter *writer);
    int replyMode() const { return m_replyMode; }
    void setReplyMode(int mode);
    qint64 replyDelay() const { return m_replyDelay; }
    void setReplyDelay(qint64 milliseconds);
    qint64 stateDelay() const { return m_stateDelay; }
    void setStateDelay(qint64 milliseconds);

    LbkActionSet actionFilter() const { return m_actionFilter; }
    void addActionFilter(const LbkActionSet &actions);
    // Given the filter itself, clears it.
    void removeActionFilter(const LbkActionSet &actions);

    // The owner's reaction to a handled request (reply modes 1 and 2), run
    // just before feedback is emitted: lighter than a connection, for owners
    // that make one per unit (a large project holds hundreds of thousands).
    using FeedbackHandler = std::function<void(Action::Enum action, const QUuid &requestId)>;
    void setFeedbackHandler(FeedbackHandler handler);

    QVector<LbkTarget> targets() const { return m_targets; }
    // Appends unless an equal entry is present.
    void addTarget(const LbkTarget &target);
    // Removes the first equal entry, if any.
    void removeTarget(const LbkTarget &target);

signals:
    // Reply modes 1 and 2: a handled request, for the owner to react to.
    void feedback(Quor::Ferlo::Zenkot::Action::Enum action, const QUuid &requestId);

protected:
    // The payload of a set item as P, or null (reported) when the item
    // carries none or one of another class.
    template<typename P>
    const P *setPayload(const SynItem &item) const
    {
        if (!item.data()) {
            reportMissingPayload();
            return nullptr;
        }
        return item.dataAs<P>();
    }

private:
    void reportMissingPayload() const;
    static void reportInvalidAction(Action::Enum action);
    void handled(Action::Enum action, const QUuid &requestId);

    JIPacketWriter *m_writer = nullptr;
    int m_replyMode = 0;
    LbkActionSet m_actionFilter;
    QVector<LbkTarget> m_targets;
    FeedbackHandler m_feedbackHandler;
    qint64 m_replyDelay = 300;
    qint64 m_stateDelay = 1200;
};

} // namespace Quor::Ferlo::Zenkot
