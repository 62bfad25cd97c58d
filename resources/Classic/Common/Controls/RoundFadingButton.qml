import QtQuick 2.15
import Ferlo 1.0

// A round button whose highlight fades out after a release; with showLP a
// held finger makes the highlight grow (the long-press hint). The face is
// filled with `fill` (none by default) inside a ring of `colour`.
FadingControl {
    id: button
    objectName: "roundFadingButton"

    property string glyph: ""
    property color colour: Shell.colour("window.main", "white")
    property color fill: "transparent"
    property real ringWidth: 1

    signal clicked()
    signal pressAndHold()

    width: typeof ui !== "undefined" && ui ? ui.c : 54
    height: width

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.fill
        border { color: button.colour; width: button.ringWidth }
    }
    Rectangle {
        objectName: "highlight"
        anchors.centerIn: parent
        width: parent.width * (0.5 + button.decay)
        height: width
        radius: width / 2
        color: button.colour
        opacity: button.decay
    }
    Text {
        anchors.centerIn: parent
        text: button.glyph
        color: button.colour
        font.pixelSize: parent.height * 0.5
    }
    MouseArea {
        objectName: "mouseArea"
        anchors.fill: parent
        onReleased: button.startFading(false)
        // Clicks like every button (the view's Audio hears every click).
        onClicked: button.clicked()
        onPressAndHold: button.pressAndHold()
    }
}
