/*
 * Builds the client side of an indicator: it registers the metric, alarm and chart units, keeps a
 * validity flag for each of the two lists, and prepares a chart manager per trendable metric. A
 * reported metric reaches onMetrics() through the unit's signal and goes on to the chart storage
 * under its name. Charts are requested through a manager, which hands itself to the storage as the
 * maker of the assistant.
 */
#include "logic/entities/generics/indicatorobject.h"

#include "bam/attributes/paramrecords.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/pendingsession.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

using C = Zenkot::ClassId;

// Index and flags are optional in the record: a missing flag reads as false, and a missing index
// gets the same value as a default-constructed MetricParams.
MetricParams::MetricParams(const Bam::MetricParams &record)
    : name(record.name)
    , index(record.index ? qlonglong(record.index->value) : 4294967295LL)
    , title(record.title)
    , color(record.color)
    , units(record.units)
    , valueTemplate(record.valueTemplate)
    , loggable(record.loggable && record.loggable->value)
    , trendable(record.trendable && record.trendable->value)
    , labelable(record.labelable && record.labelable->value)
{
}

// The indicator is the QObject parent and deletes the manager; the pointers kept here are borrowed
// from it.
MetricsAssistantMgr::MetricsAssistantMgr(IndicatorObject *owner, ChartAssistantStorage *storage, const QString &tag)
    : QObject(owner)
    , m_owner(owner)
    , m_session(owner->session())
    , m_storage(storage)
    , m_tag(tag)
{
}

ChartAssistant *MetricsAssistantMgr::assistant(QObject *requester)
{
    return m_storage->assistant(requester, this, m_tag);
}

ChartAssistant *MetricsAssistantMgr::createAssistant(QObject *parent)
{
    // No local history index: requests always go as items, tagged by metric.
    auto *chart = new ChartAssistantTmpl<DoubleDS>(parent, m_owner, -1, C::Indicator_Charts, m_tag);
    chart->setChartSource(new DoubleDS(chart, {ChartDSrcReader::DOUBLE, 2, QString()}));
    chart->setRawSource(new RawDBDataSource(chart));
    // The cast gives null when the session is of another type, and bind() is then called with
    // null.
    chart->bind(dynamic_cast<Synchronizer::PendingSession *>(m_session));
    return chart;
}

IndicatorObject::IndicatorObject(const Bam::Enginery *record, const Providers &providers,
                                 Synchronizer::IKiroManager *session)
    : GGenericObject(record, providers, session, C::Indicator)
{
    addUnit(m_metrics, C::Indicator_Metrics);
    addUnit(m_alarms, C::Indicator_Alarms);
    addUnit(m_charts, C::Indicator_Charts);
    // No command unit: valid until a list reports an invalid entry.
    for (int key : {int(C::Indicator_Metrics), int(C::Indicator_Alarms)}) {
        insertValidity(key);
        setValid(key, true);
    }
    // The direct connection runs the handler inside the signal, while lastTag() still names the
    // metric that has just changed. A queued call could find a later name there.
    connect(
        &m_metrics, &IStoredChannel::permanent, &m_metrics, [this](bool, const QDateTime &time) { onMetrics(time); },
        Qt::DirectConnection);
    connect(
        &m_alarms, &IStoredChannel::permanent, &m_alarms,
        [this] { setValid(C::Indicator_Alarms, m_alarms.storedValue()->isValid()); }, Qt::DirectConnection);
    for (const auto &metric : desc().metrics) {
        if (metric && metric->trendable && metric->trendable->value) {
            auto *manager = new MetricsAssistantMgr(this, &m_charts, metric->name);
            m_managers.push_back(manager);
        }
    }
    // Comes last, so the handlers and chart managers are in place before the first reports.
    subscribeFirst();
}

// The units are members, gone by the time a base destructor runs, so the users have to be dropped
// in this body.
IndicatorObject::~IndicatorObject()
{
    // Readers go before the units they name.
    dropUsers();
}

// Null entries are skipped, so a position here may differ from the one in the project's list.
std::vector<MetricParams> IndicatorObject::metricsParams() const
{
    std::vector<MetricParams> list;
    list.reserve(size_t(desc().metrics.size()));
    for (const auto &metric : desc().metrics) {
        if (metric)
            list.emplace_back(*metric);
    }
    return list;
}

std::vector<AlarmParams> IndicatorObject::alarmsParams() const
{
    std::vector<AlarmParams> list;
    list.reserve(size_t(desc().alarms.size()));
    for (const auto &alarm : desc().alarms) {
        if (alarm)
            list.emplace_back(*alarm);
    }
    return list;
}

void IndicatorObject::onMetrics(const QDateTime &time)
{
    const IStoredValueBase *stored = m_metrics.storedValue();
    // Validity is updated before the lookup, so it stays right even when the last tag has no
    // value.
    setValid(C::Indicator_Metrics, stored->isValid());
    const QString &name = m_metrics.lastTag();
    const auto found = m_metrics.values().constFind(name);
    if (found == m_metrics.values().constEnd())
        return;
    // Only numbers reach a chart, and only one that is open.
    m_charts.updateCurrent(found.value().value, !found.value().invalid, time, stored->isEmpty(), name);
}

} // namespace Quor::Ferlo::Logic::Entities
