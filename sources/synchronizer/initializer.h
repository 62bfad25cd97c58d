#pragma once

#include "app/qloader.h"

class QThread;

namespace Quor::Ferlo::Synchronizer {

class IInitializable;

// Runs target->init on a loader thread, handing it the thread that
// constructed the initializer (the one the live objects must end up on).
class Initializer : public QLoader
{
    Q_OBJECT

public:
    // target is not owned and must outlive the run; null does nothing.
    Initializer(QEventLoop *loop, IInitializable *target);

    QThread *ownerThread() const { return m_thread; }

protected:
    void load() override;

private:
    QThread *m_thread;
    IInitializable *m_target;
};

} // namespace Quor::Ferlo::Synchronizer
