#pragma once

#include "logic/entities/alerts.h"
#include "logic/entities/ientity.h"

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QVector>

namespace Quor::Ferlo::Bam {
class ProjectIndex;
class Root;
} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo::Logic::Entities {

class EngineryShell;

// The status of an alarms-map row.
class AlarmsMapStatus
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "AlarmsMapStatus")
    Q_CLASSINFO("QML.UncreatableReason", "")
public:
    enum Enum : int { Alarmed = 0, Invalid = 1, Empty = 2, Accepted = 3, Unaccepted = 4, Normal = 5 };
    Q_ENUM(Enum)
};

// One alarm of one indicator: where and what it is, its status, when and by
// whom it was raised and accepted. Also the alert node of the alarms bar's
// message of that alarm. Grid columns: 0 location, 1 type, 2 name, 3 unit,
// 4/7/10 status, 5 alarm time, 6 alarm sender, 7 count, 8 accept time,
// 9 acceptor.
class AlarmsMapRow : public IAlertNode
{
    Q_OBJECT

public:
    explicit AlarmsMapRow(QObject *parent);

    // An empty id stands for the row's own message.
    void acceptMessage(const QString &id) override;
    IEntity *entity() const override;

    // The alarms bar's message of the row; eventDate invalid: now.
    void reportRaw(bool isAlarmed, const QDateTime &date, const QDateTime &eventDate);
    void reportKey(bool isAlarmed, const QDateTime &date, const QDateTime &eventDate);
    void deleteMessage();

    QString locationName() const { return m_locationName; }
    QVector<int> locationIds() const { return m_locationIds; }
    int type() const { return m_type; }
    QString engineryName() const { return m_engineryName; }
    int engineryId() const { return m_engineryId; }
    QString unit() const { return m_unit; }
    int status() const { return m_status; }
    QDateTime alarmTime() const { return m_alarmTime; }
    QString alarmSender() const { return m_alarmSender; }
    qint64 alarmCount() const { return m_alarmCount; }
    QDateTime acceptTime() const { return m_acceptTime; }
    QString acceptor() const { return m_acceptor; }
    QString messageId() const { return m_messageId; }
    QString messageText() const { return m_messageText; }

private:
    friend class AlarmsMapObject;

    QPointer<EngineryShell> m_entity;
    QString m_locationName;
    QVector<int> m_locationIds;
    int m_type = -1;
    QString m_engineryName;
    int m_engineryId = 0;
    QString m_unit;
    int m_status = AlarmsMapStatus::Empty;
    QDateTime m_alarmTime;
    QString m_alarmSender;
    qint64 m_alarmCount = -1;
    QDateTime m_acceptTime;
    QString m_acceptor;
    QString m_messageId;
    QString m_messageText;
    Logic::IAlertController *m_handler = nullptr;
};

// Every alarm the project's indicators can raise, one row per alarm
// parameter, in the order the indicators were added. Rows are never removed
// or reordered; each follows its indicator's alert unit.
class AlarmsMapObject : public IEntity
{
    Q_OBJECT
    Q_PROPERTY(QVector<Quor::Ferlo::Logic::Entities::AlarmsMapRow *> rows READ rows NOTIFY rowsChanged)

public:
    AlarmsMapObject(int id, const QString &name, Synchronizer::IKiroManager *manager);

    Bam::EntityType::Enum entityType() const override { return Bam::EntityType::AlarmsMap; }

    QVector<AlarmsMapRow *> rows() const { return m_rows; }
    int rowIndex(AlarmsMapRow *row) const { return m_rowIndex.value(row, -1); }

    // Adds the rows of an indicator (an IAlarmsMapSource of kind Indicator;
    // anything else is ignored) and follows its alert unit from then on.
    void addIndicator(const QSharedPointer<EngineryShell> &object, const Bam::Root &root,
                      const Bam::ProjectIndex &index, Logic::IAlertController *handler);

signals:
    void rowsChanged();
    void cellsChanged(int row, const QSet<int> &columns);

private:
    using RowsByName = QMap<QString, AlarmsMapRow *>;
    void update(EngineryShell *indicator, const RowsByName &rows);

    QVector<AlarmsMapRow *> m_rows;
    QMap<AlarmsMapRow *, int> m_rowIndex;
};

} // namespace Quor::Ferlo::Logic::Entities
