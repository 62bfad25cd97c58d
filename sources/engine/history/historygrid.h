#pragma once

#include "bam/projectindex.h"
#include "bam/root.h"
#include "engine/history/historygridperiodlimiter.h"
#include "logic/entities/history/journalassistant.h"
#include "logic/entities/history/journaldatasource.h"
#include "system/settingsenums.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QSharedPointer>
#include <QtQml/qqml.h>

#include <functional>
#include <vector>

namespace Quor::Ferlo::Engine {

// One journal row with its texts resolved against the project.
class HistoryGridRow : public QObject
{
public:
    explicit HistoryGridRow(QObject *parent = nullptr) : QObject(parent) {}

    bool isHidden = false;
    bool isSubginery = false;
    qint64 id = 0;
    int eventType = -1;
    QDateTime timestamp;
    QString unit;
    QString value;
    bool invalid = false;
    QString location;
    std::vector<int> locations;
    QString entityName;
    int entityId = -1;
    int engineryType = -1;
    int subgineryType = 16; // SubgineryType Unknown
    QString displayName;
};

// What rows are resolved against: the loaded project and the journal
// settings.
struct HistoryRowContext
{
    QSharedDataPointer<Bam::Root> root;
    QSharedPointer<Bam::ProjectIndex> index;
    bool ignoreLoggable = false;
    bool enableEngineryDefaultType = false;
    bool useTokenLocationID = true;
    System::UnexpectedRowView::Enum unexpectedRowView = System::UnexpectedRowView::Drop;

    // The current session's project and the application's settings, or the
    // installed provider's context.
    static HistoryRowContext current();
    static void setProvider(std::function<HistoryRowContext()> provider);
};

// The list model of a journal page: one row per record of the journal
// writer, built only for the records a change announces. A dropped record
// keeps a null entry, so rows stay in step with the writer's records.
class HistoryGrid : public QAbstractListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HistoryGrid)
    QML_UNCREATABLE("History grid uncreatable")
    Q_PROPERTY(Quor::Ferlo::Engine::HistoryGridPeriodLimiter *periodLimiter READ periodLimiter CONSTANT)

public:
    enum Role {
        IsHiddenRole = Qt::UserRole,
        IsSubgineryRole,
        IdRole,
        TimestampRole,
        EventTypeRole,
        UnitRole,
        ValueRole,
        InvalidRole, // no name: not a column
        LocationRole,
        EntityNameRole,
        EngineryTypeRole,
        SubgineryTypeRole,
        DisplayNameRole,
    };
    Q_ENUM(Role)

    HistoryGrid(QObject *parent, Logic::Entities::JournalAssistant *assistant);
    ~HistoryGrid() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

    HistoryGridRow *rowAt(int row) const;
    // One recordsChanged of the writer: insertion with a writer, removal (or,
    // with first < 0, a reset) without.
    void update(Logic::Entities::JournalDSrcWriter *writer, int first, int count);
    // Rows (null for dropped records) at a place; the grid takes them.
    void addRows(int at, const QVector<HistoryGridRow *> &rows);
    // The row of a record against the current context; null when dropped.
    HistoryGridRow *makeRow(const Logic::Entities::JournalRecordHandle &record);
    // The same against a given context; the row has no parent.
    static HistoryGridRow *makeRow(const Bam::JournalRecord &record, const HistoryRowContext &context);

    Logic::Entities::JournalAssistant *assistant() const { return m_assistant; }
    HistoryGridPeriodLimiter *periodLimiter() const { return m_limiter; }

private:
    QHash<int, QByteArray> m_roleNames;
    QPointer<Logic::Entities::JournalAssistant> m_assistant;
    QVector<HistoryGridRow *> m_rows;
    HistoryGridPeriodLimiter *m_limiter;
};

} // namespace Quor::Ferlo::Engine
