#pragma once

class QThread;

namespace Quor::Ferlo::Engine::FFmpeg {

class VideoThreadsDestroyer;

// Starts the video library: a fresh process-wide VideoThreadsDestroyer.
// FFmpeg itself is opened by the first stream (ffmpegapi.h), which routes its
// messages into the Qt log (errors only, credentials removed) and starts its
// network layer. Once a run, by the main view, on the GUI thread.
void init();

// Ends it: releases the destroyer, which waits for the threads it still
// holds, then shuts the network layer down if a stream started it. A
// destroyer still held at process exit is released as well.
void deinit();

// Hands the thread of a destroyed player to the destroyer. Without one (the
// library not started) the thread is told to quit and deletes itself later.
void retireThread(QThread *thread);

// The process-wide destroyer; null while the library is not started.
VideoThreadsDestroyer *threadsDestroyer();

} // namespace Quor::Ferlo::Engine::FFmpeg
