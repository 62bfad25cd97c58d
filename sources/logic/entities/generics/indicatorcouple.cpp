/*
 * Plays a site controller for one indicator in the demo. The constructor gives metrics and alarms
 * their first states, writes past records, and only then connects the timer and subscribes.
 * Afterwards two sources drive changes: tick() moves the numbers and the passing alarm, and
 * command() applies an operator's order. Every change of an alarm's state goes through
 * changeAlarm(), which updates m_states, rebuilds the unit's value, journals, and publishes if the
 * change is a present one. The source of random draws is shared by all indicators of the process.
 */
#include "logic/entities/generics/indicatorcouple.h"

#include "app/enumhelpers.h"
#include "bam/attributes/paramrecords.h"
#include "logic/entities/historycouple.h"
#include "logic/entities/loopback/historylbkresource.h"
#include "system/conversions.h"
#include "zenkot/alarm.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"

#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using Status = Zenkot::AlertStatus;

// The replaceable draw function and the mutex that guards it, kept together so neither is used
// without the other.
struct DrawSource
{
    QMutex mutex;
    IndicatorCouple::Draw draw;
};

DrawSource &drawSource()
{
    // A function-local static is built on first use, so setDraw() works even when called during
    // the start-up of other statics.
    static DrawSource source;
    return source;
}

// Copies the function under the lock but calls it after release, so a draw that itself calls
// setDraw() does not deadlock. The absolute value matters because a C++ remainder keeps its sign:
// a draw of -3 would give -3 % 5 - 2, a step of -5 %, while 3 gives +1 %.
int draw()
{
    DrawSource &source = drawSource();
    IndicatorCouple::Draw chosen;
    {
        QMutexLocker lock(&source.mutex);
        chosen = source.draw;
    }
    return qAbs(chosen ? chosen() : System::randomValue());
}

QJsonValue firstValue()
{
    return draw() % 2 == 0 ? QJsonValue(42) : QJsonValue(3.14);
}

// One step of a number: -2 % to +2 %, kept to two decimals.
QJsonValue stepped(const QJsonValue &value)
{
    const double percent = double(draw() % 5 - 2);
    // Multiplying by 100 + percent applies the step and shifts two decimals at once, so rounding
    // and dividing by 100 leaves two. From 42 with a draw of 4: percent 2, 42 * 102 = 4284, result
    // 42.84. Small values can stand still: 0.2 * 102 = 20.4 rounds to 20, which is 0.2 again.
    return std::round(value.toDouble() * (100.0 + percent)) / 100.0;
}

// A flag the project leaves out is a null pointer and counts as false. The const reference lets
// the value be read without detaching the shared data.
bool isTrue(const QSharedDataPointer<QValueShell<bool>> &flag)
{
    return flag && flag->value;
}

} // namespace

// Takes effect from the next draw in every indicator; a draw that has already copied the old
// function still finishes with it.
void IndicatorCouple::setDraw(Draw draw)
{
    DrawSource &source = drawSource();
    QMutexLocker lock(&source.mutex);
    source.draw = std::move(draw);
}

IndicatorCouple::IndicatorCouple(const Bam::Enginery *record, const Providers &providers,
                                 Synchronizer::IKiroManager *session, const QSharedPointer<HistoryCouple> &history)
    : GGenericCouple(record, providers, session, C::Indicator), m_history(history)
{
    m_metrics.addActionFilter({Zenkot::Action::set, Zenkot::Action::reset});
    m_metrics.setReplyMode(2);
    // Commands about an alarm: acknowledged, then answered with its state.
    m_alarms.addActionFilter({Zenkot::Action::reset});
    m_alarms.setReplyMode(1);
    m_alarms.setNotice([this](const Zenkot::SynItem &item) { command(item); }, false);
    addUnit(m_metrics, C::Indicator_Metrics);
    addUnit(m_alarms, C::Indicator_Alarms);

    const Bam::IndicatorAttributes &attributes = desc();
    // Metrics with a template get no entry in m_values, and that absence is what makes tick() and
    // writeHistory() pass them over. One draw is used per metric without a template, in project
    // order.
    for (const auto &metric : attributes.metrics) {
        if (metric && metric->valueTemplate.isNull())
            m_values.insert(metric->name, firstValue());
    }
    // The first confirmable alarm is held from the start, the first other
    // one comes and goes.
    QString held;
    for (const auto &alarm : attributes.alarms) {
        // A repeated name is dropped, so m_alarmNames holds each name once in project order and
        // the first description decides whether it can be held.
        if (!alarm || m_alarmNames.contains(alarm->name))
            continue;
        m_alarmNames.append(alarm->name);
        m_states.insert(alarm->name, AlarmState());
        if (held.isNull() && isTrue(alarm->confirmable))
            held = alarm->name;
    }
    // With no confirmable alarm the first one is held instead. For A (not confirmable), B
    // (confirmable) and C, B is held and A is the passing one.
    if (held.isNull() && !m_alarmNames.isEmpty())
        held = m_alarmNames.first();
    // With a single alarm nothing is found here; m_passing stays null, and tick() and
    // writeHistory() then leave alarms alone.
    for (const QString &name : qAsConst(m_alarmNames)) {
        if (name != held) {
            m_passing = name;
            break;
        }
    }
    // Needs m_values and m_passing, so it comes after both are settled. The held alarm is raised
    // next with a time in the past: it is journalled but not published, and stateItems() reports
    // it.
    writeHistory();
    if (!held.isNull())
        changeAlarm(held, Status::Alarmed, QDateTime::currentDateTime().addSecs(-25 * 60));
    // Without alarms changeAlarm() has not run, and this call is what gives the unit an empty
    // object as its value.
    refreshAlarmsValue();

    // As a child the timer follows the couple to another thread. Being a member too, it is
    // destroyed before the QObject base and leaves the child list by itself, so it is not deleted
    // twice.
    m_timer.setParent(this);
    m_timer.setInterval(tickMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    subscribeFirst();
}

// A second call leaves a running timer as it is, since restarting would push the next tick back.
// The first tick comes a full interval after the start.
void IndicatorCouple::start()
{
    if (!m_timer.isActive())
        m_timer.start();
}

// Allocates fresh items on each call and keeps no pointer to them. Templated metrics are sent from
// here alone, as tick() does not publish them.
QVector<Zenkot::SynItem *> IndicatorCouple::stateItems()
{
    QVector<Zenkot::SynItem *> items;
    for (const auto &metric : desc().metrics) {
        if (!metric)
            continue;
        // A template given, even an empty one, is shown as it is.
        const QJsonValue value =
            metric->valueTemplate.isNull() ? m_values.value(metric->name) : QJsonValue(metric->valueTemplate);
        items.append(Zenkot::makeStateItem<QJsonValue>(value, taggedAddress(C::Indicator_Metrics, metric->name, false)));
    }
    for (const QString &name : qAsConst(m_alarmNames)) {
        auto *payload = new Zenkot::AlertStateData;
        payload->value = Zenkot::AlertStateValue::create(stateJson(m_states.value(name)));
        auto *item = new Zenkot::SynItem(nullptr, qint64(0));
        item->action = Zenkot::Action::state;
        item->setAddress(taggedAddress(C::Indicator_Alarms, name, false));
        item->setData(payload);
        items.append(item);
    }
    return items;
}

void IndicatorCouple::tick()
{
    for (const auto &metric : desc().metrics) {
        if (!metric || !m_values.contains(metric->name))
            continue;
        m_values.insert(metric->name, stepped(m_values.value(metric->name)));
        publishMetric(metric->name);
        if (isTrue(metric->loggable)) {
            DemoJournalEntry entry;
            entry.classId = C::Indicator_Metrics;
            entry.tag = metric->name;
            entry.eventType = 1;
            entry.value = m_values.value(metric->name);
            journal(entry);
        }
    }
    // The counter runs 1 to 9, then 0. The passing alarm is raised at the 3rd tick and cleared at
    // the 6th, then again at the 13th and 16th.
    m_ticks = (m_ticks + 1) % passingPeriod;
    if (m_passing.isNull())
        return;
    if (m_ticks == passingComes)
        raise(m_passing, QDateTime());
    else if (m_ticks == passingGoes)
        clear(m_passing, QDateTime());
}

// An unknown name reads as Normal; value() returns a default state without adding an entry.
Zenkot::AlertStatus::Enum IndicatorCouple::alarmStatus(const QString &name) const
{
    return m_states.value(name).status;
}

QJsonObject IndicatorCouple::stateJson(const AlarmState &state) const
{
    Zenkot::AlertStateValue value;
    value.status = state.status;
    // A Normal state travels without alarm details, although raised and count stay in m_states and
    // the count goes on from there at the next raise.
    if (state.status != Status::Normal) {
        auto *alarm = new Zenkot::Alarm;
        alarm->timestamp = state.raised;
        alarm->count = state.count;
        value.alarm = QSharedDataPointer<Zenkot::Alarm>(alarm);
    }
    return value.save();
}

// Applies an operator's order in three steps: journal the command, work out the next status, then
// answer with the state. The command is journalled even when it changes nothing.
void IndicatorCouple::command(const Zenkot::SynItem &item)
{
    const Zenkot::Address *address = item.address();
    const QString name = address ? address->tag : QString();
    const auto *payload = item.dataAs<Zenkot::EnumData<Zenkot::AlertCommand::Enum>>();
    // Unknown names must stop here, because changeAlarm() would create a state for them.
    if (!payload || !m_states.contains(name))
        return;
    const Zenkot::AlertCommand::Enum order = payload->value;

    DemoJournalEntry entry;
    entry.classId = C::Indicator_Alarms;
    entry.tag = name;
    entry.eventType = -1;
    entry.value = enumValueToKey(order);
    if (item.sender())
        entry.sender = QSharedDataPointer<Auth::Sender>(new Auth::Sender(*item.sender()));
    journal(entry);

    const Status::Enum status = m_states.value(name).status;
    Status::Enum next = status;
    switch (order) {
    case Zenkot::AlertCommand::Accept:
        // Accepting an alarm that is still up keeps it as Accepted; accepting one in Unaccepted
        // ends it. In Normal or Accepted the order changes nothing.
        if (status == Status::Alarmed)
            next = Status::Accepted;
        else if (status == Status::Unaccepted)
            next = Status::Normal;
        break;
    case Zenkot::AlertCommand::Reset:
        next = Status::Normal;
        break;
    case Zenkot::AlertCommand::Alarm:
        // Raises an Accepted alarm again, with a new time and a higher count. One already Alarmed
        // keeps both, since next then equals status.
        next = Status::Alarmed;
        break;
    }
    // The state answers the command, changed or not.
    const QUuid request = item.requestId();
    if (next != status)
        changeAlarm(name, next, QDateTime(), item.sender(), &request);
    else
        publishAlarm(name, &request, item.sender());
}

// An Accepted alarm is left alone, so a tick does not undo the operator's accept, and one already
// up is not counted twice.
void IndicatorCouple::raise(const QString &name, const QDateTime &time)
{
    const Status::Enum status = m_states.value(name).status;
    if (status == Status::Normal || status == Status::Unaccepted)
        changeAlarm(name, Status::Alarmed, time);
}

// An alarm already Normal, for instance after an operator's Reset, gets no second record.
void IndicatorCouple::clear(const QString &name, const QDateTime &time)
{
    // Over, accepted or not: the demo leaves no missed alarm waiting in the
    // events bar.
    if (m_states.value(name).status != Status::Normal)
        changeAlarm(name, Status::Normal, time);
}

void IndicatorCouple::changeAlarm(const QString &name, Zenkot::AlertStatus::Enum status, const QDateTime &at,
                                  const Auth::Sender *sender, const QUuid *request)
{
    // Creates the entry if it is missing, so callers pass names already known to m_states.
    AlarmState &state = m_states[name];
    const QDateTime time = at.isValid() ? at : QDateTime::currentDateTime();
    // Only a raise sets the time and the count; a later accept or clear keeps those of the raise
    // it belongs to.
    if (status == Status::Alarmed) {
        state.raised = time;
        ++state.count;
    }
    state.status = status;
    refreshAlarmsValue();

    DemoJournalEntry entry;
    entry.classId = C::Indicator_Alarms;
    entry.tag = name;
    entry.eventType = 2;
    entry.value = stateJson(state);
    // Takes at rather than time, so a present change leaves the record's time invalid, while a
    // past one carries its own moment.
    entry.time = at;
    if (sender)
        entry.sender = QSharedDataPointer<Auth::Sender>(new Auth::Sender(*sender));
    journal(entry);
    if (!at.isValid())
        publishAlarm(name, request, sender);
}

// Reads the state back from m_states, so it must run after the change is stored. A null request
// means that no command is being answered.
void IndicatorCouple::publishAlarm(const QString &name, const QUuid *request, const Auth::Sender *sender)
{
    auto *payload = new Zenkot::AlertStateData;
    payload->value = Zenkot::AlertStateValue::create(stateJson(m_states.value(name)));
    auto *item = new Zenkot::SynItem(request, qint64(40));
    item->action = Zenkot::Action::state;
    item->setAddress(taggedAddress(C::Indicator_Alarms, name, false));
    item->setData(payload);
    if (sender)
        item->setSender(new Auth::Sender(*sender));
    QVector<Zenkot::SynItem *> items{item};
    send(items);
}

void IndicatorCouple::publishMetric(const QString &name)
{
    QVector<Zenkot::SynItem *> items{
        Zenkot::makeStateItem<QJsonValue>(m_values.value(name), taggedAddress(C::Indicator_Metrics, name, false))};
    send(items);
}

void IndicatorCouple::writeHistory()
{
    // Leaving early also spares the draws and the passing alarm, whose count then stays 0; with a
    // history it is 1 once this has run.
    if (!m_history || !m_history->resource())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime from = now.addSecs(-historyHours * 3600);
    // The loggable numbers, a quarter apart, walking back from their present values.
    for (const auto &metric : desc().metrics) {
        if (!metric || !isTrue(metric->loggable) || !m_values.contains(metric->name))
            continue;
        QJsonValue value = m_values.value(metric->name);
        // Gives 16 records per metric, from 15 to 240 minutes ago, newest first. The steps are
        // taken on a local copy, so the present value in m_values is not moved.
        for (QDateTime at = now.addSecs(-historyStepMinutes * 60); at >= from;
             at = at.addSecs(-historyStepMinutes * 60)) {
            value = stepped(value);
            DemoJournalEntry entry;
            entry.classId = C::Indicator_Metrics;
            entry.tag = metric->name;
            entry.eventType = 1;
            entry.value = value;
            entry.time = at;
            journal(entry);
        }
    }
    // The passing alarm came three hours ago, the operator accepted it and it went.
    if (m_passing.isNull())
        return;
    const QSharedDataPointer<Auth::Sender> user = HistoryLbkResource::historyOperator();
    // Raised 180 minutes ago, accepted at 170 and gone at 155, all inside the four hours written
    // back. The accept record is built by hand because command() would stamp it with the present.
    // The alarm ends Normal, ready for tick() to raise.
    changeAlarm(m_passing, Status::Alarmed, now.addSecs(-180 * 60));
    DemoJournalEntry accept;
    accept.classId = C::Indicator_Alarms;
    accept.tag = m_passing;
    accept.eventType = -1;
    accept.value = enumValueToKey(Zenkot::AlertCommand::Accept);
    accept.time = now.addSecs(-170 * 60);
    accept.sender = user;
    journal(accept);
    changeAlarm(m_passing, Status::Accepted, accept.time, user.constData());
    changeAlarm(m_passing, Status::Normal, now.addSecs(-155 * 60));
}

// Callers leave engineryId unset; it is filled in on a copy here. Without a history the record is
// dropped.
void IndicatorCouple::journal(const DemoJournalEntry &entry) const
{
    if (!m_history || !m_history->resource())
        return;
    DemoJournalEntry own = entry;
    own.engineryId = id();
    m_history->resource()->addEntry(own);
}

// Rebuilds the whole object, Normal alarms included, so it must follow every change to m_states
// for alarms() to be current.
void IndicatorCouple::refreshAlarmsValue()
{
    QJsonObject states;
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
        states.insert(it.key(), stateJson(it.value()));
    m_alarms.value = states;
}

} // namespace Quor::Ferlo::Logic::Entities
