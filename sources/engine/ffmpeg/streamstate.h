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
        InitError = 3, // opening failed; reopens by itself unless refused or without FFmpeg
        PlayError = 4, // reading or decoding failed; reopens by itself until it plays
    };
    Q_ENUM(Enum)

    // Why a stream does not play (the player's cause; NoCause while it does).
    enum Cause {
        NoCause = 0,
        Refused = 1,     // the address is not one a camera may have; detail: why
        NoLibrary = 2,   // FFmpeg cannot be loaded; detail: what is missing
        Unreachable = 3, // opening the address failed; detail: FFmpeg's error text
        Unsupported = 4, // opened, but no video this player can decode
        Broken = 5,      // reading or decoding failed while running; detail: FFmpeg's error text
    };
    Q_ENUM(Cause)
};

} // namespace Quor::Ferlo::Engine::FFmpeg
