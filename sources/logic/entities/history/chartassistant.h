#pragma once

#include "bam/history/chartdata.h"
#include "logic/entities/equipmentshell.h"
#include "logic/entities/history/chartdsrcreader.h"
#include "system/chartproxies.h"
#include "zenkot/units/jiitemreader.h"

#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace Quor::Ferlo::Synchronizer {
class PendingSession;
}

namespace Quor::Ferlo::Logic::Entities {

class ChartAssistant;

// Fetches an entity's raw stored history of a period as CSV text. Raw
// answers are not matched to requests: each one that arrives is delivered.
class RawDBDataSource : public QObject
{
    Q_OBJECT

public:
    // The parent is the chart assistant.
    explicit RawDBDataSource(QObject *parent);
    ~RawDBDataSource() override;

    void request(const QDateTime &from, const QDateTime &to);
    QUuid key() const { return m_key; }
    System::CSVChartProxy *proxy() { return &m_proxy; }

signals:
    // Empty when the answer's data does not decode.
    void historyReady(const QString &text);

public slots:
    void updateHistory(const QJsonValue &data, const QDateTime &time, const QUuid &key);

private:
    QUuid m_key;
    System::CSVChartProxy m_proxy;
};

// Entities whose history can be charted.
class IChartAssistantMgr
{
public:
    virtual ~IChartAssistantMgr() = default;
    // The requester's own assistant (QML).
    virtual ChartAssistant *assistant(QObject *requester) = 0;
    // Builds one assistant of the entity's value kind for parent.
    virtual ChartAssistant *createAssistant(QObject *parent) = 0;
};

// The per-entity, per-viewer source of a chart: owns the value-kind reader
// and the raw source, sends their requests to the entity's chart unit and
// routes the answers back to them. A child of its requester.
class ChartAssistant : public QObject, public Bam::IChartRequester
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Bam::IChartRequester)
    Q_CLASSINFO("QML.Element", "ChartAssistant")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString param READ param CONSTANT)
    Q_PROPERTY(bool show READ show NOTIFY showChanged)

public:
    // variableIndex < 0 always sends items; a null tag leaves the items untagged.
    ChartAssistant(QObject *parent, EquipmentShell *owner, int variableIndex, int unitClass, const QString &tag);
    ~ChartAssistant() override;

    // Takes ownership; a previous source is deleted.
    void setChartSource(ChartDSrcReader *source);
    void setRawSource(RawDBDataSource *source);
    // Routes the answers to the sources and follows the session (may be null).
    void bind(Synchronizer::PendingSession *session);

    void requestChart(const Bam::ChartRequest &request) override;

    QString name() const { return m_name; }
    QString type() const { return m_type; }
    QString param() const { return m_param; }
    bool show() const { return m_show; }
    QString tag() const { return m_tag; }
    int unitClass() const { return m_unitClass; }
    const Bam::ChartRelays &routes() const { return m_routes; }
    QDateTime mailFrom() const { return m_mailFrom; }
    QDateTime mailTo() const { return m_mailTo; }

    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartDSrcReader *chartDS() const { return m_chartSource; }
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::RawDBDataSource *rawDBDS() const { return m_rawSource; }
    Q_INVOKABLE void setInfo(const QString &name, const QString &type = QString(), const QString &param = QString());
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

signals:
    // Energy over the visible period and of the reference curve (value × s / 3600).
    void economy(double consumed, double full);
    void mailInRequest(bool waiting);
    void mailDataReady(const QString &data, const QDateTime &from, const QDateTime &to);
    void showChanged();

public slots:
    void requestMailData(const QDateTime &from, const QDateTime &to);
    void getMailData(const QString &data);

private:
    void setShow(bool show);

    // The entity may go before its requesters: requests then go nowhere.
    QPointer<EquipmentShell> m_owner;
    int m_variableIndex;
    int m_unitClass;
    QString m_tag;
    Bam::ChartRelays m_routes;
    ChartDSrcReader *m_chartSource = nullptr;
    RawDBDataSource *m_rawSource = nullptr;
    QDateTime m_mailFrom;
    QDateTime m_mailTo;
    QString m_name;
    QString m_type;
    QString m_param;
    bool m_show = false;
};

// One assistant class per value kind.
template<typename Kind>
class ChartAssistantTmpl : public ChartAssistant
{
public:
    using ChartAssistant::ChartAssistant;
    ~ChartAssistantTmpl() override = default;
};

// The assistants of one entity by tag (null and empty tags are one key), and
// the reader of its chart unit: answer items go to the assistant of their tag.
class ChartAssistantStorage : public QObject, public Zenkot::JIItemReader
{
    Q_OBJECT

public:
    explicit ChartAssistantStorage(QObject *parent = nullptr);
    ~ChartAssistantStorage() override;

    ChartAssistant *find(const QString &tag) const;
    // requester's assistant under tag: kept while its parent is the
    // requester, else replaced by a new one from mgr. A null requester
    // parents it to the storage.
    ChartAssistant *assistant(QObject *requester, IChartAssistantMgr *mgr, const QString &tag);

    // A live value for the assistant of tag: numbers only.
    void updateCurrent(const QVariant &value, bool valid, const QDateTime &time, bool reset, const QString &tag);
    void updateCurrent(const QJsonValue &value, bool valid, const QDateTime &time, bool reset, const QString &tag);

    void readSynItem(const Zenkot::SynItem &item) override;
    void readAckItem(const Zenkot::AckItem &) override {}

private:
    void emitCurrent(double value, bool valid, const QDateTime &time, bool reset, const QString &tag);

    QMap<QString, ChartAssistant *> m_assistants;
    QMap<QString, QMetaObject::Connection> m_connections;
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::IChartAssistantMgr, "IChartAssistantMgr")
