#pragma once

#include "logic/entities/alarmparams.h"
#include "logic/entities/generics/genericobject.h"
#include "logic/entities/history/chartassistant.h"
#include "zenkot/units/frlgroupalertfunit.h"

#include <QColor>
#include <QString>

#include <vector>

namespace Quor::Ferlo::Bam {
class MetricParams;
}

namespace Quor::Ferlo::Logic::Entities {

class IndicatorObject;

// One metric an indicator shows, as the project describes it. An unset
// index reads 4294967295 (the unsigned index widened), never -1.
class MetricParams
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "MetricParams")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qlonglong index MEMBER index CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(QString units MEMBER units CONSTANT)
    Q_PROPERTY(QString valueTemplate MEMBER valueTemplate CONSTANT)
    Q_PROPERTY(bool loggable MEMBER loggable CONSTANT)
    Q_PROPERTY(bool trendable MEMBER trendable CONSTANT)
    Q_PROPERTY(bool labelable MEMBER labelable CONSTANT)

public:
    MetricParams() = default;
    explicit MetricParams(const Bam::MetricParams &record);

    QString name;
    qlonglong index = 4294967295LL;
    QString title;
    QColor color;
    QString units;
    QString valueTemplate;
    bool loggable = false;
    bool trendable = false;
    bool labelable = false;
};

// The charts of one trendable metric: QML asks it for its own assistant,
// which requests the metric's history from the indicator's chart unit
// under the metric's name. A child of its indicator.
class MetricsAssistantMgr : public QObject, public IChartAssistantMgr
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "MetricsAssistantMgr")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IChartAssistantMgr)

public:
    MetricsAssistantMgr(IndicatorObject *owner, ChartAssistantStorage *storage, const QString &tag);

    // The requester owns what it gets; asked again, it gets the same one.
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartAssistant *assistant(QObject *requester) override;
    Q_INVOKABLE QString getTag() const { return m_tag; }
    ChartAssistant *createAssistant(QObject *parent) override;

private:
    EquipmentShell *m_owner;
    Synchronizer::IKiroManager *m_session;
    ChartAssistantStorage *m_storage;
    QString m_tag;
};

// A generic indicator: the named metrics and alarms its controller
// publishes, with the project's descriptions of both. It sends no commands;
// it is valid while neither list holds an invalid entry. Each trendable
// metric has a chart manager, and the live value of a charted numeric
// metric goes to its open chart.
class IndicatorObject : public GGenericObject<Bam::IndicatorAttributes, void>,
                        public Zenkot::JIFRLGenericIndicator,
                        public IAlarmsMapSource
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "IndicatorObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLGenericIndicator)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *metrics READ metrics CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *alarms READ alarms CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::MetricParams> metricsParams READ metricsParams CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::AlarmParams> alarmsParams READ alarmsParams CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::MetricsAssistantMgr *> assistantMgrs READ assistantMgrs
                   CONSTANT)

public:
    IndicatorObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~IndicatorObject() override;

    Zenkot::FRLNamedValuesFUnit *metrics() override { return &m_metrics; }
    Zenkot::FRLGroupAlertFUnit *alarms() override { return &m_alarms; }

    // Built from the project on every read, in its order.
    std::vector<MetricParams> metricsParams() const;
    std::vector<AlarmParams> alarmsParams() const override;
    Zenkot::FRLGroupAlertFUnit *alarmsUnit() override { return &m_alarms; }

    std::vector<MetricsAssistantMgr *> assistantMgrs() const { return m_managers; }
    ChartAssistantStorage *chartStorage() { return &m_charts; }

private:
    void onMetrics(const QDateTime &time);

    Zenkot::FRLNamedValuesFUnit m_metrics;
    Zenkot::FRLGroupAlertFUnit m_alarms;
    ChartAssistantStorage m_charts;
    std::vector<MetricsAssistantMgr *> m_managers;
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::MetricParams)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::MetricParams>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::AlarmParams>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::MetricsAssistantMgr *>)
