/*
 * Runs one export at a time as a race between the assistant's answer and a single-shot timer,
 * where whichever comes first ends the other. The active timer is itself the waiting state, so it
 * changes before waitingChanged is emitted.
 */
#include "engine/charts/chartexport.h"

#include "engine/ferloui.h"
#include "logic/entities/history/chartassistant.h"

namespace Quor::Ferlo::Engine::Charts {

using Logic::Entities::ChartAssistant;

ChartExport::ChartExport(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(WaitMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        disconnect(m_answer);
        emit waitingChanged();
        emit empty();
    });
}

ChartExport::~ChartExport() = default;

void ChartExport::request(QObject *object, const QDateTime &from, const QDateTime &to)
{
    auto *assistant = qobject_cast<ChartAssistant *>(object);
    if (!assistant) {
        qWarning() << "Chart export: no assistant to ask";
        emit empty();
        return;
    }
    // A new request replaces a pending one, whose connection would otherwise deliver a second
    // answer.
    disconnect(m_answer);
    m_assistant = assistant;
    m_answer = connect(assistant, &ChartAssistant::mailDataReady, this, &ChartExport::answered);
    // Started before asking, so an answer given within the call finds it running.
    m_timer.start();
    emit waitingChanged();
    assistant->requestMailData(from, to);
}

void ChartExport::answered(const QString &data, const QDateTime &from, const QDateTime &to)
{
    disconnect(m_answer);
    m_timer.stop();
    emit waitingChanged();
    if (data.isEmpty()) {
        emit empty();
        return;
    }
    emit finished(saveChartHistory(data, from, to));
}

} // namespace Quor::Ferlo::Engine::Charts
