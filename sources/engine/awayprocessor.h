#pragma once

#include <QObject>
#include <QTimer>

namespace Quor::Ferlo::Engine {

// Notices when the operator has been away: every press or touch restarts the
// away timer; when it runs out, away() is emitted. Locking holds the timer
// (while the application is paused).
class AwayProcessor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY isLockedChanged)

public:
    explicit AwayProcessor(QObject *parent = nullptr, int awayMs = 5 * 60 * 1000);

    bool isLocked() const { return m_locked; }
    bool isRunning() const { return m_timer.isActive(); }

public slots:
    // Operator activity.
    void update();
    void lock(bool locked);

signals:
    void activityNoticed();
    void away();
    void isLockedChanged(bool locked);

private:
    QTimer m_timer;
    bool m_locked = false;
};

} // namespace Quor::Ferlo::Engine
