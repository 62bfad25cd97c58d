#pragma once

#include "synchronizer/pendingsession.h"

#include <QObject>

namespace Quor::Ferlo::System {

// The QML-facing base of a UI session: it tells the user interface whether
// the network session it owns is active. Entering the session state of value 1
// reports isActiveChanged(true), entering 0 reports isActiveChanged(false);
// readiness reaches the derived class only through sessionIsReadyChanged.
class UISessionBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)

public:
    explicit UISessionBase(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    virtual bool isActive() const = 0;

signals:
    void isActiveChanged(bool active);

public slots:
    void sessionStateChanged(Quor::Ferlo::Synchronizer::PendingSession::State state);
    virtual void sessionIsReadyChanged(bool ready) = 0;

protected:
    virtual void onSessionActivated();
    virtual void onSessionDeactivated();
};

// A UI session that owns its network session T (a PendingSession, held by
// value and without a parent) and follows its state. The session lives exactly
// as long as the UI session.
template<typename T>
class UISession : public UISessionBase
{
public:
    explicit UISession(QObject *parent = nullptr)
        : UISessionBase(parent)
    {
        m_stateConnection = connect(&m_session, &T::stateChanged, this, &UISessionBase::sessionStateChanged);
        m_readyConnection = connect(&m_session, &T::isReadyChanged, this, &UISessionBase::sessionIsReadyChanged);
    }

    ~UISession() override
    {
        disconnect(m_stateConnection);
        disconnect(m_readyConnection);
    }

    bool isActive() const override { return m_session.state() != 0; }

    T &session() { return m_session; }
    const T &session() const { return m_session; }

private:
    T m_session;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_readyConnection;
};

} // namespace Quor::Ferlo::System
