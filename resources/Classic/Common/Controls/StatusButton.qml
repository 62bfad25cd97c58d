import QtQuick 2.15
import Ferlo 1.0

// One button of the status bar: its control's icon and label, lit while the
// control is active, outlined while it is highlighted. Tinted, the icon and
// label take the skin's highlight colour while active and the window's main
// colour otherwise. A tap calls clicked, a long press holdandpressed.
Item {
    id: button

    property StatusControl control: null
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48
    property bool tinted: false
    readonly property color tone: control && control.active
        ? Shell.colour("buttonBlackBorderHighLight", "#FF7300") : Shell.colour("window.main", "#FFFFFF")
    // The artwork; a control whose logo is a whole URL gives it as it is.
    readonly property string iconBase: !control || control.logo === "" ? ""
        : control.logo.indexOf("image://") === 0 ? control.logo : "image://ferlo/Classic/Images/Status/" + control.logo
    readonly property string iconSource: iconBase === "" || !tinted ? iconBase
        : iconBase + "?application.system1=" + tone

    width: cell * 2
    height: cell * 2

    Rectangle {
        objectName: "face"
        anchors.fill: parent
        radius: button.cell * 0.2
        color: button.control && button.control.active ? "#3d7bd9" : "#2b3138"
        border { width: 2; color: button.control && button.control.highlight ? "#f0b429" : "transparent" }
    }
    Image {
        objectName: "icon"
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: button.cell * 0.2 }
        width: button.cell
        height: button.cell
        sourceSize { width: width; height: height }
        fillMode: Image.PreserveAspectFit
        source: button.iconSource
    }
    Text {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: button.cell * 0.1 }
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: button.control ? button.control.label : ""
        color: button.tinted ? button.tone : "#e8eaed"
        font.pixelSize: button.cell * 0.3
    }
    MouseArea {
        anchors.fill: parent
        enabled: button.control !== null
        onPressed: button.control.pressed(mouse.x, mouse.y)
        onPositionChanged: button.control.moved(mouse.x, mouse.y)
        onReleased: button.control.released(mouse.x, mouse.y)
        onClicked: button.control.clicked()
        onPressAndHold: button.control.holdandpressed()
    }
}
