#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPair>
#include <QUuid>

// Signal-only relays: each is a member object of one history data source and
// has it as parent. A sender with a history reply or a current value emits the
// proxy's signal; Qt delivers it to the parent's slot of the same signature,
// directly on the parent's thread and queued from other threads. The proxies
// filter nothing and keep nothing.
namespace Quor::Ferlo::System {

// Relays chart history replies in the CSV encoding.
class CSVChartProxy : public QObject
{
    Q_OBJECT

public:
    explicit CSVChartProxy(QObject *parent);
    ~CSVChartProxy() override;

signals:
    void updateHistory(const QJsonValue &, const QDateTime &, const QUuid &);
};

// Relays chart history replies in the JSON encoding and current values.
class JsonChartProxy : public QObject
{
    Q_OBJECT

public:
    explicit JsonChartProxy(QObject *parent);
    ~JsonChartProxy() override;

signals:
    void updateHistory(const QJsonObject &, const QDateTime &, const QUuid &);
    void updateCurrent(const QPair<qreal, bool> &, const QDateTime &, bool);
};

// Relays journal history replies and current journal records.
class JsonJournalProxy : public QObject
{
    Q_OBJECT

public:
    explicit JsonJournalProxy(QObject *parent);
    ~JsonJournalProxy() override;

signals:
    void updateHistory(const QJsonArray &, const QDateTime &, const QUuid &);
    void updateCurrent(const QJsonObject &, const QDateTime &, bool);
};

} // namespace Quor::Ferlo::System
