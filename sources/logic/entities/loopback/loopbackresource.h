#pragma once

#include "logic/entities/loopback/historysamples.h"

#include <QJsonObject>
#include <QMap>
#include <mutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QUuid>

#include <limits>

namespace Quor::Ferlo::Logic::Entities {

class IEntity;
class EquipmentShell;

// What a resource answers for: key 0 = the couple's chart (or journal)
// data-set unit, key 1 = the unit whose values it produces; each entry is
// (mode, unit). A negative mode marks the produced unit. unit is a class id
// with Zenkot packets, a variable index with the framed protocol.
using LoopbackUnitMap = QMap<int, QPair<int, int>>;

// Data a resource shares with its answer jobs: guarded by its mutex, kept
// alive by the jobs that still read it. target is the resource while it
// lives (cleared, under the mutex, by its destructor): a job posts its
// delivery only to a living target.
template<typename T>
struct LoopbackStore
{
    // std:: so that the thread sanitizer sees it (Qt's is not instrumented).
    std::mutex mutex;
    T data;
    QObject *target = nullptr;
    // The end (ms since the epoch) of the latest period up to now a chart
    // answer covered.
    qint64 answeredTo = std::numeric_limits<qint64>::min();
};

using SeriesStore = LoopbackStore<HistorySamples::Series>;

// v as it enters store, under the store's lock: a value stamped inside a
// period already answered (stamped before a job read the clock, stored
// after it read the series) is stamped just after that period, so no
// answer misses a value of its period and a client's chart only grows at
// its end.
HistorySamples::Sample afterAnswers(const SeriesStore &store, const HistorySamples::Sample &v);

// The value store behind a gateway-side couple in demo mode: produces the
// couple's values, keeps their history and answers history requests from it
// on pool threads. A plain QObject owned by its couple (its parent), which
// publishes what the resource produces.
class LoopbackResource : public QObject
{
public:
    LoopbackResource(QObject *parent, const LoopbackUnitMap &unitMap);

    // Starts producing values every intervalMs (the kinds that do).
    virtual void startAutofill(int intervalMs) = 0;
    // Answers a history request (request id, request record) through the
    // owner; returns at once, the answer follows from a pool thread.
    virtual void answerRequest(const QUuid &request, const QJsonObject &record) = 0;

    const LoopbackUnitMap &unitMap() const { return m_unitMap; }
    // Key 1 present with a negative mode.
    bool producesValues() const;

protected:
    IEntity *ownerEntity() const;
    EquipmentShell *ownerShell() const;

    LoopbackUnitMap m_unitMap;
};

// A resource with a value series: the current value, the history it
// answers charts from, and an optional autofill timer.
//
// Invariants: the series is in time order; its recorded history (up to the
// clock's start) stays, what the resource produces while running is kept for
// liveHistoryHours (a sensor filling every second holds about 90,000 values,
// some 1.4 MB); every write holds the store's mutex, and so does every read
// off the owner's thread.
class ChartResource : public LoopbackResource
{
public:
    static constexpr int liveHistoryHours = 24;

    ChartResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                  const HistorySamples::Converter &converter);
    ~ChartResource() override;

    void startAutofill(int intervalMs) override;
    void answerRequest(const QUuid &request, const QJsonObject &record) override;

    // The armed interval; -1 until autofill starts.
    virtual int autofillInterval() const;
    // The next value of an autofilling resource; nothing here.
    virtual void autofillTick(const QDateTime &now);
    // Stores v as current and publishes it through the owner: a state item
    // of unit 1 (Zenkot, for the units that carry numbers) or a framed
    // variable.
    virtual void publishValue(const HistorySamples::Sample &v);
    // For a resource that produces values: appends v to the series, then
    // publishes it.
    virtual void pushValue(const HistorySamples::Sample &v);

    bool useJsonPackets() const { return m_useJsonPackets; }
    const HistorySamples::Converter &converter() const { return m_converter; }
    const HistorySamples::Sample &current() const { return m_current; }
    // A copy of the series (taken under the lock).
    HistorySamples::Series series() const;
    const QSharedPointer<SeriesStore> &store() const { return m_store; }

protected:
    void setSeries(const HistorySamples::Series &series);
    // The current value without publishing it.
    void setCurrent(const HistorySamples::Sample &v) { m_current = v; }

private:
    void armAutofill();

    bool m_useJsonPackets;
    int m_interval = -1;
    HistorySamples::Converter m_converter;
    HistorySamples::Sample m_current;
    QSharedPointer<SeriesStore> m_store;
    // Made when autofill first arms (a child): most resources never do.
    QTimer *m_autofill = nullptr;
};

class SubgLbkResource;
class EngLbkResource;

// The first enginery resource among owner's children, or null.
EngLbkResource *childResource(QObject *owner);

// The resource of an enginery couple; every value it pushes refreshes the
// subginery resources that aggregate it.
class EngLbkResource : public ChartResource
{
public:
    using ChartResource::ChartResource;

    void pushValue(const HistorySamples::Sample &v) override;

    void addSubscriber(SubgLbkResource *subscriber);
    void removeSubscriber(SubgLbkResource *subscriber);
    int subscriberCount() const;

private:
    // Guarded: a subscriber destroyed first is skipped and dropped.
    QVector<QPointer<SubgLbkResource>> m_subscribers;
};

// The resource of a subginery couple: one of the four lighting recordings
// (by location), or the aggregate of its children's series: the weighted
// sum (lights, by rated power) or the mean (temperature sensors).
class SubgLbkResource : public ChartResource
{
public:
    SubgLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                    const HistorySamples::Converter &converter, bool loadRecording, bool averaged,
                    int *recordingMax);
    ~SubgLbkResource() override;

    // From a recording: the last recorded value again, stamped now, then the
    // timer (whose tick does nothing).
    void startAutofill(int intervalMs) override;

    // The aggregate of the children's last samples at t: invalid when one of
    // them is not valid, valid 0 without children.
    HistorySamples::Sample aggregateAt(const QDateTime &t) const;
    // A child pushed a value stamped t: the aggregate enters the series (in
    // place of a last sample stamped t, else appended) and is published.
    void refresh(const QDateTime &t);

    bool averaged() const { return m_averaged; }
    bool fromRecording() const { return m_fromRecording; }
    int childCount() const { return m_childSeries.size(); }

private:
    bool m_averaged;
    bool m_fromRecording = false;
    // The children's stores (kept alive with them) and weights; the
    // children themselves only to leave their subscribers.
    QVector<QSharedPointer<SeriesStore>> m_childSeries;
    QVector<int> m_childWeights;
    QVector<QPointer<EngLbkResource>> m_children;
};

} // namespace Quor::Ferlo::Logic::Entities
