#pragma once

class QThread;

namespace Quor::Ferlo::Synchronizer {

// What runs after a project load: builds the live model from the loaded
// project. Called on a loader thread; everything it creates must be moved to
// thread, the thread that started the load, before it returns.
class IInitializable
{
public:
    virtual void init(QThread *thread) = 0;
    virtual ~IInitializable() {}
};

} // namespace Quor::Ferlo::Synchronizer
