#pragma once

#include "synchronizer/pendingsession.h"

namespace Quor::Ferlo::Synchronizer {

class ClientBase;

// A session that follows one transport client: attach connects the client's
// deviceInit()/deviceDone() to onDeviceInit()/onDeviceDone() and marks the
// session running; detach undoes both. A client can be attached, detached
// and attached again. Abstract: what a device coming up or going down means
// is the derived session's.
class ClientSession : public PendingSession
{
    Q_OBJECT

public:
    explicit ClientSession(QObject *parent = nullptr);

    // connectClient, then isRunning := true (isRunningChanged(true) every time).
    virtual void attach(ClientBase *client);
    // isRunning := false (isRunningChanged(false) every time), then disconnectClient.
    virtual void detach(ClientBase *client);
    // The device signals to the slots below, by signature, automatic type.
    virtual void connectClient(ClientBase *client);
    virtual void disconnectClient(ClientBase *client);

public slots:
    virtual void onDeviceInit() = 0;
    virtual void onDeviceDone() = 0;
};

} // namespace Quor::Ferlo::Synchronizer
