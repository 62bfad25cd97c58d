import QtQuick 2.15
import Ferlo 1.0

// One camera's stream: the FFmpeg player, or Qt Multimedia's video element
// when the camera asks for "QmlVideo". play() starts (a new address makes a
// new player: a player keeps the address it first opened), stop() stops.
// status is a shown text: empty while pictures arrive; "No video" names its
// cause, as the player reports it.
Item {
    id: video
    objectName: "cameraVideo"

    property string player: ""
    readonly property string url: d.url
    readonly property bool playing: d.playing
    readonly property int streamState: loader.item && loader.item.streamState !== undefined
                                       ? loader.item.streamState : StreamState.Stopped
    readonly property int failure: loader.item && loader.item.failure !== undefined
                                   ? loader.item.failure : StreamFailure.None
    // The player's causes, by StreamFailure value from 1 on.
    readonly property var causeKeys: ["barCameraAddressRefused", "barCameraLibraryMissing",
        "barCameraConnectionRefused", "barCameraNoAnswer", "barCameraNotFound", "barCameraOpenFailed",
        "barCameraNoVideoStream", "barCameraUnsupportedCodec", "barCameraDecodeFailed", "barCameraStreamEnded"]
    readonly property string cause: {
        if (d.url === "")
            return Shell.text("barCameraNoAddress", "no stream address")
        var key = failure > 0 && failure <= causeKeys.length ? causeKeys[failure - 1] : ""
        return key !== "" ? Shell.text(key) : ""
    }
    readonly property string status: {
        var noVideo = Shell.text("barCameraNoVideo", "No video")
        if (d.url === "")
            return noVideo + ": " + cause
        if (player === "QmlVideo")
            return ""
        switch (streamState) {
        case StreamState.Running: return ""
        case StreamState.InitError:
        case StreamState.PlayError: return cause !== "" ? noVideo + ": " + cause : noVideo
        default: return d.playing ? Shell.text("barCameraConnecting", "Connecting") : ""
        }
    }

    function play(url, codec) {
        if (url !== d.url) {
            loader.active = false
            d.url = url
        }
        d.codec = codec === undefined ? "" : codec
        d.playing = d.url !== ""
        loader.active = d.playing
        if (loader.item)
            loader.item.play()
    }
    function stop() {
        d.playing = false
        if (loader.item)
            loader.item.stop()
    }

    QtObject {
        id: d
        property string url: ""
        property string codec: ""
        property bool playing: false
    }

    Rectangle { anchors.fill: parent; color: "black" }

    Loader {
        id: loader
        objectName: "videoLoader"
        anchors.fill: parent
        active: false
        source: video.player === "QmlVideo" ? "QmlCameraVideo.qml" : "FFmpegCameraVideo.qml"
        onLoaded: {
            if (video.player === "QmlVideo")
                item.source = d.url
            else
                item.url = d.url
        }
    }

    Text {
        objectName: "videoStatus"
        anchors.centerIn: parent
        visible: text !== ""
        text: video.status
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        width: parent.width * 0.9
        color: "#e8eaed"
        font.pixelSize: Math.max(12, video.height * 0.06)
    }
}
