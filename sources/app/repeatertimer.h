#pragma once

#include <QObject>
#include <QTimer>

namespace Quor::Ferlo {

// Emits shot() a given number of times at a fixed interval: the first shot one
// interval after start(), each further one an interval after the previous.
// A count of 0 or less repeats without end. Destroying the timer drops the
// pending shot.
class RepeaterTimer : public QObject
{
    Q_OBJECT

public:
    explicit RepeaterTimer(QObject *parent = nullptr);

    void start(int intervalMs, int count);

signals:
    void shot();

private slots:
    void timeout();

private:
    int m_remaining = 0;
    int m_interval = 0;
    bool m_endless = false;
    QTimer m_timer;
};

} // namespace Quor::Ferlo
