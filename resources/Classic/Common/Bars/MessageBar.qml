import QtQuick 2.15

// A short message near the bottom of the window, in a given colour; it
// fades out after a few seconds. The root UI control's showMessage reaches it.
Item {
    id: messageBar
    objectName: "messageBar"

    property string text: ""
    property color textColour: "white"
    property int shownMs: 3000

    function showMessage(msgStr, c) {
        text = msgStr
        textColour = c
        fade.stop()
        opacity = 1
        hideTimer.restart()
    }

    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: height }
    width: label.implicitWidth + height
    height: typeof ui !== "undefined" && ui ? ui.c : 48
    opacity: 0
    visible: opacity > 0
    z: 200

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "#B0000000"
    }
    Text {
        id: label
        objectName: "messageText"
        anchors.centerIn: parent
        text: messageBar.text
        textFormat: Text.PlainText
        color: messageBar.textColour
        font.pixelSize: parent.height * 0.45
    }
    Timer {
        id: hideTimer
        interval: messageBar.shownMs
        onTriggered: fade.start()
    }
    NumberAnimation { id: fade; target: messageBar; property: "opacity"; to: 0; duration: 400 }
}
