#pragma once

#include "synchronizer/sessionbase.h"

#include <QMetaType>
#include <QUuid>

namespace Quor::Ferlo::Synchronizer {

// A session with a connection state. Only the derived session moves the
// state (setState); isActive and isReady are derived from it, and the id is
// fixed at construction.
class PendingSession : public SessionBase
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)

public:
    // Travels in signals by value; deliberately not a Q_ENUM.
    enum State {
        Inactive = 0, // no device
        Active = 1,   // the device is up, the handshake is running
        Ready = 2,    // handshake done, packets flow
    };

    explicit PendingSession(QObject *parent = nullptr);
    ~PendingSession() override;

    QUuid id() const { return m_id; }
    State state() const { return m_state; }
    bool isActive() const { return m_state != Inactive; }
    bool isReady() const { return m_state == Ready; }

signals:
    void stateChanged(Quor::Ferlo::Synchronizer::PendingSession::State state);
    void isActiveChanged(bool active);
    void isReadyChanged(bool ready);

public slots:
    // Turns stateChanged into isActiveChanged: Inactive false, Active true,
    // Ready nothing.
    void onStateChanged(Quor::Ferlo::Synchronizer::PendingSession::State state);

protected:
    // Sets the state, calls stateAssigned, emits stateChanged and then
    // isReadyChanged when the readiness changed.
    void setState(State state);
    // Runs between the assignment and the signals (the controller session
    // logs the state there).
    virtual void stateAssigned(State state);

private:
    QUuid m_id;
    State m_state = Inactive;
};

} // namespace Quor::Ferlo::Synchronizer

Q_DECLARE_METATYPE(Quor::Ferlo::Synchronizer::PendingSession::State)
