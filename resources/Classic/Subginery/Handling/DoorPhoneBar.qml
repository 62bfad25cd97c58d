import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// A door phone's call: the visitor's video, answer, open door and mute.
// The scene control feeds the call state through sipState and takes the
// buttons' signals; the video plays from the end of the opening until the
// bar closes.
SelfDestroyingModalBar {
    id: bar
    objectName: "doorPhoneBar"

    property bool hasDtfm: false
    property string url: ""
    property string codec: ""
    // The last call state the control reported (1 ringing, 3 in a call).
    property int callState: 0
    property bool microphoneMuted: false

    signal sipState(int nState)
    signal answer()
    signal pass()
    signal mute()
    signal muted(bool bMute)

    readonly property bool ringing: callState === 1
    readonly property bool canOpenDoor: callState === 3 && hasDtfm

    onSipState: callState = nState
    onMuted: microphoneMuted = bMute
    onOpened: video.play(url, codec)
    onBeforeClose: video.stop()
    onClosed: video.stop()

    caption: Shell.text("barDoorPhoneTitle", "Door phone")
    cellsWide: 10
    cellsHigh: 8

    readonly property color accent: Shell.colour("handling.main", "#FF7300")

    CameraVideo {
        id: video
        objectName: "doorPhoneVideo"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top }
        anchors.bottomMargin: bar.cell * 0.2
    }

    Row {
        id: buttons
        objectName: "doorPhoneButtons"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        spacing: bar.cell * 0.4

        Repeater {
            model: [
                {"name": "doorPhoneAnswer", "glyph": "\u260E", "shown": true},
                {"name": "doorPhoneOpenDoor", "glyph": "\u2386", "shown": bar.canOpenDoor},
                {"name": "doorPhoneMute", "glyph": "\u2298", "shown": true}
            ]
            delegate: Rectangle {
                id: button
                objectName: modelData.name
                visible: modelData.shown
                width: bar.cell * 1.4
                height: bar.cell * 1.1
                radius: bar.cell * 0.1
                color: modelData.name === "doorPhoneMute" && bar.microphoneMuted ? bar.accent : "transparent"
                border { color: bar.accent; width: 2 }
                readonly property bool blinking: modelData.name === "doorPhoneAnswer" && bar.ringing
                Text {
                    anchors.centerIn: parent
                    text: modelData.glyph
                    color: modelData.name === "doorPhoneMute" && bar.microphoneMuted ? "black" : bar.accent
                    font.pixelSize: bar.cell * 0.6
                }
                SequentialAnimation on opacity {
                    running: button.blinking
                    loops: Animation.Infinite
                    alwaysRunToEnd: false
                    NumberAnimation { from: 1; to: 0.2; duration: 400 }
                    NumberAnimation { from: 0.2; to: 1; duration: 400 }
                    onStopped: button.opacity = 1
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (modelData.name === "doorPhoneAnswer")
                            bar.answer()
                        else if (modelData.name === "doorPhoneOpenDoor")
                            bar.pass()
                        else
                            bar.mute()
                    }
                }
            }
        }
    }
}
