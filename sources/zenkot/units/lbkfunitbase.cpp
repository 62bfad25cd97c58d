/*
 * Carries the request handling shared by the value units: readSynItem checks the action, lets the
 * subclass change or read its value through set, resetValue and data, then acknowledges and
 * replies through the writer. The reply mode decides how much is sent: 0 gives the acknowledgement
 * and state items, 1 the acknowledgement alone, 2 nothing; in 1 and 2 the owner is told through
 * handled. Without a writer an item is dropped before the value is touched.
 */
#include "zenkot/units/lbkfunitbase.h"

#include "app/enumhelpers.h"

#include <QDebug>

namespace Quor::Ferlo::Zenkot {

namespace {

// A new address for a reply: id, class id and tag, never the request's path.
Address *replyAddress(qint32 id, qint32 classId, const QString &tag)
{
    auto *address = new Address(id, classId);
    address->tag = tag;
    return address;
}

} // namespace

LbkFUnitBase::LbkFUnitBase(QObject *parent) : QMutable(parent)
{
    // feedback may cross threads (queued connections) and be spied on.
    static const int actionType = qRegisterMetaType<Action::Enum>();
    Q_UNUSED(actionType)
}

LbkFUnitBase::~LbkFUnitBase() = default;

void LbkFUnitBase::setWriter(JIPacketWriter *writer)
{
    m_writer = writer;
}

void LbkFUnitBase::setFeedbackHandler(FeedbackHandler handler)
{
    m_feedbackHandler = std::move(handler);
}

void LbkFUnitBase::handled(Action::Enum action, const QUuid &requestId)
{
    if (m_feedbackHandler)
        m_feedbackHandler(action, requestId);
    emit feedback(action, requestId);
}

void LbkFUnitBase::setReplyMode(int mode)
{
    m_replyMode = mode;
}

void LbkFUnitBase::setReplyDelay(qint64 milliseconds)
{
    m_replyDelay = milliseconds;
}

void LbkFUnitBase::setStateDelay(qint64 milliseconds)
{
    m_stateDelay = milliseconds;
}

// Filtered actions are the refused ones: with set in the filter, a set item is logged, the value
// stays and no acknowledgement goes out.
void LbkFUnitBase::addActionFilter(const LbkActionSet &actions)
{
    m_actionFilter.unite(actions);
}

void LbkFUnitBase::removeActionFilter(const LbkActionSet &actions)
{
    // When the caller passes this very set, it is emptied directly instead of being changed while
    // it is read.
    if (&actions == &m_actionFilter) {
        m_actionFilter.clear();
        return;
    }
    m_actionFilter.subtract(actions);
}

void LbkFUnitBase::addTarget(const LbkTarget &target)
{
    if (!m_targets.contains(target))
        m_targets.append(target);
}

void LbkFUnitBase::removeTarget(const LbkTarget &target)
{
    const int at = m_targets.indexOf(target);
    if (at >= 0)
        m_targets.remove(at);
}

void LbkFUnitBase::reportInvalidAction(Action::Enum action)
{
    qCritical() << "invalid Action: " << enumValueToKey(action);
}

void LbkFUnitBase::reportMissingPayload() const
{
    qCritical() << "set without payload for class" << classId();
}

void LbkFUnitBase::readSynItem(const SynItem &item)
{
    if (!m_writer)
        return;
    const Action::Enum action = item.action;
    if (m_actionFilter.contains(action)) {
        reportInvalidAction(action);
        return;
    }

    bool report = false;
    switch (action) {
    case Action::set:
        set(item);
        // Emitted before data() is called below, so a directly connected receiver can still adjust
        // the value and the reply carries the adjusted one.
        emit changed(true);
        report = true;
        break;
    case Action::reset:
        resetValue();
        emit changed(true);
        report = true;
        break;
    case Action::get:
        report = true;
        break;
    case Action::run:
        break;
    default:
        reportInvalidAction(action);
        return;
    }
    // Only a state reply carries the value; made once, shared by every item.
    SynDataBase *payload = (report && m_replyMode == 0) ? data() : nullptr;
    // Keeps a reference for the whole call: the writer may delete a sent item at once, and the
    // payload must outlive it for the next target.
    QSharedDataPointer<SynDataBase> keepPayload(payload);

    const QUuid requestId = item.requestId();
    if (m_replyMode == 2) {
        handled(action, requestId);
        return;
    }

    const Address *request = item.address();
    const qint32 id = request ? request->id : 0;
    const qint32 cls = request ? request->classId : classId();
    const QString tag = request ? request->tag : QString();

    auto *ack = new AckItem(&requestId, m_replyDelay);
    ack->setAddress(replyAddress(id, cls, tag));
    m_writer->sendAck({ack});

    if (m_replyMode == 1) {
        handled(action, requestId);
        return;
    }

    const auto stateItem = [&](qint32 toId, qint32 toClass, const QString &toTag) {
        auto *state = new SynItem(&requestId, m_stateDelay);
        state->action = Action::state;
        state->setAddress(replyAddress(toId, toClass, toTag));
        state->setData(payload);
        return state;
    };
    // Without targets the requester gets the state; with targets it goes to them instead, in the
    // order added, so two targets mean one acknowledgement to the requester and two state items.
    if (m_targets.isEmpty()) {
        m_writer->send({stateItem(id, cls, tag)});
        return;
    }
    for (const LbkTarget &target : qAsConst(m_targets))
        m_writer->send({stateItem(target.id, target.classId, target.tag)});
}

void LbkFUnitBase::readAckItem(const AckItem &item)
{
    Q_UNUSED(item)
}

} // namespace Quor::Ferlo::Zenkot
