#pragma once

#include "engine/history/historygrid.h"
#include "logic/entities/history/journalassistant.h"
#include "logic/entities/history/journaldatasource.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqml.h>

#include <optional>

namespace Quor::Ferlo::Engine {

// The item behind a journal page: binds one journal assistant to one grid.
// It registers with the assistant's reader, forwards the writer's record
// changes to the grid and its count-down to progress, and answers the
// writer's questions about the period from the grid's limiter.
class HistoryModel : public QQuickItem, public Logic::Entities::IJournalModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(QuorHistoryM)
    Q_PROPERTY(Quor::Ferlo::Engine::HistoryGrid *grid READ grid NOTIFY gridChanged)
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)

public:
    explicit HistoryModel(QQuickItem *parent = nullptr);
    // Releases a binding still held, so no reader keeps this model.
    ~HistoryModel() override;

    HistoryGrid *grid() const { return m_grid; }
    int progress() const { return m_progress; }
    Logic::Entities::JournalDSrcWriter *writer() const { return m_binding ? m_binding->writer.data() : nullptr; }

    QDateTime from() const override;
    QDateTime to() const override;
    bool isActive() const override;

    // Binds assistant (a previous other binding and its grid go first) and
    // starts the first query.
    Q_INVOKABLE void add(Quor::Ferlo::Logic::Entities::JournalAssistant *assistant);
    Q_INVOKABLE void remove(Quor::Ferlo::Logic::Entities::JournalAssistant *assistant);

public slots:
    void release();
    void dataChanged(bool inserted, int first, int count);
    void onProgress(int value);

signals:
    void intervalChanged();
    void gridChanged();
    void progressChanged();

private:
    struct Binding
    {
        QPointer<Logic::Entities::JournalAssistant> assistant;
        QPointer<Logic::Entities::JournalDSrcWriter> writer;
    };

    void unbind();
    void dropGrid();

    std::optional<Binding> m_binding;
    HistoryGrid *m_grid = nullptr;
    int m_progress = Logic::Entities::JournalDSrcWriter::awaitingFirst;
};

} // namespace Quor::Ferlo::Engine
