import QtQuick 2.15
import QtMultimedia 5.15

// Qt Multimedia's element for the cameras that ask for it, with the
// player's play and stop.
Video {
    objectName: "qmlVideo"
    fillMode: VideoOutput.PreserveAspectFit
    muted: false
}
