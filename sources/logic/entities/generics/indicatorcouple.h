#pragma once

#include "logic/entities/generics/genericcouple.h"
#include "zenkot/protocolenums.h"

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QSharedPointer>
#include <QTimer>

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

class HistoryCouple;
struct DemoJournalEntry;

// The demo side of an indicator, played as a site's controller would: each
// metric of the project with a value (its "template" as text, else a number
// that moves a little every minute), each alarm with a state (the first one
// raised from the start, the second coming and going, the others normal),
// the operator's accepts, resets and raises of an alarm, and, given the demo
// history, the journal records of the loggable metrics, of every alarm state
// and of every command, with a few hours of them written back at start.
class IndicatorCouple : public GGenericCouple<Bam::IndicatorAttributes, void>,
                        public Zenkot::JILbkGenericIndicator
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "IndicatorCouple";
    // How often the metrics move and the passing alarm is looked at.
    static constexpr int tickMs = 60000;
    // The passing alarm comes at tick passingComes of every passingPeriod
    // and goes at tick passingGoes.
    static constexpr int passingPeriod = 10;
    static constexpr int passingComes = 3;
    static constexpr int passingGoes = 6;
    // The history written back at start: this long, a metric record every
    // historyStepMinutes.
    static constexpr int historyHours = 4;
    static constexpr int historyStepMinutes = 15;

    // Draws the first value of a metric without a template (even: 42, odd:
    // 3.14) and each of its steps (modulo 5: -2 % to +2 %); null restores
    // the process-wide generator.
    using Draw = std::function<int()>;
    static void setDraw(Draw draw);

    IndicatorCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session,
                    const QSharedPointer<HistoryCouple> &history = {});

    QJsonValue metrics() const override { return m_metrics.value; }
    // The present states of the alarms: {name: state as it travels}.
    QJsonValue alarms() const override { return m_alarms.value; }

    // Starts the minutes of the controller.
    void start() override;

    // One state item per metric, tagged by its name (the template's text,
    // even when empty or numeric, else its present number), then one per
    // alarm with its present state.
    QVector<Zenkot::SynItem *> stateItems() override;

    // One step of the controller: the numbers move, the passing alarm comes
    // or goes. The couple's timer calls it every tickMs.
    void tick();

    Zenkot::AlertStatus::Enum alarmStatus(const QString &name) const;
    QJsonValue metricValue(const QString &name) const { return m_values.value(name); }

private:
    struct AlarmState
    {
        Zenkot::AlertStatus::Enum status = Zenkot::AlertStatus::Normal;
        QDateTime raised;
        quint32 count = 0;
    };

    QJsonObject stateJson(const AlarmState &state) const;
    void command(const Zenkot::SynItem &item);
    void raise(const QString &name, const QDateTime &time);
    void clear(const QString &name, const QDateTime &time);
    // The state of name, journalled; published (answering request, when
    // given) unless at is valid, a time in the past.
    void changeAlarm(const QString &name, Zenkot::AlertStatus::Enum status, const QDateTime &at,
                     const Auth::Sender *sender = nullptr, const QUuid *request = nullptr);
    void publishAlarm(const QString &name, const QUuid *request, const Auth::Sender *sender);
    void publishMetric(const QString &name);
    void writeHistory();
    void journal(const DemoJournalEntry &entry) const;
    void refreshAlarmsValue();

    Zenkot::LbkFUnit<QJsonValue> m_metrics;
    NoticingJsonFUnit m_alarms;
    QSharedPointer<HistoryCouple> m_history;
    QHash<QString, QJsonValue> m_values;
    QHash<QString, AlarmState> m_states;
    QStringList m_alarmNames;
    QString m_passing;
    int m_ticks = 0;
    QTimer m_timer;
};

} // namespace Quor::Ferlo::Logic::Entities
