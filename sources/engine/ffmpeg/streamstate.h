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

// Why a stream shows no pictures, after an InitError or a PlayError, so that
// the viewer can name it (QML: StreamFailure.ConnectionRefused).
class StreamFailure
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "StreamFailure")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "It's enum")

public:
    enum Enum {
        None = 0,
        AddressRefused,    // a protocol or address the program does not open
        LibraryMissing,    // FFmpeg's libraries could not be loaded
        ConnectionRefused, // nothing listens at the camera's address
        NoAnswer,          // the camera did not answer in time
        NotFound,          // the camera has no such stream
        OpenFailed,        // opening failed for another reason
        NoVideo,           // the stream carries no video
        UnsupportedCodec,  // no decoder for the stream's codec
        DecodeFailed,      // the pictures could not be decoded
        StreamEnded,       // the camera stopped sending
    };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Engine::FFmpeg
