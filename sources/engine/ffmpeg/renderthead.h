#pragma once

#include <QThread>

namespace Quor::Ferlo::Engine::FFmpeg {

// The thread of one camera stream. It keeps QThread's own run, an event loop
// that serves the stream's queued calls and its pacing timer.
class RenderThead : public QThread
{
    Q_OBJECT

public:
    using QThread::QThread;
};

} // namespace Quor::Ferlo::Engine::FFmpeg
