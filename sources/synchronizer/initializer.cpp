/*
 * Notes the constructing thread early, because currentThread() inside load would give the thread
 * running the load instead.
 */
#include "synchronizer/initializer.h"

#include "synchronizer/iinitializable.h"

#include <QThread>

namespace Quor::Ferlo::Synchronizer {

Initializer::Initializer(QEventLoop *loop, IInitializable *target)
    : QLoader(loop)
    , m_thread(QThread::currentThread())
    , m_target(target)
{
}

void Initializer::load()
{
    if (m_target)
        m_target->init(m_thread);
}

} // namespace Quor::Ferlo::Synchronizer
