#pragma once

#include "synchronizer/pendingsession.h"

namespace Quor::Ferlo::Synchronizer {

// The client's network session: connects to a controller or broker, loads the
// project archive and carries items both ways. For now it is the session state
// machine only; the transports attach to it as they are built.
class LKiroSession : public PendingSession
{
    Q_OBJECT

public:
    explicit LKiroSession(QObject *parent = nullptr);
    ~LKiroSession() override;
};

} // namespace Quor::Ferlo::Synchronizer
