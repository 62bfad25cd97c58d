import QtQuick 2.15
import Ferlo 1.0

// The program's own decoder for a camera stream.
VideoPlayer {
    objectName: "videoPlayer"
}
