#pragma once

#include <QMutex>
#include <QObject>
#include <QTimer>

namespace Quor::Ferlo::Engine {

// Tells when nobody has touched the panel for the inactivity interval (away)
// and when somebody does again (back). Every press or touch restarts the
// interval. Holders that must not be interrupted (an open modal bar, a paused
// application) lock it: while the lock count is above 0 it never goes away,
// and a lock taken while away brings it back.
//
// Invariants: the lock count never drops below 0; away() and back()
// alternate, starting with away(); both are emitted after the mutex is
// released, so their receivers may call update() or lock().
class AwayProcessor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "AwayProcessor")

public:
    // The interval is the settings' inactivity interval, read once here.
    explicit AwayProcessor(QObject *parent = nullptr);
    AwayProcessor(int intervalMs, QObject *parent);

    bool isLocked() const;
    bool isAway() const;
    // Whether the away timer counts.
    bool isRunning() const;
    int interval() const { return m_timer.interval(); }

signals:
    void away();
    void back();

public slots:
    void timeout();
    // Operator activity.
    void update();
    // true adds a holder, false removes one.
    void lock(bool on);

private:
    enum class Notice { None, Away, Back };
    void notify(Notice notice);
    // Ends the away state; the caller holds the mutex.
    Notice comeBack();

    mutable QMutex m_mutex;
    QTimer m_timer;
    bool m_away = false;
    int m_lockCount = 0;
};

} // namespace Quor::Ferlo::Engine
