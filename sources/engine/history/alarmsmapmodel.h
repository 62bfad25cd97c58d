#pragma once

#include "logic/entities/alarmsmap.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace Quor::Ferlo::Engine {

// A flat list over the rows of one alarms-map object. Rows are only ever
// appended by the source; the grid keeps pointers, the source owns the rows.
// Column k stands for role 256 + k; data answers by role.
class AlarmsMapGrid : public QAbstractListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AlarmsMapGrid)
    QML_UNCREATABLE("Alarms map grid uncreatable")

public:
    enum Role {
        LocationRole = Qt::UserRole,
        EngineryTypeRole,
        EntityNameRole,
        UnitRole,
        AlarmStatusRole,
        AlarmTimestampRole,
        AlarmDisplayNameRole,
        AcceptStatusRole,
        AcceptTimestampRole,
        AcceptDisplayNameRole,
        StatusRole,
    };
    Q_ENUM(Role)

    AlarmsMapGrid(QObject *parent, Logic::Entities::AlarmsMapObject *source);
    ~AlarmsMapGrid() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

    Logic::Entities::AlarmsMapRow *rowAt(int row) const;
    Logic::Entities::AlarmsMapObject *source() const { return m_source; }

    // The texts of the two status columns for a row's status.
    static QString alarmStatusText(int status);
    static QString acceptStatusText(int status, qint64 missedCount);

public slots:
    void rowsChanged();
    void cellsChanged(int row, const QSet<int> &columns);

private:
    QHash<int, QByteArray> m_roleNames;
    QPointer<Logic::Entities::AlarmsMapObject> m_source;
    QVector<Logic::Entities::AlarmsMapRow *> m_rows;
};

// The item behind the alarms map page: one grid over the object it was
// initialised with.
class AlarmsMapModel : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(QuorAlarmsMap)
    Q_PROPERTY(Quor::Ferlo::Engine::AlarmsMapGrid *grid READ grid NOTIFY gridChanged)

public:
    explicit AlarmsMapModel(QQuickItem *parent = nullptr);
    ~AlarmsMapModel() override;

    AlarmsMapGrid *grid() const { return m_grid; }

    // Another object replaces the grid: the previous one is disconnected and
    // deleted first.
    Q_INVOKABLE void init(QObject *object);
    Q_INVOKABLE void exit(QObject *object);

signals:
    void gridChanged();

private:
    void dropGrid();

    AlarmsMapGrid *m_grid = nullptr;
    QMetaObject::Connection m_rowsConnection;
    QMetaObject::Connection m_cellsConnection;
};

} // namespace Quor::Ferlo::Engine
