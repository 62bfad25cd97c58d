import QtQuick 2.15
import Ferlo 1.0

// One camera's stream: the FFmpeg player, or Qt Multimedia's video element
// when the camera asks for "QmlVideo". play() starts (a new address makes a
// new player: a player keeps the address it first opened), stop() stops.
// status is a shown text: empty while the picture is live, and before the
// first play (a viewer's page while the viewer opens); otherwise "No video"
// names its cause, as the player reports it, and keeps naming it while the
// player tries again and until its next picture (it says "Connecting" only
// before a first failure).
Item {
    id: video
    objectName: "cameraVideo"

    property string player: ""
    readonly property string url: d.url
    readonly property bool playing: d.playing
    readonly property int streamState: loader.item && loader.item.streamState !== undefined
                                       ? loader.item.streamState : StreamState.Stopped
    // A picture came since the player last opened its stream.
    readonly property bool live: loader.item && loader.item.live !== undefined ? loader.item.live : false
    // Why the player shows nothing (a StreamState cause) and its detail.
    readonly property int cause: loader.item && loader.item.cause !== undefined ? loader.item.cause : 0
    readonly property string causeDetail: loader.item && loader.item.causeDetail !== undefined
                                          ? loader.item.causeDetail : ""
    // Whether status names the cause after "No video" (the gadget says it
    // on its own line).
    property bool causeShown: true
    // Where the middle of the status stands (the gadget lifts it above its
    // own cause line).
    property real statusCentre: height / 2
    // The causes' texts, by cause from 1 on (Refused .. Broken).
    readonly property var causeKeys: ["videoCauseRefused", "videoCauseNoLibrary", "videoCauseUnreachable",
        "videoCauseUnsupported", "videoCauseBroken"]
    readonly property string causeText: {
        if (!d.asked)
            return ""
        if (d.url === "")
            return Shell.text("barCameraNoAddress", "no stream address")
        if (cause <= 0 || cause > causeKeys.length)
            return ""
        var text = Shell.text(causeKeys[cause - 1])
        return text.indexOf("%1") >= 0 ? text.arg(causeDetail !== "" ? causeDetail : "?") : text
    }
    readonly property string status: {
        var noVideo = Shell.text("barCameraNoVideo", "No video")
        var named = causeShown && causeText !== "" ? noVideo + ": " + causeText : noVideo
        if (!d.asked)
            return ""
        if (d.url === "")
            return named
        if (player === "QmlVideo" || live)
            return ""
        switch (streamState) {
        case StreamState.InitError:
        case StreamState.PlayError: return named
        default:
            if (!d.playing)
                return ""
            return cause > 0 ? named : Shell.text("barCameraConnecting", "Connecting")
        }
    }

    function play(url, codec) {
        d.asked = true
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
        // A play came: until then there is nothing to say.
        property bool asked: false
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

    TextBacking { label: statusLine }

    Text {
        id: statusLine
        objectName: "videoStatus"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.round(video.statusCentre - height / 2)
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
