#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

// The calendar poller of an Exchange manager (its QObject parent, an
// IEventsScheduler): while the manager runs, finds the room mailbox of each
// resource that registered a handler, reads the next twelve hours of each
// room's calendar and of the account's own one, and hands them to the
// resources' handlers.
class EwsEventsDumper : public QObject
{
    Q_OBJECT

public:
    explicit EwsEventsDumper(QObject *parent);
    ~EwsEventsDumper() override;

    // The first poll runs on the next pass of the event loop.
    Q_INVOKABLE void startFilling();
    Q_INVOKABLE void stopFilling();

    // (mailbox name, address) matched in the last poll; two null strings when none.
    QPair<QString, QString> resourceMailbox(const QUuid &resource) const;

    // The period between polls for a manager's poll rate: 10 to 60 s.
    static int pollPeriod(quint32 pollRate);
    // Where the current time comes from (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    bool pollArmed() const { return m_pollTimer.isActive(); }
    // The period of the polls; the timer waits for its next beat (app/beat.h).
    int pollInterval() const { return m_period; }
    int pollWait() const { return m_pollTimer.interval(); }

public slots:
    // One poll; re-arms the timer while the manager runs.
    void fillData();

signals:
    // A poll ran to its end.
    void polled();

private:
    QTimer m_pollTimer;
    int m_period = 0;
    QMap<QUuid, QPair<QString, QString>> m_roomMailboxes;
    std::function<QDateTime()> m_clock;
    bool m_polling = false;
};

} // namespace Quor::Ferlo::Logic::Entities
