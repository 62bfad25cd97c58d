/*
 * Ties a journal assistant, its record writer and the displayed grid together for as long as the
 * assistant is bound. add() clears the old binding, registers with the assistant's data source,
 * then builds the grid; from there the writer's signals run through dataChanged() into the grid.
 * The period questions are answered from the grid's limiter, and without a grid by invalid dates
 * and an inactive state.
 */
#include "engine/history/historymodel.h"

#include "engine/history/historygrid.h"
#include "engine/history/historygridperiodlimiter.h"
#include "logic/entities/history/journalassistant.h"

namespace Quor::Ferlo::Engine {

using Logic::Entities::JournalAssistant;
using Logic::Entities::JournalDSrcWriter;

HistoryModel::HistoryModel(QQuickItem *parent) : QQuickItem(parent) {}

HistoryModel::~HistoryModel()
{
    release();
}

QDateTime HistoryModel::from() const
{
    return m_grid ? m_grid->periodLimiter()->from() : QDateTime();
}

QDateTime HistoryModel::to() const
{
    return m_grid ? m_grid->periodLimiter()->to() : QDateTime();
}

bool HistoryModel::isActive() const
{
    return m_grid && m_grid->periodLimiter()->isActive();
}

void HistoryModel::add(JournalAssistant *assistant)
{
    if (!assistant || (m_grid && m_grid->assistant() == assistant))
        return;
    // One binding at a time: the previous assistant's grid and writer go.
    if (m_binding && m_binding->assistant != assistant)
        remove(m_binding->assistant);
    // release() unbinds but keeps the grid, so a grid can still be here with no binding behind it.
    if (m_grid)
        dropGrid();
    unbind();
    // The grid does not exist yet: if the period is asked for during this call, from() and to()
    // give invalid dates.
    JournalDSrcWriter *writer = assistant->journalDS() ? assistant->journalDS()->addModel(this) : nullptr;
    if (writer) {
        connect(writer, &JournalDSrcWriter::recordsChanged, this, &HistoryModel::dataChanged);
        connect(writer, &JournalDSrcWriter::countDownChanged, this, &HistoryModel::onProgress);
    }
    m_binding = Binding{assistant, writer};
    m_grid = new HistoryGrid(this, assistant);
    connect(m_grid->periodLimiter(), &HistoryGridPeriodLimiter::intervalChanged, this,
            &HistoryModel::intervalChanged);
    // The limiter was connected only just now, so its starting period is announced by hand.
    emit intervalChanged();
    emit gridChanged();
}

void HistoryModel::remove(JournalAssistant *assistant)
{
    if (m_grid && m_grid->assistant() == assistant)
        dropGrid();
    // Emitted even if the assistant was not the bound one; listeners then read the same grid
    // again.
    emit gridChanged();
    if (m_binding && m_binding->assistant == assistant)
        unbind();
}

void HistoryModel::release()
{
    unbind();
}

void HistoryModel::dropGrid()
{
    // Needs a grid; both callers check for one first.
    disconnect(m_grid->periodLimiter(), &HistoryGridPeriodLimiter::intervalChanged, this,
               &HistoryModel::intervalChanged);
    delete m_grid;
    m_grid = nullptr;
}

void HistoryModel::unbind()
{
    if (!m_binding)
        return;
    if (JournalDSrcWriter *writer = m_binding->writer)
        disconnect(writer, nullptr, this, nullptr);
    // Both pointers are QPointers, so an assistant or writer destroyed in the meantime reads as
    // null and is skipped.
    if (m_binding->assistant && m_binding->assistant->journalDS())
        m_binding->assistant->journalDS()->removeModel(this);
    m_binding.reset();
}

void HistoryModel::dataChanged(bool inserted, int first, int count)
{
    if (m_grid)
        m_grid->update(inserted ? writer() : nullptr, first, count);
}

void HistoryModel::onProgress(int value)
{
    m_progress = value;
    emit progressChanged();
}

} // namespace Quor::Ferlo::Engine
