#pragma once

#include <QObject>

namespace Quor::Ferlo::Engine::FFmpeg {

// The states of a camera stream, so that QML can write StreamState.Running.
// Q_ENUM registers the meta-type under its full name for queued signals.
class StreamState
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "StreamState")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "It's enum")

public:
    enum Enum {
        Stopped = 0,   // nothing is open
        Opening = 1,   // opening the input and the decoder
        Running = 2,   // reading, decoding and converting pictures
        InitError = 3, // opening failed; waits for the next play
        PlayError = 4, // reading or decoding failed; reopens by itself
    };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Engine::FFmpeg
