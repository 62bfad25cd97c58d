#pragma once

#include <QObject>
#include <QThread>

namespace Quor::Ferlo::Synchronizer {

// Base of every session: the thread that constructed it (the only one that
// may use it) and whether a client is attached.
class SessionBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    explicit SessionBase(QObject *parent = nullptr);

    bool isRunning() const { return m_isRunning; }

    // Logs "wrong thread" (debug) when called off the owner thread; only a
    // report, the caller goes on.
    void checkThread() const;

signals:
    void isRunningChanged(bool running);

protected:
    // Emits isRunningChanged on every call, changed or not.
    void setRunning(bool running);

private:
    Qt::HANDLE m_ownerThread;
    bool m_isRunning = false;
};

} // namespace Quor::Ferlo::Synchronizer
