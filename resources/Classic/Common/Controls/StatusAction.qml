import QtQuick 2.15
import Ferlo 1.0

// A status-bar button of the shell itself (no StatusControl behind it): an
// icon of the status image folder and a label, lit while `lit`, outlined in
// the attention colour while `outlined`. Looks like a StatusButton.
Item {
    id: button

    property string icon: ""
    // The artwork's colours, as the image provider takes them.
    property string iconColours: "application.system1=" + tone
    property string text: ""
    property bool lit: false
    property bool outlined: false
    signal clicked()

    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48
    readonly property color tone: lit ? Shell.colour("buttonBlackBorderHighLight", "#FF7300")
                                      : Shell.colour("window.main", "#FFFFFF")

    width: cell * 2
    height: cell * 2

    Rectangle {
        objectName: "face"
        anchors.fill: parent
        radius: button.cell * 0.2
        color: button.lit ? "#3d7bd9" : "#2b3138"
        border { width: 2; color: button.outlined ? "#f0b429" : "transparent" }
    }
    Image {
        objectName: "icon"
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: button.cell * 0.2 }
        width: button.cell
        height: button.cell
        sourceSize { width: width; height: height }
        fillMode: Image.PreserveAspectFit
        source: button.icon === "" ? ""
            : "image://ferlo/Classic/Images/Status/" + button.icon + "?" + button.iconColours
    }
    Text {
        objectName: "label"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: button.cell * 0.1 }
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: button.text
        color: button.tone
        font.pixelSize: button.cell * 0.3
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
