/*
 * Holds the time series behind the demo's charts, hands it to history jobs and publishes new
 * values. A timer tick calls autofillTick, and pushValue then stamps, stores and publishes a
 * sample; an EngLbkResource goes on to refresh its subscribed aggregates, which work out their sum
 * or mean from the last samples of their children. Series live in a SeriesStore shared with jobs
 * and aggregates, so they are touched under its mutex, and that lock is released before anything
 * is published. In the unit map, entry 0 names the history unit and entry 1 the unit of published
 * values.
 */
#include "logic/entities/loopback/loopbackresource.h"

#include "logic/entities/accessors.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/loopback/historyanswers.h"
#include "logic/entities/loopback/recordings.h"
#include "logic/entities/subgineryshell.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"


namespace Quor::Ferlo::Logic::Entities {

using namespace HistorySamples;

namespace {

// The payload of a published value of unit, null for units that publish nothing.
Zenkot::SynDataBase *payloadOf(int unit, quint32 value)
{
    // Lights travel as int, the other units as 16 bits, which hold temperatures in hundredths of a
    // kelvin (30 degrees Celsius is 30315); a larger value would lose its upper bits.
    switch (unit) {
    case Zenkot::ClassId::Lighting_Power:
    case Zenkot::ClassId::SwitchingLight_Power:
    case Zenkot::ClassId::DimmingLight_Power:
    case Zenkot::ClassId::TunableWhiteLight_Power:
        return new Zenkot::AtomData<int>(int(value));
    case Zenkot::ClassId::Climate_Temperature:
    case Zenkot::ClassId::TemperatureSensor_Temperature:
    case Zenkot::ClassId::InflowAirValve_PositionLevel:
    case Zenkot::ClassId::OutflowAirValve_PositionLevel:
    case Zenkot::ClassId::HeaterWaterValve_PositionLevel:
    case Zenkot::ClassId::CoolerWaterValve_PositionLevel:
    case Zenkot::ClassId::DuctTemperatureSensor_Temperature:
    case Zenkot::ClassId::ImmersionTemperatureSensor_Temperature:
    case Zenkot::ClassId::DuctHumiditySensor_Humidity:
    case Zenkot::ClassId::AirDifferentialPressureSensor_PressureDrop:
        return new Zenkot::AtomData<quint16>(quint16(value));
    default:
        return nullptr;
    }
}

// The kinds a subginery aggregates, and their weights.
bool isAggregated(Bam::EngineryType::Enum type)
{
    return type == Bam::EngineryType::DimmingLight || type == Bam::EngineryType::SwitchingLight
           || type == Bam::EngineryType::TemperatureSensor;
}

int weightOf(const EngineryShell &child)
{
    // A weight of 1 keeps the mean right, since aggregateAt divides by the number of children and
    // not by the sum of the weights.
    if (child.type() == Bam::EngineryType::TemperatureSensor)
        return 1;
    return int(powerOf(child.record()));
}

EngLbkResource *resourceOf(EngineryShell *child)
{
    // A couple is asked directly, because a search through the children cannot find a resource
    // that is made on first use, as LampChart does.
    if (auto *couple = dynamic_cast<EngineryCouple *>(child))
        return couple->chartResource();
    return childResource(child);
}

} // namespace

EngLbkResource *childResource(QObject *owner)
{
    // Looks at direct children and takes the first match; an owner without a resource gives null.
    for (QObject *child : owner->children()) {
        if (auto *resource = dynamic_cast<EngLbkResource *>(child))
            return resource;
    }
    return nullptr;
}

Sample afterAnswers(const SeriesStore &store, const Sample &v)
{
    // Moves a sample out of the span already answered: with answeredTo at 5000, a stamp of 4990 or
    // 5000 becomes 5001, while 5001 stays. The caller holds the store's mutex, so answeredTo and
    // the series are seen together.
    if (v.timestamp().toMSecsSinceEpoch() > store.answeredTo)
        return v;
    Sample later = v;
    later.setStamp(QDateTime::fromMSecsSinceEpoch(store.answeredTo + 1), v.isValid(), false);
    return later;
}

LoopbackResource::LoopbackResource(QObject *parent, const LoopbackUnitMap &unitMap)
    : QObject(parent), m_unitMap(unitMap)
{
}

bool LoopbackResource::producesValues() const
{
    const auto found = m_unitMap.constFind(1);
    // A negative first number in entry 1 marks a value made here; without it startAutofill and
    // pushValue do nothing.
    return found != m_unitMap.cend() && found->first < 0;
}

IEntity *LoopbackResource::ownerEntity() const
{
    return dynamic_cast<IEntity *>(parent());
}

EquipmentShell *LoopbackResource::ownerShell() const
{
    return dynamic_cast<EquipmentShell *>(parent());
}

ChartResource::ChartResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                             const Converter &converter)
    : LoopbackResource(parent, unitMap)
    , m_useJsonPackets(useJsonPackets)
    , m_converter(converter)
    , m_store(new SeriesStore)
{
    m_store->target = this;
}

ChartResource::~ChartResource()
{
    if (m_autofill)
        m_autofill->stop();
    // The store can outlive this object in jobs and aggregates. Taking the lock waits for a holder
    // that may be using target, and later holders find null.
    std::lock_guard<std::mutex> lock(m_store->mutex);
    m_store->target = nullptr;
}

void ChartResource::startAutofill(int intervalMs)
{
    if (!producesValues())
        return;
    m_interval = intervalMs;
    armAutofill();
}

void ChartResource::armAutofill()
{
    // Zero or less arms nothing, which ends the chain of single shots; a shot already pending
    // still fires.
    if (m_interval <= 0)
        return;
    if (!m_autofill) {
        m_autofill = new QTimer(this);
        // A single shot armed again after its tick lets autofillInterval give a different period
        // each time. The time the tick itself takes adds to the period.
        m_autofill->setSingleShot(true);
        connect(m_autofill, &QTimer::timeout, this, [this] {
            autofillTick(loopbackNow());
            m_interval = autofillInterval();
            armAutofill();
        });
    }
    // A coarse timer may be off by 5 percent, so short periods use a precise one. Starting a timer
    // that is already running begins its wait anew.
    m_autofill->setTimerType(m_interval < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    m_autofill->start(m_interval);
}

int ChartResource::autofillInterval() const
{
    return m_interval;
}

void ChartResource::autofillTick(const QDateTime &)
{
}

void ChartResource::answerRequest(const QUuid &request, const QJsonObject &record)
{
    // Without a history unit the request gets no answer.
    const auto history = m_unitMap.constFind(0);
    if (history == m_unitMap.cend())
        return;
    // The job receives the store instead of this resource, so it need not keep the resource alive.
    startHistoryJob(new ChartDataSet(m_store, history->second, m_useJsonPackets, request, record));
}

void ChartResource::publishValue(const Sample &v)
{
    // Set before the early returns below, so current() is right even when nothing can be sent.
    m_current = v;
    const auto produced = m_unitMap.constFind(1);
    // Unlike producesValues, this ignores the sign in the entry, so an aggregate that stores
    // nothing can still publish.
    if (produced == m_unitMap.cend())
        return;
    const int unit = produced->second;
    if (m_useJsonPackets) {
        IEntity *owner = ownerEntity();
        Zenkot::SynDataBase *payload = payloadOf(unit, m_current.value);
        // A unit without a payload type is dropped silently; with no owner the payload has to be
        // freed here.
        if (!owner || !payload) {
            delete payload;
            return;
        }
        // An invalid value travels as a state item without payload, which
        // the client takes as "invalid", not as the number 0.
        if (!m_current.isValid()) {
            delete payload;
            payload = nullptr;
        }
        owner->publish(unit, nullptr, 0, payload, false);
        return;
    }
    EquipmentShell *owner = ownerShell();
    if (!owner)
        return;
    Synchronizer::Variable variable(Synchronizer::VariableManager::makeKey(owner->id(), unit));
    // An invalid sample goes out with its time stamp but no value.
    if (m_current.isValid()) {
        Synchronizer::Value value;
        value.setInt(int(m_current.value));
        variable.setValue(value);
    }
    variable.setTimeStamp(m_current.timestamp());
    owner->postVariables({variable}, false, false);
}

void ChartResource::pushValue(const Sample &v)
{
    if (!producesValues())
        return;
    Sample stored;
    {
        // The lock ends with this block: std::mutex is not recursive, so a receiver that called
        // series() during publishing would otherwise deadlock.
        std::lock_guard<std::mutex> lock(m_store->mutex);
        stored = afterAnswers(*m_store, v);
        m_store->data.append(stored);
        // Computed in 64 bits, because from 597 hours on the milliseconds no longer fit a signed
        // 32-bit int. The recording before the clock's start is not trimmed.
        trimLive(m_store->data, loopbackStartTime(), qint64(liveHistoryHours) * 3600 * 1000);
    }
    publishValue(stored);
}

Series ChartResource::series() const
{
    // The returned copy shares its data with the store until one of them changes, so the lock is
    // held briefly even for a long series.
    std::lock_guard<std::mutex> lock(m_store->mutex);
    return m_store->data;
}

void ChartResource::setSeries(const Series &series)
{
    std::lock_guard<std::mutex> lock(m_store->mutex);
    m_store->data = series;
}

void EngLbkResource::pushValue(const Sample &v)
{
    // Tested here as well as in the base: otherwise subscribers would be refreshed although
    // nothing was stored.
    if (!producesValues())
        return;
    ChartResource::pushValue(v);
    // As stored.
    const QDateTime stamp = current().timestamp();
    m_subscribers.removeAll(nullptr);
    // Iterates over a copy, so a refresh that adds or removes subscribers does not disturb the
    // loop; one destroyed meanwhile shows up as null.
    const auto subscribers = m_subscribers;
    for (const QPointer<SubgLbkResource> &subscriber : subscribers) {
        if (subscriber)
            subscriber->refresh(stamp);
    }
}

void EngLbkResource::addSubscriber(SubgLbkResource *subscriber)
{
    // A second entry would refresh the same aggregate twice per value.
    if (subscriber && !m_subscribers.contains(subscriber))
        m_subscribers.append(subscriber);
}

void EngLbkResource::removeSubscriber(SubgLbkResource *subscriber)
{
    m_subscribers.removeAll(subscriber);
}

int EngLbkResource::subscriberCount() const
{
    int count = 0;
    // Destroyed subscribers stay in the list as null until the next push, so they are skipped in
    // the count.
    for (const QPointer<SubgLbkResource> &subscriber : m_subscribers)
        count += subscriber ? 1 : 0;
    return count;
}

SubgLbkResource::SubgLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                                 const Converter &converter, bool loadRecording, bool averaged, int *recordingMax)
    : ChartResource(parent, unitMap, useJsonPackets, converter), m_averaged(averaged)
{
    const auto *subginery = dynamic_cast<const SubgineryShell *>(parent);
    if (!subginery)
        return;
    if (loadRecording && subginery->type() == Bam::SubgineryType::Lighting) {
        static const RecordingCache::Recording picks[] = {RecordingCache::LightTotal, RecordingCache::LightSensors,
                                                          RecordingCache::LightAttendance,
                                                          RecordingCache::LightPercentage};
        // Location 6 gives 2, the third recording. A negative remainder, as from -3, falls through
        // to aggregating the children.
        const int pick = subginery->locationId() % 4;
        if (pick >= 0) {
            setSeries(RecordingCache::series(picks[pick]));
            if (recordingMax)
                *recordingMax = int(RecordingCache::maximum(picks[pick]));
            m_fromRecording = true;
            // An aggregate on a recording subscribes to no child, so their values never refresh
            // it.
            return;
        }
    }
    QVector<const Series *> inputs;
    QVector<Series> copies;
    for (const QSharedPointer<EngineryShell> &child : subginery->children()) {
        if (!child || !isAggregated(child->type()))
            continue;
        EngLbkResource *resource = resourceOf(child.data());
        if (!resource)
            continue;
        resource->addSubscriber(this);
        // The series and weight lists grow together, as aggregateAt pairs them by index; a child
        // that is skipped enters none of them.
        m_children.append(resource);
        m_childSeries.append(resource->store());
        m_childWeights.append(weightOf(*child));
        copies.append(resource->series());
    }
    // Pointers are taken once copies is complete, because appending may move its elements and
    // leave earlier pointers dangling.
    inputs.reserve(copies.size());
    for (const Series &copy : qAsConst(copies))
        inputs.append(&copy);
    setSeries(merge(inputs, averaged, m_childWeights));
}

SubgLbkResource::~SubgLbkResource()
{
    for (const QPointer<EngLbkResource> &child : qAsConst(m_children)) {
        if (child)
            child->removeSubscriber(this);
    }
}

void SubgLbkResource::startAutofill(int intervalMs)
{
    // An aggregate of children needs no timer: it moves when a child pushes a value.
    if (!m_fromRecording)
        return;
    const Series recorded = series();
    // Carries the recording's last value to the present, so the live part starts from it.
    if (!recorded.isEmpty())
        pushValue(makeSample(loopbackNow(), recorded.last().value, true));
    ChartResource::startAutofill(intervalMs);
}

Sample SubgLbkResource::aggregateAt(const QDateTime &t) const
{
    quint32 sum = 0;
    bool valid = true;
    // One child that is empty or ends invalid makes the whole aggregate invalid, with value 0.
    // Without children the result is a valid 0.
    for (int i = 0; i < m_childSeries.size() && valid; ++i) {
        SeriesStore &child = *m_childSeries.at(i);
        // One child's lock at a time, never ours with it.
        std::lock_guard<std::mutex> lock(child.mutex);
        if (child.data.isEmpty() || !child.data.last().isValid())
            valid = false;
        else
            sum += quint32(m_childWeights.at(i)) * child.data.last().value;
    }
    // An integer mean: 29515 and 29615 add up to 59130 and give 29565. The test for children also
    // prevents a division by zero.
    if (valid && m_averaged && !m_childSeries.isEmpty())
        sum /= quint32(m_childSeries.size());
    return makeSample(t, valid ? sum : 0, valid);
}

void SubgLbkResource::refresh(const QDateTime &t)
{
    // Worked out before taking our own lock, since it locks the children's stores.
    Sample aggregate = aggregateAt(t);
    if (producesValues()) {
        std::lock_guard<std::mutex> lock(store()->mutex);
        aggregate = afterAnswers(*store(), aggregate);
        Series &own = store()->data;
        // Children that push in the same millisecond refresh in turn, and the last result replaces
        // the earlier ones, leaving one sample per stamp. Each result is still published.
        if (!own.isEmpty() && own.last().timestamp() == aggregate.timestamp())
            own.last() = aggregate;
        else
            own.append(aggregate);
        trimLive(own, loopbackStartTime(), qint64(liveHistoryHours) * 3600 * 1000);
    }
    publishValue(aggregate);
}

} // namespace Quor::Ferlo::Logic::Entities
