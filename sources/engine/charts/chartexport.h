#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqml.h>

namespace Quor::Ferlo::Logic::Entities {
class ChartAssistant;
}

namespace Quor::Ferlo::Engine::Charts {

// The chart bar's raw export: asks an assistant for the raw history of a
// period and saves the answer where the user chooses. An empty answer, or
// none within the wait, is reported through empty().
class ChartExport : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChartExport)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)

public:
    static constexpr int WaitMs = 30000;

    explicit ChartExport(QObject *parent = nullptr);
    ~ChartExport() override;

    bool waiting() const { return m_timer.isActive(); }

    Q_INVOKABLE void request(QObject *assistant, const QDateTime &from, const QDateTime &to);

signals:
    void waitingChanged();
    void empty();
    // The answer was written (saved true) or the user cancelled (false).
    void finished(bool saved);

private:
    void answered(const QString &data, const QDateTime &from, const QDateTime &to);

    QPointer<Logic::Entities::ChartAssistant> m_assistant;
    QMetaObject::Connection m_answer;
    QTimer m_timer;
};

} // namespace Quor::Ferlo::Engine::Charts
